// Time sources of the client: milliseconds since start, calendar seconds, and a manual clock for tests.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since the clock was made. Never goes backwards.
    virtual uint64_t monotonicMs() const = 0;
    // Calendar time in whole seconds since 1970.
    virtual int64_t wallSeconds() const = 0;
    // Waits about ms milliseconds (a manual clock just moves on by that much).
    virtual void sleepMs(uint32_t ms) = 0;
    // True for a clock that only moves when told to.
    virtual bool isManual() const { return false; }

    // The 32-bit tick count the game logic works with; differences are taken unsigned.
    uint32_t ticks() const { return static_cast<uint32_t>(monotonicMs()); }
};

// The steady system clock.
class RealClock final : public Clock {
public:
    RealClock();
    uint64_t monotonicMs() const override;
    int64_t wallSeconds() const override;
    void sleepMs(uint32_t ms) override;

private:
    uint64_t m_startNs;
};

// A clock that advances only when a test says so. Safe to read from other threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t startMs = 0, int64_t wallStart = 1'000'000'000)
        : m_ms(startMs), m_wallStart(wallStart) {}
    uint64_t monotonicMs() const override { return m_ms.load(); }
    int64_t wallSeconds() const override { return m_wallStart + static_cast<int64_t>(m_ms.load() / 1000); }
    void sleepMs(uint32_t ms) override { advance(ms); }
    bool isManual() const override { return true; }

    void advance(uint64_t ms) { m_ms += ms; }
    void set(uint64_t ms) { m_ms = ms; }

private:
    std::atomic<uint64_t> m_ms;
    int64_t m_wallStart;
};

// The process-wide clock; a real one unless a test installs another. The caller keeps ownership.
Clock& clock();
void setClock(Clock* clock);  // nullptr restores the real clock

}  // namespace platform
