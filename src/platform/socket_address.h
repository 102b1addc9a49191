// The IPv4 socket address of an address and port in host byte order, for the platform's TCP and
// UDP sockets (the only code that includes the socket headers).
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>

namespace platform::detail {

inline sockaddr_in makeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

}  // namespace platform::detail
