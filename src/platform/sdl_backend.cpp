// The SDL backend: SDL2 for the desktop, the window and its renderer, events, the cursor, the
// clipboard and message boxes. Everything here runs on the main thread but the socket watcher.
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/sdl_testing.h"

#include "platform/text.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform::detail {

namespace {

// Set when exit() has begun. The normal end shuts the platform down before main returns, so the
// window and the backend are left to the static destructors only when something called exit()
// from inside the process: the X library does when the connection to the display breaks, and
// every call to the display from then on waits for it for ever. The process's end frees the
// window with the connection, so the destructors then leave SDL alone.
std::atomic<bool> g_exitStarted{false};
void noteExit() { g_exitStarted = true; }

// The system colour of the application workspace, shown around the frame in a window.
constexpr Uint8 kWorkspaceGrey = 0xAB;
constexpr int kNoLimit = 16384;

uint16_t modifiersOf(Uint16 mod)
{
    uint16_t m = 0;
    if (mod & KMOD_SHIFT) m |= ModShift;
    if (mod & KMOD_CTRL) m |= ModCtrl;
    if (mod & KMOD_ALT) m |= ModAlt;
    return m;
}

uint32_t mouseButtonsOf(Uint32 state, Uint16 mod)
{
    uint32_t w = 0;
    if (state & SDL_BUTTON_LMASK) w |= 0x01;
    if (state & SDL_BUTTON_RMASK) w |= 0x02;
    if (mod & KMOD_SHIFT) w |= 0x04;
    if (mod & KMOD_CTRL) w |= 0x08;
    if (state & SDL_BUTTON_MMASK) w |= 0x10;
    return w;
}

// The window's icon: an isometric tile in the client's colours.
SDL_Surface* makeIcon()
{
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    int pitch = s->pitch / 4;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int d = SDL_abs(x - n / 2) + 2 * SDL_abs(y - n / 2);  // a diamond twice as wide as high
            Uint32 c = 0;
            if (d <= n / 2 - 2) c = 0xFF2E6B3A;                    // grass
            if (d > n / 2 - 2 && d <= n / 2) c = 0xFF1B3A20;       // its rim
            if (d <= n / 2 - 2 && ((x + 2 * y) % 9 == 0)) c = 0xFF3F8A4D;
            px[y * pitch + x] = c;
        }
    }
    return s;
}

