/*
 * Finds, measures, wraps and draws glyphs of the mapped fonts, all around one shared state that
 * holds the mappings, the current font and style, and a single save slot. Most entry points load
 * the fonts on first use, then look glyphs up in the bytes of the current font. Wrapped measuring,
 * caret placement and wrapped drawing go through wrapUnicode, so they agree on where lines break.
 * Style and font are read at the time of the call, so a caller must measure and draw under the
 * same style for the results to match.
 */
#include "gfx/unicode_font.h"

#include "base/bytes.h"
#include "base/report.h"
#include "base/unicode.h"
#include "data/filemanager.h"
#include "data/mmf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct UnicodeFontState {
    // Owns the mappings; the `data` entry of the same index points into them, so the two must be
    // reset or replaced together.
    std::array<std::unique_ptr<CMMF>, kUnicodeFonts> files;
    std::array<UnicodeFontData, kUnicodeFonts> data;
    bool loaded = false;
    int font = 0;
    uint32_t style = 0;
    // The one save slot, shared by push and pop: a second push before a pop overwrites it.
    int savedFont = 0;
    uint32_t savedStyle = 0;
    uint32_t generation = 0;  // bumped whenever the glyph bytes may have changed
};

UnicodeFontState& state()
{
    static UnicodeFontState s;
    return s;
}

std::string fontFileName(int font)
{
    if (font == 0) return "unifont.mul";
    char name[32];
    std::snprintf(name, sizeof name, "unifont%d.mul", font);
    return name;
}

// Loading sets the flag even when a font could not be mapped, so a failed mapping is not tried
// again for every glyph.
bool ensureLoaded()
{
    if (!state().loaded) LoadUnicodeFont();
    return state().loaded;
}

bool mapped(int font) { return font >= 0 && font < kUnicodeFonts && state().data[static_cast<size_t>(font)].base; }

// Keeps the current font a valid index, which currentData relies on. Font 0 is the fallback even
// when it is unmapped itself; its null base then makes each lookup fail.
void selectFont(int font) { state().font = mapped(font) ? font : 0; }

// The font a style word picks: bit 1 font 2, else any of 0x704 font 0, else font 1.
int styleFont(uint32_t style) { return (style & 2) ? 2 : (style & 0x704) ? 0 : 1; }

const UnicodeFontData& currentData() { return state().data[static_cast<size_t>(state().font)]; }

// The units that wrapUnicode drops when they stand right after a break.
bool isBreakUnit(char16_t u) { return u == ' ' || u == 10 || u == 13; }

// The advance of a glyph (null: a unit without one) of the current style.
int advanceOf(char16_t unit, const UnicodeGlyph* g) { return UnicodeStyleAdvance(state().style, unit, g); }

bool findCurrent(char16_t unit, UnicodeGlyph* g)
{
    ensureLoaded();
    return UnicodeFindGlyph(currentData(), unit, g);
}

// The line measure: spaces their width, glyphs their advance, units without a glyph nothing.
int lineWidth(const char16_t* s, size_t n)
{
    int sum = 0;
    for (size_t k = 0; k < n && s[k]; ++k) {
        UnicodeGlyph g;
        if (s[k] == ' ') sum += UnicodeGetSpaceWidth();
        else if (findCurrent(s[k], &g)) sum += advanceOf(s[k], &g);
    }
    return sum;
}

// Splits the text into lines: onLine(start, count, last) per line, start being the index of its
// first unit. The lines are spans of the text itself (no copy, no limit on their length).
template <class OnLine>
void wrapUnicode(const char16_t* text, int wrapWidth, OnLine&& onLine)
{
    size_t pos = 0;
    for (;;) {
        // The result is relative to `pos`. In "a", line feed, "b" the first call returns 0: one
        // unit is kept, the line feed is dropped and the next line starts at index 2.
        int b = UnicodeFindBreak(text + pos, wrapWidth);
        if (b == -2) {
            onLine(pos, UnicodeStrLen(text + pos), true);
            return;
        }
        // A text that starts with a line feed gives b = -1, so `kept` is 0 and the line is empty;
        // dropping the line feed below is what moves `pos` on.
        size_t kept = static_cast<size_t>(b + 1);
        onLine(pos, kept, false);
        pos += kept;
        // Only one unit is dropped per break, so two line feeds in a row still leave an empty line
        // between them.
        if (isBreakUnit(text[pos])) ++pos;
    }
}

