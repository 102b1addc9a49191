// A recording connection for tests: the client's own connection (CClientSock, the current one)
// connected over loopback to a listener that keeps every byte the client sends. The game-server
// flag is set and the game stream is off, so messages arrive as they were built; they are framed
// by the message-length table.
#pragma once

#include "../net/net_test_util.h"
#include "net/client_sock.h"
#include "net/packet_lengths.h"
#include "platform/tcp_socket.h"
#include "support/hang_guard.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

class RecordingConnection {
public:
    using Bytes = std::vector<uint8_t>;

    // True when the client's connection is up and its seed was read.
    bool open()
    {
        nettest::installTestKeys(3, 64);
        if (!m_listener.listen()) return false;
        m_sock = new CClientSock();
        replaceCurrentConnection(m_sock);
        if (!m_sock->Connect(platform::kLoopbackAddress, m_listener.port())) return false;
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
        while (m_sock->connectPending() && std::chrono::steady_clock::now() < deadline) {
            m_sock->Poll();
            std::this_thread::yield();
        }
        if (!m_sock->isConnected()) return false;
        m_peer = m_listener.accept(testkit::hangGuardMs(5000u));
        if (!m_peer) return false;
        m_sock->setGameServerFlag(true);
        Bytes seed = read(4);
        return seed.size() == 4;
    }

    // The messages sent since the last call, each whole.
    std::vector<Bytes> take()
    {
        while (m_sock && m_sock->pendingCount()) m_sock->Flush();
        std::vector<Bytes> out;
        for (;;) {
            Bytes head = read(1, m_buffered.empty() ? 200 : 2000);
            if (head.empty()) break;
            uint8_t id = head[0];
            uint32_t length = packetLength(id);
            Bytes m = head;
            if (length == kVariablePacketLength) {
                Bytes size = read(2, 2000);
                if (size.size() < 2) break;
                m.insert(m.end(), size.begin(), size.end());
                length = (static_cast<uint32_t>(size[0]) << 8) | size[1];
            }
            if (length < m.size()) break;
            Bytes rest = read(length - m.size(), 2000);
            m.insert(m.end(), rest.begin(), rest.end());
            out.push_back(m);
        }
        return out;
    }

private:
    Bytes read(size_t n, uint32_t timeoutMs = 2000)
    {
        Bytes out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            if (!m_buffered.empty()) {
                size_t k = std::min(n - out.size(), m_buffered.size());
                out.insert(out.end(), m_buffered.begin(), m_buffered.begin() + static_cast<long>(k));
                m_buffered.erase(m_buffered.begin(), m_buffered.begin() + static_cast<long>(k));
                continue;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            if (!m_peer->poll(false, 20).readable) continue;
            uint8_t buffer[4096];
            platform::IoResult r = m_peer->recv(buffer, sizeof buffer);
            if (r.status != platform::IoStatus::Ok || r.bytes == 0) break;
            m_buffered.insert(m_buffered.end(), buffer, buffer + r.bytes);
        }
        return out;
    }

    platform::TcpListener m_listener;
    std::unique_ptr<platform::TcpSocket> m_peer;
    CClientSock* m_sock = nullptr;
    Bytes m_buffered;
};

}  // namespace testkit
