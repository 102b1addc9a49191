// The standing and climbing rules: a table of steps from one tile to the next over floors, stairs,
// slopes, ceilings, water, impassable and ignored land, walls and mobiles in the way, as the player
// and as a ghost; the surface list's bound and the tiles that only share a draw-list cell.
#include "world_fixture.h"

#include "world/model/landtile.h"
#include "world/model/mapmanager.h"
#include "world/move/standing.h"

#include <functional>

namespace worldtest {
namespace {

constexpr int kX = 100, kY = 100;  // the step goes east from here to (kX + 1, kY)
constexpr int kEast = 2;

// Tile graphics of the cases.
constexpr int kFloor = 1000, kStair = 1001, kWall = 1002, kBeam = 1003, kRampOnly = 1004, kGhostWall = 1005,
              kListedGhostPassable = 1682;
constexpr int kGrass = 3, kWater = 7, kVoid = 2;

class Standing : public WorldTest {
public:
    void SetUp() override
    {
        WorldTest::SetUp();
        MapManager::mapX = kX;
        MapManager::mapY = kY;
        tile(kFloor).flags = TileFlag::Surface;
        tile(kStair).flags = TileFlag::Surface | TileFlag::StairLike;
        tile(kStair).height = 10;
        tile(kWall).flags = TileFlag::Blocks;
        tile(kWall).height = 20;
        tile(kBeam).flags = TileFlag::Blocks;
        tile(kBeam).height = 5;
        tile(kRampOnly).flags = TileFlag::StairLike;
        tile(kRampOnly).height = 20;
        tile(kGhostWall).flags = TileFlag::Blocks | TileFlag::GhostPassable;
        tile(kGhostWall).height = 20;
        tile(kListedGhostPassable).flags = TileFlag::Blocks;
        tile(kListedGhostPassable).height = 20;
        tile(500).flags = TileFlag::Blocks;  // a movable crate
        tile(500).height = 20;
        tile(500).weight = 10;
        landTileForWrite(kWater).flags = TileFlag::Blocks;  // impassable land
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
    }

