// The course window end to end. Against the test shard playing a map item's server step by step:
// 0x90 opens the window over the overview of the land, the server's pins show with their legs, the
// toggle asks for editing and the grant makes the window editable; a click appends a pin, a click by
// a leg inserts one at its middle, a pin dragged inside moves and one dragged out is removed, each
// with its 0x56; a double click does nothing; a server edit while a pin is dragged ends the drag with
// the pin back. Against the demo world: the map in the backpack opens its course, a pin added is
// kept by the shard and comes back when the window opens again. And zq-inspect shows the overview.
#include "window_fixture.h"

#include "datagen/demo_course_art.h"
#include "datagen/radar_files.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gump/controls/button_gump.h"
#include "ingame/course_gump.h"
#include "ingame/tips_gump.h"
#include "shard/course_messages.h"
#include "shard/world_messages.h"
#include "window/surfaces.h"
#include "datagen/demo_paperdoll_art.h"

#include "support/process.h"
#include "zq_test_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace dm = datagen::demomap;

constexpr uint32_t kMapItem = 0x40000901;

class CourseWindow : public ShardWindowTest {
protected:
    static CCourseGump* course()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsCourseGump()) return static_cast<CCourseGump*>(g);
        return nullptr;
    }
    static shard::Bytes plot(uint8_t command, uint8_t index, int x, int y)
    {
        return shard::mapPlot(kMapItem, command, index, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    // The client's 0x56 as it goes out: positions in the window, sent on the map picture.
    static shard::Bytes sent(uint8_t command, uint8_t index, int gx, int gy) { return plot(command, index, gx - 24, gy - 31); }
};

TEST_F(CourseWindow, PinsAreAddedMovedAndRemovedWithTheirMessagesOnceEditingIsGranted)
{
    shard::WorldItem map;
    map.serial = kMapItem;
    map.graphic = dm::kMap;
    map.x = static_cast<uint16_t>(w::kStandX + 1);
    map.y = static_cast<uint16_t>(w::kStandY + 1);
    shard::MapDetails details{kMapItem, 5021, dm::kWorldX1, dm::kWorldY1, dm::kWorldX2, dm::kWorldY2, dm::kMapSide,
                              dm::kMapSide};
    // Pins 1 and 2 at (64, 181) and (174, 91) of the window.
    start(sendLine(shard::worldItem(map)) + sendLine(shard::mapDetails(details)) + sendLine(plot(1, 0, 40, 150)) +
          sendLine(plot(1, 0, 150, 60)) + "expect 0x56\n" + sendLine(plot(7, 1, 0, 0)) +
          "expect 0x56\nexpect 0x56\nexpect 0x56\nexpect 0x56\nexpect 0x03\n" + sendLine(plot(4, 0, 0, 0)) +
          "wait-close\n");
    if (HasFatalFailure()) return;
    CCourseGump* g = course();
    ASSERT_NE(g, nullptr) << "0x90 opened the window";
    ASSERT_EQ(g->width, dm::kMapSide + 44);
    EXPECT_FALSE(g->editable());
    auto point = [&](int gx, int gy) {
        int sx = 0, sy = 0;
        gumpPoint(g, gx, gy, sx, sy);
        return std::make_pair(sx, sy);
    };
    auto [tx, ty] = point(g->toggleButton()->x + 10, g->toggleButton()->y + 7);
    auto [ax, ay] = point(200, 200);  // far from every leg: appended as pin 3
    auto [ix, iy] = point(122, 139);  // 4 px off the leg from pin 1 to pin 2: a pin at its middle
    auto [p2x, p2y] = point(174, 91);
    auto [m2x, m2y] = point(180, 160);
    auto [out1, out2] = point(400, 300);  // out of the window
    auto [dx, dy] = point(100, 60);
    auto [p1x, p1y] = point(64, 181);
    auto [h1x, h1y] = point(90, 200);
    std::string script = moveTo(200, 630, 470) + screenshotAt(250, dir.file("read-only.png")) + clickAt(300, tx, ty) +
                         clickAt(1000, ax, ay) + clickAt(1800, ix, iy) + moveTo(2500, 630, 470) +
                         screenshotAt(2550, dir.file("four-pins.png")) + dragFromTo(2600, p2x, p2y, m2x, m2y) +
                         dragFromTo(3800, ax, ay, out1, out2) + doubleClickAt(5200, dx, dy) +
                         // A pin held while the player speaks, which the server answers by removing pin 1.
                         moveTo(6200, p1x, p1y) + "6210 ldown" + at(p1x, p1y) + moveTo(6300, p1x + 8, p1y + 6) +
                         moveTo(6400, h1x, h1y) + "6500 text hi\n6600 key Return\n" + moveTo(7400, h1x + 4, h1y) +
                         "7600 lup" + at(h1x + 4, h1y) + moveTo(7700, 630, 470) +
                         screenshotAt(8200, dir.file("after.png")) + "8400 quit\n";
    dues = {{400, 0x56, 3}, {7300, 0x56, 4}};
    runScript(script);
    if (HasFatalFailure()) return;

    std::vector<shard::Bytes> plots = received({0x56});
    ASSERT_GE(plots.size(), 5u) << transcript();
    EXPECT_EQ(plots[0], plot(6, 0, -24, -31)) << "the editing request";
    EXPECT_EQ(plots[1], sent(1, 0, 200, 200)) << "appended at the click";
    EXPECT_EQ(plots[2], sent(2, 1, 119, 136)) << "inserted as pin 2 at the leg's middle";
    EXPECT_EQ(plots[3], sent(3, 2, 180, 160)) << "pin 3 moved where it was dropped";
    EXPECT_EQ(plots[4], plot(4, 3, -24, -31)) << "pin 4 dragged out: removed";
    for (size_t i = 5; i < plots.size(); ++i) EXPECT_EQ(plots[i][5], 6) << "only the end of editing follows";
    // The held pin came back when the server's removal came, and the release moved nothing.
    ASSERT_EQ(course(), g);
    EXPECT_FALSE(g->dragging());
    const std::vector<CoursePoint> pins = g->pins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].x, 119);
    EXPECT_EQ(pins[0].y, 136);
    EXPECT_EQ(pins[1].x, 180);
    EXPECT_EQ(pins[1].y, 160);

    // The frames: the read-only window without its clear button, then the four pins and their legs.
    testkit::RgbImage readOnly = frame("read-only.png"), four = frame("four-pins.png"), after = frame("after.png");
    auto pixelAt = [&](const testkit::RgbImage& image, int gx, int gy, uint16_t colour) {
        auto [sx, sy] = point(gx, gy);
        return pixelIs(image, sx, sy, colour);
    };
    const uint16_t pinColour = GumpArtHitTest(dm::kPin, dm::kPinSide / 2, dm::kPinSide / 2);
    ASSERT_NE(pinColour, 0);
    EXPECT_TRUE(pixelAt(readOnly, 64, 181, pinColour)) << "pin 1";
    bool leg = false;
    for (int y = 134; y <= 138; ++y) leg = leg || pixelAt(readOnly, 119, y, 0x7FFF);
    EXPECT_TRUE(leg) << "the leg from pin 1 to pin 2 crosses x 119 near y 136";
    const int clearX = g->width / 2 - 55 + 15, clearY = g->height - 24 + 7;
    EXPECT_FALSE(pixelAt(readOnly, clearX, clearY, GumpArtHitTest(dm::kClear, 15, 7))) << "no clear button yet";
    EXPECT_TRUE(pixelAt(four, clearX, clearY, GumpArtHitTest(dm::kClear, 15, 7))) << "the clear button while editing";
    EXPECT_TRUE(pixelAt(four, 200, 200, pinColour)) << "the appended pin";
    EXPECT_TRUE(pixelAt(four, 119, 136, pinColour)) << "the inserted pin";
    EXPECT_TRUE(pixelAt(after, 180, 160, pinColour)) << "the moved pin";
    EXPECT_FALSE(pixelAt(after, 200, 200, pinColour)) << "the removed pin";
    EXPECT_FALSE(pixelAt(after, 64, 181, pinColour)) << "pin 1, removed by the server";
    // The island in the overview's middle, coloured from the densest end of hue entry 348.
    const HueEntry* hue = HueManager::GetHueEntry(CCourseGump::kDensityHue);
    ASSERT_NE(hue, nullptr);
    EXPECT_TRUE(pixelAt(readOnly, 24 + 96, 31 + 96, hue->colors[0])) << "land";
    EXPECT_TRUE(pixelAt(readOnly, 24 + 10, 31 + 10, GumpArtHitTest(dm::kFrameBase + 4, 2, 2))) << "the sea";
    // The frame's dark outer rim runs unbroken around the window: the inner bevel's light band ends
    // at the bars and no light seam crosses the frame at a corner.
    const uint16_t rim = GumpArtHitTest(dm::kFrameBase, 0, 0);
    ASSERT_NE(rim, 0);
    int broken = 0, firstX = -1, firstY = -1;
    auto rimAt = [&](int gx, int gy) {
        // The top left corner lies under the pointer in this frame.
        if (gx < dm::kFrameCorner && gy < dm::kFrameCorner) return;
        if (pixelAt(readOnly, gx, gy, rim)) return;
        if (broken++ == 0) firstX = gx, firstY = gy;
    };
    for (int d = 0; d < 3; ++d) {
        for (int gx = 0; gx < g->width; ++gx) rimAt(gx, d), rimAt(gx, g->height - 1 - d);
        for (int gy = 0; gy < g->height; ++gy) rimAt(d, gy), rimAt(g->width - 1 - d, gy);
    }
    EXPECT_EQ(broken, 0) << "the rim is broken first at " << firstX << "," << firstY;
    finish();
}