class SdlWindow final : public NativeWindow {
public:
    static std::unique_ptr<SdlWindow> make(const WindowDesc& desc, std::string* error)
    {
        Uint32 flags = SDL_WINDOW_HIDDEN | (desc.resizable ? SDL_WINDOW_RESIZABLE : 0);
        SDL_Window* w = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         desc.clientWidth, desc.clientHeight, flags);
        if (!w) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
        if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        if (!r) {
            if (error) *error = SDL_GetError();
            SDL_DestroyWindow(w);
            return nullptr;
        }
        if (SDL_Surface* icon = makeIcon()) {
            SDL_SetWindowIcon(w, icon);
            SDL_FreeSurface(icon);
        }
        SDL_RenderSetIntegerScale(r, SDL_TRUE);
        SDL_StartTextInput();
        return std::unique_ptr<SdlWindow>(new SdlWindow(w, r));
    }

    ~SdlWindow() override
    {
        if (g_exitStarted) return;
        if (m_captured) SDL_CaptureMouse(SDL_FALSE);
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        SDL_DestroyWindow(m_window);
    }

    Uint32 id() const { return SDL_GetWindowID(m_window); }
    uint32_t nativeId() const override { return id(); }
    PixelFormat windowedFormat(PixelFormat) const override { return PixelFormat::Rgb565; }
    bool fullScreen() const { return m_fullScreen; }

    // The window's contents may be gone (exposed, resized, restored): the next frame is shown whole.
    void noteStale() { m_stale = true; }
    const sdl_testing::PresentCounts& presentCounts() const { return m_counts; }
    void noteLostTargets() { m_lostTargets = true; }
    void noteLostDevice() { m_lostDevice = true; }

    std::string rendererName() const
    {
        SDL_RendererInfo info;
        if (m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name) return info.name;
        return std::string();
    }

    // Window
    void setTitle(const std::string& utf8) override { SDL_SetWindowTitle(m_window, utf8.c_str()); }
    std::string title() const override { return SDL_GetWindowTitle(m_window); }
    void show() override
    {
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
    bool isMinimizedOrHidden() const override
    {
        return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    }
    bool isMaximized() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0; }
    void setMaximized(bool on) override
    {
        if (on) SDL_MaximizeWindow(m_window);
        else SDL_RestoreWindow(m_window);
    }
    bool hasKeyboardFocus() const override { return SDL_GetKeyboardFocus() == m_window; }
    void takeFocus() override
    {
        if (!hasKeyboardFocus()) SDL_RaiseWindow(m_window);
    }

    Size clientSize() const override
    {
        if (m_fullScreen) return m_fullScreenSize;
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        return {w, h};
    }
    void setClientSize(int width, int height) override
    {
        if (m_fullScreen || width <= 0 || height <= 0) return;
        SDL_SetWindowSize(m_window, width, height);  // SDL reports the new size as an event
    }
    Point position() const override
    {
        int x = 0, y = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        Borders b = borders();
        return {x - b.left, y - b.top};
    }
    void setPosition(int x, int y) override
    {
        Borders b = borders();
        SDL_SetWindowPosition(m_window, x + b.left, y + b.top);
    }
    Borders borders() const override
    {
        Borders b;
        if (SDL_GetWindowBordersSize(m_window, &b.top, &b.left, &b.bottom, &b.right) != 0) return Borders{};
        return b;
    }
    void setResizable(bool on) override { SDL_SetWindowResizable(m_window, on ? SDL_TRUE : SDL_FALSE); }
    bool isResizable() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_RESIZABLE) != 0; }
    void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        SDL_SetWindowMinimumSize(m_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
        SDL_SetWindowMaximumSize(m_window, maxWidth > 0 ? maxWidth : kNoLimit, maxHeight > 0 ? maxHeight : kNoLimit);
    }
    void setBordered(bool on) override
    {
        m_bordered = on;
        SDL_SetWindowBordered(m_window, on ? SDL_TRUE : SDL_FALSE);
    }
    bool isBordered() const override { return m_bordered; }
    void captureMouse(bool on) override
    {
        m_captured = on;
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);  // unsupported drivers simply ignore it
    }
    bool mouseCaptured() const override { return m_captured; }

    // Output
    FullScreenResult enterFullScreen(int width, int height, bool vsync, PixelFormat& format) override
    {
        SDL_DisplayMode desktop;
        int displayIndex = SDL_GetWindowDisplayIndex(m_window);
        if (SDL_GetDesktopDisplayMode(displayIndex < 0 ? 0 : displayIndex, &desktop) != 0 || width > desktop.w ||
            height > desktop.h)
            return FullScreenResult::ModeRefused;
        int windowedW = 0, windowedH = 0;
        SDL_GetWindowSize(m_window, &windowedW, &windowedH);
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return FullScreenResult::ModeRefused;
        // 16-bit screen modes are 5-6-5; the surface has that form and SDL scales it to the desktop.
        if (!makeTexture(width, height, PixelFormat::Rgb565)) {
            SDL_SetWindowFullscreen(m_window, 0);
            return FullScreenResult::SurfaceFailed;
        }
        SDL_RenderSetVSync(m_renderer, vsync ? 1 : 0);
        m_windowedSize = {windowedW, windowedH};
        m_fullScreen = true;
        m_fullScreenSize = {width, height};
        format = PixelFormat::Rgb565;
        postSize(width, height);  // the client learns its new screen size as from a mode change
        return FullScreenResult::Entered;
    }

    void leaveFullScreen() override
    {
        if (!m_fullScreen) return;
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_RenderSetVSync(m_renderer, 0);
        m_fullScreen = false;
        // Not every video driver gives the window its size back.
        if (m_windowedSize.width > 0 && clientSize() != m_windowedSize)
            SDL_SetWindowSize(m_window, m_windowedSize.width, m_windowedSize.height);
        Size s = clientSize();
        postSize(s.width, s.height);
    }

    // Only what changed is uploaded to the texture, and a frame that changed nothing is not shown
    // again: the screen still shows it. After anything that may have spoiled the window's contents
    // (a window event, a new texture) the next frame is uploaded and shown whole.
    void present(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format, bool fullScreen,
                 std::span<const ChangedRect> changed, bool whole) override
    {
        if (!m_texture || m_texW != width || m_texH != height || m_texFormat != format) whole = true;
        if (!makeTexture(width, height, format)) return;
        // Whole multiples only while the frame fits: a window smaller than the frame (one the
        // window manager would not let grow) shows it scaled down instead of cut off.
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
        bool integer = m_integerScale && outW >= width && outH >= height;
        if (integer != m_integerApplied) {
            SDL_RenderSetIntegerScale(m_renderer, integer ? SDL_TRUE : SDL_FALSE);
            m_integerApplied = integer;
            whole = true;
        }
        whole = whole || m_stale || fullScreen != m_shownFullScreen;
        m_stale = false;
        m_shownFullScreen = fullScreen;
        if (whole) {
            SDL_UpdateTexture(m_texture, nullptr, pixels, pitch * 2);
            m_counts.uploadedPixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        } else if (changed.empty()) {
            ++m_counts.skipped;
            return;
        } else {
            for (const ChangedRect& c : changed) {
                SDL_Rect r{c.x, c.y, c.width, c.height};
                SDL_UpdateTexture(m_texture, &r, pixels + static_cast<ptrdiff_t>(c.y) * pitch + c.x, pitch * 2);
                m_counts.uploadedPixels += static_cast<uint64_t>(c.width) * static_cast<uint64_t>(c.height);
            }
        }
        ++m_counts.shown;
        Uint8 c = fullScreen ? 0 : kWorkspaceGrey;
        SDL_SetRenderDrawColor(m_renderer, c, c, c, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

    bool takeLost() override
    {
        if (!m_lostTargets && !m_lostDevice) return false;
        if (m_lostDevice) {
            // The renderer is gone with the device: make it again with a fresh texture.
            if (m_texture) SDL_DestroyTexture(m_texture);
            m_texture = nullptr;
            SDL_DestroyRenderer(m_renderer);
            m_renderer = SDL_CreateRenderer(m_window, -1, 0);
            if (m_renderer) SDL_RenderSetIntegerScale(m_renderer, m_integerScale ? SDL_TRUE : SDL_FALSE);
            m_integerApplied = m_integerScale;
        }
        m_lostTargets = m_lostDevice = false;
        m_stale = true;
        return true;
    }

    void setIntegerScaling(bool on) override
    {
        m_integerScale = on;
        m_integerApplied = on;
        if (m_renderer) SDL_RenderSetIntegerScale(m_renderer, on ? SDL_TRUE : SDL_FALSE);
    }

private:
    SdlWindow(SDL_Window* w, SDL_Renderer* r) : m_window(w), m_renderer(r) {}

    static void postSize(int width, int height) { postEvent(sizeEvent(width, height)); }

    bool makeTexture(int width, int height, PixelFormat format)
    {
        if (!m_renderer) return false;
        if (m_texture && m_texW == width && m_texH == height && m_texFormat == format) return true;
        if (m_texture) SDL_DestroyTexture(m_texture);
        Uint32 sdlFormat = format == PixelFormat::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        m_texture = SDL_CreateTexture(m_renderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!m_texture) return false;
        m_texW = width;
        m_texH = height;
        m_texFormat = format;
        SDL_RenderSetLogicalSize(m_renderer, width, height);
        return true;
    }

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture = nullptr;
    int m_texW = 0;
    int m_texH = 0;
    PixelFormat m_texFormat = PixelFormat::Rgb555;
    bool m_fullScreen = false;
    Size m_fullScreenSize;
    Size m_windowedSize;
    bool m_bordered = true;
    bool m_captured = false;
    bool m_integerScale = true;
    bool m_integerApplied = true;
    bool m_lostTargets = false;
    bool m_lostDevice = false;
    bool m_stale = true;
    bool m_shownFullScreen = false;
    sdl_testing::PresentCounts m_counts;
};

// SDL waits only on its own events, so a thread of its own watches the sockets the main loop waits
// on (one per link) and turns their readiness into an SDL event. The main thread names the sockets
// before each wait; naming those already watched costs nothing, so a loop waiting on the same links
// wakes only for its events, their sockets and its time-out. The thread also takes the quit
// signals' wake byte.
class SocketWatcher {
public:
    explicit SocketWatcher(Uint32 wakeType) : m_wakeType(wakeType)
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            m_pipe[0] = m_pipe[1] = -1;
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~SocketWatcher()
    {
        stop();
        for (int fd : m_pipe)
            if (fd >= 0) ::close(fd);
    }
    SocketWatcher(const SocketWatcher&) = delete;
    SocketWatcher& operator=(const SocketWatcher&) = delete;

    // Ends the thread (before SDL goes: the thread pushes SDL events).
    void stop()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_quit = true;
            }
            poke('x');
            m_thread.join();
        }
    }

    bool running() const { return m_thread.joinable(); }
    // The descriptor the quit-signal handler writes its wake byte to.
    int signalFd() const { return m_pipe[1]; }

    // Watches the sockets (-1: none in that slot) from now on; a socket's readiness wakes the next
    // or current wait once, then it is watched again only when it is named again.
    void watch(const WaitSockets& sockets)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            bool changed = false;
            for (size_t i = 0; i < kWaitSlots; ++i) {
                Slot& slot = m_slots[i];
                const WaitSocket& s = sockets[i];
                if (s.fd == slot.fd && s.wantWrite == slot.wantWrite && (slot.armed || s.fd < 0)) continue;
                slot.fd = s.fd;
                slot.wantWrite = s.wantWrite;
                slot.armed = s.fd >= 0;
                changed = true;
            }
            if (!changed) return;
        }
        poke('w');
    }

