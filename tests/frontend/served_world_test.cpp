// The serving shard end to end, the whole client against it on loopback as scripts/play runs them:
// a character made with each start city walks from where it entered to the hall, where the merchant
// and the table have come into view, and buys a lamp; a character deleted from the list leaves it
// (and stays gone for the shard's run); what a player changed is there when it logs in again; and
// each refusal of the log-in road that the shard gives on request opens the client's box for it.
#include "front_client_fixture.h"

#include "../ingame/world_points.h"

#include "base/report.h"
#include "datagen/demo_creation.h"
#include "datagen/demo_village_art.h"
#include "datagen/shard_accounts.h"
#include "config/config.h"
#include "frontend/char_select.h"
#include "frontend/main_menu.h"
#include "frontend/start_city.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "gump/text/input_window.h"
#include "gump/text/text_manager.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/shop_gump.h"
#include "shard/demo_terrain.h"
#include "shard/login_road.h"
#include "shard/world_fill.h"
#include "shard/world_session.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/walk.h"
#include "world/scene/placement_preview.h"

#include "support/files.h"
#include "support/test_env.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <queue>

namespace {

namespace w = datagen::demoworld;
namespace f = shard::demofill;
namespace v = shard::demovendor;
namespace vil = shard::demovillage;
using windowtest::clickAt;
using windowtest::doubleClickAt;
using windowtest::moveTo;

// The world directions' steps (0 north, clockwise) and the key that walks each: a key walks its
// screen direction, which is the world direction plus one.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const char* const kScreenKeys[8] = {"Up", "PageUp", "Right", "PageDown", "Down", "End", "Left", "Home"};

// The shortest walk over the island's ground (the shard's own rule of a step) from a place into the
// hall (the floor of its multi, through its door), within two tiles of the merchant, past the
// villagers: the world direction of each step.
std::vector<int> walkToTheMerchant(int x, int y, int z)
{
    const shard::DemoTerrain& island = shard::DemoTerrain::furnishedIsland();
    struct Node {
        int x, y, z;
    };
    std::map<std::pair<int, int>, std::pair<std::pair<int, int>, int>> from;  // tile: (previous, direction)
    std::map<std::pair<int, int>, int> height;
    auto blocked = [](int tx, int ty) {
        return (tx == f::kGuardX && ty == f::kGuardY) || (tx == f::kDogX && ty == f::kDogStepY) ||
               (tx == v::kX && ty == v::kY) || (tx == vil::kBellX && ty == vil::kBellY) ||
               (tx == vil::kSignX && ty == vil::kSignY) || (tx == vil::kDyeTubX && ty == vil::kDyeTubY);
    };
    std::queue<Node> open;
    open.push({x, y, z});
    from[{x, y}] = {{x, y}, -1};
    while (!open.empty()) {
        const Node n = open.front();
        open.pop();
        const bool inTheHall = n.x >= w::kHallX - 3 && n.x <= w::kHallX + 3 && n.y >= w::kHallY - 2 && n.y <= w::kHallY + 1;
        if (inTheHall && shard::tilesApart(n.x, n.y, v::kX, v::kY) <= 2) {
            std::vector<int> steps;
            for (std::pair<int, int> at{n.x, n.y}; from[at].second >= 0; at = from[at].first) steps.push_back(from[at].second);
            std::reverse(steps.begin(), steps.end());
            return steps;
        }
        for (int d = 0; d < 8; ++d) {
            const int nx = n.x + kDx[d], ny = n.y + kDy[d];
            int nz = 0;
            // No drop off the stair's platform on the way: a walker goes round by the ground.
            if (from.count({nx, ny}) || blocked(nx, ny) || !island.canStep(n.x, n.y, n.z, d, nz) || nz < n.z - 10)
                continue;
            // The client turns a diagonal step aside when a thing stands on either tile beside it.
            if (d % 2 == 1 && (blocked(nx, n.y) || blocked(n.x, ny))) continue;
            from[{nx, ny}] = {{n.x, n.y}, d};
            open.push({nx, ny, nz});
        }
    }
    return {};
}

class ServedWorld : public fronttest::WaitingFrontClient {
public:
    void SetUp() override
    {
        WaitingFrontClient::SetUp();
        if (HasFatalFailure()) return;
        // No tip of the day over the world: the shop's windows stand where it would.
        const std::string cfg = testkit::configDir() + "/zq.cfg";
        ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "ShowTips=no\r\n"));
    }
    // Starts the client against the serving shard and plays the script; the path of the client's
    // log (it is closed at the client's end).
    std::string runLogged(const std::string& script)
    {
        startClient(serving->loginPort());
        std::string path = ZQReport::log().currentPath();
        loopStart = clock.ticks();
        runScript(script);
        return path;
    }
    static bool loginPanelShown() { return frontScreens().loginPanel && frontScreens().loginPanel->visible; }
    static std::string at(int t) { return std::to_string(t) + " "; }
    static std::string click(int t, int x, int y) { return at(t) + "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
    // Back at the main menu, whose panel remembers the account: the account field, Tab to the
    // password, the password, the arrow, and the shard screen's arrow.
    static std::string logInAgain(int t)
    {
        return click(t, 400, 355) + at(t + 200) + "key Tab\n" + at(t + 400) + "text " + datagen::kDemoAccountPassword + "\n" +
               click(t + 800, 616, 456) + click(t + 2800, 616, 456);
    }
    // The things the client holds in the backpack with the graphic.
    static int packHolds(uint16_t graphic)
    {
        auto* pack = dynamic_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
        int n = 0;
        for (CObj* o = pack ? pack->contents : nullptr; o; o = o->worldLinks.next) n += o->graphic == graphic;
        return n;
    }
    static bool shopOpen()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsShopGump()) return true;
        return false;
    }
};

