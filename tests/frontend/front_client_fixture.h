// The whole client in this process, started as zq starts on the demo install at its main menu,
// with "login.cfg" pointing at a test shard on loopback; an input script is replayed through the
// real main loop on the manual clock. The waiting boxes opened and the shard screen's rows are
// recorded.
//
// The network is not on the manual clock, so the network pass waits (in real time, on the socket)
// while the client waits for an answer: while a waiting box is up, a connect is under way, or the
// world entry is not done.
#pragma once

#include "app/mainloop.h"
#include "app/services.h"
#include "app/winmain.h"
#include "appstate/app.h"
#include "base/lifecycle.h"
#include "base/options.h"
#include "datagen/keyfile_writer.h"
#include "datagen/shard_accounts.h"
#include "frontend/front_end.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "ingame/tips_gump.h"
#include "messages/login_messages.h"
#include "messenger/messenger_state.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/tcp_socket.h"
#include "platform/system.h"
#include "shard/serving_shard.h"
#include "shard/world_fill.h"
#include "world/model/objectmanager.h"

#include "support/ports.h"
#include "support/demo_install.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <poll.h>

namespace fronttest {

class FrontClient : public testing::Test {
public:
    platform::ManualClock clock{1'000'000};
    bool networkStalled = false;
    std::vector<std::string> boxes;  // the texts of the waiting boxes opened, in order
    std::vector<ShardRow> rows;      // what the shard screen was given
    datagen::KeyFileValues keys;
    std::function<CGump*(const WaitingBoxRequest&)> createBox;
    std::unique_ptr<shard::ServingShard> serving;  // the demo's shard, once startServing ran
    std::string dataDir;  // the install the client plays on; empty: the demo install
    std::mutex m_storyMutex;
    std::vector<std::string> m_shardStory;

