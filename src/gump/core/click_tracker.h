// ClickTracker: the one rule by which gumps tell clicks, double clicks and drags apart (the mouse
// manager sends no double-click message). A press records an anchor and counts clicks against the
// platform's double-click time; a move of more than 4 pixels from the anchor while the button is
// held, or a press still held when that time has passed, becomes a drag; a second press within the
// time is a double click; a single click takes effect only once the time has passed. Windows that
// act on a double click at the release (overhead texts, the journal, text fields) read it from
// release().
#pragma once

#include <cstdint>

class ClickTracker {
public:
    static constexpr int kDragThreshold = 4;  // pixels on either axis

    enum class Event {
        None,
        DoubleClick,  // the second press of a double click
        DragStart,    // the held press became a drag (at the anchor)
        SingleClick,  // a single press, released, whose double-click time has passed (at the anchor)
    };

    // The button went down at (x, y): DoubleClick when it follows a first press within the
    // double-click time, else None (and this press may become a click or a drag).
    Event press(int x, int y);
    // The button went up. A drag ends; a double click is over. True when this release ends the
    // second press of a double click.
    bool release();
    // The mouse is at (x, y) while the button is held: DragStart once, when it is more than 4
    // pixels from the anchor on either axis.
    Event moved(int x, int y);
    // Every update: once the double-click time has passed since a first press, DragStart when the
    // button is still held, SingleClick when it was released.
    Event tick();

    // Forgets the press (a window that ends the gesture itself).
    void reset();

    bool held() const { return m_held; }
    bool dragging() const { return m_dragging; }
    // 1 while a first press waits for its double-click time, 2 after a double click, else 0.
    int clicks() const { return m_clicks; }
    int anchorX() const { return m_anchorX; }
    int anchorY() const { return m_anchorY; }

private:
    int m_clicks = 0;
    uint32_t m_firstTick = 0;
    int m_anchorX = 0;
    int m_anchorY = 0;
    bool m_held = false;
    bool m_dragging = false;
};
