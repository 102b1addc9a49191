// For tests of the sdl backend: SDL events made as the desktop would make them, pushed on SDL's
// queue, so that their translation into the client's events can be checked without a person.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl_testing {

enum class WindowChange { Close, FocusGained, FocusLost, Exposed, Restored, SizeChanged };

// Each returns false when the sdl backend or the main window is not running.
// A keypad key's virtual key is its Num Lock one (Num 0-9); `numLock` false presses it with Num
// Lock off, as the desktop then reports it.
bool pushKey(uint32_t virtualKey, uint16_t modifiers, bool down, bool repeat = false, bool numLock = true);
bool pushText(const std::string& utf8);
bool pushMouseButton(bool right, bool down, int x, int y);
bool pushMouseMotion(int x, int y);
bool pushWindowChange(WindowChange change);
// The renderer's report that its textures (or, with `device`, the whole device) were lost.
bool pushRenderReset(bool device);

// What the main window did with the frames presented to it: shown (uploaded in part or whole),
// skipped because nothing changed, and how many pixels went to the texture.
struct PresentCounts {
    uint64_t shown = 0;
    uint64_t skipped = 0;
    uint64_t uploadedPixels = 0;
};
// Zeros when the sdl backend or the main window is not running.
PresentCounts presentCounts();

// How many times the backend has waited on SDL for events (0 when the sdl backend is not running).
uint64_t nativeWaits();

}  // namespace platform::sdl_testing
