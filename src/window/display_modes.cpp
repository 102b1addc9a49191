// The busy lock and the display lock, the cursor timer, the switches between windowed and
// full-screen display, and PresentFrame.
#include "window/mainwindow.h"

#include "base/busy_lock.h"
#include "config/config.h"

#include "base/report.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kCursorTimerPeriodMs = 25;
constexpr uint32_t kCursorTimerUserValue = 1;

// Set while the timer's callback runs its body, so that a late tick never overlaps the last one.
std::atomic<bool> g_inTimer{false};

platform::PeriodicTimer& cursorTimer()
{
    static platform::PeriodicTimer timer;
    return timer;
}

// Copies a w x h rectangle from (sx, sy) of the back buffer to (dx, dy) of the surface.
void copyRect(const platform::Surface& to, const uint16_t* backBuffer, int bufferWidth, int dx, int dy, int w, int h,
              int sx, int sy, bool convert)
{
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row) {
        const uint16_t* from = backBuffer + static_cast<size_t>(sy + row) * static_cast<size_t>(bufferWidth) + sx;
        uint16_t* dest = to.pixels + static_cast<size_t>(dy + row) * static_cast<size_t>(to.pitch) + dx;
        if (convert) CopyPixels565(dest, from, 0, 0, w, w, w);
        else std::memcpy(dest, from, static_cast<size_t>(w) * sizeof(uint16_t));
    }
}

// The ring as up to four rectangles: the frame's first pixel is ring index d = y * W + x.
void presentRects(const platform::Surface& to, const uint16_t* ring, int W, int H, int d, bool convert)
{
    int x = d % W;
    int y = d / W;
    if (d == 0) {
        copyRect(to, ring, W, 0, 0, W, H, 0, 0, convert);
        return;
    }
    copyRect(to, ring, W, 0, 0, W - x, H - y, x, y, convert);
    if (x > 0) copyRect(to, ring, W, W - x, 0, x, H - y - 1, 0, y + 1, convert);
    if (y > 0) copyRect(to, ring, W, 0, H - y, W - x, y, x, 0, convert);
    // The right-hand part of the last rows comes from the ring's start. It is there whenever x > 0,
    // also when y = 0: then it is the last row's right-hand x pixels.
    if (x > 0) copyRect(to, ring, W, W - x, H - y - 1, x, y + 1, 0, 0, convert);
}

// Enters full screen under the display lock; on failure the window is put back as it was.
void enterFullScreen()
{
    MainWindowState& m = mainWindowState();
    bool entered;
    {
        std::lock_guard<std::recursive_mutex> lock(DisplayLock());
        platform::Window* w = platform::window();
        if (w) w->setBordered(false);
        ScreenSurfaces& s = screenSurfaces();
        int savedW = s.width, savedH = s.height;
        entered = CreateFullScreenSurfaces();
        if (entered) {
            m.savedWindowedWidth = savedW;
            m.savedWindowedHeight = savedH;
            m.fullScreen = true;
        } else if (w) {
            w->setBordered(true);
        }
    }
    // A switch that failed leaves FullScreen off, so that it is never saved as on.
    config().FullScreen = entered;
    if (!entered) ZQReport::warning("SetFullScreen: full screen is not available; staying in the window.\n");
    if (windowHooks().saveConfigOptions) windowHooks().saveConfigOptions();
}

void sendCommand(uint32_t id)
{
    platform::Event e;
    e.kind = platform::EventKind::Command;
    e.wParam = id;
    MainWindowProc(e);
}

}  // namespace

std::recursive_mutex& DisplayLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void CursorTimerCallback(uint32_t timerId, uint32_t userValue)
{
    if (!TryAcquireBusyLock()) return;  // music or sound holds the lock: this tick is skipped
    MainWindowState& m = mainWindowState();
    if (timerId == m.timerId.load() && userValue == kCursorTimerUserValue && !g_inTimer.exchange(true)) {
        WindowHooks& h = windowHooks();
        platform::Point now = platform::cursorPosition();
        int x = now.x, y = now.y;
        if (h.getMousePos) h.getMousePos(x, y);
        if (h.updateCursorType) h.updateCursorType();
        bool dirty = h.isCursorDirty && h.isCursorDirty();
        if (now.x != x || now.y != y || dirty) {
            if (h.setMousePos) h.setMousePos(now.x, now.y);
            if (h.saveUnderCursor) h.saveUnderCursor(true);
        }
        g_inTimer = false;
    }
    ReleaseBusyLock();
}

