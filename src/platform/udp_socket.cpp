/*
 * Sends and receives single IPv4 datagrams on one non-blocking descriptor. Calls on a closed
 * socket fail at once without touching m_lastError. System failures in open, bind and the
 * transfers store errno there, and the transfers then sort it into WouldBlock or Error. Only
 * waitReadable may sleep, so a receiver pairs it with receiveFrom.
 */
#include "platform/udp_socket.h"

#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using detail::makeAddress;

bool transient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOBUFS; }

}  // namespace

UdpSocket::~UdpSocket() { close(); }

bool UdpSocket::open()
{
    close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_lastError = m_fd >= 0 ? 0 : errno;
    return m_fd >= 0;
}

void UdpSocket::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool UdpSocket::bind(uint32_t address, uint16_t port)
{
    if (m_fd < 0) return false;
    sockaddr_in sa = makeAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
    m_lastError = errno;
    return false;
}

uint16_t UdpSocket::localPort() const
{
    // After a bind to port 0 this is how the port the system picked is learned; 0 means closed or
    // unknown.
    if (m_fd < 0) return 0;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

IoResult UdpSocket::sendTo(uint32_t address, uint16_t port, const void* data, size_t length)
{
    if (m_fd < 0) return {IoStatus::Error, 0};
    sockaddr_in sa = makeAddress(address, port);
    ssize_t n = ::sendto(m_fd, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n >= 0) return {IoStatus::Ok, static_cast<size_t>(n)};
    // Kept for WouldBlock too, so a non-zero lastError() alone does not mean that the socket is
    // broken.
    m_lastError = errno;
    return {transient(errno) ? IoStatus::WouldBlock : IoStatus::Error, 0};
}

IoResult UdpSocket::receiveFrom(void* buffer, size_t capacity, uint32_t& fromAddress, uint16_t& fromPort)
{
    // Cleared first, so the sender reads as 0 whenever the status is not Ok.
    fromAddress = 0;
    fromPort = 0;
    if (m_fd < 0) return {IoStatus::Error, 0};
    for (;;) {
        sockaddr_in sa{};
        // recvfrom overwrites the length, so it is set afresh on each pass.
        socklen_t len = sizeof sa;
        ssize_t n = ::recvfrom(m_fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sa), &len);
        // Zero bytes is an empty datagram and counts as Ok; unlike TCP it does not mean that the
        // peer closed.
        if (n >= 0) {
            fromAddress = ntohl(sa.sin_addr.s_addr);
            fromPort = ntohs(sa.sin_port);
            return {IoStatus::Ok, static_cast<size_t>(n)};
        }
        // A port-unreachable answer to an earlier probe is reported here on Linux; it is no
        // datagram, so the next one is read.
        if (errno == ECONNREFUSED) continue;
        m_lastError = errno;
        return {transient(errno) ? IoStatus::WouldBlock : IoStatus::Error, 0};
    }
}

bool UdpSocket::waitReadable(uint32_t timeoutMs) const
{
    if (m_fd < 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    // An interrupted wait, or an error with no data behind it, also gives false, so false does not
    // prove that the whole time has passed.
    return ::poll(&p, 1, static_cast<int>(timeoutMs)) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace platform
