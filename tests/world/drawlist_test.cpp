/*
 * Drives the draw list and its 64 x 64 ring of cells through real land tiles, statics, items,
 * mobiles and corpses, and checks where each one is filed, in what order, and what leaves again. A
 * world coordinate reaches its ring cell by its low six bits, so places 64 apart share a cell, and
 * the purge tests depend on that. Objects enter through AddToWorld or AddToDrawList, cell() then
 * reads the ring back, and ringConsistent() checks its links. Tile data, sprite bounds and step
 * frames must be set before an object is filed, because its sort priority, bounds and cell follow
 * from them. The later tests move the 64-cell window and watch which objects are released.
 */
#include "world_fixture.h"

#include "world/model/landtile.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace {

using worldtest::WorldTest;

class DrawListTest : public WorldTest {};

constexpr int kX = 100, kY = 200;

// ---- the cell order

TEST_F(DrawListTest, CellOrderKeepsTheDiamondAroundThePlayerPaintedBackToFront)
{
    // Each entry packs a cell of the 64 x 64 window as row * 64 + column, so `& 63` gives back the
    // column and `>> 6` the row. The player sits at row 32, column 32, which is entry 2080.
    std::span<const int16_t> order = DrawMapThingie::cellOrder();
    ASSERT_EQ(order.size(), 1977u);
    std::set<int> seen(order.begin(), order.end());
    EXPECT_EQ(seen.size(), order.size()) << "every cell once";
    EXPECT_TRUE(seen.count(32 * 64 + 32)) << "the player's cell";
    EXPECT_EQ(order.front(), 30 * 64 + 1);  // row sum 31, leftmost
    EXPECT_EQ(order.back(), 34 * 64 + 63);  // row sum 97, rightmost
    // The four corners lie far outside the diamond. 15 * 64 + 15 has row sum 30 and 49 * 64 + 49
    // has 98, one short of the first sum, 31, and one past the last, 97. 32 * 64 + 1 and 1 * 64 +
    // 32 both have row sum 33, which is in range, so they show that the order is also bounded
    // sideways.
    for (int excluded : {0, 63, 63 * 64, 63 * 64 + 63, 32 * 64 + 1, 1 * 64 + 32, 15 * 64 + 15, 49 * 64 + 49})
        EXPECT_FALSE(seen.count(excluded)) << excluded;
    for (size_t i = 1; i < order.size(); ++i) {
        int ax = order[i - 1] & 63, ay = order[i - 1] >> 6, bx = order[i] & 63, by = order[i] >> 6;
        // Painting runs by ascending row sum and, within one sum, from left to right. Both
        // comparisons are strict, so a repeated cell would fail here too.
        ASSERT_TRUE(ax + ay < bx + by || (ax + ay == bx + by && ax < bx)) << i;
    }
}

// ---- sort keys and cells per class

struct KeyCase {
    const char* what;
    // A factory rather than a finished object, so each case creates and files its item only when
    // its turn comes and finds the cell empty.
    std::function<CDrawItem*()> make;
    int priority;
    int dx, dy;  // the cell relative to (kX, kY)
};

