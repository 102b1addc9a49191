// PressTracker: the press, tick and release bookkeeping that overhead texts and the journal window
// share to tell a single click from a double click and from a drag.
#pragma once

#include <cstdint>

// The double-click time: the platform has no system value to read, so the usual 500 ms.
constexpr uint32_t kDoubleClickMs = 500;
// A press held and moved by more than this many pixels on an axis becomes a drag.
constexpr int kDragThreshold = 4;

struct PressTracker {
    enum class Release { Plain, AfterDrag, Double };

    int state = 0;  // 0 none, 1 one click, 2 double click
    uint32_t clickTime = 0;
    int pressX = 0;
    int pressY = 0;
    bool held = false;
    bool dragging = false;

    // A press: remembers its point; a second press while a click is pending makes a double click.
    void press(int x, int y, uint32_t now)
    {
        pressX = x;
        pressY = y;
        held = true;
        if (state == 1) {
            state = 2;
        } else {
            state = 1;
            clickTime = now;
        }
    }
    // The mouse tick: once the double-click time has passed a pending click ends, as a drag when the
    // button is still held, else as a single click (true: the single click is due now).
    bool tick(uint32_t now)
    {
        if (state != 1 || now - clickTime <= kDoubleClickMs) return false;
        state = 0;
        if (held) {
            dragging = true;
            return false;
        }
        return true;
    }
    // A move while held: more than the threshold from the press point with a click pending starts
    // a drag.
    void moved(int x, int y)
    {
        if (!held || state == 0) return;
        int dx = x - pressX, dy = y - pressY;
        if (dx > kDragThreshold || dx < -kDragThreshold || dy > kDragThreshold || dy < -kDragThreshold) {
            dragging = true;
            state = 0;
        }
    }
    Release release()
    {
        held = false;
        if (dragging) {
            dragging = false;
            state = 0;
            return Release::AfterDrag;
        }
        if (state == 2) {
            state = 0;
            return Release::Double;
        }
        return Release::Plain;
    }
};
