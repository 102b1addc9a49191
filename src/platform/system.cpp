#include "platform/system.h"

#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"

#include <atomic>
#include <csignal>
#include <deque>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
std::unique_ptr<detail::Backend> g_backend;
std::mutex g_queueMutex;
std::deque<Event> g_posted;
std::mutex g_boxMutex;
std::vector<RecordedMessageBox> g_boxes;
volatile std::sig_atomic_t g_quitSignal = 0;
std::atomic<int> g_signalWakeFd{-1};

extern "C" void onQuitSignal(int)
{
    g_quitSignal = 1;
    int fd = g_signalWakeFd.load();
    if (fd >= 0) {
        ssize_t ignored = ::write(fd, "q", 1);  // async-signal-safe wake of a waiting loop
        (void)ignored;
    }
}

bool takePosted(Event& out)
{
    if (g_quitSignal) {
        g_quitSignal = 0;
        out = Event{EventKind::Quit, 0, 0, 0, 0};
        return true;
    }
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (g_posted.empty()) return false;
    out = g_posted.front();
    g_posted.pop_front();
    return true;
}
}  // namespace

namespace detail {
Backend* backend() { return g_backend.get(); }
void setSignalWakeFd(int fd) { g_signalWakeFd.store(fd); }
}  // namespace detail

bool init(const InitOptions& options, std::string* error)
{
    if (g_backend) return true;
    if (options.backend == BackendKind::Sdl) {
        g_backend = detail::makeSdlBackend(error);
        if (!g_backend) return false;
    } else {
        g_backend = detail::makeHeadlessBackend(options.headlessDesktop);
    }
    return true;
}

void shutdown()
{
    g_backend.reset();
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_posted.clear();
}

bool isInitialised() { return g_backend != nullptr; }

BackendKind backendKind() { return g_backend ? g_backend->kind() : BackendKind::Headless; }

DesktopMode desktopMode() { return g_backend ? g_backend->desktopMode() : DesktopMode{}; }

void installSignalHandlers()
{
    std::signal(SIGPIPE, SIG_IGN);
    // SDL turns these signals into its own quit event; the headless backend needs ours.
    if (!g_backend || g_backend->kind() == BackendKind::Headless) {
        std::signal(SIGINT, onQuitSignal);
        std::signal(SIGTERM, onQuitSignal);
    }
}

bool pollEvent(Event& out)
{
    if (takePosted(out)) return true;
    if (detail::takePendingAudioEvent(out)) return true;
    while (g_backend && g_backend->pollNative(out)) {
        if (out.kind != EventKind::Wake) return true;
    }
    return false;
}

bool waitForEvents(uint32_t timeoutMs)
{
    if (g_quitSignal) return true;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (!g_posted.empty()) return true;
    }
    if (clock().isManual() || !g_backend) {
        clock().sleepMs(timeoutMs);
        return false;
    }
    g_backend->waitNative(timeoutMs);
    return true;
}

void postEvent(const Event& event)
{
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_posted.push_back(event);
    }
    if (g_backend) g_backend->wake();
}

void postQuit(int exitCode)
{
    Event e;
    e.kind = EventKind::Quit;
    e.wParam = static_cast<uint32_t>(exitCode);
    postEvent(e);
}

void messageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon)
{
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        g_boxes.push_back({text, caption, icon});
    }
    std::cerr << (caption.empty() ? std::string() : caption + ": ") << text << std::endl;
    if (g_backend) g_backend->showMessageBox(text, caption, icon);
}

std::vector<RecordedMessageBox> recordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    return g_boxes;
}

}  // namespace platform