// Draws units s[0, n) (or up to a 0) on one line; `ranged` colours glyphs first to last (and the
// spaces met while the glyph count is in that range) with the highlight colour.
void drawRun(TextTarget target, const char16_t* s, size_t n, int x, int y, uint16_t colour, const Rect& clip,
             bool ranged, uint16_t highlight, int first, int last)
{
    if (!ensureLoaded() || !s || !target.valid()) return;
    uint32_t style = state().style;
    bool underline = style & kUnicodeUnderline;
    const UnicodeFontData& data = currentData();
    // The pen position is 64-bit so that a very long text cannot overflow it.
    int64_t px = x;
    int counter = 0;
    for (size_t k = 0; k < n && s[k]; ++k) {
        char16_t u = s[k];
        // `counter` grows only after a glyph, so a space takes the colour chosen for the glyph
        // that follows it. That colour shows only in the space's underline.
        uint16_t c = ranged && counter >= first && counter <= last ? highlight : colour;
        if (u == ' ') {
            int64_t next = px + UnicodeGetSpaceWidth();
            if (underline) UnicodeDrawUnderline(target, px, next, y, c, clip);
            px = next;
            continue;
        }
        UnicodeGlyph g;
        // A unit without a glyph neither moves the pen nor counts towards the highlighted range.
        if (!UnicodeFindGlyph(data, u, &g)) continue;
        UnicodeDrawGlyph(target, g, px, y, style, c, clip);
        int64_t next = px + advanceOf(u, &g);
        if (underline) UnicodeDrawUnderline(target, px, next, y, c, clip);
        px = next;
        ++counter;
    }
}

}  // namespace

// ---- loading

void LoadUnicodeFont()
{
    UnicodeFontState& s = state();
    for (int font = 0; font < kUnicodeFonts; ++font) {
        std::string name = fontFileName(font);
        std::FILE* probe = FileManager::open(name.c_str(), "rb");
        if (!probe)
            ZQReport::fatal("LoadUnicodeFont(): cannot open file '%s'.\n",
                            (std::string(FileManager::getHDPath()) + name).c_str());
        // Map the file where the file manager found it (the install folder, the second folder, ...).
        FileManager::FileInfo info;
        bool known = FileManager::fileInfo(name.c_str(), info);
        FileManager::close(probe);
        size_t i = static_cast<size_t>(font);
        // The old mapping and its data entry are both cleared first, so a font that fails below is
        // left unmapped instead of pointing at released bytes.
        s.files[i].reset();
        s.data[i] = UnicodeFontData{};
        if (!known) continue;
        s.files[i] = std::make_unique<CMMF>(info.actualName.c_str());
        const uint8_t* base = s.files[i]->Open();
        if (!base) {
            ZQReport::error("LoadUnicodeFont(): cannot map '%s'; font %d is not available.\n",
                            info.actualName.c_str(), font);
            s.files[i].reset();
            continue;
        }
        s.data[i] = UnicodeFontData{base, static_cast<size_t>(s.files[i]->Size())};
    }
    s.loaded = true;
    ++s.generation;
    // The font selected before may no longer be mapped; selecting it again falls back to font 0 in
    // that case.
    selectFont(s.font);
}

bool UnicodeFontsLoaded() { return state().loaded; }

