#include "gfx/font_manager.h"

#include "base/bytes.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "data/mmf.h"
#include "data/verdata.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kGlyphTag = "CFont glyph";
constexpr int kPartialHueFonts[] = {0, 1, 2, 3, 7};

std::array<CFont*, kFontSlots>& fonts()
{
    static std::array<CFont*, kFontSlots> table{};
    return table;
}

// Raised by every change of a font or a glyph: pictures made from drawn text are kept only while
// it stands where it was when they were drawn.
uint32_t g_fontGeneration = 0;

// The fonts read but not yet made. Loading checks the whole file and notes where each font's glyphs
// begin; a font's pictures are made from the kept bytes when it is first asked for (the main menu
// draws a few of the 25), and the rest just after the first frame (FontManager::LoadPendingFonts).
// The bytes (the mapped file, or a copy given to LoadFontsFromBytes) are let go once no font waits
// for them.
struct PendingFont {
    bool waiting = false;
    bool partialHue = false;
    size_t at = 0;  // the font's first glyph header in the kept bytes
};
std::array<PendingFont, kFontSlots> g_pending{};
struct FontFile {
    std::unique_ptr<CMMF> map;
    std::vector<uint8_t> copy;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
FontFile g_fontFile;
int g_waitingFonts = 0;

void releaseFontFile()
{
    g_fontFile = FontFile{};
}

void stopWaiting(PendingFont& p)
{
    if (!p.waiting) return;
    p.waiting = false;
    if (--g_waitingFonts == 0) releaseFontFile();
}

void dropPendingFonts()
{
    g_pending.fill(PendingFont{});
    g_waitingFonts = 0;
    releaseFontFile();
}

// Makes the font that waits in `slot` from the kept bytes. The load checked the whole font, but a
// mapped file can be rewritten under the client since, so every glyph is checked again as it is
// read: the font ends at the first glyph that no longer fits. Making it changes nothing anyone has
// drawn, so the generation stays.
void makePendingFont(int slot)
{
    PendingFont& p = g_pending[static_cast<size_t>(slot)];
    const uint8_t* bytes = g_fontFile.bytes;
    const size_t size = g_fontFile.size;
    size_t at = p.at;
    uint32_t generation = g_fontGeneration;
    auto* font = new CFont();
    for (int i = 0; i < kFontGlyphCount; ++i) {
        if (size - at < 3) break;
        int w = bytes[at], h = bytes[at + 1], descent = bytes[at + 2];
        at += 3;
        size_t pixelBytes = static_cast<size_t>(w) * h * 2;
        if (size - at < pixelBytes) break;
        GumpBitmap* picture = nullptr;
        if (w > 0 && h > 0 && (picture = NewGumpBitmap(w, h, kGlyphTag)) != nullptr) {
            uint16_t* px = picture->pixels();
            for (int k = 0; k < w * h; ++k) px[k] = readLe16(bytes + at + 2 * static_cast<size_t>(k));
        }
        at += pixelBytes;
        if (w > 0) font->SetGlyph(kFirstGlyphCode + i, w, picture, descent);
    }
    font->partialHue = p.partialHue;
    g_fontGeneration = generation;
    fonts()[static_cast<size_t>(slot)] = font;
    stopWaiting(p);
}

int noteWholeFonts(const uint8_t* bytes, size_t size);
int loadFontFile(FontFile file);

CFont* fontOf(int font)
{
    if (font < 0 || font >= kFontSlots) return nullptr;
    if (g_pending[static_cast<size_t>(font)].waiting) [[unlikely]]
        makePendingFont(font);
    return fonts()[static_cast<size_t>(font)];
}

// The "Missing Font!" box of the drawing routines, once per font number: a box for every draw of
// every frame would leave the client unusable.
void missingFont(int font)
{
    static std::array<bool, kFontSlots + 1> shown{};
    size_t slot = font >= 0 && font < kFontSlots ? static_cast<size_t>(font) : kFontSlots;
    if (shown[slot]) return;
    shown[slot] = true;
    ZQReport::error("FontManager: font %d is missing; text in it is not drawn.\n", font);
    ShowMessageBox("Missing Font!", "Error", nullptr);
}

// The font a drawing routine draws with, or null after the missing-font box.
const CFont* fontForDrawing(int font)
{
    const CFont* f = fontOf(font);
    if (!f) missingFont(font);
    return f;
}

// ---- the local copy of a text

struct TextCopy {
    unsigned char bytes[kMaxTextBytes + 1];
    int length = 0;
};

// Copies at most 255 bytes of the text; a longer one is cut and the routine's OVERFLOW line logged.
void copyText(const char* text, TextCopy& out, const char* routine)
{
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(kMaxTextBytes)) {
        ZQReport::message("FontManager::%s - OVERFLOW: msg is %d bytes\n", routine, static_cast<int>(n + 1));
        n = kMaxTextBytes;
    }
    std::memcpy(out.bytes, text, n);
    out.bytes[n] = 0;
    out.length = static_cast<int>(n);
}

