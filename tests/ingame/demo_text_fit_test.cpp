// Texts of the demo's windows stand clear of each other and of the art beside them, the whole client
// against the test shard playing the demo world, each read from the window's own picture: the
// options window's filter captions end before the change-password button that follows the third;
// the spellbook's circle heading over a spell's page ends short of the page's corner; the board
// message's labels stand on their values' baseline.
#include "window_fixture.h"

#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/simple_gumps.h"
#include "ingame/bulletin_message.h"
#include "ingame/options_gump.h"
#include "ingame/spellbook_gump.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace windowtest;

using DemoTextFit = ShardWindowTest;

uint16_t pixelAt(const GumpBitmap* p, int x, int y) { return p->pixels()[static_cast<size_t>(y) * p->width + x]; }
int widthOf(const GumpBitmap* p) { return p->width; }
int heightOf(const GumpBitmap* p) { return p->height; }

// The columns from `from` to `to` (exclusive) that hold a pixel of `p` not equal to `plain` in the
// rows from `top` to `bottom` (exclusive), as the first and last such column (-1, -1: none).
std::pair<int, int> changedColumns(const GumpBitmap* p, const GumpBitmap* plain, int from, int to, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, heightOf(p)); ++y)
        for (int x = std::max(from, 0); x < std::min(to, widthOf(p)); ++x)
            if (pixelAt(p, x, y) != pixelAt(plain, x, y)) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(DemoTextFit, TheFilterCaptionsEndBeforeTheButtonThatFollows)
{
    start();
    if (HasFatalFailure()) return;
    runScript("500 key F9\n1000 quit\n");
    if (HasFatalFailure()) return;
    OptionsGump* options = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* o = dynamic_cast<OptionsGump*>(g)) options = o;
    ASSERT_NE(options, nullptr) << "F9 opened the options";
    ASSERT_NE(options->changePasswordButton, nullptr);
    const int buttonLeft = options->changePasswordButton->x;
    // The captions of the filter tab on the row of the password-lock box and the button.
    int captions = 0;
    for (CGump* c = options->firstChild; c; c = c->next) {
        auto* caption = dynamic_cast<CDumbGump*>(c);
        if (!caption || caption->page != options->changePasswordButton->page) continue;
        if (caption->y + caption->height <= options->changePasswordButton->y || caption->x >= buttonLeft) continue;
        if (caption->y >= options->changePasswordButton->y + options->changePasswordButton->height) continue;
        const GumpBitmap* p = caption->picture();
        ASSERT_NE(p, nullptr);
        int lastInk = -1;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x)
                if (pixelAt(p, x, y) != 0) lastInk = std::max(lastInk, x);
        ASSERT_GE(lastInk, 0) << "the caption at " << caption->x << "," << caption->y << " has its words";
        EXPECT_LT(caption->x + lastInk, buttonLeft - 1)
            << "the caption at " << caption->x << "," << caption->y << " runs under the button at " << buttonLeft;
        ++captions;
    }
    EXPECT_EQ(captions, 1) << "the password-lock caption stands before the button";
    finish();
}

TEST_F(DemoTextFit, TheCircleHeadingOfASpellPageEndsShortOfThePageCorner)
{
    start();
    if (HasFatalFailure()) return;
    LastSpell() = -1;
    dues = {{600, 0x3C, 1}};
    runScript("500 key F5\n1500 quit\n");
    if (HasFatalFailure()) return;
    CSpellbookGump* book = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsSpellbookGump()) book = static_cast<CSpellbookGump*>(g);
    ASSERT_NE(book, nullptr) << "F5 opened the spellbook";
    // Spells 1 and 2 of the first circle, each on its page; more pages follow, so the right
    // page's corner is drawn.
    book->ShowPair(9);
    const GumpBitmap* p = book->framePicture(0);
    ASSERT_NE(p, nullptr);
    // The pages without their texts: the book, both corners and the circle buttons.
    GumpBitmap* plain = NewGumpBitmap(p->width, p->height, "test plain book");
    ASSERT_NE(plain, nullptr);
    std::fill(plain->pixels(), plain->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    GumpArtDraw(CopySpan, CSpellbookGump::kArt, 0, 0, plain->pixels(), p->width, p->height);
    GumpArtDraw(CopySpan, CSpellbookGump::kLeftCornerArt, CSpellbookGump::kLeftCornerX, CSpellbookGump::kCornerY,
                plain->pixels(), p->width, p->height);
    GumpArtDraw(CopySpan, CSpellbookGump::kRightCornerArt, CSpellbookGump::kRightCornerX, CSpellbookGump::kCornerY,
                plain->pixels(), p->width, p->height);
    // The headings stand above the spell's name, which starts at row 34.
    const auto left = changedColumns(p, plain, 0, CSpellbookGump::kRightPageX - 20, 0, 34);
    const auto right = changedColumns(p, plain, CSpellbookGump::kRightPageX - 20, p->width, 0, 34);
    ASSERT_GE(left.first, 0) << "the left page has its heading";
    ASSERT_GE(right.first, 0) << "the right page has its heading";
    EXPECT_GE(left.first, CSpellbookGump::kLeftCornerX + GumpArtWidth(CSpellbookGump::kLeftCornerArt))
        << "the left heading clears the left corner";
    EXPECT_LT(right.second, CSpellbookGump::kRightCornerX) << "the right heading runs into the page's corner";
    FreeGumpBitmap(plain, "test plain book");
    finish();
}

