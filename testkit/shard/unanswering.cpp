#include "shard/unanswering.h"

#include "platform/host_lookup.h"

#include "support/hang_guard.h"

#include <chrono>

namespace shard {

bool SilentServer::start()
{
    // The smallest queue holds one unaccepted connection; past it, connection requests are dropped.
    if (!m_listener.listen(0, 0)) return false;
    for (int i = 0; i < 64; ++i) {
        auto filler = std::make_unique<platform::TcpSocket>();
        if (!filler->open()) return false;
        // A loopback connect the queue takes is made at once; one that stays unanswered this long
        // was dropped, so the queue is full.
        bool made = filler->connect(platform::kLoopbackAddress, m_listener.port(), 300);
        if (!made) return true;
        m_fillers.push_back(std::move(filler));
    }
    return false;
}

HeldResolver::HeldResolver() : m_state(std::make_shared<State>())
{
    std::shared_ptr<State> state = m_state;
    platform::setResolverForTests([state](const std::string& name) {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->names.push_back(name);
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->open; });
        return state->answer;
    });
}

HeldResolver::~HeldResolver()
{
    platform::setResolverForTests({});
    open({});
}

void HeldResolver::open(const std::vector<uint32_t>& addresses)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answer = addresses;
    m_state->open = true;
    m_state->changed.notify_all();
}

bool HeldResolver::waitForCalls(size_t n, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(testkit::hangGuardMs(timeoutMs)),
                                     [&] { return m_state->names.size() >= n; });
}

std::vector<std::string> HeldResolver::names() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->names;
}

}  // namespace shard
