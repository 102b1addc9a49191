// The course window's reading and its messages: the overview file decoded into densities (sizes
// checked, runs across rows, the world rectangle scaled into the grid), the leg a point picks, 0x90
// opening a map item's window only for a map item and a map art with its map size capped, 0x56
// changing pins and the editing state only of a map item with an open window (an insert, move or
// removal at an index that names no pin changes nothing), damaged forms doing nothing; and a pin
// dragged while the server changes the course: the drag ends and the pin is back, while an edit the
// window refuses leaves the drag alone.
#include "message_fixture.h"

#include "gump/core/gump_manager.h"
#include "gump/controls/button_gump.h"
#include "ingame/course_gump.h"
#include "shard/course_messages.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace msgtest;

constexpr uint32_t kMap = 0x40000051, kChest = 0x40000052, kNobody = 0x40000099;
constexpr uint16_t kMapGraphic = 0x14EB;

// ---- the overview file

std::vector<uint8_t> overviewFile(int32_t columns, int32_t rows, std::vector<uint8_t> runs)
{
    std::vector<uint8_t> f;
    for (int32_t v : {columns, rows})
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    f.insert(f.end(), runs.begin(), runs.end());
    return f;
}

TEST(OverviewDensity, RefusesSizesItCannotHold)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int mapWidth, mapHeight;
    } cases[] = {
        {"shorter than its sizes", {1, 0, 0, 0, 1}, 4, 4},
        {"no columns", overviewFile(0, 4, {0x84}), 4, 4},
        {"negative columns", overviewFile(-5, 4, {0x84}), 4, 4},
        {"negative rows", overviewFile(4, INT32_MIN, {0x84}), 4, 4},
        {"an empty map", overviewFile(4, 4, {0x84}), 0, 4},
        {"a map past the cap", overviewFile(4, 4, {0x84}), OverviewDensity::kMaxSide + 1, 4},
    };
    for (const Case& c : cases) {
        OverviewDensity d;
        EXPECT_FALSE(d.Decode(c.file.data(), c.file.size(), 0, 0, 5120, 4096, c.mapWidth, c.mapHeight)) << c.what;
        EXPECT_TRUE(d.cells.empty()) << c.what;
    }
    // The largest sizes a file can claim: the product does not overflow and the runs end the work.
    const std::vector<uint8_t> huge = overviewFile(INT32_MAX, INT32_MAX, {0xFF, 0x7F, 0xFF});
    OverviewDensity d;
    ASSERT_TRUE(d.Decode(huge.data(), huge.size(), 0, 0, 65535, 65535, 16, 16));
    EXPECT_EQ(d.cells.size(), 256u);
}

TEST(OverviewDensity, CountsLandPixelsOfTheRectangleIntoTheGrid)
{
    // 8 x 4 pixels. Row 0: 2 skipped, 3 land, 3 skipped (to the row's end). Row 1: 2 skipped, 6
    // land; row 2: 4 land, then a skip past the end of the file's pixels.
    const std::vector<uint8_t> f = overviewFile(8, 4, {0x02, 0x83, 0x03, 0x02, 0x86, 0x84, 0x7F});
    OverviewDensity d;
    // The whole world into a 4 x 2 grid: two by two file pixels per cell.
    ASSERT_TRUE(d.Decode(f.data(), f.size(), 0, 0, 5120, 4096, 4, 2));
    std::vector<uint8_t> top(d.cells.begin(), d.cells.begin() + 4);
    EXPECT_EQ(top, (std::vector<uint8_t>{0, 4, 3, 2})) << "row 0 (2-4) and row 1 (2-7)";
    std::vector<uint8_t> bottom(d.cells.begin() + 4, d.cells.end());
    EXPECT_EQ(bottom, (std::vector<uint8_t>{2, 2, 0, 0})) << "row 2 (0-3)";
    EXPECT_EQ(d.highest, 4) << "the densest count";
    // The right half of the world (file columns 4-7) into 4 x 4: one cell per file pixel.
    ASSERT_TRUE(d.Decode(f.data(), f.size(), 2560, 0, 5120, 4096, 4, 4));
    EXPECT_EQ(d.cells, (std::vector<uint8_t>{1, 0, 0, 0,  //
                                             1, 1, 1, 1,  //
                                             0, 0, 0, 0,  //
                                             0, 0, 0, 0}));
    // An empty rectangle catches nothing.
    ASSERT_TRUE(d.Decode(f.data(), f.size(), 3000, 3000, 3000, 3000, 4, 4));
    EXPECT_EQ(std::count(d.cells.begin(), d.cells.end(), 0), 16);
}