// Glyph bits handed out earlier point into the mappings and must not be used after this call.
void UnicodeFontsUnload()
{
    UnicodeFontState& s = state();
    for (auto& f : s.files) f.reset();
    s.data.fill(UnicodeFontData{});
    s.loaded = false;
    s.font = s.savedFont = 0;
    s.style = s.savedStyle = 0;
    ++s.generation;
}

void UnicodeUseFontData(int font, UnicodeFontData data)
{
    if (font < 0 || font >= kUnicodeFonts) return;
    UnicodeFontState& s = state();
    s.files[static_cast<size_t>(font)].reset();
    s.data[static_cast<size_t>(font)] = data;
    // Setting the flag keeps the next use from loading the files over these bytes. Fonts that were
    // not loaded before stay unmapped.
    s.loaded = true;
    ++s.generation;
    selectFont(s.font);
}

uint32_t UnicodeFontGeneration() { return state().generation; }

bool UnicodeFindGlyph(const UnicodeFontData& data, char16_t unit, UnicodeGlyph* glyph)
{
    *glyph = UnicodeGlyph{};
    // Each unit has a four-byte slot, so unit 65 reads bytes 260 to 263; a table too short for
    // that slot has no such glyph.
    size_t slot = static_cast<size_t>(unit) * 4;
    if (!data.base || slot + 4 > data.size) return false;
    uint32_t offset = readLeU32(data.base + slot);
    // The order matters: once the offset is known not to exceed the size, the unsigned subtraction
    // cannot wrap. Four bytes are needed for the metrics.
    if (offset == 0 || offset > data.size || data.size - offset < 4) return false;
    const uint8_t* p = data.base + offset;
    int width = static_cast<int8_t>(p[2]), height = static_cast<int8_t>(p[3]);
    if (width < 0 || height < 0) return false;
    // Rows are padded to whole bytes: a glyph 9 wide and 10 high needs 2 * 10 = 20 bytes.
    size_t bits = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
    if (data.size - offset - 4 < bits) return false;
    // Points into the font's own bytes, so the glyph is usable only while that font stays mapped
    // or its supplied bytes live.
    glyph->bits = p + 4;
    glyph->xOffset = static_cast<int8_t>(p[0]);
    glyph->yOffset = static_cast<int8_t>(p[1]);
    glyph->width = width;
    glyph->height = height;
    return true;
}

// ---- font and style

int UnicodeGetFont() { return state().font; }

void UnicodeSetFont(int font)
{
    ensureLoaded();
    selectFont(font);
}

// The font follows from the style bits: style 0 gives font 1, while 0x100 gives font 0 and is both
// bold and underlined, since that bit is in both groups.
int UnicodePushStyle(uint32_t style)
{
    ensureLoaded();
    UnicodeFontState& s = state();
    s.savedFont = s.font;
    s.savedStyle = s.style;
    s.style = style;
    selectFont(styleFont(style));
    return 0;
}

UnicodeFontData UnicodeStyleFontData(uint32_t style)
{
    ensureLoaded();
    int font = styleFont(style);
    // Falls back to font 0 as selectFont does, but leaves the shared state alone.
    return state().data[static_cast<size_t>(mapped(font) ? font : 0)];
}

int UnicodeStyleAdvance(uint32_t style, char16_t unit, const UnicodeGlyph* glyph)
{
    if (unit == ' ') return UnicodeGetSpaceWidth();
    // For x offset 1 and width 6 this starts at 8; anti-alias makes it 7, and italic and bold
    // together bring it to 9.
    int w = (glyph ? glyph->xOffset + glyph->width : 0) + 1;
    if (UnicodeGetAntiAlias()) --w;
    if (style & kUnicodeItalic) ++w;
    if (style & kUnicodeBold) ++w;
    return w;
}

void UnicodePopStyle()
{
    UnicodeFontState& s = state();
    s.style = s.savedStyle;
    // Goes through selectFont because the saved font may have been unmapped since the push. The
    // slot is not cleared, so another pop restores the same values.
    selectFont(s.savedFont);
}

