#include "map_fixture.h"

#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/landtile.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using worldtest::MapWorldTest;

class MapTest : public MapWorldTest {};

constexpr uint16_t kGrass = 3, kStone = 5, kPlain = 7;

std::vector<int> corners(int x, int y)
{
    const int8_t* c = MapManager::GetCornerZ(x, y);
    return {c[0], c[1], c[2], c[3]};
}

// ---- cells and corners

TEST_F(MapTest, CellsAndCornersAreReadAcrossBlockEdges)
{
    setCell(7, 5, kGrass, 10);
    setCell(8, 5, kStone, 20);  // the next block column
    setCell(8, 8, kGrass, 40);  // the block below and right
    setCell(7, 8, kGrass, 30);
    setCell(7, 7, kGrass, -5);
    open();
    uint16_t tile = 0;
    int8_t z = 0;
    ASSERT_TRUE(MapManager::ReadMapCell(8, 5, tile, z));
    EXPECT_EQ(tile, kStone);
    EXPECT_EQ(z, 20);
    EXPECT_EQ(corners(7, 5), (std::vector<int>{10, 20, 0, 0}));
    EXPECT_EQ(corners(7, 7), (std::vector<int>{-5, 0, 40, 30}));
    EXPECT_EQ(MapManager::GetLandGraphic(8, 5), kStone);
}

TEST_F(MapTest, CornersWrapAtTheSeamOnBothSidesAndNeverReachTheEastArea)
{
    setCell(5119, 100, kGrass, 5);
    setCell(0, 100, kGrass, 7);
    setCell(0, 101, kGrass, 9);
    setCell(5119, 101, kGrass, 3);
    setCell(5120, 100, kGrass, 50);  // the east area, beside the seam
    setCell(5120, 101, kGrass, 60);
    setCell(200, 4095, kGrass, 11);  // the seam in y
    setCell(201, 4095, kGrass, 12);
    setCell(201, 0, kGrass, 13);
    setCell(200, 0, kGrass, 14);
    setCell(6143, 10, kGrass, 21);  // the east area's own edge
    setCell(5120, 4095, kGrass, 22);
    open();
    EXPECT_EQ(corners(5119, 100), (std::vector<int>{5, 7, 9, 3}));
    EXPECT_EQ(corners(200, 4095), (std::vector<int>{11, 12, 13, 14}));
    EXPECT_EQ(corners(5120, 100), (std::vector<int>{50, 0, 0, 60}));
    EXPECT_EQ(corners(6143, 10), (std::vector<int>{21, 0, 0, 0})) << "nothing beyond the east area";
    EXPECT_EQ(corners(5120, 4095), (std::vector<int>{22, 0, 0, 0}));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 5}, {6144, 0}, {10, 4096}, {10, -1}}) {
        EXPECT_EQ(corners(x, y), (std::vector<int>{0, 0, 0, 0})) << x << "," << y;
        EXPECT_EQ(MapManager::GetLandGraphic(x, y), 0x8001) << x << "," << y;
    }
}

TEST_F(MapTest, DistanceWrapsOnlyInTheTorusAndIsFarBetweenTheAreas)
{
    using P = MapManager::Point16;
    struct Case {
        P a, b;
        int distance;
    } cases[] = {
        {{5119, 10}, {5120, 10}, 9999}, {{0, 0}, {5119, 4095}, 1},  {{5200, 10}, {5300, 10}, 100},
        {{5200, 10}, {5200, 4000}, 3990}, {{10, 10}, {13, 4}, 6}, {{100, 0}, {100, 4095}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapManager::Distance(c.a, c.b), c.distance) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        EXPECT_EQ(MapManager::DistanceTo(c.a, c.b.x, c.b.y), c.distance);
    }
}

// ---- the world around the player

