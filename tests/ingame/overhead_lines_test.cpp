// Overhead speech in the demo world, the whole client against the test shard: a villager's answer
// that wraps to two lines shows them apart, with a clear row between the lower edge of one line's
// ink and the top of the next (the demo's bitmap fonts carry a row of leading; the client stacks a
// wrapped text's lines by their glyphs' heights).
#include "window_fixture.h"

#include "gfx/font_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"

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

// The player stands beside the guard, level with him on the screen, greets him and waves: the
// guard's answer and the player's emote would fall on the same pixels; the emote stands above the
// answer instead, and the frame shows every pixel of both.
TEST_F(OverheadLines, AnEmoteBesideTheGuardsAnswerStandsAboveIt)
{
    standX = f::kGuardX - 1;
    standY = f::kGuardY + 1;
    start();
    if (HasFatalFailure()) return;
    // The greeting's echo and the answers to it, then the emote's echo.
    dues = {{1300, 0x1C, 2}, {2300, 0x1C, 4}};
    runScript("1000 text hail\n1100 key Enter\n2000 text : waves\n2100 key Enter\n" + moveTo(2200, 630, 470) +
              screenshotAt(2600, dir.file("speakers-side-by-side.png")) + "2700 quit\n");
    if (HasFatalFailure()) return;
    auto find = [](const char* start) -> CBarkGump* {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->KeptText().rfind(start, 0) == 0)
                return static_cast<CBarkGump*>(g);
        return nullptr;
    };
    CBarkGump* answer = find("Well met");
    CBarkGump* emote = find("*waves*");
    ASSERT_TRUE(answer && emote) << transcript();
    ASSERT_EQ(answer->owner, CObjectManager::FindObject(f::kGuard));
    ASSERT_EQ(emote->owner, CObjectManager::player);
    const Rect a = answer->screenRect(), e = emote->screenRect();
    ASSERT_TRUE(a.left < e.right && e.left < a.right) << "the two texts share columns";
    EXPECT_LE(e.bottom, a.top) << "the emote stands above the answer";

    const testkit::RgbImage shot = frame("speakers-side-by-side.png");
    for (CBarkGump* b : {answer, emote}) {
        GumpBitmap* p = b->framePicture(0);
        ASSERT_NE(p, nullptr);
        const Rect r = b->screenRect();
        int ink = 0, shown = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x)
                if (p->row(y)[x]) {
                    ++ink;
                    shown += pixelIs(shot, r.left + x, r.top + y, p->row(y)[x]);
                }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(shown, ink) << b->KeptText() << ": every pixel of the text shows";
    }
    finish();
}

// The player stands far up the village, so that the guard, the dog and the merchant stand at the
// bottom of the view, the dog's figure partly below it: their names, shown as they come into view,
// lie wholly inside the view, and the frame shows every pixel of them, as it does of the greeting
// line at the bottom left, whose first letter stands at x 0.
TEST_F(OverheadLines, NamesAtTheBottomOfTheViewAndTheSystemLineShowWhole)
{
    standX = f::kGuardX - 6;
    standY = f::kGuardY - 7;
    start();
    if (HasFatalFailure()) return;
    // The tip the world entry asked for is closed first.
    runScript(rightClickAt(200, 450, 330) + screenshotAt(2500, dir.file("names.png")) + "2600 quit\n");
    if (HasFatalFailure()) return;
    const testkit::RgbImage shot = frame("names.png");
    std::vector<std::string> seen;
    int lowest = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        if (!g->IsBarkGump()) continue;
        auto* b = static_cast<CBarkGump*>(g);
        seen.push_back(b->KeptText());
        const Rect r = b->screenRect();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shot.width && r.bottom <= shot.height)
            << b->KeptText() << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        if (b->owner) lowest = std::max(lowest, r.bottom);
        GumpBitmap* p = b->framePicture(0);
        ASSERT_NE(p, nullptr);
        int ink = 0, shown = 0, firstColumn = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x)
                if (p->row(y)[x]) {
                    ++ink;
                    firstColumn += x == 0;
                    shown += pixelIs(shot, r.left + x, r.top + y, p->row(y)[x]);
                }
        EXPECT_EQ(shown, ink) << b->KeptText() << ": every pixel of the text shows";
        if (!b->owner) EXPECT_GT(firstColumn, 0) << b->KeptText() << ": its first letter starts in its first column";
    }
    EXPECT_GE(lowest, shot.height - 12) << "a name stands at the view's bottom";
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Welcome to Orvane Online!"), seen.end());
    finish();
}

}  // namespace