// ---- lines of wrapped text

// A line: `indent` spaces, then the bytes [start, end) of the text.
struct LineText {
    const unsigned char* text;
    int start;
    int end;
    int indent;

    int length() const { return indent + end - start; }
    unsigned char at(int k) const { return k < indent ? ' ' : text[start + k - indent]; }
};

struct Extent {
    int width = 0;
    int height = 0;
    int baseline = -1;
};

Extent lineExtent(const CFont& f, const LineText& line)
{
    int above = 0, below = 0, width = 0;
    for (int k = 0, n = line.length(); k < n; ++k) {
        int c = line.at(k);
        width += f.Width(c);
        above = std::max(above, f.Height(c) - f.Descent(c));
        below = std::max(below, static_cast<int>(f.Descent(c)));
    }
    return Extent{width, above + below, above - 1};
}

// Splits text[0, length) into lines no wider than wrapWidth and calls onLine(line, last) for each.
// A space at index 2 or later of the remaining text (never one of the indent's) is a candidate
// break before it; when the sum of the widths passes wrapWidth at index i the line ends at the
// last candidate, else before i; when i is 0 (or the line would keep no character of the text)
// the rest is the last line. A space after a break is dropped. Lines after the first begin with
// `indent` spaces, counted and drawn as spaces but never stored, so no buffer grows with them.
template <class OnLine>
void wrapLines(const CFont& f, const unsigned char* text, int length, int wrapWidth, int indent, OnLine&& onLine)
{
    int pos = 0;
    int lead = 0;
    for (;;) {
        int n = lead + (length - pos);
        int sum = 0, candidate = -1, lastKept = -2;
        for (int i = 0; i < n; ++i) {
            unsigned char c = i < lead ? ' ' : text[pos + i - lead];
            if (c == ' ' && i > 1 && i >= lead) candidate = i - 1;
            sum += f.Width(c);
            if (sum > wrapWidth) {
                lastKept = i == 0 ? -2 : candidate >= 0 ? candidate : i - 1;
                break;
            }
        }
        int keptEnd = pos + lastKept + 1 - lead;  // the text index after the last kept character
        bool progress = lastKept != -2 && (keptEnd > pos || (keptEnd == pos && text[pos] == ' '));
        if (!progress) {
            onLine(LineText{text, pos, length, lead}, true);
            return;
        }
        onLine(LineText{text, pos, keptEnd, lead}, false);
        pos = keptEnd;
        if (pos < length && text[pos] == ' ') ++pos;
        lead = std::max(indent, 0);
    }
}

// ---- glyph drawing

// Each channel of a non-zero pixel less m, but at least 1.
uint16_t darken(uint16_t p, int m)
{
    int r = std::max(RedOf(p) - m, 1), g = std::max(GreenOf(p) - m, 1), b = std::max(BlueOf(p) - m, 1);
    return static_cast<uint16_t>((r << kRedShift) | (g << kGreenShift) | b);
}