TEST_F(MapTest, AStepEastOverTheSeamWrapsThePositionAndShiftsTheWorld)
{
    fill(5096, 80, 5119, 120, kGrass, 0);
    fill(0, 80, 30, 120, kStone, 0);
    addStatic(0x0CCA, 5117, 100, 0);
    open();
    standAt(5119, 100, 0);
    ASSERT_EQ(staticsAt(5117, 100).size(), 1u);
    CObj* tree = staticsAt(5117, 100).front();
    MapManager::MoveBy(1, 0, 0);
    EXPECT_EQ(MapManager::mapX, 0);
    EXPECT_EQ(tree->locX, -3) << "every item moved by -5120";
    EXPECT_EQ(tree->inList, 1);
    EXPECT_EQ(staticsAt(5117, 100).size(), 0u);
    EXPECT_TRUE(ringConsistent());
    // The land around the new position comes from both sides of the seam, at the player's side of it.
    ASSERT_NE(landAt(5, 100), nullptr);
    EXPECT_EQ(static_cast<CLandTile*>(landAt(5, 100))->landGraphic, kStone);
    ASSERT_NE(landAt(-5, 100), nullptr);
    EXPECT_EQ(static_cast<CLandTile*>(landAt(-5, 100))->landGraphic, kGrass);
    EXPECT_EQ(landAt(5115, 100), nullptr) << "the land of the old side was purged";
}

TEST_F(MapTest, StaticsBeyondTheSeamComeFromTheWrappedBlocksAtThePlayersSide)
{
    addStatic(0x0CCA, 5105, 100, 0);  // block column 638: west of the seam
    addStatic(0x0CCB, 5122, 100, 0);  // column 640: the east area, never beside the torus
    addStatic(0x0CCC, 2, 101, 4);     // column 0
    addStatic(0x0CCD, 60, 100, 0);    // column 7: outside the window
    open();
    standAt(3, 100, 0);
    ASSERT_EQ(staticsAt(5105 - 5120, 100).size(), 1u);
    EXPECT_EQ(staticsAt(5105 - 5120, 100).front()->graphic, 0x0CCA);
    EXPECT_EQ(staticsAt(2, 101).size(), 1u);
    EXPECT_TRUE(staticsAt(5122 - 5120, 100).empty());
    EXPECT_TRUE(staticsAt(5122, 100).empty());
    EXPECT_TRUE(staticsAt(60, 100).empty());
    auto loaded = [](int column, int row) {
        return std::count(std::begin(MapManager::loadedBlocks), std::end(MapManager::loadedBlocks), column * 512 + row) == 1;
    };
    EXPECT_TRUE(loaded(638, 12));
    EXPECT_TRUE(loaded(0, 12));
    EXPECT_FALSE(loaded(640, 12));
    EXPECT_EQ(std::count(std::begin(MapManager::loadedBlocks), std::end(MapManager::loadedBlocks), -1), 0)
        << "36 blocks, with or without statics";

    // From the other side of the seam the same blocks lie east of the player.
    MapManager::Reset();
    CObjectManager::player->RemoveFromWorld();
    releaseWorld();
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    standAt(5115, 100, 0);
    ASSERT_EQ(staticsAt(2 + 5120, 101).size(), 1u);
    EXPECT_EQ(staticsAt(2 + 5120, 101).front()->locZ, 4);
    EXPECT_EQ(staticsAt(5105, 100).size(), 1u);
    EXPECT_TRUE(staticsAt(5122, 100).empty());

    // Walking away releases the statics that left the window, and only those.
    MapManager::SetPosition(5090, 100, 0, 0);  // the window is blocks 634..639
    EXPECT_TRUE(staticsAt(2 + 5120, 101).empty());
    EXPECT_EQ(staticsAt(5105, 100).size(), 1u);
}

