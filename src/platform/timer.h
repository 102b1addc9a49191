// A periodic timer that calls back on a thread of its own (the multimedia timer's place), or, on
// the headless backend, only when a test ticks it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class PeriodicTimer {
public:
    using Callback = std::function<void(uint32_t timerId, uint32_t userValue)>;
    enum class Mode {
        Thread,  // a thread calls back every period
        Manual,  // nothing runs by itself; tick() calls back on the caller's thread
    };

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts the timer; returns its id (never 0), or 0 when it runs already or the period is 0.
    uint32_t start(uint32_t periodMs, uint32_t userValue, Callback callback, Mode mode);
    // Stops the timer and waits until a callback in progress has returned. Called from the
    // callback itself it only stops further ticks.
    void stop();
    bool running() const { return m_running.load(); }
    uint32_t id() const { return m_id.load(); }
    // Calls back once now, on this thread, when the timer runs (any mode).
    void tick();

private:
    void loop(uint32_t periodMs);

    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_id{0};
    uint32_t m_userValue = 0;
    Callback m_callback;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

// The mode the client's timers use: manual on the headless backend, a thread otherwise.
PeriodicTimer::Mode defaultTimerMode();

}  // namespace platform
