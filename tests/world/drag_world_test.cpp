// The world's part of a drop on the ground: within three tiles of the player, and the height the
// item lands at (land, a surface, an impassable item on the way).
#include "world_fixture.h"

#include "world/scene/drag_world.h"

namespace {

using worldtest::WorldTest;

// A land stand-in at a cell.
class Land : public CDrawItem {
public:
    bool IsLand() const override { return true; }
};

class DragWorld : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CObjectManager::player = new CPlayerMobile(0x11, 400, 0);
        CObjectManager::player->locX = 1000;
        CObjectManager::player->locY = 1000;
        tile(1).flags = dragflag::Surface;
        tile(1).height = 6;
        tile(2).flags = dragflag::Impassable;
        tile(3).flags = 0;
    }
    static CDynamicObj* item(int graphic, int x, int y, int z)
    {
        CDynamicObj* o = CObjectManager::MakeObject(0x40000100 + static_cast<uint32_t>(graphic), graphic, 0);
        o->locX = static_cast<int16_t>(x);
        o->locY = static_cast<int16_t>(y);
        o->locZ = static_cast<int16_t>(z);
        return o;
    }
};

TEST_F(DragWorld, RangeAndDropHeight)
{
    int tx = 0, ty = 0, z = 0;
    EXPECT_EQ(GroundDropAt(nullptr, tx, ty, z), GroundDrop::Nothing);

    Land land;
    land.locX = 1003;
    land.locY = 997;
    EXPECT_EQ(GroundDropAt(&land, tx, ty, z), GroundDrop::Place) << "three tiles on both axes";
    EXPECT_EQ(tx, 1003);
    EXPECT_EQ(ty, 997);
    land.locX = 1004;
    EXPECT_EQ(GroundDropAt(&land, tx, ty, z), GroundDrop::TooFar) << "four tiles away";
    land.locX = 1000;
    land.locY = 996;
    EXPECT_EQ(GroundDropAt(&land, tx, ty, z), GroundDrop::TooFar);

    // A table on the land: its top; a plain item above it falls through to the table.
    CDynamicObj* table = item(1, 1001, 1001, 2);
    CDynamicObj* cup = item(3, 1001, 1001, 8);
    cup->prevDraw = table;
    EXPECT_EQ(GroundDropAt(cup, tx, ty, z), GroundDrop::Place);
    EXPECT_EQ(z, table->GetTopZ());
    // An impassable item met first refuses.
    CDynamicObj* wall = item(2, 1001, 1001, 0);
    cup->prevDraw = wall;
    wall->prevDraw = table;
    EXPECT_EQ(GroundDropAt(cup, tx, ty, z), GroundDrop::Refused);
    // Nothing but plain items: height 0.
    cup->prevDraw = nullptr;
    EXPECT_EQ(GroundDropAt(cup, tx, ty, z), GroundDrop::Place);
    EXPECT_EQ(z, 0);
    cup->prevDraw = wall->prevDraw = nullptr;
    for (CDynamicObj* o : {table, cup, wall}) o->Release();
}

}  // namespace
