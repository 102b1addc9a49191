/*
 * Drives a frame timer with a hand-advanced clock, so frame lengths are exact and the balance,
 * budget minus time spent, can be checked to the millisecond. The helper calls Start, Stop and
 * Accumulate in that order and returns the change.
 */
#include "base/frametimer.h"

#include <gtest/gtest.h>

namespace {

int32_t frameOf(FrameTimer& t, platform::ManualClock& clock, uint32_t ms)
{
    int32_t before = t.balance();
    t.Start();
    clock.advance(ms);
    t.Stop();
    t.Accumulate();
    return t.balance() - before;
}

TEST(FrameTimer, NewTimerHoldsThirtyFramesOfThirtyThreeMs)
{
    platform::ManualClock clock;
    FrameTimer t(&clock);
    EXPECT_EQ(t.framesPerSecond(), 30);
    EXPECT_EQ(t.period(), 33);
    EXPECT_EQ(t.balance(), 0);
    EXPECT_FALSE(t.IsBehind());
}

TEST(FrameTimer, FramesAddTheirSurplusOrDebt)
{
    platform::ManualClock clock(5000);
    FrameTimer t(&clock);
    EXPECT_EQ(frameOf(t, clock, 20), 13);
    EXPECT_EQ(t.TakeBalance(), 13);
    EXPECT_EQ(t.balance(), 0);
    EXPECT_EQ(frameOf(t, clock, 100), -67);
    EXPECT_TRUE(t.IsBehind());
}

TEST(FrameTimer, FramesToSkipKeepTheRemainder)
{
    // Whole 33 ms periods of debt become skips: 200 ms leaves -167, which is 5 periods (165) and
    // -2.
    struct Case {
        uint32_t frameMs;
        int32_t skip;
        int32_t left;
    } cases[] = {{100, 2, -1}, {53, 0, -20}, {33, 0, 0}, {200, 5, -2}};
    for (const Case& c : cases) {
        platform::ManualClock clock;
        FrameTimer t(&clock);
        frameOf(t, clock, c.frameMs);
        EXPECT_EQ(t.TakeFramesToSkip(), c.skip) << c.frameMs;
        EXPECT_EQ(t.balance(), c.left) << c.frameMs;
    }
}

TEST(FrameTimer, TickCounterWrapDoesNotBreakAFrame)
{
    // Forty ms from here pass 2^32, yet the frame costs 33 - 40.
    platform::ManualClock clock(0xFFFFFFF0ull);
    FrameTimer t(&clock);
    EXPECT_EQ(frameOf(t, clock, 40), -7);
}

}  // namespace