uint32_t UnicodeGetStyle() { return state().style; }
bool UnicodeStyleBit14() { return state().style & (1u << 14); }
bool UnicodeStyleBit15() { return state().style & (1u << 15); }
bool UnicodeStyleGroupA() { return state().style & kUnicodeItalic; }
bool UnicodeStyleGroupB() { return state().style & kUnicodeBold; }
bool UnicodeStyleGroupC() { return state().style & kUnicodeUnderline; }

// ---- metrics

const uint8_t* UnicodeGetGlyph(char16_t unit, int* xOffset, int* yOffset, int* width, int* height)
{
    UnicodeGlyph g;
    bool found = false;
    if (unit == ' ') {
        ensureLoaded();
        g.width = UnicodeGetSpaceWidth();
    } else {
        found = findCurrent(unit, &g);
    }
    if (xOffset) *xOffset = g.xOffset;
    if (yOffset) *yOffset = g.yOffset;
    if (width) *width = g.width;
    if (height) *height = g.height;
    return found ? g.bits : nullptr;
}

bool UnicodeHasGlyph(char16_t unit)
{
    UnicodeGlyph g;
    return unit == ' ' || findCurrent(unit, &g);
}

int UnicodeGlyphWidth(char16_t unit)
{
    UnicodeGlyph g;
    if (unit == ' ') return UnicodeGetSpaceWidth();
    return advanceOf(unit, findCurrent(unit, &g) ? &g : nullptr);
}

int UnicodeTextWidth(const char16_t* text)
{
    int sum = 0;
    for (size_t k = 0; text && text[k]; ++k) sum += UnicodeGlyphWidth(text[k]);
    return sum;
}

int UnicodeWordWidth(const char16_t* text)
{
    int sum = 0;
    for (size_t i = 0; text && text[i] && text[i] != ' '; ++i) {
        sum += UnicodeGlyphWidth(text[i]);
        // Stops at the last unit, so the look two units ahead below never reads past the
        // terminating 0.
        if (!text[i + 1]) break;
        if (text[i + 2] && UnicodeCanBreak(text[i + 1], text[i + 2])) break;
    }
    return sum;
}

int UnicodeTextWidthN(int count, const char16_t* text)
{
    int sum = 0;
    for (int k = 0; text && k < count && text[k]; ++k) sum += UnicodeGlyphWidth(text[k]);
    return sum;
}

int UnicodeCharsInWidth(const char16_t* text, int width)
{
    int n = 0, left = width;
    for (; text && text[n]; ++n) {
        int a = UnicodeGlyphWidth(text[n]);
        // A unit that would fill the width exactly does not count: with two advances of 6 and
        // width 12 the result is 1. UnicodeFindBreak, by contrast, accepts an exact fit.
        if (a >= left) break;
        left -= a;
    }
    return n;
}

int UnicodeFindBreak(const char16_t* text, int width)
{
    if (!text) return -2;
    int sum = 0, candidate = -1;
    for (int i = 0; text[i]; ++i) {
        char16_t u = text[i];
        if (u == 10 || u == 13) return i - 1;
        // Recorded before this unit's advance is added, so a space that itself overflows still
        // breaks in front of itself. With advances of 6 and width 15, "ab cd" passes the width at
        // the space and returns 1, keeping "ab".
        if (i > 1 && (u == ' ' || UnicodeCanBreak(text[i - 1], u))) candidate = i - 1;
        sum += UnicodeGlyphWidth(u);
        if (sum > width) {
            if (candidate >= 0) return candidate;
            // A first unit that is too wide must not give -1: wrapUnicode would keep nothing, drop
            // nothing and repeat forever. With -2 it puts the rest of the text on one line.
            return i == 0 ? -2 : i - 1;
        }
    }
    return -2;
}

void UnicodeCalcInfoSimple(const char16_t* text, int* width, int* height, int* zero)
{
    if (!text) ZQReport::error("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n");
    if (width) *width = text ? lineWidth(text, UnicodeStrLen(text)) : 0;
    if (height) *height = kUnicodeLineHeight;
    if (zero) *zero = 0;
}