TEST_F(DrawListTest, EachClassTakesItsPriorityAndItsCell)
{
    // The tile data must be in place before the factories run, as the priorities come from it. The
    // expected values start from z, lose 1 for a background tile and gain 1 for any height above
    // zero: tile 12 at z 0 gives 0 - 1 + 1 = 0, and tile 13 at z 7 gives 8, not 10. Flat land
    // takes z - 1, mobiles and corpses z + 1.
    tile(10) = {};
    tile(11).flags = TileFlag::Background;
    tile(12).flags = TileFlag::Background;
    tile(12).height = 5;
    tile(13).height = 3;
    tile(14).height = 2;
    tile(15).flags = TileFlag::Container;
    // A stretched tile is ranked by its top less 1. Corners 1 and 3 are both 10 here, while 0 and
    // 2 differ by 20, so the level diagonal sets the top: 10 - 1 = 9. The valley reaches the same
    // 9 through its other diagonal.
    const int8_t ridge[4] = {0, 10, 20, 10};  // split along z1-z3: top (10 + 10) / 2
    const int8_t valley[4] = {10, 0, 10, 20};  // split along z0-z2: top (10 + 10) / 2
    auto placed = [](CObj* o, int z) {
        o->AddToWorld(kX, kY, z);
        return o;
    };
    std::vector<KeyCase> cases = {
        {"draw item", [] { auto* d = new CDrawItem; d->locX = kX; d->locY = kY; d->locZ = 7; d->AddToDrawList(); return d; }, 7, 0, 0},
        {"land", [] { auto* t = NewLandTile(3, kX, kY, 0); t->AddToDrawList(); return t; }, -1, 0, 0},
        {"land high", [] { auto* t = NewLandTile(3, kX, kY, 40); t->AddToDrawList(); return t; }, 39, 0, 0},
        {"stretched ridge", [&] { auto* t = NewStretchedLandTile(3, kX, kY, 0, ridge); t->AddToDrawList(); return t; }, 9, 0, 0},
        {"stretched valley", [&] { auto* t = NewStretchedLandTile(3, kX, kY, 0, valley); t->AddToDrawList(); return t; }, 9, 0, 0},
        {"static flat", [&] { return placed(NewStaticObj(10), 5); }, 5, 0, 0},
        {"static background", [&] { return placed(NewStaticObj(11), 0); }, -1, 0, 0},
        {"static background tall", [&] { return placed(NewStaticObj(12), 0); }, 0, 0, 0},
        {"static tall", [&] { return placed(NewStaticObj(13), 7); }, 8, 0, 0},
        {"item", [&] { return placed(NewDynamicObj(0x40000001, 14, 0), 0); }, 1, 0, 0},
        {"container", [&] { return placed(new CContainerObj(0x40000002, 15, 0, true), 3); }, 3, 0, 0},
        {"multi piece", [&] {
             CObj* piece = new CObj;
             piece->InitStatic(13);
             piece->SetMultiComponent(true);
             // The piece is put on the multi list by hand, since it is built here directly rather
             // than by a factory such as NewStaticObj.
             CObjectManager::multiList.pushFront(piece);
             return placed(piece, 0);
         }, 1, 0, 0},
        {"corpse", [&] { return placed(new CCorpse(0x40000003, 8198), 4); }, 5, 0, 0},
        {"mobile", [&] { return placed(new CMobile(5, 400, 0), 4); }, 5, 0, 0},
        {"player", [&] {
             CObjectManager::player = new CPlayerMobile(7, 400, 0);
             return placed(CObjectManager::player, 0);
         }, 1, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawItem* item = c.make();
        ASSERT_TRUE(item->inList);
        EXPECT_EQ(item->priority, c.priority);
        EXPECT_EQ(item->diagonal, kX + kY);
        // x - y is -100 for this cell, and the key adds mapWidth to it. Together with diagonal
        // (300) it identifies the item's place on the two screen axes.
        EXPECT_EQ(item->columnKey, kX - kY + mapWidth);
        std::vector<CDrawItem*> in = cell(kX + c.dx, kY + c.dy);
        EXPECT_NE(std::find(in.begin(), in.end(), item), in.end());
        item->Release();
        // Releasing a listed item must also unlink it. The next case relies on this, as it files
        // into the same cell.
        EXPECT_TRUE(cell(kX + c.dx, kY + c.dy).empty());
        if (item == CObjectManager::player) CObjectManager::player = nullptr;
    }
}

TEST_F(DrawListTest, EqualPrioritiesPutLandFirstAndOtherwiseKeepTheOrderOfInsertion)
{
    tile(11).flags = TileFlag::Background;  // priority z - 1, as a flat land tile
    CObj* first = NewStaticObj(11);
    first->AddToWorld(kX, kY, 0);
    CLandTile* land = NewLandTile(3, kX, kY, 0);
    land->AddToDrawList();
    CObj* second = NewStaticObj(11);
    second->AddToWorld(kX, kY, 0);
    CLandTile* land2 = NewLandTile(3, kX, kY, 0);
    land2->AddToDrawList();
    // All four have priority -1. land2 is inserted last, yet it passes both statics and stops
    // behind the first land tile: land goes ahead of other items of equal priority but keeps
    // insertion order among its own kind.
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{land, land2, first, second}));
    // A mobile files by priority alone: after everything of its priority or less.
    CMobile* m = new CMobile(9, 400, 0);
    m->AddToWorld(kX, kY, -2);  // priority -1
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{land, land2, first, second, m}));
}