void StartCursorTimer()
{
    platform::PeriodicTimer& t = cursorTimer();
    if (t.running()) return;
    uint32_t id = t.start(kCursorTimerPeriodMs, kCursorTimerUserValue, CursorTimerCallback, platform::defaultTimerMode());
    mainWindowState().timerId = id;
    if (id == 0) ZQReport::warning("CreateMainWindow: cannot start the cursor timer.\n");
}

void KillCursorTimer()
{
    // Stop and join first: the callback may be waiting for the display lock right now.
    cursorTimer().stop();
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    mainWindowState().timerId = 0;
}

void TickCursorTimer() { cursorTimer().tick(); }

bool CursorTimerRunning() { return cursorTimer().running(); }

void SetFullScreen()
{
    if (mainWindowState().fullScreen) {
        config().FullScreen = true;
        if (windowHooks().saveConfigOptions) windowHooks().saveConfigOptions();
        return;
    }
    enterFullScreen();
}

void SetWindowedMode()
{
    MainWindowState& m = mainWindowState();
    if (m.fullScreen) {
        std::lock_guard<std::recursive_mutex> lock(DisplayLock());
        platform::Window* w = platform::window();
        if (w) w->setBordered(true);
        ReleaseDirectDraw();
        m.fullScreen = false;
        if (w) w->setClientSize(m.savedWindowedWidth, m.savedWindowedHeight);
        // The size message comes at once, as it does when the system resizes a window.
        MainWindowProc(platform::sizeEvent(m.savedWindowedWidth, m.savedWindowedHeight));
    }
    config().FullScreen = false;
    if (windowHooks().saveConfigOptions) windowHooks().saveConfigOptions();
}

void LeaveFullScreen()
{
    if (!mainWindowState().fullScreen) return;
    SetFullScreenMode(false);
}

void SetFullScreenMode(bool on)
{
    MainWindowState& m = mainWindowState();
    if (on == m.fullScreen) return;
    sendCommand(cmd::ToggleFullScreen);
    m.viewOffsetX = 0;
    m.viewOffsetY = 0;
    if (windowHooks().invalidateAll) windowHooks().invalidateAll();
}

void ToggleDisplayMode() { sendCommand(cmd::ToggleFullScreen); }

void PresentFrame()
{
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    WindowHooks& h = windowHooks();
    if (h.drawCursor) h.drawCursor();
    ScreenSurfaces& s = screenSurfaces();
    const uint16_t* ring = s.backBuffer;
    platform::Display* display = platform::display();
    if (!ring || !display) return;

    const int W = s.backBufferWidth;
    const int H = s.backBufferHeight;
    const int64_t N = static_cast<int64_t>(W) * H;
    MainWindowState& m = mainWindowState();
    int64_t ringStart = h.ringScrollOffset ? h.ringScrollOffset() : 0;
    int64_t d = (ringStart - static_cast<int64_t>(W) * m.viewOffsetY - m.viewOffsetX) % N;
    if (d < 0) d += N;

    platform::Surface surface;
    if (display->lockSurface(surface)) {
        if (surface.width == W && surface.height == H) {
            bool surface565 = surface.format == platform::PixelFormat::Rgb565;
            ClientConfig& settings = config();
            if (!m.fullScreen || settings.GDIFullScreen) {
                // Copied as the system copies a bitmap into a window: converted to the screen's form.
                // (The sdl backend's window shows 5-6-5, whatever form the back buffer has.)
                bool bitmap565 = s.dib && s.dib->is565;
                presentRects(surface, ring, W, H, static_cast<int>(d), surface565 && !bitmap565);
            } else {
                int first = static_cast<int>(N - d);
                int rest = static_cast<int>(d);
                if (surface565 && !settings.use565) {
                    CopyPixels565(surface.pixels, ring, 0, rest, surface.pitch, first, W);
                    CopyPixels565(surface.pixels, ring, first, 0, surface.pitch, rest, W);
                } else {
                    CopyPixels(surface.pixels, ring, 0, rest, surface.pitch, first, W);
                    CopyPixels(surface.pixels, ring, first, 0, surface.pitch, rest, W);
                }
            }
            display->unlockAndPresent();
        }
        // A surface of another size is between two switches; the next frame has the right one.
    }
    if (h.restoreUnderCursor) h.restoreUnderCursor();
}
