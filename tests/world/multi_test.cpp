/*
 * Drives multi items through world script lines that create, move, change and delete them, and
 * checks the pieces built around each one. A graphic of 0x4000 + n picks multi n of the fixture:
 * the item itself takes the graphic of the first record, and the other visible records become
 * static pieces at the item's position plus their offsets. Each piece hangs in the item's own
 * linked list and in CObjectManager::multiList. A piece out of range stays in both but is marked
 * detached; UpdateMovement takes it out and puts it back, so the tests call it before they look at
 * that state.
 */
#include "map_fixture.h"

#include "world/scene/world_script.h"

namespace {

using worldtest::MapWorldTest;
namespace dg = datagen;

constexpr int kX = 1000, kY = 1000;
constexpr uint16_t kFloor = 0x0519, kWall = 0x0064, kRoof = 0x05A0;

class MultiTest : public MapWorldTest {
public:
    void SetUp() override
    {
        MapWorldTest::SetUp();
        item(kFloor, TileFlag::Surface, 0);
        item(kWall, TileFlag::Blocks, 15);
        item(kRoof, TileFlag::Roof, 3);
        // Multi 0: the floor as the item, a wall and a roof; a record without the visible flag.
        multis.push_back(dg::Item{0, dg::encodeMulti({{kFloor, 0, 0, 0, 1}, {kWall, -1, 0, 0, 1}, {kRoof, 0, 0, 15, 1},
                                                      {kWall, 2, 2, 0, 0}, {kWall, 0, -2, 0, 1}}),
                                  0});
        // Multi 1: only its first record is visible.
        multis.push_back(dg::Item{1, dg::encodeMulti({{kRoof, 0, 0, 0, 1}, {kWall, 1, 1, 0, 0}}), 0});
        // Multi 2: a piece 20 tiles east of the item.
        multis.push_back(dg::Item{2, dg::encodeMulti({{kFloor, 0, 0, 0, 1}, {kWall, 20, 0, 0, 1}}), 0});
        open();
        standAt(kX, kY, 0);
    }

    // Walks the item's list in its own order, so the comparisons also pin the order of the pieces
    // to that of the records. The item's multi must not be null.
    static std::vector<std::tuple<int, int, int, int>> pieces(const CDynamicObj* item)
    {
        std::vector<std::tuple<int, int, int, int>> out;
        for (const MultiData::Node* n = item->multi->first; n; n = n->next)
            out.emplace_back(n->piece->graphic, n->piece->locX, n->piece->locY, n->piece->locZ);
        return out;
    }
};

TEST_F(MultiTest, AMultiItemShowsItsFirstRecordAndPlacesItsVisiblePiecesAroundIt)
{
    RunWorldScriptText("item 0x40000100 0x4000 1002 1003 5\n");
    CDynamicObj* house = CObjectManager::FindObject(0x40000100);
    ASSERT_NE(house, nullptr);
    ASSERT_NE(house->multi, nullptr);
    EXPECT_EQ(house->graphic, kFloor);
    EXPECT_EQ(house->multi->extent, 2);
    EXPECT_TRUE(house->multi->placed);
    using T = std::tuple<int, int, int, int>;
    // The item stands at (1002, 1003, 5), so the roof's offset (0, 0, 15) gives z 20 and the last
    // wall's (0, -2, 0) gives y 1001. The floor is missing because the item shows it, and the
    // record at (2, 2) because its visible flag is 0.
    EXPECT_EQ(pieces(house), (std::vector<T>{{kWall, 1001, 1003, 5}, {kRoof, 1002, 1003, 20}, {kWall, 1002, 1001, 5}}));
    EXPECT_EQ(CObjectManager::multiList.count(), 3);
    for (const MultiData::Node* n = house->multi->first; n; n = n->next) {
        EXPECT_TRUE(n->piece->IsMultiComponent());
        EXPECT_FALSE(n->piece->IsDynamic());
        EXPECT_EQ(n->piece->inList, 1);
    }

    // One tile east moves every piece one tile east; the same message again changes nothing.
    RunWorldScriptText("item 0x40000100 0x4000 1003 1003 5\n");
    EXPECT_EQ(pieces(house), (std::vector<T>{{kWall, 1002, 1003, 5}, {kRoof, 1003, 1003, 20}, {kWall, 1003, 1001, 5}}));
    // Emptied after the move, so that whatever is found below can come from the repeated message
    // alone.
    dirty.clear();
    RunWorldScriptText("item 0x40000100 0x4000 1003 1003 5\n");
    EXPECT_TRUE(dirty.empty()) << "nothing was re-filed";
    EXPECT_TRUE(ringConsistent());

    // Another multi: the pieces of the first go.
    RunWorldScriptText("item 0x40000100 0x4001 1003 1003 5\n");
    EXPECT_EQ(house->graphic, kRoof);
    EXPECT_EQ(house->multi->PieceCount(), 0) << "only its first record is visible";
    EXPECT_EQ(CObjectManager::multiList.count(), 0);

    // The item's release takes its pieces.
    RunWorldScriptText("item 0x40000100 0x4000 1003 1003 5\ndelete 0x40000100\n");
    EXPECT_EQ(CObjectManager::multiList.count(), 0);
    // The first wall stood here, one tile west of the item.
    EXPECT_EQ(staticsAt(1002, 1003).size(), 0u);
}

TEST_F(MultiTest, PiecesOutOfRangeLeaveTheWorldWhileTheExtentKeepsTheItemAndComeBackNearby)
{
    RunWorldScriptText("item 0x40000200 0x4002 1010 1000 0\n");
    CDynamicObj* item = CObjectManager::FindObject(0x40000200);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->multi->extent, 20);
    CObj* far = item->multi->first->piece;
    // The item's x of 1010 plus the record's offset of 20.
    EXPECT_EQ(far->locX, 1030);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(CObjectManager::FindObject(0x40000200), item) << "in range: 10 <= 18 + 20";
    EXPECT_TRUE(far->detached) << "30 tiles away";
    EXPECT_EQ(far->inList, 0);
    // The statics window leaves pieces alone.
    MapManager::SetPosition(kX + 1, kY, 0, 0);
    // Detached pieces must stay listed, since the list is what lets a later update find them
    // again.
    EXPECT_TRUE(CObjectManager::multiList.contains(far));
    // From x 1020 the piece at 1030 is only 10 tiles away, so the next update files it again.
    MapManager::SetPosition(1020, kY, 0, 0);
    CObjectManager::UpdateMovement();
    EXPECT_FALSE(far->detached);
    EXPECT_EQ(far->inList, 1);
    EXPECT_EQ(far->locX, 1030);
}

