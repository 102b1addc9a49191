// Bitmap fonts: loading "fonts.mul" (whole, cut short, replaced by the patch file), measuring,
// word wrapping with indents, ellipsis, caret positions, and the pixels of drawn glyphs with hues,
// partial hues, shading, 5-6-5 output and clipping to the rectangle and the picture.
#include "gfx/font_manager.h"

#include "datagen/font_writer.h"
#include "gfx/hue.h"
#include "gfx_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using datagen::rgb555;
using gfxtest::GfxDataTest;

// The test font: letters are 5 wide and 7 high standing on the baseline; 'g' and 'p' reach 2 rows
// below it; the space is 3 wide, '.' 2 wide, code 200 is 6 wide; 'W' is 9 wide. Each glyph's pixel
// (x, y) is a grey of level 8 + x + y, except column 0, which is a red (not grey) pixel, and the
// top-right pixel, which is transparent.
constexpr int kLetter = 5, kSpace = 3, kDot = 2, kWide = 9, kCode200 = 6, kRows = 7;
constexpr uint16_t kRed = rgb555(20, 2, 2);

uint16_t glyphPixel(int x, int y, int w)
{
    if (x == w - 1 && y == 0) return 0;
    if (x == 0) return kRed;
    int level = 8 + x + y;
    return rgb555(level, level, level);
}

datagen::FontGlyph glyph(int w, int h, int descent)
{
    datagen::FontGlyph g;
    g.width = static_cast<uint8_t>(w);
    g.height = static_cast<uint8_t>(h);
    g.descent = static_cast<uint8_t>(descent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.pixels.push_back(glyphPixel(x, y, w));
    return g;
}

datagen::BitmapFont testFont()
{
    datagen::BitmapFont f(datagen::kBitmapFontGlyphs);
    auto at = [&](int code) -> datagen::FontGlyph& { return f[static_cast<size_t>(code - 32)]; };
    for (int c = 'A'; c <= 'Z'; ++c) at(c) = glyph(kLetter, kRows, 0);
    for (int c = 'a'; c <= 'z'; ++c) at(c) = glyph(kLetter, kRows, 0);
    at('g') = glyph(kLetter, kRows + 2, 2);
    at('p') = glyph(kLetter, kRows + 2, 2);
    at('W') = glyph(kWide, kRows, 0);
    at(' ') = glyph(kSpace, 1, 0);
    at(' ').pixels.assign(kSpace, 0);
    at('.') = glyph(kDot, 2, 0);
    at(200) = glyph(kCode200, kRows, 0);
    return f;
}

// The fonts file: the test font in slots 0, 1 and 9 and a one-glyph font in slot 4.
std::vector<uint8_t> fontsFile()
{
    std::vector<std::optional<datagen::BitmapFont>> slots(datagen::kBitmapFontSlots);
    slots[0] = slots[1] = slots[9] = testFont();
    datagen::BitmapFont one(datagen::kBitmapFontGlyphs);
    one['x' - 32] = glyph(4, 4, 1);
    slots[4] = one;
    return datagen::encodeFontsFile(slots);
}

class FontTest : public GfxDataTest {
public:
    void SetUp() override
    {
        extraFiles["fonts.mul"] = fontsFile();
        extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
    }
    void TearDown() override
    {
        FontManager::shutdown();
        verdataPatchStore().clear();
        GfxDataTest::TearDown();
    }
    void startFonts()
    {
        start();
        HueManager::startup();
        FontManager::startup();
    }
};

// ---- loading

TEST_F(FontTest, LoadsTheFontsOfTheFileAndMarksThePartiallyHuedOnes)
{
    startFonts();
    for (int f = -1; f <= kFontSlots; ++f) {
        bool present = f == 0 || f == 1 || f == 4 || f == 9;
        EXPECT_EQ(FontManager::IsFontLoaded(f), present) << f;
    }
    EXPECT_TRUE(FontManager::GetFont(0)->partialHue);
    EXPECT_TRUE(FontManager::GetFont(1)->partialHue);
    EXPECT_FALSE(FontManager::GetFont(4)->partialHue);
    EXPECT_FALSE(FontManager::GetFont(9)->partialHue);
    EXPECT_EQ(FontManager::GetCharWidth(0, 200), kCode200);
    EXPECT_TRUE(FontManager::HasChar(0, 200));
    EXPECT_FALSE(FontManager::HasChar(0, 201));
    EXPECT_FALSE(FontManager::HasChar(0, 9));
    EXPECT_EQ(FontManager::GetCharWidth(0, 31), 0);
    EXPECT_EQ(FontManager::GetCharWidth(0, 256), 0);
    EXPECT_EQ(FontManager::GetCharWidth(4, 'x'), 4);
    EXPECT_EQ(FontManager::GetFont(4)->Descent('x'), 1);
}

TEST_F(FontTest, AFileCutShortLeavesTheFontsItEndsInsideMissing)
{
    std::vector<uint8_t> whole = fontsFile();
    // The bytes of slot 0: the file of font 0 alone, less the 24 empty slots after it.
    size_t slot0 = datagen::encodeFontsFile({testFont()}).size() - (kFontSlots - 1);
    struct Case {
        size_t size;
        std::vector<int> present;
    };
    const Case cases[] = {
        {0, {}},
        {1, {}},                     // the present byte only
        {slot0 - 1, {}},             // the last pixel of font 0 missing
        {slot0, {0}},                // font 0 whole, nothing of slot 1
        {slot0 + 10, {0}},           // inside font 1's first glyph header
        {2 * slot0 + 2, {0, 1}},     // slots 2 and 3 are empty bytes; slot 4's byte missing
        {whole.size() - 16, {0, 1, 4}},  // the last pixel of font 9 (15 empty slots follow it)
        {whole.size(), {0, 1, 4, 9}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.size));
        int loaded = FontManager::LoadFontsFromBytes(cut.data(), cut.size());
        EXPECT_EQ(loaded, static_cast<int>(c.present.size())) << c.size;
        for (int f = 0; f < kFontSlots; ++f) {
            bool want = std::find(c.present.begin(), c.present.end(), f) != c.present.end();
            EXPECT_EQ(FontManager::IsFontLoaded(f), want) << c.size << " font " << f;
        }
    }
}