// The bottom row of the topmost run of changed rows in the columns of the first letter from `from`
// on (the first changed column there and `letterWidth` columns on), within the rows from `top` to
// `bottom`: the baseline of a first letter that has no descender.
int firstLetterBaseline(const GumpBitmap* p, const GumpBitmap* plain, int from, int letterWidth, int top, int bottom)
{
    const auto cols = changedColumns(p, plain, from, widthOf(p), top, bottom);
    if (cols.first < 0) return -1;
    int run = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, heightOf(p)); ++y) {
        bool changed = false;
        for (int x = cols.first; x < cols.first + letterWidth && x < widthOf(p); ++x)
            changed = changed || pixelAt(p, x, y) != pixelAt(plain, x, y);
        if (changed) run = y;
        else if (run >= 0) break;
    }
    return run;
}

TEST_F(DemoTextFit, TheBoardMessagesLabelsStandOnTheirValuesBaseline)
{
    start();
    if (HasFatalFailure()) return;
    runScript("300 quit\n");
    if (HasFatalFailure()) return;
    // A message as the board's body message opens it: author, time and subject, each beginning with
    // a capital that has no descender.
    auto* view = new CBBMsgGump(0, 0, 0, 0x40000999, 0, "Tomas", "Lost: a grey cat", "Day 2, evening", false);
    CGumpManager::AddGump(view);
    const GumpBitmap* p = view->picture();  // no body: the background alone
    ASSERT_NE(p, nullptr);
    GumpBitmap* plain = NewGumpBitmap(p->width, p->height, "test plain message");
    ASSERT_NE(plain, nullptr);
    std::fill(plain->pixels(), plain->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    DrawVerticalStrip(CBBMsgGump::kStripArt, 2, plain, 0, GumpArtHeight(CBBMsgGump::kResizeArt));
    const char* labels[3] = {"Author:", "Time:", "Subject:"};
    const char* values[3] = {"Tomas", "Day 2, evening", "Lost: a grey cat"};
    for (int i = 0; i < 3; ++i) {
        int w = 0, h = 0, b = 0;
        FontManager::GetStringExtent(CBBMsgGump::kLabelFont, labels[i], &w, &h, &b);
        // Each label's row: its text 16 pixels below the last one's, from row 40 down; the row takes
        // in a value drawn on the label's line or a few rows below it.
        const int top = 40 + 16 * i, bottom = 62 + 16 * i;
        const int labelLetter = FontManager::GetCharWidth(CBBMsgGump::kLabelFont, labels[i][0]) - 1;
        const int valueLetter = FontManager::GetCharWidth(CBBMsgGump::kFont, values[i][0]) - 1;
        const int label = firstLetterBaseline(p, plain, CBBMsgGump::kTextLeft, labelLetter, top, bottom);
        const int value = firstLetterBaseline(p, plain, CBBMsgGump::kTextLeft + w + 4, valueLetter, top, bottom);
        ASSERT_GE(label, 0) << labels[i] << " is drawn";
        ASSERT_GE(value, 0) << "the value of " << labels[i] << " is drawn";
        EXPECT_EQ(label, value) << labels[i] << " stands on its value's baseline";
    }
    FreeGumpBitmap(plain, "test plain message");
    delete view;
    finish();
}

}  // namespace
