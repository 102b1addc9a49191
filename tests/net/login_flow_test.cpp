// The application's log-in flow against the test shard over loopback: the login-server lists with
// unreachable entries, the waiting boxes, the account log-in and what is remembered of it; and the
// messages the application sends itself (war mode, text commands).
#include "app/login.h"
#include "frontend/main_menu.h"
#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net_test_util.h"
#include "platform/credential_store.h"
#include "platform/events.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "shard/test_shard.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/test_env.h"
#include "test_hooks.h"
#include "window/window_hooks.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using nettest::Bytes;

namespace {

// A loopback port that refuses connections: one that was just free.
uint16_t closedPort()
{
    // Port 0 asks the system for a free port. The listener closes when the function returns, after
    // its number has been read, and from then on nothing listens there.
    platform::TcpListener l;
    EXPECT_TRUE(l.listen(0));
    return l.port();
}

// The tests share global state: the current connection, the configuration, the application object
// and the hooks. SetUp and TearDown put the connection, the configuration and the network hooks
// into a known state, while a test that changes appHooks or windowHooks resets them itself.
class LoginFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        // The log-in sequence writes zq.cfg here and two tests read it back, so the directory has
        // to exist first.
        std::filesystem::create_directories(testkit::configDir());
        FileManager::startup();
        keys = nettest::installTestKeys(5, 64);
        installAppNetHooks();
        // Comes after the application's own hooks, so nothing installed there can take the place
        // of the recorder.
        setNetGumpHooks(&gumps);
        replaceCurrentConnection(new CClientSock());
        // The configuration outlives a fixture. Without this, server lists and the login key set
        // by one test would still be there for the next.
        config() = ClientConfig{};
    }
    void TearDown() override
    {
        // The connection goes first, followed by one network pass while the hooks are still in
        // place. The gump hooks point at a member of this fixture, so they must be cleared before
        // it is destroyed.
        replaceCurrentConnection(nullptr);
        pollCurrentConnection();
        setNetGumpHooks(nullptr);
        setNetAppHooks(nullptr);
        FileManager::shutdown();
        platform::shutdown();
    }
    // A shard that accepts one client and reads its seed.
    std::unique_ptr<shard::TestShard> shardAccepting(const std::string& rest = "")
    {
        // The caller owns the shard and has to keep it while the client talks to it. The lines in
        // rest follow the log-in stage and need their own line ends. The script has no wait-close,
        // so wait can succeed without the client closing. The checks are EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        auto s = std::make_unique<shard::TestShard>(keys);
        EXPECT_TRUE(s->listen());
        shard::Scenario sc;
        std::string error;
        EXPECT_TRUE(shard::parseScenario("accept\nseed\nlogin\n" + rest, sc, error)) << error;
        s->start(sc);
        return s;
    }
    // ConnectLoginServer, with the network passes until its outcome.
    bool connectLoginServer()
    {
        // -1 means no outcome yet, 0 failed and 1 connected. The callback may run inside the call
        // or in a later network pass, so the pump waits until the value has left -1.
        int outcome = -1;
        CApp::ConnectLoginServer([&](bool connected) { outcome = connected ? 1 : 0; });
        EXPECT_TRUE(pump([&] { return outcome >= 0; })) << "the walk never ended";
        return outcome == 1;
    }
    bool pump(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
        // The condition is tested before the deadline, so one that already holds succeeds without
        // a pass. Each round polls the connection and then waits up to 20 ms for events, which
        // keeps the loop from spinning.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pollCurrentConnection();
            platform::waitForEvents(20);
        }
        return true;
    }

    datagen::KeyFileValues keys;
    nettest::RecordingGumps gumps;
};

TEST_F(LoginFlow, EveryMainServerIsTriedOnceWhateverTheRandomStart)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        // Each attempt needs a connection that is not open: as the end of the loop shows, a call
        // on an open one reports success at once and would never walk the list.
        replaceCurrentConnection(new CClientSock());
        pollCurrentConnection();
        auto s = shardAccepting();
        // Just the third entry listens, so a walk that starts anywhere else has to get past
        // refused connections and carry on.
        nettest::setServerList(config().mainServers, {nettest::loopbackServer(closedPort()), nettest::loopbackServer(closedPort()), nettest::loopbackServer(s->port())});
        ASSERT_TRUE(connectLoginServer()) << attempt;
        EXPECT_TRUE(theApp().loginConnecting);
        uint32_t address = 0;
        uint16_t port = 0;
        ASSERT_TRUE(theApp().chosenServer(address, port));
        EXPECT_EQ(port, s->port());
        EXPECT_TRUE(s->wait(10000)) << s->failure();
        int outcomes = 0;
        // One sum checks both the result and the number of calls: 1 is a single success, 2 would
        // be two calls and 100 a failure. Nothing is pumped before the check, so the callback must
        // have run inside the call.
        CApp::ConnectLoginServer([&](bool connected) { outcomes += connected ? 1 : 100; });
        EXPECT_EQ(outcomes, 1) << "already connected: at once";
    }
}

