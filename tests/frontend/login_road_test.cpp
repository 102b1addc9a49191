// The whole client in this process, started as zq starts on the demo install, walks the log-in road
// by an input script through the real main loop against two test shards over loopback (the login
// server and the game server, letting in the demo install's account): the account and password
// typed into the log-in panel, the arrow pressed, the shard picked, the character played. The
// shards' deciphered transcripts, the waiting boxes shown along the way, the window title and the
// last frame (the world, no front-end screen) are checked.
//
// The clock is the manual one, so the script replays the same way every run; the network is not,
// so the test's network pass waits (in real time, on the socket) while the client waits for an
// answer: while a waiting box is up, a connect is under way, or the world entry is not done.
#include "app/mainloop.h"
#include "app/services.h"
#include "app/winmain.h"
#include "appstate/app.h"
#include "base/lifecycle.h"
#include "base/options.h"
#include "datagen/keyfile_writer.h"
#include "datagen/shard_accounts.h"
#include "frontend/front_end.h"
#include "gump/gump_links.h"
#include "gump/gump_manager.h"
#include "messages/login_messages.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shard/login_road.h"
#include "shard/world_fill.h"
#include "world/objectmanager.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>

namespace {

bool worldFilled() { return CObjectManager::FindObject(shard::demofill::kDog) != nullptr; }

class LoginRoadEndToEnd : public testing::Test {
public:
    platform::ManualClock clock{1'000'000};
    bool networkStalled = false;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        std::filesystem::create_directories(testkit::configDir());
        std::string shipped = testkit::readTextFile(testkit::demoInstallDir() + "/zq.cfg");
        ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zq.cfg", shipped + "ClientFirstLaunch=no\r\n"));
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        platform::setClock(&clock);
    }
    void TearDown() override
    {
        platform::clearInputScript();
        platform::setClock(nullptr);
        platform::shutdown();
    }

    bool clientWaits() const
    {
        CClientSock* sock = currentConnection();
        if (sock && sock->connectPending()) return true;
        if (CApp::connectingToLoginServer()) return true;
        if (CGumpManager::currentWaitingBox()) return true;
        return theApp().enteringWorld || (theApp().inGame && !worldFilled());
    }
    // The network pass: polls until the client no longer waits for an answer.
    void networkPass()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            pollCurrentConnection();
            if (!clientWaits() || networkStalled) return;
            if (std::chrono::steady_clock::now() >= deadline) {
                networkStalled = true;
                return;
            }
            CClientSock* sock = currentConnection();
            pollfd p{sock ? sock->handle() : -1, POLLIN | POLLOUT, 0};
            ::poll(&p, p.fd >= 0 ? 1 : 0, 5);
        }
    }
};

