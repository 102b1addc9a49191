// The main loop: drains window messages, polls the network links and the sound streams, and paces
// the frame step at the frame interval with a catch-up rule.
#pragma once

#include "appstate/app.h"

#include <cstdint>
#include <functional>

class MainLoop {
public:
    explicit MainLoop(CApp& app);

    // Takes the base tick; call just before the loop starts.
    void begin();

    // One pass; false once the quit message has been taken (its code is in exitCode()).
    bool pass();

    // Waits until the next event or the next due step, so that an idle client does not spin.
    void waitForWork();

    // Runs passes until the quit message; returns its exit code.
    int run();

    // Runs once, just after the first frame is drawn (and presented): the start's work that the
    // first frame does not need.
    void setAfterFirstFrame(std::function<void()> work) { m_afterFirstFrame = std::move(work); }

    // Posts the quit message once the loop has run this long (-1: never).
    void setExitAfterMs(long ms) { m_exitAfterMs = ms; }

    int exitCode() const { return m_exitCode; }
    // Passes run and waits begun (a wait is skipped when a step is already due).
    uint64_t passes() const { return m_passes; }
    uint64_t waits() const { return m_waits; }
    uint32_t baseTick() const { return m_baseTick; }

private:
    CApp& m_app;
    uint32_t m_baseTick = 0;
    uint32_t m_startTick = 0;
    long m_exitAfterMs = -1;
    std::function<void()> m_afterFirstFrame;
    bool m_quitPosted = false;
    int m_exitCode = 0;
    uint64_t m_passes = 0;
    uint64_t m_waits = 0;
};