TEST_F(LoginFlow, BackupServersAreTriedWhenTheMainListIsEmpty)
{
    auto s = shardAccepting();
    nettest::setServerList(config().mainServers, {});
    // The closed port comes first here too, so the backup list has to be walked and not merely
    // opened at its first entry.
    nettest::setServerList(config().backupServers, {nettest::loopbackServer(closedPort()), nettest::loopbackServer(s->port())});
    ASSERT_TRUE(connectLoginServer());
    EXPECT_TRUE(s->wait(10000)) << s->failure();
    EXPECT_FALSE(theApp().quitRequested);
}

TEST_F(LoginFlow, HostNamesAreLookedUpAndFailedLookUpsSkipped)
{
    auto s = shardAccepting();
    LoginServerEntry bad, good;
    // The .invalid ending is reserved and never resolves. Both entries name the same open port, so
    // the look-up is the one thing that can rule the first out. The text form is the host, a comma
    // and the port.
    bad.hostText = "no-such-host.invalid," + std::to_string(s->port());
    good.hostText = "localhost," + std::to_string(s->port());
    nettest::setServerList(config().mainServers, {bad, good});
    ASSERT_TRUE(connectLoginServer());
    EXPECT_TRUE(s->wait(10000)) << s->failure();
}

TEST_F(LoginFlow, UnreachableServersEndInTheCouldNotConnectBox)
{
    // Both lists must fail, since the backups are tried when the main servers give nothing.
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(closedPort())});
    nettest::setServerList(config().backupServers, {nettest::loopbackServer(closedPort())});
    runLoginSequence("tester", "secret", true);
    ASSERT_TRUE(pump([&] { return gumps.boxes.size() >= 2; }));
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_EQ(gumps.boxes, (std::vector<std::string>{
                               "Connecting... ", "Couldn't connect to Orvane Online.  Please try again in a few moments."}));
    EXPECT_EQ(gumps.frames, 1);  // the connecting box was drawn before the connect
}

