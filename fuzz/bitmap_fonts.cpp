// Fuzz target for "fonts.mul": the input is read as the font file (25 slots of 224 glyphs, cut
// anywhere), then every font read is measured, wrapped (with and without an indent), asked for
// positions and drawn glyph by glyph, on one line, wrapped and with an ellipsis into a small picture,
// hued and plain, shaded and not, with rectangles larger than the picture and cut by it.
#include "fuzz_picture.h"
#include "config/config.h"
#include "gfx/font_manager.h"

#include <cstdint>
#include <string>

namespace {

volatile unsigned g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdraw::startReportOnce();
    FontManager::LoadFontsFromBytes(data, size);

    // A text of the input's last bytes (every code 1-255 can occur), and a few fixed ones.
    std::string text;
    for (size_t i = size > 48 ? size - 48 : 0; i < size; ++i)
        if (data[i]) text.push_back(static_cast<char>(data[i]));
    const std::string texts[] = {text, "ab cd ef gh", std::string(300, 'w'), "  x  ", ""};
    const char16_t wide[] = {'a', 0x100, ' ', 0xFFFF, 'b', 200, 0};
    GumpBitmap* p = fuzzdraw::picture(40, 24);
    unsigned sum = 0;
    for (int font = 0; font < kFontSlots; ++font) {
        const CFont* f = FontManager::GetFont(font);
        if (!f) continue;
        config().ShadedFonts = font % 2 == 1;
        for (int code = 0; code < 257; ++code) {
            sum += static_cast<unsigned>(f->DrawGlyph(code % 37 - 6, code % 29, code % 3 ? 38 : 0, code, p,
                                                     Rect{-20, -20, 80, 80}));
            sum += static_cast<unsigned>(FontManager::GetCharWidth(font, code) + FontManager::HasChar(font, code));
        }
        for (const std::string& t : texts) {
            int w = 0, h = 0, b = 0, x = 0, y = 0;
            FontManager::GetStringExtent(font, t.c_str(), &w, &h, &b);
            // Every wrap and indent on the short texts; on the one cut at 255 bytes (which costs as
            // much as all the others) the wraps that keep one glyph and all of them on a line.
            const bool cut = t.size() > 255;
            for (int wrap : {0, 7, 30, 1000})
                for (int indent : {0, 3, 40}) {
                    if (cut && (wrap == 0 || wrap == 30 || indent == 3)) continue;
                    FontManager::CalcInfoWrap(font, t.c_str(), wrap, &w, &h, &b, indent);
                    sum += static_cast<unsigned>(w + h + b);
                }
            sum += static_cast<unsigned>(FontManager::FindWrapPoint(font, t.c_str(), 20) +
                                         FontManager::GetCharsInWidth(font, t.c_str(), 17) +
                                         FontManager::GetStringWidthN(font, 5, t.c_str()));
            for (int index : {-1, 0, 3, 9, 400}) {
                FontManager::GetStringWrapEndXY(font, index, t.c_str(), 25, &x, &y);
                sum += static_cast<unsigned>(x + y);
            }
            sum += static_cast<unsigned>(FontManager::GetCharIndexInBox(font, t.c_str(), 25, 12, 9));
            FontManager::Drawstring(-3, 10, font, 0, t.c_str(), p, Rect{0, 0, 1000, 1000});
            FontManager::DrawstringBuf(2, -5, font, 7, t.c_str(), 30, p, Rect{-10, -10, 500, 500}, 2, 0, true);
            FontManager::DrawStringBufEllips(1, 20, font, 0, t.c_str(), p, Rect{0, 0, 35, 24});
        }
        FontManager::DrawUnicodeStringEllips(0, 12, font, 9, wide, p, Rect{0, 0, 20, 24});
    }
    config().ShadedFonts = false;
    sum += p->pixels()[0] + p->pixels()[40 * 24 - 1];
    g_sink = g_sink + sum;
    return 0;
}
