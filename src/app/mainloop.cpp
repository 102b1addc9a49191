#include "app/mainloop.h"

#include "app/services.h"
#include "base/report.h"
#include "platform/display.h"
#include "platform/events.h"

MainLoop::MainLoop(CApp& app) : m_app(app) {}

void MainLoop::begin()
{
    m_baseTick = m_app.clock().ticks();
    m_startTick = m_baseTick;
}

bool MainLoop::pass()
{
    ++m_passes;
    Services& s = services();
    uint32_t interval = m_app.frameInterval();

    if (m_exitAfterMs >= 0 && !m_quitPosted && m_app.clock().ticks() - m_startTick >= static_cast<uint32_t>(m_exitAfterMs)) {
        m_quitPosted = true;
        platform::postQuit(0);
    }

    // 1. Window messages. A key that makes an accelerator command is still dispatched as a key.
    platform::Event event;
    while (platform::pollEvent(event)) {
        if (event.kind == platform::EventKind::Quit) {
            m_exitCode = static_cast<int>(event.wParam);
            return false;
        }
        if (s.translateAccelerator) s.translateAccelerator(event);
        if (s.dispatchEvent) s.dispatchEvent(event);
        callService(s.soundUpdate);
    }

    // 2. The network links and the local peers' links (each pass, events or none), then the sound
    // streams again.
    callService(s.pollConnection);
    callService(s.pollMessenger);
    callService(s.translationPoll);
    callService(s.soundUpdate);
    // The counts of repeated log lines whose second is over.
    ZQReport::poll();

    // 3. Pacing.
    uint32_t now = m_app.clock().ticks();
    uint32_t elapsed = now - m_baseTick;
    if (elapsed < interval) {
        // not due yet
    } else if (elapsed < 2 * interval) {
        m_app.Update(false);
        m_baseTick += interval;
    } else {
        if (m_app.frameSkipping()) m_app.Update(true);
        m_app.Update(false);
        m_baseTick = now;
    }
    return true;
}

void MainLoop::waitForWork()
{
    uint32_t interval = m_app.frameInterval();
    uint32_t now = m_app.clock().ticks();
    uint32_t elapsed = now - m_baseTick;
    uint32_t timeout = elapsed < interval ? interval - elapsed : 0;
    if (m_exitAfterMs >= 0 && !m_quitPosted) {
        uint32_t ran = now - m_startTick;
        uint32_t left = ran < static_cast<uint32_t>(m_exitAfterMs) ? static_cast<uint32_t>(m_exitAfterMs) - ran : 0;
        if (left < timeout) timeout = left;
    }
    if (timeout == 0) return;
    ++m_waits;
    platform::waitForEvents(timeout);
}

int MainLoop::run()
{
    // The first frame is drawn as the loop starts, not one interval later: the main menu is on the
    // screen as soon as the start-up is over. The pacing of pass() counts from the base tick as before.
    m_app.Update(false);
    // When the main menu reached the screen, on the calendar clock: bench/start.sh times the start
    // from the launch to this moment.
    if (std::optional<int64_t> at = platform::firstFramePresentedAtUs())
        ZQReport::message("MainLoop: the first frame was presented at %lld.%06lld s.\n",
                          static_cast<long long>(*at / 1000000), static_cast<long long>(*at % 1000000));
    if (m_afterFirstFrame) m_afterFirstFrame();
    while (pass()) waitForWork();
    // How often the loop woke for how long it ran: an idle loop wakes about once a frame.
    ZQReport::debug("MainLoop::run: %llu passes and %llu waits in %u ms.\n", static_cast<unsigned long long>(m_passes),
                      static_cast<unsigned long long>(m_waits), m_app.clock().ticks() - m_startTick);
    return m_exitCode;
}
