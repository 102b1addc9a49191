// The serving shard keeps what a player changes for as long as it runs, the whole client against it
// on loopback: the player dyes the tunic at the dye tub, places the hut of the deed in the backpack
// and names it, walks a few steps, logs out by the paperdoll's Log Out and logs in again with the
// same character: the tunic keeps its hue, the hut stands where it was placed, the player stands
// where it left and faces the way it faced, and the backpack holds no deed.
#include "front_client_fixture.h"

#include "../ingame/world_points.h"

#include "datagen/demo_village_art.h"
#include "datagen/shard_accounts.h"
#include "gump/controls/hue_gump.h"
#include "gump/text/input_window.h"
#include "gump/text/text_manager.h"
#include "shard/world_fill.h"
#include "shard/world_session.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/walk.h"
#include "world/scene/placement_preview.h"

#include "support/files.h"
#include "support/test_env.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace w = datagen::demoworld;
namespace f = shard::demofill;
namespace vl = shard::demovillage;
using windowtest::clickAt;
using windowtest::doubleClickAt;
using windowtest::moveTo;

class KeptWorld : public fronttest::WaitingFrontClient {
public:
    void SetUp() override
    {
        WaitingFrontClient::SetUp();
        if (HasFatalFailure()) return;
        // No tip of the day over the world.
        const std::string cfg = testkit::configDir() + "/zq.cfg";
        ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "ShowTips=no\r\n"));
    }
    // Plays the script (times from the loop's start) with the waits given, then forgets them.
    void play(const std::string& script, std::vector<std::pair<uint32_t, std::function<bool()>>> until)
    {
        waits = std::move(until);
        loopStart = clock.ticks();
        runScript(script);
        waits.clear();
    }
    // A wait is asked again at every pass from its time on: this one holds from the first time
    // `seen` holds on (a window that opened and has closed again since).
    static std::function<bool()> once(std::function<bool()> seen)
    {
        auto held = std::make_shared<bool>(false);
        return [held, seen] { return *held = *held || seen(); };
    }
    static std::string line(int t, const std::string& what) { return std::to_string(t) + " " + what + "\n"; }
    // From the main menu that remembers the account: its password, the shard, then the character
    // list's first character played.
    static std::string logInAgainAndPlay(int t)
    {
        return clickAt(t, 400, 355) + line(t + 200, "key Tab") + line(t + 400, std::string("text ") + datagen::kDemoAccountPassword) +
               clickAt(t + 800, 616, 456) + clickAt(t + 2800, 616, 456) + clickAt(t + 4800, 616, 456);
    }
    static bool inWorld() { return theApp().inGame && worldFilled() && CObjectManager::player; }
    static bool windowOpen(bool (CGump::*is)() const)
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if ((g->*is)()) return true;
        return false;
    }
    static bool journalHolds(const std::string& text)
    {
        for (JournalEntry* e = TextManager::newest(); e; e = e->older)
            if (std::string(e->text).find(text) != std::string::npos) return true;
        return false;
    }
    std::string transcript() const
    {
        std::string t;
        for (const std::string& l : serving->game().transcript()) t += l + "\n";
        return t;
    }
    static int tunicHue()
    {
        const CDynamicObj* tunic = CObjectManager::FindObject(f::kPlayerTunic);
        return tunic ? tunic->hue : -1;
    }
};

