// The shard screen: opened by a real game-server list from the test shard over loopback, its rows
// in the shard sort's order, choosing a shard (the exact select-server request the shard reads),
// the three sorts as a table, and the shard ping over real loopback UDP against the test shard's
// responder on the manual clock, with the checks of its replies (index, sender, score ceiling).
#include "message_fixture.h"

#include "../net/net_test_util.h"

#include "app/services.h"
#include "config/config.h"
#include "datagen/shard_accounts.h"
#include "frontend/shard_list.h"
#include "frontend/shard_ping.h"
#include "gump/controls/control_links.h"
#include "gump/controls/scroll_choice.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "messages/login_messages.h"
#include "net/client_sock.h"
#include "platform/system.h"
#include "platform/udp_socket.h"
#include "shard/login_messages.h"
#include "shard/ping_responder.h"
#include "shard/test_shard.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <csignal>

#include <filesystem>

namespace {

using namespace msgtest;

// These tests run the shard screen and its ping against real loopback sockets, while the time that
// is measured comes from the test. The fixture starts a headless platform with the gump and mouse
// managers, clears the global link tables and the shard table, and only then wires the screen. A
// test usually fills shardTable(), opens the screen from matching rows and drives it through its
// button functions. Sorting reorders the rows of the list, and the ping writes its scores into the
// table from which the list is then refilled. TearDown deletes the screen while the managers are
// still running.
class ShardScreen : public MessageTest {
public:
    datagen::KeyFileValues keys;
    std::vector<std::string> boxes;  // the waiting boxes and message boxes opened

    void SetUp() override
    {
        MessageTest::SetUp();
        std::filesystem::create_directories(testkit::configDir());
        // The configuration is global and the tests write the last shard and the ping ports into
        // it, so each test begins from the defaults.
        config() = ClientConfig{};
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        CGumpManager::startup();
        MouseManager::startup();
        keys = nettest::installTestKeys(31, 64);
        loginScreenLinks() = LoginScreenLinks{};
        controlLinks() = ControlLinks{};
        shardTable().clear();
        // The wiring follows the resets above, which would wipe any handler it had put into those
        // tables.
        wireShardScreen();
        gumpLinks().createWaitingGump = [this](const WaitingBoxRequest& r) -> CGump* {
            boxes.push_back(r.text ? r.text : "");
            // No window is built: the text is kept in boxes and the caller gets null, so no box
            // takes the modal place or the focus from the screen under test.
            return nullptr;
        };
        // Port 0 lets the system choose a free local port, so a run does not depend on a fixed
        // port being available.
        config().ShardPingLocalPort = 0;
    }
    void TearDown() override
    {
        DeleteShardScreen();
        gumpLinks().createWaitingGump = nullptr;
        CGumpManager::shutdown();
        MouseManager::shutdown();
        deleteAllConnections();
        loginScreenLinks() = LoginScreenLinks{};
        controlLinks() = ControlLinks{};
        shardTable().clear();
        platform::shutdown();
        MessageTest::TearDown();
    }

