// Controls of the headless backend for tests: how its display and window behave.
#pragma once

#include "platform/display.h"

#include <cstdint>
#include <vector>

namespace platform::headless {

// Full screen is refused as a mode the desktop cannot show (frames bigger than the desktop are
// always refused), or fails for want of a surface.
void refuseFullScreen(bool on);
void failFullScreenSurface(bool on);
// The form of the full-screen surface (5-6-5 unless told otherwise, as most 16-bit modes are).
void setFullScreenFormat(PixelFormat format);
// Extra pixels at the end of every surface row, so that tests see copies honour the pitch.
void setSurfacePitchPadding(int pixels);
// The screen loses its contents once: the next lockSurface restores it and fails.
void loseSurface();
void setKeyboardFocus(bool on);
void setMinimized(bool on);
// What the display handed the output with the last present: the rectangles that changed since the
// present before it, and whether the frame was shown whole.
std::vector<ChangedRect> lastChangedRects(bool* whole = nullptr);
// Colour cursors: refused unless a test lets the backend take them, as a system with hardware
// cursors would. Each one taken is kept (its 5-5-5 pixels row by row, its size and hot spot); a
// clear ends the one shown.
struct ColorCursor {
    std::vector<uint16_t> pixels;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
};
void acceptColorCursors(bool on);
std::vector<ColorCursor> colorCursorsTaken();
// Whether a colour cursor is shown now (taken and not cleared since).
bool colorCursorShown();
// Every control above back to its start value, and no frame presented yet.
void resetControls();

}  // namespace platform::headless