CFont* fontFromPatch(const FontPatch& patch)
{
    auto* f = new CFont();
    for (size_t i = 0; i < patch.glyphs.size() && i < static_cast<size_t>(kFontGlyphCount); ++i) {
        const FontGlyphPatch& g = patch.glyphs[i];
        int code = kFirstGlyphCode + static_cast<int>(i);
        if (g.width == 0 || g.width > 255) continue;
        GumpBitmap* picture = nullptr;
        if (g.height > 0) {
            picture = NewGumpBitmap(g.width, g.height, kGlyphTag);
            if (!picture) continue;
            size_t n = std::min(g.pixels.size(), static_cast<size_t>(g.width) * g.height);
            std::copy(g.pixels.begin(), g.pixels.begin() + static_cast<ptrdiff_t>(n), picture->pixels());
        }
        f->SetGlyph(code, g.width, picture, g.descent);
    }
    return f;
}

// The patch file's font groups replace whole fonts (the new font is not partially hued).
class FontTablePatchTarget : public FontPatchTarget {
public:
    int fontCount() const override { return kFontSlots; }
    void replaceFont(int font, const FontPatch& patch) override
    {
        if (font < 0 || font >= kFontSlots) return;
        FontManager::SetFont(font, fontFromPatch(patch));
    }
};

FontTablePatchTarget& patchTarget()
{
    static FontTablePatchTarget t;
    return t;
}

void deleteFonts()
{
    ++g_fontGeneration;
    dropPendingFonts();
    for (CFont*& f : fonts()) {
        delete f;
        f = nullptr;
    }
}

}  // namespace

// ---- CFont

CFont::CFont() { ZQReport::debug("CFont::CFont(): begin.\n"); }

CFont::~CFont()
{
    ZQReport::debug("CFont::~CFont()\n");
    for (GumpBitmap*& g : m_glyphs) {
        FreeGumpBitmap(g, kGlyphTag);
        g = nullptr;
    }
}

void CFont::SetGlyph(int code, int width, GumpBitmap* picture, int32_t descent)
{
    if (code < kFirstGlyphCode || code > 255) {
        FreeGumpBitmap(picture, kGlyphTag);
        return;
    }
    size_t i = static_cast<size_t>(code - kFirstGlyphCode);
    ++g_fontGeneration;
    FreeGumpBitmap(m_glyphs[i], kGlyphTag);
    m_widths[i] = static_cast<uint8_t>(std::clamp(width, 0, 255));
    m_glyphs[i] = picture && picture->width == m_widths[i] ? picture : nullptr;
    if (picture && !m_glyphs[i]) FreeGumpBitmap(picture, kGlyphTag);
    m_descents[i] = descent;
}

int CFont::Width(int code) const
{
    return code < kFirstGlyphCode || code > 255 ? 0 : m_widths[code - kFirstGlyphCode];
}

const GumpBitmap* CFont::Glyph(int code) const
{
    return code < kFirstGlyphCode || code > 255 ? nullptr : m_glyphs[code - kFirstGlyphCode];
}

int32_t CFont::Descent(int code) const
{
    return code < kFirstGlyphCode || code > 255 || !m_widths[code - kFirstGlyphCode] ? 0 : m_descents[code - kFirstGlyphCode];
}

int CFont::Height(int code) const
{
    const GumpBitmap* g = Glyph(code);
    return g ? g->height : 0;
}

