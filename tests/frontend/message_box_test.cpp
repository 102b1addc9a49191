// The message boxes on the demo install as the client draws them: a one-line, a two-line, a
// three-line and a long message each stand inside the box's frame, centred, clear of the button,
// and none is cut: a text that the small box cannot hold opens the large one.
#include "front_client_fixture.h"

#include "gfx/font_manager.h"
#include "gfx/gump_art.h"

#include <ostream>

namespace {

struct Message {
    const char* name;
    const char* text;
    bool large;  // the box the text needs: the small one holds what wraps to its three lines of font 1
};
void PrintTo(const Message& m, std::ostream* os) { *os << m.name; }

class MessageBox : public fronttest::FrontClient, public testing::WithParamInterface<Message> {};

TEST_P(MessageBox, TheTextStandsCentredInsideTheFrameClearOfTheButtonAndWhole)
{
    const Message& m = GetParam();
    startClient(1);
    CGump* opened = CGumpManager::OpenWaitingGump(m.text);
    CWaitingGump* box = CWaitingGump::From(opened);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->large, m.large);
    const GumpBitmap* shown = box->framePicture(0);
    const GumpBitmap* clean = box->framePicture(1);
    ASSERT_TRUE(shown && clean);
    int aw = 0, ah = 0;
    GumpArtGetSize(CWaitingGump::kFrameArt, &aw, &ah);
    // The inside of the frame: what the corner pieces leave.
    const Rect inside{aw, ah, box->width - aw, box->height - ah};
    const CGump* button = box->button();
    ASSERT_NE(button, nullptr);
    const Rect b{button->x, button->y, button->x + button->width, button->y + button->height};

    Rect ink{box->width, box->height, 0, 0};
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x) {
            const int i = y * shown->width + x;
            if (shown->pixels()[i] == clean->pixels()[i]) continue;
            ASSERT_TRUE(x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom)
                << "ink on the frame at " << x << "," << y;
            ASSERT_FALSE(x >= b.left && x < b.right && y >= b.top && y < b.bottom) << "ink under the button";
            ink = Rect{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
        }
    ASSERT_LT(ink.left, ink.right) << "the text is drawn";
    // Centred across the box (a pixel of rounding either way).
    EXPECT_NEAR(ink.left + ink.right, box->width, 3) << ink.left << ".." << ink.right << " in " << box->width;
    // Every line is there: the ink reaches down to the last line of the wrapped text.
    // The box's font: 1 in the small box; 2 in the large one, unless the text is taller than its
    // area in font 2.
    const int wrap = m.large ? CWaitingGump::kLargeWrap : CWaitingGump::kSmallWrap;
    const int area = m.large ? 124 : CWaitingGump::kSmallTextHeight;
    int w = 0, h = 0, baseline = 0;
    int font = m.large ? 2 : 1;
    ASSERT_TRUE(FontManager::CalcInfoWrap(font, m.text, wrap, &w, &h, &baseline, 0));
    if (h > area) {
        font = 1;
        ASSERT_TRUE(FontManager::CalcInfoWrap(font, m.text, wrap, &w, &h, &baseline, 0));
    }
    EXPECT_LE(h, area) << "the text fits its box";
    // The ink ends within the last line: its bottom rows (at most the lowest glyphs' descent and
    // outline) are all that may be blank.
    EXPECT_GE(ink.bottom, 44 + h - 6) << "the last line is drawn whole: " << h << " pixels of text";
    EXPECT_LE(ink.bottom, 44 + h) << "in the font chosen";
    // The button stands inside the box, below the text.
    EXPECT_GE(b.top, ink.bottom);
    EXPECT_LE(b.bottom, box->height);
    stopClient();
}

const Message kMessages[] = {
    {"OneLine", "Goodbye!", false},
    {"TwoLines", "Incorrect password.", false},
    // Three lines of the demo's font 1 are taller than the small box's text area.
    {"ThreeLines", "Couldn't connect to Orvane Online.  Try again.", true},
    {"Long",
     "Either the Account Name or Password you provided were incorrect.  If this is a new account your account may "
     "not be active yet.  Please try again shortly.",
     true},
};

INSTANTIATE_TEST_SUITE_P(Messages, MessageBox, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<Message>& i) { return std::string(i.param.name); });

}  // namespace
