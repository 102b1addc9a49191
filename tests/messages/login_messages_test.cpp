// The log-in and world-entry messages through the receive path, with what the handlers ask of the
// front-end screens recorded: refusals, the shard list and its order, both character lists, the
// deletion answers, the log-in errors, the world entry and the area change, the walk keys and the
// help mail; and over a real loopback socket the switch to the game server (the key as the seed,
// 0x91 first under the game stream, the full server, three failed connects), the version answers, and
// the whole road against the test shard, in scenario and in serving mode.
#include "message_fixture.h"

#include "../net/net_test_util.h"

#include "config/config.h"
#include "datagen/keyfile_writer.h"
#include "messages/login_messages.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/events.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "shard/login_messages.h"
#include "shard/login_road.h"
#include "shard/test_shard.h"
#include "shard/world_fill.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

using namespace msgtest;

// The arguments of one openWaitingBox call. The text is copied, so it can still be read after the
// handler has returned.
struct Box {
    std::string text;
    WaitingBoxOwner owner;
    bool button, logout;
};

// The screens are replaced by recorders: a handler's requests end up in calls in their order, and
// their arguments in the other lists. Tests set the two "exists" answers to choose the branch a
// handler takes.
class Login : public MessageTest {
public:
    std::vector<std::string> calls;
    std::vector<Box> boxes;
    std::vector<ShardRow> rows;
    std::string caption;
    std::vector<std::string> added;  // "slot name password"
    std::vector<int> removed;
    // What the handlers are told when they ask whether a screen exists. listExists also follows
    // newCharacterList and deleteCharacterList, so a handler that makes the list and asks again
    // sees it.
    bool panelExists = true, listExists = false;
    // -1 stands for endProgram not having been called.
    int endCode = -1;

    void SetUp() override
    {
        MessageTest::SetUp();
        std::filesystem::create_directories(testkit::configDir());
        // The configuration is shared by the tests; a fresh one keeps values such as NextLoginKey
        // and DefaultChar from reaching the next test.
        config() = ClientConfig{};
        // The tests start in the middle of a log-in attempt, so that a handler clearing this flag
        // can be seen.
        theApp().loginConnecting = true;
        theApp().shardChosen = false;
        shardTable().clear();
        LoginScreenLinks& l = loginScreenLinks();
        // Starting from empty links also drops those that single tests set themselves, such as
        // helpMail and loadDesktop.
        l = LoginScreenLinks{};
        // The recorder keeps the pointer, not a copy of the name, so it must be given string
        // literals.
        auto record = [this](const char* what) { return [this, what] { calls.push_back(what); }; };
        l.deleteWaitingBox = record("deleteWaitingBox");
        l.openWaitingBox = [this](const char* text, WaitingBoxOwner owner, bool button, bool logout) {
            boxes.push_back(Box{text, owner, button, logout});
            calls.push_back("openWaitingBox");
        };
        l.loginPanelExists = [this] { return panelExists; };
        l.showLoginPanel = [this](bool on) { calls.push_back(on ? "showLoginPanel" : "hideLoginPanel"); };
        l.hideShardScreen = record("hideShardScreen");
        l.deleteShardScreen = record("deleteShardScreen");
        l.openShardScreen = [this](const std::vector<ShardRow>& r) {
            rows = r;
            calls.push_back("openShardScreen");
        };
        l.openServerChoice = [this](const std::vector<ShardRow>& r, const char* c) {
            rows = r;
            caption = c;
            calls.push_back("openServerChoice");
        };
        l.characterListExists = [this] { return listExists; };
        l.newCharacterList = [this] {
            listExists = true;
            calls.push_back("newCharacterList");
        };
        l.deleteCharacterList = [this] {
            listExists = false;
            calls.push_back("deleteCharacterList");
        };
        l.addCharacter = [this](const char* name, const char* password, int slot) {
            added.push_back(std::to_string(slot) + " " + name + " " + password);
        };
        l.removeCharacter = [this](int slot) { removed.push_back(slot); };
        l.showCharacterList = record("showCharacterList");
        l.startNewCharacter = record("startNewCharacter");
        l.playCharacter = record("playCharacter");
        l.deleteTutorial = record("deleteTutorial");
        l.endProgram = [this](int code) { endCode = code; };
    }
    // The links hold a pointer to this fixture, so they are emptied before the base class tears
    // down and the fixture goes away.
    void TearDown() override
    {
        loginScreenLinks() = LoginScreenLinks{};
        shardTable().clear();
        MessageTest::TearDown();
    }
    bool called(const std::string& what) const
    {
        // This tells whether the call was made at some time since calls was last cleared, not when
        // or how often. Loops over several cases must clear calls first.
        return std::find(calls.begin(), calls.end(), what) != calls.end();
    }
};

