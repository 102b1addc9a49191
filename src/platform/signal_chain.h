// The platform's own signal handlers hand a signal they do not keep on to the action it had before
// them. Only the platform's sources include this header.
#pragma once

#include <csignal>

namespace platform::detail {

// Runs `before` (the action the signal had before ours) for the signal: a handler of someone else's
// (a sanitizer's) is called with what the signal brought. Otherwise the default action is put back:
// a fault runs its instruction again when the handler returns, and faults again, now ending the
// process as an unhandled signal would; a signal that was sent (kill, raise, abort) is sent again,
// and comes as the handler returns, since it is blocked until then. Async-signal-safe.
void runPreviousAction(const struct sigaction& before, int sig, siginfo_t* info, void* context);

}  // namespace platform::detail
