// The headless backend: no window and no device. Events come only from postEvent (tests, scripts,
// signals); waiting sleeps on a self-pipe so that a post from another thread or a signal wakes it.
#include "platform/backend.h"
#include "platform/headless.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
// State shared by the test controls and the window and backend objects below. Single values are
// atomic; values that belong together are guarded by a mutex.
std::atomic<bool> g_refuseFullScreen{false};
std::atomic<bool> g_failFullScreenSurface{false};
std::atomic<PixelFormat> g_fullScreenFormat{PixelFormat::Rgb565};
std::atomic<int> g_pitchPadding{0};
std::atomic<bool> g_lost{false};
std::atomic<bool> g_keyboardFocus{true};
std::atomic<bool> g_minimized{false};
// Guards the rectangles and the whole flag together, so that a reader gets both from the same
// present.
std::mutex g_changedMutex;
std::vector<ChangedRect> g_lastChanged;
bool g_lastWhole = false;
std::mutex g_cursorMutex;
bool g_acceptColorCursors = false;
bool g_colorCursorShown = false;
std::vector<headless::ColorCursor> g_colorCursors;
}  // namespace

namespace headless {
void refuseFullScreen(bool on) { g_refuseFullScreen = on; }
void failFullScreenSurface(bool on) { g_failFullScreenSurface = on; }
void setFullScreenFormat(PixelFormat format) { g_fullScreenFormat = format; }
// A negative padding counts as 0, since a row cannot be shorter than its pixels.
void setSurfacePitchPadding(int pixels) { g_pitchPadding = pixels < 0 ? 0 : pixels; }
// The flag stays set until takeLost takes it, so two calls before that count as one loss.
void loseSurface() { g_lost = true; }
void setKeyboardFocus(bool on) { g_keyboardFocus = on; }
void setMinimized(bool on) { g_minimized = on; }
// Takes the two mutexes one after the other, never both at once. A window that already exists
// keeps its own state, such as its size and full-screen mode.
void resetControls()
{
    g_refuseFullScreen = false;
    g_failFullScreenSurface = false;
    g_fullScreenFormat = PixelFormat::Rgb565;
    g_pitchPadding = 0;
    g_lost = false;
    g_keyboardFocus = true;
    g_minimized = false;
    {
        std::lock_guard<std::mutex> lock(g_changedMutex);
        g_lastChanged.clear();
        g_lastWhole = false;
    }
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    g_acceptColorCursors = false;
    g_colorCursorShown = false;
    g_colorCursors.clear();
}
// Turning this off refuses later cursors but leaves one already shown as it is.
void acceptColorCursors(bool on)
{
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    g_acceptColorCursors = on;
}
std::vector<ColorCursor> colorCursorsTaken()
{
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    return g_colorCursors;
}
bool colorCursorShown()
{
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    return g_colorCursorShown;
}
// `whole` may be null. The list is empty before the first present and after a reset.
std::vector<ChangedRect> lastChangedRects(bool* whole)
{
    std::lock_guard<std::mutex> lock(g_changedMutex);
    if (whole) *whole = g_lastWhole;
    return g_lastChanged;
}
}  // namespace headless

}  // namespace platform

namespace platform::detail {

namespace {

// Size changes reach the client through the event queue, so it sees them when it polls, not inside
// the call that made them.
void postSize(int width, int height) { postEvent(sizeEvent(width, height)); }

// A window that exists only as its recorded state; it behaves as a window manager would, so that
// the client's handling of its events can be tested.
class HeadlessWindow final : public NativeWindow {
public:
    // The starting size is taken as given: no size event is posted for it.
    HeadlessWindow(const WindowDesc& desc, const DesktopMode& desktop)
        : m_title(desc.title), m_size{desc.clientWidth, desc.clientHeight}, m_resizable(desc.resizable),
          m_desktop(desktop)
    {
    }

    void setTitle(const std::string& utf8) override { m_title = utf8; }
    std::string title() const override { return m_title; }
    void show() override { m_shown = true; }
    // A new window counts as hidden until show() is called, whatever g_minimized says.
    bool isMinimizedOrHidden() const override { return !m_shown || g_minimized; }
    bool isMaximized() const override { return m_maximized; }
    void setMaximized(bool on) override { m_maximized = on; }
    bool hasKeyboardFocus() const override { return g_keyboardFocus; }
    // Sets the same flag as the test control setKeyboardFocus, so either one overrides the other.
    void takeFocus() override { g_keyboardFocus = true; }

