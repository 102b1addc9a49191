// The shard ping responder: a UDP socket on loopback that echoes every probe to its sender on a
// thread of its own, counting what it answered; it can echo only the first four bytes (the part
// the client reads).
#pragma once

#include "platform/udp_socket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace shard {

class PingResponder {
public:
    enum class Mode { Echo, FirstFourBytes };

    PingResponder() = default;
    ~PingResponder();
    PingResponder(const PingResponder&) = delete;
    PingResponder& operator=(const PingResponder&) = delete;

    // Binds address:port (port 0: a free one) and starts answering.
    bool start(uint32_t address, uint16_t port, Mode mode = Mode::Echo);
    void stop();
    uint16_t port() const { return m_port; }

    // The probes answered so far, and a wait until at least n were (timeoutMs guards against a hang
    // and is scaled by the machine's factor, support/hang_guard.h).
    int answered() const;
    bool waitForAnswered(int n, uint32_t timeoutMs) const;

private:
    void run();

    platform::UdpSocket m_socket;
    uint16_t m_port = 0;
    Mode m_mode = Mode::Echo;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_answered = 0;
};

}  // namespace shard
