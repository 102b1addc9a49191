// Writers of the font formats: "fonts.mul" (25 slots of 224 bitmap glyphs for the codes 32-255)
// and the UTF-16 font files "unifont.mul", "unifont1.mul", "unifont2.mul" (a table of 65536 glyph
// offsets, then one-bit glyphs); and the FreeType rasteriser that makes glyphs of both kinds from a
// font file of the system (the generator alone links FreeType).
#pragma once

#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace datagen {

constexpr int kBitmapFontSlots = 25;
constexpr int kBitmapFontGlyphs = 224;  // codes 32-255

// A bitmap font: 224 glyphs (FontGlyph of datafiles.h: width, height, descent, pixels). Fewer are
// padded with empty glyphs.
using BitmapFont = std::vector<FontGlyph>;

// "fonts.mul": per slot a present byte (0 for an empty slot) and, for a font, its 224 glyphs.
std::vector<uint8_t> encodeFontsFile(const std::vector<std::optional<BitmapFont>>& slots);

// A one-bit glyph of a UTF-16 font: offsets, size and width x height inked flags row by row.
struct UnicodeGlyphBits {
    int8_t xOffset = 0;
    int8_t yOffset = 0;
    int8_t width = 0;
    int8_t height = 0;
    std::vector<bool> ink;  // width x height
};

// A UTF-16 font file: the 65536 offsets (0 for a unit without a glyph), then the glyphs, each
// x offset, y offset, width and height bytes and ceil(width / 8) bytes per row, leftmost pixel in
// the most significant bit.
std::vector<uint8_t> encodeUnicodeFont(const std::map<char16_t, UnicodeGlyphBits>& glyphs);

// ---- rasterising with FreeType

// The path of one of the system's DejaVu fonts ("DejaVuSans.ttf", ...), or empty.
std::string systemFontPath(const std::string& fileName);

// A glyph rendered at a pixel size: coverage 0-255 per pixel (mono: 0 or 255), the bitmap's left
// bearing, its rows above the baseline, and the font's advance in whole pixels.
struct RenderedGlyph {
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;  // width x rows
};

class FontRasterizer {
public:
    // Opens the font file at the pixel size; ok() is false (with error()) when it cannot.
    FontRasterizer(const std::string& path, int pixelSize);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    bool ok() const { return m_face != nullptr; }
    const std::string& error() const { return m_error; }
    // The glyph of a code point, anti-aliased or one-bit; nullopt when the font has none.
    std::optional<RenderedGlyph> render(char32_t codePoint, bool mono);

private:
    void* m_library = nullptr;
    void* m_face = nullptr;
    std::string m_error;
};

}  // namespace datagen
