// The quest pointer of the demo install, in the whole client standing in the demo village: for a
// place in each of the eight arrows' directions from the player, the arrow the pointer draws points
// on the screen the way from the player's cell to that place's cell, within half of the eighth of a
// turn that each arrow stands for.
#include "window_fixture.h"

#include "app/services.h"
#include "gfx/gump_art.h"
#include "gump/server/generic_gump.h"
#include "platform/display.h"
#include "ingame/stack_gump.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace windowtest;

using QuestPointer = ShardWindowTest;

// Degrees clockwise from straight up on the screen, 0 to 360.
double screenAngle(double dx, double dy)
{
    double a = std::atan2(dx, -dy) * 180.0 / 3.14159265358979;
    return a < 0 ? a + 360.0 : a;
}

double angleBetween(double a, double b)
{
    double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

TEST_F(QuestPointer, EachArrowPointsOnTheScreenFromThePlayerTowardThePlace)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    ASSERT_NE(CObjectManager::player, nullptr);
    const int px = CObjectManager::player->locX, py = CObjectManager::player->locY;
    int psx = 0, psy = 0;
    GetCellScreenPosition(px, py, psx, psy);

    // One place in each eighth of the screen's turn (a step north goes up and to the right).
    const struct {
        int dx, dy;
    } kPlaces[] = {{-1, -3}, {1, -3}, {3, -1}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}};
    std::set<int> arrows;
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(testing::Message() << "place " << place.dx << "," << place.dy << " from the player");
        CGumpManager::SetQuestPointer(px + place.dx, py + place.dy, true);
        auto* pointer = static_cast<CPointerGump*>(CGumpManager::questPointer());
        ASSERT_NE(pointer, nullptr);
        pointer->Update();
        arrows.insert(pointer->arrow());
        const GumpBitmap* picture = pointer->framePicture(0);
        ASSERT_NE(picture, nullptr);

        // The arrow's head: its brightest pixels (the shaft is darker, in the flash's hue as well).
        auto brightness = [](uint16_t c) { return (c >> 10 & 31) + (c >> 5 & 31) + (c & 31); };
        int brightest = 0;
        for (int i = 0; i < picture->width * picture->height; ++i)
            if (picture->pixels()[i]) brightest = std::max(brightest, brightness(picture->pixels()[i]));
        ASSERT_GT(brightest, 0) << "the arrow is drawn";
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                uint16_t c = picture->pixels()[y * picture->width + x];
                if (!c || brightness(c) != brightest) continue;
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        ASSERT_GT(n, 0);
        const double hx = sx / n - picture->width / 2.0, hy = sy / n - picture->height / 2.0;
        ASSERT_GT(std::hypot(hx, hy), 3.0) << "the head stands off the middle";

        int tsx = 0, tsy = 0;
        GetCellScreenPosition(px + place.dx, py + place.dy, tsx, tsy);
        const double wanted = screenAngle(tsx - psx, tsy - psy), shown = screenAngle(hx, hy);
        // An arrow stands for 45 degrees of directions; it points within half of that, and a few
        // degrees for its pixels.
        EXPECT_LE(angleBetween(wanted, shown), 22.5 + 6.0)
            << "the way to the place is " << wanted << " degrees, the arrow (art " << CPointerGump::kArt + pointer->arrow()
            << ") points at " << shown;
    }
    EXPECT_EQ(arrows.size(), 8u) << "every arrow was shown";
    finish();
}

// The arrow flashes in the hue of table entry 34 on every eleventh update. The flash hues the
// arrow's own pixels only: its transparent pixels stay transparent, so the presented frame shows the
// world around the arrow on a flashing update as on any other, and no square of the hue.
TEST_F(QuestPointer, TheFlashHuesTheArrowAndLeavesItsTransparentPixelsClear)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    const int px = CObjectManager::player->locX, py = CObjectManager::player->locY;
    CGumpManager::SetQuestPointer(px + 3, py - 1, true);
    auto* pointer = static_cast<CPointerGump*>(CGumpManager::questPointer());
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(theApp().inGame);
    int flashes = 0;
    for (int update = 0; update <= CPointerGump::kFlashPeriod + 1; ++update) {
        SCOPED_TRACE(testing::Message() << "update " << update);
        pointer->Update();
        const GumpBitmap* picture = pointer->framePicture(0);
        ASSERT_NE(picture, nullptr);
        const int32_t art = CPointerGump::kArt + pointer->arrow();
        int differing = 0, clear = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                const uint16_t shown = picture->pixels()[y * picture->width + x], drawn = GumpArtHitTest(art, x, y);
                ASSERT_EQ(shown != 0, drawn != 0) << "pixel " << x << "," << y << " of art " << art;
                differing += shown != drawn;
                clear += drawn == 0;
            }
        ASSERT_GT(clear, 0) << "the arrow's art has transparent pixels around it";
        if (differing == 0) continue;
        ++flashes;
        // The frame of the flash and the frame of the next, plain update: the same around the arrow.
        services().drawFrame();
        std::optional<platform::Frame> flashed = platform::lastPresentedFrame();
        ASSERT_TRUE(flashed);
        pointer->Update();
        services().drawFrame();
        std::optional<platform::Frame> plain = platform::lastPresentedFrame();
        ASSERT_TRUE(plain);
        int sx = 0, sy = 0;
        pointer->GumpToScreenCoords(sx, sy);
        int around = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                if (GumpArtHitTest(art, x, y) != 0) continue;
                ++around;
                EXPECT_EQ(flashed->pixel(sx + x, sy + y), plain->pixel(sx + x, sy + y)) << "pixel " << x << "," << y;
            }
        EXPECT_GT(around, 0);
        ++update;
    }
    EXPECT_EQ(flashes, 1) << "one flash in eleven updates";
    finish();
}

}  // namespace