TEST_F(LoginFlow, AccountLogInIsSentAndTheAnswerDispatched)
{
    std::vector<Bytes> handled;
    // The handler captures nothing, so it reaches the local vector through this static pointer,
    // which is set anew on each run.
    static std::vector<Bytes>* sink;
    sink = &handled;
    setPacketHandler(0xA8, [](const PacketView& m) { sink->emplace_back(m.data, m.data + m.length); });
    auto s = shardAccepting("expect 0x80\nsend A8 00 08 5D 00 00 00 00\n");
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(s->port())});
    config().NextLoginKey = 0x5A;

    runLoginSequence("tester", "Xyzzy-42", true);
    ASSERT_TRUE(pump([&] { return !handled.empty(); })) << "the shard list never arrived: " << s->failure();
    ASSERT_TRUE(s->wait(10000)) << s->failure();
    // The handler writes through sink into a local vector, so it is removed before that vector
    // goes out of scope.
    setPacketHandler(0xA8, nullptr);

    EXPECT_EQ(gumps.boxes, (std::vector<std::string>{"Connecting... ", "Verifying Account... "}));
    std::vector<Bytes> got = s->received();
    ASSERT_FALSE(got.empty());
    const Bytes& login = got.back();
    ASSERT_EQ(login.size(), kAccountLoginLength);
    // Reads up to the first zero byte, so this checks the end of the text as well as its start.
    // The name begins at 1, the password 30 bytes later at 31, and byte 61 holds NextLoginKey.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[1])), "tester");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[31])), "Xyzzy-42");
    EXPECT_EQ(login[61], 0x5A);

    // Remembered: the account name in the file, the password only in the credential store.
    std::string cfg = testkit::readTextFile(testkit::configDir() + "/zq.cfg");
    EXPECT_NE(cfg.find("AcctID=tester\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("RememberAcctPW=yes\n"), std::string::npos) << cfg;
    // The key is written with an empty value. The next check looks for a part of the password, so
    // a piece of it in the file would be caught too.
    EXPECT_NE(cfg.find("AcctPassword=\n"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("Xyzzy"), std::string::npos) << cfg;
    auto stored = platform::CredentialStore::lookup({{"key", "AcctPassword"}, {"account", "tester"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "Xyzzy-42");
}

TEST_F(LoginFlow, RefusedLogInReachesItsHandlerAndNothingIsRemembered)
{
    static int denials = 0;
    // The static keeps its value if the test is repeated in one process, and an old count would
    // end the pump at once.
    denials = 0;
    setPacketHandler(0x82, [](const PacketView&) { ++denials; });
    auto s = shardAccepting("expect 0x80\nsend 82 03\n");
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(s->port())});
    // The last argument is the remember choice. The account name is still written to the file when
    // it is false.
    runLoginSequence("tester", "wrong", false);
    ASSERT_TRUE(pump([] { return denials > 0; })) << s->failure();
    ASSERT_TRUE(s->wait(10000)) << s->failure();
    setPacketHandler(0x82, nullptr);
    std::string cfg = testkit::readTextFile(testkit::configDir() + "/zq.cfg");
    // Not remembering leaves the remember lines out of the file altogether.
    EXPECT_NE(cfg.find("AcctID=tester\n"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("RememberAcctPW"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("AcctPassword"), std::string::npos) << cfg;
    EXPECT_FALSE(platform::CredentialStore::lookup({{"key", "AcctPassword"}, {"account", "tester"}}));
}

TEST_F(LoginFlow, WarModeAndTextCommandsGoOutOnTheConnection)
{
    bool ghost = true, warFlag = false;
    AppHooks& h = appHooks();
    // These hooks refer to local variables, so changing ghost or warFlag below changes what the
    // application sees, and the hooks must be reset before the test returns.
    h.playerIsGhost = [&] { return ghost; };
    h.playerWarFlag = [&] { return warFlag; };
    auto s = shardAccepting("expect 0x2C\nexpect 0x72\nexpect 0x72\nexpect 0x12\nexpect 0x12\n");
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(s->port())});
    CApp::ConnectLoginServer();  // what is sent meanwhile goes out once connected

    CApp& app = theApp();
    app.ToggleWarMode(-1);  // a ghost at peace: the resurrection choice 0, then war
    // warState holds the mode that was asked for until the server confirms it: 1 after asking for
    // war, 0 after asking for peace, and -1 once SetWarMode(0) has answered.
    EXPECT_EQ(app.warState, 1);
    ghost = false;
    warFlag = true;
    // Comes out as the third byte of the next war-mode message, 72 00 07 00 00.
    app.warExtra[0] = 7;
    app.ToggleWarMode(-1);  // at war: peace
    EXPECT_EQ(app.warState, 0);
    app.SetWarMode(0);      // the server confirms what was asked
    EXPECT_EQ(app.warState, -1);
    CApp::SendTextCommand(36, "bow");
    CApp::SendTextCommand67();
    ASSERT_TRUE(pump([&] { return s->received().size() >= 5; })) << s->failure();
    ASSERT_TRUE(s->wait(10000)) << s->failure();
    std::vector<Bytes> got = s->received();
    EXPECT_EQ(nettest::hexOf(got[0]), "2C 00");
    EXPECT_EQ(nettest::hexOf(got[1]), "72 01 04 00 00");
    EXPECT_EQ(nettest::hexOf(got[2]), "72 00 07 00 00");
    // The length 8 is the id, 2 length bytes, the command number 36 (0x24), the 3 letters and a
    // closing zero. With no text, command 67 (0x43) comes to 5.
    EXPECT_EQ(nettest::hexOf(got[3]), "12 00 08 24 62 6F 77 00");
    EXPECT_EQ(nettest::hexOf(got[4]), "12 00 05 43 00");
    appHooks() = AppHooks{};
}

TEST_F(LoginFlow, TargetedCommandsSendAfterThePick)
{
    std::vector<int> cursors;
    // Writes to a local vector, so the window hooks are reset at the end of the test.
    windowHooks().setCursorType = [&](int t) { cursors.push_back(t); };
    auto s = shardAccepting("expect 0x12\nexpect 0x12\n");
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(s->port())});
    CApp::ConnectLoginServer();  // what is sent meanwhile goes out once connected
    CApp& app = theApp();

    CApp::StartTargetedCommand("tele", 1, 0);
    EXPECT_TRUE(app.targeting());
    app.targetCallback(nullptr);  // the pick ended without a place: nothing is sent
    EXPECT_FALSE(app.targeting());

    CApp::StartTargetedCommand("tele", 1, 0);
    TargetPick place;
    place.x = 100, place.y = 200, place.z = -5;
    app.targetCallback(&place);
    EXPECT_FALSE(app.targeting());

    CApp::StartTargetedCommand("", 2, 12);
    TargetPick land;  // not an object
    // Mode 2 wants an object, so this pick sends nothing. The check on got[1] relies on that: the
    // second message must already be the one for the object.
    app.targetCallback(&land);
    CApp::StartTargetedCommand("", 2, 12);
    TargetPick object;
    object.kind = TargetPick::WorldObject;
    object.serial = 0x40001234;
    app.targetCallback(&object);

    ASSERT_TRUE(pump([&] { return s->received().size() >= 2; })) << s->failure();
    std::vector<Bytes> got = s->received();
    // The text starts at byte 4, after the id, the two length bytes and the command number, and
    // runs to its closing zero.
    auto text = [](const Bytes& m) { return std::string(reinterpret_cast<const char*>(&m[4])); };
    EXPECT_EQ(got[0][3], 39);
    EXPECT_EQ(text(got[0]), "tele 100 200 -5");
    EXPECT_EQ(got[1][3], 47);
    // The third argument, 12, then the serial in decimal: 0x40001234 is 1073741824 + 4660 =
    // 1073746484.
    EXPECT_EQ(text(got[1]), "12 1073746484");
    EXPECT_EQ(cursors.back(), 17);
    windowHooks() = WindowHooks{};
}

}  // namespace