// ---- the legs

TEST(CourseLegs, APointPicksTheNearestLegItsFootFallsOn)
{
    // One leg along x from (0, 0) to (100, 0), one down from (100, 0) to (100, 100).
    const std::vector<CoursePoint> course = {{0, 0}, {100, 0}, {100, 100}};
    struct Case {
        int x, y;
        bool marker;
        bool found;
        int number;
    } cases[] = {
        {50, 9, false, true, 1},     // 9 px off the first leg: its middle
        {50, 10, false, false, 0},   // 10 px off: no leg (an append at the point)
        {-3, 1, false, false, 0},    // beyond the leg's start
        {103, -2, false, false, 0},  // beyond both legs' ends, near their corner
        {91, 50, false, true, 2},    // 9 px off the second leg
        {95, 5, false, true, 1},     // as near to both: the earlier leg
        {50, 9, true, true, 1},
        {50, -9, true, true, 1},  // the marker takes both sides within the widened bounds
    };
    for (const Case& c : cases) {
        CourseLeg leg;
        EXPECT_EQ(FindCourseLeg(course, c.x, c.y, c.marker, leg), c.found) << c.x << "," << c.y;
        if (!c.found) continue;
        EXPECT_EQ(leg.number, c.number) << c.x << "," << c.y;
        EXPECT_EQ(leg.midX, c.number == 1 ? 50 : 100);
        EXPECT_EQ(leg.midY, c.number == 1 ? 0 : 50);
    }
    // A leg of no length is passed over.
    CourseLeg leg;
    EXPECT_FALSE(FindCourseLeg({{10, 10}, {10, 10}}, 10, 12, false, leg));
}

// ---- the messages

class CourseMessages : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        tile(kMapGraphic).flags = TileFlag::MapItem;
        placePlayer();
        receive(item(kMap, kMapGraphic, kX + 1, kY));
        receive(item(kChest, kChestGraphic, kX + 2, kY));
        ASSERT_TRUE(find(kMap) && find(kMap)->IsMapObj());
    }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        MessageTest::TearDown();
    }
    static Bytes details(uint32_t serial, uint16_t art, uint16_t w, uint16_t h)
    {
        return shard::mapDetails({serial, art, 0, 0, 5120, 4096, w, h});
    }
    static CCourseGump* course()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsCourseGump()) return static_cast<CCourseGump*>(g);
        return nullptr;
    }
    static int courseCount()
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) n += g->IsCourseGump();
        return n;
    }
    // A message handed to its handler cut to n bytes.
    static void dispatchCut(const Bytes& m, size_t n) { dispatchToHandler(PacketView{m.data(), static_cast<uint32_t>(n)}); }
    static CMapObj& map() { return *static_cast<CMapObj*>(find(kMap)); }
    static std::vector<std::pair<int, int>> pinsOf(const CMapObj& m)
    {
        std::vector<std::pair<int, int>> out;
        for (const CMapObj::Pin* p = m.pins; p; p = p->next) out.emplace_back(p->x, p->y);
        return out;
    }
};

TEST_F(CourseMessages, TheWindowOpensOnlyForAMapItemAndAMapArtWithItsSizeCapped)
{
    const Bytes good = details(kMap, 5021, 100, 80);
    for (size_t n = 1; n < good.size(); ++n) dispatchCut(good, n);
    receive(details(kNobody, 5021, 100, 80));
    receive(details(kChest, 5021, 100, 80));
    receive(details(kMap, 5020, 100, 80));
    EXPECT_EQ(courseCount(), 0) << "cut short, no object, no map item, no map art";

    receive(good);
    ASSERT_EQ(courseCount(), 1);
    EXPECT_EQ(course()->width, 144);
    EXPECT_EQ(course()->height, 141);
    EXPECT_EQ(map().mapGump, course());
    EXPECT_FALSE(course()->editable()) << "read-only until the server grants editing";
    EXPECT_FALSE(course()->clearButton()->visible);

    // A second open replaces the first; sizes past the cap are cut before anything is made.
    receive(details(kMap, 5021, 65535, 65535));
    ASSERT_EQ(courseCount(), 1);
    EXPECT_EQ(course()->width, CCourseGump::kMaxMapSide + 44);
    EXPECT_EQ(course()->height, CCourseGump::kMaxMapSide + 61);
    EXPECT_EQ(map().mapGump, course());
}

