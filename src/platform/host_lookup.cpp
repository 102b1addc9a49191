/*
 * Resolves a host name to IPv4 addresses while the caller goes on with its work. The constructor
 * settles empty and dotted names on the spot; for other names it starts a detached thread that
 * runs the resolver and leaves the answer in a block shared with the object. poll() collects the
 * answer under the block's mutex, or gives up once the deadline has passed, and then lets go of
 * the block. The resolver in use is a process-wide setting under its own mutex, read once as a
 * look-up starts.
 */
#include "platform/host_lookup.h"

#include "platform/clock.h"

#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace platform {

namespace {

std::mutex g_resolverMutex;
ResolveFunction g_resolver;  // empty: the system's

ResolveFunction currentResolver()
{
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    // Returned by value, so the resolver runs outside this lock and a later swap does not touch
    // look-ups already started.
    return g_resolver ? g_resolver : ResolveFunction(systemResolve);
}

bool parseDotted(const std::string& name, uint32_t& address)
{
    in_addr dotted{};
    if (::inet_pton(AF_INET, name.c_str(), &dotted) != 1) return false;
    address = ntohl(dotted.s_addr);
    return true;
}

}  // namespace

// What the look-up's thread hands back. The thread holds its own reference, so an abandoned
// look-up's thread never writes into freed memory.
struct HostLookup::Shared {
    std::mutex mutex;
    bool done = false;
    std::vector<uint32_t> addresses;
};

HostLookup::HostLookup(const std::string& name, uint32_t timeoutMs) : m_name(name)
{
    m_deadlineMs = clock().monotonicMs() + timeoutMs;
    uint32_t dotted = 0;
    if (name.empty()) {
        m_state = State::Failed;
        return;
    }
    if (parseDotted(name, dotted)) {
        m_addresses.push_back(dotted);
        m_state = State::Done;
        return;
    }
    m_shared = std::make_shared<Shared>();
    // The captures are copies or a shared reference, not `this`, since the object may be gone
    // before the resolver returns.
    std::thread([shared = m_shared, resolver = currentResolver(), name] {
        // Runs before the lock is taken; otherwise poll() would wait for the resolver.
        std::vector<uint32_t> found = resolver(name);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->addresses = std::move(found);
        shared->done = true;
    }).detach();
}

HostLookup::~HostLookup() = default;

HostLookup::State HostLookup::poll()
{
    if (m_state != State::Pending) return m_state;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->done) {
            m_addresses = std::move(m_shared->addresses);
            m_state = m_addresses.empty() ? State::Failed : State::Done;
        }
    }
    // Comes after the check for an answer, so a late poll still takes one that has arrived.
    if (m_state == State::Pending && clock().monotonicMs() >= m_deadlineMs) m_state = State::TimedOut;
    // May free the block with its mutex, so the lock above must have gone out of scope first.
    if (m_state != State::Pending) m_shared.reset();
    return m_state;
}

std::vector<uint32_t> systemResolve(const std::string& name)
{
    std::vector<uint32_t> out;
    if (name.empty()) return out;
    uint32_t dotted = 0;
    if (parseDotted(name, dotted)) {
        out.push_back(dotted);
        return out;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing an address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return out;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
        uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
        bool seen = false;
        for (uint32_t a : out) seen = seen || a == address;
        if (!seen) out.push_back(address);
    }
    ::freeaddrinfo(list);
    return out;
}

void setResolverForTests(ResolveFunction resolver)
{
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

}  // namespace platform
