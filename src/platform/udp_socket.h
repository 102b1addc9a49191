// A UDP datagram socket for the shard ping and its test responder: IPv4, close-on-exec and
// non-blocking from the start, so that no call on it ever waits; sends and receives name the peer's
// address and port (host byte order).
#pragma once

#include "platform/tcp_socket.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();  // closes an open handle
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Makes a new socket (closing any open one); false when none can be made (see lastError).
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Binds to address:port (0 and 0: any address, a free port; see localPort). False on failure.
    bool bind(uint32_t address, uint16_t port);
    uint16_t localPort() const;

    // One datagram to address:port. WouldBlock when the system's queue is full.
    IoResult sendTo(uint32_t address, uint16_t port, const void* data, size_t length);
    // One waiting datagram (cut to `capacity` bytes), with its sender; WouldBlock when none waits.
    IoResult receiveFrom(void* buffer, size_t capacity, uint32_t& fromAddress, uint16_t& fromPort);

    // Waits at most timeoutMs for a datagram (0: no wait); for the test responder's thread, never
    // for the client's main thread.
    bool waitReadable(uint32_t timeoutMs) const;

    // The system error number of the last failed call (0 when none).
    int lastError() const { return m_lastError; }

private:
    int m_fd = -1;
    int m_lastError = 0;
};

}  // namespace platform
