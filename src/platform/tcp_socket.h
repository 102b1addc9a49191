// TCP sockets for the server connections and the test shard: a client socket with a connect time-out,
// a connect that never waits, zero-wait readiness checks and sends that never raise SIGPIPE; a loopback
// listener; the local IPv4 address. Host names are looked up by host_lookup.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What one readiness check found.
struct SocketReadiness {
    bool readable = false;  // data waits, or the peer closed (a read then returns Closed)
    bool writable = false;  // only looked at when asked for
    bool failed = false;    // the socket is in error (the Winsock "except" set)
};

enum class IoStatus {
    Ok,          // `bytes` were moved
    WouldBlock,  // nothing now; try again later (also an interrupted call)
    Closed,      // the peer closed the connection in order (recv only)
    Error,       // the connection is broken
};

struct IoResult {
    IoStatus status = IoStatus::Error;
    size_t bytes = 0;
};

// Where a connect that does not wait stands.
enum class ConnectStatus {
    Connected,
    Pending,  // in progress: ask again once the socket may have become writable
    Failed,   // refused, unreachable, ...: the socket is of no further use (see lastError)
};

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();  // closes an open handle
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    // Makes a new IPv4 stream socket (closing any open one); false when none can be made.
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    // The descriptor, -1 when closed; for the main loop's wait only.
    int handle() const { return m_fd; }
    void close();

    bool setNoDelay(bool on);
    bool setNonBlocking(bool on);

    // Connects to address:port (address in host byte order). The attempt itself does not block the
    // caller for more than timeoutMs; afterwards the socket's blocking mode is what it was before.
    bool connect(uint32_t address, uint16_t port, uint32_t timeoutMs);

    // A connect that never waits: it starts the attempt (Connected at once on some loopback cases,
    // else Pending), and connectStatus() then reads its outcome without waiting, once the socket
    // is writable. Failures keep the system's error number in lastError().
    ConnectStatus startConnect(uint32_t address, uint16_t port);
    ConnectStatus connectStatus();
    bool setReuseAddress(bool on);
    // The system error number of the last failed connect (0 when none), and a text for it.
    int lastError() const { return m_lastError; }
    static std::string errorText(int error);

    // A readiness check that waits at most timeoutMs (0: no wait at all).
    SocketReadiness poll(bool wantWrite, uint32_t timeoutMs = 0) const;

    IoResult recv(void* buffer, size_t length);
    // One send; never raises SIGPIPE.
    IoResult send(const void* data, size_t length);
    // Sends every byte, waiting for the socket when it is full, for at most timeoutMs in all.
    bool sendAll(const void* data, size_t length, uint32_t timeoutMs);

    // The local and the peer address of a connected socket (host byte order); 0 when unknown.
    uint32_t localAddress() const;
    uint16_t localPort() const;
    uint32_t peerAddress() const;
    uint16_t peerPort() const;

private:
    friend class TcpListener;
    explicit TcpSocket(int fd) : m_fd(fd) {}
    int m_fd = -1;
    int m_lastError = 0;
};

// A listening socket on 127.0.0.1 (tests and the test shard).
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on the loopback address; port 0 picks a free port (see port()). `backlog` is the
    // queue of connections not yet accepted (a full one leaves further connects pending).
    bool listen(uint16_t port = 0, int backlog = 8);
    uint16_t port() const { return m_port; }
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Waits up to timeoutMs for a connection; the accepted socket is blocking. Null on time-out.
    std::unique_ptr<TcpSocket> accept(uint32_t timeoutMs);

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// This host's IPv4 address (host byte order) from its network interfaces: the first one that is up
// and not the loopback, else the loopback's, 0 when there is none. Read once per process, without
// the resolver (see host_lookup.h for names).
uint32_t localIPv4Address();

// 127.0.0.1 in host byte order.
constexpr uint32_t kLoopbackAddress = 0x7F000001u;

// The links whose sockets the main loop's wait (waitForEvents) watches: one socket each.
enum class WaitSlot { GameConnection, TranslationLink };
constexpr size_t kWaitSlots = 2;
// The main loop's wait also ends when the link's socket becomes readable (or writable, when asked
// for); a handle of -1 removes it.
void setWaitSocket(WaitSlot slot, int handle, bool wantWrite);

}  // namespace platform
