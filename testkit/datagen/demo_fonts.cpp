#include "datagen/demo_fonts.h"

#include "datagen/art_writer.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace datagen {

namespace {

// One look of a bitmap font: the face and size, whether the glyphs have a one-pixel outline, the
// colour scheme of their bodies, and blank rows of leading over the letters beyond the usual one or
// two.
enum class Scheme { Grey, Gold, Ice, Green, Rust, Paper };
struct Design {
    const char* face;
    int size;
    bool outline;
    Scheme scheme;
    int extraLeading = 0;
};

const Design kDesigns[] = {
    {"DejaVuSans-Bold.ttf", 14, true, Scheme::Grey},   // 0
    {"DejaVuSans.ttf", 12, true, Scheme::Grey},        // 1
    {"DejaVuSerif-Bold.ttf", 15, true, Scheme::Grey},  // 2 (its "Account Name" ends short of the log-in field)
    {"DejaVuSans.ttf", 10, false, Scheme::Grey},       // 3
    {"DejaVuSerif.ttf", 13, false, Scheme::Gold},      // 4
    // 5: the text of the 30-pixel log-in fields and character rows, drawn from the field's top (or
    // 2 pixels below it): eight rows of leading put its letters in the middle of the field.
    {"DejaVuSans-Bold.ttf", 12, true, Scheme::Ice, 6},
    {"DejaVuSansMono.ttf", 11, false, Scheme::Green},  // 6
    {"DejaVuSans.ttf", 13, true, Scheme::Grey},        // 7
    {"DejaVuSerif.ttf", 10, false, Scheme::Rust},      // 8
    {"DejaVuSans.ttf", 11, false, Scheme::Paper},      // 9
};
constexpr int kDesignCount = sizeof kDesigns / sizeof kDesigns[0];
// The patch file's font 5, which the client takes once the patches are read: the same leading.
const Design kPatchDesign = {"DejaVuSansMono-Bold.ttf", 12, true, Scheme::Ice, 6};

// The body colour of a glyph pixel at row y of h rows: grey fonts in grey levels (light at the top),
// the others in colours whose red channel runs the same way (a hue maps a pixel by its red channel).
uint16_t bodyColour(Scheme s, int y, int h)
{
    int level = 31 - (y * 10) / std::max(h, 1);
    switch (s) {
    case Scheme::Grey: return rgb555(level, level, level);
    case Scheme::Gold: return rgb555(level, level * 3 / 4, level / 5);
    case Scheme::Ice: return rgb555(level * 3 / 4, level * 7 / 8, level);
    case Scheme::Green: return rgb555(level / 3, level, level / 3);
    case Scheme::Rust: return rgb555(level, level / 2, level / 4);
    case Scheme::Paper: return rgb555(level, level, level * 7 / 8 + 1);
    }
    return rgb555(level, level, level);
}
// Outlines are never grey, so that a partial hue leaves them.
constexpr uint16_t kOutline = rgb555(2, 1, 1);

// A bitmap glyph: the glyph's ink from its first inked column to its last, then the gap to the next
// letter (the advance is the glyph's width): a blank column, or the outline of one pixel around the
// ink when the design has one (two outlines stand between two letters); the rows above and below the
// baseline row, and blank rows of leading on top. The ink is the rendering's pixels of at least
// 100/255 coverage. FreeType's bearings and advance are left out: they count faint edge columns the
// threshold drops, which opened gaps inside words ("severa l").
FontGlyph bitmapGlyph(const RenderedGlyph& r, const Design& d)
{
    int pad = d.outline ? 1 : 0;
    auto inked = [&](int x, int y) { return r.coverage[static_cast<size_t>(y) * r.width + x] >= 100; };
    int first = r.width, last = -1;
    for (int y = 0; y < r.rows; ++y)
        for (int x = 0; x < r.width; ++x)
            if (inked(x, y)) first = std::min(first, x), last = std::max(last, x);
    if (last < 0) first = 0, last = std::max(r.advance, 1) - 2;  // nothing inked: a blank of the advance
    int width = std::clamp(last - first + 1 + (d.outline ? 2 : 1), 1, 255);
    // A blank row or two over the ink (the font's leading), so that the lines of a text never
    // touch: the client stacks lines by their glyphs' heights.
    const int leading = (d.outline ? 2 : 1) + d.extraLeading;
    int above = std::max(r.top, 1) + pad + leading;
    int below = std::max(r.rows - r.top, 0) + pad;
    int height = std::clamp(above + below, 1, 255);
    Picture ink(width, height);
    int ox = pad - first, oy = above - r.top;
    for (int y = 0; y < r.rows; ++y)
        for (int x = first; x <= last && x < r.width; ++x)
            if (inked(x, y)) ink.set(ox + x, oy + y, 1);
    FontGlyph g;
    g.width = static_cast<uint8_t>(width);
    g.height = static_cast<uint8_t>(height);
    g.descent = static_cast<uint8_t>(std::min(below, 255));
    g.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t& p = g.pixels[static_cast<size_t>(y) * width + x];
            if (ink.at(x, y)) {
                p = bodyColour(d.scheme, y, height);
                continue;
            }
            if (!d.outline) continue;
            for (int dy = -1; dy <= 1 && !p; ++dy)
                for (int dx = -1; dx <= 1 && !p; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height && ink.at(x + dx, y + dy))
                        p = kOutline;
        }
    return g;
}

