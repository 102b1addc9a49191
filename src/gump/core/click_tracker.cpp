/*
 * Runs a small state machine on m_clicks: press raises it to 1 or 2, and a drag, a reported single
 * click or the release of a double click sets it back to 0. Since each outcome leaves state 1, one
 * press cannot yield both a drag and a click. The owner must call tick regularly, or single clicks
 * are not reported.
 */
#include "gump/core/click_tracker.h"

#include "platform/clock.h"
#include "platform/window.h"

#include <cstdlib>

namespace {
// Unsigned tick arithmetic: a tick count that wrapped still gives the elapsed time.
uint32_t elapsedSince(uint32_t tick) { return platform::clock().ticks() - tick; }
}  // namespace

ClickTracker::Event ClickTracker::press(int x, int y)
{
    m_held = true;
    // At exactly the double-click time a press still counts as the second; tick waits until the
    // time is exceeded, so the two tests do not overlap.
    if (m_clicks == 1 && elapsedSince(m_firstTick) <= platform::doubleClickTime()) {
        m_clicks = 2;
        m_dragging = false;
        return Event::DoubleClick;
    }
    m_clicks = 1;
    m_firstTick = platform::clock().ticks();
    m_anchorX = x;
    m_anchorY = y;
    m_dragging = false;
    return Event::None;
}

bool ClickTracker::release()
{
    m_held = false;
    m_dragging = false;
    if (m_clicks != 2) return false;
    m_clicks = 0;
    return true;
}

ClickTracker::Event ClickTracker::moved(int x, int y)
{
    if (!m_held || m_dragging || m_clicks != 1) return Event::None;
    // An offset of (4, 4) is still a click; 5 on either axis starts the drag.
    if (std::abs(x - m_anchorX) <= kDragThreshold && std::abs(y - m_anchorY) <= kDragThreshold) return Event::None;
    m_clicks = 0;
    m_dragging = true;
    return Event::DragStart;
}

ClickTracker::Event ClickTracker::tick()
{
    if (m_clicks != 1 || elapsedSince(m_firstTick) <= platform::doubleClickTime()) return Event::None;
    m_clicks = 0;
    if (m_held) {
        m_dragging = true;
        return Event::DragStart;
    }
    return Event::SingleClick;
}

void ClickTracker::reset()
{
    m_clicks = 0;
    m_held = false;
    m_dragging = false;
}