// Without "mdoredap.rle" in any data folder (this fixture has none) each window shows no overview:
// windows opened and closed again and again show no box for the missing file.
TEST_F(CourseMessages, AMissingOverviewFileShowsNoBoxForTheWindowsAServerOpens)
{
    const size_t boxes = platform::recordedMessageBoxes().size();
    for (int i = 0; i < 20; ++i) {
        receive(details(kMap, 5021, 100, 80));
        ASSERT_NE(course(), nullptr);
        ASSERT_NE(course()->picture(), nullptr) << "rendered, so the overview was looked for";
        delete course();
    }
    EXPECT_EQ(platform::recordedMessageBoxes().size(), boxes);
}

// A window that a flood of opens replaces unseen makes no frame table and no buttons; the first
// render makes them (the buttons, drawn from their art, with no frame table), in the editing state
// the server set before; a button given pictures of its own makes its table then.
TEST_F(CourseMessages, AWindowClosedUnseenMakesNoFrameTableNorButtons)
{
    for (bool editable : {false, true}) {
        receive(details(kMap, 5021, 100, 80));
        CCourseGump* g = course();
        ASSERT_NE(g, nullptr);
        if (editable) receive(shard::mapPlot(kMap, 7, 1, 0, 0));
        EXPECT_EQ(g->frames, nullptr) << editable;
        EXPECT_EQ(g->firstChild, nullptr) << editable;
        ASSERT_NE(g->picture(), nullptr);
        EXPECT_NE(g->framePicture(1), nullptr) << "the minimized picture too";
        ASSERT_NE(g->clearButton(), nullptr);
        ASSERT_NE(g->toggleButton(), nullptr);
        EXPECT_EQ(g->clearButton()->visible, editable ? 1 : 0);
        EXPECT_EQ(g->toggleButton()->currentFrame, editable ? 1 : 0);
        EXPECT_EQ(g->clearButton()->frames, nullptr);
        EXPECT_EQ(g->toggleButton()->frames, nullptr);
    }
    CCourseGump* g = course();
    GumpBitmap* released = NewGumpBitmap(2, 2, "ButtonGump frame0 pBMP");
    GumpBitmap* pressed = NewGumpBitmap(2, 2, "ButtonGump frame1 pBMP");
    g->toggleButton()->SetPictures(released, pressed);
    EXPECT_EQ(g->toggleButton()->framePicture(0), released);
    EXPECT_EQ(g->toggleButton()->framePicture(1), pressed);
}

// Minimized, the window is its small picture, whole and nothing past it: before its first render
// and after one.
TEST_F(CourseMessages, AMinimizedWindowIsItsSmallPicture)
{
    for (bool renderedFirst : {false, true}) {
        receive(details(kMap, 5021, 100, 80));
        CCourseGump* g = course();
        ASSERT_NE(g, nullptr);
        if (renderedFirst) ASSERT_NE(g->picture(), nullptr);
        g->minimized = 1;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{CCourseGump::kMinimizedWidth - 1, CCourseGump::kMinimizedHeight - 1}})
            EXPECT_TRUE(g->IsPointInside(x, y)) << renderedFirst << " " << x << "," << y;
        EXPECT_FALSE(g->IsPointInside(CCourseGump::kMinimizedWidth, 0)) << renderedFirst;
        EXPECT_FALSE(g->IsPointInside(0, CCourseGump::kMinimizedHeight)) << renderedFirst;
    }
}