void UnicodeCalcInfo(const char16_t* text, int wrapWidth, int* width, int* height, int* zero)
{
    if (!text) return;
    int widest = 0, lines = 0;
    // wrapUnicode reports at least one line, so an empty text measures width 0 and height 18.
    wrapUnicode(text, wrapWidth, [&](size_t start, size_t count, bool) {
        widest = std::max(widest, lineWidth(text + start, count));
        ++lines;
    });
    if (width) *width = widest;
    if (height) *height = kUnicodeLineHeight * lines;
    if (zero) *zero = 0;
}

void UnicodeCalcInfoEx(int index, const char16_t* text, int wrapWidth, int* x, int* y)
{
    if (x) *x = 0;
    if (y) *y = 0;
    if (!text || index < 0) return;
    int line = 0;
    bool found = false;
    size_t at = static_cast<size_t>(index);
    // A unit dropped at a break stands at the end of its line, where a caret before it is drawn.
    wrapUnicode(text, wrapWidth, [&](size_t start, size_t count, bool last) {
        // text[at] is read only when `at` equals the line's end, which never lies past the
        // terminating 0, so an index far beyond the text is harmless here.
        bool dropped = at == start + count && isBreakUnit(text[at]);
        if (!found && at >= start && (last || at < start + count || dropped)) {
            if (x) *x = UnicodeTextWidthN(static_cast<int>(std::min(at, start + count) - start), text + start);
            if (y) *y = kUnicodeLineHeight * line;
            found = true;
        }
        ++line;
    });
}

int UnicodeCharIndexInBox(const char16_t* text, int wrapWidth, int maxX, int maxY)
{
    if (!text) return 0;
    // Starts at the position after the last unit and takes the first fit. With maxY 20 only the
    // lines at y 0 and 18 qualify. Every step wraps the text anew, so the work grows with the
    // square of its length.
    for (int index = static_cast<int>(UnicodeStrLen(text)); index >= 0; --index) {
        int px = 0, py = 0;
        UnicodeCalcInfoEx(index, text, wrapWidth, &px, &py);
        if (px <= maxX && py <= maxY) return index;
    }
    return 0;
}

// ---- drawing

