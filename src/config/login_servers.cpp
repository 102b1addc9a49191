// Login server addresses: the numeric form "a.b.c.d,port" and host names looked up when used.
#include "base/report.h"
#include "config/config.h"
#include "platform/host_lookup.h"

#include <cctype>
#include <cstdlib>

namespace {
// Reads 1 to `maxDigits` decimal digits at p; the value, or -1 when there are none.
long digits(const char*& p, int maxDigits)
{
    // At most `maxDigits` digits are taken, so v stays small (99999 for five) and cannot overflow.
    // A further digit is left at p for the caller's separator test to refuse.
    long v = 0;
    int n = 0;
    // The cast keeps isdigit defined for bytes above 127, which are negative where char is signed.
    while (n < maxDigits && std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n == 0 ? -1 : v;
}

// Shared by all look-ups, whatever their host, and kept for the life of the process.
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
        // The fourth group must be followed by the comma before the port, the others by a dot.
        if (*p != (group < 3 ? '.' : ',')) return false;
        ++p;
    }
    long portValue = digits(p, 5);
    // Text after the port refuses the address. The outputs are written below, after the last test,
    // so a refused text leaves them unchanged.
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

LoginServerLookup::LoginServerLookup() = default;
LoginServerLookup::~LoginServerLookup() = default;

void LoginServerLookup::reset()
{
    m_lookup.reset();
    m_status = Status::Idle;
}

LoginServerLookup::Status LoginServerLookup::poll(uint32_t& address, uint16_t& port)
{
    if (m_status == Status::Resolved) {
        address = m_address;
        port = m_port;
    }
    // Idle, Resolved and Failed return here, so m_lookup is used only while a look-up is pending.
    if (m_status != Status::Pending) return m_status;
    switch (m_lookup->poll()) {
    case platform::HostLookup::State::Pending:
        return m_status;
    case platform::HostLookup::State::Failed:
        ZQReport::error("ResolveLoginServerName: cannot look up '%s'.\n", m_lookup->name().c_str());
        m_status = Status::Failed;
        break;
    case platform::HostLookup::State::TimedOut:
        ZQReport::error("ResolveLoginServerName: no answer for '%s' within %u ms.\n", m_lookup->name().c_str(),
                        kTimeoutMs);
        m_status = Status::Failed;
        break;
    case platform::HostLookup::State::Done: {
        // Several addresses are used in turn, one per look-up.
        const std::vector<uint32_t>& addresses = m_lookup->addresses();
        // With three addresses the index runs 0, 1, 2 and then 0 again; it also restarts when this
        // host has fewer addresses than the last one.
        if (g_roundRobin >= addresses.size()) g_roundRobin = 0;
        m_address = addresses[g_roundRobin++];
        m_status = Status::Resolved;
        address = m_address;
        port = m_port;
        break;
    }
    }
    // The answer has been copied or the failure noted, so the look-up can go; later polls answer
    // from m_status.
    m_lookup.reset();
    return m_status;
}

bool ResolveLoginServerName(const char* text, LoginServerLookup& lookup)
{
    // Done before any test, so a refused text leaves the object Idle and not with an earlier
    // server's address.
    lookup.reset();
    if (!text) return false;
    std::string s(text);
    size_t comma = s.find(',');
    std::string host = s.substr(0, comma);
    // Without a comma the port counts as 0 and is refused below. strtol stops at the first
    // character that is no digit.
    long portValue = comma == std::string::npos ? 0 : std::strtol(s.c_str() + comma + 1, nullptr, 10);
    if (portValue < 1 || portValue > 65535) {
        ZQReport::playerFileError("ResolveLoginServerName: '%s' has no valid port.\n", text);
        return false;
    }
    lookup.m_port = static_cast<uint16_t>(portValue);
    lookup.m_lookup = std::make_unique<platform::HostLookup>(host, LoginServerLookup::kTimeoutMs);
    lookup.m_status = LoginServerLookup::Status::Pending;
    return true;
}
