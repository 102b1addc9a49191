/*
 * Wraps an IPv4 TCP descriptor that has one owner at a time, and a loopback listener that produces
 * such sockets. A connection is made either by connect(), which waits up to a timeout, or by
 * startConnect(), followed by calls to connectStatus() until it is no longer pending. Timed waits
 * go through pollOne(), which holds to one deadline on the steady clock. A descriptor of -1 means
 * closed, and operations on it report failure or zeros. Only open() and the stepwise connect
 * record an error number; connect() and the transfers do not.
 */
#include "platform/tcp_socket.h"

#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using detail::makeAddress;

bool isNonBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

bool setFdNonBlocking(int fd, bool on)
{
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    // Changes the one bit and writes the other status flags back as they were.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

uint64_t nowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// poll() on one descriptor, retried when a signal interrupts it; the revents, or -1 on error.
int pollOne(int fd, short events, uint32_t timeoutMs)
{
    // Fixed once, so repeated signals cannot stretch the wait: interrupted after 30 of 100 ms, the
    // next poll() gets 70. Once the deadline has passed, one last poll() with 0 still picks up a
    // ready descriptor.
    uint64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(timeoutMs));
        if (r > 0) return p.revents;
        if (r == 0) return 0;
        if (errno != EINTR) return -1;
        uint64_t now = nowMs();
        timeoutMs = now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
    }
}

}  // namespace

TcpSocket::~TcpSocket() { close(); }

// The source gives up its descriptor; otherwise its destructor would close the one now owned here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : m_fd(other.m_fd), m_lastError(other.m_lastError) { other.m_fd = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_lastError = other.m_lastError;
        other.m_fd = -1;
    }
    return *this;
}

bool TcpSocket::open()
{
    // Reopening drops an earlier connection first, so its descriptor does not leak. SOCK_CLOEXEC
    // keeps the new one out of programs started by exec.
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_lastError = m_fd >= 0 ? 0 : errno;
    return m_fd >= 0;
}

void TcpSocket::close()
{
    if (m_fd >= 0) ::close(m_fd);
    // Makes a second close() harmless; the system may by then have given the same number to
    // another file.
    m_fd = -1;
}

bool TcpSocket::setNoDelay(bool on)
{
    int v = on ? 1 : 0;
    return m_fd >= 0 && ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) == 0;
}

bool TcpSocket::setNonBlocking(bool on) { return m_fd >= 0 && setFdNonBlocking(m_fd, on); }

bool TcpSocket::connect(uint32_t address, uint16_t port, uint32_t timeoutMs)
{
    if (m_fd < 0) return false;
    // The socket is made non-blocking for the attempt, since a blocking connect would wait as long
    // as the kernel likes and ignore timeoutMs. The caller's mode is put back at the end, on
    // success and failure alike. A false result leaves the descriptor open.
    bool wasNonBlocking = isNonBlocking(m_fd);
    if (!wasNonBlocking && !setFdNonBlocking(m_fd, true)) return false;
    sockaddr_in sa = makeAddress(address, port);
    bool ok = false;
    int r = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (r == 0) {
        ok = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        int revents = pollOne(m_fd, POLLOUT, timeoutMs);
        if (revents > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            // A refused connection makes the socket writable too, so only SO_ERROR tells success
            // from failure.
            ok = ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    if (!wasNonBlocking) setFdNonBlocking(m_fd, false);
    return ok;
}

ConnectStatus TcpSocket::startConnect(uint32_t address, uint16_t port)
{
    if (m_fd < 0) return ConnectStatus::Failed;
    // Unlike connect(), this leaves the socket non-blocking, since the attempt outlives the call.
    if (!isNonBlocking(m_fd) && !setFdNonBlocking(m_fd, true)) {
        m_lastError = errno;
        return ConnectStatus::Failed;
    }
    sockaddr_in sa = makeAddress(address, port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return ConnectStatus::Connected;
    // An interrupted connect goes on in the background, as one in progress does.
    if (errno == EINPROGRESS || errno == EALREADY || errno == EINTR) return ConnectStatus::Pending;
    if (errno == EISCONN) return ConnectStatus::Connected;
    m_lastError = errno;
    return ConnectStatus::Failed;
}

ConnectStatus TcpSocket::connectStatus()
{
    if (m_fd < 0) return ConnectStatus::Failed;
    // The zero timeout means the call does not wait, so an event loop can repeat it.
    int revents = pollOne(m_fd, POLLOUT, 0);
    if (revents == 0) return ConnectStatus::Pending;
    int err = 0;
    socklen_t len = sizeof err;
    if (revents < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
        m_lastError = errno;
        return ConnectStatus::Failed;
    }
    if (err != 0) {
        // Kept here because reading SO_ERROR clears it: asking the socket again would not give the
        // reason.
        m_lastError = err;
        return ConnectStatus::Failed;
    }
    // Writable without an error can still mean "not yet" on a few systems: ask the peer's name.
    sockaddr_in peer{};
    socklen_t peerLen = sizeof peer;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0) return ConnectStatus::Connected;
    if (errno == ENOTCONN) return ConnectStatus::Pending;
    m_lastError = errno;
    return ConnectStatus::Failed;
}

bool TcpSocket::setReuseAddress(bool on)
{
    int v = on ? 1 : 0;
    return m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) == 0;
}

std::string TcpSocket::errorText(int error) { return error == 0 ? std::string("no error") : std::strerror(error); }

SocketReadiness TcpSocket::poll(bool wantWrite, uint32_t timeoutMs) const
{
    SocketReadiness out;
    if (m_fd < 0) {
        out.failed = true;
        return out;
    }
    short events = static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0));
    int revents = pollOne(m_fd, events, timeoutMs);
    if (revents < 0) {
        out.failed = true;
        return out;
    }
    // A hang-up counts as readable, so that the caller goes on to recv(), takes what is left and
    // then gets Closed. Readable and failed can both be set.
    out.readable = (revents & (POLLIN | POLLHUP)) != 0;
    out.writable = wantWrite && (revents & POLLOUT) != 0;
    out.failed = (revents & (POLLERR | POLLNVAL)) != 0;
    return out;
}

