// The right double-click walk as a player makes it, the whole client against the test shard playing
// the demo world: F3 opens the paperdoll, a right double-click on ground seven tiles away whose
// second press is held for a frame step or two (as a hand holds it), and a click on the paperdoll
// while the player walks. Each press of the double-click asks for a step toward the mouse, so when
// the click path is asked for at the second release a step is still being animated: the path waits
// for it and then walks to the tile then under the mouse, where the server has the player too.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/tips_gump.h"
#include "world/model/drawitem.h"
#include "world/model/mapmanager.h"
#include "world/move/pathfind.h"
#include "world/move/walk.h"
#include "window/surfaces.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace windowtest;

using RightDoubleClickWalk = ShardWindowTest;

TEST_F(RightDoubleClickWalk, WalksAllTheWayWithAClickOnThePaperdollOnTheWay)
{
    start();
    if (HasFatalFailure()) return;
    const int goalX = standX - 1, goalY = standY + 7;
    int gx = 0, gy = 0;
    ASSERT_TRUE(pointOnTile(goalX, goalY, gx, gy));
    int ox = 0, oy = 0;
    CGumpManager::GameViewOffset(ox, oy);
    const CDrawItem* picked = DrawMapThingie::GetItemAtScreenLoc(gx - ox, gy - oy, false);
    ASSERT_NE(picked, nullptr);
    ASSERT_EQ(picked->locX, goalX) << "the double-click picks the goal's ground";
    ASSERT_EQ(picked->locY, goalY);

    // The paperdoll opens at the screen's right edge; the click lands on its lower part.
    const int dollX = screenSurfaces().width - GumpArtWidth(10);
    const int clickX = dollX + 110, clickY = 270;
    std::string script;  // the tip of the day closed first, as it stands over the paperdoll
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* t = dynamic_cast<CTipsGump*>(g); t && t->isTip)
            script = rightClickAt(300, t->x + t->width / 2, t->y + t->height / 2);
    script += "600 key F3\n" + moveTo(1500, gx, gy) + "1510 rdown" + at(gx, gy) + "1550 rup" + at(gx, gy) +
              // The second press held for 150 ms: the mouse tick asks for a step while it is down.
              "1630 rdown" + at(gx, gy) + "1780 rup" + at(gx, gy) + clickAt(1880, clickX, clickY) + "8000 quit\n";
    dues = {{1000, 0x88, 1}};
    runScript(script);
    if (HasFatalFailure()) return;

    const CPaperdollGump* doll = PaperdollOf(*CObjectManager::player);
    ASSERT_NE(doll, nullptr) << "F3 opened the paperdoll";
    CGump* clicked = CGumpManager::GetGumpAt(clickX, clickY, nullptr, false);
    while (clicked && clicked->parent) clicked = clicked->parent;
    EXPECT_EQ(clicked, doll) << "the click landed on the paperdoll";
    const CPlayerMobile* p = CObjectManager::player;
    const int x = p->locX, y = p->locY, mapX = MapManager::mapX, mapY = MapManager::mapY;
    const int queued = Walk::state().queued;
    const bool walking = PathManager::active();
    finish();

    // The step under way at the second release has scrolled the view a little, so the tile under
    // the mouse then may be a neighbour of the one aimed at.
    const std::string where = "the player stands at " + std::to_string(x) + "," + std::to_string(y);
    EXPECT_LE(std::abs(x - goalX), 1) << where;
    EXPECT_LE(std::abs(y - goalY), 1) << where << ": it walked to the place clicked";
    EXPECT_EQ(mapX, x) << "the server confirmed every step";
    EXPECT_EQ(mapY, y);
    EXPECT_EQ(queued, 0);
    EXPECT_FALSE(walking) << "the path ended at its last node";
}

}  // namespace
