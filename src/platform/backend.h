// Internal: what each backend (sdl, headless) supplies to the common platform code.
#pragma once

#include "platform/display.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/sysinfo.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "platform/window.h"

#include <array>
#include <memory>
#include <optional>
#include <span>

namespace platform::detail {

// A socket the main loop's wait watches, one per link (tcp_socket.h: WaitSlot).
struct WaitSocket {
    int fd = -1;
    bool wantWrite = false;
};
using WaitSockets = std::array<WaitSocket, kWaitSlots>;

// A backend's main window, with the output that frames are presented on.
class NativeWindow : public Window {
public:
    // Switches to full screen showing frames of width x height; `format` receives the surface's form.
    virtual FullScreenResult enterFullScreen(int width, int height, bool vsync, PixelFormat& format) = 0;
    virtual void leaveFullScreen() = 0;
    // Shows one finished frame. `changed` lists the parts that differ from the frame presented
    // before (disjoint, top to bottom); empty when the frame is the same. `whole`: the first frame
    // on this surface, or one after a change of its shape, which has no frame before it.
    virtual void present(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format,
                         bool fullScreen, std::span<const ChangedRect> changed, bool whole) = 0;
    // True once after the output lost its contents; the output is restored by then.
    virtual bool takeLost() = 0;
    // The form of the windowed surface for frames of the given form: the headless backend keeps it,
    // the sdl backend shows 5-6-5 (the form SDL converts fastest to any screen).
    virtual PixelFormat windowedFormat(PixelFormat frames) const { return frames; }
    // Extra pixels at the end of each surface row (the headless backend can pad rows for tests).
    virtual int surfacePitchPadding() const { return 0; }
    virtual void setIntegerScaling(bool) {}
    // The backend's own id of the window (SDL's window id; 0 for none).
    virtual uint32_t nativeId() const { return 0; }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind kind() const = 0;
    // Takes the next event of the backend's own source (SDL's queue); false when none.
    virtual bool pollNative(Event& out) = 0;
    // Blocks until something may have arrived or the time-out ran out. The wait also ends when one
    // of the sockets (those not -1) is readable (or writable, with wantWrite).
    virtual void waitNative(uint32_t timeoutMs, const WaitSockets& sockets) = 0;
    // Ends a waitNative early; safe from any thread.
    virtual void wake() = 0;
    virtual DesktopMode desktopMode() const = 0;
    // Shows a box; false when the backend has no way to show one (the text still reached stderr).
    virtual bool showMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) = 0;

    virtual std::unique_ptr<NativeWindow> createWindow(const WindowDesc& desc, std::string* error) = 0;
    virtual void showCursor(bool show) = 0;
    virtual void setSystemCursor(SystemCursor cursor) = 0;
    virtual bool setColorCursor(const uint16_t* pixels, int width, int height, int pitch, int hotX, int hotY) = 0;
    virtual void clearColorCursor() = 0;
    virtual std::optional<std::string> clipboardText() = 0;
    virtual bool setClipboardText(const std::string& utf8) = 0;
    // How many presented frames are kept by default.
    virtual size_t defaultKeptFrames() const = 0;
    virtual SystemInfo systemInfo() const = 0;
};

// The main window of the running backend (null when none); used by the backends' event code.
NativeWindow* nativeWindow();

// The SDL key of a key event as a virtual key; the physical key's table row for its scan code.
uint32_t virtualKeyOfSdlKey(int scancode, int keycode, bool numLock);
const KeyInfo* keyOfSdlScancode(int scancode);

// Called by the display when a frame was presented, and by shutdown for the last-frame screenshot.
void recordPresentedFrame(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format, bool fullScreen);
void writeLastFrameScreenshot();
void resetPresentedFrames(size_t keep);

// The display that presents through a window's output.
std::unique_ptr<Display> makeDisplay(NativeWindow& window);

// Records where the mouse is (from mouse events as they are taken).
void setCursorPosition(int x, int y);

// Forgets the window (platform shutdown).
void destroyWindowState();

std::unique_ptr<Backend> makeSdlBackend(std::string* error);
std::unique_ptr<Backend> makeHeadlessBackend(const DesktopMode& desktop);

// The running backend, or null before init and after shutdown.
Backend* backend();

// True when one of the sockets is ready (readable, or writable with wantWrite) or in error; never
// waits.
bool socketReady(const WaitSockets& sockets);

// A descriptor that the quit-signal handler writes one byte to, so that a waiting loop wakes (-1: none).
void setSignalWakeFd(int fd);

}  // namespace platform::detail
