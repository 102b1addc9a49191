// Internal: what each backend (sdl, headless) supplies to the common platform code.
#pragma once

#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/system.h"

#include <memory>

namespace platform::detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind kind() const = 0;
    // Takes the next event of the backend's own source (SDL's queue); false when none.
    virtual bool pollNative(Event& out) = 0;
    // Blocks until something may have arrived or the time-out ran out. When socketFd is not -1, the
    // wait also ends when that socket is readable (or writable, with wantWrite).
    virtual void waitNative(uint32_t timeoutMs, int socketFd, bool wantWrite) = 0;
    // Ends a waitNative early; safe from any thread.
    virtual void wake() = 0;
    virtual DesktopMode desktopMode() const = 0;
    // Shows a box; false when the backend has no way to show one (the text still reached stderr).
    virtual bool showMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) = 0;
};

std::unique_ptr<Backend> makeSdlBackend(std::string* error);
std::unique_ptr<Backend> makeHeadlessBackend(const DesktopMode& desktop);

// The running backend, or null before init and after shutdown.
Backend* backend();

// True when the socket is ready (readable, or writable with wantWrite) or in error; never waits.
bool socketReady(int fd, bool wantWrite);

// A descriptor that the quit-signal handler writes one byte to, so that a waiting loop wakes (-1: none).
void setSignalWakeFd(int fd);

}  // namespace platform::detail
