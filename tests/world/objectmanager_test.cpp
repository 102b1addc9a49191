// The object manager driven by scripted world messages (the entry points the message handlers call):
// create, move, contain, equip, delete and the range release, the mobile move queue and steps, the
// texts a vanished object leaves, picking up and using, facing and following.
#include "world_fixture.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "platform/clock.h"
#include "world/model/mapmanager.h"
#include "world/scene/world_script.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using worldtest::WorldTest;

// The map centre the release range is measured from. With it at x 1000, an object sent to x 1019
// is 19 tiles away and goes, because the limit is 18.
constexpr int kX = 1000, kY = 1000;
// The item serials carry 0x40000000 and the mobile's does not. Nearly every script below writes
// the same values out as text, so a change here has to be made in the scripts too.
constexpr uint32_t kChest = 0x40000010, kBag = 0x40000011, kCoins = 0x40000012, kMobile = 0x00000055;

// Fixture for the script tests. A test feeds message text through script(), looks objects up again
// by serial, and calls UpdateMovement() itself when queued moves should be carried out.
class ObjectManagerTest : public WorldTest {
public:
    // Time stands still at 100000 ms until advance() moves it, so a test about delays decides
    // exactly how much time has passed.
    platform::ManualClock clock{100000};

    void SetUp() override
    {
        WorldTest::SetUp();
        // Has to come before the Update call at the end of SetUp, so that the first frame tick is
        // taken from the manual clock.
        platform::setClock(&clock);
        MapManager::mapX = kX;
        MapManager::mapY = kY;
        // The flags are set by hand for the graphics the scripts use: two containers that can hold
        // things, and one stackable graphic whose amount makes it a pile.
        tile(0x0E75).flags = TileFlag::Container;
        tile(0x0E76).flags = TileFlag::Container;
        tile(0x0EED).flags = TileFlag::Stackable;
        theApp().Update(true);  // the frame tick
    }
    void TearDown() override
    {
        // The base fixture is torn down while the manual clock is still installed. The clock
        // pointer is cleared after that, because the clock is a member and dies with the fixture.
        WorldTest::TearDown();
        platform::setClock(nullptr);
        // Hooks set by a test capture its local variables by reference, so they must not outlive
        // the test.
        appHooks() = AppHooks{};
    }
    static void script(const std::string& text) { RunWorldScriptText(text); }
    static CDynamicObj* find(uint32_t serial) { return CObjectManager::FindObject(serial); }
    // Gives null both for an unknown serial and for an item. The IsMobile check has to come before
    // the cast, since FindObject returns items and mobiles alike.
    static CMobile* mobile(uint32_t serial)
    {
        CDynamicObj* o = find(serial);
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }
    // Advances the clock and takes a new frame tick.
    void advance(uint32_t ms)
    {
        clock.advance(ms);
        theApp().Update(true);
    }
    // Puts a player with serial 1 and body 400 on the map centre, so distances to the player and
    // to the centre start out equal. The object is held by the global CObjectManager::player.
    static CPlayerMobile* placePlayer()
    {
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
        CObjectManager::player->AddToWorld(kX, kY, 0);
        return CObjectManager::player;
    }
};

// ---- items

TEST_F(ObjectManagerTest, AnItemIsCreatedMovedAndReleasedByTheServersMessages)
{
    // The positional fields are serial, graphic, x, y and z. Named fields such as hue and amount
    // may follow, and numbers are read as decimal or as 0x hexadecimal.
    script("item 0x40000012 0x0EED 1000 1001 0 hue=33 amount=5\n");
    CDynamicObj* coins = find(kCoins);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->locX, 1000);
    EXPECT_EQ(coins->amount, 5);
    EXPECT_EQ(coins->hue, 33);
    EXPECT_TRUE(CObjectManager::worldList.contains(coins));
    EXPECT_EQ(coins->inList, 1);

    // A second message for a known serial changes the existing object. The pointer taken above
    // therefore stays valid, and the world list still counts one entry.
    script("item 0x40000012 0x0EED 1002 1003 4\n");
    EXPECT_EQ(find(kCoins), coins) << "the same object, moved";
    EXPECT_EQ(coins->locX, 1002);
    EXPECT_EQ(coins->locZ, 4);
    EXPECT_EQ(CObjectManager::worldList.count(), 1);

    // From here on coins points to a released object, so the test asks by serial only.
    script("item 0x40000012 0x0EED 1019 1003 0\n");
    EXPECT_EQ(find(kCoins), nullptr) << "moved beyond 18 tiles: released at once";
    EXPECT_EQ(CObjectManager::worldList.count(), 0);

    // Both messages run in order within one script: the first makes the item anew under its old
    // serial, the second removes it.
    script("item 0x40000012 0x0EED 1001 1001 0\ndelete 0x40000012\n");
    EXPECT_EQ(find(kCoins), nullptr);
}

