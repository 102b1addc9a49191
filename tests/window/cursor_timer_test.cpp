// The cursor timer and the busy and display locks it shares with the main thread.
#include "window_fixture.h"

#include "platform/timer.h"

#include "support/hang_guard.h"

#include <atomic>
#include <future>
#include <thread>

namespace {

using platform::EventKind;

struct TimerFixture : WindowFixture {
    int storedX = 0, storedY = 0;
    bool dirty = false;
    std::atomic<int> redraws{0};

    void SetUp() override
    {
        WindowFixture::SetUp();
        WindowHooks& h = windowHooks();
        h.getMousePos = [this](int& x, int& y) {
            x = storedX;
            y = storedY;
        };
        h.setMousePos = [this](int x, int y) {
            storedX = x;
            storedY = y;
        };
        h.isCursorDirty = [this] { return dirty; };
        h.updateCursorType = [] {};
        h.saveUnderCursor = [this](bool now) {
            if (now) ++redraws;
        };
    }
};

TEST_F(TimerFixture, ATickRedrawsTheCursorWhenTheMouseMovedOrTheCursorIsDirty)
{
    start();
    ASSERT_TRUE(CursorTimerRunning());
    TickCursorTimer();
    EXPECT_EQ(redraws, 0);  // nothing moved
    post(EventKind::MouseMove, 0, 33, 44);
    TickCursorTimer();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(storedX, 33);
    EXPECT_EQ(storedY, 44);
    TickCursorTimer();
    EXPECT_EQ(redraws, 1);
    dirty = true;
    TickCursorTimer();
    EXPECT_EQ(redraws, 2);
}

TEST_F(TimerFixture, ATickIsSkippedWhileTheBusyLockIsHeld)
{
    start();
    dirty = true;
    AcquireBusyLock();
    TickCursorTimer();
    EXPECT_EQ(redraws, 0);
    ReleaseBusyLock();
    TickCursorTimer();
    EXPECT_EQ(redraws, 1);
}

TEST_F(TimerFixture, OnlyTheCurrentTimerWithItsUserValueRedraws)
{
    start();
    dirty = true;
    uint32_t id = mainWindowState().timerId;
    CursorTimerCallback(id + 1, 1);
    CursorTimerCallback(id, 2);
    EXPECT_EQ(redraws, 0);
    CursorTimerCallback(id, 1);
    EXPECT_EQ(redraws, 1);
}

TEST_F(TimerFixture, BusyLockWaitsForTheHolder)
{
    AcquireBusyLock();
    std::atomic<bool> got{false};
    std::thread other([&] {
        AcquireBusyLock();
        got = true;
        ReleaseBusyLock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);
    ReleaseBusyLock();
    other.join();
    EXPECT_TRUE(got);
}

// On the sdl backend the cursor timer has a thread of its own. Its callback takes the display lock
// (as the cursor code does) while the main thread kills the timer: the kill must not wait for the
// callback while it holds that lock.
struct SdlTimerFixture : TimerFixture {
    SdlTimerFixture() { backend = platform::BackendKind::Sdl; }
};

TEST_F(SdlTimerFixture, KillingTheTimerCannotDeadlockAgainstItsCallback)
{
    std::atomic<int> ticks{0};
    std::promise<void> inCallback;
    std::atomic<bool> told{false};
    // The cursor code of the callback waits (a while) until another thread holds the display lock,
    // then takes it: exactly the moment a kill that held the lock while waiting for the timer would
    // never come back from.
    windowHooks().saveUnderCursor = [&](bool) {
        if (!told.exchange(true)) inCallback.set_value();
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            if (!DisplayLock().try_lock()) break;  // someone else holds it now
            DisplayLock().unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::lock_guard<std::recursive_mutex> lock(DisplayLock());
        ++ticks;
    };
    dirty = true;
    start();
    ASSERT_TRUE(CursorTimerRunning());
    ASSERT_EQ(inCallback.get_future().wait_for(std::chrono::milliseconds(testkit::hangGuardMs(10000u))), std::future_status::ready);

    auto kill = std::async(std::launch::async, [] { KillCursorTimer(); });
    if (kill.wait_for(std::chrono::milliseconds(testkit::hangGuardMs(10000u))) != std::future_status::ready) {
        ADD_FAILURE() << "KillCursorTimer deadlocked against the timer's callback";
        std::_Exit(1);
    }
    EXPECT_FALSE(CursorTimerRunning());
    EXPECT_EQ(mainWindowState().timerId.load(), 0u);
    int after = ticks;
    TickCursorTimer();  // a stopped timer does not tick
    EXPECT_EQ(ticks, after);
}

TEST_F(TimerFixture, KillCursorTimerForgetsTheTimer)
{
    start();
    ASSERT_NE(mainWindowState().timerId.load(), 0u);
    KillCursorTimer();
    EXPECT_EQ(mainWindowState().timerId.load(), 0u);
    EXPECT_FALSE(CursorTimerRunning());
    dirty = true;
    TickCursorTimer();
    EXPECT_EQ(redraws, 0);
}

TEST(PeriodicTimer, ATimerThreadTicksUntilStopped)
{
    platform::PeriodicTimer timer;
    std::atomic<int> ticks{0};
    std::promise<void> three;
    uint32_t id = timer.start(
        2, 7,
        [&](uint32_t tid, uint32_t user) {
            EXPECT_EQ(user, 7u);
            EXPECT_NE(tid, 0u);
            if (++ticks == 3) three.set_value();
        },
        platform::PeriodicTimer::Mode::Thread);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(timer.start(2, 7, [](uint32_t, uint32_t) {}, platform::PeriodicTimer::Mode::Thread), 0u);  // runs already
    ASSERT_EQ(three.get_future().wait_for(std::chrono::milliseconds(testkit::hangGuardMs(10000u))), std::future_status::ready);
    timer.stop();
    int after = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ticks, after);
    EXPECT_NE(timer.start(2, 1, [](uint32_t, uint32_t) {}, platform::PeriodicTimer::Mode::Manual), id);  // a new id
}

}  // namespace
