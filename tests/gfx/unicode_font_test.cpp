// The UTF-16 fonts: files found through the search paths and mapped, glyphs checked against the
// file, advances with styles, line breaking and wrapping, positions, and the pixels of drawn text
// (italic, bold, anti-alias, underline, highlighted ranges, clipping to the picture).
#include "gfx/unicode_font.h"

#include "base/unicode.h"
#include "datagen/font_writer.h"
#include "gfx_fixture.h"

#include <string>

namespace {

using gfxtest::GfxDataTest;

// The test font: letters 5 wide and 7 high, 4 rows below the line's top; 'W' 9 wide; 'i' has an x
// offset of 1 and is 1 wide. A letter's pixel (x, y) is inked on its border and its diagonal.
constexpr int kW = 5, kH = 7, kTop = 4;

bool inked(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1 || x == y; }

datagen::UnicodeGlyphBits letter(int w, int h, int xo = 0)
{
    datagen::UnicodeGlyphBits g;
    g.xOffset = static_cast<int8_t>(xo);
    g.yOffset = kTop;
    g.width = static_cast<int8_t>(w);
    g.height = static_cast<int8_t>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.ink.push_back(inked(x, y, w, h));
    return g;
}

std::vector<uint8_t> fontBytes()
{
    std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
    for (char16_t c = 'a'; c <= 'z'; ++c) glyphs[c] = letter(kW, kH);
    glyphs['W'] = letter(9, kH);
    glyphs['i'] = letter(1, kH, 1);
    glyphs[0x4E00] = letter(kW, kH);  // a CJK unit: a line may break around it
    glyphs[0x4E8C] = letter(kW, kH);
    return datagen::encodeUnicodeFont(glyphs);
}

class UnicodeFontTest : public testing::Test {
public:
    std::vector<uint8_t> bytes = fontBytes();
    void SetUp() override
    {
        UnicodeFontsUnload();
        UnicodeUseFontData(0, UnicodeFontData{bytes.data(), bytes.size()});
        UnicodeSetAntiAlias(false);
    }
    void TearDown() override
    {
        UnicodePushStyle(0);
        UnicodeFontsUnload();
        UnicodeSetAntiAlias(false);
    }
};

const char16_t* u(const std::u16string& s) { return s.c_str(); }

TEST_F(UnicodeFontTest, AdvancesWithStylesAndTheSpace)
{
    UnicodeSetFont(0);
    EXPECT_EQ(UnicodeGlyphWidth(' '), 8);
    EXPECT_TRUE(UnicodeHasGlyph(' '));
    EXPECT_TRUE(UnicodeHasGlyph('a'));
    EXPECT_FALSE(UnicodeHasGlyph('A'));
    struct Case {
        uint32_t style;
        bool antiAlias;
        int letter, missing;
    };
    const Case cases[] = {
        {0, false, 6, 1},
        {0x0008, false, 7, 2},           // italic
        {0x0010, false, 7, 2},           // bold
        {0x0018, false, 8, 3},           // bold and italic: 5 + 1 + 1 + 1
        {0x0018, true, 7, 2},            // and anti-alias
        {0x0004 | 0x0020, false, 6, 1},  // underline takes no room
    };
    for (const Case& c : cases) {
        UnicodePushStyle(c.style | 0x0004);  // 0x0004 keeps font 0
        UnicodeSetAntiAlias(c.antiAlias);
        EXPECT_EQ(UnicodeGlyphWidth('a'), c.letter) << std::hex << c.style;
        EXPECT_EQ(UnicodeGlyphWidth('A'), c.missing) << std::hex << c.style;  // no glyph: x offset and width 0
        EXPECT_EQ(UnicodeGlyphWidth(' '), 8);
        UnicodePopStyle();
    }
    UnicodeSetAntiAlias(false);
    EXPECT_EQ(UnicodeGlyphWidth('i'), 3);  // x offset 1 + width 1 + 1
    EXPECT_EQ(UnicodeTextWidth(u(u"ab c")), 6 + 6 + 8 + 6);
    EXPECT_EQ(UnicodeTextWidthN(2, u(u"abc")), 12);
    EXPECT_EQ(UnicodeTextWidthN(0, u(u"abc")), 0);
    EXPECT_EQ(UnicodeWordWidth(u(u"ab cd")), 12);
    EXPECT_EQ(UnicodeCharsInWidth(u(u"abc"), 13), 2);
    EXPECT_EQ(UnicodeCharsInWidth(u(u"abc"), 12), 1);
    // One line's measure counts a unit without a glyph as nothing.
    int w = -1, h = -1, z = -1;
    UnicodeCalcInfoSimple(u(u"aAb"), &w, &h, &z);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(z, 0);
}

TEST_F(UnicodeFontTest, FontSelectionFallsBackToFontZero)
{
    UnicodeSetFont(2);
    EXPECT_EQ(UnicodeGetFont(), 0);
    std::vector<uint8_t> other = fontBytes();
    UnicodeUseFontData(2, UnicodeFontData{other.data(), other.size()});
    UnicodeSetFont(2);
    EXPECT_EQ(UnicodeGetFont(), 2);
    EXPECT_EQ(UnicodePushStyle(0x0002), 0);  // bit 1: font 2
    EXPECT_EQ(UnicodeGetFont(), 2);
    UnicodePopStyle();
    UnicodePushStyle(0x0020);  // no font bit: font 1, not mapped, so font 0
    EXPECT_EQ(UnicodeGetFont(), 0);
    EXPECT_TRUE(UnicodeStyleGroupC());
    EXPECT_FALSE(UnicodeStyleGroupA());
    UnicodePopStyle();
    EXPECT_EQ(UnicodeGetFont(), 2);
    EXPECT_EQ(UnicodeGetStyle(), 0u);
    UnicodeSetFont(7);
    EXPECT_EQ(UnicodeGetFont(), 0);
    // With font 0 unmapped nothing has a glyph, and nothing is read.
    UnicodeUseFontData(0, UnicodeFontData{});
    UnicodeSetFont(0);
    int x = 1, y = 1, gw = 1, gh = 1;
    EXPECT_EQ(UnicodeGetGlyph('a', &x, &y, &gw, &gh), nullptr);
    EXPECT_EQ(gw, 0);
    EXPECT_TRUE(UnicodeHasGlyph(' '));
}

TEST_F(UnicodeFontTest, DamagedGlyphsAreNoGlyphs)
{
    std::vector<uint8_t> b = fontBytes();
    auto offsetOf = [&](char16_t unit) {
        return static_cast<uint32_t>(b[unit * 4] | (b[unit * 4 + 1] << 8) | (b[unit * 4 + 2] << 16) |
                                     (static_cast<uint32_t>(b[unit * 4 + 3]) << 24));
    };
    auto setOffset = [&](char16_t unit, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[unit * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    setOffset('b', static_cast<uint32_t>(b.size()) + 100);     // past the end
    setOffset('c', static_cast<uint32_t>(b.size()) - 2);       // header past the end
    b[offsetOf('d') + 2] = 0x85;                               // negative width
    b[offsetOf('e') + 3] = 0xF0;                               // negative height
    setOffset('f', 0xFFFFFFFF);
    uint32_t last = offsetOf('z');
    UnicodeGlyph g;
    for (char16_t c : {u'b', u'c', u'd', u'e', u'f'})
        EXPECT_FALSE(UnicodeFindGlyph(UnicodeFontData{b.data(), b.size()}, c, &g)) << static_cast<char>(c);
    EXPECT_TRUE(UnicodeFindGlyph(UnicodeFontData{b.data(), b.size()}, 'a', &g));
    // A glyph whose bits run past the end of the file.
    std::vector<uint8_t> cut(b.begin(), b.begin() + last + 4 + 3);
    EXPECT_FALSE(UnicodeFindGlyph(UnicodeFontData{cut.data(), cut.size()}, 'z', &g));
    // A file shorter than the offset table: the units whose offsets it lacks have no glyph.
    EXPECT_FALSE(UnicodeFindGlyph(UnicodeFontData{b.data(), 'a' * 4 + 2}, 'a', &g));
}

TEST_F(UnicodeFontTest, FindsLineBreaks)
{
    struct Case {
        std::u16string text;
        int width;
        int want;
    };
    const Case cases[] = {
        {u"ab cd", 100, -2},       // fits
        {u"ab cd", 20, 1},         // 'c' passes at index 3: the space at 2
        {u"abcd", 20, 2},          // no candidate: before 'd'
        {u"abcd", 3, -2},          // the first unit alone is too wide: no break
        {u"abc\ndef", 100, 2},     // a line feed breaks at once
        {u"\nab", 100, -1},        // even at index 0
        {u"ab\rc", 100, 1},
        {u"a\u4E00\u4E8Cb", 20, 2},  // a line may break around a CJK unit: before 'b'
    };
    for (const Case& c : cases) EXPECT_EQ(UnicodeFindBreak(c.text.c_str(), c.width), c.want) << c.width;
}

TEST_F(UnicodeFontTest, WrapsInLinesOf18AndFindsPositions)
{
    struct Case {
        std::u16string text;
        int wrap;
        int width, height;
    };
    const Case cases[] = {
        {u"abc", 100, 18, 18},
        {u"ab cd", 20, 12, 36},
        {u"abc\ndef", 100, 18, 36},       // the line feed is dropped
        {u"ab cd ef", 20, 12, 54},
        {u"", 100, 0, 18},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1, z = -1;
        UnicodeCalcInfo(c.text.c_str(), c.wrap, &w, &h, &z);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(z, 0);
    }
    // A line of 300 units is measured (and drawn) whole: no line buffer cuts it.
    std::u16string longLine(300, u'a');
    int w = 0, h = 0;
    UnicodeCalcInfo(longLine.c_str(), 100000, &w, &h, nullptr);
    EXPECT_EQ(w, 300 * 6);
    EXPECT_EQ(h, 18);
    // A null text leaves the outs as they were.
    w = 77;
    UnicodeCalcInfo(nullptr, 10, &w, nullptr, nullptr);
    EXPECT_EQ(w, 77);

    // "ab cd" at 20: "ab" (0-1), the space 2 dropped at the line's end, "cd" (3-4).
    struct Pos {
        int index, x, y;
    };
    const Pos positions[] = {{0, 0, 0}, {1, 6, 0}, {2, 12, 0}, {3, 0, 18}, {4, 6, 18}, {5, 12, 18}, {9, 12, 18}};
    for (const Pos& p : positions) {
        int x = -1, y = -1;
        UnicodeCalcInfoEx(p.index, u(u"ab cd"), 20, &x, &y);
        EXPECT_EQ(x, p.x) << p.index;
        EXPECT_EQ(y, p.y) << p.index;
    }
    EXPECT_EQ(UnicodeCharIndexInBox(u(u"ab cd"), 20, 100, 100), 5);
    EXPECT_EQ(UnicodeCharIndexInBox(u(u"ab cd"), 20, 7, 18), 4);
    EXPECT_EQ(UnicodeCharIndexInBox(u(u"ab cd"), 20, 100, 17), 2);
    EXPECT_EQ(UnicodeCharIndexInBox(u(u"ab cd"), 20, -1, 0), 0);
}

// A guarded picture cleared to 0, as the text routines take it.
struct Picture : gfxtest::GuardedPicture {
    Picture(int width, int height) : GuardedPicture(width, height, 0) {}
    TextTarget target() { return TextTarget(pixels(), w, h); }
};

constexpr uint16_t kInk = 0x7C1F, kLight = 0x03FF;

TEST_F(UnicodeFontTest, DrawsGlyphPixelsWithEachStyle)
{
    struct Case {
        const char* name;
        uint32_t style;
        bool antiAlias;
    };
    const Case cases[] = {
        {"plain", 0x0004, false}, {"italic", 0x000C, false}, {"bold", 0x0014, false},
        {"bold italic anti-alias", 0x001C, true}, {"underline", 0x0024, false},
    };
    for (const Case& c : cases) {
        UnicodePushStyle(c.style);
        UnicodeSetAntiAlias(c.antiAlias);
        bool italic = c.style & 0x8, bold = c.style & 0x10, underline = c.style & 0x20;
        Picture p(30, 20);
        UnicodeDrawText(p.target(), u(u"a b"), 2, 1, kInk, Rect{0, 0, 30, 20});
        int advance = UnicodeGlyphWidth('a');
        // What each row of the picture should hold.
        std::vector<uint16_t> want(static_cast<size_t>(p.w * p.h), 0);
        auto glyphAt = [&](int gx) {
            for (int r = 0; r < kH; ++r) {
                bool first = true;
                for (int col = 0; col < kW; ++col) {
                    if (!inked(col, r, kW, kH)) continue;
                    int X = gx + col + (italic ? (kH - r - 1) / 2 : 0);
                    uint16_t ink = c.antiAlias && first ? static_cast<uint16_t>((kInk >> 1) & 0x3DEF) : kInk;
                    want[static_cast<size_t>((1 + kTop + r) * p.w + X)] = ink;
                    if (bold) want[static_cast<size_t>((1 + kTop + r) * p.w + X + 1)] = ink;
                    first = false;
                }
            }
        };
        glyphAt(2);
        glyphAt(2 + advance + 8);
        if (underline)
            for (int x = 2; x < 2 + 2 * advance + 8; ++x) want[static_cast<size_t>(15 * p.w + x)] = kInk;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                ASSERT_EQ(p.at(x, y), want[static_cast<size_t>(y * p.w + x)]) << c.name << " at " << x << "," << y;
        UnicodePopStyle();
    }
}

// A clip cuts glyphs on any side: inside it the pixels are those of the whole drawing, outside it
// nothing is written; a line wholly above, below or beside it draws nothing.
TEST_F(UnicodeFontTest, AClipKeepsExactlyThePixelsOfTheWholeDrawingInsideIt)
{
    const std::u16string text = u"aWi b";
    for (uint32_t style : {0x0004u, 0x0024u}) {
        UnicodePushStyle(style);
        Picture whole(40, 24);
        UnicodeDrawText(whole.target(), u(text), 3, 2, kInk, Rect{0, 0, 40, 24});
        const Rect clips[] = {
            {5, 0, 40, 24},   // the first glyph cut on its left
            {0, 0, 10, 24},   // 'W' cut on its right
            {0, 8, 40, 24},   // the glyphs' top rows cut
            {0, 0, 40, 10},   // their bottom rows cut
            {4, 7, 12, 11},   // a window inside the glyphs
            {0, 14, 40, 24},  // below the glyphs (the underline's row stays)
            {0, 0, 40, 5},    // above them
            {30, 0, 40, 24},  // right of the text
            {12, 12, 6, 6},   // empty
        };
        for (const Rect& clip : clips) {
            Picture p(40, 24);
            UnicodeDrawText(p.target(), u(text), 3, 2, kInk, clip);
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    ASSERT_EQ(p.at(x, y), inside ? whole.at(x, y) : 0)
                        << "style " << style << " clip " << clip.left << "," << clip.top << "," << clip.right << ","
                        << clip.bottom << " at " << x << "," << y;
                }
            EXPECT_TRUE(p.guardsIntact());
        }
        UnicodePopStyle();
    }
    // Bold and italic glyphs cut on every side stay inside the clip.
    UnicodePushStyle(0x001C);
    Picture q(40, 24);
    UnicodeDrawText(q.target(), u(text), -2, -3, kInk, Rect{4, 5, 11, 9});
    int inkedInside = 0;
    for (int y = 0; y < q.h; ++y)
        for (int x = 0; x < q.w; ++x) {
            if (x >= 4 && x < 11 && y >= 5 && y < 9) inkedInside += q.at(x, y) != 0;
            else ASSERT_EQ(q.at(x, y), 0) << x << "," << y;
        }
    EXPECT_GT(inkedInside, 0);
    UnicodePopStyle();
}

TEST_F(UnicodeFontTest, HighlightsARangeOfGlyphs)
{
    Picture p(60, 20);
    UnicodePushStyle(0x0024);  // underlined, so that the space's colour shows
    UnicodeDrawTextClipped(p.target(), u(u"ab cd"), 0, 0, kInk, Rect{0, 0, 60, 20}, kLight, 0, 2);
    // a, b, the space and c in the highlight colour; d in the colour.
    EXPECT_EQ(p.at(0, kTop), kLight);
    EXPECT_EQ(p.at(6, kTop), kLight);
    EXPECT_EQ(p.at(13, 14), kLight);
    EXPECT_EQ(p.at(20, kTop), kLight);
    EXPECT_EQ(p.at(26, kTop), kInk);
    // Wrapped, the range is shifted by the units the lines above consumed: "ab" / "cd", range 3-3.
    Picture q(60, 40);
    UnicodeDrawTextWrappedClipped(q.target(), 20, u(u"ab cd"), 0, 0, kInk, Rect{0, 0, 60, 40}, kLight, 3, 3);
    EXPECT_EQ(q.at(0, kTop), kInk);
    EXPECT_EQ(q.at(0, 18 + kTop), kLight);
    EXPECT_EQ(q.at(6, 18 + kTop), kInk);
    UnicodePopStyle();
}

TEST_F(UnicodeFontTest, WrappedTextCentresLinesAndStaysInsideThePicture)
{
    Picture p(40, 30);
    UnicodeDrawTextWrapped(p.target(), 20, u(u"ab cd ef"), 0, 0, kInk, Rect{0, 0, 40, 30}, true);
    // "ab" 12 wide centred in 20: from x 4; the second line at y 18 is cut by the picture's bottom.
    EXPECT_EQ(p.at(3, kTop), 0);
    EXPECT_EQ(p.at(4, kTop), kInk);
    EXPECT_EQ(p.at(4, 18 + kTop), kInk);
    EXPECT_TRUE(p.guardsIntact());
    // A rectangle larger than the picture (and text past its edges) writes nothing outside it.
    UnicodePushStyle(0x003C);
    Picture q(12, 8);
    UnicodeDrawTextWrapped(q.target(), 5, u(u"WWW WW a"), -3, -6, kInk, Rect{-50, -50, 500, 500}, false);
    UnicodeDrawText(q.target(), u(u"WWWWWWWWW"), 6, 2, kInk, Rect{-50, -50, 500, 500});
    EXPECT_TRUE(q.guardsIntact());
    UnicodePopStyle();
}

// The fonts are mapped from where the file manager found them: here the second folder.
class UnicodeFontFilesTest : public GfxDataTest {};

TEST_F(UnicodeFontFilesTest, MapsTheFilesTheFileManagerFinds)
{
    testkit::TempDir cd{"zqcd"};
    std::vector<uint8_t> b = fontBytes();
    for (const char* name : {"unifont.mul", "unifont1.mul", "unifont2.mul"})
        ASSERT_TRUE(datagen::writeFile(cd.file(name), b));
    FileManager::useCdFolder(cd.path());
    UnicodeFontsUnload();
    start();
    EXPECT_FALSE(UnicodeFontsLoaded());
    // The first glyph lookup loads them.
    int w = 0;
    EXPECT_NE(UnicodeGetGlyph('a', nullptr, nullptr, &w, nullptr), nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_TRUE(UnicodeFontsLoaded());
    UnicodeSetFont(2);
    EXPECT_EQ(UnicodeGetFont(), 2);
    UnicodeFontsUnload();
}

}  // namespace
