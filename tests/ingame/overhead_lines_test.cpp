// Overhead speech in the demo world, the whole client against the test shard: a villager's answer
// that wraps to two lines shows them apart, with a clear row between the lower edge of one line's
// ink and the top of the next (the demo's bitmap fonts carry a row of leading; the client stacks a
// wrapped text's lines by their glyphs' heights).
#include "window_fixture.h"

#include "gfx/font_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/tips_gump.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace windowtest;

using OverheadLines = ShardWindowTest;

TEST_F(OverheadLines, AWrappedAnswerOfTheGuardHasAClearRowBetweenItsLines)
{
    start();
    if (HasFatalFailure()) return;
    // "help" said near the guard: the shard says it back and the guard and the dog answer.
    dues = {{1300, 0x1C, 2}};
    runScript("1000 text help\n1100 key Enter\n2600 quit\n");
    if (HasFatalFailure()) return;
    CBarkGump* answer = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->KeptText().rfind("Walk with", 0) == 0)
            answer = static_cast<CBarkGump*>(g);
    ASSERT_NE(answer, nullptr) << "the guard's answer to \"help\" is over him\n" << transcript();
    GumpBitmap* p = answer->framePicture(0);
    ASSERT_NE(p, nullptr);
    int oneLine = 0, baseline = 0;
    FontManager::LineMetrics(3, oneLine, baseline);
    ASSERT_GT(oneLine, 0);
    ASSERT_GT(p->height, oneLine) << "the answer wraps";

    // The rows with ink form one run per line: a line touching the next would join their runs.
    std::vector<bool> inked(static_cast<size_t>(p->height), false);
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x)
            if (p->row(y)[x] != 0) inked[static_cast<size_t>(y)] = true;
    int runs = 0;
    for (int y = 0; y < p->height; ++y)
        if (inked[static_cast<size_t>(y)] && (y == 0 || !inked[static_cast<size_t>(y) - 1])) ++runs;
    std::string profile;
    for (bool row : inked) profile += row ? '#' : '.';
    EXPECT_EQ(runs, 2) << "rows with ink, top to bottom: " << profile;
    finish();
}

// The guard greeted while the player's paperdoll is open: his answer comes after the window, and it
// belongs to the world view, so it stands under the paperdoll (which hides the part of it that runs
// across the window) and over the world beside it.
TEST_F(OverheadLines, AnAnswerStandsBelowAWindowThatWasOpenAlready)
{
    start();
    if (HasFatalFailure()) return;
    CGump* tip = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (dynamic_cast<CTipsGump*>(g)) tip = g;
    ASSERT_NE(tip, nullptr);
    dues = {{1600, 0x88, 1}, {2800, 0x1C, 2}};
    runScript(rightClickAt(300, tip->x + tip->width / 2, tip->y + tip->height / 2) + "1000 key F3\n2000 text hail\n" +
              "2100 key Enter\n" + moveTo(2900, 630, 470) + screenshotAt(3000, dir.file("answer.png")) + "3100 quit\n");
    if (HasFatalFailure()) return;
    CBarkGump* answer = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->KeptText().rfind("Well met", 0) == 0)
            answer = static_cast<CBarkGump*>(g);
    ASSERT_NE(answer, nullptr) << "the guard's answer is over him\n" << transcript();
    CPaperdollGump* doll = PaperdollOf(*CObjectManager::player);
    ASSERT_NE(doll, nullptr);
    bool dollAbove = false;
    for (CGump* g = answer->prev; g; g = g->prev) dollAbove |= g == doll;
    EXPECT_TRUE(dollAbove) << "the paperdoll stands above the answer in the list of windows";

    // Where the answer's ink meets the paperdoll's own picture (its buttons aside), the frame shows
    // the paperdoll.
    const testkit::RgbImage shot = frame("answer.png");
    GumpBitmap* text = answer->framePicture(0);
    GumpBitmap* picture = doll->framePicture(0);
    ASSERT_TRUE(text && picture);
    int met = 0, dollShown = 0, inkBeside = 0;
    for (int y = 0; y < text->height; ++y)
        for (int x = 0; x < text->width; ++x) {
            if (!text->row(y)[x]) continue;
            const int sx = answer->x + x, sy = answer->y + y, dx = sx - doll->x, dy = sy - doll->y;
            const bool onDoll = dx >= 0 && dy >= 0 && dx < picture->width && dy < picture->height && picture->row(dy)[dx];
            if (!onDoll) {
                inkBeside += pixelIs(shot, sx, sy, text->row(y)[x]);
                continue;
            }
            bool onChild = false;
            for (const CGump* c = doll->firstChild; c; c = c->next)
                onChild |= dx >= c->x && dy >= c->y && dx < c->x + c->width && dy < c->y + c->height;
            if (onChild) continue;
            ++met;
            dollShown += pixelIs(shot, sx, sy, picture->row(dy)[dx]);
        }
    ASSERT_GT(met, 0) << "the answer runs across the paperdoll";
    EXPECT_EQ(dollShown, met) << "the paperdoll hides the answer";
    EXPECT_GT(inkBeside, 0) << "the answer shows over the world beside the window";
    finish();
}

}  // namespace