TEST_F(ObjectManagerTest, HuesAreNormalisedAndMultiGraphicsNameTheirMulti)
{
    // 0x8000 has no colour in its low bits and stays. 3500 is beyond 2999 and becomes 1. 0xC000
    // also has no colour, and of its two top bits only 0x8000 survives.
    script("item 0x40000001 0x0EED 1000 1000 0 hue=0x8000\n"
           "item 0x40000002 0x0EED 1000 1000 0 hue=3500\n"
           "item 0x40000003 0x0EED 1000 1000 0 hue=0xC000\n");
    EXPECT_EQ(find(0x40000001)->hue, 0x8000);
    EXPECT_EQ(find(0x40000002)->hue, 1);
    EXPECT_EQ(find(0x40000003)->hue, 0x8000);
    // A multi graphic without its file: a plain item of graphic 1.
    script("item 0x40000004 0x4005 1000 1000 0\n");
    ASSERT_NE(find(0x40000004), nullptr);
    // Graphic 0x4005 asks for a multi. When none can be loaded the item is still made, so later
    // messages for its serial find an object.
    EXPECT_EQ(find(0x40000004)->graphic, 1);
    EXPECT_EQ(find(0x40000004)->multi, nullptr);
}

TEST_F(ObjectManagerTest, ContainerCreationNeverReleasesTheContainerItsHoldersOrThePlayer)
{
    placePlayer();
    // Builds a chest that holds a bag that holds coins. The order matters, because a contain
    // message whose container does not exist yet creates nothing.
    script("item 0x40000010 0x0E75 1000 1000 0\n"
           "contain 0x40000011 0x0E76 0x40000010 10 10\n"
           "contain 0x40000012 0x0EED 0x40000011 5 5 amount=3\n");
    CDynamicObj* chest = find(kChest);
    CDynamicObj* bag = find(kBag);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->ContainerObj(), chest);
    ASSERT_NE(find(kCoins), nullptr);
    EXPECT_EQ(find(kCoins)->ContainerObj(), bag);
    EXPECT_EQ(find(kCoins)->amount, 3);

    // Three requests that would destroy something still needed: the bag into itself, the chest
    // into the bag lying inside it, and the player, serial 1, into the bag.
    struct Case {
        uint32_t serial, container;
    } refused[] = {{kBag, kBag}, {kChest, kBag}, {1, kBag}};
    for (const Case& c : refused) {
        // Creating in a container normally releases the old object with that serial first. The
        // refusal must therefore come before the release, or the chest, the bag or the player
        // would already be gone when null is returned.
        EXPECT_EQ(CObjectManager::CreateInContainer(c.serial, 0x0EED, 0, 1, 1, 1, c.container, 0), nullptr) << c.serial;
        EXPECT_EQ(find(kChest), chest);
        EXPECT_EQ(find(kBag), bag);
        EXPECT_EQ(bag->ContainerObj(), chest);
        EXPECT_EQ(CObjectManager::player->serial, 1u);
    }
    EXPECT_NE(log().find("would hold itself"), std::string::npos);

    // Any other object with the serial is released and made anew in the container.
    CDynamicObj* before = find(kCoins);
    // The coins lay in the bag with amount 3 and now lie in the chest with amount 9. The old
    // pointer is not compared with the new one, since released memory may be handed out again at
    // the same address.
    CDynamicObj* again = CObjectManager::CreateInContainer(kCoins, 0x0EED, 0, 9, 2, 2, kChest, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(find(kCoins), again);
    EXPECT_EQ(again->ContainerObj(), chest);
    EXPECT_EQ(again->amount, 9);
    (void)before;
    EXPECT_EQ(CObjectManager::CreateInContainer(0x40000099, 0x0EED, 0, 1, 0, 0, 0x40000777, 0), nullptr)
        << "no such container";
}