    // The windowed size is kept apart during full screen, so that leaving it can go back to that
    // size.
    Size clientSize() const override { return m_fullScreen ? m_fullScreenSize : m_size; }
    void setClientSize(int width, int height) override
    {
        // A request made in full screen is dropped, not kept for later.
        if (m_fullScreen) return;
        // Like a window manager, keep the size inside the limits the client set.
        if (m_minW > 0 && width < m_minW) width = m_minW;
        // A limit of 0 or less means none. With limits 640x480 to 800x600, a request for 1000x300
        // becomes 800x480. The maximum is applied last and wins if the two conflict.
        if (m_minH > 0 && height < m_minH) height = m_minH;
        if (m_maxW > 0 && width > m_maxW) width = m_maxW;
        if (m_maxH > 0 && height > m_maxH) height = m_maxH;
        // An unchanged size posts no event, so a client that sets its size while handling a size
        // event does not keep itself busy forever.
        if (width <= 0 || height <= 0 || Size{width, height} == m_size) return;
        m_size = {width, height};
        postSize(width, height);
    }
    Point position() const override { return m_position; }
    void setPosition(int x, int y) override { m_position = {x, y}; }
    Borders borders() const override
    {
        if (!m_bordered || m_fullScreen) return Borders{};
        return Borders{4, 24, 4, 4};
    }

    void setResizable(bool on) override { m_resizable = on; }
    bool isResizable() const override { return m_resizable; }
    void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        // New limits apply from the next setClientSize; the current size is not adjusted to them.
        m_minW = minWidth;
        m_minH = minHeight;
        m_maxW = maxWidth;
        m_maxH = maxHeight;
    }
    void setBordered(bool on) override { m_bordered = on; }
    bool isBordered() const override { return m_bordered; }
    void captureMouse(bool on) override { m_captured = on; }
    bool mouseCaptured() const override { return m_captured; }

