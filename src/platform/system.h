// Bringing the platform layer up and down, the choice of backend, and what it knows of the desktop.
#pragma once

#include <string>

namespace platform {

enum class BackendKind {
    Sdl,       // a real window, input and audio through SDL2
    Headless,  // no window: injected input, frames kept in memory
};

struct DesktopMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

struct InitOptions {
    BackendKind backend = BackendKind::Sdl;
    DesktopMode headlessDesktop{1024, 768, 32};  // what the headless backend reports as the desktop
};

// Starts the backend. False (with a reason) when SDL cannot start; the headless backend always starts.
bool init(const InitOptions& options, std::string* error);
void shutdown();
bool isInitialised();
BackendKind backendKind();

DesktopMode desktopMode();

// SIGINT and SIGTERM post the quit message (exit code 0) so that an interrupted client shuts down
// in order; SIGPIPE is ignored so that a closed socket is an error return, not a kill.
void installSignalHandlers();

}  // namespace platform