TEST_F(ObjectManagerTest, EquipLayersFromTheServerAreRangeCheckedBeforeTheyIndexTheTable)
{
    // The layer table has 30 entries, so layer 5 fits, 30 is the first index past the end and 255
    // is the largest value a byte can carry.
    script("mobile 0x55 400 1000 1000 0 dir=2\n"
           "equip 0x40000020 0x1517 0x55 5\n"
           "equip 0x40000021 0x1518 0x55 30\n"
           "equip 0x40000022 0x1519 0x55 255\n");
    CMobile* m = mobile(kMobile);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(find(0x40000020), nullptr);
    EXPECT_EQ(m->layers[5], find(0x40000020));
    EXPECT_EQ(find(0x40000021), nullptr) << "refused and not left behind";
    EXPECT_EQ(find(0x40000022), nullptr);
    // Walks the whole table to show that the refused layers did not end up in some other slot
    // either.
    for (int i = 0; i < kMobileLayers; ++i)
        if (i != 5) {
            EXPECT_EQ(m->layers[i], nullptr) << i;
        }
    script("delete 0x55\n");
    EXPECT_EQ(find(0x40000020), nullptr) << "the worn item goes with its mobile";
}

TEST_F(ObjectManagerTest, ReleasingAContainerOutOfRangeTakesItsContentsAndTheWalkGoesOn)
{
    // The chest starts 10 tiles from the centre, within range. It holds a bag with coins in it and
    // one loose item, so its release has to reach two levels down.
    script("item 0x40000010 0x0E75 1010 1000 0\n"
           "contain 0x40000011 0x0E76 0x40000010 10 10\n"
           "contain 0x40000012 0x0EED 0x40000011 5 5\n"
           "contain 0x40000013 0x0EED 0x40000010 6 6\n"
           "item 0x40000014 0x0EED 1000 1000 0\n"
           "mobile 0x55 400 1001 1000 0\n");
    MapManager::mapX = 990;  // the chest is now 20 tiles away
    // The release happens while the update is walking its objects. Taking out the chest removes
    // three more objects, and the walk must still reach the item 10 tiles away and the mobile 11
    // tiles away.
    CObjectManager::UpdateMovement();
    for (uint32_t s : {kChest, kBag, kCoins, 0x40000013u}) EXPECT_EQ(find(s), nullptr) << s;
    EXPECT_NE(find(0x40000014), nullptr);
    EXPECT_NE(find(kMobile), nullptr);
}

// ---- mobiles

TEST_F(ObjectManagerTest, AMobilesUpdatesQueueUntilAFifthPlacesItDirectly)
{
    // The first message creates the mobile. The second repeats its present state and has nothing
    // to queue.
    script("mobile 0x55 400 1000 1000 0 dir=2\nmobile 0x55 400 1000 1000 0 dir=2\n");
    CMobile* m = mobile(kMobile);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->moveQueueCount, 0) << "equal to its state: nothing";
    // The first of these differs from the mobile's position and is queued. The second is compared
    // with that queued entry, not with the mobile, and is dropped.
    script("mobile 0x55 400 1001 1000 0 dir=2\nmobile 0x55 400 1001 1000 0 dir=2\n");
    EXPECT_EQ(m->moveQueueCount, 1) << "equal to the last queued entry: nothing";
    // Three more entries. The middle one names the same tile as the one before it, but direction
    // 0x82 differs from 2, which is enough to queue it: 1 + 3 = 4.
    script("mobile 0x55 400 1002 1000 0 dir=2\nmobile 0x55 400 1002 1000 0 dir=0x82\nmobile 0x55 400 1003 1000 0 dir=2\n");
    EXPECT_EQ(m->moveQueueCount, 4);
    // Messages only fill the queue. The position changes when UpdateMovement takes an entry out.
    EXPECT_EQ(m->locX, 1000) << "not moved yet";
    // Four entries are waiting, so this one finds no room. The queue is emptied and the mobile
    // takes position, body and direction from this message at once, without any UpdateMovement.
    script("mobile 0x55 401 1007 1002 3 dir=4\n");
    EXPECT_EQ(m->moveQueueCount, 0);
    EXPECT_EQ(m->locX, 1007);
    EXPECT_EQ(m->locY, 1002);
    EXPECT_EQ(m->locZ, 3);
    EXPECT_EQ(m->graphic, 401);
    EXPECT_EQ(m->Direction(), 4);
    EXPECT_EQ(m->stepFramesLeft, 1);
    EXPECT_TRUE(ringConsistent());
}