// Loading checks every font but makes a font's glyphs only when it is first asked for, from the
// manager's own copy of the bytes; making one changes nothing drawn (the generation stays), a font
// put in a waiting slot is not overwritten by it, and LoadPendingFonts makes the rest.
TEST_F(FontTest, AFontIsMadeFromItsOwnCopyOfTheBytesWhenFirstAskedFor)
{
    startFonts();
    {
        std::vector<uint8_t> bytes = fontsFile();
        EXPECT_EQ(FontManager::LoadFontsFromBytes(bytes.data(), bytes.size()), 4);
        std::fill(bytes.begin(), bytes.end(), uint8_t{0xEE});  // the caller's bytes change, then go
    }
    uint32_t generation = FontManager::generation();
    EXPECT_EQ(FontManager::GetCharWidth(0, 'W'), kWide);
    EXPECT_EQ(FontManager::GetFont(0)->Descent('g'), 2);
    EXPECT_EQ(FontManager::GetFont(0)->Glyph('a')->pixels()[1 + kLetter], glyphPixel(1, 1, kLetter));
    EXPECT_EQ(FontManager::generation(), generation);

    auto* replacement = new CFont();
    replacement->SetGlyph('A', 11, nullptr, 0);
    FontManager::SetFont(9, replacement);
    FontManager::LoadPendingFonts();
    EXPECT_EQ(FontManager::GetFont(9), replacement);
    EXPECT_EQ(FontManager::GetCharWidth(9, 'A'), 11);
    EXPECT_EQ(FontManager::GetCharWidth(4, 'x'), 4);
    EXPECT_EQ(FontManager::GetCharWidth(1, 'p'), kLetter);
}