    static void land(int x, int y, int z, int graphic = kGrass) { NewLandTile(graphic, x, y, z)->AddToDrawList(); }
    static void slope(int x, int y, int8_t c0, int8_t c1, int8_t c2, int8_t c3)
    {
        const int8_t c[4] = {c0, c1, c2, c3};
        NewStretchedLandTile(kGrass, x, y, (c0 + c1 + c2 + c3) >> 2, c)->AddToDrawList();
    }
    static void put(int graphic, int x, int y, int z) { NewStaticObj(graphic)->AddToWorld(x, y, z); }
    static void flat()
    {
        land(kX, kY, 0);
        land(kX + 1, kY, 0);
    }
    static CMobile* mobileAt(int x, int y, int z)
    {
        auto* m = new CMobile(0x55, 400, 0);
        m->AddToWorld(x, y, z);
        return m;
    }
    static void stamina(int now, int most)
    {
        CObjectManager::player->attributes[2][0] = now;
        CObjectManager::player->attributes[2][1] = most;
    }
};

struct Case {
    const char* name;
    std::function<void()> build;
    int z;       // the height the step starts at
    bool ok;
    int newZ;
};

TEST_F(Standing, StepsOntoTheNextTile)
{
    using S = Standing;
    const Case cases[] = {
        {"flat land", [] { flat(); }, 0, true, 0},
        {"a floor 2 above", [] { flat(); put(kFloor, kX + 1, kY, 2); }, 0, true, 2},
        {"a floor 3 above, with land under it", [] { flat(); put(kFloor, kX + 1, kY, 3); }, 0, false, 0},
        {"a stair piece on the ground: its top, half its height", [] { flat(); put(kStair, kX + 1, kY, 0); }, 0, true, 5},
        {"a stair piece 2 above", [] { flat(); put(kStair, kX + 1, kY, 2); }, 0, true, 7},
        {"a stair piece 3 above", [] { flat(); put(kStair, kX + 1, kY, 3); }, 0, false, 0},
        {"up the next stair piece from one",
         [] {
             flat();
             put(kStair, kX, kY, 0);
             put(kStair, kX + 1, kY, 5);
         },
         5, true, 10},
        {"15 units of headroom under a beam", [] { flat(); put(kBeam, kX + 1, kY, 15); }, 0, false, 0},
        {"16 units of headroom under a beam", [] { flat(); put(kBeam, kX + 1, kY, 16); }, 0, true, 0},
        {"a wall", [] { flat(); put(kWall, kX + 1, kY, 0); }, 0, false, 0},
        {"under a floor 20 up: the ground", [] { flat(); put(kFloor, kX + 1, kY, 20); }, 0, true, 0},
        {"along a floor 20 up: the floor",
         [] {
             flat();
             put(kFloor, kX, kY, 20);
             put(kFloor, kX + 1, kY, 20);
         },
         20, true, 20},
        {"two surfaces equally near: the higher-sorted wins",
         [] {
             flat();
             put(kStair, kX, kY, 0);        // the start: top 10 == z, climbs to 20 (+2)
             tile(kStair).height = 20;
             put(kRampOnly, kX + 1, kY, 10);  // a ramp to 20: as far from 10 as the ground
         },
         10, true, 20},
        {"water (impassable land)", [] { land(kX, kY, 0); land(kX + 1, kY, 0, kWater); }, 0, false, 0},
        {"land that is not there (graphic 2)", [] { land(kX, kY, 0); land(kX + 1, kY, 0, kVoid); }, 0, false, 0},
        {"a floor over land that is not there",
         [] {
             land(kX, kY, 0);
             land(kX + 1, kY, 0, kVoid);
             put(kFloor, kX + 1, kY, 0);
         },
         0, true, 0},
        {"up a slope", [] { slope(kX, kY, 0, 4, 4, 0); slope(kX + 1, kY, 4, 8, 8, 4); }, 2, true, 6},
        {"a slope that starts too high", [] { slope(kX, kY, 0, 4, 4, 0); slope(kX + 1, kY, 10, 14, 14, 10); }, 2, false, 0},
        {"a wall 64 tiles away in the same cell",
         [] {
             flat();
             land(kX + 65, kY, 0);
             put(kWall, kX + 65, kY, 0);
         },
         0, true, 0},
        {"a mobile in the way, stamina below its maximum",
         [] {
             flat();
             mobileAt(kX + 1, kY, 0);
             S::stamina(5, 10);
         },
         0, false, 0},
        {"a mobile in the way, stamina full",
         [] {
             flat();
             mobileAt(kX + 1, kY, 0);
             S::stamina(10, 10);
         },
         0, true, 0},
        {"a mobile on another tile",
         [] {
             flat();
             mobileAt(kX + 1, kY + 1, 0);
             S::stamina(5, 10);
         },
         0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tile(kStair).height = 10;
        stamina(0, 0);
        c.build();
        int z = -999;
        EXPECT_EQ(Walk::CanStandAt(kX + 1, kY, c.z, kEast, z), c.ok);
        if (c.ok) {
            EXPECT_EQ(z, c.newZ);
        }
        releaseWorld();
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
    }
}

TEST_F(Standing, AGhostPassesWhatTheLivingCannot)
{
    struct GhostCase {
        const char* name;
        std::function<void()> build;
        bool living, ghost;
    };
    const GhostCase cases[] = {
        {"a wall marked passable for ghosts", [] { put(kGhostWall, kX + 1, kY, 0); }, false, true},
        {"one of the graphics ghosts pass", [] { put(kListedGhostPassable, kX + 1, kY, 0); }, false, true},
        {"a movable item",
         [] {
             auto* crate = NewDynamicObj(0x40000020, 500, 0);
             crate->AddToWorld(kX + 1, kY, 0);
         },
         false, true},
        {"a mobile while tired",
         [] {
             mobileAt(kX + 1, kY, 0);
             Standing::stamina(1, 10);
         },
         false, true},
        {"an ordinary wall", [] { put(kWall, kX + 1, kY, 0); }, false, false},
    };
    for (int body : {402, 403, 987}) {
        for (const GhostCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", body " + std::to_string(body));
            flat();
            c.build();
            int z = 0;
            CObjectManager::player->SetGraphic(400);
            EXPECT_EQ(Walk::CanStandAt(kX + 1, kY, 0, kEast, z), c.living);
            CObjectManager::player->SetGraphic(body);
            EXPECT_EQ(Walk::CanStandAt(kX + 1, kY, 0, kEast, z), c.ghost);
            releaseWorld();
            CObjectManager::player = new CPlayerMobile(1, 400, 0);
        }
    }
}

TEST_F(Standing, TheStandingLevelsComeFromTheTileBehindTheStep)
{
    // Sloped land: the edge toward the step sets the floor and the reach (2 more may be climbed).
    slope(kX, kY, 0, 4, 4, 0);
    int floor = 0, reach = 0;
    Walk::GetStandingLevels(kX + 1, kY, 2, kEast, 0, floor, reach);
    EXPECT_EQ(floor, 4);
    EXPECT_EQ(reach, 6);
    // A stair piece stood on at its top lets the whole piece be climbed, from its bottom.
    put(kStair, kX, kY + 5, 4);
    Walk::GetStandingLevels(kX + 1, kY + 5, 9, kEast, 0, floor, reach);
    EXPECT_EQ(floor, 4) << "the stair's bottom";
    EXPECT_EQ(reach, 4 + 10 + 2);
}

TEST_F(Standing, ACrowdedTileKeepsToItsBoundAndTheCeilingStillFits)
{
    flat();
    tile(kFloor).flags = TileFlag::Surface;
    for (int i = 0; i < 300; ++i) put(kFloor, kX + 1, kY, 40 + (i % 50));
    SurfaceList list;
    Walk::CollectSurfaces(kX + 1, kY, 0, list);
    EXPECT_EQ(list.count, SurfaceList::kMaxCollected);
    for (int i = 0; i < list.count; ++i) EXPECT_FALSE(list.entries[i].item && list.entries[i].item->IsLand());
    // The rule reads the last 256 items of the cell: the land, first in it, is not among them, and
    // no floor up there can be reached from the ground.
    int z = -1;
    EXPECT_FALSE(Walk::CanStandAt(kX + 1, kY, 0, kEast, z));
    EXPECT_TRUE(Walk::CanStandAt(kX + 1, kY, 88, kEast, z)) << "from a floor up there, onto the next";
}

TEST_F(Standing, TheSeamIsOneTileOfTheTorus)
{
    // The player just west of the seam: the tile east of it stands in the draw list at x 5120 and
    // the step asks for x 0 of the torus.
    MapManager::mapX = 5119;
    land(5119, kY, 0);
    land(5120, kY, 0);
    put(kWall, 5120, kY + 1, 0);
    land(5120, kY + 1, 0);
    int z = -1;
    EXPECT_TRUE(Walk::CanStandAt(0, kY, 0, kEast, z));
    EXPECT_FALSE(Walk::CanStandAt(0, kY + 1, 0, kEast, z)) << "the wall beyond the seam";
    EXPECT_TRUE(Walk::SameTile(5120, kY, 0, kY));
    MapManager::mapX = 5200;  // beyond 5120 nothing wraps
    EXPECT_FALSE(Walk::SameTile(5120, kY, 0, kY));
}

}  // namespace
}  // namespace worldtest