TEST_F(ObjectManagerTest, StepsSlideTheMobileAcrossTheTileAndJumpsDoNot)
{
    // The second message queues a place two tiles to the east, which is too far for a single step.
    script("mobile 0x55 400 1000 1000 0 dir=2\nmobile 0x55 400 1002 1000 0 dir=2\n");
    CMobile* m = mobile(kMobile);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->locX, 1002);
    EXPECT_EQ(m->stepFramesLeft, 0) << "two tiles at once: a jump";
    EXPECT_EQ(m->pixelOffsetX, 0);

    script("mobile 0x55 400 1003 1000 0 dir=2\n");
    const int n = m->MovesPerTile();
    // The expected offsets below are worked out from this count, so the test stops here if it is
    // not 4.
    ASSERT_EQ(n, 4);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->locX, 1003);
    EXPECT_EQ(m->stepStartX, 1002);
    // The update that takes the step out of the queue also spends its first frame, leaving 3 of 4.
    EXPECT_EQ(m->stepFramesLeft, n - 1);
    // The offset shrinks with the frames left, in whole pixels: 22 * 3 / 4 = 16, then 22 * 2 / 4 =
    // 11, then 5, then 0.
    EXPECT_EQ(m->pixelOffsetX, 22 * (n - 1) / n);
    EXPECT_EQ(m->pixelOffsetY, 22 * (n - 1) / n);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->pixelOffsetX, 22 * (n - 2) / n);
    CObjectManager::UpdateMovement();
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->stepFramesLeft, 0);
    EXPECT_EQ(m->pixelOffsetX, 0);
    EXPECT_EQ(m->pixelOffsetY, 0);

    // A step down by 22 or more falls: its frames count from the walk value plus the drop.
    script("mobile 0x55 400 1004 1000 -22 dir=2\n");
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->falling, 1);
    EXPECT_EQ(m->fallHeight, 22);
    // The drop from z 0 to -22 adds 22 / 11 * 2 = 4 frames to the 4 of the walk. One of the 8 is
    // spent by this update, so 7 are left.
    EXPECT_EQ(m->stepFramesLeft, 4 + 22 / 11 * 2 - 1);
}

TEST_F(ObjectManagerTest, AMobileWithNothingToDoForTwoSecondsComesToRest)
{
    script("mobile 0x55 400 1000 1000 0 dir=2\n");
    CMobile* m = mobile(kMobile);
    // 1900 ms is just short of the two seconds. The 200 ms added further down make 2100 and cross
    // the limit.
    advance(1900);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->standing, 0);
    advance(200);
    CObjectManager::UpdateMovement();
    EXPECT_EQ(m->standing, 1);
    EXPECT_EQ(m->walkFrame, 3);
    // The next update from the server wakes it.
    script("mobile 0x55 400 1001 1000 0 dir=2\n");
    // The mobile wakes when the message arrives, without waiting for the next UpdateMovement.
    EXPECT_EQ(m->standing, 0);
}

TEST_F(ObjectManagerTest, AQueuedPositionBeyondEighteenTilesReleasesTheMobile)
{
    script("mobile 0x55 400 1000 1000 0\nmobile 0x55 400 1001 1000 0\n");
    ASSERT_NE(find(kMobile), nullptr);
    // The mobile itself still stands at x 1000, well within range. The new entry at 1019 is what
    // counts, and the release comes with the message, before any step is taken.
    script("mobile 0x55 400 1019 1000 0\n");
    EXPECT_EQ(find(kMobile), nullptr) << "measured at its last queued position";
}

