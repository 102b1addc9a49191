// The game view's parts that need no server: the highlights forgotten when their objects go, the
// press that becomes a drag only past four pixels, the edge strips' drag of the game area kept
// inside the window, and the placement preview's pieces drawn over the island's land for one frame.
#include "frame_fixture.h"

#include "appstate/app.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "gump/core/gump_manager.h"
#include "window/mainwindow.h"
#include "world/scene/gameview.h"
#include "world/model/multi.h"
#include "world/scene/placement_preview.h"

#include <algorithm>
#include <map>

namespace {

using worldtest::IslandTest;
namespace w = datagen::demoworld;

// A view point where the picking finds the object.
bool viewPointOn(const CObj* o, int& vx, int& vy)
{
    for (int y = o->top; y < o->bottom; ++y)
        for (int x = o->left; x < o->right; ++x) {
            vx = x - DrawManager::scrollX;
            vy = y - DrawManager::scrollY;
            if (CObjectManager::GetObjAtScreenLoc(vx, vy) == o) return true;
        }
    return false;
}

class GameViewTest : public IslandTest {
public:
    CMapGump* view = nullptr;
    void SetUp() override
    {
        IslandTest::SetUp();
        InstallGameView();
        view = new CMapGump;
    }
    void TearDown() override
    {
        delete view;
        GameAreaEdgeGump::DeleteAll();
        IslandTest::TearDown();
    }
    static CMobile* villager()
    {
        for (CMobile* m = CObjectManager::mobileList.head; m; m = m->mobileLinks.next)
            if (!m->IsPlayer() && !m->detached) return m;
        return nullptr;
    }
};

TEST_F(GameViewTest, HighlightsAreForgottenWhenTheirObjectsGo)
{
    CDynamicObj* coins = CObjectManager::FindObject(0x40000105);
    ASSERT_NE(coins, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(viewPointOn(coins, x, y));
    view->HandleMouseMove(x, y);
    EXPECT_EQ(CMapGump::highlightedObject(), coins) << "a movable server item under the mouse";
    EXPECT_EQ(CMapGump::highlightedMobile(), nullptr) << "no mobile outside war mode";
    coins->Release();
    EXPECT_EQ(CMapGump::highlightedObject(), nullptr);

    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(viewPointOn(m, x, y));
    view->HandleMouseMove(x, y);
    EXPECT_EQ(CMapGump::highlightedMobile(), nullptr);
    CObjectManager::player->warMode = 1;
    view->HandleMouseMove(x, y);
    EXPECT_EQ(CMapGump::highlightedMobile(), m) << "in war mode the mobile under the mouse is highlighted";
    m->Release();
    EXPECT_EQ(CMapGump::highlightedMobile(), nullptr);
    // Drawing after the release reads the highlights and must find nothing stale.
    render();
    view->HandleMouseMoveAway();
    EXPECT_EQ(CMapGump::highlightedMobile(), nullptr);
}

TEST_F(GameViewTest, AHeldPressBecomesADragOnlyPastFourPixels)
{
    struct Case {
        int dx, dy;
        bool drag;
    };
    platform::ManualClock clock(10'000);
    platform::setClock(&clock);
    for (Case c : {Case{4, 0, false}, Case{0, -4, false}, Case{4, 4, false}, Case{5, 0, true}, Case{0, -5, true}}) {
        // Empty ground, so the drag lifts nothing.
        view->OnLButtonDown(5, 5);
        view->OnMouseDrag(5 + c.dx, 5 + c.dy);
        EXPECT_EQ(view->dragBegun(), c.drag) << c.dx << "," << c.dy;
        view->OnLButtonUp(5 + c.dx, 5 + c.dy);
        EXPECT_FALSE(view->dragBegun());
        // The next press starts afresh, after the double-click time.
        clock.advance(platform::doubleClickTime() + 1);
        view->OnMouseUpdate();
        EXPECT_EQ(view->leftClickState(), 0);
    }
    platform::setClock(nullptr);
}

TEST(GameAreaEdge, DraggingAStripMovesTheGameAreaButKeepsItInsideTheWindow)
{
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
    ScreenSurfaces& s = screenSurfaces();
    s.width = 800;
    s.height = 600;
    MainWindowState& m = mainWindowState();
    m.viewOffsetX = 100;
    m.viewOffsetY = 60;
    GameAreaEdgeGump::CreateAll();
    GameAreaEdgeGump* left = GameAreaEdgeGump::strip(GameAreaEdgeGump::Left);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->x, -left->width);
    EXPECT_EQ(left->height, 480);
    EXPECT_EQ(GameAreaEdgeGump::strip(GameAreaEdgeGump::Right)->x, 640);

    // The mouse in screen coordinates, handed to the strip in its own (it moves with the area).
    auto own = [&](int sx, int sy, int& px, int& py) {
        px = sx - m.viewOffsetX - left->x;
        py = sy - m.viewOffsetY - left->y;
    };
    auto press = [&](int sx, int sy) {
        int px, py;
        own(sx, sy, px, py);
        left->OnLButtonDown(px, py);
    };
    auto drag = [&](int sx, int sy) {
        int px, py;
        own(sx, sy, px, py);
        left->OnMouseDrag(px, py);
    };
    const int sx = 100 + left->x + 2, sy = 60 + 10;
    press(sx, sy);
    drag(sx - 30, sy + 20);
    EXPECT_EQ(m.viewOffsetX, 70);
    EXPECT_EQ(m.viewOffsetY, 80);
    drag(sx - 30, sy + 20);  // the same point again: no move
    EXPECT_EQ(m.viewOffsetX, 70);
    EXPECT_EQ(m.viewOffsetY, 80);
    drag(sx - 500, sy);  // far past the left edge: stops at 0
    EXPECT_EQ(m.viewOffsetX, 0);
    EXPECT_EQ(m.viewOffsetY, 60);
    drag(sx + 2000, sy + 2000);  // far past the right and the bottom
    EXPECT_EQ(m.viewOffsetX, 800 - 640);
    EXPECT_EQ(m.viewOffsetY, 600 - 480);
    left->OnLButtonUp(0, 0);
    GameAreaEdgeGump::DeleteAll();
    EXPECT_EQ(GameAreaEdgeGump::strip(GameAreaEdgeGump::Left), nullptr);
    m.viewOffsetX = m.viewOffsetY = 0;
}

class PreviewTest : public IslandTest {
public:
    PlacementPreview& preview = PlacementPreview::instance();
    void SetUp() override
    {
        IslandTest::SetUp();
        PlacementPreview::startup();
    }
    void TearDown() override
    {
        preview.Clear();
        PlacementPreview::DeleteObjects();
        IslandTest::TearDown();
    }
};

TEST_F(PreviewTest, TheHallsPiecesAreDrawnOverTheLandForOneFrameAtTheBaseHeight)
{
    const int tx = w::kStandX + 2, ty = w::kStandY + 6;
    render();
    const std::vector<uint16_t> before = frame();

    ASSERT_TRUE(preview.LoadMulti(w::kHall, 0, 0, 0));
    EXPECT_EQ(preview.name(), "multi");
    EXPECT_EQ(preview.entries().size(), datagen::demoMulti(w::kHall).size()) << "every record";
    ASSERT_TRUE(preview.active());
    EXPECT_EQ(preview.lastX(), -1);

    // Placed once by hand: each piece stands on the surface of the tile under the mouse (as the
    // world had it before the preview) plus its height offset.
    const int baseZ = CObjectManager::GetSurfaceZ(tx, ty);
    std::vector<int> ground;
    for (const PlacementPreview::Entry& e : preview.entries()) ground.push_back(baseZ + e.z);
    preview.PlaceAt(tx, ty);
    EXPECT_EQ(preview.lastX(), tx);
    EXPECT_EQ(preview.baseZ(), baseZ);
    Rect area{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    size_t placed = 0;
    for (CPreviewObj* o = CObjectManager::previewList.head; o; o = o->previewLinks.next, ++placed) {
        auto e = std::find_if(preview.entries().begin(), preview.entries().end(), [&](const PlacementPreview::Entry& e) {
            return tx + e.x == o->locX && ty + e.y == o->locY && e.graphic == o->graphic;
        });
        ASSERT_NE(e, preview.entries().end());
        EXPECT_EQ(o->locZ, ground[static_cast<size_t>(e - preview.entries().begin())]);
        area.left = std::min(area.left, o->left - DrawManager::scrollX);
        area.top = std::min(area.top, o->top - DrawManager::scrollY);
        area.right = std::max(area.right, o->right - DrawManager::scrollX);
        area.bottom = std::max(area.bottom, o->bottom - DrawManager::scrollY);
    }
    EXPECT_EQ(placed, preview.entries().size());
    PlacementPreview::DeleteObjects();
    EXPECT_EQ(CObjectManager::previewList.head, nullptr);

    // The frame places the preview before its world pass and deletes it after.
    worldHooks().previewActive = [] { return true; };
    worldHooks().placePreview = [&] { preview.PlaceAt(tx, ty); };
    render();
    EXPECT_EQ(CObjectManager::previewList.head, nullptr) << "the frame deleted its preview objects";
    const std::vector<uint16_t> shown = frame();
    int changed = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (shown[i] == before[i]) continue;
            ++changed;
            if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) ++outside;
        }
    EXPECT_GT(changed, 500) << "the hall shows over the land";
    EXPECT_EQ(outside, 0) << "and nothing changed beyond its pieces";

    // Without the preview the next frame is the world as before.
    worldHooks().previewActive = nullptr;
    render();
    EXPECT_EQ(frame(), before);
}

// On the slope east of the stand the ground rises 13 steps under the cottage. Its preview covers the
// pixels the cottage placed there covers, no more and no fewer: the pieces keep the places the multi
// gives them (pieces that each followed their own tile's ground broke the roof into steps and put
// the walls through it).
TEST_F(PreviewTest, AMultisPreviewOnASlopeCoversWhatTheMultiPlacedThereCovers)
{
    const int tx = w::kStandX + 2, ty = w::kStandY + 6;
    int low = 1 << 30, high = -(1 << 30);
    for (int dy = -2; dy <= 3; ++dy)
        for (int dx = -2; dx <= 3; ++dx) {
            low = std::min(low, CObjectManager::GetSurfaceZ(tx + dx, ty + dy));
            high = std::max(high, CObjectManager::GetSurfaceZ(tx + dx, ty + dy));
        }
    ASSERT_GE(high - low, 8) << "the cottage's tiles lie on a slope";
    render();
    const std::vector<uint16_t> bare = frame();

    ASSERT_TRUE(preview.LoadMulti(w::kCottage, 0, 0, 0));
    worldHooks().previewActive = [] { return true; };
    worldHooks().placePreview = [&] { preview.PlaceAt(tx, ty); };
    render();
    const std::vector<uint16_t> previewed = frame();
    worldHooks().previewActive = nullptr;
    preview.Clear();

    auto* cottage = new CDynamicObj(0x40009999, 0x4000 + w::kCottage, 0, true);
    PlaceMultiItem(cottage, tx, ty, CObjectManager::GetSurfaceZ(tx, ty), w::kCottage);
    render();
    const std::vector<uint16_t> placed = frame();

    int covered = 0, differ = 0;
    for (size_t i = 0; i < bare.size(); ++i) {
        const bool byPreview = previewed[i] != bare[i];
        const bool byPlaced = placed[i] != bare[i];
        covered += byPlaced;
        differ += byPreview != byPlaced;
    }
    ASSERT_GT(covered, 10000) << "the cottage shows";
    // A translucent pixel can come out as the colour under it; allow that for a few.
    EXPECT_LT(differ, covered / 200) << covered << " pixels covered by the placed cottage";
}

// The longest server list (6,551 entries fill a message) is cut to what a preview keeps; placed
// twice on one tile, the pieces stand where the heights of the first placing put them.
TEST_F(PreviewTest, AServerListIsCutToTheLongestPreviewAndEachTileTakesItsHeightsOnce)
{
    std::vector<int32_t> values;
    for (int i = 0; i < 6551; ++i)
        for (int32_t v : {static_cast<int32_t>(w::kChest), 0, i % 9, i / 9 % 9, 0}) values.push_back(v);
    preview.LoadObjectList(6551, values, 0, 0, 0);
    EXPECT_EQ(preview.entries().size(), PlacementPreview::kMaxEntries);
    const int tx = w::kStandX + 3, ty = w::kStandY + 5;
    auto heights = [&] {
        std::vector<int> z;
        for (CPreviewObj* o = CObjectManager::previewList.head; o; o = o->previewLinks.next) z.push_back(o->locZ);
        PlacementPreview::DeleteObjects();
        return z;
    };
    std::map<std::pair<int, int>, int> ground;
    for (int dy = 0; dy < 9; ++dy)
        for (int dx = 0; dx < 9; ++dx) ground[{tx + dx, ty + dy}] = CObjectManager::GetSurfaceZ(tx + dx, ty + dy);
    preview.PlaceAt(tx, ty);
    for (CPreviewObj* o = CObjectManager::previewList.head; o; o = o->previewLinks.next)
        ASSERT_EQ(o->locZ, (ground[{o->locX, o->locY}]));
    const std::vector<int> first = heights();
    EXPECT_EQ(first.size(), PlacementPreview::kMaxEntries);
    preview.PlaceAt(tx, ty);
    EXPECT_EQ(heights(), first);
}

TEST_F(PreviewTest, AnObjectListKeepsItsHuesAndAMissingMultiKeepsTheListBefore)
{
    // {graphic, hue, x, y, z} per entry; the given position is taken off the offsets.
    std::vector<int32_t> values = {w::kChest, 0x21, 10, 20, 5, w::kLamp, 0x10022, 11, 19, 5};
    preview.LoadObjectList(2, values, 10, 20, 0);
    ASSERT_EQ(preview.entries().size(), 2u);
    EXPECT_EQ(preview.name(), "objlist");
    const PlacementPreview::Entry& lamp = preview.entries()[1];
    EXPECT_EQ(lamp.x, 1);
    EXPECT_EQ(lamp.y, -1);
    EXPECT_EQ(lamp.z, 5);
    EXPECT_EQ(lamp.hue, 0x22) << "the low 16 bits";
    preview.LoadObjectList(5, values, 0, 0, 0);
    EXPECT_EQ(preview.entries().size(), 2u) << "a count beyond the values is cut to them";

    EXPECT_FALSE(preview.LoadMulti(4000, 0, 0, 0));
    EXPECT_EQ(preview.name(), "objlist");
    EXPECT_EQ(preview.entries().size(), 2u);

    preview.PlaceAt(w::kStandX + 3, w::kStandY + 5);
    CPreviewObj* first = CObjectManager::previewList.head;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hue == 0x21 || first->hue == 0x22);
    PlacementPreview::DeleteObjects();
    preview.Clear();
    EXPECT_FALSE(preview.active());
}

}  // namespace