    // Each row becomes "name#id/hue", so one comparison of string vectors covers order, id and
    // colour together.
    static std::vector<std::string> rowTexts(const CScrollChoiceGump& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(std::string(list.entries.texts[i]) + "#" + std::to_string(list.entries.ids[i]) + "/" +
                          std::to_string(list.entries.hues[i]));
        return out;
    }
    static shard::ShardListEntry entry(uint16_t index, const std::string& name, uint8_t load, int8_t zone,
                                       uint32_t address = platform::kLoopbackAddress)
    {
        shard::ShardListEntry e;
        e.index = index;
        e.name = name;
        e.load = load;
        e.timeZone = zone;
        e.address = address;
        return e;
    }
};

TEST_F(ShardScreen, TheShardsListOpensTheScreenAndEnterSendsTheSelectServerRequest)
{
    // The local zone is the profile's; the zones are chosen around it so that the order is known.
    const int local = LocalTimeZone();
    std::vector<shard::ShardListEntry> entries = {
        entry(3, "Far", 10, static_cast<int8_t>(local + 5)),
        entry(7, "Near", 90, static_cast<int8_t>(local)),
        entry(0x85, "Foreign", 50, static_cast<int8_t>(local + 2)),
    };
    // Far is the shard played last but also the most distant, so the preselection cannot be
    // confused with simply taking the first row.
    config().LastServerID = 3;
    auto login = std::make_unique<shard::TestShard>(keys);
    ASSERT_TRUE(login->listen());
    shard::Scenario sc;
    std::string error;
    // The script plays the server's side: it takes the login, sends the list, demands 0xA0 next
    // and then waits for the client to close.
    ASSERT_TRUE(shard::parseScenario("accept\nseed\nlogin\nsend " + nettest::hexOf(shard::gameServerList(9, entries)) +
                                         "\nexpect 0xA0\nwait-close\n",
                                     sc, error))
        << error;
    sc.ignored.insert(0xA4);  // the hardware profile, when the client's changed
    login->start(sc);
    auto* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, login->port()));
    // The screen is not opened by the test. Pumping the network until current() is set proves that
    // the received list opened it.
    ASSERT_TRUE(nettest::pumpNetwork([] { return CShardMapGump::current() != nullptr; })) << login->failure();

    CShardMapGump* screen = CShardMapGump::current();
    EXPECT_EQ(CGumpManager::focusGump(), screen);
    EXPECT_EQ(screen->preselectedId, 3) << "the shard played last";
    EXPECT_EQ(screen->preselectedName, "Far");
    ASSERT_NE(screen->GetChoiceList(), nullptr);
    // Zone distances 0, 2 and 5 give the order Near, Foreign, Far. Index 0x85 is -123 as a signed
    // byte, and its row comes out with id 123 and hue 995.
    EXPECT_EQ(rowTexts(*screen->GetChoiceList()),
              (std::vector<std::string>{"Near#7/0", "Foreign#123/995", "Far#3/0"}));
    EXPECT_EQ(screen->GetChoiceList()->parent, screen);
    EXPECT_TRUE(screen->IsPointInside(839, 629));
    EXPECT_FALSE(screen->IsPointInside(840, 10));

    // A second list replaces the screen and leaves the connection as it is.
    screen = OpenShardScreen({ShardRow{"Far", 3, 0}, ShardRow{"Near", 7, 0}});
    EXPECT_TRUE(sock->isOpen());
    EXPECT_TRUE(boxes.empty());
    // Key 13 is Enter. No row was clicked, so it plays the preselected shard, Far with id 3.
    screen->OnKeyPress(13);
    EXPECT_EQ(CShardMapGump::current(), nullptr) << "choosing closes the screen";
    EXPECT_EQ(boxes, (std::vector<std::string>{"Connecting... "}));
    EXPECT_EQ(theApp().shardName, "Far");
    EXPECT_EQ(config().LastServerID, 3);
    EXPECT_EQ(NewCharacterShard(), 3);
    ASSERT_TRUE(nettest::pumpNetwork([&] { return !login->received().empty() && login->received().back()[0] == 0xA0; }))
        << login->failure();
    // The request is the command byte followed by the shard's index as two bytes, high byte first.
    EXPECT_EQ(login->received().back(), (shard::Bytes{0xA0, 0x00, 0x03}));
    // The script ends with wait-close, so the client has to drop its connection before wait() can
    // succeed.
    deleteAllConnections();
    ASSERT_TRUE(login->wait(5000)) << login->failure();
}


// The table of the shard screen's tests: a shard of the table with its keys.
ShardEntry shardOf(uint16_t id, const char* name, uint8_t zoneDistance, uint8_t load, uint16_t ping,
                   int8_t zone = 0, uint32_t address = platform::kLoopbackAddress)
{
    ShardEntry e;
    e.id = id;
    e.name = name;
    e.zoneDistance = zoneDistance;
    e.load = load;
    e.pingScore = ping;
    e.timeZone = zone;
    e.address = address;
    return e;
}

