#include "base/frametimer.h"

FrameTimer::FrameTimer(platform::Clock* clock) : m_clock(clock) {}

void FrameTimer::Start() { m_startTick = clock().ticks(); }

void FrameTimer::Stop() { m_endTick = clock().ticks(); }

void FrameTimer::Accumulate()
{
    // start + period - end, with the frame's length taken as an unsigned tick difference.
    int32_t took = static_cast<int32_t>(m_endTick - m_startTick);
    m_balance += m_period - took;
}

int32_t FrameTimer::TakeFramesToSkip()
{
    int32_t frames = -(m_balance / m_period);  // C++ division truncates toward zero
    m_balance %= m_period;                      // the remainder keeps the balance's sign
    return frames;
}

int32_t FrameTimer::TakeBalance()
{
    int32_t b = m_balance;
    m_balance = 0;
    return b;
}
