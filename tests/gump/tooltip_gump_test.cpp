// The tooltip gump: its size from the text's measure, the nine-piece frame of gump arts 3000-3008,
// the text copied over it (5-6-5 when asked), and what happens without its frame art.
#include "gump_fixture.h"

#include "datagen/demo_art.h"
#include "datagen/font_writer.h"
#include "gfx/unicode_font.h"
#include "gump/core/tooltip_gump.h"

#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

namespace gumptest {
namespace {

// A colour of its own for every frame piece, with a transparent pixel in the middle of the edges.
uint16_t pieceColour(int piece) { return static_cast<uint16_t>(0x0400 * (piece + 1) + 3); }

// Reads the finished picture in frames[0]. Neither coordinate is checked here, so a test must stay
// inside the tip's width and height.
uint16_t at(const ToolTipGump& t, int x, int y) { return t.frames[0].picture->row(y)[x]; }

class Tooltip : public GumpTest {
public:
    BlockText text;

    void SetUp() override
    {
        GumpTest::SetUp();
        setTooltipText(&text);
        // Differs from font 0, which the first test expects to find selected afterwards, so a
        // tooltip that did not put the earlier font back would show.
        config().ToolTipFont = 2;
    }
    // Every piece gets its right size, except that wrongPiece is made one pixel narrower; -1
    // matches no piece. Call it before startGumps, as the tests below do.
    void addFrameArt(int wrongPiece = -1)
    {
        // Row by row from the top left: corner, edge, corner, then left edge, centre, right edge,
        // then the bottom row. The horizontal edges repeat after 245 pixels but the centre after
        // 240, so their seams do not line up.
        const int sizes[9][2] = {{4, 4}, {245, 4}, {4, 4}, {4, 244}, {240, 240}, {4, 244}, {4, 4}, {245, 4}, {4, 4}};
        for (int i = 0; i < 9; ++i) {
            int w = sizes[i][0] - (i == wrongPiece ? 1 : 0);
            datagen::Picture p(w, sizes[i][1], pieceColour(i));
            if (i == 1) p.set(100, 2, 0);  // a hole in the top edge shows what lies below it (nothing)
            addGump(ToolTipGump::kFrameArt + i, p);
        }
    }
};

TEST_F(Tooltip, OneShortWordIsMeasuredOnceAndFramed)
{
    addFrameArt();
    startGumps();
    ToolTipGump tip(0, 0, u"fiver");  // one word of 50 pixels: 50 / 18 is 2 at once
    EXPECT_EQ(text.measured, std::vector<int>{50});
    // The text is 50 x 18; two more pixels each way for the outline make 52 x 20, and four pixels
    // of frame on each side make 60 x 28.
    EXPECT_EQ(tip.width, 60);
    EXPECT_EQ(tip.height, 28);
    EXPECT_EQ(tip.textWidth, 52);
    EXPECT_EQ(tip.textHeight, 20);
    EXPECT_EQ(tip.pitch, 60);
    EXPECT_EQ(CGumpManager::head(), &tip) << "it links itself at the top";
    EXPECT_TRUE(tip.IsToolTipGump());
    EXPECT_EQ(text.font, 0) << "the font before is selected again";
    EXPECT_EQ(text.pushedStyle, 0);

    EXPECT_EQ(at(tip, 0, 0), pieceColour(0));
    EXPECT_EQ(at(tip, 10, 0), pieceColour(1));
    // The right-hand pieces start at 60 - 4 = 56 and the bottom ones at 28 - 4 = 24, so these
    // probes sit on the first pixels of their pieces.
    EXPECT_EQ(at(tip, 56, 0), pieceColour(2));
    EXPECT_EQ(at(tip, 0, 10), pieceColour(3));
    EXPECT_EQ(at(tip, 40, 10), pieceColour(4)) << "the centre, where no text is";
    EXPECT_EQ(at(tip, 56, 10), pieceColour(5));
    EXPECT_EQ(at(tip, 0, 24), pieceColour(6));
    EXPECT_EQ(at(tip, 10, 24), pieceColour(7));
    EXPECT_EQ(at(tip, 59, 27), pieceColour(8));
    EXPECT_EQ(at(tip, 5, 5), 0x7FFF) << "the text";
    EXPECT_EQ(at(tip, 4, 4), 1) << "its outline";
}

TEST_F(Tooltip, ATextOfManyLinesWidensUntilTheBoxIsTwiceAsWideAsHigh)
{
    startGumps();
    ToolTipGump tip(0, 0, u"aa aa aa aa aa aa");  // six words of 20 pixels, 10 between them
    // The first try is the widest word, then each one is 16 pixels wider until width / height
    // reaches 2 in whole numbers. At 68 two words fit a line, so three lines give 68 / 54 = 1; at
    // 84 three words fit, and 84 / 36 = 2 ends the search.
    EXPECT_EQ(text.measured, (std::vector<int>{20, 36, 52, 68, 84}));
    // The longest line counts, not the width offered: 3 * 20 + 2 * 10 = 80, plus 2 for the
    // outline, although the last try was 84.
    EXPECT_EQ(tip.textWidth, 82);   // three words a line
    EXPECT_EQ(tip.textHeight, 38);  // two lines
    EXPECT_EQ(tip.width, 90);
    EXPECT_EQ(tip.height, 46);
}

TEST_F(Tooltip, WideTextsRepeatTheEdgesAndTheCentre)
{
    addFrameArt();
    startGumps();
    ToolTipGump tip(0, 0, u"abcdefghijklmnopqrstuvwxyz0123");  // 300 pixels
    ASSERT_EQ(tip.textWidth, 302);
    EXPECT_EQ(at(tip, 4 + 245 + 3, 0), pieceColour(1)) << "a second top edge";
    EXPECT_EQ(at(tip, 4 + 245 + 3, tip.height - 1), pieceColour(7));
    EXPECT_EQ(at(tip, 4 + 100, 2), 0) << "the top edge's hole";
    EXPECT_EQ(at(tip, 4 + 240 + 10, 10), pieceColour(4)) << "a second centre tile";
    // The box is 310 wide and the second top and bottom edges start at 249, so they run on over
    // the corner at 306. Only drawing the corners afterwards keeps their colour here.
    EXPECT_EQ(at(tip, tip.width - 1, tip.height - 1), pieceColour(8)) << "corners are drawn last";
}

TEST_F(Tooltip, With565EveryPixelOfThePictureIsConverted)
{
    addFrameArt();
    config().use565 = true;
    startGumps();
    ToolTipGump tip(0, 0, u"fiver");
    EXPECT_EQ(at(tip, 0, 0), Pixel555To565(pieceColour(0)));
    EXPECT_EQ(at(tip, 40, 10), Pixel555To565(pieceColour(4)));
    // Text and outline are probed as well as the frame: converting before the text is copied in
    // would leave the letters in 5-5-5.
    EXPECT_EQ(at(tip, 5, 5), Pixel555To565(0x7FFF));
    EXPECT_EQ(at(tip, 4, 4), Pixel555To565(1));
}

TEST_F(Tooltip, FrameArtOfTheWrongSizeLeavesTheBoxWithoutItsFrame)
{
    // Only the left edge is wrong, yet the corner and the centre probed below stay empty too: one
    // bad piece drops the whole frame.
    addFrameArt(3);
    startGumps();
    EXPECT_FALSE(ToolTipGump::FrameArtIsRight());
    {
        ToolTipGump first(0, 0, u"fiver");
        EXPECT_EQ(at(first, 0, 0), 0);
        EXPECT_EQ(at(first, 40, 10), 0);
        EXPECT_EQ(at(first, 5, 5), 0x7FFF) << "the text still shows";
    }
    ToolTipGump second(0, 0, u"fiver");
    // The direct call and both tooltips have met the bad art by now, and still there is a single
    // line in the log.
    EXPECT_EQ(linesContaining("Gump Tooltip art is wrong size!"), 1u) << "reported once, and the client goes on";
}

TEST_F(Tooltip, LeavingTheTooltipOrRightClickingItDeletesIt)
{
    startGumps();
    // Made with new because the mouse handlers delete the gump themselves; the pointer is dead
    // after either call, so the position is checked before.
    auto* tip = new ToolTipGump(5, 6, u"x");
    EXPECT_EQ(tip->x, 5);
    EXPECT_EQ(tip->y, 6);
    tip->HandleMouseMoveAway();
    EXPECT_EQ(CGumpManager::head(), nullptr);
    tip = new ToolTipGump(0, 0, u"x");
    tip->OnRButtonUp(1, 1);
    EXPECT_EQ(CGumpManager::head(), nullptr);
    DestroyGump(nullptr);  // nothing to do
}

TEST_F(Tooltip, TheDemoInstallShipsTheFrameArt)
{
    gumps = datagen::demoArt().gumps;
    startGumps();
    EXPECT_TRUE(ToolTipGump::FrameArtIsRight());
    ToolTipGump tip(0, 0, u"fiver");
    // The demo art has its own colours, so the test asks only that a corner and the centre are not
    // transparent.
    EXPECT_NE(at(tip, 0, 0), 0);
    EXPECT_NE(at(tip, 40, 10), 0);
}

// The client's own UTF-16 fonts: three fonts whose "a" is a 5 x 10 block two rows below the line's
// top (an advance of 6).
class TooltipFonts : public GumpTest {
public:
    // SetUp hands out only a pointer and a size, so the bytes are kept in a member, and TearDown
    // unloads the fonts before it is destroyed.
    std::vector<uint8_t> font = datagen::encodeUnicodeFont({{u'a', blockGlyph()}});
    static datagen::UnicodeGlyphBits blockGlyph()
    {
        datagen::UnicodeGlyphBits g;
        g.yOffset = 2;
        g.width = 5;
        g.height = 10;
        g.ink.assign(50, true);
        return g;
    }
    void SetUp() override
    {
        GumpTest::SetUp();
        // Every font slot gets the same bytes, so the measures below do not depend on which font
        // is chosen.
        for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{font.data(), font.size()});
    }
    void TearDown() override
    {
        UnicodeFontsUnload();
        GumpTest::TearDown();
    }
};

TEST_F(TooltipFonts, TheTextIsMeasuredAndDrawnWithTheUnicodeFonts)
{
    startGumps();
    config().ToolTipFont = 0;
    UnicodeSetFont(2);
    // The ratio uses the width offered, not the text's own: 46 / 18 is 2 and ends the search,
    // while the text is still 30 wide and gives 32 with its outline.
    ToolTipGump tip(0, 0, u"aaaaa");  // 30 pixels: measured at 30 (30 / 18 is 1), then at 46
    EXPECT_EQ(tip.textWidth, 32);
    EXPECT_EQ(tip.textHeight, 20);
    EXPECT_EQ(tip.width, 40);
    EXPECT_EQ(tip.height, 28);
    EXPECT_EQ(UnicodeGetFont(), 2) << "the font before is selected again";
    // The first glyph's top-left ink: text area (4, 4), drawn at (1, 1), two rows down.
    EXPECT_EQ(at(tip, 5, 7), 0x7FFF);
    // The last ink pixel of the first glyph: 5 + 5 - 1 across and 7 + 10 - 1 down. The next glyph
    // starts at 5 + 6 = 11, which leaves column 10 as the gap.
    EXPECT_EQ(at(tip, 9, 16), 0x7FFF);
    EXPECT_EQ(at(tip, 10, 16), 1) << "the outline fills the pixel between two glyphs";
    EXPECT_EQ(at(tip, 11, 16), 0x7FFF) << "the second glyph";
    EXPECT_EQ(at(tip, 4, 6), 1) << "the outline";
    EXPECT_EQ(at(tip, 5, 17), 1);
}

TEST(InspectTooltip, ShowsTheTextAndTheBoxOfANumber)
{
    testkit::TempDir out;
    std::string png = out.file("tip.png");
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_INSPECT_BINARY, "tooltip", "--data", testkit::demoInstallDir(), "2031", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Help") << "entry 31 of gt_2000, the paperdoll's help button";
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    // The demo's frame: a dark outline around a light rim.
    datagen::Picture corner = datagen::demoGumpPicture(ToolTipGump::kFrameArt);
    uint8_t want[3];
    platform::pixelToRgb(corner.at(1, 1), platform::PixelFormat::Rgb555, want);
    const uint8_t* got = image.at(1, 1);
    EXPECT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]);

    // A number without text is an answer and not a failure, so the exit code stays 0.
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "tooltip", "--data", testkit::demoInstallDir(), "99999"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "no text\n");
}

}  // namespace
}  // namespace gumptest
