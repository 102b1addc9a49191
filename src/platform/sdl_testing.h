// For tests of the sdl backend: SDL events made as the desktop would make them, pushed on SDL's
// queue, so that their translation into the client's events can be checked without a person.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl_testing {

enum class WindowChange { Close, FocusGained, FocusLost, Exposed, Restored, SizeChanged };

// Each returns false when the sdl backend or the main window is not running.
bool pushKey(uint32_t virtualKey, uint16_t modifiers, bool down, bool repeat = false);
bool pushText(const std::string& utf8);
bool pushMouseButton(bool right, bool down, int x, int y);
bool pushMouseMotion(int x, int y);
bool pushWindowChange(WindowChange change);

}  // namespace platform::sdl_testing