private:
    void poke(char c)
    {
        ssize_t ignored = ::write(m_pipe[1], &c, 1);
        (void)ignored;  // a full pipe already holds a wake
    }

    void wakeMainThread()
    {
        SDL_Event e{};
        e.type = m_wakeType;
        SDL_PushEvent(&e);
    }

    void run()
    {
        for (;;) {
            pollfd p[1 + kWaitSlots];
            size_t slotOf[1 + kWaitSlots] = {};
            nfds_t n = 1;
            p[0] = pollfd{m_pipe[0], POLLIN, 0};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_quit) return;
                for (size_t i = 0; i < kWaitSlots; ++i) {
                    const Slot& slot = m_slots[i];
                    if (!slot.armed) continue;
                    slotOf[n] = i;
                    p[n++] = pollfd{slot.fd, static_cast<short>(POLLIN | (slot.wantWrite ? POLLOUT : 0)), 0};
                }
            }
            if (::poll(p, n, -1) < 0) continue;  // a signal
            if (p[0].revents & POLLIN) {
                char buf[64];
                bool signalled = false;
                for (ssize_t got; (got = ::read(m_pipe[0], buf, sizeof buf)) > 0;)
                    for (ssize_t i = 0; i < got; ++i) signalled = signalled || buf[i] == 'q';
                if (signalled) wakeMainThread();
                continue;  // the watched socket may have changed: look again
            }
            bool ready = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (nfds_t k = 1; k < n; ++k) {
                    if (p[k].revents == 0) continue;
                    ready = true;
                    Slot& slot = m_slots[slotOf[k]];
                    if (slot.fd == p[k].fd) slot.armed = false;  // until the main loop waits on it again
                }
            }
            if (ready) wakeMainThread();
        }
    }

    Uint32 m_wakeType;
    int m_pipe[2] = {-1, -1};
    struct Slot {
        int fd = -1;
        bool wantWrite = false;
        bool armed = false;
    };
    std::mutex m_mutex;
    Slot m_slots[kWaitSlots];
    bool m_quit = false;
    std::thread m_thread;
};

