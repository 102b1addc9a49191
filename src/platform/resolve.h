// Host name look-up for IPv4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The IPv4 addresses of a host name (host order, first number of a.b.c.d in the top byte), in the
// order the resolver gives them; empty when the name cannot be resolved.
std::vector<uint32_t> resolveIPv4(const std::string& host);

}  // namespace platform