TEST_F(MultiTest, LeavingTheWorldReleasesEveryPieceAlsoThoseOutOfRange)
{
    RunWorldScriptText("item 0x40000200 0x4002 1010 1000 0\nitem 0x40000100 0x4000 1002 1003 0\n");
    CObjectManager::UpdateMovement();  // the far piece leaves the world
    // Counted after the far piece was detached, which shows that detaching alone does not free it:
    // the 4 below are that piece and the three of multi 0.
    ObjPoolCounts before = staticPoolCounts();
    CObjectManager::DeleteAllButPlayer();
    EXPECT_EQ(CObjectManager::multiList.count(), 0) << "no piece waits to come back";
    EXPECT_EQ(CObjectManager::worldList.count(), 0);
    EXPECT_EQ(staticPoolCounts().free, before.free + 4) << "every piece joins the static pool's free list";
    // Coming back into the world: no ghost building.
    MapManager::mapX = 1030;
    CObjectManager::UpdateMovement();
    EXPECT_EQ(CObjectManager::worldList.count(), 0);
}

TEST_F(MultiTest, AMissingMultiLeavesAPlainItemAndRecordsAreSwappedFromNetworkOrder)
{
    RunWorldScriptText("item 0x40000300 0x4009 1001 1001 0\n");
    CDynamicObj* plain = CObjectManager::FindObject(0x40000300);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->multi, nullptr);
    EXPECT_EQ(plain->locX, 1001);

    // Two records of 12 bytes and one byte over. Each byte holds its position counted from 1, so a
    // decoded value names the bytes it came from: the second record starts at byte 13 (0x0D) and
    // its flags are bytes 21 to 24 (0x15 to 0x18).
    uint8_t network[25];
    for (int i = 0; i < 25; ++i) network[i] = static_cast<uint8_t>(i + 1);
    std::unique_ptr<uint8_t[]> host = MdoreDanager::SwapRecords(network, sizeof network);
    MultiComponent a = decodeMultiComponent(host.get(), 0), b = decodeMultiComponent(host.get(), 1);
    EXPECT_EQ(a.itemId, 0x0102);
    EXPECT_EQ(a.x, 0x0304);
    EXPECT_EQ(a.z, 0x0708);
    EXPECT_EQ(a.flags, 0x090A0B0Cu);
    EXPECT_EQ(b.itemId, 0x0D0E);
    EXPECT_EQ(b.flags, 0x15161718u);
    EXPECT_EQ(host[24], 25) << "the byte after the last whole record stays as it is";
}

}  // namespace
