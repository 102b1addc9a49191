// Fuzz target for the UTF-16 font files: the input is used as font 0 ("unifont.mul": the offset
// table of as many units as it holds, the glyphs at their offsets); its first byte picks the style
// and anti-alias. Texts of the units the input's table reaches (and spaces, line feeds and CJK
// units) are measured, broken, wrapped, asked for positions and drawn plain, highlighted and
// wrapped into a small picture with rectangles larger than it.
#include "fuzz_picture.h"
#include "base/unicode.h"
#include "gfx/pixels.h"
#include "gfx/unicode_font.h"

#include <cstdint>
#include <string>

namespace {

volatile unsigned g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdraw::startReportOnce();
    if (size < 1) return 0;
    UnicodeUseFontData(0, UnicodeFontData{data, size});
    uint8_t pick = data[0];
    static const uint32_t kStyles[] = {0, 0x8, 0x10, 0x20, 0x1048, 0xB90, 0x10120, 0x1FFFF};
    UnicodePushStyle(kStyles[pick & 7] | 0x4);
    UnicodeSetAntiAlias(pick & 8);

    // The units the offset table reaches (up to 400), in lines of seven between spaces.
    std::u16string reach;
    size_t units = size / 4 < 400 ? size / 4 : 400;
    for (size_t u = 1; u < units; ++u) {
        reach.push_back(static_cast<char16_t>(u));
        if (u % 7 == 0) reach.push_back(u' ');
    }
    const std::u16string texts[] = {reach, u"ab cd\nef\r\ngh", u"\u4E00\u4E8C x \u3002y", std::u16string(120, u'!'), u""};
    GumpBitmap* p = fuzzdraw::picture(40, 40);
    TextTarget target(p);
    unsigned sum = 0;
    for (const std::u16string& t : texts) {
        const char16_t* s = t.c_str();
        int w = 0, h = 0, z = 0, x = 0, y = 0;
        UnicodeCalcInfoSimple(s, &w, &h, &z);
        sum += static_cast<unsigned>(UnicodeTextWidth(s) + UnicodeWordWidth(s) + UnicodeTextWidthN(9, s));
        // The measures wrap the text some thirty times: on its first 48 units (a line of the widest
        // wrap and more), so that the cost stays that of the glyphs rather than of the repeats.
        // The caret search wraps it once per index: on its first 24 units.
        const std::u16string head = t.substr(0, 48);
        const char16_t* m = head.c_str();
        for (int wrap : {0, 5, 33, 2000}) {
            UnicodeCalcInfo(m, wrap, &w, &h, &z);
            sum += static_cast<unsigned>(w + h + UnicodeFindBreak(m, wrap) + UnicodeCharsInWidth(m, wrap));
            for (int index : {-1, 0, 4, 30, 999}) {
                UnicodeCalcInfoEx(index, m, wrap, &x, &y);
                sum += static_cast<unsigned>(x + y);
            }
        }
        sum += static_cast<unsigned>(UnicodeCharIndexInBox(head.substr(0, 24).c_str(), 30, 20, 18));
        UnicodeDrawText(target, s, -4, -9, 0x7FFF, Rect{-100, -100, 100, 100});
        UnicodeDrawTextClipped(target, s, 3, 20, 0x1234, Rect{0, 0, 38, 40}, 0x7C00, 1, 4);
        UnicodeDrawTextWrapped(target, 30, s, 1, 2, 0x03E0, Rect{-5, -5, 500, 500}, true);
        UnicodeDrawTextWrappedClipped(target, 12, s, -2, 0, 0x001F, Rect{0, 0, 40, 40}, 0x7FFF, 2, 30);
    }
    for (size_t u = 0; u < size / 4 && u < 0x10000; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        sum += UnicodeHasGlyph(unit) + static_cast<unsigned>(UnicodeGlyphWidth(unit));
    }
    UnicodePopStyle();
    UnicodeSetAntiAlias(false);
    UnicodeUseFontData(0, UnicodeFontData{});
    sum += p->pixels()[0] + p->pixels()[40 * 40 - 1];
    g_sink = g_sink + sum;
    return 0;
}
