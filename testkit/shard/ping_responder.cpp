/*
 * Echoes UDP probes from a thread that start launches and stop joins; the thread counts its
 * answers under a mutex and wakes whoever sleeps in waitForAnswered until there are enough.
 */
#include "shard/ping_responder.h"

#include "support/hang_guard.h"

#include <chrono>

namespace shard {

PingResponder::~PingResponder() { stop(); }

bool PingResponder::start(uint32_t address, uint16_t port, Mode mode)
{
    // Joins an earlier run's thread before the socket is opened again; the count of answers
    // carries on.
    stop();
    if (!m_socket.open() || !m_socket.bind(address, port)) return false;
    m_port = m_socket.localPort();
    m_mode = mode;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PingResponder::stop()
{
    // The flag, the join, then the close: the thread looks at the flag about every 50 ms and must
    // be gone before its socket is.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_socket.close();
}

void PingResponder::run()
{
    constexpr uint32_t kWakeMs = 50;  // how soon a stop is noticed
    uint8_t buffer[64];
    while (!m_stop) {
        if (!m_socket.waitReadable(kWakeMs)) continue;
        uint32_t from = 0;
        uint16_t fromPort = 0;
        platform::IoResult got = m_socket.receiveFrom(buffer, sizeof buffer, from, fromPort);
        if (got.status != platform::IoStatus::Ok) continue;
        // With FirstFourBytes a 12-byte probe gets 4 bytes back, a 3-byte one all 3.
        size_t length = m_mode == Mode::FirstFourBytes && got.bytes > 4 ? 4 : got.bytes;
        if (m_socket.sendTo(from, fromPort, buffer, length).status != platform::IoStatus::Ok) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_answered;
        m_changed.notify_all();
    }
}

int PingResponder::answered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answered;
}

bool PingResponder::waitForAnswered(int n, uint32_t timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(testkit::hangGuardMs(timeoutMs)), [&] { return m_answered >= n; });
}

}  // namespace shard
