// The UTF-16 fonts: three one-bit fonts ("unifont.mul", "unifont1.mul", "unifont2.mul") mapped
// read-only and used in place; the current font and style (italic, bold, underline), glyph
// metrics, measuring, line breaking at a pixel width in lines of 18 pixels, and drawing in one
// colour (or a highlighted range in a second colour) into 16-bit pictures.
#pragma once

#include "base/rect.h"
#include "gfx/text_target.h"

#include <cstddef>
#include <cstdint>

constexpr int kUnicodeFonts = 3;
constexpr int kUnicodeLineHeight = 18;     // every line of UTF-16 text
constexpr int kUnicodeUnderlineRow = 14;   // below a line's top
constexpr size_t kUnicodeOffsetTableBytes = 65536 * 4;

// Style bits: each group is "any of these bits".
constexpr uint32_t kUnicodeItalic = 0x1048;
constexpr uint32_t kUnicodeBold = 0xB90;
constexpr uint32_t kUnicodeUnderline = 0x10120;

// A font file's bytes: a table of 65536 little-endian 32-bit glyph offsets from the file's start
// (0: no glyph), and at each glyph a signed x offset, a signed y offset (rows below the line's top),
// a signed width and a signed height, then ceil(width / 8) bytes per row, most significant bit
// leftmost, a set bit inked. Every glyph is checked against the size: an offset or bits outside
// the bytes, or a negative size, is "no glyph".
struct UnicodeFontData {
    const uint8_t* base = nullptr;
    size_t size = 0;
};

// A glyph as found: its bits (null for a space, which has only its width) and metrics.
struct UnicodeGlyph {
    const uint8_t* bits = nullptr;
    int xOffset = 0;
    int yOffset = 0;
    int width = 0;
    int height = 0;
};

// Maps the three files from where the file manager finds them. A file it cannot find is a fatal
// report; one that cannot be mapped leaves that font unmapped (selecting it selects font 0, and an
// unmapped font 0 has no glyphs). Sets the loaded flag.
void LoadUnicodeFont();
bool UnicodeFontsLoaded();
// Unmaps the fonts and clears the loaded flag, font and style (the next use loads them again).
void UnicodeFontsUnload();
// Uses the bytes (which must outlive their use) as font `font` in place of its file and marks the
// fonts loaded (tests, tools and the fuzzer; `data.base` null unmaps the font).
void UnicodeUseFontData(int font, UnicodeFontData data);
// Looks a glyph up in the bytes of a font file, checked as described above; false for none.
bool UnicodeFindGlyph(const UnicodeFontData& data, char16_t unit, UnicodeGlyph* glyph);
// A number that changes whenever the fonts are loaded, unloaded or replaced: what was measured
// under another number may have changed.
uint32_t UnicodeFontGeneration();

int UnicodeGetFont();
// Selects font 0-2 (font 0 for another number or a font that is not mapped).
void UnicodeSetFont(int font);
// Saves the current font and style in the one save slot (pushes do not nest), sets the style and
// selects its font: bit 1 font 2, else any of 0x704 font 0, else font 1. Returns 0.
int UnicodePushStyle(uint32_t style);
void UnicodePopStyle();
uint32_t UnicodeGetStyle();
// For text of several styles at once, without touching the current font and style: the bytes of
// the font that UnicodePushStyle(style) would select (font 0 for one that is not mapped), and the
// advance of a unit in that style (as UnicodeGlyphWidth; `glyph` null for a unit without one).
UnicodeFontData UnicodeStyleFontData(uint32_t style);
int UnicodeStyleAdvance(uint32_t style, char16_t unit, const UnicodeGlyph* glyph);
bool UnicodeStyleBit14();
bool UnicodeStyleBit15();
bool UnicodeStyleGroupA();  // italic
bool UnicodeStyleGroupB();  // bold
bool UnicodeStyleGroupC();  // underline