int CFont::DrawGlyph(int x, int y, int hue, int code, TextTarget target, const Rect& clip) const
{
    int w = Width(code);
    if (w == 0 || !target.valid()) return 0;
    // The caller's rectangle, cut to the picture: callers pass rectangles larger than their picture.
    int64_t left = std::max<int64_t>(clip.left, 0), right = std::min<int64_t>(clip.right, target.width);
    int64_t top = std::max<int64_t>(clip.top, 0), bottom = std::min<int64_t>(clip.bottom, target.height);
    if (x < left || static_cast<int64_t>(x) + w - 1 >= right) return 0;
    const GumpBitmap* g = Glyph(code);
    if (!g) return w;

    int h = g->height;
    int64_t glyphTop = static_cast<int64_t>(y) + Descent(code) - h + 1;
    int64_t first = std::max<int64_t>(top - glyphTop, 0);
    int64_t last = std::min<int64_t>(h - 1, bottom - glyphTop - 1);
    if (first > last) return w;

    SpanCallback span = CopySpan;
    if (hue != 0) {
        SetSpanHue(HueManager::HueIndex(hue));
        span = partialHue ? PartialHueKeyedSpan : HueKeyedSpan;
    }
    bool shade = config().ShadedFonts;
    bool convert = config().use565;
    uint16_t shaded[256];
    for (int64_t r = first; r <= last; ++r) {
        const uint16_t* source = g->pixels() + static_cast<size_t>(r) * static_cast<size_t>(w);
        uint16_t* to = target.pixels + static_cast<ptrdiff_t>((glyphTop + r) * target.width + x);
        const uint16_t* drawn = source;
        if (shade) {
            int m = static_cast<int>(r - first + 1) >> 1;
            for (int i = 0; i < w; ++i) shaded[i] = source[i] ? darken(source[i], m) : 0;
            drawn = shaded;
        }
        span(to, drawn, w);
        if (convert)
            for (int i = 0; i < w; ++i)
                if (source[i]) to[i] = Pixel555To565(to[i]);
    }
    return w;
}

// ---- the font table

void FontManager::startup()
{
    ZQReport::debug("FontManager::startup: starting...\n");
    deleteFonts();
    LoadFonts();
    for (int font : kPartialHueFonts) {
        PendingFont& p = g_pending[static_cast<size_t>(font)];
        if (p.waiting) p.partialHue = true;
        else if (CFont* f = fonts()[static_cast<size_t>(font)]) f->partialHue = true;
    }
    // The fonts the patch file gave before the table was here, then every later one directly.
    VerdataPatchStore& store = verdataPatchStore();
    for (const auto& [font, patch] : store.fonts) patchTarget().replaceFont(font, patch);
    store.fonts.clear();
    VerdataTargets targets = verdataTargets();
    targets.fonts = &patchTarget();
    setVerdataTargets(targets);
    ZQReport::debug("FontManager::startup: started.\n");
}

void FontManager::shutdown()
{
    ZQReport::debug("FontManager::shutdown: stopping...\n");
    if (verdataTargets().fonts == &patchTarget()) {
        VerdataTargets targets = verdataTargets();
        targets.fonts = nullptr;
        setVerdataTargets(targets);
    }
    deleteFonts();
    ZQReport::debug("FontManager::shutdown: stopped.\n");
}

void FontManager::LoadFonts()
{
    const char* name = "fonts.mul";
    std::FILE* f = FileManager::open(name, "rb");
    if (!f) {
        // The first data file the client needs: without it the folder is no install at all.
        const char* second = FileManager::getCDPath();
        ZQReport::fatal("There is no game data in the folder '%s'%s%s%s: it holds no '%s'. Start the client with "
                        "--data DIR, DIR being the folder of a game install, or run scripts/play to play the "
                        "generated demo.\n",
                        FileManager::getHDPath(), second && *second ? " (nor in the second data folder '" : "",
                        second && *second ? second : "", second && *second ? "')" : "", name);
    }
    // The file is mapped where the file manager found it: only the pages of the fonts that are made
    // are read. Where it cannot be mapped (an empty file) it is read whole, as long as it is.
    FontFile file;
    FileManager::FileInfo info;
    if (FileManager::fileInfo(name, info) && info.size > 0) {
        file.map = std::make_unique<CMMF>(info.actualName.c_str());
        file.bytes = file.map->Open();
        file.size = file.bytes ? static_cast<size_t>(file.map->Size()) : 0;
        if (!file.bytes) file.map.reset();
    }
    if (!file.bytes) {
        long length = FileManager::seek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
        if (length > 0 && FileManager::seek(f, 0, SEEK_SET) == 0) {
            file.copy.resize(static_cast<size_t>(length));
            file.copy.resize(FileManager::read(file.copy.data(), 1, file.copy.size(), f));
        }
        file.bytes = file.copy.data();
        file.size = file.copy.size();
    }
    FileManager::close(f);
    loadFontFile(std::move(file));
}

