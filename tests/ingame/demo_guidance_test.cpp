// What the demo world offers a player in fights and guidance, the whole client against the serving
// shard's demo world on loopback: a double click on the dog in war mode attacks it, and the shard's
// combat target (0xAA) hangs a health bar under it with the hits its status tells (and peace ends the
// combat target, leaving the bar); the guard's "directions" open a string picker of the village's
// places, and the place ticked is shown by the quest pointer (0xBA); "quest" points to the notice
// board, and the pointer hides once the player stands by it.
#include "window_fixture.h"

#include "gump/controls/toggle_control.h"
#include "gump/server/generic_gump.h"
#include "ingame/health_bar.h"
#include "ingame/picker_gumps.h"
#include "ingame/stack_gump.h"
#include "shard/book_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;

class DemoGuidance : public ShardWindowTest {
public:
    // The quest pointer the client keeps, or null.
    static CPointerGump* pointer()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsPointerGump()) return static_cast<CPointerGump*>(g);
        return nullptr;
    }
    bool noted(const std::string& line) const
    {
        const std::vector<std::string> notes = shard->transcript();
        return std::find(notes.begin(), notes.end(), line) != notes.end();
    }
    // The tip the world entry asked for is closed first.
    static std::string closeTip() { return rightClickAt(200, 450, 330); }
};

TEST_F(DemoGuidance, AttackingTheDogInWarModeHangsItsHealthBarUnderIt)
{
    start();
    if (HasFatalFailure()) return;
    CDynamicObj* dog = CObjectManager::FindObject(f::kDog);
    ASSERT_NE(dog, nullptr);
    // The dog stands where the world put it when it came into view.
    int dx = 0, dy = 0;
    ASSERT_TRUE(pointOn(dog, dx, dy));
    // War (the demo's Ctrl+Shift+F10), a double click on the dog, then peace.
    std::string script = closeTip() + "500 key ctrl+shift+F10\n" + doubleClickAt(900, dx, dy) +
                         screenshotAt(1600, dir.file("fight.png")) + "1700 key ctrl+shift+F10\n2300 quit\n";
    dues = {{700, 0x72, 1}, {1200, 0xAA, 1}, {1200, 0x11, 1}, {2000, 0x72, 2}, {2000, 0xAA, 2}};
    runScript(script);
    if (HasFatalFailure()) return;
    CTargetGump* bar = CTargetGump::combatTargetBar();
    const bool barShown = bar && bar->serial == f::kDog && bar->kind == CTargetGump::CombatTarget;
    const int hits = bar ? bar->hits : -1, maximum = bar ? bar->maximumHits : -1;
    const int barX = bar ? bar->x : 0, barY = bar ? bar->y : 0, barW = bar ? bar->width : 0, barH = bar ? bar->height : 0;
    const uint32_t combatSerial = CTargetGump::combatTargetSerial();
    testkit::RgbImage shot = frame("fight.png");
    finish();

    std::vector<shard::Bytes> attacks = received({0x05});
    ASSERT_EQ(attacks.size(), 1u) << transcript();
    EXPECT_EQ(be32(attacks[0], 1), f::kDog);
    EXPECT_TRUE(barShown) << "the combat target's bar";
    const shard::WorldThing unhurt;
    EXPECT_EQ(hits, unhurt.hits - static_cast<int>(shard::kAttackDamage)) << "the hits the attack left";
    EXPECT_EQ(maximum, unhurt.maxHits);
    EXPECT_EQ(combatSerial, 0u) << "peace ended the combat target; the bar stays";
    EXPECT_TRUE(noted("combat: the player attacks a dog (16 of 25 hits)")) << transcript();
    EXPECT_TRUE(noted("combat: the player is at peace; no combat target")) << transcript();
    // The bar is drawn on the frame: under the dog, its pixels differ from the world around it.
    ASSERT_GT(barW, 0);
    int drawn = 0;
    for (int y = barY; y < barY + barH; ++y)
        for (int x = barX; x < barX + barW; ++x) drawn += !pixelIs(shot, x, y, 0) ? 1 : 0;
    EXPECT_GT(drawn, barW * barH / 2);
    EXPECT_GT(barY, dy - 40) << "below the dog's middle";
}