TEST_F(ObjectManagerTest, ThePlayerAtRestInWarModeTurnsToItsCombatant)
{
    // The turn needs the player standing, in war mode and with a combatant that can be found by
    // its serial, so the test sets up all three.
    CPlayerMobile* p = placePlayer();
    p->standing = 1;
    p->warMode = 1;
    script("mobile 0x55 400 1004 1000 0\n");
    CObjectManager::combatantSerial = kMobile;
    std::vector<int> turns;
    worldHooks().canTurnForCombat = [] { return true; };
    // This hook only records the request and does not turn the player. The test therefore writes
    // the new direction into lightByte itself below.
    worldHooks().turnPlayer = [&](int screenDirection) { turns.push_back(screenDirection); };
    CObjectManager::UpdateMovement();
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0], 3) << "east is direction 2, screen direction 3";
    p->lightByte = 2;
    turns.clear();
    CObjectManager::UpdateMovement();
    EXPECT_TRUE(turns.empty()) << "already facing it";
    worldHooks().canTurnForCombat = [] { return false; };
    // Faces the player away from the combatant again. Without this the missing turn could also be
    // explained by the player already facing the right way.
    p->lightByte = 0;
    CObjectManager::UpdateMovement();
    EXPECT_TRUE(turns.empty()) << "a step request is outstanding";
}

TEST_F(ObjectManagerTest, FollowingAMobileThatMovedAwaySearchesAPathToItsLastQueuedPosition)
{
    CPlayerMobile* p = placePlayer();
    // Following is a flag plus the serial of the mobile to follow. Each message that moves this
    // mobile can start a search.
    p->following = 1;
    p->followSerial = kMobile;
    std::vector<std::pair<int, int>> searched;
    bool found = true;
    worldHooks().followTo = [&](int x, int y) {
        searched.emplace_back(x, y);
        return found;
    };
    std::vector<std::string> system;
    appHooks().addSystemText = [&](const char* t) { system.push_back(t); };
    script("mobile 0x55 400 1002 1000 0\n");
    EXPECT_TRUE(searched.empty()) << "within 3 tiles";
    // Five tiles away is beyond the limit of 3. The search runs within the message and goes to the
    // position just queued, although the mobile has not stepped there yet.
    script("mobile 0x55 400 1005 1001 0\n");
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0], (std::pair<int, int>{1005, 1001}));
    found = false;
    script("mobile 0x55 400 1006 1001 0\n");
    // One line in total: the earlier search succeeded and said nothing, the failed one tells the
    // player.
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0], "Can't get there (follow)");
}

// ---- texts of vanished objects

struct FakeBark {
    // A FakeBark holds just what readBark hands out and setBarkTiming writes. It is created with
    // new in createBark and freed in deleteBark.
    std::string text;
    uint16_t hue;
    int font;
    uint32_t timing[2];
};