class StartCityWalk : public ServedWorld, public testing::WithParamInterface<int> {};

TEST_P(StartCityWalk, ANewCharacterWalksToTheHallAndBuysALamp)
{
    const int city = GetParam();
    const shard::IslandSpot spot = shard::startCitySpot(static_cast<uint8_t>(city));
    const std::vector<int> path = walkToTheMerchant(spot.x, spot.y, spot.z);
    ASSERT_FALSE(path.empty()) << "the island has a way from the city's spot to the hall";

    // New; the free choice (which offers every city) with three skills picked from the list; next;
    // the name; next; the city's name double-clicked on the map; the tutorial's next.
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword);
    script += click(4000, 234, 358) + click(4600, 530, 288);
    const int slotY[3] = {268, 301, 331}, rowY[3] = {150, 170, 190};
    for (int i = 0; i < 3; ++i) script += click(5000 + 600 * i, 400, slotY[i]) + click(5300 + 600 * i, 180, rowY[i]);
    script += click(7000, 616, 456) + click(7600, 300, 78) + at(7800) + "text Pilgrim\n" + click(8200, 616, 456);
    const StartCityPlace& place = kStartCityTable[city];
    script += click(8800, place.x + 7, place.y - 3) + click(8900, place.x + 7, place.y - 3);
    script += click(9600, 616, 456);
    waits.push_back({9800, [] { return CObjectManager::player != nullptr && theApp().inGame; }});

    // The walk, a key a step (a change of direction turns first), each answered before the next and
    // far enough apart that the steps' animations keep up (the client queues at most four).
    int t = 11000, facing = 0;
    for (int d : path) {
        for (int press = d == facing ? 1 : 2; press > 0; --press) {
            script += at(t) + "key " + kScreenKeys[(d + 1) % 8] + "\n";
            waits.push_back({static_cast<uint32_t>(t + 20), [] { return Walk::state().outstanding == 0; }});
            t += 650;
        }
        facing = d;
    }
    const int endX = [&] { int x = spot.x; for (int d : path) x += kDx[d]; return x; }();
    const int endY = [&] { int y = spot.y; for (int d : path) y += kDy[d]; return y; }();
    // The last step answered; its animation (which moves the player on) takes the frames after it.
    waits.push_back({static_cast<uint32_t>(t), [] { return Walk::state().outstanding == 0; }});
    t += 1500;
    // At the hall: the merchant and the table are in view; "buy" opens her shop, a lamp is put on
    // the bill and the bill accepted.
    bool arrived = false, merchantSeen = false, tableSeen = false;
    int arrivedX = 0, arrivedY = 0;
    waits.push_back({static_cast<uint32_t>(t + 100), [&] {
                         if (!arrived && CObjectManager::player) {
                             arrived = true;
                             arrivedX = CObjectManager::player->locX;
                             arrivedY = CObjectManager::player->locY;
                             merchantSeen = CObjectManager::FindObject(v::kVendor) != nullptr;
                             tableSeen = CObjectManager::FindObject(f::kHallTable) != nullptr;
                         }
                         return true;
                     }});
    script += at(t + 200) + "text buy\n" + at(t + 300) + "key Enter\n";
    auto opened = std::make_shared<bool>(false);
    waits.push_back({static_cast<uint32_t>(t + 500), [opened] { return *opened = *opened || shopOpen(); }});
    constexpr int kBuyX = 150, kBuyY = 5;
    const int lampX = kBuyX + 120, lampY = kBuyY + 66 + 8;
    const int acceptX = kBuyX + CShopGump::kBillOffsetX + 44, acceptY = kBuyY + CShopGump::kBillOffsetY + 207;
    script += click(t + 700, lampX, lampY) + click(t + 800, lampX, lampY);
    script += at(t + 1300) + "move 630 470\n" + click(t + 1600, acceptX, acceptY);
    // The bill's seal is signed before the purchase goes out (about two seconds); the lamp bought
    // comes into the backpack (0x25), where what it held before comes only when it opens.
    waits.push_back({static_cast<uint32_t>(t + 4200), [] { return packHolds(w::kLamp) == 1; }});
    script += at(t + 4600) + "quit\n";

    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    const int lamps = packHolds(w::kLamp);
    const bool shopStill = shopOpen();
    stopClient();

    EXPECT_EQ(config().PlayerName, "Pilgrim");
    EXPECT_EQ(arrivedX, endX) << "the walk's end in the hall";
    EXPECT_EQ(arrivedY, endY);
    EXPECT_TRUE(merchantSeen) << "the merchant came into view at the hall";
    EXPECT_TRUE(tableSeen) << "the hall's table came into view";
    EXPECT_EQ(lamps, 1) << "the lamp bought, in the backpack";
    EXPECT_FALSE(shopStill) << "the purchase closed the shop";
    std::vector<shard::Bytes> bought;
    for (const shard::Bytes& m : serving->game().received())
        if (!m.empty() && m[0] == 0x3B) bought.push_back(m);
    ASSERT_EQ(bought.size(), 1u);
    ASSERT_EQ(bought[0].size(), 15u);
    EXPECT_EQ(bought[0][8], v::kStockLayer);
    EXPECT_EQ((uint32_t(bought[0][9]) << 24 | uint32_t(bought[0][10]) << 16 | uint32_t(bought[0][11]) << 8 | bought[0][12]),
              v::kLamps);
    EXPECT_EQ(bought[0][14], 1) << "one lamp";
    // The shard's log tells of the character made and played.
    const std::vector<std::string> told = shardStory();
    EXPECT_NE(std::find_if(told.begin(), told.end(),
                           [](const std::string& l) {
                               return l.rfind("game server: 'demo' made the character 'Pilgrim' (start city ", 0) == 0 &&
                                      l.find("and entered the world with it") != std::string::npos;
                           }),
              told.end());
}

