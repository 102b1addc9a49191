// FontManager and CFont: the 25 bitmap fonts of "fonts.mul" (a font may be replaced whole by the
// patch file), and drawing, measuring and word-wrapping 8-bit text with them into 16-bit pictures.
#pragma once

#include "base/rect.h"
#include "gfx/text_target.h"

#include <cstddef>
#include <cstdint>

constexpr int kFontSlots = 25;        // font numbers 0-24
constexpr int kFirstGlyphCode = 32;   // codes 32-255 have glyphs
constexpr int kFontGlyphCount = 224;  // glyphs per font
constexpr int kMaxTextBytes = 255;    // text routines work on at most this many bytes of a text

// One font: per character code 32-255 a glyph picture (5-5-5 pixels, 0 transparent) and its descent,
// the rows the glyph reaches below its baseline row. A glyph of width 0 is absent; one of height 0
// has its width (an advance) but no pixels.
class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Takes over the glyph of `code` (32-255): `picture` may be null for a glyph without rows.
    void SetGlyph(int code, int width, GumpBitmap* picture, int32_t descent);

    // The glyph's width (0 for an absent glyph or a code outside 32-255), picture and descent.
    int Width(int code) const;
    const GumpBitmap* Glyph(int code) const;
    int32_t Descent(int code) const;
    int Height(int code) const;

    // Draws the glyph of `code` with its baseline on row y and its left column at x, cut to the
    // clip rectangle and to the target. The glyph is drawn whole across or not at all: nothing when
    // x is left of the clip or the glyph would reach its right edge (0 is returned then). Rows
    // above or below the clip are left out. Hue 0 copies the pixels; another hue recolours them
    // through the hue's ramp by their red channel (only the grey ones when the font is partially
    // hued). With "ShadedFonts" on each row is first darkened by half its row number (counted from
    // the first row drawn); with use565 on, written pixels are converted to 5-6-5. Returns the
    // glyph's width (its advance), or 0 when nothing was drawn.
    int DrawGlyph(int x, int y, int hue, int code, TextTarget target, const Rect& clip) const;

    // Set for the fonts whose hue recolours only grey pixels (0, 1, 2, 3 and 7 of "fonts.mul").
    bool partialHue = false;

private:
    GumpBitmap* m_glyphs[kFontGlyphCount] = {};
    uint8_t m_widths[kFontGlyphCount] = {};
    int32_t m_descents[kFontGlyphCount] = {};
};

// Every routine that takes a font number treats a number outside 0-24 or an empty slot as a missing
// font. Texts are zero-terminated 8-bit strings whose bytes are unsigned character codes; routines
// that copy a text take at most its first 255 bytes (and log an OVERFLOW line when they cut it).
// Drawing routines take the target picture and a clip rectangle (right and bottom exclusive) and
// never write outside either.
class FontManager {
public:
    // Loads the fonts (a missing "fonts.mul" is fatal), marks fonts 0, 1, 2, 3 and 7 partially
    // hued, and from then on takes the font groups of the patch file (and those it gave before).
    static void startup();
    // Deletes every font; font groups of the patch file go back to its store.
    static void shutdown();
    // Reads "fonts.mul" into the font table.
    static void LoadFonts();
    // Reads the fonts from the bytes of a "fonts.mul": 25 slots, each a present byte and, when it is
    // not 0, 224 glyphs of width, height, descent and width x height 16-bit pixels. A font that the
    // bytes end inside is left out, as are the slots after it (each reported). Returns the number
    // of fonts read. Every font is checked whole here, but its glyph pictures are made from a copy
    // of the bytes only when the font is first asked for (by any routine below), so that the start
    // makes only the fonts the main menu draws.
    static int LoadFontsFromBytes(const uint8_t* bytes, size_t size);
    // Makes the glyphs of every font read and not yet asked for, and frees the file's bytes (just
    // after the first frame: kAfterFirstFrameSteps).
    static void LoadPendingFonts();
    // Puts the font in slot `font` (0-24), deleting the one there; null empties the slot.
    static void SetFont(int font, CFont* replacement);
    static const CFont* GetFont(int font);
    // A count raised by every change of the font table or of a glyph: what was drawn with the fonts
    // at one count is drawn the same while the count stays (a font's partialHue aside).
    static uint32_t generation();