int FontManager::LoadFontsFromBytes(const uint8_t* bytes, size_t size)
{
    FontFile file;
    file.copy.assign(bytes, bytes + size);
    file.bytes = file.copy.data();
    file.size = file.copy.size();
    return loadFontFile(std::move(file));
}

void FontManager::LoadPendingFonts()
{
    for (int slot = 0; slot < kFontSlots; ++slot) fontOf(slot);
}

namespace {

// Checks the fonts of a "fonts.mul" image slot by slot and marks each whole one waiting at its
// first glyph header; a font the bytes end inside is left out, as are the slots after it (each
// reported). Returns the number of whole fonts.
int noteWholeFonts(const uint8_t* bytes, size_t size)
{
    size_t at = 0;
    int loaded = 0;
    for (int slot = 0; slot < kFontSlots; ++slot) {
        if (at >= size) {
            ZQReport::error("FontManager::LoadFonts: 'fonts.mul' ends before font %d; fonts %d-%d are missing.\n",
                            slot, slot, kFontSlots - 1);
            return loaded;
        }
        if (bytes[at++] == 0) continue;
        // Check the whole font first, so that a font the file ends inside is left out whole.
        size_t end = at;
        bool whole = true;
        for (int i = 0; i < kFontGlyphCount && whole; ++i) {
            if (size - end < 3) {
                whole = false;
                break;
            }
            size_t pixelBytes = static_cast<size_t>(bytes[end]) * bytes[end + 1] * 2;
            end += 3;
            if (size - end < pixelBytes) whole = false;
            else end += pixelBytes;
        }
        if (!whole) {
            ZQReport::error("FontManager::LoadFonts: 'fonts.mul' ends inside font %d; fonts %d-%d are missing.\n",
                            slot, slot, kFontSlots - 1);
            return loaded;
        }
        // Whole: its glyphs are made when the font is first asked for.
        g_pending[static_cast<size_t>(slot)] = PendingFont{true, false, at};
        ++g_waitingFonts;
        at = end;
        ++loaded;
    }
    return loaded;
}

// Takes the bytes of a "fonts.mul" in place of every font.
int loadFontFile(FontFile file)
{
    deleteFonts();
    g_fontFile = std::move(file);
    int loaded = noteWholeFonts(g_fontFile.bytes, g_fontFile.size);
    if (g_waitingFonts == 0) releaseFontFile();
    return loaded;
}

}  // namespace

void FontManager::SetFont(int font, CFont* replacement)
{
    if (font < 0 || font >= kFontSlots) {
        delete replacement;
        return;
    }
    stopWaiting(g_pending[static_cast<size_t>(font)]);
    CFont*& slot = fonts()[static_cast<size_t>(font)];
    ++g_fontGeneration;
    if (slot != replacement) delete slot;
    slot = replacement;
}

const CFont* FontManager::GetFont(int font) { return fontOf(font); }

uint32_t FontManager::generation() { return g_fontGeneration; }

bool FontManager::IsFontLoaded(int font) { return fontOf(font) != nullptr; }

bool FontManager::HasChar(int font, int code)
{
    const CFont* f = fontOf(font);
    return f && f->Width(code) > 0;
}

int FontManager::GetCharWidth(int font, int code)
{
    const CFont* f = fontOf(font);
    return f ? f->Width(code) : 0;
}

// ---- drawing

int FontManager::Drawstring(int x, int y, int font, int hue, const char* text, TextTarget target, const Rect& clip)
{
    const CFont* f = fontForDrawing(font);
    if (!f) return 0;
    if (!text) return 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int advance = f->DrawGlyph(x, y, hue, *p, target, clip);
        if (advance == 0) break;
        x += advance;
    }
    return 1;
}