// The rows keep the table's order and have hue 0, so any other order in the list comes from a
// sort.
std::vector<ShardRow> plainRows()
{
    std::vector<ShardRow> rows;
    for (const ShardEntry& e : shardTable()) rows.push_back(ShardRow{e.name, e.id, 0});
    return rows;
}

TEST_F(ShardScreen, TheSortsOrderBySelectionLeavingZone0x32OutAndMarkTheFirstRow)
{
    struct Case {
        const char* what;
        std::vector<ShardEntry> table;
        ShardSortKey key;
        std::vector<std::string> rows;
    };
    // B has the lowest value for all three keys, so it would come first in each sort if its zone
    // did not exclude it.
    const std::vector<ShardEntry> mixed = {
        shardOf(1, "A", 5, 10, 100), shardOf(2, "B", 0, 0, 0, kUnsortedTimeZone),
        shardOf(3, "C", 1, 30, 50), shardOf(4, "D", 1, 20, 100)};
    // The keys 9, 1, 5 would reorder these rows, but with each row excluded none is taken and the
    // order stays.
    const std::vector<ShardEntry> allMarked = {
        shardOf(1, "A", 9, 9, 9, kUnsortedTimeZone), shardOf(2, "B", 1, 1, 1, kUnsortedTimeZone),
        shardOf(3, "C", 5, 5, 5, kUnsortedTimeZone)};
    // The ping case step by step, from A100 B0 C50 D100: C is the smallest and swaps with A,
    // giving C B A D. A then beats D as the first met and swaps with B, giving C A B D. Finally D
    // swaps with B, giving C A D B.
    const Case cases[] = {
        // Equal keys: the first met wins; B (zone 0x32) is never taken and ends up last.
        {"time zone", mixed, ShardSortKey::TimeZone, {"C#3/0", "D#4/0", "A#1/0", "B#2/0"}},
        {"load", mixed, ShardSortKey::Load, {"A#1/0", "D#4/0", "C#3/0", "B#2/0"}},
        // The swaps move B: it is left where the last swap put it.
        {"ping", mixed, ShardSortKey::Ping, {"C#3/0", "A#1/0", "D#4/0", "B#2/0"}},
        {"all 0x32 by zone", allMarked, ShardSortKey::TimeZone, {"A#1/0", "B#2/0", "C#3/0"}},
        {"all 0x32 by load", allMarked, ShardSortKey::Load, {"A#1/0", "B#2/0", "C#3/0"}},
        {"all 0x32 by ping", allMarked, ShardSortKey::Ping, {"A#1/0", "B#2/0", "C#3/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shardTable() = c.table;
        std::vector<ShardRow> rows = plainRows();
        rows[0].hue = 995;  // the first filling's marking goes with the sort
        CScrollChoiceGump* list = OpenShardScreen(rows)->GetChoiceList();
        if (c.key == ShardSortKey::TimeZone) CScrollChoiceGump::SortByTimeZoneButton(list);
        else if (c.key == ShardSortKey::Load) CScrollChoiceGump::SortByFullnessButton(list);
        else RefillShardList(list, ShardSortKey::Ping);
        EXPECT_EQ(rowTexts(*list), c.rows);
        // Each key has its own marker slot, which holds the id of the row that its sort put on
        // top.
        EXPECT_EQ(list->entries.marked[static_cast<int>(c.key)], list->entries.ids[0]) << "the key's marker";
        DeleteShardScreen();
    }
}

TEST_F(ShardScreen, BackClosesTheConnectionAndRebuildsTheMainMenu)
{
    shardTable() = {shardOf(1, "A", 0, 0, 0)};
    int menus = 0;
    shardScreenLinks().rebuildMainMenu = [&] { ++menus; };
    auto* sock = new CClientSock();
    replaceCurrentConnection(sock);
    // A real listener is needed so that the socket is open beforehand; without it the isOpen()
    // check below would hold for a socket that never connected.
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen());
    ASSERT_TRUE(nettest::connectNow(*sock, listener.port()));
    theApp().loginConnecting = true;
    OpenShardScreen(plainRows());
    ShardSelectBackButton();
    EXPECT_EQ(CShardMapGump::current(), nullptr);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(sock->isOpen()) << "the list, not chosen, closes the socket";
    EXPECT_FALSE(theApp().loginConnecting);
    // The handler holds a reference to the local counter, so it is removed before that variable
    // goes out of scope.
    shardScreenLinks() = ShardScreenLinks{};
}

TEST_F(ShardScreen, ThePickButtonPlaysOnlyANamedShardAndTheNextArrowThePreselectedOne)
{
    // LastServerID names a shard listed without a name: the first entry is preselected.
    shardTable() = {shardOf(5, "Five", 0, 0, 0), shardOf(6, "", 0, 0, 0)};
    config().LastServerID = 6;
    CShardMapGump* screen = OpenShardScreen(plainRows());
    EXPECT_EQ(screen->preselectedId, 5);
    // Shard 6 is in the table but has an empty name, so picking it must leave the screen open and
    // visible.
    screen->currentId = 6;
    ShardSelectPickButton();
    EXPECT_EQ(CShardMapGump::current(), screen) << "no shard of that id with a name: nothing happens";
    EXPECT_TRUE(screen->visible);
    // currentId is still 6 at this point, yet shard 5 gets played: this button goes by the
    // preselected id.
    ShardSelectOkButton();
    EXPECT_EQ(CShardMapGump::current(), nullptr);
    EXPECT_EQ(theApp().shardName, "Five");
    EXPECT_EQ(config().LastServerID, 5);
}

TEST_F(ShardScreen, TheFirstFormsServerChoiceIsModalAndItsChoicePlaysTheShard)
{
    shardTable() = {shardOf(4, "Four", 0, 0, 0)};
    CScrollChoiceGump* list = OpenServerChoice({ShardRow{"Four", 4, 0}}, "Sorted by time zone.");
    EXPECT_EQ(CGumpManager::modalGump(), list);
    EXPECT_STREQ(list->entries.caption, "Sorted by time zone.");
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Four#4/0"}));
    ASSERT_TRUE(controlLinks().selectShard);
    // The handler is called directly in place of a click on the row. It removes the list, so the
    // pointer must not be used afterwards.
    controlLinks().selectShard(list, 4, "Four");
    EXPECT_EQ(CGumpManager::modalGump(), nullptr) << "the chosen list goes";
    EXPECT_EQ(theApp().shardName, "Four");
    EXPECT_EQ(config().LastServerID, 4);
}

// The ping against the test shard's responder over loopback UDP, on the manual clock.
TEST_F(ShardScreen, ThePingMeasuresEveryShardAndSortsTheListByIt)
{
    shard::PingResponder responder;
    ASSERT_TRUE(responder.start(platform::kLoopbackAddress, 0));
    // The responder picked its own port, and the configuration has to know it before the sort
    // button sends the first probes.
    config().ShardPingPort = responder.port();
    // Shard 1 answers nowhere (nothing listens on 127.0.0.3): every probe of it counts 200.
    shardTable() = {shardOf(1, "Silent", 0, 0, 0, 0, 0x7F000003), shardOf(2, "Answers", 0, 0, 0)};
    CShardMapGump* screen = OpenShardScreen(plainRows());
    CScrollChoiceGump* list = screen->GetChoiceList();
    CScrollChoiceGump::SortByPingButton(list);
    ASSERT_TRUE(screen->ping().running());
    EXPECT_EQ(MouseManager::busyCount(), 1) << "the busy cursor while the ping runs";
    // This waits in real time for the responder to do its work. The manual clock stands still
    // meanwhile, so the wait adds nothing to the measured round trips.
    ASSERT_TRUE(responder.waitForAnswered(ShardPing::kRounds, 5000));
    // The echoes are already waiting when the clock moves, and Update() reads them 7 ms after the
    // probes were sent.
    clock.advance(7);
    screen->Update();
    EXPECT_TRUE(screen->ping().running()) << "the silent shard's probes are still awaited";
    // Going past the receive limit makes the silent shard's probes count as missing, which is what
    // ends the run.
    clock.advance(ShardPing::kReceiveMs);
    screen->Update();
    EXPECT_FALSE(screen->ping().running());
    EXPECT_EQ(MouseManager::busyCount(), 0);
    // The table keeps its order while the list is sorted: entry 0 is still Silent with 4000, and
    // entry 1 is Answers with 140.
    EXPECT_EQ(shardTable()[0].pingScore, 20 * 200);
    EXPECT_EQ(shardTable()[1].pingScore, 20 * 7) << "every round trip took 7 ms";
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Answers#2/0", "Silent#1/0"}));
    EXPECT_EQ(list->entries.marked[2], 2);
}

TEST_F(ShardScreen, AnEchoOfTheFirstFourBytesIsAnAnswer)
{
    shard::PingResponder responder;
    ASSERT_TRUE(responder.start(platform::kLoopbackAddress, 0, shard::PingResponder::Mode::FirstFourBytes));
    config().ShardPingPort = responder.port();
    shardTable() = {shardOf(1, "A", 0, 0, 0)};
    ShardPing ping;
    ASSERT_TRUE(ping.Start(shardTable(), 1000));
    ASSERT_TRUE(responder.waitForAnswered(ShardPing::kRounds, 5000));
    // Start and Poll are given the same time, so each round trip is 0 ms and is raised to 1, which
    // makes 20 over the 20 rounds.
    EXPECT_TRUE(ping.Poll(1000)) << "every probe answered ends the run";
    ping.Score(shardTable());
    EXPECT_EQ(shardTable()[0].pingScore, 20) << "a round trip counts at least 1";
}

// The checks of an echo: its index against the table's real size (at most 32 shards), its round,
// its sender's address and port, a probe sent in this run and not answered yet.
TEST_F(ShardScreen, OnlyAnEchoOfAWaitingProbeFromTheShardItselfIsTaken)
{
    constexpr uint16_t kPort = 40000;
    config().ShardPingPort = kPort;
    std::vector<ShardEntry> shards;
    for (int i = 0; i < 40; ++i) shards.push_back(shardOf(static_cast<uint16_t>(i), "S", 0, 0, 0, 0, 0x7F000001u + i));
    ShardPing ping;
    ASSERT_TRUE(ping.Start(shards, 1000));
    // After two fixed bytes an echo carries the shard's index and the round, and these two bytes
    // select the probe it answers.
    auto echo = [](int index, int round) {
        return std::vector<uint8_t>{0x2E, 0xE0, static_cast<uint8_t>(index), static_cast<uint8_t>(round)};
    };
    struct Case {
        const char* what;
        uint32_t from;
        uint16_t port;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    // The cases share one run, so their order matters. The second fails only because the first
    // already used up that probe, and the last shows that the refused echoes for shard 0, round 1
    // left its probe waiting. The "another host" address is that of shard 1, so being in the table
    // is not enough.
    const Case cases[] = {
        {"shard 31, round 0", 0x7F000001u + 31, kPort, echo(31, 0), true},
        {"the same echo again", 0x7F000001u + 31, kPort, echo(31, 0), false},
        {"shard 32: beyond the 32 measured", 0x7F000001u + 32, kPort, echo(32, 0), false},
        {"index 0x80 reads as negative", 0x7F000001u, kPort, echo(0x80, 0), false},
        {"round 20", 0x7F000001u, kPort, echo(0, 20), false},
        {"round 0x80", 0x7F000001u, kPort, echo(0, 0x80), false},
        {"three bytes", 0x7F000001u, kPort, {0x2E, 0xE0, 0x00}, false},
        {"another host", 0x7F000002u, kPort, echo(0, 1), false},
        {"another port", 0x7F000001u, kPort + 1, echo(0, 1), false},
        {"shard 0, round 1", 0x7F000001u, kPort, echo(0, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The replies are handed in directly with a chosen sender, which allows forged addresses
        // and ports without any real sockets behind them.
        EXPECT_EQ(ping.TakeReply(c.from, c.port, c.bytes.data(), c.bytes.size(), 1005), c.taken);
    }
    std::vector<ShardPing::Trouble> troubles = ping.TakeTroubles();
    EXPECT_EQ(std::count(troubles.begin(), troubles.end(), ShardPing::Trouble::BogusReply), 1)
        << "one \"Bogus return ping\" box a run, however many bogus echoes";
}

// A flood of the ping's port: each Poll reads a bounded number of datagrams, so an echo behind the
// flood waits for a later frame; the ignored datagrams log one line and, at the run's end, a count.
TEST_F(ShardScreen, AFloodOfThePingPortIsReadAFewDatagramsAFrameAndLoggedOnce)
{
    // This socket plays the shard: its datagrams come from the expected address and port, so the
    // flood is turned away for its index 0x80 and not for its sender.
    platform::UdpSocket fakeShard;
    ASSERT_TRUE(fakeShard.open() && fakeShard.bind(platform::kLoopbackAddress, 0));
    config().ShardPingPort = fakeShard.localPort();
    // The log may already hold earlier text, so only what is added from here on is searched.
    const size_t logBefore = log().size();
    ShardPing ping;
    ASSERT_TRUE(ping.Start({shardOf(1, "Flooded", 0, 0, 0)}, 1000));
    const uint16_t pingPort = ping.socket().localPort();
    constexpr int kFlood = 150;
    const uint8_t bogus[4] = {0x2E, 0xE0, 0x80, 0};
    for (int i = 0; i < kFlood; ++i)
        ASSERT_EQ(fakeShard.sendTo(platform::kLoopbackAddress, pingPort, bogus, sizeof bogus).status,
                  platform::IoStatus::Ok);
    const uint8_t echo[4] = {0x2E, 0xE0, 0, 0};
    ASSERT_EQ(fakeShard.sendTo(platform::kLoopbackAddress, pingPort, echo, sizeof echo).status, platform::IoStatus::Ok);
    // A probe without an answer counts as missing in the score, so before any echo is read the
    // total is the full number of rounds times that penalty.
    const uint16_t unanswered = ShardPing::kRounds * ShardPing::kMissingScore;
    ping.Poll(1000);
    EXPECT_EQ(ping.ScoreOf(0), unanswered) << "the echo is still behind the flood";
    // Together with the Poll above, the loop makes 150 / kReadsPerPoll + 1 calls, rounded down.
    // That always covers more than 150 datagrams, enough to reach the echo behind the flood.
    for (int frame = 1; frame * ShardPing::kReadsPerPoll <= kFlood; ++frame) ping.Poll(1000);
    // One round changes from the missing penalty to 1, the least that a round trip can count.
    EXPECT_EQ(ping.ScoreOf(0), unanswered - ShardPing::kMissingScore + 1);
    // Ending the run writes the line with the count, so it has to come before the log is read.
    ping.Cancel();
    const std::string text = log().substr(logBefore);
    size_t lines = 0;
    for (size_t at = text.find("bogus return ping"); at != std::string::npos; at = text.find("bogus return ping", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_NE(text.find("PingShards: 150 datagrams ignored in this run"), std::string::npos);
}

TEST_F(ShardScreen, ASlowShardsScoreStopsAtTheTopInsteadOfWrapping)
{
    config().ShardPingPort = 40000;
    ShardPing ping;
    ASSERT_TRUE(ping.Start({shardOf(1, "Slow", 0, 0, 0)}, 1000));
    for (int round = 0; round < ShardPing::kRounds; ++round) {
        const uint8_t echo[4] = {0x2E, 0xE0, 0, static_cast<uint8_t>(round)};
        ASSERT_TRUE(ping.TakeReply(platform::kLoopbackAddress, 40000, echo, sizeof echo, 1000 + 7999));
    }
    // The sum is 159980. Wrapped to 16 bits it would be 28908, which would rank the shard ahead of
    // ones that are really faster.
    EXPECT_EQ(ping.ScoreOf(0), 65535) << "20 x 7999 ms is more than 16 bits hold";
}

TEST_F(ShardScreen, APortThatCannotBeBoundLeavesTheScoresAsTheyAre)
{
    platform::UdpSocket holder;
    ASSERT_TRUE(holder.open());
    // The holder occupies a port chosen by the system on all addresses, and the ping is then told
    // to use that same port, so its bind must fail.
    ASSERT_TRUE(holder.bind(0, 0));
    config().ShardPingLocalPort = holder.localPort();
    shardTable() = {shardOf(1, "A", 0, 0, 1234)};
    CShardMapGump* screen = OpenShardScreen(plainRows());
    CScrollChoiceGump::SortByPingButton(screen->GetChoiceList());
    EXPECT_FALSE(screen->ping().running());
    // The failed start must not leave the busy cursor behind, as no run will follow to take it
    // away.
    EXPECT_EQ(MouseManager::busyCount(), 0);
    EXPECT_EQ(shardTable()[0].pingScore, 1234);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Bind Failed"}));
}

TEST_F(ShardScreen, TheServingShardAnswersThePingOfItsShard)
{
    testkit::TempDir dir;
    ASSERT_TRUE(datagen::writeKeyFile(dir.file("zqkeys.dat"), 31, 64));
    std::string why;
    ASSERT_TRUE(datagen::writeShardAccounts(dir.file(datagen::kShardAccountsFileName),
                                            {datagen::makeShardAccount("demo", "sesame", {"Wanderer"})}, &why))
        << why;
    uint16_t pingPort = 0;
    {
        // The inner block closes the probe socket at its end, which frees the port before the
        // child process is told to bind it.
        platform::UdpSocket probe;  // a free port for the shard to take
        ASSERT_TRUE(probe.open() && probe.bind(platform::kLoopbackAddress, 0));
        pingPort = probe.localPort();
    }
    testkit::ChildProcess shardProcess({ZQ_TESTSHARD_BINARY, "--data", dir.path(), "--serve", "--ping-port",
                                        std::to_string(pingPort), "--port-file", dir.file("port")});
    // The line end shows that the port file has been written out, so the test does not go on with
    // a server that is still starting.
    ASSERT_TRUE(testkit::waitForFileContaining(dir.file("port"), "\n", 10000));
    config().ShardPingPort = pingPort;
    ShardPing ping;
    ASSERT_TRUE(ping.Start({shardOf(0, "Demo Shard", 0, 0, 0)}, 1000));
    // The echoes come back while the test waits on the socket (5 s at most on a quiet machine).
    for (auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
         !ping.Poll(1003) && std::chrono::steady_clock::now() < deadline;)
        ping.socket().waitReadable(100);
    EXPECT_FALSE(ping.running());
    // The run starts at 1000 and each Poll is told 1003, so every echo counts 3 ms however long
    // the real wait took.
    EXPECT_EQ(ping.ScoreOf(0), 20 * 3);
    // The child was started to keep serving, so it is told to stop and then waited for, before the
    // directory with its data goes away.
    shardProcess.signal(SIGTERM);
    shardProcess.wait(5000);
}

}  // namespace