    // Starts the serving shard (the one scripts/play runs) with the demo install's accounts, on
    // the test's clock; it stops at the test's end, before the platform.
    void startServing()
    {
        auto accounts = std::make_shared<std::vector<datagen::ShardAccount>>();
        std::string why;
        ASSERT_TRUE(datagen::readShardAccounts(testkit::demoInstallDir() + "/" + datagen::kShardAccountsFileName,
                                               *accounts, &why))
            << why;
        serving = std::make_unique<shard::ServingShard>(keys, accounts);
        serving->setClock(&clock);
        serving->report = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_storyMutex);
            m_shardStory.push_back(line);
        };
        ASSERT_TRUE(serving->start());
    }
    // What the serving shard told of the sessions so far, a line a step.
    std::vector<std::string> shardStory()
    {
        std::lock_guard<std::mutex> lock(m_storyMutex);
        return m_shardStory;
    }
    // Whether the serving shard tells the line, waiting for it: its threads tell what a client
    // did after the client has done it (a close is seen when the shard next reads).
    bool shardTells(const std::string& line)
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        for (;;) {
            const std::vector<std::string> told = shardStory();
            if (std::find(told.begin(), told.end(), line) != told.end()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void SetUp() override
    {
        std::filesystem::create_directories(testkit::configDir());
        std::string shipped = testkit::readTextFile(testkit::demoInstallDir() + "/zq.cfg");
        ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zq.cfg", shipped + "ClientFirstLaunch=no\r\n"));
        ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        platform::setClock(&clock);
    }
    void TearDown() override
    {
        serving.reset();
        platform::clearInputScript();
        platform::setClock(nullptr);
        platform::shutdown();
    }

    static bool worldFilled() { return CObjectManager::FindObject(shard::demofill::kDog) != nullptr; }
    // A wait that holds until the tip the world entry asks for has opened, and no longer once it
    // has (a wait holds from its time on, and the script closes the tip): a script that closes it
    // with a right click waits for it first, or a tip that the shard answers late opens over the
    // windows the script clicks next.
    static std::function<bool()> tipSeen()
    {
        auto seen = std::make_shared<bool>(false);
        return [seen] {
            for (CGump* g = CGumpManager::head(); g && !*seen; g = g->next) *seen = dynamic_cast<CTipsGump*>(g) != nullptr;
            return *seen;
        };
    }
    virtual ~FrontClient() = default;
    // True while the client waits for an answer the server is due to give (a test whose server
    // stays silent on purpose, or that waits for more, says so here).
    virtual bool clientWaits() const
    {
        CClientSock* sock = currentConnection();
        if (sock && sock->connectPending()) return true;
        // What the client sent the serving shard is read and answered before the script goes on,
        // however slowly the shard's threads run beside the client.
        if (sock && serving && sock->isConnected() &&
            (sock->pendingCount() > 0 || !serving->login().answeredAll(sock->handle()) ||
             !serving->game().answeredAll(sock->handle())))
            return true;
        if (CApp::connectingToLoginServer()) return true;
        // The progress boxes wait for the network; a message box waits for the player.
        if (CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox())) {
            const std::string text = box->text.data();
            for (const char* progress : {"Connecting... ", "Verifying Account... ", "Entering Corvessa...",
                                         "Creating character... ", "Deleting character... "})
                if (text == progress) return true;
        }
        return (theApp().worldEntered() || theApp().inGame) && !worldFilled();
    }
    // The network pass: polls until the client no longer waits for an answer.
    void networkPass()
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        for (;;) {
            pollCurrentConnection();
            if (!clientWaits() || networkStalled) return;
            if (std::chrono::steady_clock::now() >= deadline) {
                networkStalled = true;
                return;
            }
            // Writable matters only while a connect or a send is under way: a connected socket
            // is writable all the time, and waiting for that would not wait at all.
            CClientSock* sock = currentConnection();
            const bool sending = sock && (sock->connectPending() || sock->pendingCount() > 0);
            pollfd p{sock ? sock->handle() : -1, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            ::poll(&p, p.fd >= 0 ? 1 : 0, 5);
        }
    }

    // Starts the client at its main menu against a login server on the port (of the host, a name
    // or an address).
    void startClient(uint16_t loginPort, const std::string& host = "127.0.0.1")
    {
        ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/login.cfg",
                                           "LoginServer=" + host + "," + std::to_string(loginPort) + "\r\n"));
        ClientOptions options;
        std::string why;
        ASSERT_TRUE(parseClientOptions({"--headless", "--data", dataDir.empty() ? testkit::demoInstallDir() : dataDir},
                                       options, why))
            << why;
        setClientOptions(options);
        services() = Services{};
        wireServices(services());
        services().pollConnection = [this] { networkPass(); };
        // The rows the shard screen is given are recorded on their way to it.
        auto openScreen = loginScreenLinks().openShardScreen;
        ASSERT_TRUE(openScreen) << "the shard screen has joined";
        loginScreenLinks().openShardScreen = [this, openScreen](const std::vector<ShardRow>& r) {
            rows = r;
            openScreen(r);
        };
        for (const StartupStep& step : startupSteps()) {
            if (step.run) step.run();
            if (step.shutdown) lifecycle::pushShutdown(step.shutdownName, step.shutdown);
        }
        // What the client runs after its first frame (the loop is not run here).
        for (const StartupStep& step : afterFirstFrameSteps())
            if (step.run) step.run();
        ASSERT_TRUE(frontScreens().mainMenu) << "the client starts at its main menu";
        createBox = gumpLinks().createWaitingGump;
        gumpLinks().createWaitingGump = [this](const WaitingBoxRequest& r) -> CGump* {
            boxes.push_back(r.text ? r.text : "");
            return createBox(r);
        };
    }
    // Replays the script (which must end with quit) through the main loop.
    void runScript(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;
        MainLoop loop(theApp());
        loop.begin();
        EXPECT_EQ(loop.run(), 0);
        EXPECT_FALSE(networkStalled);
        EXPECT_TRUE(platform::inputScriptFinished());
    }
    // As zq ends; the world's objects go first, while the client is still joined (the process goes
    // on to the binary's next test).
    void stopClient()
    {
        for (const StartupStep& step : afterLoopSteps())
            if (step.run) step.run();
        CObjectManager::DeleteAllButPlayer();
        lifecycle::runShutdownHandlers();
        gumpLinks().createWaitingGump = createBox;
        services() = Services{};
    }

    // The script lines that type the account and password into the log-in panel and press its
    // arrow, from `at` ms on; then, with pickShard, the shard screen's next arrow (in the same
    // place) plays the preselected shard.
    static std::string logInLines(const std::string& account, const std::string& password, bool pickShard = true,
                                  int at = 500)
    {
        auto t = [&](int dt) { return std::to_string(at + dt) + " "; };
        return t(0) + "click 400 355\n" + t(200) + "text " + account + "\n" + t(400) + "key Tab\n" + t(600) + "text " +
               password + "\n" + t(800) + "click 616 456\n" + (pickShard ? t(2000) + "click 616 456\n" : "");
    }
};

