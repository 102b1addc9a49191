// The whole client in this process against the test shard over loopback: started as zq starts,
// standing in the demo island's village and connected straight to the shard's game server
// (zq --world ... --game-server ...), the player walks five steps by an input script through the
// real main loop, one of them rejected, then the server orders a step. The shard's transcript shows
// the steps and their walk keys, and the client ends where the server says the player is.
//
// The clock is the manual one, so the script replays the same way every run; the network is not,
// so the test's network pass waits (in real time, for the socket) until every message the shard
// wrote has been handled and no step request is unanswered: each answer lands in the pass the
// request went out in.
#include "shard_client_fixture.h"

#include "app/localworld.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/winmain.h"
#include "appstate/app.h"
#include "base/lifecycle.h"
#include "base/options.h"
#include "gump/core/gump_manager.h"
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "shard/test_shard.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/move/walk.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>

namespace {

namespace w = datagen::demoworld;

constexpr uint8_t kCounted[] = {0x20, 0x21, 0x22, 0x38, 0x97, 0xBF};

class WalkEndToEnd : public shardclient::ShardClientTest {
public:
    // Every step request is answered before the pass ends.
    bool answerPending() const override { return Walk::state().outstanding != 0; }

    // The shard plays the walk line (after a direct game connection's handshake) until the client
    // closes; the client stands at (x, y, 0) of the demo install, connected straight to it, and
    // plays the input script through the real main loop.
    void walkAndPlay(shard::TestShard& shard, int x, int y, const std::string& walk, const std::string& script)
    {
        server = &shard;
        ASSERT_TRUE(shard.listen());
        shard::Scenario scenario;
        std::string error;
        ASSERT_TRUE(shard::parseScenario("accept\nseed 0x5EED0001\ngame\nexpect 0x91\n" + walk + "\nwait-close\n", scenario,
                                         error))
            << error;
        shard.start(scenario);
        // zq --headless --data DEMO --world X,Y,0 --game-server 127.0.0.1:PORT --game-key 0x5EED0001
        ClientOptions options;
        std::string why;
        ASSERT_TRUE(parseClientOptions({"--headless", "--data", testkit::demoInstallDir(), "--world",
                                        std::to_string(x) + "," + std::to_string(y) + ",0", "--game-server",
                                        "127.0.0.1:" + std::to_string(shard.port()), "--game-key", "0x5EED0001"},
                                       options, why))
            << why;
        ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;
        startClient(options, kCounted, 2);
        if (HasFatalFailure()) return;
        MainLoop loop(theApp());
        loop.begin();
        EXPECT_EQ(loop.run(), 0);
        EXPECT_FALSE(networkStalled);
        EXPECT_TRUE(platform::inputScriptFinished());
    }
};

TEST_F(WalkEndToEnd, FiveScriptedStepsOneRejectedEndWhereTheServerSays)
{
    datagen::KeyFileValues keys;
    ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
    const int X = w::kStandX, Y = w::kStandY;
    shard::TestShard shard(keys);
    char walk[160];
    std::snprintf(walk, sizeof walk, "walk requests=5 reject=3 at=%d,%d,0,2 serial=0 step-after=5:2", X, Y);
    // Five steps east (Page Down walks toward the lower right of the screen), then quit.
    walkAndPlay(shard, X, Y, walk,
                "1000 key PgDn\n"
                "2500 key PgDn\n"
                "4000 key PgDn\n"
                "5500 key PgDn\n"
                "7000 key PgDn\n"
                "9000 quit\n");
    if (HasFatalFailure()) return;

    const CPlayerMobile* p = CObjectManager::player;
    ASSERT_NE(p, nullptr);
    std::array<int, 4> client{p->locX, p->locY, p->locZ, p->Direction()};
    std::array<int, 3> confirmed{MapManager::mapX, MapManager::mapY, MapManager::mapZ};
    int32_t scrollX = DrawManager::scrollX;
    int queued = Walk::state().queued;

    stopClient();
    ASSERT_TRUE(shard.wait(10000)) << shard.failure();

    // Two steps, the third refused (the player stays), two more, then the server's own step.
    std::array<int, 4> atServer = shard.walkPosition();
    EXPECT_EQ(atServer, (std::array<int, 4>{X + 5, Y, 0, 2}));
    EXPECT_EQ(client, atServer) << "the player is shown where the server has it";
    EXPECT_EQ(confirmed, (std::array<int, 3>{X + 5, Y, 0}));
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(scrollX, (X + 5 - Y + 6144) * 22 - (640 / 2 - 1)) << "the view followed the player";

    std::vector<std::string> steps;
    for (const std::string& line : shard.transcript())
        if (line.rfind("walk: step", 0) == 0 || line.rfind("walk: ordered", 0) == 0) steps.push_back(line);
    auto at = [&](int dx) { return std::to_string(X + dx) + "," + std::to_string(Y) + ",0"; };
    // Each request carries the first walk key the client holds; the shard hands a new one after each.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "walk: step #1 dir=2 seq=0 key=0x10000001: accepted, at " + at(1) + " facing 2",
                         "walk: step #2 dir=2 seq=1 key=0x10000006: accepted, at " + at(2) + " facing 2",
                         "walk: step #3 dir=2 seq=2 key=0x10000007: rejected (rejected by the plan), back to " + at(2),
                         "walk: step #4 dir=2 seq=0 key=0x10000008: accepted, at " + at(3) + " facing 2",
                         "walk: step #5 dir=2 seq=1 key=0x10000009: accepted, at " + at(4) + " facing 2",
                         "walk: ordered step dir=2, at " + at(5),
                     }));
}

