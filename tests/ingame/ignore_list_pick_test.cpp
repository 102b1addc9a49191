// A name asked of the server lands in the field that asked, through the whole client against the
// test shard playing the demo world: in the options window's filter tab, a double-click on the
// ignore list's "(new)" line starts a mobile pick, a click on the guard sends the name request
// (0x98), and the shard's answer fills the line with the guard's name.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "gump/controls/edit_list.h"
#include "gump/text/input_control.h"
#include "ingame/options_gump.h"
#include "world/model/drawmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace windowtest;

class IgnoreListPick : public ShardWindowTest {};

// A point of gump art `art` that its hit test takes, the one nearest its middle.
bool hitPointOf(int32_t art, int& px, int& py)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    long best = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long d = static_cast<long>(2 * x - w) * (2 * x - w) + static_cast<long>(2 * y - h) * (2 * y - h);
            if (GumpArtHitTest(art, x, y) == 0 || (best >= 0 && d >= best)) continue;
            best = d;
            px = x;
            py = y;
        }
    return best >= 0;
}

// A screen point well inside a mobile's figure: of the points that pick it, the one nearest their
// centre. The middle of its bounds may lie at the figure's edge (the bounds hold its shadow), where
// the next frame of its idle animation no longer covers it.
bool pointInsideFigure(const CObj* o, int& sx, int& sy)
{
    if (!o) return false;
    std::vector<std::pair<int, int>> hits;
    long cx = 0, cy = 0;
    for (int y = o->top; y < o->bottom; ++y)
        for (int x = o->left; x < o->right; ++x) {
            int vx = x - DrawManager::scrollX, vy = y - DrawManager::scrollY;
            if (CObjectManager::GetObjAtScreenLoc(vx, vy) != o) continue;
            hits.emplace_back(vx, vy);
            cx += vx;
            cy += vy;
        }
    if (hits.empty()) return false;
    cx /= static_cast<long>(hits.size());
    cy /= static_cast<long>(hits.size());
    auto nearest = std::min_element(hits.begin(), hits.end(), [&](const auto& a, const auto& b) {
        return (a.first - cx) * (a.first - cx) + (a.second - cy) * (a.second - cy) <
               (b.first - cx) * (b.first - cx) + (b.second - cy) * (b.second - cy);
    });
    int ox = 0, oy = 0;
    CGumpManager::GameViewOffset(ox, oy);
    sx = nearest->first + ox;
    sy = nearest->second + oy;
    return true;
}

TEST_F(IgnoreListPick, TheServersNameForThePickedMobileFillsTheIgnoreLine)
{
    start();
    if (HasFatalFailure()) return;
    OptionsGump* options = OpenOptionsGump();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->ignoreList, nullptr);
    CInputControlGump* line = CEditListGump::lineOf(options->ignoreList->first);
    ASSERT_NE(line, nullptr);
    ASSERT_STREQ(line->GetText(), "(new)");

    // The filter tab: the last of the right-hand column, drawn unselected.
    constexpr int32_t kFilterTabArt = 235;
    int tx = 0, ty = 0;
    ASSERT_TRUE(hitPointOf(kFilterTabArt, tx, ty));
    int tabX = 0, tabY = 0, lineX = 0, lineY = 0, guardX = 0, guardY = 0;
    gumpPoint(options, options->width - OptionsGump::kRightTabInset + tx, OptionsGump::kTabTop + OptionsGump::kTabStep * 4 + ty,
              tabX, tabY);
    gumpPoint(line, 8, line->height / 2, lineX, lineY);
    // A mobile's bounds come with its first drawn frame.
    runScript("300 quit\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pointInsideFigure(CObjectManager::FindObject(f::kGuard), guardX, guardY));

    // The window covers the view: once on the filter page it is dragged 250 pixels down by its
    // background, so the guard shows above it; the line moves with it. The double-click on the line
    // starts the pick, and the click on the guard asks its name. The tip of the day stands over the
    // guard until a right-click closes it.
    constexpr int kDown = 250;
    ASSERT_LT(guardY, options->y + kDown) << "the guard must show above the moved window";
    dues = {{3300, 0x98, 1}};
    runScript(clickAt(500, tabX, tabY) + dragFromTo(1000, 110, 200, 110, 200 + kDown) + rightClickAt(2200, guardX, guardY) +
              doubleClickAt(2400, lineX, lineY + kDown) + clickAt(2900, guardX, guardY) + "3800 quit\n");
    if (HasFatalFailure()) return;
    std::vector<shard::Bytes> asked = received({0x98});
    ASSERT_EQ(asked.size(), 1u) << "one name request, for the guard\n" << transcript();
    EXPECT_EQ(be32(asked[0], 3), f::kGuard);
    // The line is still the list's first; the options window has not applied it yet.
    ASSERT_EQ(CEditListGump::lineOf(options->ignoreList->first), line);
    EXPECT_EQ(line->number, static_cast<int32_t>(f::kGuard));
    EXPECT_STREQ(line->GetText(), "Guard") << "the shard's 0x98 answer";
    finish();
}

}  // namespace
