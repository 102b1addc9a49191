// A mobile's equipment as 0x78 brings it, seen as a player sees it: the serving shard's guard comes
// into view wearing a tunic in his hue, trousers and boots; the world draws the tunic's colour on
// him, and his paperdoll (a double-click on him) shows the tunic's picture in the same hue.
#include "window_fixture.h"

#include "datagen/demo_mobiles.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/tips_gump.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace dm = datagen::demomobiles;

using GuardDress = ShardWindowTest;

// The colour of a grey pixel under a hue number as the server sends it.
uint16_t hued(uint16_t grey, int hueNumber)
{
    uint16_t out = 0;
    SetSpanHue(HueManager::HueIndex(hueNumber));
    HueKeyedSpan(&out, &grey, 1);
    return out;
}

TEST_F(GuardDress, TheGuardsEquipmentIsDrawnOnHimAndOnHisPaperdoll)
{
    start();
    if (HasFatalFailure()) return;
    CMobile* guard = dynamic_cast<CMobile*>(CObjectManager::FindObject(f::kGuard));
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->layers[dm::kTunicLayer], nullptr) << "0x78 put the tunic on him";
    EXPECT_EQ(guard->layers[dm::kTunicLayer]->hue, f::kShirtHue);
    ASSERT_NE(guard->layers[dm::kTrousersLayer], nullptr);
    ASSERT_NE(guard->layers[dm::kBootsLayer], nullptr);
    int gx = 0, gy = 0;
    ASSERT_TRUE(pointOn(guard, gx, gy));
    // The tip of the day over the scene closes with a right-click on it.
    std::string script;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* t = dynamic_cast<CTipsGump*>(g)) script = rightClickAt(300, t->x + t->width / 2, t->y + t->height / 2);
    script += moveTo(600, 630, 470) + screenshotAt(800, dir.file("world.png")) +
                         doubleClickAt(1000, gx, gy) + moveTo(1500, 630, 470) + screenshotAt(1800, dir.file("doll.png")) +
                         "2000 quit\n";
    dues = {{1400, 0x88, 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    CPaperdollGump* doll = PaperdollOf(*guard);
    ASSERT_NE(doll, nullptr) << "the guard's paperdoll opened";
    const int dollX = doll->x, dollY = doll->y;
    const int left = guard->left - DrawManager::scrollX, top = guard->top - DrawManager::scrollY;
    const int right = guard->right - DrawManager::scrollX, bottom = guard->bottom - DrawManager::scrollY;
    int ox = 0, oy = 0;
    CGumpManager::GameViewOffset(ox, oy);
    // The tunic's own grey on the paperdoll's chest, and that grey in the guard's hue.
    const int32_t tunicArt = CPaperdollGump::kItemArtBase + dm::kTunicAnim;
    constexpr int kChestX = 70, kChestY = 90;
    const uint16_t grey = GumpArtHitTest(tunicArt, kChestX, kChestY), shown = hued(grey, f::kShirtHue);
    finish();

    ASSERT_NE(grey, 0) << "the tunic's picture covers the chest";
    testkit::RgbImage dollShot = frame("doll.png");
    EXPECT_TRUE(pixelIs(dollShot, dollX + CPaperdollGump::kFigureX + kChestX, dollY + CPaperdollGump::kFigureY + kChestY,
                        shown))
        << "the paperdoll shows the tunic in the guard's hue";
    // In the world his figure holds the hue's colours (the red of the shirt hue) where a bare figure
    // holds none.
    testkit::RgbImage world = frame("world.png");
    int red = 0;
    for (int y = top + oy; y < bottom + oy; ++y)
        for (int x = left + ox; x < right + ox; ++x)
            if (x >= 0 && y >= 0 && x < world.width && y < world.height) {
                const uint8_t* p = world.at(x, y);
                red += p[0] > 100 && p[1] < p[0] / 3 && p[2] < p[0] / 3;
            }
    EXPECT_GT(red, 20) << "the red tunic drawn on the guard";
}

}  // namespace
