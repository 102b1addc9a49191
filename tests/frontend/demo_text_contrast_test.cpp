// The whole client in this process against the serving shard, on the demo install: the texts of the
// first screens stand out of what they are drawn on and sit inside it. The profession screen's
// description (black, on the box art that the tooltips and the log-in fields share) reads against
// its box; the letters typed into the log-in fields and shown in the character rows stand inside
// the field's frame about its middle, not on its top edge.
#include "front_client_fixture.h"

#include "datagen/shard_accounts.h"
#include "frontend/char_select.h"
#include "frontend/main_menu.h"
#include "frontend/profession_gump.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/pixels.h"
#include "gfx/spans.h"
#include "gfx/text_target.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/macro_editor.h"
#include "gump/desktop/macros.h"
#include "gump/text/input_control.h"
#include "html/html_box.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

namespace {

// How far apart two 5-5-5 colours are: their distance in RGB, 0 (the same) to about 1.7 (black and
// white), each channel counted out of 31.
double colourDistance(uint16_t a, uint16_t b)
{
    auto channel = [](uint16_t c, int shift) { return ((c >> shift) & 31) / 31.0; };
    double d = 0;
    for (int shift : {10, 5, 0}) {
        double k = channel(a, shift) - channel(b, shift);
        d += k * k;
    }
    return std::sqrt(d);
}

// The pixels of a picture inside an area that differ from the area's most common colour (the
// ground the text is drawn on): the rows they span and their mean distance from the ground.
struct Ink {
    uint16_t ground = 0;
    int pixels = 0, top = INT_MAX, bottom = -1;
    double contrast = 0;
};
Ink inkIn(const GumpBitmap& p, int left, int top, int right, int bottom)
{
    std::map<uint16_t, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++counts[p.pixels()[static_cast<size_t>(y) * p.width + x]];
    Ink ink;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, ink.ground = colour;
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint16_t c = p.pixels()[static_cast<size_t>(y) * p.width + x];
            if (c == ink.ground) continue;
            ++ink.pixels;
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            sum += colourDistance(c, ink.ground);
        }
    if (ink.pixels) ink.contrast = sum / ink.pixels;
    return ink;
}

class DemoTextContrast : public fronttest::ServedFrontClient {
public:
    void SetUp() override
    {
        ServedFrontClient::SetUp();
        if (!HasFatalFailure()) startClient(serving->loginPort());
    }
    static std::string logIn() { return logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword); }

    // The field's letters lie inside its frame (the 4-pixel edges of art 3000-3008) and their middle
    // is within 4 pixels of the field's middle.
    static void expectLettersInsideTheField(const CLoginInputGump& field, const char* what)
    {
        GumpBitmap* p = field.framePicture(0);
        ASSERT_NE(p, nullptr) << what;
        constexpr int kEdge = 4;
        // Left of the text's start and right of the frame: the field's ground and its letters.
        Ink ink = inkIn(*p, kEdge, kEdge, p->width - kEdge, p->height - kEdge);
        ASSERT_GT(ink.pixels, 20) << what << ": the letters are drawn inside the frame";
        // Nothing of the letters lies on the frame's top or bottom edge: the rows of the edges hold
        // the frame's own colours only, the same all along them.
        for (int y : {2, 3, p->height - 4, p->height - 3}) {
            const uint16_t* row = p->pixels() + static_cast<size_t>(y) * p->width;
            for (int x = kEdge; x < p->width - kEdge; ++x)
                ASSERT_EQ(row[x], row[kEdge]) << what << ": a letter on the frame's row " << y << " at x " << x;
        }
        const double middle = (ink.top + ink.bottom) / 2.0;
        EXPECT_NEAR(middle, p->height / 2.0, 4.0)
            << what << ": the letters span rows " << ink.top << "-" << ink.bottom << " of " << p->height;
        EXPECT_GT(ink.contrast, 0.35) << what << ": the letters stand out of the field";
    }

    // The profession screen's description box: its black letters stand out of its ground.
    static void expectTheDescriptionReads()
    {
        auto* screen = static_cast<CProfessionGump*>(frontScreens().professionScreen);
        ASSERT_NE(screen, nullptr) << "New opened the profession screen";
        ASSERT_NE(screen->description, nullptr);
        GumpBitmap* p = screen->description->framePicture(0);
        ASSERT_NE(p, nullptr);
        // The text area: inside the frame's 4-pixel edges, left of the scroll bar (art 252's width).
        Ink ink = inkIn(*p, 4, 4, p->width - 4 - GumpArtWidth(252), p->height - 4);
        ASSERT_GT(ink.pixels, 100) << "the description's letters are drawn";
        EXPECT_GT(ink.contrast, 0.8) << "black letters on a ground of colour " << ink.ground;
    }
};