class SdlBackend final : public Backend {
public:
    explicit SdlBackend(Uint32 wakeType) : m_wakeType(wakeType), m_watcher(wakeType)
    {
        if (m_watcher.running()) setSignalWakeFd(m_watcher.signalFd());
    }
    ~SdlBackend() override
    {
        setSignalWakeFd(-1);
        m_watcher.stop();
        if (g_exitStarted) return;
        for (SDL_Cursor* c : {m_arrow, m_appStarting, m_colorCursor})
            if (c) SDL_FreeCursor(c);
        SDL_Quit();
    }

    BackendKind kind() const override { return BackendKind::Sdl; }

    bool pollNative(Event& out) override
    {
        for (;;) {
            if (!m_pending.empty()) {
                out = m_pending.front();
                m_pending.pop_front();
                return true;
            }
            SDL_Event e;
            if (!SDL_PollEvent(&e)) return false;
            translate(e);
        }
    }

    // The sockets' readiness comes as an SDL event from the watcher thread; without the thread the
    // wait goes in short slices.
    void waitNative(uint32_t timeoutMs, const WaitSockets& sockets) override
    {
        if (socketReady(sockets)) return;
        const bool anySocket = std::any_of(sockets.begin(), sockets.end(), [](const WaitSocket& s) { return s.fd >= 0; });
        if (m_watcher.running() || !anySocket) {
            m_watcher.watch(sockets);
            ++m_nativeWaits;
            SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
            return;
        }
        Uint32 start = SDL_GetTicks();
        for (;;) {
            if (socketReady(sockets)) return;
            Uint32 waited = SDL_GetTicks() - start;
            if (waited >= timeoutMs) return;
            Uint32 slice = timeoutMs - waited < kSocketSliceMs ? timeoutMs - waited : kSocketSliceMs;
            ++m_nativeWaits;
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(slice))) return;
        }
    }
    uint64_t nativeWaits() const { return m_nativeWaits; }

    void wake() override
    {
        SDL_Event e{};
        e.type = m_wakeType;
        SDL_PushEvent(&e);
    }

    DesktopMode desktopMode() const override
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DesktopMode{};
        return DesktopMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
    }

    bool showMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) override
    {
        Uint32 flags = icon == MessageBoxIcon::Error ? SDL_MESSAGEBOX_ERROR
                     : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
        return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
    }

    std::unique_ptr<NativeWindow> createWindow(const WindowDesc& desc, std::string* error) override
    {
        return SdlWindow::make(desc, error);
    }

    void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void setSystemCursor(SystemCursor cursor) override
    {
        SDL_Cursor*& slot = cursor == SystemCursor::AppStarting ? m_appStarting : m_arrow;
        if (!slot)
            slot = SDL_CreateSystemCursor(cursor == SystemCursor::AppStarting ? SDL_SYSTEM_CURSOR_WAITARROW
                                                                                : SDL_SYSTEM_CURSOR_ARROW);
        if (slot) SDL_SetCursor(slot);
    }

    bool setColorCursor(const uint16_t* pixels, int width, int height, int pitch, int hotX, int hotY) override
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return false;
        auto* out = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint16_t p = pixels[y * pitch + x];
                uint8_t rgb[3];
                pixelToRgb(p, PixelFormat::Rgb555, rgb);
                out[y * (s->pitch / 4) + x] =
                    p == 0 ? 0 : (0xFF000000u | (Uint32(rgb[0]) << 16) | (Uint32(rgb[1]) << 8) | rgb[2]);
            }
        }
        SDL_Cursor* c = SDL_CreateColorCursor(s, SDL_clamp(hotX, 0, width - 1), SDL_clamp(hotY, 0, height - 1));
        SDL_FreeSurface(s);
        if (!c) return false;
        SDL_SetCursor(c);
        if (m_colorCursor) SDL_FreeCursor(m_colorCursor);
        m_colorCursor = c;
        return true;
    }

    void clearColorCursor() override
    {
        setSystemCursor(systemCursor());
        if (m_colorCursor) SDL_FreeCursor(m_colorCursor);
        m_colorCursor = nullptr;
    }

    std::optional<std::string> clipboardText() override
    {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text) return std::nullopt;
        std::string s = text;
        SDL_free(text);
        if (s.empty()) return std::nullopt;
        return s;
    }

    bool setClipboardText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }

    size_t defaultKeptFrames() const override { return 1; }

    SystemInfo systemInfo() const override
    {
        SystemInfo info = gatherLinuxSystemInfo();
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string first = driver ? driver : "";
        if (auto* w = static_cast<SdlWindow*>(nativeWindow())) {
            std::string renderer = w->rendererName();
            if (!renderer.empty()) first += (first.empty() ? "" : " ") + renderer;
        }
        info.videoDescription1 = first;
        if (SDL_GetNumVideoDisplays() > 1) {
            const char* second = SDL_GetDisplayName(1);
            info.videoDescription2 = second ? second : "";
        }
        return info;
    }