// ---- the ring stays sorted

TEST_F(DrawListTest, RandomInsertionsAndRemovalsKeepEveryCellSortedAndLinked)
{
    // The fixed seed repeats the same sequence on each run, so the step number printed by a
    // failure is enough to reproduce it.
    std::mt19937 rng(1234);
    tile(20).height = 4;
    tile(21).flags = TileFlag::Background;
    std::vector<CDrawItem*> live;
    for (int step = 0; step < 3000; ++step) {
        int kind = static_cast<int>(rng() % 4);
        // Nine cells and seven heights keep the items crowded, which makes equal priorities common
        // and so exercises the tie rules. Kinds 1 and 3 rank at z + 1, kinds 0 and 2 at z - 1.
        int x = 40 + static_cast<int>(rng() % 3), y = 40 + static_cast<int>(rng() % 3);
        int z = static_cast<int>(rng() % 7) - 3;
        // Once something is live, about a third of the steps work on an existing item, and half of
        // those file it again instead of releasing it. A re-filed item goes behind its equals, so
        // its place within the cell may change.
        if (!live.empty() && rng() % 3 == 0) {
            size_t i = rng() % live.size();
            if (rng() % 2 == 0) {
                live[i]->RemoveFromDrawList();
                live[i]->AddToDrawList();  // re-filed
                continue;
            }
            live[i]->Release();
            live.erase(live.begin() + static_cast<long>(i));
        } else if (kind == 0) {
            CLandTile* t = NewLandTile(3, x, y, z);
            t->AddToDrawList();
            live.push_back(t);
        } else if (kind == 3) {
            // step + 1 gives each mobile a serial that is unique in this run and never zero.
            auto* m = new CMobile(static_cast<uint32_t>(step + 1), 400, 0);
            m->AddToWorld(x, y, z);
            live.push_back(m);
        } else {
            CObj* o = NewStaticObj(kind == 1 ? 20 : 21);
            o->AddToWorld(x, y, z);
            live.push_back(o);
        }
        ASSERT_TRUE(ringConsistent()) << step;
        for (int cy = 40; cy < 43; ++cy) {
            for (int cx = 40; cx < 43; ++cx) {
                std::vector<CDrawItem*> in = cell(cx, cy);
                // Comparing neighbours is enough: if no pair is out of order, the whole cell is
                // sorted. The second check rejects land directly after a non-land item of equal
                // priority, so in each run of equals the land tiles come first.
                for (size_t i = 1; i < in.size(); ++i) {
                    ASSERT_LE(in[i - 1]->priority, in[i]->priority) << step;
                    if (in[i - 1]->priority == in[i]->priority) {
                        ASSERT_FALSE(in[i]->IsLand() && !in[i - 1]->IsLand()) << step;
                    }
                }
            }
        }
    }
    size_t listed = 0;
    for (int cy = 40; cy < 43; ++cy)
        for (int cx = 40; cx < 43; ++cx) listed += cell(cx, cy).size();
    // Catches items lost from the ring or linked twice, which the pairwise order checks could
    // miss.
    EXPECT_EQ(listed, live.size());
    for (CDrawItem* p : live)
        if (p->IsLand()) p->Release();
}

// ---- bounds, band shift and bands

