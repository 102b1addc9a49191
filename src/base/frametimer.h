// FrameTimer: the time budget of a loop that runs at its own frame period outside the main loop
// (the credits roll). It carries each frame's surplus or debt, so the loop can sleep or skip frames.
#pragma once

#include "platform/clock.h"

#include <cstdint>

class FrameTimer {
public:
    explicit FrameTimer(platform::Clock* clock = nullptr);

    void Start();
    void Stop();
    // Adds the frame's unused time (negative when the frame took longer than the period).
    void Accumulate();
    bool IsBehind() const { return m_balance < 0; }
    // Whole periods of debt, as a positive count; the remainder stays in the balance.
    int32_t TakeFramesToSkip();
    // The balance, which becomes 0.
    int32_t TakeBalance();

    int32_t framesPerSecond() const { return m_framesPerSecond; }
    int32_t period() const { return m_period; }
    int32_t balance() const { return m_balance; }

private:
    platform::Clock& clock() const { return m_clock ? *m_clock : platform::clock(); }

    platform::Clock* m_clock;
    int32_t m_framesPerSecond = 30;
    int32_t m_period = 33;
    uint32_t m_startTick = 0;
    uint32_t m_endTick = 0;
    int32_t m_balance = 0;
};
