// The main loop goes on while a connect or a host-name look-up is pending against a server that
// never answers: frame steps run, the headless display presents, window messages reach the window
// procedure, and the existing time-outs end the attempt on the manual clock. Both the log-in
// panel's walk of the server list and the reconnect of a lost connection are covered.
#include "app/login.h"
#include "frontend/main_menu.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "net/client_sock.h"
#include "net/net_hooks.h"
#include "net_test_util.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/system.h"
#include "shard/test_shard.h"
#include "shard/unanswering.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/test_env.h"
#include "test_hooks.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr const char* kCouldNotConnect = "Couldn't connect to Orvane Online.  Please try again in a few moments.";

LoginServerEntry named(const std::string& text)
{
    LoginServerEntry e;
    e.hostText = text;
    return e;
}

// The client's main loop on the manual clock with its real services, the headless window and the
// application's network hooks; the gump side records the waiting boxes.
class MainLoopFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        platform::setClock(&clock);
        ZQReport::start();
        std::filesystem::create_directories(testkit::configDir());
        FileManager::startup();
        config() = ClientConfig{};
        keys = nettest::installTestKeys(5, 64);
        installAppNetHooks();
        setNetGumpHooks(&gumps);

        Services& s = services();
        s = Services{};
        wireServices(s);
        s.gumpsUpdate = [this] { ++steps; };
        auto dispatch = s.dispatchEvent;
        s.dispatchEvent = [this, dispatch](const platform::Event& e) {
            if (e.kind == platform::EventKind::LButtonDown || e.kind == platform::EventKind::LButtonUp) ++clicks;
            dispatch(e);
        };
        ASSERT_TRUE(CreateMainWindow());
        if (!screenSurfaces().backBuffer) CreateBackBuffer();
        replaceCurrentConnection(new CClientSock());
        loop = std::make_unique<MainLoop>(theApp());
        loop->begin();
    }
    void TearDown() override
    {
        CApp::CancelConnectLoginServer();
        replaceCurrentConnection(nullptr);
        pollCurrentConnection();
        services() = Services{};
        setNetGumpHooks(nullptr);
        setNetAppHooks(nullptr);
        FileManager::shutdown();
        platform::shutdown();
        platform::setClock(nullptr);
    }

    // Passes of the loop, 50 ms of the manual clock apart, each with a click on the window.
    void runPasses(int n)
    {
        for (int i = 0; i < n; ++i) {
            platform::Event e;
            e.kind = platform::EventKind::LButtonDown;
            e.x = 320, e.y = 240;
            platform::postEvent(e);
            e.kind = platform::EventKind::LButtonUp;
            platform::postEvent(e);
            clock.advance(50);
            ASSERT_TRUE(loop->pass());
        }
    }

    platform::ManualClock clock{100'000};
    datagen::KeyFileValues keys;
    nettest::RecordingGumps gumps;
    std::unique_ptr<MainLoop> loop;
    int steps = 0;
    int clicks = 0;
};

enum class Waiter { LogInPanel, Reconnect };
enum class Pending { Connect, LookUp };