TEST_F(DrawListTest, ACorpseReachingBelowItsGroundLineGetsABandPerFortyFourRows)
{
    // The hook stands in for the sprite's real bounds: sx is the screen x of the ground point and
    // gy the ground line. The rectangle reaches 90 rows below that line, and only that part is cut
    // into bands.
    worldHooks().spriteBounds = [](const CContainerObj&, int32_t sx, int32_t gy, Rect& r) {
        r = Rect{sx - 20, gy - 60, sx + 20, gy + 90};
        return true;
    };
    auto* corpse = new CCorpse(0x40000010, 8198);
    corpse->AddToWorld(kX, kY, 0);
    int32_t ground = worldPixel(kX, kY, 0).y + 20;
    EXPECT_EQ(corpse->groundLine, ground);
    EXPECT_EQ(corpse->bandShift, 0);
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{corpse}));
    // The 90 rows split into 44 + 44 + 2, so the last band is cut short at the sprite's bottom.
    // Band g is filed g cells further along both x and y, which paints it after the ground in
    // front of the corpse.
    const int32_t rows[3][2] = {{ground, ground + 44}, {ground + 44, ground + 88}, {ground + 88, ground + 90}};
    for (int g = 1; g <= 3; ++g) {
        std::vector<CDrawItem*> in = cell(kX + g, kY + g);
        ASSERT_EQ(in.size(), 1u) << g;
        ASSERT_TRUE(in[0]->IsBigMobComponent());
        auto* band = static_cast<CBigMobComponent*>(in[0]);
        EXPECT_EQ(band->owner, corpse);
        EXPECT_EQ(band->bandTop, rows[g - 1][0]);
        EXPECT_EQ(band->bandBottom, rows[g - 1][1]);
        EXPECT_EQ(band->priority, corpse->priority);
        EXPECT_EQ(band->left, corpse->left);
    }
    EXPECT_TRUE(cell(kX + 4, kY + 4).empty());
    corpse->Release();
    // The bands belong to the corpse: releasing it must empty their cells as well as its own.
    for (int g = 0; g <= 3; ++g) EXPECT_TRUE(cell(kX + g, kY + g).empty()) << g;
}

TEST_F(DrawListTest, AWideMobileIsFiledAlongItsDiagonalByItsBandShiftAndFoundThereOnRemoval)
{
    worldHooks().spriteBounds = [](const CContainerObj&, int32_t sx, int32_t gy, Rect& r) {
        // A width term of 100 holds two whole steps of 44, hence the shift of 2. The corpse above,
        // with 20 + 22 = 42, stays at 0. The rectangle ends at the ground line, so no bands
        // appear.
        r = Rect{sx - 30, gy - 80, sx + 78, gy};  // right - sx + 22 = 100
        return true;
    };
    auto* m = new CMobile(3, 400, 0);
    m->AddToWorld(kX, kY, 0);
    EXPECT_EQ(m->bandShift, 2);
    EXPECT_TRUE(cell(kX, kY).empty());
    // The shift adds to x what it takes from y, so x + y stays 300 and the mobile keeps its place
    // in the back-to-front order.
    EXPECT_EQ(cell(kX + 2, kY - 2), (std::vector<CDrawItem*>{m}));
    m->RemoveFromDrawList();
    EXPECT_TRUE(cell(kX + 2, kY - 2).empty());
    // Removal works the cell out again, shift included. A wrong cell would still be repaired by
    // the full scan, but that scan logs this message, so its absence shows the direct lookup
    // succeeded.
    EXPECT_EQ(log().find("code would have asserted"), std::string::npos);
    delete m;
}

TEST_F(DrawListTest, AMobileWithoutSpriteTakesPointBoundsAtItsGroundPoint)
{
    auto* m = new CMobile(3, 400, 0);
    m->pixelOffsetX = 5;
    m->pixelOffsetY = 7;
    m->AddToWorld(kX, kY, 2);
    WorldPixel g = worldPixel(kX, kY, 2);
    // Without a sprite the bounds shrink to a point, with left equal to right. The pixel offsets
    // (5, 7) move that point, but groundLine ignores them and stays at g.y + 20.
    EXPECT_EQ(m->left, g.x + 1 - 5);
    EXPECT_EQ(m->right, g.x + 1 - 5);
    EXPECT_EQ(m->top, g.y + 20 - 7);
    EXPECT_EQ(m->groundLine, g.y + 20);
    EXPECT_EQ(m->bandShift, 0);
}