// The demo's Ctrl+Shift+F2 macro (macros.txt of the demo install), pressed twice by a player who
// faces east: the first press turns north and steps, the second takes two steps more, and each
// opens the journal. The shard counts the moves: three steps north.
TEST_F(WalkEndToEnd, TheDemosCtrlShiftF2WalksNorthAndOpensTheJournal)
{
    datagen::KeyFileValues keys;
    ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
    // On the open grass south of the village, facing east.
    const int X = w::kCentreX + 1, Y = w::kCentreY + 7;
    shard::TestShard shard(keys);
    char walk[160];
    std::snprintf(walk, sizeof walk, "walk requests=4 at=%d,%d,0,2 serial=0", X, Y);
    walkAndPlay(shard, X, Y, walk, "1000 key ctrl+shift+F2\n3000 key ctrl+shift+F2\n5000 quit\n");
    if (HasFatalFailure()) return;
    bool journalOpen = false;
    for (CGump* g = CGumpManager::head(); g; g = g->next) journalOpen = journalOpen || g->IsTextGump();
    const CPlayerMobile* p = CObjectManager::player;
    ASSERT_NE(p, nullptr);
    const std::array<int, 3> client{p->locX, p->locY, p->Direction()};
    stopClient();
    ASSERT_TRUE(shard.wait(10000)) << shard.failure();

    std::vector<std::string> steps;
    for (const std::string& line : shard.transcript())
        if (line.rfind("walk: step", 0) == 0) steps.push_back(line.substr(0, line.find(" dir=") + 6));  // running or not
    EXPECT_EQ(steps, (std::vector<std::string>{"walk: step #1 dir=0", "walk: step #2 dir=0", "walk: step #3 dir=0",
                                               "walk: step #4 dir=0"}))
        << "a turn north, then three steps north";
    EXPECT_EQ(shard.walkPosition(), (std::array<int, 4>{X, Y - 3, 0, 0}));
    EXPECT_EQ(client, (std::array<int, 3>{X, Y - 3, 0})) << "the player is shown where the server has it";
    EXPECT_TRUE(journalOpen) << "the macro's last action";
}

TEST(GameServerOption, ZqGoesStraightToTheGameServerItIsGiven)
{
    const std::string demo = testkit::demoInstallDir();
    testkit::TempDir dir("zqgameserver");
    std::string at = std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + ",0";
    ASSERT_TRUE(testkit::writeTextFile(dir.file("walk.scenario"),
                                       "accept\nseed 0x00C0FFEE\ngame\nexpect 0x91\nwalk requests=0 at=" + at +
                                           ",4\nwait-close timeout=20000\n"));
    testkit::ChildProcess shardProcess({ZQ_TESTSHARD_BINARY, "--data", demo, "--scenario", dir.file("walk.scenario"),
                                        "--port-file", dir.file("port")});
    ASSERT_TRUE(testkit::waitForFileContaining(dir.file("port"), "\n", 10000));
    std::string port = testkit::readTextFile(dir.file("port"));
    port.pop_back();
    testkit::ProcessResult client =
        // The real clock: five seconds are ample for a connect over loopback even for a sanitised
        // build on a loaded machine, where a virtual clock could run out before the connect is through.
        testkit::runProcess({ZQ_BINARY, "--headless", "--data", demo, "--world", at, "--game-server",
                             "127.0.0.1:" + port, "--game-key", "0x00C0FFEE", "--exit-after-ms", "5000"},
                            {}, 90000);
    EXPECT_EQ(client.exitCode, 0) << client.err;
    testkit::ProcessResult r = shardProcess.wait(20000);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("seed 0x00C0FFEE"), std::string::npos) << "the key is the connection's seed";
    EXPECT_NE(r.out.find("recv 0x91 length=65"), std::string::npos) << "the game log-in, deciphered";
    EXPECT_NE(r.out.find("send 0x20 length=19"), std::string::npos);
    EXPECT_NE(r.out.find("scenario passed"), std::string::npos) << r.out;
}

TEST(GameServerOption, IsRefusedWithoutAWorldOrWithABadAddress)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"--game-server", "127.0.0.1:2593"},
                                          {"--world", "1,1,0", "--game-server", "localhost:2593"},
                                          {"--world", "1,1,0", "--game-server", "127.0.0.1:0"},
                                          {"--world", "1,1,0", "--game-server", "300.0.0.1:5"},
                                          {"--world", "1,1,0", "--game-key", "0x1FFFFFFFF"}}) {
        ClientOptions options;
        std::string error;
        EXPECT_FALSE(parseClientOptions(args, options, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
    ClientOptions options;
    std::string error;
    ASSERT_TRUE(parseClientOptions({"--world", "1,1,0", "--game-server", "10.1.2.3:2593", "--game-key", "17"}, options, error));
    EXPECT_EQ(options.gameServerAddress, 0x0A010203u);
    EXPECT_EQ(options.gameServerPort, 2593);
    EXPECT_EQ(options.gameKey, 17u);
}

}  // namespace
