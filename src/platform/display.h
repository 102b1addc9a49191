// The screen the client presents its frames on: a 16-bit surface of the play area's size, windowed
// or full screen (the desktop's full screen with the play area scaled to it), and the frames that
// were presented (kept in memory, and written as PNG on request).
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// 16-bit pixel forms: 5-5-5 (red bits 10-14, green 5-9, blue 0-4; bit 15 unused) and 5-6-5.
enum class PixelFormat : uint8_t { Rgb555, Rgb565 };

// A locked surface: width x height pixels, rows `pitch` pixels apart.
struct Surface {
    uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format = PixelFormat::Rgb555;
};

// A rectangle of a frame, in pixels.
struct ChangedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ChangedRect&) const = default;
};

enum class FullScreenResult {
    Entered,
    ModeRefused,    // the desktop cannot show a frame of that size; nothing changed
    SurfaceFailed,  // full screen could not get a surface to present on; nothing changed
};

// A frame as it was presented: rows packed (width pixels each).
struct Frame {
    uint64_t number = 0;  // 1 for the first frame presented
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb555;
    bool fullScreen = false;
    std::vector<uint16_t> pixels;

    uint16_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class Display {
public:
    virtual ~Display() = default;

    // The windowed surface for frames of width x height in the given form. The surface may have
    // another form (surfaceFormat()): a frame is then converted as it is written to it.
    virtual bool setWindowedSurface(int width, int height, PixelFormat format) = 0;

    // Full screen showing frames of width x height; the surface's form is the display's own
    // (surfaceFormat() afterwards). vsync: present in step with the screen's refresh.
    virtual FullScreenResult enterFullScreen(int width, int height, bool vsync) = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isFullScreen() const = 0;

    virtual Size surfaceSize() const = 0;
    virtual PixelFormat surfaceFormat() const = 0;

    // The surface the next frame is written to. False when there is none, or when the screen lost
    // its contents: the surface is then restored and this frame must be skipped.
    virtual bool lockSurface(Surface& out) = 0;
    // Shows what was written since lockSurface.
    virtual void unlockAndPresent() = 0;

    // Scaling of the play area to a bigger window or screen: whole multiples only (default), or any.
    virtual void setIntegerScaling(bool on) = 0;
    virtual bool integerScaling() const = 0;
};

// The main window's display; null without a window.
Display* display();

// Presented frames are kept in memory: the last one always, and up to `count` of the latest in all
// (the headless backend keeps 16 unless told otherwise, the sdl backend only the last).
void setKeptFrames(size_t count);
std::vector<Frame> presentedFrames();
std::optional<Frame> lastPresentedFrame();
uint64_t presentedFrameCount();

// Work of the start that the first frame need not wait for (the soundfont's load) waits here until
// a frame has been presented, so that on a single processor it does not hold the first frame back.
// It also returns once `stop` answers true; whoever makes it true calls wakeFirstFrameWaiters().
void waitForFirstPresentedFrame(const std::function<bool()>& stop);
void wakeFirstFrameWaiters();
// The calendar time (microseconds since 1970) at which the first frame was presented, taken as the
// backend had shown it and before it was kept or written as a screenshot; none before that frame.
std::optional<int64_t> firstFramePresentedAtUs();

// Writes every presented frame as DIR/frame-NNNNNN.png (NNNNNN its number).
void setScreenshotDir(const std::string& dir);
// Writes the last presented frame to this file when the platform shuts down.
void setScreenshotLastFile(const std::string& path);

// Writes a frame as an 8-bit RGB PNG file.
bool writeFramePng(const Frame& frame, const std::string& path, std::string* error);

// The red, green and blue (0-255) of a 16-bit pixel, each channel widened by repeating its top bits.
void pixelToRgb(uint16_t pixel, PixelFormat format, uint8_t rgb[3]);

}  // namespace platform