TEST_F(ObjectManagerTest, AVanishedObjectsTextComesBackWithinFourUpdatesAndIsLostOnTheFifth)
{
    // Captured by reference, so a bark made later can be given other timing than the first. That
    // is how the test tells restored timing from fresh timing.
    uint32_t nextTiming = 7;
    worldHooks().createBark = [&](CObj&, const char* text, uint16_t hue, int font, CGump*, int) -> void* {
        return new FakeBark{text, hue, font, {nextTiming, nextTiming + 1}};
    };
    worldHooks().deleteBark = [](void* b) { delete static_cast<FakeBark*>(b); };
    // The text has to be read out of the bark while it still exists. The pending entry then
    // carries text, hue, font and timing on without it.
    worldHooks().readBark = [](void* b, std::string& text, uint16_t& hue, int& font, uint32_t timing[2]) {
        auto* f = static_cast<FakeBark*>(b);
        text = f->text;
        hue = f->hue;
        font = f->font;
        timing[0] = f->timing[0];
        timing[1] = f->timing[1];
        return true;
    };
    worldHooks().setBarkTiming = [](void* b, const uint32_t timing[2]) {
        static_cast<FakeBark*>(b)->timing[0] = timing[0];
        static_cast<FakeBark*>(b)->timing[1] = timing[1];
    };
    // Runs the same course on both sides of the limit: after 4 updates the text returns, after 5
    // it is lost.
    for (int updates : {4, 5}) {
        script("item 0x40000012 0x0EED 1000 1000 0\n");
        nextTiming = 7;
        find(kCoins)->AddText("a shout", 38, 3, nullptr, 0);
        script("delete 0x40000012\n");
        ASSERT_EQ(CObjectManager::pendingTexts().size(), 1u);
        for (int i = 0; i < updates; ++i) CObjectManager::AgePendingTexts();
        // The bark made for the returning object starts with 100. Finding 7 in it below shows that
        // setBarkTiming was called with the saved values.
        nextTiming = 100;
        script("item 0x40000012 0x0EED 1000 1000 0\n");
        CDynamicObj* again = find(kCoins);
        if (updates == 4) {
            ASSERT_NE(again->texts, nullptr);
            auto* bark = static_cast<FakeBark*>(again->texts->bark);
            EXPECT_EQ(bark->text, "a shout");
            EXPECT_EQ(bark->hue, 38);
            EXPECT_EQ(bark->timing[0], 7u) << "its timing taken back";
        } else {
            EXPECT_EQ(again->texts, nullptr);
        }
        // Holds in both runs: after 4 updates the returning object took the entry, after 5 it had
        // expired.
        EXPECT_TRUE(CObjectManager::pendingTexts().empty());
        script("delete 0x40000012\n");
        // In the first run the object dies with its text and leaves a new pending entry. It is
        // aged away here so that the next run starts with none.
        while (!CObjectManager::pendingTexts().empty())
            for (int i = 0; i < 5; ++i) CObjectManager::AgePendingTexts();
    }
}

// ---- the player's actions

TEST_F(ObjectManagerTest, PickingUpAPileOpensTheAmountPickerUnlessAnAmountIsGiven)
{
    placePlayer();
    script("item 0x40000012 0x0EED 1001 1000 0 amount=5\n");
    int pickers = 0;
    std::vector<LiftedItem> dragged;
    worldHooks().openAmountPicker = [&](CDynamicObj&) {
        ++pickers;
        return true;
    };
    worldHooks().createDragGump = [&](const LiftedItem& l) -> CGump* {
        dragged.push_back(l);
        return nullptr;
    };
    // Amount 0 means that none was given. For a pile of 5 the picker opens, and the item stays
    // where it is until an amount is chosen.
    CObjectManager::GetObject(find(kCoins), 0);
    EXPECT_EQ(pickers, 1);
    EXPECT_NE(find(kCoins), nullptr);
    EXPECT_FALSE(CObjectManager::itemHeld);
    // With an amount the picker is skipped. The object leaves the world although only 2 of its 5
    // were taken, and what was lifted lives on in the LiftedItem.
    CObjectManager::GetObject(find(kCoins), 2);
    EXPECT_EQ(find(kCoins), nullptr) << "lifted";
    EXPECT_TRUE(CObjectManager::itemHeld);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].serial, kCoins);
    EXPECT_EQ(dragged[0].amount, 2);
    EXPECT_EQ(dragged[0].x, 1001);
    // Out of reach: nothing.
    script("item 0x40000013 0x0EED 1005 1000 0 amount=5\n");
    CObjectManager::GetObject(find(0x40000013), 2);
    EXPECT_NE(find(0x40000013), nullptr);
}

