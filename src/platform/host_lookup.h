// Host-name look-ups that never block the caller: each runs on a thread of its own and is read
// with a zero-wait poll, with a time-out on platform::clock(); and the resolver stand-in for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a resolver gives for a name: its IPv4 addresses (host order), empty when it has none.
using ResolveFunction = std::function<std::vector<uint32_t>(const std::string& name)>;

class HostLookup {
public:
    enum class State {
        Pending,   // still being looked up
        Done,      // addresses() holds at least one address
        Failed,    // the name has no IPv4 address
        TimedOut,  // no answer within the time-out; the look-up is abandoned
    };

    // Starts looking `name` up. A dotted address ("10.1.2.3") is taken at once, without a thread.
    HostLookup(const std::string& name, uint32_t timeoutMs);
    // Abandons a pending look-up: its thread ends on its own when the resolver returns.
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Never waits. Once not Pending, the state stays as it is.
    State poll();
    const std::vector<uint32_t>& addresses() const { return m_addresses; }
    const std::string& name() const { return m_name; }

private:
    struct Shared;
    std::string m_name;
    std::shared_ptr<Shared> m_shared;
    uint64_t m_deadlineMs = 0;
    State m_state = State::Pending;
    std::vector<uint32_t> m_addresses;
};

// The system resolver (getaddrinfo, IPv4 only), without repeats, in the resolver's order. It may
// block for the resolver's whole time-out: never call it on the main thread.
std::vector<uint32_t> systemResolve(const std::string& name);

// Puts a stand-in in place of the system resolver for the look-ups started afterwards (tests:
// one that never returns, one that counts its calls). An empty function restores the system's.
void setResolverForTests(ResolveFunction resolver);

}  // namespace platform