TEST_F(Login, RefusalsOpenTheirBoxOnTheLogInPanelAndEndTheAttempt)
{
    struct Case {
        uint8_t reason;
        const char* start;  // the box's text starts so; null: no box
        bool logout;
    };
    // Reasons 0 and 9 also ask for the log-out, the others here do not. Reason 254 is the one
    // without a box.
    const Case cases[] = {
        {0, "Either the Account Name or Password you provided were incorrect.", true},
        {1, "Someone is already using this account.", false},
        {2, "Your account has been blocked. Please visit ", false},
        {3, "Your account credentials are invalid.", false},
        {9, "There is some problem communicating with Quarne.", true},
        {254, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        calls.clear();
        boxes.clear();
        theApp().loginConnecting = true;
        receive(shard::loginDenied(c.reason));
        EXPECT_FALSE(theApp().loginConnecting) << "a closed connection must not resend a refused password";
        // The order matters here: the waiting box goes first and the log-in panel comes back last,
        // whatever happens between them.
        EXPECT_EQ(calls.front(), "deleteWaitingBox");
        EXPECT_EQ(calls.back(), "showLoginPanel");
        if (!c.start) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(called("hideShardScreen"));
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 finds the text at the very start or not at all, so the rest of a
        // box's text is left open.
        EXPECT_EQ(boxes[0].text.rfind(c.start, 0), 0u) << boxes[0].text;
        EXPECT_EQ(boxes[0].owner, WaitingBoxOwner::LoginPanel);
        EXPECT_TRUE(boxes[0].button);
        EXPECT_EQ(boxes[0].logout, c.logout);
    }
}

TEST_F(Login, TheShardListIsOrderedByZoneDistanceWithForeignIdsAndUnknownNames)
{
    // Zones are given relative to the machine's own, so the expected order holds wherever the test
    // runs. The distances 6, 0, 2 and 1 in message order give the rows Foreign, the long name, the
    // unnamed one, Far Shard.
    const int local = LocalTimeZone();
    std::vector<shard::ShardListEntry> entries = {
        {1, "Far Shard", 10, static_cast<int8_t>(local + 6), 0x0A000001},
        {0x0085, "Foreign", 20, static_cast<int8_t>(local), 0x0A000002},
        {3, "", 30, static_cast<int8_t>(local + 2), 0x0A000003},
        {4, "A name longer than fifteen", 40, static_cast<int8_t>(local + 1), 0x0A000004},
    };
    receive(shard::gameServerList(77, entries));
    EXPECT_EQ(config().NextLoginKey, 77);
    ASSERT_TRUE(called("openShardScreen"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Foreign");
    // Id 0x85 is 133 and is shown as 256 - 133 = 123, with hue 995 in place of 0.
    EXPECT_EQ(rows[0].id, 256 - 0x85);
    EXPECT_EQ(rows[0].hue, 995);
    EXPECT_EQ(rows[1].name, "A name longer t") << "names are cut after 15 characters";
    EXPECT_EQ(rows[1].id, 4);
    EXPECT_EQ(rows[1].hue, 0);
    EXPECT_EQ(rows[2].name, "Unknown Server");
    EXPECT_EQ(rows[3].name, "Far Shard");
    ASSERT_EQ(shardTable().size(), 4u);
    // The table keeps the message's order: a shard's position is the index its ping probes carry.
    EXPECT_EQ(shardTable()[1].address, 0x0A000002u);
    EXPECT_EQ(shardTable()[1].load, 20);
    EXPECT_TRUE(called("hideLoginPanel"));
    EXPECT_FALSE(called("playCharacter")) << "automatic log-in is off";
}

TEST_F(Login, AnEmptyShardListShowsTheServersDownBoxAndClosesTheSocket)
{
    // An empty list is treated as a failed attempt: one box without a button, the connecting flag
    // cleared, and no shard screen with nothing to pick.
    receive(shard::gameServerList(1, {}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The Orvane Online servers are currently down.  Please try again in a few moments.");
    EXPECT_FALSE(boxes[0].button);
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_FALSE(called("openShardScreen"));
}

TEST_F(Login, CountsThatDoNotFitTheMessageChangeNothing)
{
    // 0xA8 claiming two entries with one present; 0xA9 with more cities than bytes; 0x86 cut short.
    shard::Bytes list = shard::gameServerList(5, {{1, "One", 0, 0, 1}});
    list[5] = 2;  // the count's low byte
    shard::Bytes chars = shard::characterList({{"Ann", "pw"}}, {{1, "Town", "Hall"}});
    // Index 304 is the byte after the 4 leading bytes and the 300 bytes of character slots. The
    // message holds one city, so 9 points past its end.
    chars[4 + 300] = 9;  // the start-city count
    shard::Bytes afterDelete = shard::characterListAfterDelete({{"Ann", "pw"}});
    // Ten bytes are cut and the length is then written again, high byte first (300 would be 01
    // 2C). The message is therefore complete as far as its length goes, and it is the handler that
    // must notice the missing slot data.
    afterDelete.erase(afterDelete.end() - 10, afterDelete.end());
    afterDelete[1] = static_cast<uint8_t>(afterDelete.size() >> 8);
    afterDelete[2] = static_cast<uint8_t>(afterDelete.size());
    // The list must exist here, or the message after a deletion would be ignored for that reason
    // and its length check would not be reached.
    listExists = true;
    receive(std::vector<shard::Bytes>{list, chars, afterDelete});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(added.empty());
    // The key of the refused shard list must not have been stored either, so the check comes
    // before anything is taken over.
    EXPECT_NE(config().NextLoginKey, 5);
}

TEST_F(Login, TheCharacterListFillsTheSlotsAndTheStartCities)
{
    std::string longName(40, 'n');
    // The blank second entry keeps its slot: the third character is added as slot 2 although the
    // count is 2. The name of 40 letters is cut to 29, while the city of 40 is cut to 30 before ":
    // x" is joined on.
    receive(shard::characterList({{"Ann", "secret"}, {}, {longName, "pw"}},
                                 {{7, "Corvessa", "The Docks"}, {8, "", "Nowhere"}, {9, std::string(40, 'c'), "x"}}));
    EXPECT_TRUE(called("newCharacterList"));
    EXPECT_EQ(theApp().characterCount, 2);
    EXPECT_EQ(added, (std::vector<std::string>{"0 Ann secret", "2 " + std::string(29, 'n') + " pw"}));
    ASSERT_EQ(theApp().startCities.size(), 3u);
    EXPECT_EQ(theApp().startCities[0].name, "Corvessa: The Docks");
    EXPECT_EQ(theApp().startCities[0].value, 7);
    EXPECT_EQ(theApp().startCities[1].name, "") << "an entry without a city keeps its place";
    EXPECT_EQ(theApp().startCities[2].name, std::string(30, 'c') + ": x");
    EXPECT_TRUE(called("showCharacterList"));
    EXPECT_FALSE(called("startNewCharacter"));
}

TEST_F(Login, ACharacterListWithoutCharactersStartsANewOne)
{
    // With no character to choose, the handler goes straight to creating one, even though the
    // message is otherwise well formed.
    receive(shard::characterList({}, {{1, "Town", "Hall"}}));
    EXPECT_TRUE(called("startNewCharacter"));
    EXPECT_FALSE(called("showCharacterList"));
}

TEST_F(Login, TheListAfterADeletionRefillsAnExistingList)
{
    // The first message arrives while listExists is still false and must leave the slots
    // untouched.
    receive(shard::characterListAfterDelete({{"Ann", "a"}, {"Bob", "b"}}));
    EXPECT_TRUE(removed.empty()) << "without a list nothing happens";
    listExists = true;
    // The message below carries two slots, so this name in the last slot shows whether the slots
    // it does not mention are cleared too.
    theApp().characterNames[4] = "Old";
    receive(shard::characterListAfterDelete({{}, {"Bob", "b"}}));
    // All five slots are removed before the refill. Slot 0 arrives blank, so Bob alone is added,
    // under his own slot number 1.
    EXPECT_EQ(removed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(added, (std::vector<std::string>{"1 Bob b"}));
    EXPECT_EQ(theApp().characterNames[4], "");
    EXPECT_EQ(theApp().characterCount, 1);
    EXPECT_TRUE(called("showCharacterList"));
}

TEST_F(Login, DeleteRefusalsNeedTheListAndNameTheReason)
{
    // Without the list there is no screen for the box to belong to, and the refusal passes
    // silently.
    receive(shard::deleteRefused(0));
    EXPECT_TRUE(boxes.empty());
    listExists = true;
    const char* texts[] = {"That character password is invalid.", "That character does not exist.",
                           "That character is being played right now.",
                           "That character is currently queued for backup and cannot be deleted.",
                           "Couldn't carry out your request."};
    // The reasons pair with the texts by position. 0, 1, 2 and 4 have a text of their own; 200
    // shows the general one.
    const uint8_t reasons[] = {0, 1, 2, 4, 200};
    for (int i = 0; i < 5; ++i) {
        boxes.clear();
        receive(shard::deleteRefused(reasons[i]));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, texts[i]);
        EXPECT_EQ(boxes[0].owner, WaitingBoxOwner::CharacterList);
    }
}

TEST_F(Login, LogInErrorsLeaveTheClientInTheirState)
{
    struct Case {
        uint8_t code;
        bool list;
        const char* text;
        WaitingBoxOwner owner;
        bool logout;
    };
    // Code 0 appears twice because the list decides the outcome: with it the box belongs to the
    // list and the user stays, without it the box goes to the log-in panel and asks for the
    // log-out. Code 42 shows the text for an unlisted code.
    const Case cases[] = {
        {0, true, "Incorrect password.", WaitingBoxOwner::CharacterList, false},
        {0, false, "You entered an incorrect password.  Closing...", WaitingBoxOwner::LoginPanel, true},
        {2, true, "This character already exists.\nPlaying...", WaitingBoxOwner::CharacterList, false},
        {6, true, "An error has occurred in the synchronization between the login servers and this world.  Please "
                  "close your client and try again.",
         WaitingBoxOwner::CharacterList, false},
        {7, true, "You have been idle for too long.  If you do not do anything in the next minute, you will be "
                  "logged out.",
         WaitingBoxOwner::CharacterList, false},
        {42, false, "The client could not attach to the game server. It must have been taken down, please wait a "
                    "few minutes and try again.",
         WaitingBoxOwner::LoginPanel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The recorders and the flag are reset for each case, since the checks below look at the
        // presence and number of calls.
        boxes.clear();
        calls.clear();
        listExists = c.list;
        theApp().loginConnecting = true;
        receive(shard::loginError(c.code));
        EXPECT_FALSE(theApp().loginConnecting);
        EXPECT_TRUE(called("deleteShardScreen"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].owner, c.owner);
        EXPECT_EQ(boxes[0].logout, c.logout);
    }
    // None of the codes above may end the program; that is left to code 1 without a list, tested
    // separately.
    EXPECT_EQ(endCode, -1);
    boxes.clear();
    receive(shard::loginError(5));
    EXPECT_TRUE(called("deleteTutorial"));
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(Login, AGoneCharacterLeavesTheListOrEndsTheProgramWithAFailure)
{
    listExists = true;
    // The character that is gone is the one last chosen, so DefaultChar names the slot to remove.
    // It then steps down by one, from 2 to 1, and stays at 0 when it is already there.
    config().DefaultChar = 2;
    receive(shard::loginError(1));
    EXPECT_EQ(removed, (std::vector<int>{2}));
    EXPECT_EQ(config().DefaultChar, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This character does not exist anymore.  You will have to recreate it.");
    config().DefaultChar = 0;
    receive(shard::loginError(1));
    EXPECT_EQ(config().DefaultChar, 0) << "never below 0";
    EXPECT_EQ(endCode, -1);

    listExists = false;
    receive(shard::loginError(1));
    EXPECT_EQ(endCode, 1) << "without a list the program ends, reported as a failure";
}

TEST_F(Login, TheFirstFormOnALoginConnectionOffersTheServersByZone)
{
    const int local = LocalTimeZone();
    // The server's zone is the number at the end of its name: "Near 2" becomes a row called
    // "Near", and the 2 goes into the sorting. Names built from the local zone keep the distances
    // at 0 and 5 on any machine.
    std::string near = "Near " + std::to_string(local);
    std::string far = "Far " + std::to_string(local + 5);
    // The farther server comes first in the message and the unnamed one sits between the two, so
    // both the sorting and the skipping show in the rows. The ids 3 and 1 are those of the
    // message, not new numbers.
    receive(shard::firstCharacterList(9, {{"Ann", "a"}}, {{1, far}, {2, ""}, {3, near}},
                                      {{1, "Alpha", "North"}, {2, "Alpha", "South"}, {3, "Beta", "Gate"},
                                       {4, "Gamma", "Pier"}}));
    EXPECT_EQ(config().NextLoginKey, 9);
    ASSERT_TRUE(called("openServerChoice"));
    EXPECT_EQ(caption, "Sorted by time zone.  Best service likely with first selection.");
    ASSERT_EQ(rows.size(), 2u) << "servers without a name are not stored";
    EXPECT_EQ(rows[0].name, "Near");
    EXPECT_EQ(rows[0].id, 3);
    EXPECT_EQ(rows[1].name, "Far");
    // The start cities are shuffled by city: Alpha's two entries stay together and in order.
    const auto& cities = theApp().startCities;
    ASSERT_EQ(cities.size(), 4u);
    std::set<int> values;
    // The shuffle's outcome is not fixed, so the loop checks what must hold for any outcome: value
    // 2 follows value 1 directly. The bound is asserted before the next entry is read.
    for (size_t i = 0; i < cities.size(); ++i) {
        values.insert(cities[i].value);
        if (cities[i].value == 1) {
            ASSERT_LT(i + 1, cities.size());
            EXPECT_EQ(cities[i + 1].value, 2);
            EXPECT_EQ(cities[i + 1].name, "Alpha: South");
        }
    }
    // Four entries with four different values mean that the shuffle neither lost nor doubled a
    // city.
    EXPECT_EQ(values, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(Login, WorldEntryPlacesThePlayerAndTheAreaChangeOnlyTheArea)
{
    // The player exists before the message and is changed in place, which is why p can still be
    // read afterwards.
    CPlayerMobile* p = placePlayer();
    theApp().characterNames[0] = "Ann";
    shard::CharacterConfirm c;
    c.serial = 0x1234;
    // Here the top two bits are set: 0xC190 without 0xC000 is 0x0190, the graphic expected below.
    c.body = 0xC190;  // the high bits are not part of the body
    c.x = kX + 3;
    c.y = kY + 4;
    c.z = 5;
    c.direction = 0x82;
    c.area = 1;
    c.areaX = 10;
    c.areaY = 20;
    c.areaWidth = 300;
    c.areaHeight = 400;
    receive({shard::characterConfirmed(c)}, true);
    EXPECT_EQ(p->serial, 0x1234u);
    EXPECT_EQ(p->graphic, 0x0190);
    EXPECT_EQ(p->locX, kX + 3);
    EXPECT_EQ(p->locY, kY + 4);
    EXPECT_EQ(p->locZ, 5);
    EXPECT_EQ(p->lastStrength, -1);
    EXPECT_EQ(MapManager::mapX, kX + 3);
    EXPECT_EQ(MapManager::area, 1);
    EXPECT_EQ(MapManager::areaBounds.width, 300);
    EXPECT_TRUE(theApp().worldEntered());
    EXPECT_TRUE(called("deleteCharacterList"));

    // The flag is taken back so that the area change can be seen setting it again itself.
    theApp().setWorldEntered(false);
    // The player's new place from the world entry must survive: the message brings area 3 and its
    // bounds, but no position.
    receive({shard::areaChange(3, 1, 2, 30, 40)}, true);
    EXPECT_EQ(MapManager::area, 3);
    EXPECT_EQ(MapManager::mapX, kX + 3) << "only the area changes";
    EXPECT_EQ(MapManager::areaBounds.x, 1);
    EXPECT_EQ(MapManager::areaBounds.height, 40);
    EXPECT_TRUE(theApp().worldEntered());
}

TEST_F(Login, TheGeneralMessageSetsWalkKeysAndHandsOnTheHelpMail)
{
    CPlayerMobile* p = placePlayer();
    // Subcommand 1 carries five 32-bit keys, which go to walkKeys 0 to 4 in the order sent; the
    // first and the last are checked.
    shard::Bytes five = shard::MessageWriter(0xBF).u16(1).u32(11).u32(12).u32(13).u32(14).u32(15).finish();
    receive(five);
    EXPECT_EQ(p->walkKeys[0], 11u);
    EXPECT_EQ(p->walkKeys[4], 15u);
    std::u16string got[4];
    // This link refers to the local array, so no help mail may be received once the test body has
    // ended.
    loginScreenLinks().helpMail = [&](const std::u16string& a, const std::u16string& n, const std::u16string& s,
                                      const std::u16string& t) {
        got[0] = a;
        got[1] = n;
        got[2] = s;
        got[3] = t;
    };
    // Fields without terminators stop at their field; the text is cut to 127 characters.
    receive(shard::helpMail(std::string(32, 'a'), "GM", "Help", std::string(200, 't')));
    EXPECT_EQ(got[0], std::u16string(31, u'a'));
    EXPECT_EQ(got[1], u"GM");
    EXPECT_EQ(got[2], u"Help");
    EXPECT_EQ(got[3], std::u16string(127, u't'));
}

TEST(HardwareProfiles, TheSameMachineWithinAQuarterOfTheClock)
{
    HWProfile a;
    a.processorType = 3;
    a.processorClock = 400;
    a.totalRAMInMB = 64;
    std::strcpy(a.szVideoCardDescrip1, "Card");
    struct Case {
        const char* what;
        void (*change)(HWProfile&);
        bool same;
    };
    // The quarter is taken from the smaller clock. 400 against 319 differs by 81, which is within
    // a quarter of 400 but not of 319, and is refused; 400 against 320 differs by 80, exactly a
    // quarter of 320, and passes. The other fields must be equal.
    const Case cases[] = {
        {"equal", [](HWProfile&) {}, true},
        {"clock +100 (a quarter of 400)", [](HWProfile& b) { b.processorClock = 500; }, true},
        {"clock +101", [](HWProfile& b) { b.processorClock = 501; }, false},
        {"clock 320 (a quarter of 320 is 80)", [](HWProfile& b) { b.processorClock = 320; }, true},
        {"clock 319", [](HWProfile& b) { b.processorClock = 319; }, false},
        {"processor", [](HWProfile& b) { b.processorType = 4; }, false},
        {"memory", [](HWProfile& b) { b.totalRAMInMB = 128; }, false},
        {"time zone", [](HWProfile& b) { b.timeZoneBias = 60; }, false},
        {"description", [](HWProfile& b) { std::strcpy(b.szModemDescrip, "Modem"); }, false},
    };
    for (const Case& c : cases) {
        // The change is made to a fresh copy, so a case differs from the profile in one field at
        // most.
        HWProfile b = a;
        c.change(b);
        EXPECT_EQ(CompareHardwareProfiles(a, b), c.same) << c.what;
    }
}

// The distance is the smaller of the plain difference and 24 minus it: 10 and -8 are 18 apart one
// way and 6 the other. The last two cases cover both signs.
TEST(ZoneDistance, TheShorterWayRoundTheClock)
{
    EXPECT_EQ(ZoneDistance(0, 0), 0);
    EXPECT_EQ(ZoneDistance(-5, 0), 5);
    EXPECT_EQ(ZoneDistance(3, -2), 5);
    EXPECT_EQ(ZoneDistance(10, -8), 6) << "d2 = -8 - 10 + 24";
    EXPECT_EQ(ZoneDistance(-10, 8), 6) << "d2 = -10 - 8 + 24";
}

// ---- over a real loopback socket

class GameSwitch : public Login {
public:
    void SetUp() override
    {
        Login::SetUp();
        // The network passes wait on a real socket, so the clock is set back to the real one
        // before the platform starts.
        platform::setClock(nullptr);
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        // The client and the shards of these tests share this key set; shardPlaying hands it to
        // the shard it makes.
        keys = nettest::installTestKeys(31, 64);
        // The switch to the game server sends the account and password held here, without a screen
        // asking for them again.
        config().AcctID = "demo";
        theApp().accountPassword = "sesame";
    }
    // The connections are closed before the platform shuts down, and the password is cleared
    // because the application object outlives the test.
    void TearDown() override
    {
        deleteAllConnections();
        theApp().accountPassword.clear();
        Login::TearDown();
        platform::shutdown();
    }
    std::unique_ptr<shard::TestShard> shardPlaying(const std::string& text)
    {
        auto s = std::make_unique<shard::TestShard>(keys);
        // EXPECT is used in place of ASSERT because a function that returns a value cannot hold a
        // fatal assertion. Listening comes before the return, so the caller can ask for the port
        // at once.
        EXPECT_TRUE(s->listen());
        shard::Scenario sc;
        std::string error;
        EXPECT_TRUE(shard::parseScenario(text, sc, error)) << error;
        s->start(sc);
        return s;
    }
    // The login connection to the shard, connected.
    void connectLogin(uint16_t port)
    {
        auto* sock = new CClientSock();
        replaceCurrentConnection(sock);
        // A failed assertion here leaves this helper only; the test that called it goes on.
        ASSERT_TRUE(nettest::connectNow(*sock, port));
    }
    static std::string hexOf(const shard::Bytes& b) { return shard::hexString(b.data(), b.size()); }
    datagen::KeyFileValues keys;
};

TEST_F(GameSwitch, TheKeyIsTheSeedAndTheGameLogInIsTheFirstGameMessage)
{
    // Four different bytes make the byte order visible: the key must appear as 01 02 03 04 in the
    // 0x91 message.
    constexpr uint32_t kKey = 0x01020304;
    // The game shard is made first because the login shard's script must contain its port. The
    // script's seed line names the value the client has to open with.
    auto game = shardPlaying("accept\nseed " + std::to_string(kKey) +
                             "\ngame\nexpect 0x91\nsend BD 00 03\nexpect 0xBD\nsend BE 00 07 CA FE BA BE\n"
                             "expect 0xBE\nwait-close\n");
    shard::Bytes address = shard::gameServerAddress(platform::kLoopbackAddress, game->port(), kKey);
    auto login = shardPlaying("accept\nseed\nlogin\nsend " + hexOf(address) + "\nwait-close\n");
    connectLogin(login->port());
    CClientSock* loginSock = currentConnection();
    // The wait covers both requests of the game shard and the three answers, the game log-in and
    // two version messages. Closing earlier could cut off the last of them.
    ASSERT_TRUE(nettest::pumpNetwork([&] { return game->messagesSent() >= 2 && game->received().size() >= 3; }))
        << game->failure();
    EXPECT_EQ(connectionSeed(), kKey);
    EXPECT_TRUE(theApp().shardChosen);
    // The login connection has moved to the previous place and is closed but not yet deleted, so
    // loginSock can still be read. After deleteAllConnections it must not be used.
    EXPECT_EQ(previousConnection(), loginSock);
    EXPECT_FALSE(loginSock->isOpen()) << "the login connection is closed once the game server answers";
    deleteAllConnections();
    ASSERT_TRUE(game->wait(5000)) << game->failure();
    std::vector<shard::Bytes> got = game->received();
    ASSERT_GE(got.size(), 3u);
    // The length is 1 byte of id, 4 of key, 30 of account and 30 of password, 65 in all, which
    // puts the account at offset 5 and the password at 35.
    ASSERT_EQ(got[0].size(), 65u);
    EXPECT_EQ(got[0][0], 0x91);
    EXPECT_EQ(hexOf(shard::Bytes(got[0].begin() + 1, got[0].begin() + 5)), "01 02 03 04");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[0][5])), "demo");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[0][35])), "sesame");
    EXPECT_EQ(hexOf(got[1]), hexOf(shard::MessageWriter(0xBD).zeroTerminated("1.26.4a").finish()));
    EXPECT_EQ(hexOf(got[2]),
              hexOf(shard::MessageWriter(0xBE).u32(0xCAFEBABE).zeroTerminated("1.26.4a").finish()))
        << "0xBE echoes its value before the version";
    ASSERT_TRUE(login->wait(5000)) << login->failure();
}

TEST_F(GameSwitch, AFullServerShowsItsBoxAndClosesTheConnection)
{
    // An address and port of zero are the answer of a full server, so no connect is tried.
    auto login = shardPlaying("accept\nseed\nlogin\nsend " + hexOf(shard::gameServerAddress(0, 0, 5)) +
                              "\nwait-close\n");
    connectLogin(login->port());
    // The flag is set by hand to show that the refusal takes it back.
    theApp().shardChosen = true;
    ASSERT_TRUE(nettest::pumpNetwork([&] { return !boxes.empty(); })) << login->failure();
    EXPECT_EQ(boxes[0].text, "The server you have selected is full, sorry for the inconvenience.  Please use another "
                             "server or try again later.");
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_FALSE(theApp().shardChosen);
    EXPECT_FALSE(currentConnection()->isOpen());
    ASSERT_TRUE(login->wait(5000)) << login->failure();
}

TEST_F(GameSwitch, ThreeFailedConnectsLeaveAnUnconnectedConnection)
{
    uint16_t closed = 0;
    {
        // Listening on port 0 picks a free port. The listener is gone at the end of the block,
        // which leaves a port number where nobody answers.
        platform::TcpListener l;
        ASSERT_TRUE(l.listen(0));
        closed = l.port();
    }
    auto login = shardPlaying("accept\nseed\nlogin\nsend " +
                              hexOf(shard::gameServerAddress(platform::kLoopbackAddress, closed, 9)) +
                              "\nwait-close\n");
    connectLogin(login->port());
    ASSERT_TRUE(nettest::pumpNetwork([&] { return !boxes.empty(); })) << login->failure();
    EXPECT_EQ(boxes.back().text, "The client could not attach to the game server. It must have been taken down, please "
                                 "wait a few minutes and try again.");
    EXPECT_TRUE(boxes.back().logout);
    // A fresh connection takes the place of the failed one, neither open nor trying to connect, so
    // there is still a current connection for a new attempt.
    ASSERT_NE(currentConnection(), nullptr);
    EXPECT_FALSE(currentConnection()->isOpen());
    EXPECT_FALSE(currentConnection()->connectPending());
    EXPECT_FALSE(theApp().shardChosen);
    // The login connection is closed and deleted with the tried one: the login server sees the
    // close now, while every connection but the fresh one is still the client's.
    EXPECT_EQ(previousConnection(), nullptr);
    // This wait comes before deleteAllConnections: it succeeds only if the client has closed the
    // login connection by itself.
    ASSERT_TRUE(login->wait(5000)) << login->failure();
    deleteAllConnections();
}

}  // namespace

namespace {

using namespace msgtest;

class WorldEntry : public Login {};

TEST_F(WorldEntry, ALogInCompleteThatEndsTheBurstCompletesTheEntry)
{
    placePlayer();
    shard::CharacterConfirm c;
    c.serial = 0x77;
    c.x = kX;
    c.y = kY;
    // The flag starts false, so the check below shows that the log-in complete message set it.
    theApp().inGame = false;
    int desktops = 0;
    // The count shows that the desktop is loaded exactly once, not once for each message of the
    // burst.
    loginScreenLinks().loadDesktop = [&] { ++desktops; };
    // The one-byte 0x55 is the last byte of the burst the game connection receives.
    receive({shard::characterConfirmed(c), shard::loginComplete()}, true);
    EXPECT_TRUE(theApp().inGame);
    EXPECT_EQ(desktops, 1);
    EXPECT_TRUE(called("deleteTutorial"));
}

}  // namespace

namespace {

using namespace msgtest;

// Drives the whole log-in without screens: the replaced links answer at the point where a player
// would click, so the handlers' own requests move the client from step to step.
class LoginRoad : public GameSwitch {
public:
    // The screens stood in for: the shard screen picks the first shard, the character list plays
    // the first character. Then the account log-in on a new connection to the login server, and
    // the network passes until the client stands in the filled world.
    bool walkTheRoad(uint16_t loginPort)
    {
        // What an earlier walk left behind is cleared, so that the conditions below can be met by
        // this walk alone.
        rows.clear();
        theApp().inGame = false;
        theApp().shardChosen = false;
        // These two links replace the recorders of the base fixture. They use the fixture and no
        // local variable, so they stay valid after this function returns.
        loginScreenLinks().openShardScreen = [&](const std::vector<ShardRow>& r) {
            rows = r;
            theApp().shardName = r.at(0).name;
            PacketStorage<kSelectServerLength> pick;
            BuildSelectServer(pick, static_cast<uint16_t>(r.at(0).id));
            // The answer goes out on whichever connection is current: the login server's for the
            // shard choice, the game server's for the character.
            sendToCurrentConnection(pick);
        };
        loginScreenLinks().showCharacterList = [&] {
            PacketStorage<kPlayCharacterLength> play;
            BuildPlayCharacter(play, theApp().characterNames[0].c_str(), "", 0);
            sendToCurrentConnection(play);
        };
        auto* sock = new CClientSock();
        replaceCurrentConnection(sock);
        if (!nettest::connectNow(*sock, loginPort)) return false;
        PacketStorage<kAccountLoginLength> account;
        BuildAccountLogin(account, "demo", "sesame", 0);
        sendToCurrentConnection(account);
        // Being in the game is not enough, since the fill follows the entry; the dog's presence
        // shows that its mobiles have come too.
        return nettest::pumpNetwork([&] { return theApp().inGame && mobile(shard::demofill::kDog) != nullptr; });
    }
};

TEST_F(LoginRoad, FromTheAccountLogInToTheFilledWorld)
{
    namespace w = datagen::demoworld;
    // The player starts with serial 0, so the serial checked later can only have come from the
    // world entry.
    CObjectManager::player = new CPlayerMobile(0, 400, 0);
    tile(shard::demofill::kChest).flags = TileFlag::Container;
    auto game = std::make_unique<shard::TestShard>(keys);
    ASSERT_TRUE(game->listen());
    shard::LoginRoadPlan plan;
    // The port is filled in before either script is made, because the login server's script has to
    // send the client there. Both scripts come from one plan, so the key one hands out is the key
    // the other expects.
    plan.gamePort = game->port();
    game->start(shard::gameServerScenario(plan));
    auto login = std::make_unique<shard::TestShard>(keys);
    ASSERT_TRUE(login->listen());
    login->start(shard::loginServerScenario(plan));

    ASSERT_TRUE(walkTheRoad(login->port()))
        << "login: " << login->failure() << " game: " << game->failure();
    EXPECT_EQ(CObjectManager::player->serial, plan.playerSerial);
    EXPECT_EQ(CObjectManager::player->locX, w::kStandX);
    EXPECT_EQ(CObjectManager::player->walkKeys[0], plan.walkKeys[0]);
    EXPECT_EQ(connectionSeed(), plan.key);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Demo Shard");
    // Closing the connections lets both scripts run to their end; the received messages are read
    // after that.
    deleteAllConnections();
    ASSERT_TRUE(login->wait(5000)) << login->failure();
    ASSERT_TRUE(game->wait(5000)) << game->failure();

    std::vector<shard::Bytes> l = login->received();
    ASSERT_GE(l.size(), 2u);
    // The login server sees the account log-in first and the shard choice last.
    EXPECT_EQ(l[0][0], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&l[0][1])), "demo");
    EXPECT_EQ(l.back()[0], 0xA0);
    std::vector<shard::Bytes> g = game->received();
    ASSERT_GE(g.size(), 3u);
    EXPECT_EQ(g[0][0], 0x91) << "the game log-in is the first game message";
    // Other messages may come between, so the character choice is searched for by its id 0x5D; the
    // name starts at offset 5.
    auto play = std::find_if(g.begin(), g.end(), [](const shard::Bytes& m) { return m[0] == 0x5D; });
    ASSERT_NE(play, g.end());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*play)[5])), "Wanderer");
    EXPECT_EQ(g.back()[0], 0xBD);
    // The version text follows the id and the two length bytes, hence offset 3.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g.back()[3])), "1.26.4a");
}

}  // namespace

