/*
 * Builds synthetic SDL events and puts them on SDL's own queue, so they reach the program by the
 * same route as real input. Each push function first asks windowId() for the target and returns
 * false, queuing nothing, when there is none. The rest of the event is zero-initialised, and true
 * means only that SDL queued it, not that it has been handled.
 */
#include "platform/sdl_testing.h"

#include "platform/backend.h"
#include "platform/window.h"

#include <SDL.h>

#include <cstring>

namespace platform::sdl_testing {

namespace {
// Zero doubles as the "no target" result, since SDL never gives a real window that ID.
Uint32 windowId()
{
    if (!detail::backend() || detail::backend()->kind() != BackendKind::Sdl) return 0;
    detail::NativeWindow* w = detail::nativeWindow();
    return w ? w->nativeId() : 0;
}

// Inverts the scancode table by linear search, so if several scancodes share a virtual key, the
// lowest one wins.
SDL_Scancode scancodeOf(uint32_t virtualKey)
{
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const KeyInfo* k = detail::keyOfSdlScancode(sc);
        if (k && k->virtualKey == virtualKey) return static_cast<SDL_Scancode>(sc);
    }
    return SDL_SCANCODE_UNKNOWN;
}
}  // namespace

bool pushKey(uint32_t virtualKey, uint16_t modifiers, bool down, bool repeat, bool numLock)
{
    Uint32 id = windowId();
    SDL_Scancode sc = scancodeOf(virtualKey);
    if (!id || sc == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    // Modifiers travel only in this event, as left-hand keys; pushing it does not change what
    // SDL_GetModState reports.
    Uint16 mod = numLock ? KMOD_NUM : KMOD_NONE;
    if (modifiers & ModShift) mod |= KMOD_LSHIFT;
    if (modifiers & ModCtrl) mod |= KMOD_LCTRL;
    if (modifiers & ModAlt) mod |= KMOD_LALT;
    e.key.keysym.mod = mod;
    return SDL_PushEvent(&e) == 1;
}

bool pushText(const std::string& utf8)
{
    Uint32 id = windowId();
    // The terminator needs a byte too: with SDL2's 32-byte buffer, 31 bytes fit and 32 are refused
    // rather than cut.
    if (!id || utf8.size() >= SDL_TEXTINPUTEVENT_TEXT_SIZE) return false;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::memcpy(e.text.text, utf8.c_str(), utf8.size() + 1);
    return SDL_PushEvent(&e) == 1;
}

bool pushMouseButton(bool right, bool down, int x, int y)
{
    Uint32 id = windowId();
    if (!id) return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.which = 0;
    e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Fixed at 1, so two quick presses never carry a double-click count.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

bool pushMouseMotion(int x, int y)
{
    Uint32 id = windowId();
    if (!id) return false;
    SDL_Event e{};
    // xrel, yrel and the button state stay zero, so only the absolute position is meaningful.
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    return SDL_PushEvent(&e) == 1;
}

bool pushWindowChange(WindowChange change)
{
    Uint32 id = windowId();
    if (!id) return false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    switch (change) {
    case WindowChange::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case WindowChange::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case WindowChange::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case WindowChange::Exposed: e.window.event = SDL_WINDOWEVENT_EXPOSED; break;
    case WindowChange::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    // data1 and data2 stay zero, so this event carries no new dimensions.
    case WindowChange::SizeChanged: e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED; break;
    }
    return SDL_PushEvent(&e) == 1;
}

bool pushRenderReset(bool device)
{
    // Render reset events are not addressed to a window here; the ID serves only as a check that
    // one exists.
    if (!windowId()) return false;
    SDL_Event e{};
    e.type = device ? SDL_RENDER_DEVICE_RESET : SDL_RENDER_TARGETS_RESET;
    return SDL_PushEvent(&e) == 1;
}

}  // namespace platform::sdl_testing
