/*
 * Supplies the process-wide time source: clock() hands out the installed clock, or else a steady
 * real clock built at first use.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
uint64_t steadyNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

RealClock& realClock()
{
    static RealClock clock;
    return clock;
}

std::atomic<Clock*> g_clock{nullptr};
}  // namespace

RealClock::RealClock() : m_startNs(steadyNs()) {}

// Whole milliseconds, rounded down: 2,999,999 ns after construction gives 2.
uint64_t RealClock::monotonicMs() const { return (steadyNs() - m_startNs) / 1'000'000; }

int64_t RealClock::wallSeconds() const
{
    // The system clock follows changes of the calendar time, so this value can jump back.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void RealClock::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& clock()
{
    Clock* c = g_clock.load();
    return c ? *c : realClock();
}

void setClock(Clock* clock) { g_clock.store(clock); }

}  // namespace platform