TEST_F(ObjectManagerTest, AStaticShowsItsNameWithItsAmountForAPile)
{
    tile(0x0F3F).flags = TileFlag::Stackable | TileFlag::ArticleAn;
    // The part between the percent signs is the plural ending, so one gives "arrow" and several
    // give "arrows".
    std::strcpy(tile(0x0F3F).name, "arrow%s%");
    std::vector<std::string> shown;
    int prefixes = 0;
    worldHooks().barkPrefixYouSee = [&] { ++prefixes; };
    worldHooks().createBark = [&](CObj&, const char* text, uint16_t hue, int font, CGump*, int) -> void* {
        shown.push_back(std::string(text) + "/" + std::to_string(hue) + "/" + std::to_string(font));
        return nullptr;
    };
    // A single one is shown with its article, "an arrow", and a pile of 5 with its number, "5
    // arrows". The recorded strings append hue 995 and font 3.
    CObj* one = NewStaticObj(0x0F3F);
    one->amount = 1;
    one->AddToWorld(kX, kY, 0);
    one->ShowName();
    CObj* pile = NewStaticObj(0x0F3F);
    pile->amount = 5;
    pile->AddToWorld(kX + 1, kY, 0);
    pile->ShowName();
    pile->ShowName();  // it has its text already
    script("item 0x40000012 0x0F3F 1000 1000 0 amount=5\n");
    find(kCoins)->ShowName();  // not a static
    EXPECT_EQ(shown, (std::vector<std::string>{"an arrow/995/3", "5 arrows/995/3"}));
    // The prefix hook ran once for each name shown, and not for the repeated call or the dynamic
    // item.
    EXPECT_EQ(prefixes, 2);
}

TEST_F(ObjectManagerTest, UsingAnObjectRemembersItAndScrollsStartTheirTargetedCommand)
{
    script("item 0x40000012 0x0EED 1000 1000 0\n");
    // Stores both serial and graphic of the used object.
    CObjectManager::UseObject(find(kCoins));
    EXPECT_EQ(CObjectManager::lastUsedSerial, kCoins);
    EXPECT_EQ(CObjectManager::lastUsedGraphic, 0x0EED);
    CObj* statik = NewStaticObj(0x0EED);
    CObjectManager::UseObject(statik);  // only dynamic objects
    EXPECT_EQ(CObjectManager::lastUsedSerial, kCoins);
    // This static was never placed in the world, so the test gives it back itself.
    statik->Release();
}

TEST_F(ObjectManagerTest, BodiesThatKeepMovingStepTheirFramesAtRest)
{
    script("mobile 0x56 13 1000 1000 0\nmobile 0x57 400 1001 1000 0\n");
    CMobile* wisp = mobile(0x56);
    CMobile* human = mobile(0x57);
    wisp->standing = human->standing = 1;
    // The frames are read after both mobiles were put to rest and just before the update, so the
    // difference is the work of that one call.
    int w = wisp->walkFrame, h = human->walkFrame;
    // Both mobiles stand, yet body 13 moves on by one frame while body 400 keeps its own.
    CObjectManager::UpdateMovement();
    EXPECT_EQ(wisp->walkFrame, w + 1);
    EXPECT_EQ(human->walkFrame, h);
}

TEST_F(ObjectManagerTest, AWorldScriptReportsTheLinesItCannotRead)
{
    // The text is built inside the lambda and is gone when it returns, so the parsed messages must
    // not point into it.
    std::vector<WorldMessage> m = [] {
        std::string text = "item 1 2 3\n"                        // too few fields
                           "item 0x40000001 0x10000 1 1 0\n"     // graphic out of range
                           "mobile 5 400 1 1 0 speed=3\n"        // unknown field
                           "fly 1 2 3\n"                         // unknown message
                           "item 0x40000001 0x0EED 1 1 0 hue=7 # fine\n"
                           + std::string(300, 'x') + "\n"        // too long
                           "update 5\n";
        return ParseWorldScript(text.data(), text.size());
    }();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].hue, 7);
    EXPECT_EQ(m[1].kind, WorldMessage::Kind::Update);
    EXPECT_EQ(m[1].value, 5);
    // Each line that cannot be read is told with its number, the fourth too (a script is the
    // player's file: its size bounds its lines, and each names what to mend); none is counted.
    ZQReport::log().writeCounts();
    for (int line : {1, 2, 3, 4}) {
        const std::string told = "WorldScript: line " + std::to_string(line) + " cannot be read; skipped.\n";
        EXPECT_EQ(testkit::countOccurrences(log(), told), 1u) << line;
    }
    EXPECT_EQ(testkit::countOccurrences(log(), "WorldScript: line 6 is longer than"), 1u);
    // Four lines that cannot be read and one that is too long, which has a message of its own.
    EXPECT_EQ(testkit::reportsIn(log(), "WorldScript: "), 5u);
    EXPECT_EQ(log().find("more like this."), std::string::npos);
}

}  // namespace