private:
    static constexpr Uint32 kSocketSliceMs = 5;

    void push(const Event& e) { m_pending.push_back(e); }

    SdlWindow* ourWindow(Uint32 windowId) const
    {
        auto* w = static_cast<SdlWindow*>(nativeWindow());
        return (w && w->id() == windowId) ? w : nullptr;
    }

    // Maps one SDL event to the client's events (none, one or several).
    void translate(const SDL_Event& e)
    {
        if (e.type == m_wakeType) {
            push(Event{EventKind::Wake, 0, 0, 0, 0});
            return;
        }
        switch (e.type) {
        case SDL_QUIT:
            push(Event{EventKind::Quit, 0, 0, 0, 0});
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture) onSdlAudioDeviceRemoved(e.adevice.which);
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (ourWindow(e.key.windowID)) translateKey(e.key);
            break;
        case SDL_TEXTINPUT: {
            if (!ourWindow(e.text.windowID)) break;
            if (m_keypadWalked) {
                // The keypad key just pressed was taken as a navigation key (Num Lock off, as
                // the keyboard state said): the digit the desktop typed for it as well (its Num
                // Lock state disagrees, or a tool sent the digit's keysym) is not typed.
                m_keypadWalked = false;
                if (isKeypadText(e.text.text)) break;
            }
            Uint16 mod = static_cast<Uint16>(SDL_GetModState());
            if ((mod & KMOD_LALT) && !(mod & KMOD_CTRL)) break;  // Alt combinations type no characters
            for (char16_t unit : utf8ToUtf16(e.text.text)) {
                Event ch;
                ch.kind = EventKind::Char;
                ch.wParam = unit;
                ch.modifiers = modifiersOf(mod);
                push(ch);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (ourWindow(e.motion.windowID))
                push(mouseEvent(EventKind::MouseMove, e.motion.x, e.motion.y,
                                mouseButtonsOf(e.motion.state, static_cast<Uint16>(SDL_GetModState())),
                                modifiersOf(static_cast<Uint16>(SDL_GetModState()))));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            m_keypadWalked = false;
            if (!ourWindow(e.button.windowID) || e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            EventKind kind;
            if (e.button.button == SDL_BUTTON_LEFT) kind = down ? EventKind::LButtonDown : EventKind::LButtonUp;
            else if (e.button.button == SDL_BUTTON_RIGHT) kind = down ? EventKind::RButtonDown : EventKind::RButtonUp;
            else if (e.button.button == SDL_BUTTON_MIDDLE) kind = down ? EventKind::MButtonDown : EventKind::MButtonUp;
            else break;
            Uint16 mod = static_cast<Uint16>(SDL_GetModState());
            push(mouseEvent(kind, e.button.x, e.button.y, mouseButtonsOf(SDL_GetMouseState(nullptr, nullptr), mod),
                            modifiersOf(mod)));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (!ourWindow(e.wheel.windowID)) break;
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            Point p = cursorPosition();
            Uint16 mod = static_cast<Uint16>(SDL_GetModState());
            Event w = mouseEvent(EventKind::MouseWheel, p.x, p.y, 0, modifiersOf(mod));
            w.wParam = (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(notches * 120))) << 16) |
                       mouseButtonsOf(SDL_GetMouseState(nullptr, nullptr), mod);
            push(w);
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
            if (auto* w = static_cast<SdlWindow*>(nativeWindow())) w->noteLostTargets();
            break;
        case SDL_RENDER_DEVICE_RESET:
            if (auto* w = static_cast<SdlWindow*>(nativeWindow())) w->noteLostDevice();
            break;
        default:
            break;
        }
    }

    void translateWindowEvent(const SDL_WindowEvent& we)
    {
        SdlWindow* w = ourWindow(we.windowID);
        if (!w) return;
        w->noteStale();
        Event e;
        switch (we.event) {
        case SDL_WINDOWEVENT_CLOSE:
            e.kind = EventKind::Close;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // In full screen the client's screen is the scaled play area, whatever the desktop's
            // size; a window reports its size as it is now (events may lag behind a switch).
            if (w->fullScreen()) return;
            Size s = w->clientSize();
            e = sizeEvent(s.width, s.height);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            e.kind = EventKind::Size;  // a minimised window has no client area
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.kind = EventKind::Activate;
            e.wParam = 1;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            e.kind = EventKind::Activate;
            e.wParam = 0;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            e.kind = EventKind::Paint;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            e.kind = EventKind::SysCommand;
            e.wParam = kSysCommandRestore;
            break;
        default:
            return;
        }
        e.modifiers = modifiersOf(static_cast<Uint16>(SDL_GetModState()));
        push(e);
    }

    void translateKey(const SDL_KeyboardEvent& k)
    {
        bool up = k.type == SDL_KEYUP;
        Uint16 mod = k.keysym.mod;
        uint32_t vkey = virtualKeyOfSdlKey(k.keysym.scancode, k.keysym.sym, (mod & KMOD_NUM) != 0);
        if (!up) m_keypadWalked = isKeypadTypingKey(k.keysym.scancode) && !isKeypadTypingVirtualKey(vkey);
        if (vkey == 0) return;
        uint16_t mods = modifiersOf(mod);
        bool sys = isSystemKey(vkey, mods);
        Event e;
        e.kind = up ? (sys ? EventKind::SysKeyUp : EventKind::KeyUp) : (sys ? EventKind::SysKeyDown : EventKind::KeyDown);
        e.wParam = vkey;
        e.lParam = keyMessageParam(keyOfSdlScancode(k.keysym.scancode), up, k.repeat != 0, (mods & ModAlt) != 0);
        e.modifiers = mods;
        push(e);
        // SDL types no text for the control keys; Windows' key translation does.
        if (!up) {
            if (uint16_t c = controlCharOfKey(vkey, mods)) {
                Event ch;
                ch.kind = EventKind::Char;
                ch.wParam = c;
                ch.modifiers = mods;
                push(ch);
            }
        }
    }

    // The keys of the keypad that type a digit or the decimal point with Num Lock on.
    static bool isKeypadTypingKey(SDL_Scancode sc)
    {
        return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
    }
    static bool isKeypadTypingVirtualKey(uint32_t v) { return (v >= vk::Numpad0 && v <= vk::Numpad0 + 9) || v == 0x6E; }
    // The text such a key types: one digit, or the decimal point (a comma in some layouts).
    static bool isKeypadText(const char* text)
    {
        return text[0] != '\0' && text[1] == '\0' &&
               ((text[0] >= '0' && text[0] <= '9') || text[0] == '.' || text[0] == ',');
    }

    Uint32 m_wakeType;
    bool m_keypadWalked = false;  // the last key pressed was a keypad key taken for navigation
    SocketWatcher m_watcher;
    uint64_t m_nativeWaits = 0;
    std::deque<Event> m_pending;
    SDL_Cursor* m_arrow = nullptr;
    SDL_Cursor* m_appStarting = nullptr;
    SDL_Cursor* m_colorCursor = nullptr;
};
}  // namespace