struct StepCase {
    int direction;
    int dx, dy;
};

TEST_F(DrawListTest, ASteppingMobileIsFiledInTheCellItMovesThrough)
{
    // The direction is read from lightByte. The offsets are never negative, so while stepping the
    // mobile is filed in its own cell or in one painted later, never in an earlier one where
    // ground drawn afterwards could cover it.
    const StepCase mobileCases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 1}};
    for (const StepCase& c : mobileCases) {
        SCOPED_TRACE(c.direction);
        auto* m = new CMobile(3, 400, 0);
        m->lightByte = static_cast<uint8_t>(c.direction);
        m->stepFramesLeft = 2;
        m->AddToWorld(kX, kY, 0);
        EXPECT_EQ(cell(kX + c.dx, kY + c.dy), (std::vector<CDrawItem*>{m}));
        // stepFramesLeft must still be 2 here, because removal derives the cell from the current
        // step state. It is cleared only once the mobile is out of the list.
        m->RemoveFromDrawList();
        EXPECT_TRUE(cell(kX + c.dx, kY + c.dy).empty());
        m->stepFramesLeft = 0;
        m->AddToDrawList();
        EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{m}));
        m->Release();
    }
    int playerFrames = 0;
    worldHooks().playerStepFrames = [&] { return playerFrames; };
    // The player's table is the mobiles' turned by half a circle: direction 3 gives (1, 1) here,
    // as direction 7 does above. Its frame count comes from the hook, not from stepFramesLeft, and
    // it too may drop to 0 only after the removal.
    const StepCase playerCases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 0}, {7, 0, 0}};
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CPlayerMobile* p = CObjectManager::player;
    for (const StepCase& c : playerCases) {
        SCOPED_TRACE(c.direction);
        p->lightByte = static_cast<uint8_t>(c.direction);
        playerFrames = 3;
        p->AddToWorld(kX, kY, 0);
        EXPECT_EQ(cell(kX + c.dx, kY + c.dy), (std::vector<CDrawItem*>{p}));
        p->RemoveFromWorld();
        EXPECT_TRUE(cell(kX + c.dx, kY + c.dy).empty());
        playerFrames = 0;
    }
}

TEST_F(DrawListTest, AHeadFiledElsewhereIsFoundByTheFullScanAndReported)
{
    auto* m = new CMobile(3, 400, 0);
    m->AddToWorld(kX, kY, 0);
    CLandTile* land = NewLandTile(3, kX, kY, 10);  // sorts after the mobile: the mobile stays the head
    land->AddToDrawList();
    m->lightByte = 0;
    // Changing the step state while the mobile is listed breaks the rule that removal must see the
    // state used for filing. The lookup goes to (kX, kY + 1) and misses, so the full scan has to
    // find the mobile, log it and leave the land tile as the new head.
    m->stepFramesLeft = 1;  // now it names cell (x, y + 1)
    m->RemoveFromDrawList();
    EXPECT_NE(log().find("CMobile::RemoveFromDrawList(): code would have asserted"), std::string::npos);
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{land}));
    EXPECT_FALSE(m->inList);
    EXPECT_TRUE(ringConsistent());
    m->stepFramesLeft = 0;
}

// ---- dirty rectangles

TEST_F(DrawListTest, InsertionAndRemovalReportTheBoundsMinusTheViewScroll)
{
    DrawManager::scrollX = 1000;
    DrawManager::scrollY = 300;
    CLandTile* land = NewLandTile(3, kX, kY, 5);
    land->AddToDrawList();
    WorldPixel g = worldPixel(kX, kY, 5);
    // A flat land tile covers 44 x 44 pixels, centred on the projected x and hanging down from the
    // projected y. Subtracting the scroll turns world pixels into view pixels.
    Rect expected{g.x - 22 - 1000, g.y - 300, g.x + 22 - 1000, g.y + 44 - 300};
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0].left, expected.left);
    EXPECT_EQ(dirty[0].top, expected.top);
    EXPECT_EQ(dirty[0].right, expected.right);
    EXPECT_EQ(dirty[0].bottom, expected.bottom);
    land->RemoveFromDrawList();
    ASSERT_EQ(dirty.size(), 2u);
    EXPECT_EQ(dirty[1].left, expected.left);
    land->Invalidate();  // not listed: nothing
    EXPECT_EQ(dirty.size(), 2u);
    // Under the underground clip a land tile above the clip is hidden and reports nothing.
    DrawManager::undergroundClip = true;
    // The tile lies at z 5, above the clip height of 0, so filing it changes nothing visible and
    // the count stays at 2.
    DrawManager::clipHeight = 0;
    land->AddToDrawList();
    EXPECT_EQ(dirty.size(), 2u);
    DrawManager::undergroundClip = false;
    land->Release();
}