// A front-end client whose serving shard runs from the start of each test.
class ServedFrontClient : public FrontClient {
public:
    void SetUp() override
    {
        FrontClient::SetUp();
        if (!HasFatalFailure()) startServing();
    }
};

// The serving shard's client whose network pass also waits for conditions of the test: from `at` ms
// into the loop on, until each holds.
class WaitingFrontClient : public ServedFrontClient {
public:
    uint32_t loopStart = 0;
    std::vector<std::pair<uint32_t, std::function<bool()>>> waits;
    mutable int waitingOn = 0;  // the wait that held the pass last

    bool clientWaits() const override
    {
        if (FrontClient::clientWaits()) return true;
        const uint32_t t = clock.ticks() - loopStart;
        for (const auto& [at, done] : waits)
            if (loopStart && t >= at && !done()) {
                waitingOn = static_cast<int>(at);
                return true;
            }
        return false;
    }
};

// The share of a window's top rows (its frame and title) that the frame shows at the window's
// place on the screen: its own picture's non-transparent pixels, 5-5-5 colours as the display
// writes them.
inline double shownAt(const testkit::RgbImage& image, const CGump* g, int rows)
{
    const GumpBitmap* p = g ? g->framePicture(0) : nullptr;
    if (!p) return 0;
    int left = 0, top = 0;
    g->GumpToScreenCoords(left, top);
    int same = 0, counted = 0;
    for (int y = 0; y < rows && y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            const uint16_t c = p->pixels()[y * p->width + x];
            const int sx = left + x, sy = top + y;
            if (!c || sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
            auto five = [](int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
            const uint8_t want[3] = {five((c >> 10) & 31), five((c >> 5) & 31), five(c & 31)};
            const uint8_t* got = image.at(sx, sy);
            ++counted;
            same += got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
        }
    return counted ? static_cast<double>(same) / counted : 0;
}

// Makes `install` the demo install as scripts/play makes it: the demo's files linked in and the
// stand-in messenger program beside them as "vqn", listening on a free port (so that no other
// run's program is reached) and tried at every poll until it listens (the program takes real time
// to start while a test's clock stands still in its waits). `dataDir` is then that folder.
inline void useDemoInstallWithMessenger(testkit::TempDir& install, std::string& dataDir)
{
    for (const auto& entry : std::filesystem::directory_iterator(testkit::demoInstallDir()))
        std::filesystem::create_symlink(entry.path(), install.file(entry.path().filename().string()));
    std::filesystem::copy_file(ZQ_FAKE_MESSENGER_BINARY, install.file("vqn"));
    dataDir = install.path();
    messengerSettings().port = testkit::portForAListener();
    messengerSettings().startupRetryMs = 0;
}

}  // namespace fronttest