TEST_F(CourseMessages, PlotsChangeThePinsAndTheEditingOfAnOpenCourseOnly)
{
    receive(shard::mapPlot(kMap, 1, 0, 5, 5));
    EXPECT_EQ(map().pinCount, 0) << "no window: nothing";
    receive(details(kMap, 5021, 100, 80));
    CCourseGump* g = course();
    ASSERT_NE(g, nullptr);
    struct Case {
        const char* what;
        Bytes message;
        std::vector<std::pair<int, int>> pins;
    } cases[] = {
        {"append", shard::mapPlot(kMap, 1, 0, 10, 20), {{34, 51}}},
        {"append (negative)", shard::mapPlot(kMap, 1, 0, -24, -31), {{34, 51}, {0, 0}}},
        {"insert at the front", shard::mapPlot(kMap, 2, 0, 1, 1), {{25, 32}, {34, 51}, {0, 0}}},
        {"insert before the last pin", shard::mapPlot(kMap, 2, 2, 2, 2), {{25, 32}, {34, 51}, {26, 33}, {0, 0}}},
        {"insert at no pin, just past the last", shard::mapPlot(kMap, 2, 4, 3, 3), {{25, 32}, {34, 51}, {26, 33}, {0, 0}}},
        {"insert at no pin, far past the end", shard::mapPlot(kMap, 2, 200, 3, 3), {{25, 32}, {34, 51}, {26, 33}, {0, 0}}},
        {"move", shard::mapPlot(kMap, 3, 1, 6, 9), {{25, 32}, {30, 40}, {26, 33}, {0, 0}}},
        {"move of no pin", shard::mapPlot(kMap, 3, 9, 6, 9), {{25, 32}, {30, 40}, {26, 33}, {0, 0}}},
        {"remove", shard::mapPlot(kMap, 4, 3, 0, 0), {{25, 32}, {30, 40}, {26, 33}}},
        {"remove of no pin", shard::mapPlot(kMap, 4, 3, 0, 0), {{25, 32}, {30, 40}, {26, 33}}},
        {"an unknown command", shard::mapPlot(kMap, 9, 0, 0, 0), {{25, 32}, {30, 40}, {26, 33}}},
        {"another item", shard::mapPlot(kChest, 5, 0, 0, 0), {{25, 32}, {30, 40}, {26, 33}}},
        {"clear", shard::mapPlot(kMap, 5, 0, 0, 0), {}},
    };
    for (const Case& c : cases) {
        receive(c.message);
        EXPECT_EQ(pinsOf(map()), c.pins) << c.what;
        EXPECT_EQ(map().pinCount, static_cast<int>(c.pins.size())) << c.what;
    }
    EXPECT_EQ(testkit::countOccurrences(log(), "names no pin"), 1u) << "told once, then counted: " << log();
    const Bytes append = shard::mapPlot(kMap, 1, 0, 10, 20);
    for (size_t n = 1; n < append.size(); ++n) dispatchCut(append, n);
    EXPECT_EQ(map().pinCount, 0) << "cut short";

    receive(shard::mapPlot(kMap, 7, 1, 0, 0));
    EXPECT_TRUE(g->editable());
    EXPECT_TRUE(g->clearButton()->visible);
    EXPECT_EQ(g->toggleButton()->currentFrame, 1);
    receive(shard::mapPlot(kMap, 7, 2, 0, 0));
    EXPECT_FALSE(g->editable()) << "any flag but 1 ends editing";
    EXPECT_FALSE(g->clearButton()->visible);
    EXPECT_EQ(g->toggleButton()->currentFrame, 0);
    g->toggleButton()->currentFrame = 1;  // the player's click showed it on
    receive(shard::mapPlot(kMap, 8, 0, 0, 0));
    EXPECT_EQ(systemTexts, (std::vector<std::string>{"0 3 Request to edit denied."}));
    EXPECT_EQ(g->toggleButton()->currentFrame, 0) << "the toggle shows the state as it stands";
    EXPECT_FALSE(g->editable());
}

