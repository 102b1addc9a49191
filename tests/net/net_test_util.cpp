/*
 * Shared steps for the network tests: converting hex text, installing generated key material,
 * filling a server list and driving the client from the test's own thread. The generator's key
 * values are copied into the client's type and installed, and the same values go back to the
 * caller, so a test shard can be built from matching keys. Both waits poll until their condition
 * settles or a hang guard's deadline passes.
 */
#include "net_test_util.h"

#include "net/client_sock.h"
#include "platform/events.h"
#include "platform/tcp_socket.h"
#include "shard/test_shard.h"
#include "support/hang_guard.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace nettest {

Bytes hex(const std::string& text)
{
    Bytes out;
    EXPECT_TRUE(shard::parseHex(text, out)) << text;
    return out;
}

std::string hexOf(const Bytes& bytes) { return shard::hexString(bytes.data(), bytes.size()); }

NetKeyMaterial toClientKeys(const datagen::KeyFileValues& v)
{
    NetKeyMaterial m;
    // Each size comes from the destination array, so the generator's array must be at least as
    // large.
    std::memcpy(m.keys, v.keys, sizeof m.keys);
    std::memcpy(m.firstIv, v.firstIv, sizeof m.firstIv);
    std::memcpy(m.secondIv, v.secondIv, sizeof m.secondIv);
    std::memcpy(m.masks, v.masks, sizeof m.masks);
    std::memcpy(m.steps, v.steps, sizeof m.steps);
    m.firstKey = v.firstKey;
    m.bytesPerKey = v.bytesPerKey;
    m.keyStep = v.keyStep;
    m.keyCount = v.keyCount;
    m.leadIn = v.leadIn;
    return m;
}

datagen::KeyFileValues installTestKeys(uint32_t seed, uint32_t bytesPerKey)
{
    datagen::KeyFileValues v = datagen::makeKeyFileValues(seed, bytesPerKey);
    NetKeys::install(toClientKeys(v));
    return v;
}

LoginServerEntry loopbackServer(uint16_t port)
{
    LoginServerEntry e;
    e.numeric = true;
    e.address = platform::kLoopbackAddress;
    e.port = port;
    return e;
}

void setServerList(LoginServerList& list, const std::vector<LoginServerEntry>& entries)
{
    list.clear();
    // count is both the next free index and the running total; with no entries, current stays as
    // clear() left it.
    for (const LoginServerEntry& e : entries) list.entries[list.count++] = e;
    if (list.count > 0) list.current = 0;
}

bool connectNow(CClientSock& sock, uint16_t port, uint32_t timeoutMs)
{
    if (!sock.Connect(platform::kLoopbackAddress, port)) return false;
    auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
    while (sock.connectPending() && std::chrono::steady_clock::now() < deadline) {
        sock.Poll();
        std::this_thread::yield();
    }
    return sock.isConnected();
}

bool pumpNetwork(const std::function<bool()>& done, int timeoutMs)
{
    auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
    // The condition is tested before the clock, so one that already holds succeeds even past the
    // deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollCurrentConnection();
        platform::waitForEvents(50);
    }
    return true;
}

}  // namespace nettest
