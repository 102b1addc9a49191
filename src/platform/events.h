// The client's event queue: window messages with the Windows message kinds and virtual-key codes
// that the window procedure expects, fed by SDL or (headless) by injection.
#pragma once

#include <cstdint>

namespace platform {

enum class EventKind : uint16_t {
    None = 0,
    Quit,          // wParam: exit code
    Create,
    Destroy,
    Size,          // x, y: new client size
    Activate,      // wParam: 1 active, 0 inactive
    Paint,
    KeyDown,       // wParam: virtual-key code; lParam: repeat count | flags as Windows builds them
    KeyUp,
    SysKeyDown,
    SysKeyUp,
    Char,          // wParam: one UTF-16 unit
    MouseMove,     // x, y: client position; wParam: button state
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    RButtonDown,
    RButtonUp,
    RButtonDblClk,
    MButtonDown,
    MButtonUp,
    MouseWheel,    // wParam: signed delta in the high word, as WM_MOUSEWHEEL
    Timer,         // wParam: timer id
    Command,       // wParam: command id (40001-40143)
    Close,         // the window's close button (WM_CLOSE); its default handling destroys the window
    SysCommand,    // wParam: the system command (0xF120 restore)
    MciNotify,     // the music sequencer's notification: wParam 1 when the song reached its end; lParam: play serial
    Wake,          // internal: only wakes a waiting loop; never dispatched
};

// Modifier keys held when an event was made (the key state GetKeyState reports for that message).
enum Modifier : uint16_t {
    ModShift = 1,
    ModCtrl = 2,
    ModAlt = 4,
};

struct Event {
    EventKind kind = EventKind::None;
    uint32_t wParam = 0;
    int64_t lParam = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint16_t modifiers = 0;  // Modifier bits
};

constexpr uint32_t kSysCommandRestore = 0xF120;

// A mouse event at a client position, with lParam packed as the window procedure expects.
Event mouseEvent(EventKind kind, int x, int y, uint32_t buttons, uint16_t modifiers = 0);
// A size message for a client area of width x height.
Event sizeEvent(int width, int height);

// Takes the next waiting event; false when none is waiting. Taking a mouse event moves the cursor
// position (cursorPosition) and taking any event sets the modifier state (modifierState).
bool pollEvent(Event& out);

// The modifiers of the event taken last: the key state as of the message being handled.
uint16_t modifierState();

// Waits up to timeoutMs until an event is waiting, leaving it queued; false when the time ran out.
// The wait also ends early when a socket given to setWaitSocket (tcp_socket.h) becomes ready.
// With a manual clock the wait does not block: the clock moves on by the time-out instead.
bool waitForEvents(uint32_t timeoutMs);

// Queues an event; safe from any thread.
void postEvent(const Event& event);

// Queues the quit message that ends the main loop with the given exit code.
void postQuit(int exitCode);

}  // namespace platform