TEST_F(DrawListTest, InvalidateLandGraphicDirtiesOnlyTheTilesOfThatGraphic)
{
    NewLandTile(3, kX, kY, 0)->AddToDrawList();
    NewLandTile(0x8003, kX + 1, kY, 0)->AddToDrawList();  // the same graphic in its low 15 bits
    NewLandTile(4, kX + 2, kY, 0)->AddToDrawList();
    // Drops the reports made by the three insertions, so that only those of InvalidateLandGraphic
    // are counted.
    dirty.clear();
    DrawManager::InvalidateLandGraphic(3);
    EXPECT_EQ(dirty.size(), 2u);
}

TEST_F(DrawListTest, RefreshGraphicRefilesTheObjectsOfAGraphicAfterTheirTileDataChanged)
{
    CObj* a = NewStaticObj(30);
    a->AddToWorld(kX, kY, 0);
    CObj* b = NewStaticObj(31);
    b->AddToWorld(kX, kY, 0);
    CObj* c = NewStaticObj(30);
    c->AddToWorld(kX + 5, kY, 0);
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{a, b}));
    tile(30).height = 10;  // priority 0 becomes 1
    // Changing tile data does not move items already filed. The refresh files both objects of
    // graphic 30 again, wherever they are: a rises to priority 1 and passes b, while b is left
    // alone.
    DrawManager::RefreshGraphic(30);
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{b, a}));
    EXPECT_EQ(a->priority, 1);
    EXPECT_EQ(c->priority, 1);
    EXPECT_EQ(b->priority, 0);
}

// ---- purge and recentring

TEST_F(DrawListTest, PurgingACellReleasesLandAndDynamicItemsKeepsStaticsAndPutsThePlayerBack)
{
    std::set<CObj*> gone;
    watch([&](CObj& o) { gone.insert(&o); });
    CLandTile* land = NewLandTile(3, kX, kY, 0);
    land->AddToDrawList();
    CObj* stat = NewStaticObj(40);
    stat->AddToWorld(kX, kY, 0);
    CDynamicObj* item = NewDynamicObj(0x40000020, 41, 0);
    item->AddToWorld(kX, kY, 0);
    auto* mob = new CMobile(20, 400, 0);
    mob->AddToWorld(kX, kY, 0);
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CObjectManager::player->AddToWorld(kX, kY, 0);
    // The land tile's release is read from the pool's count, while the world objects are followed
    // through the watch callback. The pointers in gone serve only as keys and are not
    // dereferenced.
    int landInUse = landTilePoolCounts().inUse;
    DrawMapThingie::PurgeCell(kX, kY);
    EXPECT_EQ(landTilePoolCounts().inUse, landInUse - 1);
    EXPECT_TRUE(gone.count(item));
    EXPECT_TRUE(gone.count(mob));
    EXPECT_FALSE(gone.count(stat));
    EXPECT_FALSE(gone.count(CObjectManager::player));
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{stat, CObjectManager::player}));
    EXPECT_GE(invalidateAllCalls, 1);
    EXPECT_TRUE(ringConsistent());
}

