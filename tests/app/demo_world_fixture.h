// The whole client in this process in the test shard's demo world, entered as a log-in ends
// (0x1B, 0x55), with the demo world's things, and the demo world answering every message until the
// client closes: the world a player of scripts/play walks in. The tips window stays shut, so that
// nothing lies over the world.
#pragma once

#include "shard_client_fixture.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "shard/login_messages.h"
#include "shard/world_fill.h"
#include "support/hang_guard.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "world/model/objectmanager.h"
#include "world/move/walk.h"
#include "zq_test_paths.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace shardclient {

// The demo world entered as a log-in ends it (0x1B, then 0x55), with the demo world's things, then
// the demo world answering until the client closes; the game key's seed is `seed`. The player
// stands at (x, y, 0).
inline void demoWorldLogInScenario(uint32_t seed, shard::Scenario& scenario, int x = datagen::demoworld::kStandX,
                                   int y = datagen::demoworld::kStandY)
{
    std::string error;
    ASSERT_TRUE(clientkit::demoWorldLogInScenario(seed, scenario, x, y, error)) << error;
}

class DemoWorldTest : public ShardClientTest {
public:
    datagen::KeyFileValues keys;
    std::unique_ptr<shard::TestShard> shard;
    // Where the player stands at world entry (on flat land: z 0).
    int standX = datagen::demoworld::kStandX, standY = datagen::demoworld::kStandY;
    // The install folder the client reads (empty: the demo install).
    std::string dataDir;

    // Every step request is answered before a network pass ends.
    bool answerPending() const override { return Walk::state().outstanding != 0; }

    void SetUp() override
    {
        ShardClientTest::SetUp();
        if (HasFatalFailure()) return;
        useTheTestConfiguration();
    }

    void useTheTestConfiguration()
    {
        const std::string cfg = testkit::configDir() + "/zq.cfg";
        ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "ShowTips=no\r\n"));
        ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
    }

    void startShard()
    {
        shard = std::make_unique<shard::TestShard>(keys);
        server = shard.get();
        ASSERT_TRUE(shard->listen());
        shard::Scenario scenario;
        makeScenario(scenario);
        if (HasFatalFailure()) return;
        shard->start(scenario);
    }

    // What the shard plays (the game key's seed is 0x5EED0003): the demo world's log-in scenario,
    // unless a test plays its own.
    virtual void makeScenario(shard::Scenario& scenario) { demoWorldLogInScenario(0x5EED0003, scenario, standX, standY); }

    // The client in the demo world, every message counted, once the fill's dog is known and the
    // player stands.
    void startGame()
    {
        startShard();
        if (HasFatalFailure()) return;
        ClientOptions options;
        std::string why;
        ASSERT_TRUE(parseClientOptions(clientkit::demoClientArguments(dataDir.empty() ? testkit::demoInstallDir() : dataDir,
                                                                      standX, standY, shard->port()),
                                       options, why))
            << why;
        std::vector<uint8_t> all;
        for (int id = 0; id < 256; ++id) all.push_back(static_cast<uint8_t>(id));
        startClient(options, all, 0);
        if (HasFatalFailure()) return;
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while (!clientkit::demoWorldReady() && std::chrono::steady_clock::now() < deadline) networkPass();
        ASSERT_TRUE(theApp().worldEntered()) << shard->failure();
        ASSERT_NE(CObjectManager::player, nullptr);
    }

    void endGame()
    {
        stopClient();
        ASSERT_TRUE(shard->wait(20000)) << shard->failure();
    }

    // The zq program itself against the shard (started first) with the game key 0x5EED0003, the
    // player at (x, y, 0), a config folder of its own holding the test's zq.cfg, and the input
    // script `script`; it is given 60 s.
    testkit::ProcessResult runZq(const std::string& script, int x, int y)
    {
        testkit::TempDir dir("zqprogram");
        const std::string config = dir.file("config"), scriptFile = dir.file("script.txt");
        std::filesystem::create_directories(config);
        EXPECT_TRUE(testkit::writeTextFile(config + "/zq.cfg", testkit::readTextFile(testkit::configDir() + "/zq.cfg")));
        EXPECT_TRUE(testkit::writeTextFile(scriptFile, script));
        return testkit::runProcess({ZQ_BINARY, "--headless", "--data", testkit::demoInstallDir(), "--config", config,
                                    "--world", std::to_string(x) + "," + std::to_string(y) + ",0", "--game-server",
                                    "127.0.0.1:" + std::to_string(shard->port()), "--game-key", "0x5EED0003",
                                    "--input-script", scriptFile},
                                   {}, 60000);
    }
    // The session's report log, and its error lines.
    static std::string sessionLog() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }
    static std::vector<std::string> errorLines(const std::string& log)
    {
        std::vector<std::string> out;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("ZQReport::error", 0) == 0) out.push_back(line);
        return out;
    }

    // The client still talks with the server: a ping it sends is echoed and handled.
    bool answers()
    {
        CClientSock* sock = currentConnection();
        if (!sock) return false;
        const int before = g_counts[0x73];
        PacketStorage<kPingLength> ping;
        BuildPing(ping, 7);
        sock->SendPacket(ping);
        const auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while (g_counts[0x73] == before && std::chrono::steady_clock::now() < deadline) {
            networkStalled = false;
            networkPass();
        }
        return g_counts[0x73] > before;
    }

    // The client messages of the id the shard read, in order.
    std::vector<shard::Bytes> receivedOf(uint8_t id) const
    {
        std::vector<shard::Bytes> out;
        for (const shard::Bytes& m : shard->received())
            if (!m.empty() && m[0] == id) out.push_back(m);
        return out;
    }
};

// The demo world with the client's main loop running, as a player's client runs: whole frames on
// the manual clock.
class DemoWorldLoopTest : public DemoWorldTest {
public:
    // The client in the demo world with its main loop, its first frame drawn.
    void enterWorld()
    {
        startGame();
        if (HasFatalFailure()) return;
        m_loop.emplace(theApp());
        m_loop->begin();
        frame();
    }
    // One pass of the main loop that runs the whole frame step.
    void frame()
    {
        m_loop->begin();
        clock.advance(80);
        EXPECT_TRUE(m_loop->pass());
    }

private:
    std::optional<MainLoop> m_loop;
};

}  // namespace shardclient