namespace {

TEST_F(LoginRoad, TheServingShardTakesOneLogInAfterAnother)
{
    testkit::TempDir dir;
    // These are the same two numbers as in GameSwitch::SetUp, so the separate process and this
    // client work with the same keys.
    ASSERT_TRUE(datagen::writeKeyFile(dir.file("zqkeys.dat"), 31, 64));
    std::string why;
    ASSERT_TRUE(datagen::writeShardAccounts(
        dir.file(datagen::kShardAccountsFileName),
        {datagen::makeShardAccount("demo", "sesame", {"Wanderer"}), datagen::makeShardAccount("other", "x", {})}, &why))
        << why;
    testkit::ChildProcess shardProcess(
        {ZQ_TESTSHARD_BINARY, "--data", dir.path(), "--serve", "--port-file", dir.file("port")});
    // The port is read once the line is complete; without waiting for the line break a
    // half-written number could be taken.
    ASSERT_TRUE(testkit::waitForFileContaining(dir.file("port"), "\n", 10000));
    const auto port = static_cast<uint16_t>(std::stoi(testkit::readTextFile(dir.file("port"))));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The dog of the first round must go, or the second walk would find its condition on the
        // dog already met. The player is deleted separately because this call spares it.
        CObjectManager::DeleteAllButPlayer();
        delete CObjectManager::player;
        CObjectManager::player = new CPlayerMobile(0, 400, 0);
        ASSERT_TRUE(walkTheRoad(port));
        EXPECT_EQ(CObjectManager::player->serial, shard::LoginRoadPlan{}.playerSerial);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, "Demo Shard");
        deleteAllConnections();
    }
    // An account the file does not hold, and a password that is not the account's, are refused.
    for (const char* who : {"demo:wrong", "nobody:sesame"}) {
        SCOPED_TRACE(who);
        std::string text = who;
        std::string refusal;
        // This box link refers to a local of this pass of the loop; the next pass replaces it
        // before it connects.
        loginScreenLinks().openWaitingBox = [&](const char* t, WaitingBoxOwner, bool, bool) { refusal = t; };
        auto* sock = new CClientSock();
        replaceCurrentConnection(sock);
        ASSERT_TRUE(nettest::connectNow(*sock, port));
        PacketStorage<kAccountLoginLength> account;
        // The text is split at the colon: "demo:wrong" gives account "demo" and password "wrong".
        BuildAccountLogin(account, text.substr(0, text.find(':')).c_str(), text.substr(text.find(':') + 1).c_str(), 0);
        sendToCurrentConnection(account);
        ASSERT_TRUE(nettest::pumpNetwork([&] { return !refusal.empty(); }));
        EXPECT_EQ(refusal.rfind("Either the Account Name or Password you provided were incorrect.", 0), 0u) << refusal;
        deleteAllConnections();
    }
    // Two full log-ins and two refusals have passed by now, and none of them may have ended the
    // process.
    EXPECT_TRUE(shardProcess.running()) << "the shard serves until it is stopped";
    shardProcess.signal(SIGTERM);
    shardProcess.wait(5000);
}

}  // namespace