TEST_F(KeptWorld, WhatThePlayerChangedIsThereAtTheNextLogIn)
{
    startClient(serving->loginPort());
    play(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + clickAt(4000, 616, 456) + "8000 quit\n",
         {{7000, inWorld}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(inWorld());
    const int startHue = tunicHue();
    ASSERT_EQ(startHue, f::kPlayerTunicHue);

    // The dye tub, a hue of its picker and OK; then the backpack opened from the paperdoll.
    int tx = 0, ty = 0;
    ASSERT_TRUE(windowtest::pointOn(CObjectManager::FindObject(vl::kDyeTub), tx, ty));
    CHueGump* layout = CHueGump::CHueGumpForDye(0, 0, datagen::demovillage::kDyeTub);
    const int hx = layout->x, hy = layout->y;
    layout->sendAnswer = false;
    delete layout;
    constexpr int row = 3, column = 4;
    constexpr int dyed = 100 * row + 5 * column + 1 + 2;  // the shade the picker opens in
    int packX = 0, packY = 0;
    const std::string openPack = windowtest::openBackpackLines(2600, packX, packY);
    ASSERT_FALSE(openPack.empty());
    play(doubleClickAt(300, tx, ty) + clickAt(1000, hx + CHueGump::kGridLeft + 8 * column + 4, hy + CHueGump::kGridTop + 8 * row + 4) +
             clickAt(1300, hx + 215, hy + 145) + openPack + "5000 quit\n",
         {{900, once([] { return windowOpen(&CGump::IsHueGump); })},
          {2400, [] { return tunicHue() == dyed; }},
          {3200, once([] { return windowOpen(&CGump::IsPaperdollGump); })},
          {4600, [] { return CObjectManager::FindObject(vl::kDeed) != nullptr; }}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms\n" << transcript();
    ASSERT_EQ(tunicHue(), dyed);

    // The deed: its hut placed on the open grass south of the village and named; then three steps
    // east (the first turns the player), each answered before the next; then the paperdoll's Log
    // Out and its Yes, and the log-in again with the same character.
    const auto [dx, dy] = windowtest::pointInBackpack(packX, packY, vl::kDeed);
    const int hutX = w::kCentreX + 1, hutY = w::kCentreY + 7;
    int gx = 0, gy = 0;
    ASSERT_TRUE(windowtest::pointOnTile(hutX, hutY, gx, gy));
    std::string script = doubleClickAt(300, dx, dy) + moveTo(800, gx - 6, gy) + moveTo(900, gx, gy) + clickAt(1000, gx, gy) +
                         line(1700, "text Rosehip") + line(1900, "key Enter");
    std::vector<std::pair<uint32_t, std::function<bool()>>> until = {
        {700, once([] { return PlacementPreview::instance().active(); })},
        {1500, once([] { return CObjectManager::FindObject(vl::kHut) != nullptr && promptState().active; })},
        {2300, [] { return journalHolds("The hut is called Rosehip now."); }}};
    int t = 2600;
    for (int i = 0; i < 4; ++i, t += 650) {
        script += line(t, "key PageDown");
        until.push_back({static_cast<uint32_t>(t + 20), [] { return Walk::state().outstanding == 0; }});
    }
    int leftX = -1, leftY = -1, leftFacing = -1;
    until.push_back({static_cast<uint32_t>(t + 1000), [&] {
                         if (leftX < 0 && CObjectManager::player) {
                             leftX = CObjectManager::player->locX;
                             leftY = CObjectManager::player->locY;
                             leftFacing = CObjectManager::player->Direction();
                         }
                         return true;
                     }});
    t += 1200;
    script += line(t, "key F3");
    until.push_back({static_cast<uint32_t>(t + 800), once([] { return windowOpen(&CGump::IsPaperdollGump); })});
    script += clickAt(t + 1000, 604, 108) + clickAt(t + 1800, 349, 270);
    until.push_back({static_cast<uint32_t>(t + 2400), once([] { return !theApp().inGame; })});
    script += logInAgainAndPlay(t + 3000);
    until.push_back({static_cast<uint32_t>(t + 3000 + 6500), inWorld});
    script += line(t + 3000 + 7500, "quit");
    play(script, std::move(until));
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(inWorld());
    EXPECT_TRUE(shardTells("game server: 'demo' left the world as 'Wanderer' at " + std::to_string(leftX) + "," +
                           std::to_string(leftY) + ",0; its world is kept for the run"))
        << testing::PrintToString(shardStory());
    const int backX = CObjectManager::player->locX, backY = CObjectManager::player->locY;
    const int backFacing = CObjectManager::player->Direction();
    const int backHue = tunicHue();
    const CDynamicObj* hut = CObjectManager::FindObject(vl::kHut);
    const std::vector<int> hutAt = {hut ? hut->locX : -1, hut ? hut->locY : -1};

    // The backpack again: what it holds now comes with its opening.
    const std::string openAgain = windowtest::openBackpackLines(300, packX, packY);
    ASSERT_FALSE(openAgain.empty());
    play(openAgain + "2600 quit\n", {{900, once([] { return windowOpen(&CGump::IsPaperdollGump); })},
                                     {2000, [] { return CObjectManager::FindObject(f::kPlayerPackLamp) != nullptr; }}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    const bool deedInPack = CObjectManager::FindObject(vl::kDeed) != nullptr;
    stopClient();

    EXPECT_NE(std::make_pair(leftX, leftY), std::make_pair(w::kStandX, w::kStandY)) << "the player walked";
    EXPECT_EQ((std::vector<int>{backX, backY}), (std::vector<int>{leftX, leftY})) << "back where it left";
    EXPECT_EQ(backFacing, leftFacing) << "facing the way it faced";
    EXPECT_EQ(backHue, dyed) << "the tunic keeps the hue it was dyed";
    EXPECT_EQ(hutAt, (std::vector<int>{hutX, hutY})) << "the hut stands where it was placed";
    EXPECT_FALSE(deedInPack) << "the deed stays used up";
}

}  // namespace
