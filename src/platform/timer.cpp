/*
 * Runs a callback at a fixed period on a worker thread, or leaves the calls to tick(). The worker
 * sleeps on m_wake under m_mutex, so stop() can cut a wait short. The atomic m_running tells
 * callers and tick() whether the timer is on.
 */
#include "platform/timer.h"

#include "platform/system.h"

#include <chrono>

namespace platform {

namespace {
std::atomic<uint32_t> g_nextTimerId{1};
}

PeriodicTimer::~PeriodicTimer() { stop(); }

uint32_t PeriodicTimer::start(uint32_t periodMs, uint32_t userValue, Callback callback, Mode mode)
{
    if (m_running || periodMs == 0 || !callback) return 0;
    if (m_thread.joinable()) m_thread.join();  // a timer stopped from its own callback
    uint32_t id = g_nextTimerId++;
    // The counter shared by the timers wraps to 0 after 2^32 ids, and 0 means failure.
    if (id == 0) id = g_nextTimerId++;
    m_callback = std::move(callback);
    m_userValue = userValue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    m_id = id;
    m_running = true;
    if (mode == Mode::Thread) m_thread = std::thread([this, periodMs] { loop(periodMs); });
    return id;
}

void PeriodicTimer::stop()
{
    {
        // Set under the lock, or the worker could test the flag, miss the notify and sleep out its
        // period.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_running = false;
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void PeriodicTimer::tick()
{
    if (m_running) m_callback(m_id, m_userValue);
}

void PeriodicTimer::loop(uint32_t periodMs)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) break;
        // The callback may call stop(), which takes this mutex.
        lock.unlock();
        m_callback(m_id, m_userValue);
        lock.lock();
        // Counted from the due time, so ticks do not drift: with period 25, due at 100 and done at
        // 110 gives 125; done at 160 gives 185.
        next += period;
        auto now = Clock::now();
        if (next < now) next = now + period;  // fell behind: no burst of late ticks
    }
}

PeriodicTimer::Mode defaultTimerMode()
{
    return backendKind() == BackendKind::Headless ? PeriodicTimer::Mode::Manual : PeriodicTimer::Mode::Thread;
}

}  // namespace platform