TEST_F(CourseMessages, AServerEditMidDragEndsTheDragAndPutsThePinBack)
{
    receive(details(kMap, 5021, 200, 200));
    CCourseGump* g = course();
    ASSERT_NE(g, nullptr);
    receive({shard::mapPlot(kMap, 1, 0, 16, 19), shard::mapPlot(kMap, 1, 0, 66, 69), shard::mapPlot(kMap, 1, 0, 116, 19),
             shard::mapPlot(kMap, 7, 1, 0, 0)});
    ASSERT_TRUE(g->editable());
    // The middle pin (gump 90, 100) pressed and dragged: it is out of the list for the drag.
    g->OnLButtonDown(90, 100);
    g->OnMouseDrag(100, 120);
    ASSERT_TRUE(g->dragging());
    EXPECT_EQ(pinsOf(map()), (std::vector<std::pair<int, int>>{{40, 50}, {140, 50}}));
    // The server removes the first pin, counting the dragged one in: the drag ends, the pin is back.
    receive(shard::mapPlot(kMap, 4, 0, 0, 0));
    EXPECT_FALSE(g->dragging());
    EXPECT_EQ(pinsOf(map()), (std::vector<std::pair<int, int>>{{90, 100}, {140, 50}}));
    g->OnMouseDrag(120, 150);
    g->OnLButtonUp(120, 150);
    EXPECT_EQ(pinsOf(map()), (std::vector<std::pair<int, int>>{{90, 100}, {140, 50}})) << "the release moves nothing";

    // The same when editing ends mid-drag, and when the window closes mid-drag.
    g->OnLButtonDown(140, 50);
    g->OnMouseDrag(150, 70);
    ASSERT_TRUE(g->dragging());
    receive(shard::mapPlot(kMap, 7, 0, 0, 0));
    EXPECT_FALSE(g->dragging());
    EXPECT_EQ(pinsOf(map()), (std::vector<std::pair<int, int>>{{90, 100}, {140, 50}}));
    receive(shard::mapPlot(kMap, 7, 1, 0, 0));
    g->OnLButtonDown(90, 100);
    g->OnMouseDrag(60, 60);
    ASSERT_EQ(map().pinCount, 1);
    delete g;
    EXPECT_EQ(pinsOf(map()), (std::vector<std::pair<int, int>>{{90, 100}, {140, 50}}));
    EXPECT_EQ(map().mapGump, nullptr);
}

// A server edit the window refuses (an index that names no pin, counting the dragged one back in; a
// pin more for a full course) leaves the player's drag as it was: the pin lands where it is dropped.
TEST_F(CourseMessages, ARefusedServerEditLeavesThePinDragAlone)
{
    struct Case {
        const char* what;
        Bytes message;
        int pins;  // the course's pins before the drag
    } cases[] = {
        {"insert past the last pin", shard::mapPlot(kMap, 2, 3, 5, 5), 3},
        {"insert far past the end", shard::mapPlot(kMap, 2, 200, 5, 5), 3},
        {"move of no pin", shard::mapPlot(kMap, 3, 3, 5, 5), 3},
        {"remove of no pin", shard::mapPlot(kMap, 4, 3, 0, 0), 3},
        {"append to a full course", shard::mapPlot(kMap, 1, 0, 5, 5), CCourseGump::kMaxPins},
        {"insert into a full course", shard::mapPlot(kMap, 2, 0, 5, 5), CCourseGump::kMaxPins},
    };
    for (const Case& c : cases) {
        receive(details(kMap, 5021, 200, 200));
        CCourseGump* g = course();
        ASSERT_NE(g, nullptr);
        // Pins 1-3 at (40, 50), (90, 100) and (140, 50) of the window; a full course's others at
        // (180, 180), off the path of the drag.
        std::vector<Bytes> setup = {shard::mapPlot(kMap, 5, 0, 0, 0), shard::mapPlot(kMap, 1, 0, 16, 19),
                                    shard::mapPlot(kMap, 1, 0, 66, 69), shard::mapPlot(kMap, 1, 0, 116, 19)};
        for (int i = 3; i < c.pins; ++i) setup.push_back(shard::mapPlot(kMap, 1, 0, 156, 149));
        setup.push_back(shard::mapPlot(kMap, 7, 1, 0, 0));
        receive(setup);
        ASSERT_EQ(map().pinCount, c.pins) << c.what;
        ASSERT_TRUE(g->editable());
        // The middle pin pressed and dragged.
        g->OnLButtonDown(90, 100);
        g->OnMouseDrag(100, 120);
        ASSERT_TRUE(g->dragging()) << c.what;
        receive(c.message);
        EXPECT_TRUE(g->dragging()) << c.what << ": the drag goes on";
        EXPECT_EQ(map().pinCount, c.pins - 1) << c.what << ": the dragged pin is still out of the list";
        g->OnMouseDrag(120, 150);
        g->OnLButtonUp(120, 150);
        EXPECT_FALSE(g->dragging()) << c.what;
        std::vector<std::pair<int, int>> pins = pinsOf(map());
        ASSERT_EQ(pins.size(), static_cast<size_t>(c.pins)) << c.what;
        EXPECT_EQ(pins[0], (std::pair{40, 50})) << c.what;
        EXPECT_EQ(pins[1], (std::pair{120, 150})) << c.what << ": the pin lands where it was dropped";
        EXPECT_EQ(pins[2], (std::pair{140, 50})) << c.what;
        delete g;
    }
}

