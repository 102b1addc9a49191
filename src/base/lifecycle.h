// The process's life: the stack of shutdown handlers that start-up pushes and exit runs in
// reverse, the flag that tells the shutdown has begun, and the two ways the process ends early.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// False until the exit handlers begin; code that must not start new work during shutdown tests it.
extern std::atomic<bool> shutdownSequenceStarted;

namespace lifecycle {

// Exit code of a fatal report (refusals keep their own codes).
constexpr int kFatalExitCode = 2;

// Pushes a handler that runs at exit; handlers run last-in first-out.
void pushShutdown(const char* name, std::function<void()> handler);

// Runs every pushed handler, newest first. Each is taken off the stack before it runs, so a handler
// that ends the process (or reports fatally) does not run twice and the rest still run.
void runShutdownHandlers();

// Names of the handlers still on the stack, oldest first.
std::vector<std::string> pendingShutdownNames();

// Ends the process the way the runtime's exit does: the handlers run, then the process ends.
[[noreturn]] void exitRunningHandlers(int code);

// Ends the process at once without the handlers; the report log is flushed and closed first so
// that the reason for ending is on disk.
[[noreturn]] void exitImmediately(int code);

}  // namespace lifecycle
