// Picking what lies under a point of the game view: the topmost object, then land, at chosen pixels,
// through the transparent holes of an art, the second copy of a pile, mobiles by their frames and
// equipment, corpses by their death frame, sloped land by the triangles it is drawn as, and the land
// tile whose centre is nearest.
#include "frame_fixture.h"
#include "mobile_fixture.h"

#include "app/services.h"
#include "gump/core/gump_links.h"
#include "world/model/geometry.h"
#include "world/model/landtile.h"
#include "world/model/mapmanager.h"

#include <array>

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
    CStretchedLandTile* slope(int x, int y, std::array<int8_t, 4> corners)
    {
        CStretchedLandTile* t = NewStretchedLandTile(3, x, y, (corners[0] + corners[1] + corners[2] + corners[3]) / 4, corners.data());
        t->AddToDrawList();
        return t;
    }
    // The view position of a sloped tile's corner: north, east, south, west, each raised by its height.
    static std::pair<int, int> cornerOf(const CStretchedLandTile& t, int i)
    {
        const WorldPixel g = worldPixel(t.locX, t.locY, 0);
        const int xs[4] = {0, kHalfLand, 0, -kHalfLand}, ys[4] = {0, kHalfLand, 2 * kHalfLand, kHalfLand};
        return {g.x + xs[i] - DrawManager::scrollX, g.y + ys[i] - 4 * t.cornerZ[i] - DrawManager::scrollY};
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

// A sloped tile is drawn as two triangles between its raised corners, a shape that is no 44 x 44
// diamond at the top of its bounds: each triangle is hit well inside it (at its middle and halfway
// from there to each of its corners), and a point of the bounds outside the shape is not.
TEST_F(PickTest, SlopedLandIsHitWhereverItsTrianglesAreDrawn)
{
    struct Slope {
        const char* name;
        std::array<int8_t, 4> corners;
        int outsideU, outsideV;  // from the top-left corner of the tile's bounds
    };
    const Slope slopes[] = {
        {"the south corner low", {0, 0, -8, 0}, 1, 1},
        {"the north corner high", {8, 0, 0, 0}, 8, 20},
        {"the east corner high", {0, 6, 0, 0}, 1, 1},
        {"the west corner high", {0, 0, 0, 12}, 1, 1},
        {"a ridge from west to east", {0, 5, 0, 5}, 1, 1},
        {"a valley from north to south", {-6, 0, -6, 0}, 22, 0},
    };
    for (const Slope& s : slopes) {
        CStretchedLandTile* t = slope(kX, kY, s.corners);
        for (const int32_t* tri : {t->triangle1, t->triangle2}) {
            std::pair<int, int> v[3];
            for (int i = 0; i < 3; ++i) v[i] = cornerOf(*t, tri[i]);
            const int mx = (v[0].first + v[1].first + v[2].first) / 3, my = (v[0].second + v[1].second + v[2].second) / 3;
            EXPECT_EQ(at({mx, my}), t) << s.name << ": the middle of triangle " << tri[0] << tri[1] << tri[2];
            for (int i = 0; i < 3; ++i) {
                const std::pair<int, int> p{(mx + v[i].first) / 2, (my + v[i].second) / 2};
                EXPECT_EQ(at(p), t) << s.name << ": toward corner " << tri[i] << " at " << p.first << "," << p.second;
            }
        }
        EXPECT_EQ(at(from(*t, s.outsideU, s.outsideV)), nullptr) << s.name << ": outside the shape, inside the bounds";
        EXPECT_EQ(at(from(*t, 22, 22), true), nullptr) << s.name;
        t->Release();
    }
    // A tile whose south corner stands 11 or more above its north one faces away and is not drawn:
    // no point of it is hit.
    CStretchedLandTile* away = slope(kX, kY, {0, 0, 12, 0});
    ASSERT_TRUE(away->facesAway);
    int hit = 0;
    for (int v = 0; v < away->bottom - away->top; ++v)
        for (int u = 0; u < away->right - away->left; ++u) hit += at(from(*away, u, v)) ? 1 : 0;
    EXPECT_EQ(hit, 0) << "points of a tile that faces away";
}

// A hill of sloped tiles leaves no point of the ground under it without land: the seams between
// its tiles are hit too.
TEST_F(PickTest, AHillOfSlopedTilesIsLandUnderEveryPoint)
{
    // The heights of the map cells (a ridge rising to the south-west, bumps across it).
    auto height = [](int x, int y) { return static_cast<int8_t>(3 * (y - x) + ((x * 7 + y * 3) % 5) * 2); };
    std::vector<CStretchedLandTile*> tiles;
    for (int y = kY - 3; y <= kY + 3; ++y)
        for (int x = kX - 3; x <= kX + 3; ++x)
            tiles.push_back(slope(x, y, {height(x, y), height(x + 1, y), height(x + 1, y + 1), height(x, y + 1)}));
    // Every point of the middle 3 x 3 tiles' shapes: on the seams between them as well.
    int points = 0, missed = 0;
    for (CStretchedLandTile* t : tiles) {
        if (std::abs(t->locX - kX) > 1 || std::abs(t->locY - kY) > 1) continue;
        const auto [nx, ny] = cornerOf(*t, 0);
        const auto [sx, sy] = cornerOf(*t, 2);
        const auto [ex, ey] = cornerOf(*t, 1);
        const auto [wx, wy] = cornerOf(*t, 3);
        for (int y = std::min({ny, ey, sy, wy}); y <= std::max({ny, ey, sy, wy}); ++y)
            for (int x = wx; x <= ex; ++x) {
                // Inside the outline of the tile's four corners (both of its triangles' union when
                // it is convex; the hill's tiles face the viewer).
                auto side = [&](std::pair<int, int> a, std::pair<int, int> b) {
                    return (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
                };
                const std::pair<int, int> n{nx, ny}, e{ex, ey}, s{sx, sy}, w{wx, wy};
                if (side(n, e) < 0 || side(e, s) < 0 || side(s, w) < 0 || side(w, n) < 0) continue;
                ++points;
                CDrawItem* p = at({x, y});
                if (!p || !p->IsLand()) ++missed;
            }
    }
    EXPECT_GT(points, 9 * 900) << "the middle tiles' shapes";
    EXPECT_EQ(missed, 0) << "points of the hill that pick no land, of " << points;
}

class IslandPickTest : public worldtest::IslandTest {};

// The hill by the trees west of the demo village, seen from its foot and drawn: every point of the
// view picks something when land is wanted (land wherever no object is), its sloped tiles' too.
// Where the pick is land, the land tile under the mouse (where the placement preview stands) is
// that tile (where a click places it): on a slope a tile's box is not where its shape is drawn, and
// the tile with the nearest box centre is often a neighbour.
TEST_F(IslandPickTest, EveryPointOfTheViewOverTheHillByTheTreesPicksSomething)
{
    namespace w = datagen::demoworld;
    const int x = w::kCentreX - 6, y = w::kCentreY + 10;
    uint16_t ground = 0;
    int8_t z = 0;
    ASSERT_TRUE(MapManager::ReadMapCell(x, y, ground, z));
    ASSERT_TRUE(PlacePlayerAt(x, y, z, 400));
    render();
    int missed = 0, sloped = 0, differ = 0;
    std::pair<int, int> first{-1, -1}, firstDiffer{-1, -1};
    for (int py = 0; py < height; py += 4)
        for (int px = 0; px < width; px += 4) {
            const CDrawItem* p = DrawMapThingie::GetItemAtScreenLoc(px, py, false);
            sloped += p && p->IsStretchedLand() ? 1 : 0;
            if (p && p->IsLand() && DrawMapThingie::GetLandAtScreenLoc(px, py) != p && !differ++) firstDiffer = {px, py};
            if (p) continue;
            if (!missed++) first = {px, py};
        }
    EXPECT_GT(sloped, width * height / 16 / 4) << "the hill and the beach fill much of the view";
    EXPECT_EQ(missed, 0) << "points that pick nothing, the first at " << first.first << "," << first.second;
    EXPECT_EQ(differ, 0) << "points whose tile under the mouse is not the land picked, the first at "
                         << firstDiffer.first << "," << firstDiffer.second;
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