// The ring of cells is one for both areas: the torus' east edge, where the land and statics of its
// west edge lie beyond x 5120, and the area east of 5120 share cells and even coordinates. A server
// teleport (0x20: the position first, then the player re-filed) from one to the other near the
// seam leaves the cells as an arrival in an empty world does: nothing of the old side is drawn or
// hit at the new place.
TEST_F(MapTest, ATeleportBetweenTheTorusEdgeAndTheEastAreaLeavesNoLandOrStaticsOfTheOldSide)
{
    constexpr int kEastEdgeGraphic = 580;  // the east rule's land west of 5120
    fill(5080, 70, 5119, 130, kGrass, 0);  // the torus' east edge
    fill(0, 70, 40, 130, kStone, 0);       // its west edge, beyond the seam from there
    fill(5120, 70, 5170, 130, kPlain, 0);  // the east area
    addStatic(0x0CCC, 2, 101, 4);          // torus column 0: at 5122, 101 seen from the east edge
    addStatic(0x0CCB, 5124, 101, 0);       // the east area
    addStatic(0x0CCA, 5116, 101, 0);       // the torus' east edge
    open();
    auto graphicOf = [](const CDrawItem* p) {
        return p->IsStretchedLand() ? static_cast<const CStretchedLandTile*>(p)->landGraphic
                                    : static_cast<const CLandTile*>(p)->landGraphic;
    };
    // Every land tile and static of the ring: x, y, z, graphic (land with graphic + 0x10000).
    auto cells = [&] {
        std::vector<std::array<int, 4>> out;
        for (auto& row : DrawMapThingie::table)
            for (CDrawItem* cell : row)
                for (CDrawItem* q = cell; q; q = q->nextDraw) {
                    if (q->IsLand()) out.push_back({q->locX, q->locY, q->locZ, 0x10000 + graphicOf(q)});
                    else if (q->IsObject() && !q->IsDynamic())
                        out.push_back({q->locX, q->locY, q->locZ, static_cast<const CObj*>(q)->graphic});
                }
        std::sort(out.begin(), out.end());
        return out;
    };
    auto arrive = [&](int x) {
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
        standAt(x, 100, 0);
        DrawManager::CentreOn(x, 100, 0);
    };
    auto leave = [&] {
        MapManager::Reset();
        releaseWorld();
    };
    struct Case {
        int fromX, toX;
    } cases[] = {{5112, 5130}, {5130, 5112}, {5110, 5121}, {5125, 5118}};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.fromX) + " to " + std::to_string(c.toX);
        arrive(c.toX);
        const auto fresh = cells();
        leave();

        arrive(c.fromX);
        // The position message: the map first, then the player in its new cell.
        MapManager::SetPosition(c.toX, 100, 0, 0);
        CPlayerMobile* p = CObjectManager::player;
        p->RemoveFromDrawList();
        p->locX = static_cast<int16_t>(c.toX);
        p->AddToDrawList();
        DrawManager::CentreOn(c.toX, 100, 0);
        EXPECT_TRUE(ringConsistent()) << at;
        EXPECT_EQ(cells(), fresh) << at;

        // Land and statics on both sides of x 5120, as the new side has them.
        const bool east = c.toX >= MapManager::kWrapWidth;
        for (int x : {c.toX - 6, 5119, 5120, 5122, c.toX + 6}) {
            const int expected = east ? (x >= 5120 ? kPlain : kEastEdgeGraphic) : (x >= 5120 ? kStone : kGrass);
            ASSERT_NE(landAt(x, 101), nullptr) << at << ": " << x;
            EXPECT_EQ(graphicOf(landAt(x, 101)), expected) << at << ": " << x;
            // The land a player clicks there.
            const WorldPixel g = worldPixel(x, 101, 0);
            const CDrawItem* hit =
                DrawMapThingie::GetLandAtScreenLoc(g.x - DrawManager::scrollX, g.y + kHalfLand - DrawManager::scrollY);
            ASSERT_NE(hit, nullptr) << at << ": " << x;
            EXPECT_EQ(hit->locX, x) << at;
            EXPECT_EQ(graphicOf(hit), expected) << at << ": " << x;
        }
        EXPECT_EQ(staticsAt(5122, 101).size(), east ? 0u : 1u) << at << ": torus column 0 beyond the seam";
        EXPECT_EQ(staticsAt(5124, 101).size(), east ? 1u : 0u) << at << ": the east area's own";
        leave();
    }
}

TEST_F(MapTest, ABlockIsReadOnceWhileItStaysInTheWindow)
{
    addStatic(0x0CCA, 100, 100, 0);
    open();
    standAt(100, 100, 0);
    ASSERT_EQ(staticsAt(100, 100).size(), 1u);
    // A step inside the same window corner reads nothing again: the static stays the same object.
    CObj* before = staticsAt(100, 100).front();
    MapManager::MoveBy(1, 0, 0);
    ASSERT_EQ(staticsAt(100, 100).size(), 1u);
    EXPECT_EQ(staticsAt(100, 100).front(), before);
    // A step that moves the window keeps the block, and reads the new column only.
    for (int i = 0; i < 8; ++i) MapManager::MoveBy(1, 0, 0);
    EXPECT_EQ(staticsAt(100, 100).size(), 1u);
}