INSTANTIATE_TEST_SUITE_P(EveryCity, StartCityWalk, testing::Range(0, 9), [](const testing::TestParamInfo<int>& i) {
    return std::string(kStartCityTable[i.param].name);
});

// The character list's Delete and the confirmation's OK: the shard takes the character away and
// sends the list again (0x86), now empty; a play request for it still (a client whose list was
// read before the deletion) is refused as a real shard refuses a character that is gone (0x53 code
// 1: "This character does not exist anymore."), and no world is kept for it; the next log-in of the
// account lists none, and the client goes straight to making one.
TEST_F(ServedWorld, ADeletedCharacterLeavesTheListForTheRun)
{
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword);
    script += click(4000, 452, 358) + click(5000, 211, 312);  // the confirmation's OK
    // (A wait is asked again at every pass from its time on: what it saw is kept once it holds.)
    bool listShown = false, listEmpty = false;
    waits.push_back({5200, [&] {
                         CLoginGump* list = frontScreens().characterList;
                         if (!listShown && list && list->visible) {
                             listShown = true;
                             listEmpty = theApp().characterNames[0].empty() && theApp().characterCount == 0;
                         }
                         return listShown;
                     }});
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script + at(5600) + "quit\n");
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(listShown);
    waits.clear();

    // The play request for the deleted character, as the list's Play sends it; its box dismissed
    // with Enter, back to the main menu, and the account logs in again: its password typed into
    // the panel that remembers the account.
    CApp::EnterWorld("Wanderer", "", 0);
    auto refused = std::make_shared<bool>(false);
    waits.push_back({300, [this, refused] {
                         return *refused = *refused || (!boxes.empty() && boxes.back().rfind("This character", 0) == 0);
                     }});
    script = at(800) + "key Enter\n" + at(1400) + "key Escape\n" + logInAgain(2200);
    waits.push_back({5400, [] { return frontScreens().professionScreen != nullptr; }});
    script += at(5900) + "quit\n";
    loopStart = clock.ticks();
    runScript(script);
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    const bool making = frontScreens().professionScreen != nullptr;
    const bool played = theApp().inGame;
    stopClient();

    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Deleting character... "), boxes.end());
    EXPECT_TRUE(listEmpty) << "the list after the deletion holds no character";
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "This character does not exist anymore.  You will have to recreate it."),
              boxes.end())
        << testing::PrintToString(boxes);
    EXPECT_FALSE(played) << "the deleted character never entered the world";
    EXPECT_TRUE(making) << "the next log-in lists none: the client starts a new character";
    std::vector<shard::Bytes> deletes;
    for (const shard::Bytes& m : serving->game().received())
        if (!m.empty() && m[0] == 0x83) deletes.push_back(m);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].size(), 39u);
    EXPECT_EQ(deletes[0][34], 0) << "slot 0";
    const std::vector<std::string> told = shardStory();
    EXPECT_NE(std::find(told.begin(), told.end(), "game server: 'demo' deleted the character 'Wanderer'"), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "game server: 'demo' asked to play 'Wanderer', which is not a character of the account: "
                        "refused (0x53 code 1)"),
              told.end())
        << testing::PrintToString(told);
    for (const std::string& line : told) {
        EXPECT_EQ(line.find("entered the world as 'Wanderer'"), std::string::npos) << line;
        EXPECT_EQ(line.find("left the world as 'Wanderer'"), std::string::npos) << "no world kept: " << line;
    }
}

