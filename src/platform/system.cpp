/*
 * Owns the one backend and merges several event sources into a single stream. pollEvent() tries
 * them in a fixed order: a quit signal, the posted queue, audio, then the backend's native events;
 * waitForEvents() passes the time until polling is worthwhile again. The posted queue has its own
 * mutex, and the signal handler speaks to the loop only through lock-free variables and a wake
 * descriptor. The backend pointer is not guarded, so init() and shutdown() must not overlap with
 * other threads' calls.
 */
#include "platform/system.h"
#include "platform/modal_wait.h"

#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "platform/input_script.h"

#include <atomic>
#include <csignal>
#include <deque>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {
std::unique_ptr<detail::Backend> g_backend;
std::mutex g_queueMutex;
std::deque<Event> g_posted;
std::mutex g_boxMutex;
std::vector<RecordedMessageBox> g_boxes;
// Signals that arrive before the loop takes this flag merge into one quit event.
volatile std::sig_atomic_t g_quitSignal = 0;
std::atomic<int> g_signalWakeFd{-1};
std::atomic<int> g_waitSocket[kWaitSlots] = {-1, -1};
std::atomic<bool> g_waitSocketWrite[kWaitSlots] = {false, false};
std::atomic<uint16_t> g_modifiers{0};

// A count, not a flag, so that with nested boxes the handler sees zero only after the last one has
// closed.
std::atomic<int> g_modalWaits{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

extern "C" void onQuitSignal(int signal)
{
    if (g_modalWaits.load() > 0) {
        // Nothing takes the quit message while a modal box is up: end as the signal's default does.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its handler runs, so the raised one is delivered as the
        // handler returns and then ends the process.
        std::raise(signal);
        return;
    }
    g_quitSignal = 1;
    int fd = g_signalWakeFd.load();
    if (fd >= 0) {
        ssize_t ignored = ::write(fd, "q", 1);  // async-signal-safe wake of a waiting loop
        (void)ignored;
    }
}

// The quit flag comes before the queue, so an interrupt is not held up by events already posted.
// It is cleared first, so a later signal makes a new quit event.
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

bool socketReady(const WaitSockets& sockets)
{
    pollfd p[kWaitSlots];
    nfds_t n = 0;
    for (const WaitSocket& s : sockets)
        if (s.fd >= 0) p[n++] = pollfd{s.fd, static_cast<short>(POLLIN | (s.wantWrite ? POLLOUT : 0)), 0};
    // The zero timeout makes this a check, not a wait. poll() also reports errors and hang-ups
    // unasked, so a broken socket counts as ready and its owner gets to see the failure.
    return n > 0 && ::poll(p, n, 0) > 0;
}
}  // namespace detail

void setWaitSocket(WaitSlot slot, int handle, bool wantWrite)
{
    const size_t i = static_cast<size_t>(slot);
    if (i >= kWaitSlots) return;
    // Stored before the handle, while waitForEvents() loads the handle first: a waiter that sees a
    // new handle does not pair it with the previous socket's write flag.
    g_waitSocketWrite[i].store(wantWrite);
    g_waitSocket[i].store(handle);
}

bool init(const InitOptions& options, std::string* error)
{
    // A second call succeeds without looking at its options; changing the backend takes a
    // shutdown() first.
    if (g_backend) return true;
    if (options.backend == BackendKind::Sdl) {
        g_backend = detail::makeSdlBackend(error);
        if (!g_backend) return false;
    } else {
        g_backend = detail::makeHeadlessBackend(options.headlessDesktop);
    }
    detail::resetPresentedFrames(g_backend->defaultKeptFrames());
    return true;
}

void shutdown()
{
    // The screenshot and the window state are dealt with while the backend still exists. Posted
    // events that nobody took are dropped at the end.
    detail::writeLastFrameScreenshot();
    detail::destroyWindowState();
    clearInputScript();
    g_backend.reset();
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_posted.clear();
}

bool isInitialised() { return g_backend != nullptr; }

// Headless is also the answer before init() and after shutdown(), so Settings keeps to memory at
// those times.
BackendKind backendKind() { return g_backend ? g_backend->kind() : BackendKind::Headless; }

DesktopMode desktopMode() { return g_backend ? g_backend->desktopMode() : DesktopMode{}; }

void installSignalHandlers()
{
    std::signal(SIGPIPE, SIG_IGN);
    // In place of SDL's own (which only queues its quit event, and no one takes it while a modal box
    // is up): ours posts the quit message, or ends the process while a box is up.
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
}