TEST_F(MapTest, ARefreshAtTheSamePlaceLooksForMissingLandOnlyAfterLandLeftTheRing)
{
    fill(80, 80, 120, 120, kGrass, 0);
    open();
    standAt(100, 100, 0);
    const int passes = MapManager::landPasses();
    CDrawItem* edge = landAt(118, 100);
    ASSERT_NE(edge, nullptr);
    // The server puts the player back where it stands (a rejected step, a repeated position): every
    // tile is still there, and none is looked for.
    MapManager::SetPosition(100, 100, 0, 0);
    MapManager::SetPosition(100, 100, 5, 0);
    EXPECT_EQ(MapManager::landPasses(), passes);
    EXPECT_EQ(landAt(118, 100), edge);
    // A tile that left the ring is made again by the next refresh of the same place.
    edge->Release();
    ASSERT_EQ(landAt(118, 100), nullptr);
    MapManager::SetPosition(100, 100, 0, 0);
    EXPECT_EQ(MapManager::landPasses(), passes + 1);
    ASSERT_NE(landAt(118, 100), nullptr);
    // So are the cells a purge emptied, and a step away and back looks at each new place.
    DrawMapThingie::PurgeCell(83, 90);
    ASSERT_EQ(landAt(83, 90), nullptr);
    MapManager::SetPosition(100, 100, 0, 0);
    EXPECT_NE(landAt(83, 90), nullptr);
    MapManager::MoveBy(1, 0, 0);
    MapManager::MoveBy(-1, 0, 0);
    EXPECT_EQ(MapManager::landPasses(), passes + 4);
    for (int x = 82; x <= 118; ++x) EXPECT_NE(landAt(x, 118), nullptr) << x;
}

TEST_F(MapTest, TexturedLandIsStretchedOnUnevenGroundAndNextToIt)
{
    land[kGrass] = {0, 1, "grass"};
    land[kPlain] = {0, 0, "plain"};
    textures.push_back(datagen::textureItem(1, datagen::demoTexture(datagen::demoworld::kGrassTexture)));
    fill(80, 80, 130, 130, kGrass, 0);
    for (int x = 105; x <= 118; ++x) fill(x, 95, x, 105, kGrass, static_cast<int8_t>(4 * (x - 104)));  // a ramp east
    fill(84, 95, 90, 105, kPlain, 0);
    setCell(87, 100, kPlain, 12);  // a bump of untextured land
    open();
    standAt(100, 100, 0);
    struct Case {
        int x, y;
        bool stretched;
        int z;
    } cases[] = {
        {104, 100, true, 2},   // corners 0, 4, 4, 0: the average
        {106, 100, true, 10},  // on the ramp: (8 + 12 + 12 + 8) >> 2
        {103, 100, true, 0},   // four equal corners, the ramp in its 4 x 4 neighbourhood
        {101, 100, false, 0},  // flat all around
        {87, 100, false, 12},  // untextured: flat at its own height
        {88, 100, false, 0},
    };
    for (const Case& c : cases) {
        CDrawItem* t = landAt(c.x, c.y);
        ASSERT_NE(t, nullptr) << c.x;
        EXPECT_EQ(t->IsStretchedLand(), c.stretched) << c.x << "," << c.y;
        EXPECT_EQ(t->locZ, c.z) << c.x << "," << c.y;
    }
    // The corners of the cells around decide the shades: the flat west corners of the tile beside
    // the ramp keep darkness 5, its east corners take the ramp's slope.
    const auto* beside = static_cast<const CStretchedLandTile*>(landAt(103, 100));
    EXPECT_EQ(beside->vertexShade[0], 5);
    EXPECT_EQ(beside->vertexShade[3], 5);
    EXPECT_NE(beside->vertexShade[1], 5);
    const auto* ramp = static_cast<const CStretchedLandTile*>(landAt(106, 100));
    for (int s : ramp->vertexShade) EXPECT_EQ(s, 0) << "a slope rising away from the light's side";
}

