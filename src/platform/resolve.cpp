/*
 * Asks the system resolver for a host's IPv4 addresses and returns them as integers without
 * duplicates; the caller blocks until it answers.
 */
#include "platform/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

std::vector<uint32_t> resolveIPv4(const std::string& host)
{
    std::vector<uint32_t> out;
    if (host.empty()) return out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing an address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        uint32_t addr = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        bool seen = false;
        for (uint32_t x : out) seen = seen || x == addr;
        if (!seen) out.push_back(addr);
    }
    ::freeaddrinfo(list);
    return out;
}

}  // namespace platform