void UnicodeDrawGlyph(TextTarget target, const UnicodeGlyph& g, int64_t x, int y, uint32_t style, uint16_t colour,
                      const Rect& clip)
{
    if (!target.valid() || !g.bits || g.width <= 0 || g.height <= 0) return;
    const int64_t left = std::max<int64_t>(clip.left, 0), top = std::max<int64_t>(clip.top, 0);
    const int64_t right = std::min<int64_t>(clip.right, target.width);
    const int64_t bottom = std::min<int64_t>(clip.bottom, target.height);
    const bool italic = style & kUnicodeItalic, bold = style & kUnicodeBold;
    const bool antiAlias = UnicodeGetAntiAlias();
    // Halves each 5-bit channel at once; the mask removes the bit that each channel shifts into
    // its neighbour. 0x7FFF becomes 0x3DEF, which is 15 in every channel.
    const uint16_t half = static_cast<uint16_t>((colour >> 1) & 0x3DEF);
    const int bytesPerRow = (g.width + 7) / 8;
    // Only the rows and columns of the glyph that fall inside the clip are walked (a line of text
    // far above or below it costs nothing per row).
    const int64_t y0 = static_cast<int64_t>(y) + g.yOffset, x0 = x + g.xOffset;
    // Clamping to the glyph's size makes the range empty when the glyph lies wholly outside the
    // clip.
    const int firstRow = static_cast<int>(std::clamp<int64_t>(top - y0, 0, g.height));
    const int endRow = static_cast<int>(std::clamp<int64_t>(bottom - y0, 0, g.height));
    const int firstCol = static_cast<int>(std::clamp<int64_t>(left - x0, 0, g.width));
    const int endCol = static_cast<int>(std::clamp<int64_t>(right - x0, 0, g.width));
    for (int r = firstRow; r < endRow; ++r) {
        int64_t row = y0 + r;
        const uint8_t* bits = g.bits + static_cast<size_t>(r) * bytesPerRow;
        uint16_t* pixels = target.pixels + row * target.width;
        // In a glyph 12 rows high the top row moves right by 5 and the bottom row by 0.
        int64_t slant = italic ? (g.height - r - 1) / 2 : 0;
        bool firstInRow = true;
        for (int col = firstCol; col < endCol; ++col) {
            // The leftmost pixel is the top bit: column 10 is tested in byte 1 with mask 0x20.
            if (!(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
            int64_t at = x0 + col + slant;
            // The slant only moves pixels right, so the left limit still holds but the right one
            // must be tested again.
            if (at >= right) continue;
            uint16_t ink = antiAlias && firstInRow ? half : colour;
            pixels[at] = ink;
            // Columns run left to right, so when the next column is inked too, its full colour
            // replaces a half-colour double written here.
            if (bold && at + 1 < right) pixels[at + 1] = ink;
            firstInRow = false;
        }
    }
}

void UnicodeDrawUnderline(TextTarget target, int64_t from, int64_t to, int lineTop, uint16_t colour, const Rect& clip)
{
    if (!target.valid()) return;
    int64_t row = static_cast<int64_t>(lineTop) + kUnicodeUnderlineRow;
    if (row < std::max<int64_t>(clip.top, 0) || row >= std::min<int64_t>(clip.bottom, target.height)) return;
    uint16_t* pixels = target.pixels + row * target.width;
    // `to` is excluded, so the underlines of neighbouring units meet without a gap or an overlap.
    for (int64_t x = std::max<int64_t>({from, clip.left, 0}); x < std::min<int64_t>({to, clip.right, target.width}); ++x)
        pixels[x] = colour;
}

void UnicodeDrawText(TextTarget target, const char16_t* text, int x, int y, uint16_t colour, const Rect& clip)
{
    // The count is no limit here; drawRun stops at the terminating 0.
    drawRun(target, text, SIZE_MAX, x, y, colour, clip, false, 0, 0, -1);
}

void UnicodeDrawTextClipped(TextTarget target, const char16_t* text, int x, int y, uint16_t colour, const Rect& clip,
                            uint16_t highlight, int first, int last)
{
    drawRun(target, text, SIZE_MAX, x, y, colour, clip, true, highlight, first, last);
}

void UnicodeDrawTextWrapped(TextTarget target, int wrapWidth, const char16_t* text, int x, int y, uint16_t colour,
                            const Rect& clip, bool centre)
{
    if (!text || !ensureLoaded()) return;
    int line = 0;
    wrapUnicode(text, wrapWidth, [&](size_t start, size_t count, bool) {
        int lx = centre ? x + (wrapWidth - lineWidth(text + start, count)) / 2 : x;
        drawRun(target, text + start, count, lx, y + kUnicodeLineHeight * line, colour, clip, false, 0, 0, -1);
        ++line;
    });
}

void UnicodeDrawTextWrappedClipped(TextTarget target, int wrapWidth, const char16_t* text, int x, int y,
                                   uint16_t colour, const Rect& clip, uint16_t highlight, int first, int last)
{
    if (!text || !ensureLoaded()) return;
    int line = 0;
    wrapUnicode(text, wrapWidth, [&](size_t start, size_t count, bool) {
        int shift = static_cast<int>(start);  // the units the lines before consumed
        // drawRun counts from 0 again on each line, so the range is moved to match: first 5 and
        // last 8 become -1 and 2 on a line that starts at index 6. A negative `last` highlights
        // nothing.
        drawRun(target, text + start, count, x, y + kUnicodeLineHeight * line, colour, clip, true, highlight,
                first - shift, last - shift);
        ++line;
    });
}
