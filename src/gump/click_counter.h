// ClickCounter: the press counting of the controls that tell a double click from a single press
// themselves (text fields, choice lists, edit lists): the mouse manager sends no double-click event.
#pragma once

#include <cstdint>

struct ClickCounter {
    // Two presses closer together than this are a double click (SDL has no system setting for it).
    static constexpr uint32_t kDoubleClickMs = 500;

    int32_t longPress = 0;        // the button was held past the double-click time
    int32_t mouseDown = 0;        // the button is held
    uint32_t firstClickTime = 0;  // tick of the first press of a pending click
    int32_t clickState = 0;       // 0 none, 1 one click pending, 2 double click

    // A press: the button is down; a pending click becomes a double click, else one click is
    // pending from now.
    void press();
    // Every update: a pending click lapses after the double-click time, and with the button still
    // held it is a long press.
    void update();
    // The release: the button is up; a long press ends with the click state. True when the release
    // ends a double click (the state is reset then).
    bool release();
};