TEST_F(CourseWindow, TheDemoWorldsMapKeepsItsPinsForTheRun)
{
    start();
    if (HasFatalFailure()) return;
    CTipsGump* tip = tipWindow();
    ASSERT_NE(tip, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
    namespace dp = datagen::demopaperdoll;
    const int dollX = screenSurfaces().width - GumpArtWidth(10);
    const int bagX = dollX + 8 + dp::kBackpackLeft + dp::kBackpackWidth / 2, bagY = 19 + dp::kBackpackTop + dp::kBackpackHeight / 2;
    const int packX = CGumpManager::cascadeX() + 16, packY = CGumpManager::cascadeY() + 16;
    // The map lies at (40, 40) of the backpack; its art is 20 x 16. The window opens at the screen's
    // corner; its toggle and an empty place of its map.
    const int mapX = packX + 50, mapY = packY + 48;
    const int toggleX = (dm::kMapSide + 44) / 2 - 70 + 10, toggleY = 12;
    const int newX = 24 + 170, newY = 31 + 170;
    std::string script = rightClickAt(300, tip->x + tip->width / 2, tip->y + tip->height / 2) +
                         doubleClickAt(1000, px, py) + doubleClickAt(1700, bagX, bagY) + rightClickAt(2500, dollX + 20, 8) +
                         doubleClickAt(3200, mapX, mapY) + clickAt(4000, toggleX, toggleY) + clickAt(4800, newX, newY) +
                         // Closed (which ends the editing) and opened again.
                         rightClickAt(5800, newX - 50, newY) + doubleClickAt(6600, mapX, mapY) + moveTo(7400, 630, 470) +
                         screenshotAt(7800, dir.file("again.png")) + "8000 quit\n";
    dues = {{1600, 0x88, 1}, {2400, 0x24, 1}, {2400, 0x3C, 1}, {3900, 0x90, 1}, {4700, 0x56, 5}, {7300, 0x90, 2}, {7300, 0x56, 11}};
    runScript(script);
    if (HasFatalFailure()) return;
    CCourseGump* g = course();
    ASSERT_NE(g, nullptr) << transcript();
    EXPECT_EQ(g->mapSerial(), f::kPlayerPackMap);
    EXPECT_FALSE(g->editable()) << "a new window starts read-only";
    // The map shows the island's land: a good part of its picture area is not the sea's blue.
    ASSERT_EQ(g->width, dm::kMapWindowWidth);
    GumpBitmap* picture = g->framePicture(0);
    ASSERT_NE(picture, nullptr);
    int land = 0;
    for (int y = dm::kMapTop; y < dm::kMapTop + dm::kMapSide; ++y)
        for (int x = dm::kMapLeft; x < dm::kMapLeft + dm::kMapSide; ++x) {
            const uint16_t c = picture->row(y)[x];
            const int r = (c >> 10) & 31, gr = (c >> 5) & 31, b = c & 31;
            land += !(b > r && b > gr);
        }
    EXPECT_GT(land, dm::kMapSide * dm::kMapSide / 5) << "pixels of land in the map's picture";
    const std::vector<CoursePoint> pins = g->pins();
    ASSERT_EQ(pins.size(), 4u) << "the demo's three pins and the one added";
    EXPECT_EQ(pins[3].x, newX);
    EXPECT_EQ(pins[3].y, newY);
    const std::string t = transcript();
    EXPECT_NE(t.find("world: course editing granted"), std::string::npos) << t;
    EXPECT_NE(t.find("world: course pin 4 added at (170, 170)"), std::string::npos) << t;
    EXPECT_NE(t.find("world: course editing ended"), std::string::npos) << "the close ended it";
    finish();
}

TEST(InspectOverview, ShowsTheDemoIslandInItsMapItemsRectangle)
{
    const std::string file = testkit::demoInstallDir() + "/mdoredap.rle";
    testkit::TempDir out("zqinspectoverview");
    const std::string png = out.file("overview.png");
    testkit::ProcessResult r = testkit::runProcess({ZQ_INSPECT_BINARY, "overview", file, std::to_string(dm::kWorldX1),
                                                    std::to_string(dm::kWorldY1), std::to_string(dm::kWorldX2),
                                                    std::to_string(dm::kWorldY2), std::to_string(dm::kMapSide),
                                                    std::to_string(dm::kMapSide), "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const datagen::OverviewMap m = datagen::demoOverviewMap();
    const long land = std::count(m.land.begin(), m.land.end(), true);
    const std::string expected = "1280 x 1024 pixels of file, a map of 192 x 192, densest 1, " + std::to_string(land) +
                                 " map pixels with land";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    EXPECT_EQ(image.width, dm::kMapSide);
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "overview", file, "0", "0", "5120", "4096", "0", "10"});
    EXPECT_NE(r.out.find("refused"), std::string::npos) << r.out;
}

}  // namespace
