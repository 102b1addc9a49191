// What the HTML tests share: three UTF-16 test fonts of different letter widths (font 0 for big
// text and H1-H3, font 1 for normal text, font 2 for small text), a picture to lay documents out
// into, and the runs of a parsed body written as a short text for table tests.
#pragma once

#include "base/unicode.h"
#include "datagen/font_writer.h"
#include "gfx/unicode_font.h"
#include "gump/controls/browser_question.h"
#include "gump/controls/button_gump.h"
#include "html/html_document.h"
#include "html/visited_history.h"
#include "support/browser_question.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace htmltest {

// Letters are solid blocks rows 4-10 of the line; "." is one pixel on row 10.
constexpr int kInkTop = 4, kInkBottom = 11;
constexpr int kNormal = 5, kBig = 7, kSmall = 3;  // letter widths of fonts 1, 0 and 2

inline datagen::UnicodeGlyphBits block(int w, int h, int yOffset)
{
    datagen::UnicodeGlyphBits g;
    g.xOffset = 0;
    g.yOffset = static_cast<int8_t>(yOffset);
    g.width = static_cast<int8_t>(w);
    g.height = static_cast<int8_t>(h);
    g.ink.assign(static_cast<size_t>(w * h), true);
    return g;
}

// Letters a-z, A-Z and the digits of width w (advance w + 1), ".", and two CJK units a line may
// break around.
inline std::vector<uint8_t> testFont(int w)
{
    std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
    for (char16_t c = 'a'; c <= 'z'; ++c) glyphs[c] = block(w, kInkBottom - kInkTop, kInkTop);
    for (char16_t c = 'A'; c <= 'Z'; ++c) glyphs[c] = block(w, kInkBottom - kInkTop, kInkTop);
    for (char16_t c = '0'; c <= '9'; ++c) glyphs[c] = block(w, kInkBottom - kInkTop, kInkTop);
    glyphs['.'] = block(1, 1, kInkBottom - 1);
    glyphs[0x4E00] = block(w, kInkBottom - kInkTop, kInkTop);
    glyphs[0x4E8C] = block(w, kInkBottom - kInkTop, kInkTop);
    return datagen::encodeUnicodeFont(glyphs);
}

class HtmlFontTest : public testing::Test {
public:
    std::vector<uint8_t> fonts[3] = {testFont(kBig), testFont(kNormal), testFont(kSmall)};

    void SetUp() override
    {
        UnicodeFontsUnload();
        for (int i = 0; i < 3; ++i) UnicodeUseFontData(i, UnicodeFontData{fonts[i].data(), fonts[i].size()});
        UnicodeSetAntiAlias(false);
        HTMLHistoryClear();
    }
    void TearDown() override
    {
        UnicodeFontsUnload();
        HTMLHistoryClear();
    }
};

// A picture to lay out into, cleared to 0.
struct Picture {
    int w, h;
    std::vector<uint16_t> px;
    Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}
    uint16_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
    int layout(HTMLDocument& doc, int scroll = 0, int anchor = -1, int end = -1, const Rect* clip = nullptr,
               bool clear = false)
    {
        return doc.Layout(px.data(), w, h, clip, scroll, anchor, end, clear);
    }
    // The first and last inked column of a row between x0 and x1 (-1, -1 when none).
    std::pair<int, int> inked(int y, int x0 = 0, int x1 = -1) const
    {
        if (x1 < 0) x1 = w;
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x)
            if (at(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
};

inline std::u16string u16(const std::string& s) { return utf8ToUnicode(s); }

using testkit::answerBrowserQuestion;

}  // namespace htmltest
