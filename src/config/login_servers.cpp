// Login server addresses: the numeric form "a.b.c.d,port" and host names looked up when used.
#include "base/report.h"
#include "config/config.h"
#include "platform/tcp_socket.h"

#include <cctype>
#include <cstdlib>

namespace {
// Reads 1 to `maxDigits` decimal digits at p; the value, or -1 when there are none.
long digits(const char*& p, int maxDigits)
{
    long v = 0;
    int n = 0;
    while (n < maxDigits && std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n == 0 ? -1 : v;
}

unsigned g_roundRobin = 0;
}  // namespace

bool parseNumericAddress(const char* text, uint32_t& address, uint16_t& port)
{
    if (!text) {
        ZQReport::error("FILE:%s, Function: IsNumericAddress: val == 0.\n", "login_servers.cpp");
        return false;
    }
    const char* p = text;
    uint32_t addr = 0;
    for (int group = 0; group < 4; ++group) {
        long v = digits(p, 3);
        if (v < 0 || v > 255) return false;
        addr = (addr << 8) | static_cast<uint32_t>(v);
        if (*p != (group < 3 ? '.' : ',')) return false;
        ++p;
    }
    long portValue = digits(p, 5);
    if (portValue < 1 || portValue > 65535 || *p != '\0') return false;
    address = addr;
    port = static_cast<uint16_t>(portValue);
    return true;
}

bool IsNumericAddress(const char* text)
{
    uint32_t a;
    uint16_t p;
    return parseNumericAddress(text, a, p);
}

bool ResolveLoginServerName(const char* text, int& a, int& b, int& c, int& d, int& port)
{
    a = b = c = d = port = 0;
    if (!text) return false;
    std::string s(text);
    size_t comma = s.find(',');
    std::string host = s.substr(0, comma);
    long portValue = comma == std::string::npos ? 0 : std::strtol(s.c_str() + comma + 1, nullptr, 10);
    if (portValue < 1 || portValue > 65535) {
        ZQReport::error("ResolveLoginServerName: '%s' has no valid port.\n", text);
        return false;
    }
    std::vector<uint32_t> addresses = platform::resolveHostAll(host);
    if (addresses.empty()) {
        ZQReport::error("ResolveLoginServerName: cannot look up '%s'.\n", host.c_str());
        return false;
    }
    // Several addresses are used in turn, one per look-up.
    if (g_roundRobin >= addresses.size()) g_roundRobin = 0;
    uint32_t addr = addresses[g_roundRobin++];
    a = static_cast<int>(addr >> 24);
    b = static_cast<int>((addr >> 16) & 0xFF);
    c = static_cast<int>((addr >> 8) & 0xFF);
    d = static_cast<int>(addr & 0xFF);
    port = static_cast<int>(portValue);
    return true;
}
