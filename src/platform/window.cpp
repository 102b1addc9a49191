// The main window's process-wide state: the window and its display, the system cursor, the mouse
// position and the clipboard, over whichever backend runs.
#include "platform/window.h"

#include "platform/backend.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::unique_ptr<detail::NativeWindow> g_window;
std::unique_ptr<Display> g_display;
std::atomic<bool> g_cursorShown{true};
std::atomic<SystemCursor> g_systemCursor{SystemCursor::Arrow};
// One atomic value, so a reader on another thread cannot get x from one event and y from the next.
std::atomic<int64_t> g_cursorPosition{0};  // x in the high half, y in the low half

int64_t packPoint(int x, int y)
{
    // y goes through uint32_t, or a negative one would sign-extend over x: (5, -1) packs to
    // 0x00000005FFFFFFFF.
    return (static_cast<int64_t>(x) << 32) | static_cast<int64_t>(static_cast<uint32_t>(y));
}
}  // namespace

namespace detail {
NativeWindow* nativeWindow() { return g_window.get(); }

void setCursorPosition(int x, int y) { g_cursorPosition.store(packPoint(x, y)); }

void destroyWindowState()
{
    // The display was made from the window, so it goes first. The cursor values return to their
    // defaults without a call to the backend, and the mouse position is kept.
    g_display.reset();
    g_window.reset();
    g_cursorShown = true;
    g_systemCursor = SystemCursor::Arrow;
}
}  // namespace detail

// Needs a running backend and no existing window. The globals are set only after the backend has
// delivered a window, so a failure up to there changes nothing.
bool createWindow(const WindowDesc& desc, std::string* error)
{
    detail::Backend* b = detail::backend();
    if (!b) {
        if (error) *error = "the platform is not started";
        return false;
    }
    if (g_window) {
        if (error) *error = "the main window exists already";
        return false;
    }
    std::unique_ptr<detail::NativeWindow> w = b->createWindow(desc, error);
    if (!w) return false;
    g_window = std::move(w);
    // Made from the stored window, hence after the move.
    g_display = detail::makeDisplay(*g_window);
    return true;
}

Window* window() { return g_window.get(); }
Display* display() { return g_display.get(); }

void destroyWindow() { detail::destroyWindowState(); }

void showSystemCursor(bool show)
{
    // Remembered even without a backend, so systemCursorShown() reports the last request, not what
    // the screen shows.
    g_cursorShown = show;
    if (detail::Backend* b = detail::backend()) b->showCursor(show);
}

bool systemCursorShown() { return g_cursorShown; }

void setSystemCursor(SystemCursor cursor)
{
    g_systemCursor = cursor;
    if (detail::Backend* b = detail::backend()) b->setSystemCursor(cursor);
}

SystemCursor systemCursor() { return g_systemCursor; }

bool setColorCursor(const uint16_t* pixels, int width, int height, int pitch, int hotX, int hotY)
{
    // Sides run from 1 to 256 and `pitch` counts pixels, not bytes: a 32-wide picture with pitch
    // 16 is refused, as its rows would overlap.
    if (!pixels || width <= 0 || height <= 0 || width > 256 || height > 256 || pitch < width) return false;
    detail::Backend* b = detail::backend();
    return b && b->setColorCursor(pixels, width, height, pitch, hotX, hotY);
}

void clearColorCursor()
{
    if (detail::Backend* b = detail::backend()) b->clearColorCursor();
}

Point cursorPosition()
{
    int64_t v = g_cursorPosition.load();
    // The cast to int32_t brings back the sign of y: 0xFFFFFFFF becomes -1. The shift keeps that
    // of x.
    return {static_cast<int>(v >> 32), static_cast<int>(static_cast<int32_t>(v & 0xFFFFFFFF))};
}

uint32_t doubleClickTime() { return 500; }

std::optional<std::string> clipboardText()
{
    detail::Backend* b = detail::backend();
    // Without a backend the answer is the same as for a clipboard that holds no text.
    return b ? b->clipboardText() : std::nullopt;
}

bool setClipboardText(const std::string& utf8)
{
    detail::Backend* b = detail::backend();
    return b && b->setClipboardText(utf8);
}

}  // namespace platform