// New on the character list opens the profession screen with the top level's description; the
// Scholar (the second top-level button) shows its own.
TEST_F(DemoTextContrast, TheTopLevelsDescriptionReadsOnItsBox)
{
    runScript(logIn() + "4000 click 234 358\n4400 quit\n");
    expectTheDescriptionReads();
    stopClient();
}

TEST_F(DemoTextContrast, AProfessionsDescriptionReadsOnItsBox)
{
    runScript(logIn() + "4000 click 234 358\n4600 click 530 209\n5000 quit\n");
    expectTheDescriptionReads();
    stopClient();
}

// The account and the password typed: the password field keeps the focus and its caret.
TEST_F(DemoTextContrast, TypedLettersSitInsideTheLogInFields)
{
    runScript("500 click 400 355\n700 text " + std::string(datagen::kDemoAccountName) + "\n900 key Tab\n1100 text " +
              datagen::kDemoAccountPassword + "\n1300 move 600 100\n1500 quit\n");
    CAcctLoginGump* panel = frontScreens().loginPanel;
    ASSERT_NE(panel, nullptr);
    expectLettersInsideTheField(*panel->account, "the account field");
    expectLettersInsideTheField(*panel->password, "the password field");
    stopClient();
}

// Logged in with the shard picked: the character list's first row shows the demo account's
// character, in the font of the patch file.
TEST_F(DemoTextContrast, ACharactersNameSitsInsideItsRow)
{
    runScript(logIn() + "3800 quit\n");
    CLoginGump* list = frontScreens().characterList;
    ASSERT_NE(list, nullptr) << "the log-in reached the character list";
    ASSERT_STRNE(list->rows[0]->GetText(), "");
    expectLettersInsideTheField(*list->rows[0], "the character list's first row");
    stopClient();
}

// A macro row of the options' Macros tab, on the demo's field art: the action's name and the text
// are drawn whole inside their fields, descenders and all. Each field's letters (its pixels that
// differ from its art, left of where a drop-down arrow stands) are as many as the same text written
// by the font into a picture with room to spare.
TEST_F(DemoTextContrast, AMacroRowsFieldsHoldTheirWholeLetters)
{
    runScript("500 quit\n");
    auto* row = new CMacroCmdGump(0, 0, 270, kMacroRowHeight, macro::Say, 0, "Try your day");
    CGumpManager::AddGump(row);
    auto check = [](CGump* field, const char* text, int32_t artId) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(field && field->IsInputControlGump());
        auto* input = static_cast<CInputControlGump*>(field);
        input->Redraw();
        const GumpBitmap* p = input->framePicture(0);
        ASSERT_NE(p, nullptr);
        const int artHeight = GumpArtHeight(artId);
        ASSERT_GT(artHeight, 0);
        std::vector<uint16_t> art(static_cast<size_t>(p->width) * p->height, 0);
        GumpArtDraw(CopySpan, artId, 0, 0, art.data(), p->width, p->height);
        // The list field's drop-down arrow stands in its last 20 columns, clear of the centred name.
        int shown = 0, lowest = -1;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width - 20; ++x) {
                const size_t i = static_cast<size_t>(y) * p->width + x;
                if (p->pixels()[i] == art[i]) continue;
                ++shown;
                lowest = y;
            }
        constexpr int kRoom = 60;
        std::vector<uint16_t> free(static_cast<size_t>(400) * kRoom, 0);
        FontManager::Drawstring(10, kRoom / 2, input->font, input->hue, text, TextTarget(free.data(), 400, kRoom),
                                Rect{0, 0, 400, kRoom});
        const int whole = static_cast<int>(std::count_if(free.begin(), free.end(), [](uint16_t c) { return c != 0; }));
        ASSERT_GT(whole, 20);
        EXPECT_EQ(shown, whole) << "pixels of the letters in the field, of " << whole;
        EXPECT_LT(lowest, artHeight - 1) << "the letters end above the field's bottom rim";
    };
    SetMacroField(row->actionField, macro::Delay, "Delay");
    SetMacroField(row->textField, 0, "Try your day");
    check(row->actionField, "Delay", CMacroCmdGump::kActionArt);
    check(row->textField, "Try your day", CMacroCmdGump::kArgumentArt);
    delete row;
    stopClient();
}

}  // namespace