TEST(LandShades, FlatGroundShadesToDarknessFiveAtEveryCorner)
{
    int32_t shades[4] = {-1, -1, -1, -1};
    LandCornerShades(10, 10, [](int, int, int8_t out[4]) { out[0] = out[1] = out[2] = out[3] = 7; }, shades);
    for (int s : shades) EXPECT_EQ(s, 5);
}

TEST_F(MapTest, LandAboveThePlayersHeadSwitchesTheUndergroundClipOnAndOff)
{
    fill(80, 80, 120, 120, kGrass, 0);
    setCell(100, 100, kGrass, 40);
    open();
    invalidateAllCalls = 0;
    standAt(100, 100, 20);
    EXPECT_TRUE(DrawManager::undergroundClip) << "land z 40 > 20 + 16";
    EXPECT_EQ(DrawManager::clipHeight, 36);
    MapManager::SetPosition(100, 100, 23, 0);
    EXPECT_EQ(DrawManager::clipHeight, 39);
    MapManager::SetPosition(100, 100, 24, 0);
    EXPECT_FALSE(DrawManager::undergroundClip) << "40 is not above 24 + 16";
    EXPECT_GT(invalidateAllCalls, 0);
}

TEST_F(MapTest, TheLineOfSightIsBlockedOnlyByObjectsWithTheMaskBetweenThePoints)
{
    fill(80, 80, 120, 120, kGrass, 0);
    item(0x0080, TileFlag::Blocks, 20);
    item(0x0081, 0, 20);
    open();
    standAt(100, 100, 0);
    NewStaticObj(0x0080)->AddToWorld(102, 100, 0);
    NewStaticObj(0x0081)->AddToWorld(100, 102, 0);
    EXPECT_EQ(MapManager::IsLineClear(100, 100, 0, 101, 100, 0, TileFlag::Blocks), 1) << "neighbours";
    EXPECT_EQ(MapManager::IsLineClear(101, 100, 0, 102, 100, 0, TileFlag::Blocks), 1) << "the wall is an end point";
    EXPECT_EQ(MapManager::IsLineClear(100, 100, 5, 104, 100, 5, TileFlag::Blocks), 0);
    EXPECT_EQ(MapManager::IsLineClear(100, 100, 25, 104, 100, 25, TileFlag::Blocks), 1) << "above the wall";
    EXPECT_EQ(MapManager::IsLineClear(100, 100, 5, 100, 104, 5, TileFlag::Blocks), 1) << "no flag in the mask";
    EXPECT_EQ(CObjectManager::GetObjectAtTile(102, 100, 19)->graphic, 0x0080);
    EXPECT_EQ(CObjectManager::GetObjectAtTile(102, 100, 20), nullptr);
    EXPECT_EQ(CObjectManager::GetSurfaceZ(102, 100), 20);
    EXPECT_EQ(CObjectManager::GetSurfaceZ(103, 100), 0);
}

TEST_F(MapTest, APositionOfMinusOneOnlyTakesTheAreaValue)
{
    open();
    standAt(100, 100, 5);
    MapManager::SetPosition(-1, 0, 0, 7);
    EXPECT_EQ(MapManager::mapX, 100);
    EXPECT_EQ(MapManager::mapZ, 5);
    EXPECT_EQ(MapManager::area, 7);
}

TEST_F(MapTest, ServerPositionsAcrossTheSeamArePlacedOnThePlayersSide)
{
    open();
    struct Case {
        int mapX, mapY, x, y, placedX, placedY;
    } cases[] = {
        {10, 100, 5115, 100, -5, 100},
        {5110, 100, 3, 100, 5123, 100},
        {100, 10, 100, 4090, 100, -6},
        {100, 4090, 100, 2, 100, 4098},
        {5200, 100, 5210, 100, 5210, 100},  // the east area has no seam
    };
    uint32_t serial = kItemSerialBit | 1;
    for (const Case& c : cases) {
        MapManager::mapX = c.mapX;
        MapManager::mapY = c.mapY;
        CDynamicObj* o = CObjectManager::HandleMove(serial++, 0x0EED, 0, 1, c.x, c.y, 0, 0, 0, 0);
        ASSERT_NE(o, nullptr) << c.x;
        EXPECT_EQ(o->locX, c.placedX) << c.mapX;
        EXPECT_EQ(o->locY, c.placedY) << c.mapY;
    }
}

}  // namespace