namespace {

using namespace msgtest;

// The login server naming itself (its own address and port) as the game server: the connection
// goes on as the game connection, without a new connect, and 0x91 follows under the game stream.
TEST_F(GameSwitch, TheSameServerIsTheConnectionsOwnPeer)
{
    constexpr uint32_t kKey = 0x0A0B0C0D;
    // shardPlaying does not fit here: the script must contain the shard's own port, which is known
    // only after listen().
    shard::TestShard server(keys);
    ASSERT_TRUE(server.listen());
    shard::Scenario sc;
    std::string error;
    ASSERT_TRUE(shard::parseScenario(
        "accept\nseed\nlogin\nsend " +
            hexOf(shard::gameServerAddress(platform::kLoopbackAddress, server.port(), kKey)) +
            "\ngame\nexpect 0x91\nwait-close\n",
        sc, error))
        << error;
    server.start(sc);
    connectLogin(server.port());
    CClientSock* sock = currentConnection();
    // Waiting for the outgoing bytes to be gone makes sure that 0x91 has left before the
    // connections are deleted.
    ASSERT_TRUE(nettest::pumpNetwork([&] { return theApp().shardChosen && sock->pendingCount() == 0; }))
        << server.failure();
    // The pointer taken before the switch must still be the current connection; the game stream
    // flag below is what has changed on it.
    EXPECT_EQ(currentConnection(), sock) << "no new connection";
    EXPECT_TRUE(sock->gameStreamFlag());
    EXPECT_EQ(connectionSeed(), kKey);
    deleteAllConnections();
    ASSERT_TRUE(server.wait(5000)) << server.failure();
    ASSERT_FALSE(server.received().empty());
    EXPECT_EQ(server.received().back()[0], 0x91);
}

}  // namespace

namespace {

using namespace msgtest;

TEST_F(Login, TheFirstFormOnAGameConnectionIsOnlyTheCharacterList)
{
    auto* sock = new CClientSock();
    // This flag is what separates the test from the one on a login connection: the same message
    // form then gives the character list and leaves out servers and key.
    sock->setGameServerFlag(true);
    replaceCurrentConnection(sock);
    theApp().shardChosen = true;
    receive(shard::firstCharacterList(3, {{"Ann", "a"}, {"Bob", "b"}}, {{1, "Ignored"}}, {{1, "Town", "Hall"}}));
    EXPECT_TRUE(called("newCharacterList"));
    EXPECT_EQ(added, (std::vector<std::string>{"0 Ann a", "1 Bob b"}));
    EXPECT_EQ(theApp().characterCount, 2);
    EXPECT_TRUE(called("showCharacterList"));
    EXPECT_FALSE(called("openServerChoice")) << "the servers are skipped";
    EXPECT_NE(config().NextLoginKey, 3) << "the key is the login server's";
    // This fixture's own TearDown does not delete connections, so the socket made here is given up
    // within the test.
    replaceCurrentConnection(nullptr);
    deleteAllConnections();
}

}  // namespace