// The file stays mapped while fonts wait to be made, and it can be rewritten under the client in
// that time: a font is made only of the glyphs that still fit in the file, never read past its end.
TEST_F(FontTest, AFontFileRewrittenBeforeItsFontIsMadeIsNeverReadPastItsEnd)
{
    startFonts();  // every font waits, the file mapped
    // Font 9 is the last in the file (15 empty slots after it); its 'W' glyph's header now claims a
    // picture of 255 x 255, far more than is left of the file.
    std::vector<uint8_t> whole = fontsFile();
    datagen::BitmapFont font = testFont();
    size_t fontBytes = datagen::encodeFontsFile({font}).size() - kFontSlots;  // without the present byte
    size_t at = whole.size() - (kFontSlots - 10) - fontBytes;
    for (int code = 32; code < 'W'; ++code) {
        const datagen::FontGlyph& g = font[static_cast<size_t>(code - 32)];
        at += 3 + static_cast<size_t>(g.width) * g.height * 2;
    }
    ASSERT_EQ(whole[at], kWide);
    std::FILE* f = std::fopen(install.file("fonts.mul").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
    const uint8_t huge[2] = {0xFF, 0xFF};
    ASSERT_EQ(std::fwrite(huge, 1, 2, f), 2u);
    ASSERT_EQ(std::fclose(f), 0);

    FontManager::LoadPendingFonts();
    ASSERT_TRUE(FontManager::IsFontLoaded(9));
    EXPECT_EQ(FontManager::GetCharWidth(9, 'V'), kLetter);  // the glyphs before it are whole
    EXPECT_EQ(FontManager::GetFont(9)->Glyph('V')->pixels()[1 + kLetter], glyphPixel(1, 1, kLetter));
    EXPECT_EQ(FontManager::GetCharWidth(9, 'W'), 0);  // it and the glyphs after it are left out
    EXPECT_EQ(FontManager::GetCharWidth(9, 'a'), 0);
    EXPECT_EQ(FontManager::GetCharWidth(0, 'W'), kWide);  // the fonts before it are untouched
}

// The start's partial hue marks reach the fonts made later as well as those made before.
TEST_F(FontTest, APartiallyHuedFontMadeAfterTheStartIsStillPartiallyHued)
{
    startFonts();  // nothing asked for yet: every font waits
    FontManager::LoadPendingFonts();
    EXPECT_TRUE(FontManager::GetFont(0)->partialHue);
    EXPECT_TRUE(FontManager::GetFont(1)->partialHue);
    EXPECT_FALSE(FontManager::GetFont(9)->partialHue);
    // Read again without the start: no font of these bytes is partially hued.
    std::vector<uint8_t> bytes = fontsFile();
    FontManager::LoadFontsFromBytes(bytes.data(), bytes.size());
    EXPECT_FALSE(FontManager::GetFont(0)->partialHue);
}

datagen::BitmapFont patchFont()
{
    datagen::BitmapFont f(datagen::kBitmapFontGlyphs);
    f['A' - 32] = glyph(11, 3, 0);
    return f;
}

datagen::VerdataPatch fontPatch(int font)
{
    datagen::VerdataPatch p;
    p.fileId = kVerdataFont;
    p.item = font;
    p.data = datagen::encodeFont(patchFont());
    return p;
}

TEST_F(FontTest, ThePatchFileReplacesAWholeFontGivenBeforeOrAfterStartUp)
{
    extraFiles["verdata.mul"] = datagen::buildVerdata({fontPatch(1)});
    // The patch file is read before the font manager starts: the store keeps the font for it.
    start();
    HueManager::startup();
    FontManager::startup();
    EXPECT_EQ(FontManager::GetCharWidth(1, 'A'), 11);
    EXPECT_EQ(FontManager::GetCharWidth(1, 'B'), 0);
    EXPECT_FALSE(FontManager::GetFont(1)->partialHue);
    EXPECT_TRUE(verdataPatchStore().fonts.empty());
    EXPECT_EQ(FontManager::GetCharWidth(0, 'A'), kLetter);

    // Read again while the manager runs (as at start-up, where it starts first): straight in.
    extraFiles["verdata.mul"] = datagen::buildVerdata({fontPatch(9)});
    restart();
    EXPECT_EQ(FontManager::GetCharWidth(9, 'A'), 11);
    EXPECT_TRUE(verdataPatchStore().fonts.empty());

    // After shutdown the store takes the fonts again.
    FontManager::shutdown();
    restart();
    EXPECT_EQ(verdataPatchStore().fonts.count(9), 1u);
}

// ---- measuring

TEST_F(FontTest, MeasuresOneLine)
{
    startFonts();
    struct Case {
        const char* text;
        int width, height, baseline;
    };
    const Case cases[] = {
        {"", 0, 0, -1},
        {"ab", 2 * kLetter, kRows, kRows - 1},
        {"a g", 2 * kLetter + kSpace, kRows + 2, kRows - 1},  // 7 above the baseline, 2 below
        {"\xC8", kCode200, kRows, kRows - 1},                 // code 200
        {"a\tb", 2 * kLetter, kRows, kRows - 1},              // no glyph: nothing
    };
    for (const Case& c : cases) {
        int w = -5, h = -5, b = -5;
        ASSERT_EQ(FontManager::GetStringExtent(0, c.text, &w, &h, &b), 1) << c.text;
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
        EXPECT_EQ(b, c.baseline) << c.text;
    }
    EXPECT_EQ(FontManager::GetStringExtent(25, "ab", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(FontManager::GetStringWidthN(0, 2, "abc"), 2 * kLetter);
    EXPECT_EQ(FontManager::GetStringWidthN(0, 9, "abc"), 3 * kLetter);
    EXPECT_EQ(FontManager::GetCharsInWidth(0, "ab", 10), 1);
    EXPECT_EQ(FontManager::GetCharsInWidth(0, "ab", 11), 2);
    EXPECT_EQ(FontManager::GetCharsInWidth(0, "abc", 0), 0);
}

TEST_F(FontTest, FindsWrapPoints)
{
    startFonts();
    struct Case {
        const char* text;
        int width;
        int want;
    };
    const Case cases[] = {
        {"ab cd", 15, 1},    // 'c' passes 15 at index 3: break before the space at index 2
        {"ab cd", 30, -1},   // fits
        {"abcde", 12, 1},    // no space: before the character that passes
        {"a bcd", 12, 1},    // a space at index 1 is no break
        {"abc de fg", 35, 5},  // the last space before the width: index 6
        {"abc", 2, -1},        // the first character alone is too wide: index -1
    };
    for (const Case& c : cases) EXPECT_EQ(FontManager::FindWrapPoint(0, c.text, c.width), c.want) << c.text;
}

TEST_F(FontTest, WrapsLikeDrawingMeasuresIt)
{
    startFonts();
    struct Case {
        const char* text;
        int wrap, indent;
        int width, height, baseline;
    };
    const Case cases[] = {
        {"", 50, 0, 0, 0, -1},
        {"abc", 50, 0, 15, kRows, kRows - 1},
        {"ab cd", 15, 0, 10, 2 * kRows, kRows - 1},              // "ab" / "cd", the space dropped
        {"abcdefgh", 3, 0, 40, kRows + 2, kRows - 1},            // first character too wide: one line
        {"ab cd ef", 16, 2, 16, 3 * kRows, kRows - 1},           // "ab" / "  cd" / "  ef" (2 x 3 + 10)
        {"ab cd", 15, 50, 10 + 50 * kSpace, 2 * kRows, kRows - 1},  // an indent wider than the line
        {"ab  cd", 15, 0, 13, 2 * kRows, kRows - 1},             // "ab " / "cd": the second space breaks
        {"gp", 50, 0, 10, kRows + 2, kRows - 1},
    };
    for (const Case& c : cases) {
        int w = -5, h = -5, b = -5;
        ASSERT_EQ(FontManager::CalcInfoWrap(0, c.text, c.wrap, &w, &h, &b, c.indent), 1) << c.text;
        EXPECT_EQ(w, c.width) << c.text << " indent " << c.indent;
        EXPECT_EQ(h, c.height) << c.text << " indent " << c.indent;
        EXPECT_EQ(b, c.baseline) << c.text;
    }
    EXPECT_EQ(FontManager::CalcInfoWrap(0, nullptr, 10, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(FontManager::CalcInfoWrap(25, "ab", 10, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(FontTest, GivesTheWrappedPositionOfEachCharacterAndTheCaretOfAClick)
{
    startFonts();
    // "ab cd ef" at 15: lines "ab" (0-1), "cd" (3-4), "ef" (6-7); the spaces 2 and 5 are dropped and
    // stand at the end of their line (where a caret after the line's last character goes).
    const char* text = "ab cd ef";
    struct Case {
        int index, x, y;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 5, 0}, {2, 10, 0}, {3, 0, kRows}, {4, 5, kRows}, {5, 10, kRows},
        {6, 0, 2 * kRows}, {7, 5, 2 * kRows}, {8, 10, 2 * kRows}, {40, 10, 2 * kRows},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        ASSERT_EQ(FontManager::GetStringWrapEndXY(0, c.index, text, 15, &x, &y), 1);
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
    struct Click {
        int maxX, maxY, index;
    };
    const Click clicks[] = {
        {100, 100, 8}, {6, kRows, 4}, {4, kRows, 3}, {100, 0, 2}, {0, 0, 0}, {-1, -1, 0},
    };
    for (const Click& c : clicks)
        EXPECT_EQ(FontManager::GetCharIndexInBox(0, text, 15, c.maxX, c.maxY), c.index) << c.maxX << "," << c.maxY;
}

TEST_F(FontTest, TextsOver255BytesAreCutAndLogged)
{
    startFonts();
    std::string text(300, 'a');
    int w = 0;
    ASSERT_EQ(FontManager::CalcInfoWrap(0, text.c_str(), 100000, &w, nullptr, nullptr, 0), 1);
    EXPECT_EQ(w, 255 * kLetter);
    EXPECT_EQ(linesContaining("FontManager::CalcInfoWrap - OVERFLOW: msg is 301 bytes"), 1u);
}

// ---- drawing

constexpr uint16_t kFill = rgb555(1, 2, 3);

// A guarded picture filled with kFill, as the text routines take it.
struct Guarded : gfxtest::GuardedPicture {
    Guarded(int width, int height) : GuardedPicture(width, height, kFill) {}
    TextTarget target() { return TextTarget(pixels(), w, h); }
    Rect all() const { return Rect{0, 0, w, h}; }
};

TEST_F(FontTest, GlyphPixelsWithHuePartialHueShadingAnd565)
{
    startFonts();
    const uint16_t* ramp = HueManager::HueColors(38);
    ASSERT_NE(ramp, nullptr);
    auto darkened = [](uint16_t p, int m) {
        auto ch = [&](int c) { return std::max(c - m, 1); };
        return static_cast<uint16_t>((ch((p >> 10) & 31) << 10) | (ch((p >> 5) & 31) << 5) | ch(p & 31));
    };
    struct Case {
        const char* name;
        int font;  // 0 partially hued, 9 not
        int hue;
        bool shaded, use565;
    };
    const Case cases[] = {
        {"plain", 9, 0, false, false},   {"hued", 9, 38, false, false},   {"partial", 0, 38, false, false},
        {"shaded", 9, 0, true, false},   {"shaded hued", 9, 38, true, false}, {"shaded partial", 0, 38, true, false},
        {"565", 9, 0, false, true},      {"565 hued", 9, 38, false, true},
    };
    for (const Case& c : cases) {
        config().ShadedFonts = c.shaded;
        config().use565 = c.use565;
        Guarded t(20, 12);
        int baseline = 8;  // 'A' occupies rows 2-8
        EXPECT_EQ(FontManager::GetFont(c.font)->DrawGlyph(3, baseline, c.hue, 'A', t.target(), t.all()), kLetter);
        for (int y = 0; y < t.h; ++y)
            for (int x = 0; x < t.w; ++x) {
                int gx = x - 3, gy = y - 2;
                uint16_t want = kFill;
                uint16_t s = gx >= 0 && gx < kLetter && gy >= 0 && gy < kRows ? glyphPixel(gx, gy, kLetter) : 0;
                if (s) {
                    uint16_t d = c.shaded ? darkened(s, (gy + 1) >> 1) : s;
                    bool grey = ((d >> 10) & 31) == ((d >> 5) & 31) && ((d >> 5) & 31) == (d & 31);
                    want = d;
                    if (c.hue && (c.font == 9 || grey)) want = ramp[(d >> 10) & 31];
                    if (c.use565) want = static_cast<uint16_t>(((want >> 5) << 6) | (want & 0x1F));
                }
                ASSERT_EQ(t.at(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST_F(FontTest, GlyphsAreClippedToTheRectangleAndThePicture)
{
    startFonts();
    const CFont* f = FontManager::GetFont(9);
    Guarded t(12, 6);
    Rect huge{-100, -100, 1000, 1000};
    // Rows above and below the picture are left out, even with a rectangle larger than it.
    EXPECT_EQ(f->DrawGlyph(0, 4, 0, 'g', t.target(), huge), kLetter);  // rows -2 to 6 of which 0-5 show
    EXPECT_TRUE(t.guardsIntact());
    EXPECT_EQ(t.at(1, 0), glyphPixel(1, 2, kLetter));
    EXPECT_EQ(t.at(1, 5), glyphPixel(1, 7, kLetter));
    // A glyph that would cross the right edge (of the rectangle or of the picture) is not drawn.
    EXPECT_EQ(f->DrawGlyph(8, 5, 0, 'b', t.target(), huge), 0);
    EXPECT_EQ(f->DrawGlyph(6, 5, 0, 'b', t.target(), Rect{0, 0, 10, 6}), 0);
    EXPECT_EQ(f->DrawGlyph(-1, 5, 0, 'b', t.target(), huge), 0);
    EXPECT_EQ(f->DrawGlyph(7, 5, 0, 'b', t.target(), huge), kLetter);
    EXPECT_TRUE(t.guardsIntact());
    // Rows above the rectangle's top are skipped; shading counts from the first row drawn.
    config().ShadedFonts = true;
    Guarded s(8, 10);
    f->DrawGlyph(0, 8, 0, 'c', s.target(), Rect{0, 5, 8, 10});  // glyph rows 0-6 at 2-8; rows 3-6 show
    EXPECT_EQ(s.at(1, 4), kFill);
    EXPECT_EQ(s.at(1, 5), glyphPixel(1, 3, kLetter));  // first row drawn: m = 0
    int l = 8 + 1 + 5;                                  // row 5 of the glyph, third row drawn: m = 1
    EXPECT_EQ(s.at(1, 7), rgb555(l - 1, l - 1, l - 1));
}

TEST_F(FontTest, DrawstringStopsAtTheFirstCharacterThatDrawsNothing)
{
    startFonts();
    Guarded t(40, 10);
    EXPECT_EQ(FontManager::Drawstring(0, 8, 9, 0, "ab\tcd", t.target(), t.all()), 1);
    EXPECT_EQ(t.at(kLetter + 1, 2), glyphPixel(1, 0, kLetter));  // 'b'
    EXPECT_EQ(t.at(2 * kLetter + 1, 2), kFill);         // nothing after the tab
    Guarded u(14, 10);
    FontManager::Drawstring(0, 8, 9, 0, "abc", u.target(), u.all());  // 'c' would cross the edge
    EXPECT_EQ(u.at(2 * kLetter + 1, 2), kFill);
    EXPECT_EQ(FontManager::Drawstring(0, 8, 25, 0, "ab", t.target(), t.all()), 0);
    EXPECT_EQ(FontManager::DrawStringBufEllips(0, 8, 25, 0, "ab", t.target(), t.all()), 0);
}

TEST_F(FontTest, DrawstringBufDrawsEachLineBelowTheLastAndReturnsTheHeightUsed)
{
    startFonts();
    Guarded t(40, 40);
    // "ab" / "gp" / "cd": line heights 7, 9, 7; the 'g' line's baseline is its sixth row.
    int used = FontManager::DrawstringBuf(2, 1, 9, 0, "ab gp cd", 15, t.target(), t.all(), 0, 0, false);
    EXPECT_EQ(used, 7 + 9 + 7);
    EXPECT_EQ(t.at(3, 1), glyphPixel(1, 0, kLetter));       // 'a' top row
    EXPECT_EQ(t.at(3, 8), glyphPixel(1, 0, kLetter));       // 'g' top row at 1 + 7
    EXPECT_EQ(t.at(3, 16), glyphPixel(1, 8, kLetter));      // 'g' last row, below its baseline
    EXPECT_EQ(t.at(3, 17), glyphPixel(1, 0, kLetter));      // 'c' at 1 + 7 + 9
    // A fixed line step, centring and an indent.
    Guarded u(40, 40);
    used = FontManager::DrawstringBuf(0, 0, 9, 0, "ab cd", 15, u.target(), u.all(), 0, 12, true);
    EXPECT_EQ(used, 24);
    EXPECT_EQ(u.at(2 + 1, 12), glyphPixel(1, 0, kLetter));  // (15 - 10) / 2 = 2
    Guarded v(40, 40);
    FontManager::DrawstringBuf(0, 0, 9, 0, "ab cd", 15, v.target(), v.all(), 1, 0, false);
    EXPECT_EQ(v.at(kSpace + 1, kRows), glyphPixel(1, 0, kLetter));  // " cd"
    // A wrap width below the first character: the whole text on one line.
    Guarded w(40, 10);
    EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 9, 0, "ab cd", 2, w.target(), w.all(), 0, 0, false), kRows);
    EXPECT_EQ(w.at(3 * kLetter + kSpace + 1, 0), glyphPixel(1, 0, kLetter));
}

TEST_F(FontTest, EllipsisShortensTextThatPassesTheClipsRightEdge)
{
    startFonts();
    auto drawnColumns = [](const Guarded& t, int row) {
        int last = -1;
        for (int x = 0; x < t.w; ++x)
            if (t.at(x, row) != kFill) last = x;
        return last + 1;
    };
    Guarded fits(40, 10);
    FontManager::DrawStringBufEllips(0, 8, 9, 0, "abc", fits.target(), fits.all());
    EXPECT_EQ(drawnColumns(fits, 8), 3 * kLetter);
    // 8 letters (40) at a right edge of 27: drop letters until x + total + 3 dots (6) <= 27: 4 kept.
    Guarded cut(40, 10);
    FontManager::DrawStringBufEllips(0, 8, 9, 0, "abcdefgh", cut.target(), Rect{0, 0, 27, 10});
    EXPECT_EQ(cut.at(3 * kLetter + 1, 2), glyphPixel(1, 0, kLetter));  // the fourth letter
    EXPECT_EQ(cut.at(4 * kLetter, 7), glyphPixel(0, 0, kDot));  // the first dot, on the baseline
    EXPECT_EQ(cut.at(4 * kLetter + 2 * kDot, 7), glyphPixel(0, 0, kDot));
    EXPECT_EQ(drawnColumns(cut, 8), 4 * kLetter + 3 * kDot);
    // The picture's right edge counts as well as the rectangle's.
    Guarded narrow(27, 10);
    FontManager::DrawStringBufEllips(0, 8, 9, 0, "abcdefgh", narrow.target(), Rect{0, 0, 500, 10});
    EXPECT_EQ(drawnColumns(narrow, 8), 4 * kLetter + 3 * kDot);
    EXPECT_TRUE(narrow.guardsIntact());
    // UTF-16: units above 255 are 0 wide and draw nothing.
    Guarded u(40, 10);
    const char16_t text[] = {'a', 0x4E00, 'b', 0};
    FontManager::DrawUnicodeStringEllips(0, 8, 9, 0, text, u.target(), u.all());
    EXPECT_EQ(drawnColumns(u, 8), 2 * kLetter);
    EXPECT_TRUE(u.guardsIntact());
}

}  // namespace