// Codes 32-255 as Latin-1 code points; 127-159 have no glyph.
bool makeBitmapFont(const Design& d, BitmapFont& out, std::string* error)
{
    FontRasterizer raster(systemFontPath(d.face), d.size);
    if (!raster.ok()) {
        if (error) *error = raster.error();
        return false;
    }
    out.assign(kBitmapFontGlyphs, FontGlyph{});
    for (int code = 32; code <= 255; ++code) {
        if (code >= 127 && code < 160) continue;
        std::optional<RenderedGlyph> r = raster.render(static_cast<char32_t>(code), false);
        if (!r) continue;
        FontGlyph& g = out[static_cast<size_t>(code - 32)];
        if (code == 32) {
            // An outlined font's letters are two pixels wider than their ink; its space is too.
            g.width = static_cast<uint8_t>(std::max(r->advance, 1) + (d.outline ? 2 : 0));
            g.height = 1;
            g.pixels.assign(g.width, 0);
        } else {
            g = bitmapGlyph(*r, d);
        }
    }
    return true;
}

// The UTF-16 fonts' glyphs stand on the baseline row 13 of the 18-row line.
constexpr int kUnicodeBaseline = 13;
const char32_t kUnicodeRanges[][2] = {
    {0x21, 0x7E}, {0xA1, 0x17F}, {0x370, 0x3FF}, {0x400, 0x45F}, {0x2013, 0x2026}, {0x20AC, 0x20AC},
};

bool makeUnicodeFont(const char* face, int size, std::vector<uint8_t>& out, std::string* error)
{
    FontRasterizer raster(systemFontPath(face), size);
    if (!raster.ok()) {
        if (error) *error = raster.error();
        return false;
    }
    std::map<char16_t, UnicodeGlyphBits> glyphs;
    for (const auto& range : kUnicodeRanges) {
        for (char32_t cp = range[0]; cp <= range[1]; ++cp) {
            std::optional<RenderedGlyph> r = raster.render(cp, true);
            if (!r || r->width > 127 || r->rows > 127) continue;
            UnicodeGlyphBits g;
            g.xOffset = static_cast<int8_t>(std::clamp(r->left, 0, 127));
            g.yOffset = static_cast<int8_t>(std::clamp(kUnicodeBaseline + 1 - r->top, -128, 127));
            g.width = static_cast<int8_t>(r->width);
            g.height = static_cast<int8_t>(r->rows);
            g.ink.resize(r->coverage.size());
            for (size_t i = 0; i < r->coverage.size(); ++i) g.ink[i] = r->coverage[i] != 0;
            glyphs[static_cast<char16_t>(cp)] = std::move(g);
        }
    }
    out = encodeUnicodeFont(glyphs);
    return true;
}

}  // namespace

bool makeDemoFonts(const DemoFonts*& fonts, std::string* error)
{
    static std::unique_ptr<DemoFonts> made;
    if (made) {
        fonts = made.get();
        return true;
    }
    auto f = std::make_unique<DemoFonts>();
    BitmapFont looks[kDesignCount];
    for (int i = 0; i < kDesignCount; ++i)
        if (!makeBitmapFont(kDesigns[i], looks[i], error)) return false;
    // Fonts 10-24 take the shapes of fonts 0-9 in the colours of another font's scheme.
    f->bitmapFonts.resize(kBitmapFontSlots);
    for (int slot = 0; slot < kBitmapFontSlots; ++slot) {
        int shape = slot % kDesignCount;
        if (slot < kDesignCount) {
            f->bitmapFonts[static_cast<size_t>(slot)] = looks[shape];
            continue;
        }
        Design recoloured = kDesigns[shape];
        recoloured.scheme = kDesigns[(slot * 7) % kDesignCount].scheme;
        BitmapFont font;
        if (!makeBitmapFont(recoloured, font, error)) return false;
        f->bitmapFonts[static_cast<size_t>(slot)] = std::move(font);
    }
    if (!makeBitmapFont(kPatchDesign, f->patchedFont, error)) return false;
    // The three UTF-16 fonts look apart (a player picks one by its look): bold, plain (the text
    // styles' usual font) and serif.
    if (!makeUnicodeFont("DejaVuSans-Bold.ttf", 13, f->unicodeFonts[0], error) ||
        !makeUnicodeFont("DejaVuSans.ttf", 12, f->unicodeFonts[1], error) ||
        !makeUnicodeFont("DejaVuSerif.ttf", 13, f->unicodeFonts[2], error))
        return false;
    made = std::move(f);
    fonts = made.get();
    return true;
}

bool writeDemoFonts(const std::string& dir, std::string* error)
{
    const DemoFonts* fonts = nullptr;
    if (!makeDemoFonts(fonts, error)) return false;
    auto inDir = [&](const char* name) { return (std::filesystem::path(dir) / name).string(); };
    const char* names[3] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
    if (!writeFile(inDir("fonts.mul"), encodeFontsFile(fonts->bitmapFonts))) {
        if (error) *error = "cannot write " + inDir("fonts.mul");
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!writeFile(inDir(names[i]), fonts->unicodeFonts[i])) {
            if (error) *error = "cannot write " + inDir(names[i]);
            return false;
        }
    return true;
}

}  // namespace datagen
