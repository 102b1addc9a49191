// A test shard on loopback that takes what the client sends: the client's current connection is
// connected to it, and the messages the scenario expects are read back deciphered.
#pragma once

#include "datagen/keyfile_writer.h"
#include "net/client_sock.h"
#include "net/key_material.h"
#include "platform/tcp_socket.h"
#include "shard/test_shard.h"
#include "support/hang_guard.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gumptest {

class ShardLink {
public:
    // Starts a shard that expects these client message ids in order (keep-alives are skipped) and
    // connects the current connection to it; keyFile is where the key file is written.
    ::testing::AssertionResult start(const std::vector<uint8_t>& expected, const std::string& keyFile)
    {
        std::vector<shard::Step> steps;
        for (uint8_t id : expected) steps.push_back(expect(id));
        return start(std::move(steps), keyFile);
    }
    static shard::Step expect(uint8_t id)
    {
        shard::Step s;
        s.kind = shard::Step::Expect;
        s.id = id;
        return s;
    }
    static shard::Step send(shard::Bytes message)
    {
        shard::Step s;
        s.kind = shard::Step::Send;
        s.bytes = std::move(message);
        return s;
    }
    // The same with the steps that follow the log-in.
    ::testing::AssertionResult start(std::vector<shard::Step> steps, const std::string& keyFile)
    {
        datagen::KeyFileValues keys = datagen::makeKeyFileValues(11, 64);
        if (!datagen::writeKeyFile(keyFile, keys) || NetKeys::loadFile(keyFile) != KeyFileStatus::Loaded)
            return ::testing::AssertionFailure() << "no key file";
        m_shard = std::make_unique<shard::TestShard>(keys);
        if (!m_shard->listen()) return ::testing::AssertionFailure() << "cannot listen";
        shard::Scenario scenario;
        std::string error;
        if (!shard::parseScenario("accept\nseed\nlogin\n", scenario, error)) return ::testing::AssertionFailure() << error;
        scenario.steps.insert(scenario.steps.end(), steps.begin(), steps.end());
        m_shard->start(scenario);
        auto* sock = new CClientSock();
        replaceCurrentConnection(sock);
        if (!sock->Connect(platform::kLoopbackAddress, m_shard->port())) return ::testing::AssertionFailure() << "connect";
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while (sock->connectPending() && std::chrono::steady_clock::now() < deadline) {
            sock->Poll();
            std::this_thread::yield();
        }
        if (!sock->isConnected()) return ::testing::AssertionFailure() << "not connected";
        return ::testing::AssertionSuccess();
    }
    // Runs the client's network passes until done() (true) or 10 seconds pass.
    static bool pollUntil(const std::function<bool()>& done)
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pollCurrentConnection();
            std::this_thread::yield();
        }
        return true;
    }
    // Sends what the client queued until the shard read all it expected; the messages it read.
    std::vector<shard::Bytes> finish()
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while (std::chrono::steady_clock::now() < deadline) {
            pollCurrentConnection();
            if (m_shard->wait(5) || !m_shard->failure().empty()) break;
        }
        EXPECT_TRUE(m_shard->succeeded()) << m_shard->failure();
        std::vector<shard::Bytes> out;
        for (const shard::Bytes& m : m_shard->received())
            if (!m.empty() && m[0] != 0x73) out.push_back(m);
        return out;
    }

private:
    std::unique_ptr<shard::TestShard> m_shard;
};

inline std::string hexOf(const shard::Bytes& b) { return shard::hexString(b.data(), b.size()); }

}  // namespace gumptest