    static bool IsFontLoaded(int font);
    static bool HasChar(int font, int code);
    static int GetCharWidth(int font, int code);

    // Draws the text from (x, baseline y) left to right, stopping at the first character that draws
    // nothing (a control code, a glyph the clip cuts). Returns 1, or 0 for a missing font (after the
    // "Missing Font!" box, shown once per font).
    static int Drawstring(int x, int y, int font, int hue, const char* text, TextTarget target, const Rect& clip);
    // Word-wraps the text at wrapWidth (see CalcInfoWrap) and draws it with the top of the first line
    // at y; each further line starts with `indent` spaces; lines are lineStep apart (their own height
    // when lineStep is 0), each centred in wrapWidth when `centre` is set. Returns the height used,
    // 0 for a missing font or a null text.
    static int DrawstringBuf(int x, int y, int font, int hue, const char* text, int wrapWidth, TextTarget target,
                             const Rect& clip, int indent, int lineStep, bool centre);
    // Draws the text on one line from (x, baseline y); when it would pass the clip's right edge it is
    // shortened and ended with three '.' glyphs. Returns 1, or 0 for a missing font (with the box).
    static int DrawStringBufEllips(int x, int y, int font, int hue, const char* text, TextTarget target,
                                   const Rect& clip);
    // The same for UTF-16 text (at most 256 units): units 32-255 draw their glyphs, others are 0 wide.
    static int DrawUnicodeStringEllips(int x, int y, int font, int hue, const char16_t* text, TextTarget target,
                                       const Rect& clip);

    // One line: width = sum of the glyph widths; height = largest (height - descent) + largest
    // descent; baseline = largest (height - descent) - 1. Returns 1, or 0 for a missing font.
    static int GetStringExtent(int font, const char* text, int* width, int* height, int* baseline);
    // The line height and baseline of a font, measured on "Aq" (a capital and a descender); 0, 0
    // for a missing font.
    static void LineMetrics(int font, int& height, int& baseline);
    // Where a text editor's caret "_" stands in a line of lineHeight rows: the baseline to draw it
    // at, below the line's top, so that the "_" (which reaches below the baseline by its descent)
    // ends on the line's last row and not among the next line's letters.
    static int UnderscoreCaretBaseline(int font, int lineHeight);
    // The text wrapped at wrapWidth: a line breaks before the last space (at index 2 or later) that
    // comes before the first character passing the width, else before that character; a space at
    // a break is dropped; when the first character alone passes the width the rest stays on one
    // line. Gives the widest line, the sum of the line heights and the baseline of the first line
    // (the first non-zero one). Returns 1, or 0 for a missing font or a null text.
    static int CalcInfoWrap(int font, const char* text, int wrapWidth, int* width, int* height, int* baseline,
                            int indent);
    // The number of lines the text takes wrapped at wrapWidth (as CalcInfoWrap wraps it, no indent);
    // 0 for a missing font or a null text.
    static int WrappedLineCount(int font, const char* text, int wrapWidth);
    // -1 when the whole text fits into the width, else the index of the last character to keep.
    static int FindWrapPoint(int font, const char* text, int width);
    // The width of the first `count` characters (at most the text's length).
    static int GetStringWidthN(int font, int count, const char* text);
    // How many leading characters fit: counted while the running total stays below the width.
    static int GetCharsInWidth(int font, const char* text, int width);
    // Where character `index` lands in the text wrapped at wrapWidth (no indent): x within its line,
    // y the heights of the lines above; a space dropped at a break stands at the end of its line.
    // Returns 1, or 0 for a missing font or a null text.
    static int GetStringWrapEndXY(int font, int index, const char* text, int wrapWidth, int* x, int* y);
    // The largest index from the text's length down to 0 whose wrapped position has x <= maxX and
    // y <= maxY; 0 when none has (the caret position of a click in a wrapped text).
    static int GetCharIndexInBox(int font, const char* text, int wrapWidth, int maxX, int maxY);
};