    FullScreenResult enterFullScreen(int width, int height, bool, PixelFormat& format) override
    {
        // Both refusals come before any member or `format` is changed, so a failed attempt leaves
        // the window as it was. On a 1024x768 desktop a 1280x720 frame is refused for its width
        // alone. When both test controls are on, ModeRefused wins.
        if (g_refuseFullScreen || width > m_desktop.width || height > m_desktop.height)
            return FullScreenResult::ModeRefused;
        if (g_failFullScreenSurface) return FullScreenResult::SurfaceFailed;
        format = g_fullScreenFormat;
        m_fullScreen = true;
        m_fullScreenSize = {width, height};
        postSize(width, height);  // the mode change resizes the window to the screen
        return FullScreenResult::Entered;
    }
    void leaveFullScreen() override
    {
        // Leaving when already windowed posts no size event.
        if (!m_fullScreen) return;
        m_fullScreen = false;
        postSize(m_size.width, m_size.height);
    }
    void present(const uint16_t*, int, int, int, PixelFormat, bool, std::span<const ChangedRect> changed, bool whole) override
    {
        std::lock_guard<std::mutex> lock(g_changedMutex);
        // The rectangles are copied because the span only views the caller's memory. The pixels
        // themselves are not looked at.
        g_lastChanged.assign(changed.begin(), changed.end());
        g_lastWhole = whole;
    }
    // Reads and clears the flag in one step, so one loss is reported once.
    bool takeLost() override { return g_lost.exchange(false); }
    int surfacePitchPadding() const override { return g_pitchPadding; }

private:
    std::string m_title;
    Size m_size;
    Size m_fullScreenSize;
    Point m_position{100, 100};
    bool m_resizable;
    bool m_bordered = true;
    bool m_captured = false;
    bool m_shown = false;
    bool m_maximized = false;
    bool m_fullScreen = false;
    int m_minW = 0, m_minH = 0, m_maxW = 0, m_maxH = 0;
    DesktopMode m_desktop;
};

// Waits on a pipe whose write end is also given to the signal code; wake() puts a byte into it,
// which ends a wait in progress or the next one. No native events exist, so pollNative has nothing
// to deliver.
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const DesktopMode& desktop) : m_desktop(desktop)
    {
        // Non-blocking on both ends: draining stops when the pipe is empty, and a wake on a full
        // pipe returns at once. Without a pipe, waits end only by a socket or the time-out.
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) m_pipe[0] = m_pipe[1] = -1;
        setSignalWakeFd(m_pipe[1]);
    }
    ~HeadlessBackend() override
    {
        // Withdrawn before the pipe is closed, so that a later signal does not write to a
        // descriptor number that may by then belong to something else.
        setSignalWakeFd(-1);
        for (int fd : m_pipe)
            if (fd >= 0) ::close(fd);
    }

    BackendKind kind() const override { return BackendKind::Headless; }
    bool pollNative(Event&) override { return false; }

    void waitNative(uint32_t timeoutMs, const WaitSockets& sockets) override
    {
        pollfd p[1 + kWaitSlots];
        nfds_t n = 0;
        // The pipe goes in first, so p[0] is the pipe whenever it exists; the check after poll
        // relies on this.
        if (m_pipe[0] >= 0) p[n++] = pollfd{m_pipe[0], POLLIN, 0};
        for (const WaitSocket& s : sockets)
            if (s.fd >= 0) p[n++] = pollfd{s.fd, static_cast<short>(POLLIN | (s.wantWrite ? POLLOUT : 0)), 0};
        if (n == 0) {
            ::usleep(timeoutMs * 1000u);
            return;
        }
        // A ready socket only ends the wait; nothing is read from it here. An interrupted poll
        // also just returns early.
        if (::poll(p, n, static_cast<int>(timeoutMs)) > 0 && m_pipe[0] >= 0 && (p[0].revents & POLLIN)) {
            char buf[64];
            // Empties the pipe, since a byte left behind would end the next wait at once. Several
            // wakes thus merge into one.
            while (::read(m_pipe[0], buf, sizeof buf) > 0) {
            }
        }
    }

    void wake() override
    {
        if (m_pipe[1] >= 0) {
            ssize_t ignored = ::write(m_pipe[1], "w", 1);
            (void)ignored;  // a full pipe already means a pending wake
        }
    }

    DesktopMode desktopMode() const override { return m_desktop; }
    bool showMessageBox(const std::string&, const std::string&, MessageBoxIcon) override { return false; }

    std::unique_ptr<NativeWindow> createWindow(const WindowDesc& desc, std::string*) override
    {
        return std::make_unique<HeadlessWindow>(desc, m_desktop);
    }
    void showCursor(bool) override {}
    void setSystemCursor(SystemCursor) override {}
    // `pitch` counts pixels, not bytes, and the rows are stored packed. With width 32 and pitch
    // 40, row 2 is pixels 80 to 111. A refusal changes nothing, not even a cursor already shown.
    bool setColorCursor(const uint16_t* pixels, int width, int height, int pitch, int hotX, int hotY) override
    {
        std::lock_guard<std::mutex> lock(g_cursorMutex);
        if (!g_acceptColorCursors) return false;
        headless::ColorCursor c;
        c.width = width;
        c.height = height;
        c.hotX = hotX;
        c.hotY = hotY;
        for (int y = 0; y < height; ++y)
            c.pixels.insert(c.pixels.end(), pixels + static_cast<size_t>(y) * pitch, pixels + static_cast<size_t>(y) * pitch + width);
        g_colorCursors.push_back(std::move(c));
        g_colorCursorShown = true;
        return true;
    }
    void clearColorCursor() override
    {
        std::lock_guard<std::mutex> lock(g_cursorMutex);
        // Only the shown state ends; the list of cursors taken stays until resetControls.
        g_colorCursorShown = false;
    }
    // Gives no value until a text has been set, which differs from a text set to empty. The
    // clipboard lives in this object and is not the system's.
    std::optional<std::string> clipboardText() override
    {
        std::lock_guard<std::mutex> lock(m_clipboardMutex);
        return m_clipboard;
    }
    bool setClipboardText(const std::string& utf8) override
    {
        std::lock_guard<std::mutex> lock(m_clipboardMutex);
        m_clipboard = utf8;
        return true;
    }
    size_t defaultKeptFrames() const override { return 16; }
    SystemInfo systemInfo() const override { return headlessSystemInfo(); }

private:
    DesktopMode m_desktop;
    std::mutex m_clipboardMutex;
    std::optional<std::string> m_clipboard;
    int m_pipe[2] = {-1, -1};
};
}  // namespace

// The desktop given here is what desktopMode() reports and what each window checks full-screen
// sizes against.
std::unique_ptr<Backend> makeHeadlessBackend(const DesktopMode& desktop)
{
    return std::make_unique<HeadlessBackend>(desktop);
}

}  // namespace platform::detail