TEST_F(DrawListTest, APurgedMobileWithBandsTakesThemAlongFromEveryCell)
{
    worldHooks().spriteBounds = [](const CContainerObj&, int32_t sx, int32_t gy, Rect& r) {
        r = Rect{sx - 20, gy - 60, sx + 20, gy + 100};
        return true;
    };
    auto* monster = new CMobile(20, 200, 0);  // below 400: bands
    monster->AddToWorld(kX, kY, 0);
    EXPECT_EQ(cell(kX + 3, kY + 3).size(), 1u);
    // Purging the cell of the middle band first leaves the owner with bands in cells 1 and 3 only.
    // Its own purge must then find those two through a list that has already lost a member.
    DrawMapThingie::PurgeCell(kX + 2, kY + 2);  // one band goes
    EXPECT_TRUE(cell(kX + 2, kY + 2).empty());
    DrawMapThingie::PurgeCell(kX, kY);  // the owner goes, and its remaining bands with it
    for (int g = 0; g <= 3; ++g) EXPECT_TRUE(cell(kX + g, kY + g).empty()) << g;
    EXPECT_TRUE(ringConsistent());
}

TEST_F(DrawListTest, ThePurgedPlayerComesBackWithFreshBandsOnly)
{
    worldHooks().spriteBounds = [](const CContainerObj&, int32_t sx, int32_t gy, Rect& r) {
        r = Rect{sx - 20, gy - 60, sx + 20, gy + 50};
        return true;
    };
    CObjectManager::player = new CPlayerMobile(1, 200, 0);
    CObjectManager::player->AddToWorld(kX, kY, 0);
    ASSERT_EQ(cell(kX + 2, kY + 2).size(), 1u);
    DrawMapThingie::PurgeCell(kX, kY);
    EXPECT_EQ(cell(kX, kY), (std::vector<CDrawItem*>{CObjectManager::player}));
    EXPECT_EQ(cell(kX + 1, kY + 1).size(), 1u);
    EXPECT_EQ(cell(kX + 2, kY + 2).size(), 1u);
    // The 50 rows below the ground line make two bands, 44 + 6. The cells alone would not show old
    // bands still chained to the player, so the owner's list is counted as well.
    int bands = 0;
    for (CBigMobComponent* b = CObjectManager::player->bigMobComponents; b; b = b->nextMobComp) ++bands;
    EXPECT_EQ(bands, 2);
}

// Items at columns and rows of the window, to see which cells a recentring purges.
class RecentreTest : public DrawListTest {
public:
    std::map<std::pair<int, int>, CDynamicObj*> items;
    std::set<CObj*> gone;

    void SetUp() override
    {
        DrawListTest::SetUp();
        watch([this](CObj& o) { gone.insert(&o); });
    }
    // The serial comes from the map's size, so each call needs a new coordinate pair. A repeated
    // pair would replace its entry without growing the map, and the next call would reuse a
    // serial.
    CDynamicObj* put(int x, int y)
    {
        CDynamicObj* o = NewDynamicObj(0x40000000u + static_cast<uint32_t>(items.size()) + 1, 50, 0);
        o->AddToWorld(x, y, 0);
        items[{x, y}] = o;
        return o;
    }
    // Asks by the coordinates given to put(); at() throws for a pair that was never placed.
    bool purged(int x, int y) { return gone.count(items.at({x, y})) != 0; }
};

TEST_F(RecentreTest, TheFirstRecentringPurgesEverythingAndStoresTheCorner)
{
    put(5, 5);
    put(100, 100);
    // The window's corner is the centre less 32, here 100 - 32 = 68, and its ring base is 68 & 63
    // = 4. No earlier corner exists to compare with, so the whole ring is purged.
    DrawMapThingie::Recentre(100, 100);
    EXPECT_TRUE(purged(5, 5));
    EXPECT_TRUE(purged(100, 100));
    EXPECT_EQ(DrawMapThingie::lastX, 68);
    EXPECT_EQ(DrawMapThingie::lastY, 68);
    EXPECT_EQ(DrawMapThingie::baseX, 68 & 63);
    DrawMapThingie::Recentre(100, 100);  // unchanged: nothing
}