int FontManager::DrawstringBuf(int x, int y, int font, int hue, const char* text, int wrapWidth, TextTarget target,
                               const Rect& clip, int indent, int lineStep, bool centre)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    TextCopy copy;
    copyText(text, copy, "DrawstringBuf");
    int lineTop = 0;
    wrapLines(*f, copy.bytes, copy.length, wrapWidth, indent, [&](const LineText& line, bool) {
        Extent e = lineExtent(*f, line);
        int lx = centre ? x + (wrapWidth - e.width) / 2 : x;
        int baseline = y + lineTop + e.baseline;
        for (int k = 0, n = line.length(); k < n; ++k) {
            int advance = f->DrawGlyph(lx, baseline, hue, line.at(k), target, clip);
            if (advance == 0) break;
            lx += advance;
        }
        lineTop += lineStep != 0 ? lineStep : e.height;
    });
    return lineTop;
}

namespace {

// Draws units text[0, n) (each read by unitAt) on one line, dropping trailing ones and ending with
// three '.' glyphs when the text would pass the clip's right edge.
template <class UnitAt>
void drawEllipsis(const CFont& f, int x, int y, int hue, int n, UnitAt unitAt, TextTarget target, const Rect& clip)
{
    auto width = [&](int k) {
        int u = unitAt(k);
        return u <= 255 ? f.Width(u) : 0;
    };
    int total = 0;
    for (int k = 0; k < n; ++k) total += width(k);
    // The right edge is the clip's or the picture's, whichever comes first: glyphs past either are
    // not drawn, so the dots must come before both.
    int64_t right = std::min<int64_t>(clip.right, target.width);
    int kept = n;
    if (static_cast<int64_t>(x) + total > right) {
        int dot = f.Width('.');
        while (kept > 0 && static_cast<int64_t>(x) + total + 3 * dot > right) total -= width(--kept);
    }
    for (int k = 0; k < kept; ++k) {
        int u = unitAt(k);
        if (u > 255) continue;
        f.DrawGlyph(x, y, hue, u, target, clip);
        x += f.Width(u);
    }
    if (kept < n)
        for (int i = 0; i < 3; ++i) {
            f.DrawGlyph(x, y, hue, '.', target, clip);
            x += f.Width('.');
        }
}

}  // namespace

int FontManager::DrawStringBufEllips(int x, int y, int font, int hue, const char* text, TextTarget target,
                                     const Rect& clip)
{
    const CFont* f = fontForDrawing(font);
    if (!f) return 0;
    if (!text) return 1;
    TextCopy copy;
    copyText(text, copy, "DrawStringBufEllips");
    drawEllipsis(*f, x, y, hue, copy.length, [&](int k) { return static_cast<int>(copy.bytes[k]); }, target, clip);
    return 1;
}

int FontManager::DrawUnicodeStringEllips(int x, int y, int font, int hue, const char16_t* text, TextTarget target,
                                         const Rect& clip)
{
    const CFont* f = fontForDrawing(font);
    if (!f) return 0;
    if (!text) return 1;
    int n = 0;
    while (n < 256 && text[n]) ++n;
    drawEllipsis(*f, x, y, hue, n, [&](int k) { return static_cast<int>(text[k]); }, target, clip);
    return 1;
}

// ---- measuring

void FontManager::LineMetrics(int font, int& height, int& baseline)
{
    int w = 0;
    height = baseline = 0;
    GetStringExtent(font, "Aq", &w, &height, &baseline);
}

int FontManager::UnderscoreCaretBaseline(int font, int lineHeight)
{
    int width = 0, height = 0, baseline = 0;
    GetStringExtent(font, "_", &width, &height, &baseline);
    return lineHeight - 1 - std::max(height - baseline - 1, 0);
}

int FontManager::GetStringExtent(int font, const char* text, int* width, int* height, int* baseline)
{
    const CFont* f = fontOf(font);
    if (!f) return 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text ? text : "");
    Extent e = lineExtent(*f, LineText{t, 0, static_cast<int>(std::strlen(text ? text : "")), 0});
    if (width) *width = e.width;
    if (height) *height = e.height;
    if (baseline) *baseline = e.baseline;
    return 1;
}