// The served world across a log-out: the script of each part played with its own waits.
class KeptWorld : public ServedWorld {
public:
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
    static std::string line(int t, const std::string& what) { return at(t) + what + "\n"; }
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

// The serving shard keeps what a player changes for as long as it runs: the player dyes the tunic
// at the dye tub, places the hut of the deed in the backpack and names it, walks a few steps, logs
// out by the paperdoll's Log Out and logs in again with the same character: the tunic keeps its
// hue, the hut stands where it was placed, the player stands where it left and faces the way it
// faced, and the backpack holds no deed.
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
    ASSERT_TRUE(windowtest::pointOn(CObjectManager::FindObject(vil::kDyeTub), tx, ty));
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
          {4600, [] { return CObjectManager::FindObject(vil::kDeed) != nullptr; }}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms\n" << transcript();
    ASSERT_EQ(tunicHue(), dyed);

    // The deed: its hut placed on the open grass south of the village and named; then three steps
    // east (the first turns the player), each answered before the next; then the paperdoll's Log
    // Out and its Yes, and the log-in again with the same character.
    const auto [dx, dy] = windowtest::pointInBackpack(packX, packY, vil::kDeed);
    const int hutX = w::kCentreX + 1, hutY = w::kCentreY + 7;
    int gx = 0, gy = 0;
    ASSERT_TRUE(windowtest::pointOnTile(hutX, hutY, gx, gy));
    std::string script = doubleClickAt(300, dx, dy) + moveTo(800, gx - 6, gy) + moveTo(900, gx, gy) + clickAt(1000, gx, gy) +
                         line(1700, "text Rosehip") + line(1900, "key Enter");
    std::vector<std::pair<uint32_t, std::function<bool()>>> until = {
        {700, once([] { return PlacementPreview::instance().active(); })},
        {1500, once([] { return CObjectManager::FindObject(vil::kHut) != nullptr && promptState().active; })},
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
    script += logInAgain(t + 3000) + click(t + 3000 + 4800, 616, 456);  // and the character list's first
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
    const CDynamicObj* hut = CObjectManager::FindObject(vil::kHut);
    const std::vector<int> hutAt = {hut ? hut->locX : -1, hut ? hut->locY : -1};

    // The backpack again: what it holds now comes with its opening.
    const std::string openAgain = windowtest::openBackpackLines(300, packX, packY);
    ASSERT_FALSE(openAgain.empty());
    play(openAgain + "2600 quit\n", {{900, once([] { return windowOpen(&CGump::IsPaperdollGump); })},
                                     {2000, [] { return CObjectManager::FindObject(f::kPlayerPackLamp) != nullptr; }}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    const bool deedInPack = CObjectManager::FindObject(vil::kDeed) != nullptr;
    stopClient();

    EXPECT_NE(std::make_pair(leftX, leftY), std::make_pair(w::kStandX, w::kStandY)) << "the player walked";
    EXPECT_EQ((std::vector<int>{backX, backY}), (std::vector<int>{leftX, leftY})) << "back where it left";
    EXPECT_EQ(backFacing, leftFacing) << "facing the way it faced";
    EXPECT_EQ(backHue, dyed) << "the tunic keeps the hue it was dyed";
    EXPECT_EQ(hutAt, (std::vector<int>{hutX, hutY})) << "the hut stands where it was placed";
    EXPECT_FALSE(deedInPack) << "the deed stays used up";
}


// Each character enters in its own skin, in the world and on the paperdoll, however many the client
// played before it in its run: a new character made with the creation screen's skin tone, logged
// out, then the account's Wanderer played in the same client run wears his own skin (the world
// entry carries no hue, so the shard sends every character's player update after it), and his
// paperdoll shows the skin his figure in the world has.
TEST_F(KeptWorld, EachCharacterEntersInItsOwnSkinAfterAnother)
{
    // New; the Scholar; next; the name; next; Cinderfall double-clicked on the map; the tutorial's
    // next.
    startClient(serving->loginPort());
    play(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + click(4000, 234, 358) +
             click(4600, 530, 209) + click(5200, 616, 456) + click(5800, 300, 78) + line(6000, "text Okay") +
             click(6600, 616, 456) + click(7400, 180, 200) + click(7500, 180, 200) + click(8400, 616, 456) +
             line(11000, "quit"),
         {{10000, inWorld}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(inWorld());
    const int okaySkin = CObjectManager::player->hue;
    uint16_t chosen = 0;
    for (const shard::Bytes& m : serving->game().received())
        if (m.size() > 81 && m[0] == 0x00) chosen = static_cast<uint16_t>(m[80] << 8 | m[81]);
    ASSERT_NE(chosen, 0) << "the creation screen's skin tone";
    EXPECT_EQ(okaySkin, chosen) << "the new character in its skin";
    ASSERT_NE(okaySkin, f::kPlayerSkinHue) << "a skin other than Wanderer's";

    // The paperdoll's Log Out and its Yes; the log-in again, Wanderer's row (the list has kept the
    // new character's selected) and Play.
    play(line(300, "key F3") + clickAt(1300, 604, 108) + clickAt(2100, 349, 270) + logInAgain(3300) + line(8300, "quit"),
         {{1100, once([] { return windowOpen(&CGump::IsPaperdollGump); })},
          {2700, once([] { return !theApp().inGame; })},
          {8100, [] { return frontScreens().characterList && frontScreens().characterList->visible; }}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    CLoginGump* list = frontScreens().characterList;
    ASSERT_TRUE(list && list->rows[0]) << "the character list";
    ASSERT_EQ(list->rows[0]->GetText(), std::string("Wanderer"));
    const Rect row = list->rows[0]->screenRect();
    play(click(300, row.left + 40, (row.top + row.bottom) / 2) + click(800, 616, 456) + line(2800, "key F3") +
             line(4000, "quit"),
         {{2500, inWorld}, {3600, once([] { return windowOpen(&CGump::IsPaperdollGump); })}});
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(inWorld());
    const std::string name = config().PlayerName;
    const int worldSkin = CObjectManager::player->hue;
    const CPaperdollGump* doll = PaperdollOf(*CObjectManager::player);
    const CMobile* drawn = doll ? doll->mobile() : nullptr;
    const int paperdollSkin = drawn ? drawn->hue : -1;
    stopClient();

    EXPECT_EQ(name, "Wanderer");
    EXPECT_EQ(worldSkin, f::kPlayerSkinHue) << "Wanderer's own skin, not the character's played before";
    ASSERT_NE(doll, nullptr) << "Wanderer's paperdoll";
    EXPECT_EQ(paperdollSkin, f::kPlayerSkinHue) << "the paperdoll's figure in the skin of the figure in the world";
}

// The ways back to the main menu: the shard screen's back arrow, then (logged in again) Escape at
// the character list. Each return has its line in the client's log, and each closes a connection
// where the serving shard lets a player leave: it tells the close, not a fault of the road.
TEST_F(ServedWorld, TheWaysBackToTheMainMenuAreToldOnBothSides)
{
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword, false) +
                         click(3000, 594, 456);  // the shard screen's back arrow
    script += logInAgain(3500) + at(8000) + "key Escape\n" + at(9000) + "quit\n";
    const std::string logPath = runLogged(script);
    ASSERT_FALSE(networkStalled);
    const bool panelShown = loginPanelShown();
    const bool listGone = frontScreens().characterList == nullptr;
    stopClient();

    EXPECT_TRUE(panelShown && listGone) << "at the main menu";
    const std::string log = testkit::readTextFile(logPath);
    const size_t fromShards = log.find("ShardSelectBackButton: back at the main menu.\n");
    ASSERT_NE(fromShards, std::string::npos) << log;
    const size_t played = log.find("showCharacterChoice: the game server took the log-in", fromShards);
    ASSERT_NE(played, std::string::npos) << "logged in again after the return:\n" << log.substr(fromShards);
    EXPECT_NE(log.find("CharSelectReturnToMainMenu: back at the main menu.\n", played), std::string::npos)
        << log.substr(played);
    EXPECT_TRUE(shardTells("login server: the client closed the connection at the shard list"))
        << testing::PrintToString(shardStory());
    EXPECT_TRUE(shardTells("game server: the client closed the connection at the character list"))
        << testing::PrintToString(shardStory());
    for (const std::string& line : shardStory())
        EXPECT_EQ(line.find("stopped"), std::string::npos) << "no road stopped by a fault: " << line;
}

// Each refusal a maintainer asks the serving shard for with the account name, the box the client
// opens for it, and the line of the client's log once the player has dismissed it.
struct Refusal {
    const char* account;
    int stage;  // 0: at the log-in; 1: once the shard is picked; 2: at the character list's play
    const char* box;   // its text (the start of it); empty: no box at all
    const char* back;  // the story line of the client's return to the main menu or the character list
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.account; }

constexpr const char* kBackAtMenu = "DismissFrontWaitingBox: the box was dismissed; back at the main menu.\n";
constexpr const char* kBackAtList = "DismissFrontWaitingBox: the box was dismissed; back at the character list.\n";

class ServedRefusals : public ServedWorld, public testing::WithParamInterface<Refusal> {};

// The box is dismissed with Enter; the client's log tells where the player is back, and the player
// is there. A player who quits at the character list has closed the connection there, which the
// serving shard tells as a player's leaving, not as a fault of the road.
TEST_P(ServedRefusals, TheShardRefusesOnRequestAndTheClientShowsItsBox)
{
    const Refusal& r = GetParam();
    std::string script = logInLines(r.account, "any", r.stage >= 1);
    if (r.stage == 2) script += click(4000, 616, 456);
    if (*r.box) script += at(5000) + "key Enter\n";
    script += at(6000) + "quit\n";
    const std::string logPath = runLogged(script);
    ASSERT_FALSE(networkStalled);
    const bool panelShown = loginPanelShown();
    const bool listShown = frontScreens().characterList && frontScreens().characterList->visible;
    std::string last = boxes.empty() ? "" : boxes.back();
    stopClient();
    if (*r.box) {
        EXPECT_EQ(last.rfind(r.box, 0), 0u) << "the last box: " << last;
    } else {
        for (const std::string& b : boxes)
            EXPECT_TRUE(b == "Connecting... " || b == "Verifying Account... ") << "no box of a refusal: " << b;
    }
    if (r.stage == 2) EXPECT_TRUE(listShown) << "the character list again";
    else EXPECT_TRUE(panelShown) << "the log-in panel again";
    EXPECT_FALSE(theApp().inGame);

    const std::string log = testkit::readTextFile(logPath);
    const char* const refused[] = {"HandleLoginDenied: the login server refused", "HandleGameServer: the shard is full",
                                   "HandleLoginError: the game server answered"};
    const size_t refusal = log.find(refused[r.stage]);
    ASSERT_NE(refusal, std::string::npos) << log;
    const size_t back = log.find(r.back, refusal);
    ASSERT_NE(back, std::string::npos) << "the log goes on with \"" << r.back << "\" after:\n" << log.substr(refusal);
    EXPECT_EQ(log.find("back at", back + std::strlen(r.back)), std::string::npos) << "said once:\n" << log.substr(refusal);
    if (r.stage == 2)
        EXPECT_TRUE(shardTells("game server: the client closed the connection at the character list"))
            << testing::PrintToString(shardStory());
}

// A refusal of the character list's Play, pressed with the mouse as its box's OK is: the list comes
// back with the keyboard, and Escape there goes back to the main menu as after a clean log-in.
class ServedRefusalsAtTheList : public ServedRefusals {};

TEST_P(ServedRefusalsAtTheList, EscapeAtTheListAfterTheBoxGoesBackToTheMainMenu)
{
    const Refusal& r = GetParam();
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(logInLines(r.account, "any") + click(4000, 616, 456) + at(5000) + "quit\n");
    CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox());
    const std::string text = box ? box->text.data() : "";
    const bool okShown = box && box->button() && box->button()->visible;
    if (networkStalled || !okShown) stopClient();
    ASSERT_FALSE(networkStalled);
    ASSERT_TRUE(okShown) << "the refusal's box with its OK";
    EXPECT_EQ(text.rfind(r.box, 0), 0u) << text;
    const Rect ok = box->button()->screenRect();
    runScript(click(300, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) + at(800) + "key Escape\n" + at(1500) +
              "quit\n");
    const bool boxGone = CGumpManager::currentWaitingBox() == nullptr;
    const bool listGone = frontScreens().characterList == nullptr;
    const bool panelShown = loginPanelShown();
    const std::string logPath = ZQReport::log().currentPath();
    const std::string log = testkit::readTextFile(logPath);
    stopClient();
    EXPECT_FALSE(networkStalled);
    EXPECT_TRUE(boxGone) << "OK dismissed the box";
    EXPECT_TRUE(listGone && panelShown) << "Escape at the list led back to the main menu";
    const size_t back = log.find(kBackAtList);
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_NE(log.find("CharSelectReturnToMainMenu: back at the main menu.\n", back), std::string::npos)
        << log.substr(back);
}

INSTANTIATE_TEST_SUITE_P(
    OnRequest, ServedRefusalsAtTheList,
    testing::Values(Refusal{"refuse-53-0", 2, "Incorrect password.", kBackAtList},
                    Refusal{"refuse-53-1", 2, "This character does not exist anymore.", kBackAtList},
                    Refusal{"refuse-53-5", 2, "Another character from this account is currently online", kBackAtList},
                    Refusal{"refuse-53-6", 2, "An error has occurred in the synchronization", kBackAtList},
                    Refusal{"refuse-53-7", 2, "You have been idle for too long.", kBackAtList}),
    [](const testing::TestParamInfo<Refusal>& i) {
        std::string name = i.param.account;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

INSTANTIATE_TEST_SUITE_P(
    OnRequest, ServedRefusals,
    testing::Values(
        Refusal{"refuse-82-1", 0, "Someone is already using this account.", kBackAtMenu},
        Refusal{"refuse-82-2", 0, "Your account has been blocked. Please visit ", kBackAtMenu},
        Refusal{"refuse-82-3", 0, "Your account credentials are invalid. Check your user ID and password and try again.",
                kBackAtMenu},
        Refusal{"refuse-82-9", 0,
                "There is some problem communicating with Quarne. Please restart Orvane Online and try again.",
                "ReturnToMainMenu: back at the main menu.\n"},
        Refusal{"refuse-82-254", 0, "", "HandleLoginDenied: back at the main menu.\n"},
        Refusal{"refuse-full", 1,
                "The server you have selected is full, sorry for the inconvenience.  Please use another server or "
                "try again later.",
                kBackAtMenu},
        Refusal{"refuse-53-0", 2, "Incorrect password.", kBackAtList},
        Refusal{"refuse-53-1", 2, "This character does not exist anymore.  You will have to recreate it.", kBackAtList},
        Refusal{"refuse-53-5", 2,
                "Another character from this account is currently online in this world.  You must either log in as "
                "that character or wait for it to time out.",
                kBackAtList},
        Refusal{"refuse-53-6", 2,
                "An error has occurred in the synchronization between the login servers and this world.  Please "
                "close your client and try again.",
                kBackAtList},
        Refusal{"refuse-53-7", 2,
                "You have been idle for too long.  If you do not do anything in the next minute, you will be logged "
                "out.",
                kBackAtList}),
    [](const testing::TestParamInfo<Refusal>& i) {
        std::string name = i.param.account;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

}  // namespace
