// The demo install's buttons say what they do: every button whose art would otherwise be a bare
// bar of colour (the main menu's side buttons, New and Delete on the character list, the yes/no
// box, the text query's, the password prompt's and the string picker's OK and Cancel, the looks
// screen's sex toggle,
// the shard list's sort buttons, the mail windows' toolbar) carries its word in each of its looks
// (the mail's reply, whose art the web page window shares, a symbol), read from the install as
// the client reads gump art, and has a tooltip in words.
#include "front_client_fixture.h"

#include "base/unicode.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint16_t kWhite = 0x7FFF;                            // the controls' word ink
constexpr uint16_t kMailInk = (30 << 10) | (29 << 5) | 24;     // the mail toolbar's word ink

struct WordedButton {
    const char* what;
    int32_t up, down, hover;  // the button's three looks
    int32_t tooltip;          // its tooltip number (the art's own when the client takes it from the art)
    uint16_t ink;
};

const WordedButton kButtons[] = {
    {"Credits", 5507, 5509, 5508, 100006, kWhite},
    {"the intro", 5510, 5512, 5511, 100005, kWhite},
    {"Quit", 5513, 5515, 5514, 100011, kWhite},
    {"the account page", 5516, 5518, 5517, 100003, kWhite},
    {"My account", 5519, 5521, 5520, 100000, kWhite},
    {"Register", 5522, 5524, 5523, 100001, kWhite},
    {"Support", 5525, 5527, 5526, 100002, kWhite},
    {"Delete", 5530, 5532, 5531, 100024, kWhite},
    {"New", 5533, 5535, 5534, 100025, kWhite},
    {"the yes/no box's No", 2071, 2072, 2073, 2071, kWhite},
    {"the yes/no box's Yes", 2074, 2075, 2076, 2074, kWhite},
    {"the query's Cancel", 1144, 1145, 1146, 1144, kWhite},
    {"the query's OK", 1147, 1148, 1149, 1147, kWhite},
    {"the waiting box's Cancel", 1150, 1152, 1151, 1150, kWhite},
    {"the sex toggle (female)", 1805, 1807, 1806, 100038, kWhite},
    {"the sex toggle (male)", 1808, 1810, 1809, 100038, kWhite},
    {"the string picker's Cancel", 5200, 5201, 5201, 5200, kWhite},
    {"the string picker's OK", 5042, 5043, 5043, 5042, kWhite},
    {"sort by time zone", 2363, 2364, 2365, 100060, kWhite},
    {"sort by fullness", 2366, 2367, 2368, 100059, kWhite},
    {"sort by ping", 2369, 2370, 2371, 100058, kWhite},
    {"mail: remove", 4002, 4004, 4003, 4002, kMailInk},
    {"mail: forward", 4005, 4007, 4006, 4005, kMailInk},
    {"mail: the address cards", 4008, 4010, 4009, 4008, kMailInk},
    {"mail: new", 4011, 4013, 4012, 4011, kMailInk},
    {"mail: reply (its symbol)", 4014, 4016, 4015, 4014, kMailInk},
    {"mail: delete", 4017, 4019, 4018, 4017, kMailInk},
    {"mail: cancel", 4020, 4022, 4021, 4020, kMailInk},
    {"mail: OK", 4023, 4025, 4024, 4023, kMailInk},
    {"mail: edit", 4026, 4028, 4027, 4026, kMailInk},
    {"mail: send", 4029, 4031, 4030, 4029, kMailInk},
};

// The pixels of the art's colour `ink` inside its face (two pixels in from each edge, where the
// bevels are), drawn as the client draws gump art.
int inkPixels(int32_t art, uint16_t ink)
{
    const int w = GumpArtWidth(art), h = GumpArtHeight(art);
    if (w <= 4 || h <= 4) return -1;
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, 0);
    GumpArtDraw(CopySpan, art, 0, 0, pixels.data(), w, h);
    int n = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            if (pixels[static_cast<size_t>(y) * w + x] == ink) ++n;
    return n;
}

class ButtonWords : public fronttest::FrontClient {};

TEST_F(ButtonWords, EveryBareButtonOfTheDemoCarriesItsWordAndATooltip)
{
    startClient(1);
    for (const WordedButton& b : kButtons) {
        for (int32_t art : {b.up, b.down, b.hover}) {
            // The shortest word ("No", "OK") stamps some 15 pixels; a face without one has none.
            EXPECT_GE(inkPixels(art, b.ink), 12) << b.what << ": art " << art << " has no word on its face";
        }
        const UnicodeString* tip = CGumpManager::GetTooltipText(b.tooltip);
        ASSERT_NE(tip, nullptr) << b.what << ": tooltip " << b.tooltip;
        EXPECT_GT(tip->length(), 1) << b.what << ": tooltip " << b.tooltip << " is empty";
    }
    stopClient();
}

// The minimise and resize controls of the demo's windows show a symbol: the scroll windows' (tip,
// notice, skills, journal) minimise button and resize grip in each look, the journal's follow
// toggle (shown while the journal is scrolled back: a press goes to the newest line), and the corners of the
// paperdoll and the status window, where the window lays its own button without art over its
// background. A control without one is a bare square of one colour, which reads as nothing to press.
struct MarkedControl {
    const char* what;
    int32_t art;
    int x, y, w, h;  // the control inside the art (w 0: the whole art)
};

const MarkedControl kMarkedControls[] = {
    {"the scroll windows' minimise button", 2093, 0, 0, 0, 0},
    {"the scroll windows' resize grip", 2094, 0, 0, 0, 0},
    {"the scroll windows' resize grip (mouse over)", 2095, 0, 0, 0, 0},
    {"the journal's follow toggle", 2092, 0, 0, 0, 0},
    {"the paperdoll's minimise corner", 2000, 223, 258, 23, 23},
    {"the status window's minimise corner", 2050, 240, 112, 24, 25},
};

