// The frame step CApp::Update.
#include "app/services.h"
#include "appstate/app.h"
#include "base/frame_load.h"

namespace {
constexpr uint32_t kFullStepGateMs = 76;
constexpr uint32_t kSecondMs = 1000;
constexpr int64_t kKeepAliveSeconds = 60;
}  // namespace

void CApp::advanceGameClock()
{
    if (++m_gameClock.second < 20) return;
    m_gameClock.second = 0;
    if (++m_gameClock.minute < 60) return;
    m_gameClock.minute = 0;
    if (++m_gameClock.hour < 24) return;
    m_gameClock.hour = 0;
}

// Drains elapsed x SpamLimit / 1000 characters. The thousandths that a step leaves over are
// carried to the next one, so that a low SpamLimit at the 100 ms step rate still drains.
void CApp::drainSpeechAllowance(uint32_t now)
{
    uint64_t units = static_cast<uint64_t>(now - m_lastDrainTick) * static_cast<uint64_t>(spamLimit()) + m_drainCarry;
    m_lastDrainTick = now;
    uint64_t drained = units / 1000;
    m_drainCarry = static_cast<uint32_t>(units % 1000);
    if (drained >= static_cast<uint64_t>(m_speechAllowance)) {
        m_speechAllowance = 0;
        m_drainCarry = 0;
    } else {
        m_speechAllowance -= static_cast<int32_t>(drained);
    }
}

void CApp::Update(bool catchUp)
{
    Services& s = services();
    m_frameTick = clock().ticks();
    m_frameSecond = clock().wallSeconds();

    // The client's clock counts from the process's start, so the first step may come before 76 ms
    // have passed since tick 0: it is not gated, as no full step came before it.
    if (m_fullStepRan && m_frameTick - m_lastFullStepTick < kFullStepGateMs) return;
    m_fullStepRan = true;
    m_lastFullStepTick = m_frameTick;
    frameLoad() = FrameLoad{};

    bool secondPassed = false;
    if (m_frameTick - m_lastSecondTick >= kSecondMs) {
        m_lastSecondTick = m_frameTick;
        advanceGameClock();
        secondPassed = true;
    }

    callService(s.releaseDataMappings);
    drainSpeechAllowance(m_frameTick);
    callService(s.sendQueuedSpeech);
    callService(s.stepAlongPath);
    callService(s.musicUpdate);
    callService(s.soundUpdate);
    callService(s.mouseUpdate);
    callService(s.walkUpdate);
    callService(s.updateMovement);
    if (secondPassed) callService(s.agePendingTexts);
    callService(s.weatherUpdate);
    callService(s.gumpsUpdate);
    callService(s.watchServerAnswer);
    callService(s.stepMacro);
    callService(s.flushSettings);
    if (m_armCoolDown > 0) --m_armCoolDown;
    if (!catchUp) callService(s.drawFrame);

    // The keep-alive counts monotonic seconds, so that a calendar clock set back cannot stop it.
    int64_t second = static_cast<int64_t>(clock().monotonicMs() / 1000);
    if (m_worldEntered || testService(s.connectedToGameServer)) {
        if (second - m_lastKeepAliveSecond > kKeepAliveSeconds) {
            m_lastKeepAliveSecond = second;
            callService(s.sendKeepAlive);
        }
    } else {
        m_lastKeepAliveSecond = second;
    }

    if (!testService(s.containerReopenSuspended)) callService(s.reopenNextContainer);
}