IoResult TcpSocket::recv(void* buffer, size_t length)
{
    if (m_fd < 0) return {IoStatus::Error, 0};
    // Must be answered before the call: recv() with no room returns 0, which would be taken for
    // the peer's close.
    if (length == 0) return {IoStatus::Ok, 0};
    ssize_t n = ::recv(m_fd, buffer, length, 0);
    if (n > 0) return {IoStatus::Ok, static_cast<size_t>(n)};
    if (n == 0) return {IoStatus::Closed, 0};
    // An interrupted call also reports WouldBlock; nothing was transferred, so the caller simply
    // tries again later.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {IoStatus::WouldBlock, 0};
    return {IoStatus::Error, 0};
}

IoResult TcpSocket::send(const void* data, size_t length)
{
    if (m_fd < 0) return {IoStatus::Error, 0};
    if (length == 0) return {IoStatus::Ok, 0};
    // MSG_NOSIGNAL turns a write to a closed connection into an error return even where SIGPIPE is
    // not ignored.
    ssize_t n = ::send(m_fd, data, length, MSG_NOSIGNAL);
    // The count may be less than length; sendAll() is the method that carries on with the rest.
    if (n >= 0) return {IoStatus::Ok, static_cast<size_t>(n)};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {IoStatus::WouldBlock, 0};
    return {IoStatus::Error, 0};
}

// Repeats send() until everything is handed to the kernel: of 1000 bytes, a first pass may take
// 600 and the next the other 400. False can mean that part of the data has already gone out, and
// how much is not reported.
bool TcpSocket::sendAll(const void* data, size_t length, uint32_t timeoutMs)
{
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t deadline = nowMs() + timeoutMs;
    while (length > 0) {
        IoResult r = send(p, length);
        if (r.status == IoStatus::Error) return false;
        if (r.status == IoStatus::Ok) {
            p += r.bytes;
            length -= r.bytes;
            continue;
        }
        // The deadline covers the whole transfer and is checked only when send() could take
        // nothing, so progress is not cut short by it.
        uint64_t now = nowMs();
        if (now >= deadline) return false;
        int revents = pollOne(m_fd, POLLOUT, static_cast<uint32_t>(deadline - now));
        if (revents < 0 || (revents & (POLLERR | POLLNVAL))) return false;
    }
    return true;
}

namespace {
// The local or the peer end of a socket, in host byte order; zeros when unknown.
void endpoint(int fd, bool peer, uint32_t& address, uint16_t& port)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Zeroed before any early return, because the callers pass uninitialised variables and return
    // them unchecked.
    address = 0;
    port = 0;
    if (fd < 0) return;
    int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len)
                 : ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    if (r != 0) return;
    address = ntohl(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
}
}  // namespace

uint32_t TcpSocket::localAddress() const
{
    uint32_t a;
    uint16_t p;
    endpoint(m_fd, false, a, p);
    return a;
}

uint16_t TcpSocket::localPort() const
{
    uint32_t a;
    uint16_t p;
    endpoint(m_fd, false, a, p);
    return p;
}

uint32_t TcpSocket::peerAddress() const
{
    uint32_t a;
    uint16_t p;
    endpoint(m_fd, true, a, p);
    return a;
}

uint16_t TcpSocket::peerPort() const
{
    uint32_t a;
    uint16_t p;
    endpoint(m_fd, true, a, p);
    return p;
}

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(uint16_t port, int backlog)
{
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Bound to the loopback address, so only programs on this machine can connect.
    sockaddr_in sa = makeAddress(kLoopbackAddress, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_fd, backlog) != 0) {
        close();
        return false;
    }
    socklen_t len = sizeof sa;
    // Asks for the port really bound: with port 0 the system picks a free one, and m_port then
    // holds that choice.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close();
        return false;
    }
    m_port = ntohs(sa.sin_port);
    return true;
}

void TcpListener::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

std::unique_ptr<TcpSocket> TcpListener::accept(uint32_t timeoutMs)
{
    if (m_fd < 0) return nullptr;
    // A timeout and an error both give a null pointer. An accepted socket starts out blocking,
    // since Linux does not pass that mode on from the listener.
    int revents = pollOne(m_fd, POLLIN, timeoutMs);
    if (revents <= 0) return nullptr;
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::unique_ptr<TcpSocket>(new TcpSocket(fd));
}

// The first call settles the answer for the life of the process, even when threads race to it; a
// later change of network is not noticed. Zero means that no interface gave an address.
uint32_t localIPv4Address()
{
    // Read once: the interfaces, not the resolver, so that it never waits for a name server.
    static const uint32_t address = [] {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0) return 0u;
        uint32_t loopback = 0, other = 0;
        for (ifaddrs* i = list; i && !other; i = i->ifa_next) {
            // An interface may have no address at all, so the pointer is tested before its family
            // is read.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
            uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            if (a == 0) continue;
            if (i->ifa_flags & IFF_LOOPBACK) {
                if (!loopback) loopback = a;
            } else {
                other = a;
            }
        }
        ::freeifaddrs(list);
        // The first non-loopback address wins and ends the loop; loopback serves only when there
        // is no other.
        return other ? other : loopback;
    }();
    return address;
}

}  // namespace platform