// The pixels of the control's face (a pixel in from each edge, past the rim) whose colour stands
// clearly apart from the face's commonest colour: its symbol.
int symbolPixels(const MarkedControl& c)
{
    const int aw = GumpArtWidth(c.art), ah = GumpArtHeight(c.art);
    if (aw <= 0 || ah <= 0) return -1;
    std::vector<uint16_t> pixels(static_cast<size_t>(aw) * ah, 0);
    GumpArtDraw(CopySpan, c.art, 0, 0, pixels.data(), aw, ah);
    const int x0 = c.w ? c.x : 0, y0 = c.w ? c.y : 0, w = c.w ? c.w : aw, h = c.w ? c.h : ah;
    if (x0 + w > aw || y0 + h > ah) return -1;
    auto level = [](uint16_t p) { return ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31); };
    std::vector<uint16_t> face;
    for (int y = y0 + 1; y < y0 + h - 1; ++y)
        for (int x = x0 + 1; x < x0 + w - 1; ++x) face.push_back(pixels[static_cast<size_t>(y) * aw + x]);
    uint16_t common = 0;
    size_t best = 0;
    for (uint16_t p : face) {
        const auto n = static_cast<size_t>(std::count(face.begin(), face.end(), p));
        if (n > best) best = n, common = p;
    }
    int n = 0;
    for (uint16_t p : face) n += std::abs(level(p) - level(common)) >= 15;
    return n;
}

TEST_F(ButtonWords, TheWindowsMinimiseAndResizeControlsShowASymbol)
{
    startClient(1);
    for (const MarkedControl& c : kMarkedControls)
        EXPECT_GE(symbolPixels(c), 12) << c.what << " (art " << c.art << ") is a bare square";
    stopClient();
}

// The pixels of an area of the art that stand clearly apart from the area's commonest colour, and
// the rows and columns they span.
struct Ink {
    int pixels = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
Ink inkOf(int32_t art, int x0, int y0, int w, int h)
{
    Ink ink;
    const int aw = GumpArtWidth(art), ah = GumpArtHeight(art);
    if (aw <= 0 || ah <= 0 || x0 + w > aw || y0 + h > ah) return ink;
    std::vector<uint16_t> pixels(static_cast<size_t>(aw) * ah, 0);
    GumpArtDraw(CopySpan, art, 0, 0, pixels.data(), aw, ah);
    auto level = [](uint16_t p) { return ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31); };
    std::vector<uint16_t> area;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) area.push_back(pixels[static_cast<size_t>(y) * aw + x]);
    uint16_t common = 0;
    size_t best = 0;
    for (uint16_t p : area) {
        const auto n = static_cast<size_t>(std::count(area.begin(), area.end(), p));
        if (n > best) best = n, common = p;
    }
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint16_t p = pixels[static_cast<size_t>(y) * aw + x];
            // Over a transparent ground every drawn pixel is ink.
            if (p == 0 || (common != 0 && std::abs(level(p) - level(common)) < 15)) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// The minimised journal names its window, in letters (a line of text, not a dash), and the
// profession screen's up button says "up a level" in words beside its arrow: its art (the quest
// pointer's arrow 4506, whose picture is the size of art 4500 and so shows the arrow alone) reaches
// past the arrow's square with the words, in each of its three looks.
TEST_F(ButtonWords, TheMinimisedJournalAndTheUpButtonSayWhatTheyAre)
{
    startClient(1);
    const Ink journal = inkOf(2096, 2, 2, GumpArtWidth(2096) - 4, GumpArtHeight(2096) - 4);
    EXPECT_GE(journal.pixels, 40) << "the minimised journal's word";
    EXPECT_GE(journal.bottom - journal.top, 6) << "letters, not a dash";
    const int square = GumpArtWidth(4500);
    ASSERT_GT(square, 0);
    for (int32_t art : {4506, 4509, 4510}) {
        const int w = GumpArtWidth(art), h = GumpArtHeight(art);
        ASSERT_GT(w, square + 20) << "art " << art << " has no room for words beside the arrow";
        const Ink words = inkOf(art, square, 0, w - square, h);
        EXPECT_GE(words.pixels, 40) << "art " << art << ": the words beside the arrow";
        EXPECT_GE(words.right - words.left, 30) << "art " << art;
    }
    stopClient();
}

// The foot of the scroll windows (art 2083, under the journal, the tips, the board's messages and
// the profile) is the bare sheet between its rods: no plate that reads as an empty box to press.
// (The tips window's "Don't show again", which stands there, reads on the sheet:
// tests/app/demo_tip_label_test.cpp.)
TEST_F(ButtonWords, TheScrollFootHoldsNoEmptyBox)
{
    startClient(1);
    const int w = GumpArtWidth(2083), h = GumpArtHeight(2083);
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 6);
    std::vector<uint16_t> foot(static_cast<size_t>(w) * h, 0);
    GumpArtDraw(CopySpan, 2083, 0, 0, foot.data(), w, h);
    // The sheet lies between the left rod (12 wide) and the right one (24 wide), above its edge.
    const uint16_t sheet = foot[static_cast<size_t>(h / 2) * w + w / 2];
    int other = 0;
    for (int y = 0; y < h - 3; ++y)
        for (int x = 12; x < w - 24; ++x) other += foot[static_cast<size_t>(y) * w + x] != sheet;
    EXPECT_EQ(other, 0) << "pixels of something drawn on the scroll's foot";
    stopClient();
}

}  // namespace