struct Case {
    const char* name;
    Waiter waiter;
    Pending pending;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PendingAttempt : public MainLoopFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(PendingAttempt, TheLoopRunsOnUntilTheTimeOutEndsIt)
{
    const Case& c = GetParam();
    shard::SilentServer silent;
    std::unique_ptr<shard::HeldResolver> resolver;  // never opened
    if (c.pending == Pending::Connect) {
        ASSERT_TRUE(silent.start());
        nettest::setServerList(config().mainServers, {nettest::loopbackServer(silent.port())});
    } else {
        resolver = std::make_unique<shard::HeldResolver>();
        nettest::setServerList(config().mainServers, {named("login.stuck.example,2593")});
    }

    uint64_t start = clock.monotonicMs();
    if (c.waiter == Waiter::LogInPanel) {
        runLoginSequence("tester", "secret", false);
        EXPECT_EQ(gumps.boxes, std::vector<std::string>{"Connecting... "}) << "the call returns with the box up";
    } else {
        // A lost connection before the world: the first pass retries the login server.
        theApp().loginConnecting = true;
        config().AcctID = "tester";
        runPasses(1);
        EXPECT_EQ(gumps.boxes, std::vector<std::string>{"Connection lost"});
        EXPECT_EQ(reconnectCountdown(), 13);
    }
    ASSERT_TRUE(currentConnection());
    EXPECT_TRUE(currentConnection()->connectPending());

    // Nine seconds of passes: the attempt stays pending and the client goes on.
    int stepsBefore = steps, clicksBefore = clicks;
    uint64_t framesBefore = platform::presentedFrameCount();
    CClientSock* attempt = currentConnection();
    runPasses(180);
    EXPECT_GE(steps - stepsBefore, 80) << "a full frame step every 100 ms";
    EXPECT_GE(platform::presentedFrameCount() - framesBefore, 80u) << "the display keeps presenting";
    EXPECT_EQ(clicks - clicksBefore, 360) << "every window message reaches the window procedure";
    EXPECT_EQ(currentConnection(), attempt);
    EXPECT_TRUE(attempt->connectPending());
    EXPECT_FALSE(attempt->isConnected());
    EXPECT_TRUE(theApp().loginConnecting);
    if (resolver) {
        EXPECT_EQ(resolver->names(), std::vector<std::string>{"login.stuck.example"});
    }
    if (c.waiter == Waiter::Reconnect) {
        EXPECT_EQ(reconnectCountdown(), 13) << "no lost-connection call meanwhile";
    }

    // Past the ten seconds of the time-out the attempt has failed.
    runPasses(30);
    ASSERT_GE(clock.monotonicMs() - start, 10'000u);
    if (c.waiter == Waiter::LogInPanel) {
        EXPECT_EQ(gumps.boxes, (std::vector<std::string>{"Connecting... ", kCouldNotConnect}));
        EXPECT_FALSE(theApp().loginConnecting);
        EXPECT_FALSE(currentConnection()->connectPending());
        EXPECT_FALSE(currentConnection()->isOpen());
    } else {
        // The lost-connection passes count down again towards the next retry.
        EXPECT_LT(reconnectCountdown(), 13);
        EXPECT_EQ(gumps.boxes, std::vector<std::string>{"Connection lost"}) << "the box stays, it is not opened again";
    }
    if (resolver) {
        std::string log = testkit::readTextFile(ZQReport::log().currentPath());
        EXPECT_NE(log.find("ResolveLoginServerName: no answer for 'login.stuck.example' within 10000 ms."),
                  std::string::npos)
            << log;
    }
}

INSTANTIATE_TEST_SUITE_P(NeverAnswered, PendingAttempt,
                         ::testing::Values(Case{"LogInPanelConnect", Waiter::LogInPanel, Pending::Connect},
                                           Case{"LogInPanelLookUp", Waiter::LogInPanel, Pending::LookUp},
                                           Case{"ReconnectConnect", Waiter::Reconnect, Pending::Connect},
                                           Case{"ReconnectLookUp", Waiter::Reconnect, Pending::LookUp}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(MainLoopFixture, TheConnectingBoxCancelsAPendingConnect)
{
    shard::SilentServer silent;
    ASSERT_TRUE(silent.start());
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(silent.port())});
    runLoginSequence("tester", "secret", false);
    runPasses(20);
    ASSERT_TRUE(CApp::connectingToLoginServer());
    CApp::CancelConnectLoginServer();  // the box's button
    EXPECT_FALSE(CApp::connectingToLoginServer());
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_FALSE(currentConnection()->connectPending());
    EXPECT_FALSE(currentConnection()->isOpen());
    runPasses(240);
    EXPECT_EQ(gumps.boxes, std::vector<std::string>{"Connecting... "}) << "a cancelled walk reports nothing";
}

TEST_F(MainLoopFixture, ASilentServerIsGivenUpAndTheNextOneLogsIn)
{
    shard::SilentServer silent;
    ASSERT_TRUE(silent.start());
    shard::TestShard live(keys);
    ASSERT_TRUE(live.listen());
    shard::Scenario script;
    std::string error;
    // The shard holds the connection open until the client lets it go, so that what the client
    // reaches is not undone by the end of the script.
    ASSERT_TRUE(shard::parseScenario("accept\nseed\nlogin\nexpect 0x80\nwait-close\n", script, error)) << error;
    live.start(script);
    // Whichever the random start, both are tried, the silent one for its whole time-out.
    nettest::setServerList(config().mainServers, {nettest::loopbackServer(silent.port()), nettest::loopbackServer(live.port())});
    runLoginSequence("tester", "secret", false);
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(20));
    while (gumps.boxes.size() < 2 && std::chrono::steady_clock::now() < deadline) runPasses(1);
    EXPECT_EQ(gumps.boxes, (std::vector<std::string>{"Connecting... ", "Verifying Account... "}));
    EXPECT_LE(clock.monotonicMs() - 100'000u, 10'000u + 500u) << "one time-out at most";
    while (live.received().empty() && std::chrono::steady_clock::now() < deadline) runPasses(1);
    EXPECT_TRUE(theApp().loginConnecting);
    EXPECT_TRUE(currentConnection()->isConnected());
    currentConnection()->Close();
    ASSERT_TRUE(live.wait(10000)) << live.failure();
}

}  // namespace