std::unique_ptr<Backend> makeSdlBackend(std::string* error)
{
    // Closing the window goes through the window procedure (which saves the desktop), not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is also a click in it, as on the system the client came from.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Registered after the window's and the backend's holders were made, so it runs before their
    // destructors do.
    static const bool exitNoted = std::atexit(noteExit) == 0;
    (void)exitNoted;
    Uint32 wakeType = SDL_RegisterEvents(1);
    if (wakeType == static_cast<Uint32>(-1)) {
        if (error) *error = "SDL_RegisterEvents failed";
        SDL_Quit();
        return nullptr;
    }
    return std::make_unique<SdlBackend>(wakeType);
}

}  // namespace platform::detail

namespace platform::sdl_testing {

PresentCounts presentCounts()
{
    if (!detail::backend() || detail::backend()->kind() != BackendKind::Sdl) return PresentCounts{};
    auto* w = static_cast<detail::SdlWindow*>(detail::nativeWindow());
    return w ? w->presentCounts() : PresentCounts{};
}

uint64_t nativeWaits()
{
    if (!detail::backend() || detail::backend()->kind() != BackendKind::Sdl) return 0;
    return static_cast<detail::SdlBackend*>(detail::backend())->nativeWaits();
}

}  // namespace platform::sdl_testing