TEST_F(RecentreTest, AOneCellMoveEastPurgesTheColumnThatLeftTheWindow)
{
    DrawMapThingie::Recentre(100, 100);  // corner 68, 68: column 68 & 63 = 4
    put(68, 80);
    put(132, 90);  // the same ring column
    put(69, 80);
    put(90, 68);
    // The window moves from columns 68..131 to 69..132. Column 132 takes over ring column 4 from
    // column 68, so that ring column must be emptied first. The purge goes by ring cell, not map
    // position, which is why the item at 132 goes too.
    DrawMapThingie::Recentre(101, 100);
    EXPECT_TRUE(purged(68, 80));
    EXPECT_TRUE(purged(132, 90));
    EXPECT_FALSE(purged(69, 80));
    EXPECT_FALSE(purged(90, 68));
    EXPECT_EQ(DrawMapThingie::baseX, 69 & 63);
}

TEST_F(RecentreTest, MovesNorthAndWestPurgeTheRowsAndColumnsOnTheFarSide)
{
    DrawMapThingie::Recentre(100, 100);  // corner 68, 68
    put(70, 131);  // row 131: the window's last row (68 + 63)
    put(70, 130);
    put(131, 70);  // column 131
    put(130, 70);
    DrawMapThingie::Recentre(99, 99);  // corner 67, 67: row and column 131 leave (as 67 & 63 = 131 & 63)
    EXPECT_TRUE(purged(70, 131));
    EXPECT_TRUE(purged(131, 70));
    EXPECT_FALSE(purged(70, 130));
    EXPECT_FALSE(purged(130, 70));
}

TEST_F(RecentreTest, AJumpOfSixtyFourCellsPurgesTheWholeRingAndThePlayerSurvives)
{
    DrawMapThingie::Recentre(100, 100);
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CObjectManager::player->AddToWorld(120, 120, 0);
    put(80, 80);
    put(120, 121);
    // The corner goes from 68 to 132, and both give ring column 4. The move therefore shows only
    // in the full corner, not in baseX, and a distance of 64 leaves no column of the old window in
    // use.
    DrawMapThingie::Recentre(164, 100);
    EXPECT_TRUE(purged(80, 80));
    EXPECT_TRUE(purged(120, 121));
    EXPECT_FALSE(gone.count(CObjectManager::player));
    EXPECT_TRUE(CObjectManager::player->inList);
    EXPECT_EQ(cell(120, 120), (std::vector<CDrawItem*>{CObjectManager::player}));
}

TEST_F(RecentreTest, AStepAcrossTheWrapSeamCountsAsOneCell)
{
    DrawMapThingie::Recentre(5119, 2000);  // corner 5087: ring column 31
    put(5087, 1990);
    put(5088, 1990);
    // 5088 and -32 name the same column on a map 5120 wide, and both have 32 as their low six
    // bits. The corner is stored unwrapped as -32, so the step has to be measured around the seam;
    // a plain difference of 5119 would purge the whole ring, including the item at 5088.
    DrawMapThingie::Recentre(0, 2000);  // corner -32, one cell east of 5087 across the seam
    EXPECT_TRUE(purged(5087, 1990));
    EXPECT_FALSE(purged(5088, 1990));
    EXPECT_EQ(DrawMapThingie::lastX, -32);
    EXPECT_EQ(DrawMapThingie::baseX, (-32) & 63);
}

TEST_F(DrawListTest, GetLastInCellAnswersTheTopmostPaintedItem)
{
    EXPECT_EQ(DrawMapThingie::GetLastInCell(kX, kY), nullptr);
    CLandTile* land = NewLandTile(3, kX, kY, 0);
    land->AddToDrawList();
    CObj* stat = NewStaticObj(60);
    stat->AddToWorld(kX + 64, kY, 0);  // the same ring cell
    // The static has priority 0 against the land's -1, so it is last in the cell and painted on
    // top. The answer comes from the ring cell alone: any coordinates with the same low six bits
    // get the same item, and an empty cell gives null.
    EXPECT_EQ(DrawMapThingie::GetLastInCell(kX, kY), stat);
    EXPECT_EQ(DrawMapThingie::GetLastInCell(kX + 128, kY - 64), stat);
}

}  // namespace
