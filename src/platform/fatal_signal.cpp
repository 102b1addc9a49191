/*
 * Handles five fatal signals in one handler: it repairs a mapped page if it can, otherwise runs
 * the stored hook at most once and passes the signal to the action that was set before.
 * setFatalSignalHook stores the hook first and then installs the handlers, which fills g_previous;
 * the handler finds its entry there by the signal's index in kFatalSignals.
 */
#include "platform/fatal_signal.h"

#include "platform/mapped_file.h"
#include "platform/signal_chain.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

struct FatalSignal {
    int number;
    const char* name;
};
const FatalSignal kFatalSignals[] = {
    {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// The action each signal had before ours: what runs after the hook.
struct sigaction g_previous[kFatalSignalCount];
std::atomic<FatalSignalHook> g_hook{nullptr};
static_assert(std::atomic<FatalSignalHook>::is_always_lock_free, "the signal handler reads it");
// Set by the first fatal signal even when no hook is stored, and not cleared again.
std::atomic<bool> g_hookRan{false};
std::once_flag g_installOnce;

int indexOf(int sig)
{
    for (int i = 0; i < kFatalSignalCount; ++i)
        if (kFatalSignals[i].number == sig) return i;
    return -1;
}

void onFatalSignal(int sig, siginfo_t* info, void* context)
{
    const int saved = errno;
    const int index = indexOf(sig);
    if (index < 0) return;
    // A page of a mapped file that shrank: the mapping takes zeros and the read goes on.
    if (sig == SIGBUS && info && detail::repairMappedPage(info->si_addr)) {
        errno = saved;
        return;
    }
    const struct sigaction& before = g_previous[index];
    // A si_code of 0 or less marks a signal that was sent (kill, raise), not a fault. If it was
    // ignored before, it stays ignored and does not use up the hook.
    const bool ignoredSend =
        !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN && (!info || info->si_code <= 0);
    // Once: a second fatal signal (another thread's, or a fault inside the hook) goes straight on.
    if (!ignoredSend && !g_hookRan.exchange(true)) {
        if (FatalSignalHook hook = g_hook.load()) hook(sig, kFatalSignals[index].name);
    }
    errno = saved;
    if (!ignoredSend) detail::runPreviousAction(g_previous[index], sig, info, context);
}

void install()
{
    for (int i = 0; i < kFatalSignalCount; ++i) {
        struct sigaction sa{};
        sa.sa_sigaction = onFatalSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;  // on the thread's signal stack when it has one
        // With an empty mask a different fatal signal can still arrive while the handler runs,
        // such as a fault inside the hook.
        sigemptyset(&sa.sa_mask);
        sigaction(kFatalSignals[i].number, &sa, &g_previous[i]);
    }
}

}  // namespace

void detail::runPreviousAction(const struct sigaction& before, int sig, siginfo_t* info, void* context)
{
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) {
            before.sa_sigaction(sig, info, context);
            return;
        }
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
        before.sa_handler(sig);
        return;
    }
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // A fault needs no raise: on return the same instruction faults again, now under the default
    // action. A sent signal would not come back by itself.
    if (!info || info->si_code <= 0) raise(sig);
}

void setFatalSignalHook(FatalSignalHook hook)
{
    g_hook.store(hook);
    // A second install would record onFatalSignal as its own previous action, and the handler
    // would then call itself.
    if (hook) std::call_once(g_installOnce, install);
}

bool writeAtSignal(int fd, const char* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace platform
