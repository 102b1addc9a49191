// zq-inspect art and gump on the demo install: what the client's blitters draw of the demo's items,
// compared with the pictures the generator made them from.
#include "datagen/demo_art.h"
#include "datagen/demo_fonts.h"
#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace datagen::demoart;

// Widens a 5-bit channel to 8 bits by repeating its top three bits below it, so both ends of the
// range are met: 0 gives 0, 16 gives 128 | 4 = 132 and 31 gives 248 | 7 = 255. A plain shift would
// stop at 248 and fail to match full white.
uint8_t expand(int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

// Runs zq-inspect VERB --data demo ID --png OUT [extra...] and reads the picture.
testkit::ProcessResult inspect(const std::string& verb, const std::string& id, const std::string& png,
                               std::vector<std::string> extra = {})
{
    std::vector<std::string> argv = {ZQ_INSPECT_BINARY, verb, "--data", testkit::demoInstallDir(), id, "--png", png};
    // Extra options go last, after the item number and --png.
    argv.insert(argv.end(), extra.begin(), extra.end());
    return testkit::runProcess(argv);
}

// Compares a written PNG with the generator's picture. A source pixel of 0 has to be fully
// transparent; another value goes through colour first and has to come out opaque. The ASSERT
// macros need a void function, and a failure leaves this helper, not the calling test.
void expectPicture(const std::string& png, const datagen::Picture& want, const std::function<uint16_t(uint16_t)>& colour)
{
    testkit::RgbImage img;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, img, &error)) << error;
    // The transparency checks below read a fourth channel.
    ASSERT_EQ(img.channels, 4);
    // The sizes are settled before the loop, so each at(x, y) stays inside both pictures.
    ASSERT_EQ(img.width, want.width);
    ASSERT_EQ(img.height, want.height);
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const uint8_t* px = img.at(x, y);
            uint16_t s = want.at(x, y);
            if (s == 0) {
                // Just the alpha counts here; the colour stored under a transparent pixel is left
                // open.
                ASSERT_EQ(px[3], 0) << x << "," << y;
                continue;
            }
            // Bit 15 of the result plays no part, because each channel is masked to five bits
            // below.
            uint16_t c = colour(s);
            ASSERT_EQ(px[3], 255) << x << "," << y;
            ASSERT_EQ(px[0], expand((c >> 10) & 31)) << x << "," << y;
            ASSERT_EQ(px[1], expand((c >> 5) & 31)) << x << "," << y;
            ASSERT_EQ(px[2], expand(c & 31)) << x << "," << y;
        }
}

// The colour rule for art drawn without a hue.
auto same = [](uint16_t s) { return s; };

TEST(InspectArt, DrawsTheDemosStaticArtAndLandArt)
{
    testkit::TempDir out;
    for (int32_t id : {kTree, kWall, kChest, kCoins}) {
        std::string png = out.file("art.png");
        char hex[16];
        // Statics are asked for in hex and the land tile below in decimal, so both ways of writing
        // a number are covered.
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(id));
        testkit::ProcessResult r = inspect("art", hex, png);
        // Each pass writes to the same art.png. Without this check a failed run would leave the
        // previous item's picture to be compared.
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        expectPicture(png, datagen::demoStaticPicture(id), same);
    }
    std::string png = out.file("land.png");
    testkit::ProcessResult r = inspect("art", std::to_string(kLandGrass), png);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(png, datagen::landDiamond(datagen::demoLandColour(kLandGrass)), same);
}