int FontManager::CalcInfoWrap(int font, const char* text, int wrapWidth, int* width, int* height, int* baseline,
                              int indent)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    TextCopy copy;
    copyText(text, copy, "CalcInfoWrap");
    int widest = 0, total = 0, firstBaseline = 0;
    bool haveBaseline = false;
    wrapLines(*f, copy.bytes, copy.length, wrapWidth, indent, [&](const LineText& line, bool) {
        Extent e = lineExtent(*f, line);
        widest = std::max(widest, e.width);
        total += e.height;
        if (!haveBaseline && e.baseline != 0) {
            firstBaseline = e.baseline;
            haveBaseline = true;
        }
    });
    if (width) *width = widest;
    if (height) *height = total;
    if (baseline) *baseline = firstBaseline;
    return 1;
}

int FontManager::WrappedLineCount(int font, const char* text, int wrapWidth)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    TextCopy copy;
    copyText(text, copy, "WrappedLineCount");
    int lines = 0;
    wrapLines(*f, copy.bytes, copy.length, wrapWidth, 0, [&](const LineText&, bool) { ++lines; });
    return lines;
}

int FontManager::FindWrapPoint(int font, const char* text, int width)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return -1;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int sum = 0, candidate = -1;
    for (int i = 0; t[i]; ++i) {
        if (t[i] == ' ' && i > 1) candidate = i - 1;
        sum += f->Width(t[i]);
        if (sum > width) return candidate >= 0 ? candidate : i - 1;
    }
    return -1;
}

int FontManager::GetStringWidthN(int font, int count, const char* text)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int sum = 0;
    for (int i = 0; i < count && t[i]; ++i) sum += f->Width(t[i]);
    return sum;
}

int FontManager::GetCharsInWidth(int font, const char* text, int width)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int sum = 0, n = 0;
    for (; t[n]; ++n) {
        sum += f->Width(t[n]);
        if (sum >= width) break;
    }
    return n;
}

namespace {

// Where character `index` of the copied text lands when wrapped at wrapWidth. A space dropped at a
// break stands at the end of its line: that is where a caret placed before it is drawn.
void wrapPosition(const CFont& f, const TextCopy& copy, int index, int wrapWidth, int* x, int* y)
{
    int px = 0, py = 0, above = 0;
    bool found = false;
    wrapLines(f, copy.bytes, copy.length, wrapWidth, 0, [&](const LineText& line, bool last) {
        bool dropped = index == line.end && copy.bytes[line.end] == ' ';
        if (!found && index >= line.start && (last || index < line.end || dropped)) {
            px = 0;
            for (int k = line.start; k < std::min(index, line.end); ++k) px += f.Width(copy.bytes[k]);
            py = above;
            found = true;
        }
        above += lineExtent(f, line).height;
    });
    if (x) *x = found ? px : 0;
    if (y) *y = found ? py : 0;
}

}  // namespace

int FontManager::GetStringWrapEndXY(int font, int index, const char* text, int wrapWidth, int* x, int* y)
{
    if (x) *x = 0;
    if (y) *y = 0;
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    TextCopy copy;
    copyText(text, copy, "GetStringWrapEndXY");
    ZQReport::debug("FontManager::GetStringWrapEndXY - msg is %d bytes\n", copy.length + 1);
    wrapPosition(*f, copy, index, wrapWidth, x, y);
    return 1;
}

int FontManager::GetCharIndexInBox(int font, const char* text, int wrapWidth, int maxX, int maxY)
{
    const CFont* f = fontOf(font);
    if (!f || !text) return 0;
    // One copy for every index tried (and no log line per index: this runs for every click).
    TextCopy copy;
    copyText(text, copy, "GetStringWrapEndXY");
    for (int index = copy.length; index >= 0; --index) {
        int px = 0, py = 0;
        wrapPosition(*f, copy, index, wrapWidth, &px, &py);
        if (px <= maxX && py <= maxY) return index;
    }
    return 0;
}
