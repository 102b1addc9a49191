/*
 * Tells a double click from a single press with a small state machine; press() does not look at
 * the time gap, so update() has to run between presses for an old click to lapse.
 */
#include "gump/click_counter.h"

#include "platform/clock.h"

void ClickCounter::press()
{
    mouseDown = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::clock().ticks();
    }
}

void ClickCounter::update()
{
    if (clickState != 1) return;
    if (platform::clock().ticks() - firstClickTime <= kDoubleClickMs) return;
    clickState = 0;
    if (mouseDown) longPress = 1;
}

bool ClickCounter::release()
{
    mouseDown = 0;
    if (longPress) {
        longPress = 0;
        clickState = 0;
        return false;
    }
    if (clickState == 2) {
        clickState = 0;
        return true;
    }
    return false;
}