TEST(InspectArt, APartialHueRecoloursTheGreysWithThePatchedHue)
{
    // Hue 17 lies in the group the demo's patch file replaces: the verdata hue reaches the table.
    testkit::TempDir out;
    std::string png = out.file("chest.png");
    testkit::ProcessResult r = inspect("art", "0x4E40", png, {"--hue", "17", "--partial"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Hue numbers on the command line count from 1, so 17 is index 16, the place that the first
    // patched entry takes.
    const datagen::HueEntry patched = datagen::demoPatchedHues()[0];
    expectPicture(png, datagen::demoStaticPicture(kChest), [&](uint16_t s) {
        int red = (s >> 10) & 31;
        // Grey means three equal channels, and their shared level picks the hue colour: 8,8,8
        // becomes colors[8], while 20,5,5 stays as it is.
        bool grey = red == ((s >> 5) & 31) && red == (s & 31);
        return grey ? patched.colors[static_cast<size_t>(red)] : s;
    });
    // Without --partial every pixel takes the hue of its red channel.
    r = inspect("art", "0x4E40", png, {"--hue", "17"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(png, datagen::demoStaticPicture(kChest),
                  [&](uint16_t s) { return patched.colors[static_cast<size_t>((s >> 10) & 31)]; });
}

TEST(InspectGump, DrawsTheDemosGumpArt)
{
    testkit::TempDir out;
    for (int32_t id : {kButton, kFrameBase + 11, kShadeBase}) {
        std::string png = out.file("gump.png");
        testkit::ProcessResult r = inspect("gump", std::to_string(id), png);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(png, datagen::demoGumpPicture(id), same);
    }
    std::string png = out.file("hued.png");
    testkit::ProcessResult r = inspect("gump", std::to_string(kButton), png, {"--hue", "0x1F"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 0x1F is 31, which is entry 30 when counted from 0.
    datagen::HueEntry hue = datagen::standardHue(30);
    expectPicture(png, datagen::demoGumpPicture(kButton), [&](uint16_t s) {
        uint16_t c = hue.colors[static_cast<size_t>((s >> 10) & 31)];
        // Colour 0 would mean transparent, so a hue entry of 0 is expected as 1, the darkest blue
        // that still shows as opaque.
        return c == 0 ? uint16_t{1} : c;
    });
}

// Exit code 1 means a well-formed request for an item that isn't there, with the message on
// standard output; 2 means the arguments were refused.
TEST(InspectArt, MissingItemsAndBadArguments)
{
    testkit::TempDir out;
    testkit::ProcessResult r = inspect("art", "0x4001", out.file("x.png"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "no item\n");
    r = inspect("gump", "9999", out.file("x.png"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "no item\n");
    EXPECT_EQ(inspect("art", "zz", out.file("x.png")).exitCode, 2);
    // 3001 is a readable number but too high for a hue, so it is refused as an argument and not
    // reported as a missing item.
    EXPECT_EQ(inspect("art", "0x4E40", out.file("x.png"), {"--hue", "3001"}).exitCode, 2);
    // Gumps don't take --partial, which the art verb accepts.
    EXPECT_EQ(inspect("gump", "10", out.file("x.png"), {"--partial"}).exitCode, 2);
}

}  // namespace

// ---- zq-inspect text-image

namespace textimage {

testkit::ProcessResult run(std::vector<std::string> extra, const std::string& png)
{
    std::vector<std::string> argv = {ZQ_INSPECT_BINARY, "text-image", "--data", testkit::demoInstallDir()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // An empty png leaves the option out altogether, which lets a test check that the output path
    // is required.
    if (!png.empty()) {
        argv.push_back("--png");
        argv.push_back(png);
    }
    return testkit::runProcess(argv);
}

// The picture a line of bitmap glyphs makes: each glyph on the common baseline, side by side.
datagen::Picture bitmapLine(const datagen::BitmapFont& font, const std::string& text)
{
    // The first pass finds the tallest part above the baseline and the deepest part below it. With
    // glyphs of height 10, descent 2 and height 6, descent 0, above is 8 and below is 2, so the
    // picture is 10 high.
    int above = 0, below = 0, width = 0;
    for (unsigned char c : text) {
        // Glyph 0 is the space, character 32. The text must hold no character below that, since
        // the unsigned subtraction would wrap to a huge index.
        const datagen::FontGlyph& g = font[c - 32u];
        width += g.width;
        above = std::max(above, g.height - g.descent);
        below = std::max(below, static_cast<int>(g.descent));
    }
    datagen::Picture p(width, above + below);
    int x = 0;
    for (unsigned char c : text) {
        const datagen::FontGlyph& g = font[c - 32u];
        // Lowers shorter glyphs to the shared baseline: in the example above the second glyph
        // starts at row 8 - 6 = 2.
        int top = above - (g.height - g.descent);
        for (int y = 0; y < g.height; ++y)
            for (int i = 0; i < g.width; ++i) p.set(x + i, top + y, g.pixels[static_cast<size_t>(y) * g.width + i]);
        // Glyphs advance by their full width, so none overwrites its neighbour with transparent
        // pixels.
        x += g.width;
    }
    return p;
}

}  // namespace textimage

TEST(InspectTextImage, DrawsBitmapTextAsTheDemosGlyphsMakeIt)
{
    const datagen::DemoFonts* fonts = nullptr;
    std::string error;
    ASSERT_TRUE(datagen::makeDemoFonts(fonts, &error)) << error;
    testkit::TempDir out;
    std::string png = out.file("text.png");
    // Font 1 as "fonts.mul" holds it; font 5 as the demo's "verdata.mul" replaced it.
    testkit::ProcessResult r = textimage::run({"--font", "1", "Quay gates"}, png);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    datagen::Picture want = textimage::bitmapLine(*fonts->bitmapFonts[1], "Quay gates");
    // The printed size has to agree with the picture built here from the glyphs.
    EXPECT_EQ(r.out, "text " + std::to_string(want.width) + "x" + std::to_string(want.height) + "\n");
    expectPicture(png, want, same);
    r = textimage::run({"--font", "5", "Patched"}, png);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(png, textimage::bitmapLine(fonts->patchedFont, "Patched"), same);
}

TEST(InspectTextImage, WrapsAndDrawsUtf16TextInLinesOf18)
{
    testkit::TempDir out;
    std::string png = out.file("text.png");
    testkit::ProcessResult r =
        textimage::run({"--font", "0", "--unicode", "--width", "90", "Ünïcödé text wraps at ninety pixels"}, png);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    testkit::RgbImage img;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, img, &error)) << error;
    // The picture is as wide as the width asked for, even where the wrapped lines are shorter.
    EXPECT_EQ(img.width, 90);
    // The loop below cuts the picture into bands of 18 rows, so a remainder would leave rows
    // unchecked.
    ASSERT_EQ(img.height % 18, 0);
    EXPECT_GE(img.height, 3 * 18);
    // Every line has ink, all of it white (no hue given).
    for (int line = 0; line < img.height / 18; ++line) {
        int inked = 0;
        for (int y = line * 18; y < line * 18 + 18; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* px = img.at(x, y);
                if (!px[3]) continue;
                ++inked;
                ASSERT_EQ(px[0], 255);
                ASSERT_EQ(px[1], 255);
                ASSERT_EQ(px[2], 255);
            }
        // Counting ink per band catches a line that was given its height but not drawn.
        EXPECT_GT(inked, 20) << line;
    }
}

TEST(InspectTextImage, MissingFontsAndBadArguments)
{
    testkit::TempDir out;
    std::string png = out.file("text.png");
    testkit::ProcessResult r = textimage::run({"--font", "24", "x"}, png);
    EXPECT_EQ(r.exitCode, 0) << r.err;  // the demo holds all 25 fonts
    // Font numbers run from 0 to 24, so 25 is a bad argument and not a missing font.
    EXPECT_EQ(textimage::run({"--font", "25", "x"}, png).exitCode, 2);
    EXPECT_EQ(textimage::run({"--font", "3", "--unicode", "x"}, png).exitCode, 2);
    EXPECT_EQ(textimage::run({"--font", "1", "x"}, "").exitCode, 2);
    EXPECT_EQ(textimage::run({"--font", "1", "--width", "0", "x"}, png).exitCode, 2);
    // An install without the UTF-16 fonts: "no font".
    testkit::TempDir bare;
    // The file is removed from a copy, because the other tests share the demo install.
    std::filesystem::copy(testkit::demoInstallDir(), bare.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(bare.file("unifont1.mul"));
    // Called directly because textimage::run would name the complete demo install.
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "text-image", "--data", bare.path(), "--font", "0", "--unicode", "x",
                             "--png", png});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "no font\n");
}