ModalWait::ModalWait() { ++g_modalWaits; }
ModalWait::~ModalWait() { --g_modalWaits; }

namespace {
// What taking an event tells the rest of the layer: where the mouse is, which modifiers are held.
bool took(const Event& e)
{
    switch (e.kind) {
    case EventKind::MouseMove:
    case EventKind::LButtonDown:
    case EventKind::LButtonUp:
    case EventKind::LButtonDblClk:
    case EventKind::RButtonDown:
    case EventKind::RButtonUp:
    case EventKind::RButtonDblClk:
    case EventKind::MButtonDown:
    case EventKind::MButtonUp:
        detail::setCursorPosition(e.x, e.y);
        break;
    default:
        break;
    }
    // Replaced by each event taken, whatever its kind, so modifierState() tells what held at the
    // last event taken, not what the keyboard is doing now.
    g_modifiers = e.modifiers;
    return true;
}
}  // namespace

bool pollEvent(Event& out)
{
    detail::pumpInputScript();
    if (takePosted(out)) return took(out);
    if (detail::takePendingAudioEvent(out)) return took(out);
    while (g_backend && g_backend->pollNative(out)) {
        // A Wake event serves only to end a wait, so it is swallowed here and the next native
        // event is tried.
        if (out.kind != EventKind::Wake) return took(out);
    }
    return false;
}

uint16_t modifierState() { return g_modifiers; }

Event mouseEvent(EventKind kind, int x, int y, uint32_t buttons, uint16_t modifiers)
{
    Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.wParam = buttons;
    // Packs y above x, 16 bits each: x 10 and y 20 give 1310730. Going through uint16_t keeps a
    // negative x, such as -1, from spreading its sign bits over y.
    e.lParam = (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
    e.modifiers = modifiers;
    return e;
}

Event sizeEvent(int width, int height)
{
    Event e;
    e.kind = EventKind::Size;
    e.x = width;
    e.y = height;
    e.lParam = (static_cast<int64_t>(static_cast<uint16_t>(height)) << 16) | static_cast<uint16_t>(width);
    return e;
}

// True means that polling is worthwhile, not that an event is certain: a native wait that merely
// timed out returns true as well.
bool waitForEvents(uint32_t timeoutMs)
{
    if (g_quitSignal) return true;
    long scripted = detail::msUntilNextScriptAction();
    if (scripted == 0) return true;
    // A script action due in 30 ms cuts a wait of 100 ms to 30, so that it runs on time.
    if (scripted > 0 && static_cast<uint32_t>(scripted) < timeoutMs) timeoutMs = static_cast<uint32_t>(scripted);
    {
        // The lock ends with this block; held through the wait, it would stall postEvent() in
        // other threads.
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (!g_posted.empty()) return true;
    }
    // A manual clock is passed the timeout itself instead of waiting on the desktop in real time.
    if (clock().isManual() || !g_backend) {
        clock().sleepMs(timeoutMs);
        return false;
    }
    detail::WaitSockets sockets;
    for (size_t i = 0; i < kWaitSlots; ++i) sockets[i] = {g_waitSocket[i].load(), g_waitSocketWrite[i].load()};
    g_backend->waitNative(timeoutMs, sockets);
    return true;
}

void postEvent(const Event& event)
{
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_posted.push_back(event);
    }
    // Comes after the push, so that a loop woken by it finds the event in the queue.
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
        // The list is bounded: the oldest box makes room for the newest.
        if (g_boxes.size() >= kMaxRecordedMessageBoxes) g_boxes.erase(g_boxes.begin());
        g_boxes.push_back({text, caption, icon});
    }
    // Captions such as "ZQReport::fatal: " already end in their own separator.
    std::string head = caption;
    while (!head.empty() && (head.back() == ' ' || head.back() == ':')) head.pop_back();
    // "ZQReport::fatal: " is cut to "ZQReport::fatal" and gets one ": " back; a caption of
    // separators alone prints just the text.
    std::cerr << (head.empty() ? std::string() : head + ": ") << text << std::endl;
    if (g_backend) {
        // Lives exactly as long as the box is shown, so that SIGINT or SIGTERM ends the process in
        // that time instead of setting a flag nobody reads.
        ModalWait modal;
        g_backend->showMessageBox(text, caption, icon);
    }
}

std::vector<RecordedMessageBox> recordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    return g_boxes;
}

void forgetRecordedMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    g_boxes.clear();
}

}  // namespace platform
