// Picking what lies under a point of the game view: the topmost object, then land, at chosen pixels,
// through the transparent holes of an art, the second copy of a pile, mobiles by their frames and
// equipment, corpses by their death frame, and the land tile whose centre is nearest.
#include "mobile_fixture.h"

#include "app/services.h"
#include "gump/core/gump_links.h"
#include "world/model/landtile.h"

namespace {

using worldtest::MobileTest;
namespace dg = datagen;

constexpr int kRing = 0x0301, kPile = 0x0302, kCloak = 0x1001;

class PickTest : public MobileTest {
public:
    void SetUp() override
    {
        MobileTest::SetUp();
        // A 20 x 20 ring: opaque but for a 10 x 10 hole in its middle.
        dg::Picture ring(20, 20, dg::rgb555(30, 2, 2));
        ring.fillRect(5, 5, 10, 10, 0);
        art.push_back(dg::Item{0x4000 + kRing, dg::encodeStaticArt(ring), 0});
        art.push_back(dg::Item{0x4000 + kPile, dg::encodeStaticArt(dg::Picture(6, 6, dg::rgb555(2, 30, 2))), 0});
        art.push_back(dg::Item{0x4000 + 1, dg::encodeStaticArt(dg::Picture(20, 20, dg::rgb555(2, 2, 30))), 0});
        art.push_back(dg::Item{3, dg::encodeLandArt(dg::Picture(44, 44, dg::rgb555(9, 9, 9))), 0});
        items[kPile].flags = TileFlag::Stackable;
        addAllColumns(400, 4, block(8, 30, 40, 4));
        addAllColumns(510, 4, block(30, 6, 41, 15, 10));  // a cloak wider than the body
        worn(kCloak, 20, 510);
        std::vector<std::optional<dg::AnimFrameImage>> death(6);
        death[5] = block(30, 6, 42, 15);
        for (int column = 0; column < 5; ++column) addGroup(400, 21, column, death);
        open();
    }
    CLandTile* land(int x, int y)
    {
        CLandTile* t = NewLandTile(3, x, y, 0);
        t->AddToDrawList();
        return t;
    }
    static CDrawItem* at(std::pair<int, int> p, bool objectsOnly = false)
    {
        return DrawMapThingie::GetItemAtScreenLoc(p.first, p.second, objectsOnly);
    }
    // The view position of pixel (u, v) from the top-left corner of an item's bounds.
    static std::pair<int, int> from(const CDrawItem& o, int u, int v)
    {
        return {o.left - DrawManager::scrollX + u, o.top - DrawManager::scrollY + v};
    }
};

TEST_F(PickTest, LandIsHitInsideItsDiamondAndNeverWhenOnlyObjectsAreWanted)
{
    CLandTile* t = land(kX, kY);
    EXPECT_EQ(at(from(*t, 22, 22)), t);
    EXPECT_EQ(at(from(*t, 22, 2)), t) << "near the top corner";
    EXPECT_EQ(at(from(*t, 2, 2)), nullptr) << "the bounds' corner lies outside the diamond";
    EXPECT_EQ(at(from(*t, 22, 22), true), nullptr);
    DrawManager::undergroundClip = true;
    DrawManager::clipHeight = -1;
    EXPECT_EQ(at(from(*t, 22, 22)), nullptr) << "land above the underground clip";
    DrawManager::undergroundClip = false;
}

TEST_F(PickTest, TheTopmostObjectWinsAndItsTransparentHoleShowsWhatLiesBelow)
{
    CLandTile* t = land(kX, kY);
    CDynamicObj* low = NewDynamicObj(0x40000001, kRing, 0);
    low->AddToWorld(kX, kY, 0);
    EXPECT_EQ(at(from(*low, 2, 2)), low);
    EXPECT_EQ(at(from(*low, 10, 10)), t) << "through the hole to the land";
    EXPECT_EQ(at(from(*low, 10, 10), true), nullptr);

    CDynamicObj* high = NewDynamicObj(0x40000002, kRing, 0);
    high->AddToWorld(kX, kY, 3);  // painted after the first, 12 pixels higher
    EXPECT_EQ(at(from(*high, 2, 2)), high);
    EXPECT_EQ(at(from(*high, 10, 13)), low) << "the hole of the top one over the ring of the low one";
    EXPECT_EQ(CObjectManager::GetObjAtScreenLoc(from(*high, 2, 2).first, from(*high, 2, 2).second), high);
    EXPECT_EQ(CObjectManager::GetObjAtScreenLoc(from(*low, 10, 10).first, from(*low, 10, 10).second), nullptr);
}

TEST_F(PickTest, APileIsHitInBothCopiesAndGraphicOneNever)
{
    CDynamicObj* pile = NewDynamicObj(0x40000001, kPile, 0);
    pile->amount = 3;
    pile->AddToWorld(kX, kY, 0);
    EXPECT_EQ(pile->right - pile->left, 11) << "6 wide and the second copy 5 further";
    EXPECT_EQ(at(from(*pile, 1, 1)), pile);
    EXPECT_EQ(at(from(*pile, 10, 10)), pile) << "only the second copy covers this pixel";
    EXPECT_EQ(at(from(*pile, 1, 10)), nullptr);
    CDynamicObj* none = NewDynamicObj(0x40000002, 1, 0);
    none->AddToWorld(kX + 2, kY, 0);
    EXPECT_EQ(at(from(*none, 10, 10)), nullptr);
}

TEST_F(PickTest, MobilesAreHitByTheirFramesAndEquipmentAndCorpsesByTheirDeathFrame)
{
    CLandTile* t = land(kX, kY);
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(at({gx, gy - 20}), m);
    EXPECT_EQ(at({gx + 8, gy - 2}), t) << "inside the bounds (the shadow's room), outside the frame";
    wear(m, 0x40000001, kCloak, 20);
    EXPECT_EQ(at({gx + 10, gy - 13}), m) << "the cloak reaches beyond the body";
    m->lightByte = 1;  // mirrored: the same shapes, centred
    m->AddToDrawList();
    EXPECT_EQ(at({gx - 10, gy - 13}), m);
    // Hidden under a roof: not picked.
    EXPECT_EQ(at({gx, gy - 5}), m);
    DrawManager::roofZ = 0;
    EXPECT_EQ(at({gx, gy - 5}), t);
    DrawManager::roofZ = DrawManager::kNoRoof;

    auto* corpse = new CCorpse(0x40000100, 8198);
    corpse->amount = 400;
    corpse->lightByte = 3;
    corpse->AddToWorld(kX + 3, kY - 3, 0);
    int32_t sx = 0, cy = 0;
    corpse->GroundPoint(sx, cy);
    const int vx = sx - DrawManager::scrollX, vy = cy - DrawManager::scrollY;
    EXPECT_EQ(at({vx - 12, vy - 3}), corpse);
    EXPECT_EQ(at({vx - 12, vy - 7}), nullptr);
}

TEST_F(PickTest, TheLandTileWhoseCentreIsNearestIsTheOneUnderTheMouse)
{
    CLandTile* a = land(kX, kY);
    CLandTile* b = land(kX + 1, kY);  // 22 right and 22 down
    auto [x, y] = from(*a, 40, 30);   // inside both bounds, nearer b's centre
    EXPECT_EQ(DrawMapThingie::GetLandAtScreenLoc(x, y), b);
    std::tie(x, y) = from(*a, 24, 24);
    EXPECT_EQ(DrawMapThingie::GetLandAtScreenLoc(x, y), a);
    std::tie(x, y) = from(*a, -30, -30);
    EXPECT_EQ(DrawMapThingie::GetLandAtScreenLoc(x, y), nullptr);
}

// The mouse manager asks the world through the links the client wires: the server object drawn on
// top (never land or a static) and the land tile under a point.
TEST_F(PickTest, TheMouseLinksNameTheDrawnServerObjectAndTheLandTile)
{
    CLandTile* t = land(kX, kY);
    CDynamicObj* ring = NewDynamicObj(0x40000003, kRing, 0);
    ring->AddToWorld(kX, kY, 0);
    wireServices(services());
    const GumpLinks& l = gumpLinks();
    ASSERT_TRUE(l.helpObjectAt && l.tileAt);
    auto [rx, ry] = from(*ring, 2, 2);
    EXPECT_EQ(l.helpObjectAt(rx, ry), ring);
    auto [hx, hy] = from(*ring, 10, 10);
    EXPECT_EQ(l.helpObjectAt(hx, hy), nullptr) << "through the hole lies only land";
    int mapX = -1, mapY = -1;
    auto [lx, ly] = from(*t, 22, 22);
    ASSERT_TRUE(l.tileAt(lx, ly, mapX, mapY));
    EXPECT_EQ(mapX, kX);
    EXPECT_EQ(mapY, kY);
    auto [ox, oy] = from(*t, -60, -60);
    EXPECT_FALSE(l.tileAt(ox, oy, mapX, mapY));
    services() = Services{};
}

}  // namespace