TEST_F(DemoGuidance, TheGuardsDirectionsPickerShowsThePlaceTickedWithThePointer)
{
    start();
    if (HasFatalFailure()) return;
    // Where the picker puts its third tick and its OK button, laid out as the client lays it out.
    std::vector<PickerEntry> entries;
    for (size_t i = 0; i < shard::kDemoPlaceCount; ++i) entries.push_back({0, 0, shard::kDemoPlaces[i].name});
    auto* layout = new CStringPickerGump("Where would you go?", 0, 0, entries);
    const CToggleControlGump* third = layout->ticks().at(2);
    const int tickX = layout->x + third->x + 8, tickY = layout->y + third->y + 8;
    const int okX = layout->x + 160 + 32, okY = layout->y + layout->buttonsY() + 11;
    delete layout;
    std::string script = closeTip() + "500 text directions\n600 key Enter\n" + screenshotAt(1000, dir.file("places.png")) +
                         clickAt(1100, tickX, tickY) + clickAt(1300, okX, okY) +
                         screenshotAt(1900, dir.file("pointer.png")) + "2000 quit\n";
    dues = {{900, 0x7C, 1}, {1600, 0xBA, 1}};
    bool pickerShown = false;
    runScript(script);
    if (HasFatalFailure()) return;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        pickerShown = pickerShown || std::string(g->debugName) == CStringPickerGump::kDebugName;
    CPointerGump* p = pointer();
    const bool visible = p && p->visible;
    const int mapX = p ? p->mapX() : 0, mapY = p ? p->mapY() : 0;
    frame("places.png");
    frame("pointer.png");
    finish();

    std::vector<shard::Bytes> choices = received({0x7D});
    ASSERT_EQ(choices.size(), 1u) << transcript();
    shard::PickerChoice c;
    ASSERT_TRUE(shard::readPickerChoice(choices[0], c));
    EXPECT_EQ(c.serial, f::kGuard);
    EXPECT_EQ(c.menuId, shard::kDirectionsMenu);
    EXPECT_EQ(c.index, 3);
    EXPECT_FALSE(pickerShown) << "OK closed the picker";
    EXPECT_TRUE(visible) << "the quest pointer shows";
    EXPECT_EQ((std::vector<int>{mapX, mapY}), (std::vector<int>{w::kFireX, w::kFireY}));
    EXPECT_TRUE(noted("guide: Guard says 'The fire burns a few steps south-east. Follow the arrow.'")) << transcript();
}

TEST_F(DemoGuidance, AQuestPointsToTheBoardAndThePointerHidesOnArrival)
{
    start();
    if (HasFatalFailure()) return;
    // The board stands a tile east and two south of the player: a step down the screen (south-east;
    // the first press turns the player that way) brings the player beside it.
    std::string script = closeTip() + "500 text quest\n600 key Enter\n" + screenshotAt(1100, dir.file("quest.png")) +
                         "1200 key Down\n1500 key Down\n2100 quit\n";
    dues = {{900, 0xBA, 1}, {1900, 0xBA, 2}};
    bool shownBefore = false;
    runScript(script);
    if (HasFatalFailure()) return;
    CPointerGump* p = pointer();
    shownBefore = p != nullptr;
    const bool visible = p && p->visible;
    const int mapX = p ? p->mapX() : 0, mapY = p ? p->mapY() : 0;
    frame("quest.png");
    finish();

    EXPECT_TRUE(shownBefore);
    EXPECT_FALSE(visible) << "the pointer hides once the player stands by the board";
    EXPECT_EQ((std::vector<int>{mapX, mapY}), (std::vector<int>{shard::demoboard::kX, shard::demoboard::kY}));
    EXPECT_EQ(received({0x02}).size(), 2u) << "a turn, then the step";
    EXPECT_TRUE(noted("guide: the pointer shows The notice board at " + std::to_string(shard::demoboard::kX) + "," +
                      std::to_string(shard::demoboard::kY)))
        << transcript();
    EXPECT_TRUE(noted("guide: the player reached The notice board; the pointer hides")) << transcript();
}

}  // namespace
