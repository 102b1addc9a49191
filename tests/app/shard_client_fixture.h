// The fixture of the whole-client tests against the test shard: the client in this process on the
// headless window and the manual clock, started as zq starts (services wired, the start-up table
// run), standing in the local world and connected straight to the shard's game server. Chosen
// messages from the shard are counted on their way to the real handlers, and the network pass waits
// (in real time, for the socket) until every message the shard wrote has been handled and the test
// expects no further answer, so a script replays the same way every run.
#pragma once

#include "app/localworld.h"
#include "app/services.h"
#include "app/winmain.h"
#include "base/lifecycle.h"
#include "base/options.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/system.h"
#include "shard/test_shard.h"
#include "world/model/objectmanager.h"

#include "clientkit/demo_client.h"
#include "clientkit/repeat_rows.h"
#include "support/demo_install.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/test_env.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <span>
#include <string>

namespace shardclient {

// A message as a scenario's "send" line.
inline std::string sendLine(const shard::Bytes& m)
{
    std::string s = "send";
    char b[4];
    for (uint8_t v : m) {
        std::snprintf(b, sizeof b, " %02X", v);
        s += b;
    }
    return s + "\n";
}

// The real handlers of the counted ids (the handlers a row of the repeat table hands its messages to).
inline PacketHandler* const g_real = clientkit::realHandlers();
inline int g_handled = 0;
inline int g_counts[256] = {};
inline void counting(const PacketView& m)
{
    ++g_handled;
    ++g_counts[m.id()];
    if (PacketHandler h = g_real[m.id()]) h(m);
}

class ShardClientTest : public testing::Test {
public:
    platform::ManualClock clock{1'000'000};
    shard::TestShard* server = nullptr;
    bool networkStalled = false;
    // The window system the client runs on: the headless one, or sdl (its dummy driver in tests)
    // for a test of what the desktop's events become.
    platform::BackendKind backend = platform::BackendKind::Headless;

    void SetUp() override
    {
        // After the first launch, so that no intro takes the script's time.
        std::filesystem::create_directories(testkit::configDir());
        std::string shipped = testkit::readTextFile(testkit::demoInstallDir() + "/zq.cfg");
        ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zq.cfg", shipped + "ClientFirstLaunch=no\r\n"));
        platform::InitOptions init;
        init.backend = backend;
        std::string error;
        ASSERT_TRUE(platform::init(init, &error)) << error;
        platform::setClock(&clock);
        g_handled = 0;
        std::fill(std::begin(g_counts), std::end(g_counts), 0);
    }
    void TearDown() override
    {
        services() = Services{};
        clearPacketHandlerOverrides();
        platform::clearInputScript();
        platform::setClock(nullptr);
        platform::shutdown();
    }

    // True while the test still waits for an answer the counts do not show yet.
    virtual bool answerPending() const { return false; }

    // Quiet once the shard has read and answered all the client sent, and the client has handled
    // every answer: however slowly the shard's thread runs, its answers come at the same step.
    bool networkQuiet() const
    {
        CClientSock* sock = currentConnection();
        return sock && sock->isConnected() && sock->pendingCount() == 0 && server->answeredAll(sock->handle()) &&
               g_handled == server->messagesSent() && !answerPending();
    }
    // The network pass: polls until the shard's answers are in, waiting on the socket meanwhile
    // (briefly, as a shard that has read a message but has nothing to answer does not wake it).
    void networkPass()
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        for (;;) {
            pollCurrentConnection();
            // Once a pass has stalled the test has failed: later passes do not wait again.
            if (networkQuiet() || networkStalled) return;
            if (std::chrono::steady_clock::now() >= deadline) {
                networkStalled = true;
                return;
            }
            CClientSock* sock = currentConnection();
            if (sock && sock->handle() >= 0) {
                pollfd p{sock->handle(), POLLIN, 0};
                ::poll(&p, 1, 5);
            }
        }
    }

    // Starts the client with the options, counts the chosen messages, enters the local world and
    // waits until `initial` counted messages (the world as the server describes it) are handled.
    void startClient(const ClientOptions& options, std::span<const uint8_t> counted, int initial)
    {
        clientkit::startClientSteps(options, [this] { networkPass(); });
        // The message handlers are in their table once the start-up has run.
        for (uint8_t id : counted) {
            g_real[id] = packetHandler(id);
            setPacketHandler(id, counting);
        }
        ASSERT_TRUE(EnterLocalWorld(options));
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while (g_handled < initial && std::chrono::steady_clock::now() < deadline) networkPass();
        ASSERT_EQ(g_handled, initial) << server->failure();
    }
    // The steps after the main loop and the shutdown handlers, as zq ends. The process goes on, so
    // the world's objects go first, while the client is still joined, as a world reset lets them go:
    // no object of this run is left in the lists for the next test of the binary.
    static void stopClient() { clientkit::stopClientSteps(); }
};

}  // namespace shardclient
