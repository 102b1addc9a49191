/*
 * Encodes two font file layouts and turns font outlines into pixels through FreeType. The encoders
 * build their bytes in memory and touch no file. The rasterizer keeps one library and one face
 * from construction to destruction; a constructor that fails leaves the face unset and a reason in
 * m_error, and render() then returns nothing.
 */
#include "datagen/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

namespace datagen {

std::vector<uint8_t> encodeFontsFile(const std::vector<std::optional<BitmapFont>>& slots)
{
    std::vector<uint8_t> out;
    // An absent slot still writes its 0 flag byte, so later slots keep their number; entries
    // beyond kBitmapFontSlots are dropped.
    for (size_t slot = 0; slot < static_cast<size_t>(kBitmapFontSlots); ++slot) {
        if (slot >= slots.size() || !slots[slot]) {
            out.push_back(0);
            continue;
        }
        out.push_back(1);
        BitmapFont glyphs = *slots[slot];
        // Works on a copy: a short font is padded with default glyphs, a long one cut.
        glyphs.resize(kBitmapFontGlyphs);
        std::vector<uint8_t> body = encodeFont(glyphs);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

std::vector<uint8_t> encodeUnicodeFont(const std::map<char16_t, UnicodeGlyphBits>& glyphs)
{
    // One little-endian 32-bit offset per UTF-16 unit. Glyph data starts at 262144, so an entry
    // left 0 cannot be mistaken for a real offset.
    std::vector<uint8_t> out(65536 * 4, 0);
    for (const auto& [unit, g] : glyphs) {
        uint32_t offset = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i) out[static_cast<size_t>(unit) * 4 + i] = static_cast<uint8_t>(offset >> (8 * i));
        out.push_back(static_cast<uint8_t>(g.xOffset));
        out.push_back(static_cast<uint8_t>(g.yOffset));
        out.push_back(static_cast<uint8_t>(g.width));
        out.push_back(static_cast<uint8_t>(g.height));
        int w = g.width > 0 ? g.width : 0, h = g.height > 0 ? g.height : 0;
        // Rows fill whole bytes, leftmost pixel in the high bit: width 10 takes 2 bytes, and x = 9
        // is bit 0x40 of the second.
        int rowBytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y) {
            for (int b = 0; b < rowBytes; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int x = b * 8 + bit;
                    size_t at = static_cast<size_t>(y) * w + x;
                    // Padding bits and pixels beyond a short ink vector stay 0.
                    if (x < w && at < g.ink.size() && g.ink[at]) byte |= static_cast<uint8_t>(0x80 >> bit);
                }
                out.push_back(byte);
            }
        }
    }
    return out;
}

std::string systemFontPath(const std::string& fileName)
{
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/local/share/fonts"}) {
        std::filesystem::path p = std::filesystem::path(dir) / fileName;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return std::string();
}

FontRasterizer::FontRasterizer(const std::string& path, int pixelSize)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        m_error = "cannot start FreeType";
        return;
    }
    // Stored before the face is opened, so the destructor frees the library when a later step
    // fails.
    m_library = library;
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        m_error = "cannot open the font '" + path + "' (install fonts-dejavu-core)";
        return;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        m_error = "cannot size the font '" + path + "'";
        return;
    }
    m_face = face;
}

FontRasterizer::~FontRasterizer()
{
    // The face goes first: FT_Done_FreeType would destroy it too and leave this handle dangling.
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

std::optional<RenderedGlyph> FontRasterizer::render(char32_t codePoint, bool mono)
{
    if (!m_face) return std::nullopt;
    auto face = static_cast<FT_Face>(m_face);
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Index 0 is the font's missing-glyph picture, not a character.
    if (index == 0) return std::nullopt;
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0) return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    RenderedGlyph g;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // The advance is in 1/64 pixel, rounded to nearest: 672 (10.5 pixels) gives 11.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        // Rows are stepped by pitch, as they may be padded.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            uint8_t c = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : row[x];
            g.coverage[static_cast<size_t>(y) * g.width + x] = c;
        }
    }
    return g;
}

}  // namespace datagen