TEST_F(LoginRoadEndToEnd, TheScriptedPlayerLogsInPicksTheShardAndStandsInTheWorld)
{
    const std::string demo = testkit::demoInstallDir();
    datagen::KeyFileValues keys;
    ASSERT_TRUE(datagen::readKeyFile(demo + "/" + datagen::kKeyFileName, keys));
    auto accounts = std::make_shared<std::vector<datagen::ShardAccount>>();
    std::string why;
    ASSERT_TRUE(datagen::readShardAccounts(demo + "/" + datagen::kShardAccountsFileName, *accounts, &why)) << why;

    shard::TestShard game(keys), login(keys);
    ASSERT_TRUE(game.listen());
    ASSERT_TRUE(login.listen());
    shard::LoginRoadPlan plan;
    plan.gamePort = game.port();
    plan.accounts = accounts;
    game.start(shard::gameServerScenario(plan));
    login.start(shard::loginServerScenario(plan));
    ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/login.cfg",
                                       "LoginServer=127.0.0.1," + std::to_string(login.port()) + "\r\n"));

    testkit::TempDir dir("zqloginroad");
    const std::string png = dir.file("world.png"), menuPng = dir.file("menu.png");
    ClientOptions options;
    ASSERT_TRUE(parseClientOptions({"--headless", "--data", demo}, options, why)) << why;
    // The account field, the account, Tab to the password, the password, the arrow; then the
    // character list's play arrow (the same place); the world.
    std::string error;
    const std::string script = "400 screenshot " + menuPng + "\n" +
                               "500 click 400 355\n"
                               "700 text " + datagen::kDemoAccountName + "\n" +
                               "900 key Tab\n"
                               "1100 text " + datagen::kDemoAccountPassword + "\n" +
                               "1300 click 616 456\n"
                               "4000 click 616 456\n"
                               "8000 screenshot " + png + "\n" +
                               "8500 quit\n";
    ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;

    setClientOptions(options);
    services() = Services{};
    wireServices(services());
    services().pollConnection = [this] { networkPass(); };
    // The shard screen's choice: the first row, as choosing it on the screen does.
    std::vector<ShardRow> rows;
    loginScreenLinks().openShardScreen = [&](const std::vector<ShardRow>& r) {
        rows = r;
        theApp().shardName = r.at(0).name;
        OpenFrontWaitingBox("Connecting... ", nullptr, false, false);
        PacketStorage<kSelectServerLength> pick;
        BuildSelectServer(pick, static_cast<uint16_t>(r.at(0).id));
        sendToCurrentConnection(pick);
    };
    auto createBox = gumpLinks().createWaitingGump;
    for (const StartupStep& step : startupSteps()) {
        if (step.run) step.run();
        if (step.shutdown) lifecycle::pushShutdown(step.shutdownName, step.shutdown);
    }
    ASSERT_TRUE(frontScreens().mainMenu) << "the client starts at its main menu";
    createBox = gumpLinks().createWaitingGump;
    gumpLinks().createWaitingGump = [&](const WaitingBoxRequest& r) -> CGump* {
        boxes.push_back(r.text ? r.text : "");
        return createBox(r);
    };

    MainLoop loop(theApp());
    loop.begin();
    EXPECT_EQ(loop.run(), 0);
    EXPECT_FALSE(networkStalled) << "login: " << login.failure() << " game: " << game.failure();
    EXPECT_TRUE(platform::inputScriptFinished());
    EXPECT_TRUE(theApp().inGame);
    const std::string title = platform::window()->title();
    EXPECT_FALSE(frontScreens().mainMenu || frontScreens().loginPanel || frontScreens().characterList)
        << "no front-end screen is left in the world";

    for (const StartupStep& step : afterLoopSteps())
        if (step.run) step.run();
    lifecycle::runShutdownHandlers();
    gumpLinks().createWaitingGump = createBox;
    ASSERT_TRUE(login.wait(10000)) << login.failure();
    ASSERT_TRUE(game.wait(10000)) << game.failure();

    EXPECT_EQ(boxes, (std::vector<std::string>{"Connecting... ", "Verifying Account... ", "Connecting... ",
                                               "Entering Corvessa..."}));
    EXPECT_NE(title.find("Wanderer (Demo Shard)"), std::string::npos) << title;
    ASSERT_EQ(rows.size(), 1u);

    // The login server read the account log-in with the typed account, then the shard choice.
    std::vector<shard::Bytes> l = login.received();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0][0], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&l[0][1])), datagen::kDemoAccountName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&l[0][31])), datagen::kDemoAccountPassword);
    EXPECT_EQ(l.back()[0], 0xA0);
    // The game server checked the seed against the 0x8C key; 0x91 came first; the play request
    // names the character and its slot; the version answer is the last.
    bool seedChecked = false;
    for (const std::string& line : game.transcript()) seedChecked |= line.find("0x5EED1234") != std::string::npos;
    EXPECT_TRUE(seedChecked);
    std::vector<shard::Bytes> g = game.received();
    ASSERT_GE(g.size(), 3u);
    EXPECT_EQ(g[0][0], 0x91);
    auto play = std::find_if(g.begin(), g.end(), [](const shard::Bytes& m) { return m[0] == 0x5D; });
    ASSERT_NE(play, g.end());
    ASSERT_EQ(play->size(), kPlayCharacterLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*play)[5])), datagen::kDemoCharacterName);
    EXPECT_EQ(((*play)[65] << 24) | ((*play)[66] << 16) | ((*play)[67] << 8) | (*play)[68], 0) << "slot 0";
    EXPECT_EQ(g.back()[0], 0xBD);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g.back()[3])), "1.26.4a");

    // The last frame is the world: the island's green fills most of it, and it has nothing left of
    // the main menu's frame taken before the log-in.
    testkit::RgbImage world, menu;
    ASSERT_TRUE(testkit::readPng(png, world, &error)) << error;
    ASSERT_TRUE(testkit::readPng(menuPng, menu, &error)) << error;
    ASSERT_EQ(world.width, menu.width);
    ASSERT_EQ(world.height, menu.height);
    int green = 0, same = 0;
    auto isGreen = [](const uint8_t* p) { return p[1] > p[0] + 16 && p[1] > p[2] + 16; };
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x) {
            green += isGreen(world.at(x, y));
            same += std::equal(world.at(x, y), world.at(x, y) + 3, menu.at(x, y));
        }
    const int pixels = world.width * world.height;
    EXPECT_GT(green, pixels / 2) << "the world fills the frame";
    EXPECT_LT(same, pixels / 20) << "nothing of the main menu is left";
    services() = Services{};
}

}  // namespace