TEST_F(CourseMessages, TheServersPinsAreCappedAndRedrawnOncePerFrame)
{
    receive(details(kMap, 5021, 100, 80));
    CCourseGump* g = course();
    ASSERT_NE(g, nullptr);
    g->Update();
    const int drawn = g->redrawCount();
    // 2,000 appends and inserts of pins far outside the picture, as far as the wire reaches: the
    // course keeps kMaxPins of them, with a log line for the refused ones, and nothing is drawn
    // until the frame.
    for (int i = 0; i < 2000; ++i) {
        const int16_t far = static_cast<int16_t>(i % 2 ? 32767 : -32768);
        receive(shard::mapPlot(kMap, i % 3 ? 1 : 2, static_cast<uint8_t>(i), far, static_cast<int16_t>(-far - 1)));
    }
    EXPECT_EQ(map().pinCount, CCourseGump::kMaxPins);
    EXPECT_EQ(static_cast<int>(pinsOf(map()).size()), CCourseGump::kMaxPins);
    EXPECT_NE(log().find("a pin more is refused"), std::string::npos);
    EXPECT_EQ(g->redrawCount(), drawn) << "edits only mark the picture";
    g->Update();
    EXPECT_EQ(g->redrawCount(), drawn + 1) << "one redraw for the frame";
    g->Update();
    EXPECT_EQ(g->redrawCount(), drawn + 1) << "and none while nothing changed";

    // Moves, removals and the editing state still apply, and the cap holds for the pins made again.
    receive(shard::mapPlot(kMap, 4, 0, 0, 0));
    receive(shard::mapPlot(kMap, 1, 0, 10, 20));
    receive(shard::mapPlot(kMap, 1, 0, 10, 20));
    EXPECT_EQ(map().pinCount, CCourseGump::kMaxPins);
    EXPECT_EQ(pinsOf(map()).back(), (std::pair<int, int>{34, 51}));
    receive(shard::mapPlot(kMap, 7, 1, 0, 0));
    EXPECT_TRUE(g->editable());
    // The picture as the player sees it: the last pin (at 34, 51 of the window) is drawn once the
    // picture is asked for, with no frame between.
    const GumpBitmap* p = g->picture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g->redrawCount(), drawn + 2);
    auto* fresh = new CCourseGump(0, 0, 5021, map(), 0, 0, 5120, 4096, 100, 80);
    const GumpBitmap* q = fresh->picture();
    ASSERT_TRUE(q && q->width == p->width && q->height == p->height);
    EXPECT_EQ(std::memcmp(q->pixels(), p->pixels(), size_t{p->width} * p->height * 2), 0)
        << "the same picture as a window drawn anew";
    map().mapGump = g;
    delete fresh;

    // The clear from the server empties the course.
    receive(shard::mapPlot(kMap, 5, 0, 0, 0));
    EXPECT_EQ(map().pinCount, 0);
}

TEST_F(CourseMessages, TheMapItemGoingClosesItsWindow)
{
    worldHooks().deleteGump = [](CGump* g) { delete g; };
    receive(details(kMap, 5021, 100, 80));
    ASSERT_EQ(courseCount(), 1);
    receive(shard::deleteObject(kMap));
    EXPECT_EQ(courseCount(), 0);
}

}  // namespace
