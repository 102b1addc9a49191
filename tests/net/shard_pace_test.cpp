// The test shard's pace beside the client it serves: the whole-client tests' network passes wait
// until the shard has read and answered everything the client wrote (answeredAll), and a world
// that keeps time takes its turns at fixed times of the shard's clock, whatever the client sends.
// Both hold however slowly the shard's thread runs beside the client's, as on a busy machine.
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net_test_util.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "shard/test_shard.h"
#include "shard/world_session.h"
#include "support/hang_guard.h"
#include "test_hooks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using nettest::Bytes;

namespace {

std::vector<Bytes> g_handled;
void record(const PacketView& m) { g_handled.emplace_back(m.data, m.data + m.length); }

// Whether the condition comes true within a guard against a hang, polling the client meanwhile.
bool comes(const std::function<bool()>& condition)
{
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollCurrentConnection();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ShardPace : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        keys = nettest::installTestKeys(21, 64);
        g_handled.clear();
        for (uint8_t id : {0x55, 0x73}) setPacketHandler(id, record);
    }
    void TearDown() override { platform::shutdown(); }

    // The client's game connection to the shard, its messages enciphered as the game stream, once
    // the shard has taken it (a connection it has not taken yet has nothing for it to answer).
    CClientSock* connect(shard::TestShard& server)
    {
        auto* sock = new CClientSock();
        replaceCurrentConnection(sock);
        EXPECT_TRUE(nettest::connectNow(*sock, server.port()));
        sock->setGameServerFlag(true);
        sock->setGameStreamFlag(true);
        EXPECT_TRUE(comes([&] {
            const std::vector<std::string> told = server.transcript();
            return std::find(told.begin(), told.end(), "game stream") != told.end();
        })) << server.failure();
        return sock;
    }
    static void sendStep(CClientSock& sock, uint8_t sequence)
    {
        PacketStorage<kMoveRequestLength> step;
        BuildMoveRequest(step, 2, sequence, 0x01020304u);
        ASSERT_TRUE(sock.SendPacket(step));
        pollCurrentConnection();  // written to the socket
        ASSERT_EQ(sock.pendingCount(), 0u);
    }
    static shard::Scenario connection()
    {
        shard::Scenario scenario;
        std::string error;
        EXPECT_TRUE(shard::parseScenario("accept\nseed\ngame\n", scenario, error)) << error;
        return scenario;
    }

    nettest::ScopedHooks hooks;
    datagen::KeyFileValues keys;
};

// The shard reads a step request and holds its answer until the test lets it go: all that while
// the client's message is not answered; once it holds, the answer is written; a message the shard
// passes over (waiting for the close) holds it again once read.
TEST_F(ShardPace, AnsweredAllHoldsOnceTheShardHasReadAndAnsweredWhatTheClientWrote)
{
    shard::TestShard server(keys);
    ASSERT_TRUE(server.listen());
    std::atomic<bool> reading{false}, release{false};
    shard::Scenario scenario = connection();
    shard::Step talk;
    talk.kind = shard::Step::Converse;
    talk.converse = [&](const Bytes&, bool& done) {
        reading = true;
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
        while (!release && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
        return std::vector<Bytes>{{0x55}};
    };
    scenario.steps.push_back(talk);
    shard::Step close;
    close.kind = shard::Step::WaitClose;
    scenario.steps.push_back(close);
    server.start(scenario);

    CClientSock* sock = connect(server);
    ASSERT_TRUE(sock->isConnected());
    sendStep(*sock, 0);
    EXPECT_FALSE(server.answeredAll(sock->handle())) << "written, not answered yet";
    ASSERT_TRUE(comes([&] { return reading.load(); })) << server.failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(server.answeredAll(sock->handle())) << "read, its answer held";
    release = true;
    ASSERT_TRUE(comes([&] { return server.answeredAll(sock->handle()); })) << server.failure();
    EXPECT_EQ(server.messagesSent(), 1) << "the answer is written before the message counts as answered";
    ASSERT_TRUE(comes([] { return !g_handled.empty(); }));
    EXPECT_EQ(g_handled, std::vector<Bytes>{Bytes{0x55}});

    sendStep(*sock, 1);
    EXPECT_TRUE(comes([&] { return server.answeredAll(sock->handle()); })) << "passed over once read";
    sock->Close();
    EXPECT_TRUE(server.answeredAll(sock->handle())) << "no connection, nothing to wait for";
    EXPECT_TRUE(server.wait(5000)) << server.failure();
    EXPECT_EQ(server.received().size(), 1u) << "the second is passed over, not framed";
}

// The world's turns on the shard's manual clock: one is due every 100 ms from the play's start.
// A client message read just before a turn is due does not put the turn off: with the clock
// standing at the turn's time, the turn comes.
TEST_F(ShardPace, AWorldThatKeepsTimeTakesItsTurnWhenDueWhateverTheClientSent)
{
    platform::ManualClock clock{0};
    shard::TestShard server(keys);
    server.setClock(&clock);
    ASSERT_TRUE(server.listen());
    std::mutex mutex;
    std::vector<uint64_t> turns;
    auto turnAt = [&](uint64_t t) {
        std::lock_guard<std::mutex> lock(mutex);
        return !turns.empty() && turns.back() >= t;
    };
    shard::Scenario scenario = connection();
    shard::Step play;
    play.kind = shard::Step::Play;
    play.timeoutMs = shard::kWaitForever;
    play.world = [&](const std::vector<Bytes>&) {
        auto world = std::make_unique<shard::WorldSession>(shard::WorldState{});
        world->keepTime([&](shard::WorldSession&, uint64_t now) {
            std::lock_guard<std::mutex> lock(mutex);
            turns.push_back(now);
        });
        world->answer(0x02, [](shard::WorldSession& session, const Bytes&) { session.send({0x55}); });
        return world;
    };
    scenario.steps.push_back(play);
    server.start(scenario);

    CClientSock* sock = connect(server);
    ASSERT_TRUE(sock->isConnected());
    ASSERT_TRUE(comes([&] { return turnAt(0); })) << "the first turn at once: " << server.failure();
    clock.set(150);
    ASSERT_TRUE(comes([&] { return turnAt(150); })) << "the turn due at 100";
    // A step request at 190, answered there.
    clock.set(190);
    sendStep(*sock, 0);
    ASSERT_TRUE(comes([&] { return server.answeredAll(sock->handle()) && !g_handled.empty(); })) << server.failure();
    clock.set(200);
    EXPECT_TRUE(comes([&] { return turnAt(200); })) << "the turn due at 200 comes at 200";
    sock->Close();
    EXPECT_TRUE(server.wait(5000)) << server.failure();
}

}  // namespace