// The glyph's bits in the current font with its metrics, or null (outs 0) when it has none; a space
// has no bits and the space width. Loads the fonts when that was not tried yet.
const uint8_t* UnicodeGetGlyph(char16_t unit, int* xOffset, int* yOffset, int* width, int* height);
bool UnicodeHasGlyph(char16_t unit);

// The advance of a unit: a space the space width; any other unit x offset + width + 1, one less
// with anti-alias, one more each for italic and bold (a unit without a glyph counts x offset and
// width 0).
int UnicodeGlyphWidth(char16_t unit);
int UnicodeTextWidth(const char16_t* text);
// The advances up to the first space, or to where a line may break after the next unit.
int UnicodeWordWidth(const char16_t* text);
int UnicodeTextWidthN(int count, const char16_t* text);
// How many leading units fit: each is counted while its advance stays below the width still left.
int UnicodeCharsInWidth(const char16_t* text, int width);
// The index of the last unit of the first line when the text is wrapped at the width: at a line
// feed or carriage return at once (the unit before it), else where the sum of the advances passes
// the width, at the last space or line-break opportunity before (from index 2 on), else before the
// unit that passed it. -2 when the text fits or its first unit alone is too wide: no break.
int UnicodeFindBreak(const char16_t* text, int width);

// One line: the width (units without a glyph count 0), 18, 0. A null text logs an error (width 0).
void UnicodeCalcInfoSimple(const char16_t* text, int* width, int* height, int* zero);
// The text wrapped at wrapWidth: the widest line, 18 x the number of lines, 0. A null text leaves
// the outs unchanged.
void UnicodeCalcInfo(const char16_t* text, int wrapWidth, int* width, int* height, int* zero);
// Where unit `index` lands in the wrapped text: x within its line, y = 18 x the lines above; a unit
// dropped at a break stands at the end of its line; 0, 0 for a null text.
void UnicodeCalcInfoEx(int index, const char16_t* text, int wrapWidth, int* x, int* y);
// The largest index from the text's length down to 0 whose position has x <= maxX, y <= maxY; 0
// when none has.
int UnicodeCharIndexInBox(const char16_t* text, int wrapWidth, int maxX, int maxY);

// Draws one glyph with the line's top at y and its cell starting at x, with the effects of the
// style (italic rows shifted right by (height - row - 1) / 2, bold pixels doubled to the right, the
// first pixel of each row in the half colour with anti-alias), cut to the clip and the target.
void UnicodeDrawGlyph(TextTarget target, const UnicodeGlyph& glyph, int64_t x, int y, uint32_t style, uint16_t colour,
                      const Rect& clip);
// The underline of the pixels [from, to) of a line whose top is at lineTop, cut to the clip and target.
void UnicodeDrawUnderline(TextTarget target, int64_t from, int64_t to, int lineTop, uint16_t colour, const Rect& clip);

// Draws the text on one line with the line's top at y, cut to the clip and the target. The colour
// is written as it stands (no 5-6-5 conversion).
void UnicodeDrawText(TextTarget target, const char16_t* text, int x, int y, uint16_t colour, const Rect& clip);
// The same; glyphs number first to last (counting glyphs only, from 0) in the highlight colour.
void UnicodeDrawTextClipped(TextTarget target, const char16_t* text, int x, int y, uint16_t colour, const Rect& clip,
                            uint16_t highlight, int first, int last);
// Wraps at wrapWidth and draws each line 18 pixels below the one before; with `centre` each line
// at x + (wrapWidth - its width) / 2.
void UnicodeDrawTextWrapped(TextTarget target, int wrapWidth, const char16_t* text, int x, int y, uint16_t colour,
                            const Rect& clip, bool centre);
// Wraps and draws each line with the highlighted range shifted by the units the lines before it
// consumed (their kept units and the units dropped at their breaks).
void UnicodeDrawTextWrappedClipped(TextTarget target, int wrapWidth, const char16_t* text, int x, int y,
                                   uint16_t colour, const Rect& clip, uint16_t highlight, int first, int last);
