// The last words of a process that a fatal signal ends (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL):
// a hook that writes what would otherwise be lost with the process (the report log's held counts),
// run once from the signal's handler before the action the signal had before it (the default one:
// the process ends by the signal, with its core; a sanitizer's: its report).
#pragma once

#include <cstddef>

namespace platform {

// What the hook is told: the signal's number and its name ("SIGABRT").
using FatalSignalHook = void (*)(int signal, const char* name);

// Installs the handlers (the first time) and makes the hook the one they run; null runs none. The
// hook runs inside a signal handler, on whatever thread the signal came to, perhaps while that
// thread held a lock or was inside malloc: it may only make async-signal-safe calls (writeAtSignal),
// take no lock, allocate nothing and use no stdio. A fault that the mapped files repair (a page of
// a file that shrank, mapped_file.h) is not fatal and runs no hook.
void setFatalSignalHook(FatalSignalHook hook);

// write(2) of every byte to the descriptor, again after an interruption or a short write;
// async-signal-safe. False when the descriptor takes no more.
bool writeAtSignal(int fd, const char* bytes, size_t n);

}  // namespace platform
