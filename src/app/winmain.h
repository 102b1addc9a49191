// WinMain: the client's start-up in its fixed order, the main loop, and the steps after it.
#pragma once

#include "base/options.h"

#include <span>

// One step of the start-up. A step whose `run` is empty starts a manager that this build does not
// have yet: it keeps its place and name in the order and is filled in when the manager joins.
struct StartupStep {
    int number;
    const char* name;
    void (*run)();
    const char* shutdownName;  // pushed right after `run` when `shutdown` is set
    void (*shutdown)();
};

// True for a step whose manager is not in this build yet.
inline bool isPending(const StartupStep& step) { return step.run == nullptr && step.shutdown == nullptr; }

std::span<const StartupStep> startupSteps();
std::span<const StartupStep> afterLoopSteps();
// The start's steps that run just after the first frame is presented (the main loop runs them).
std::span<const StartupStep> afterFirstFrameSteps();

// Runs the start-up, the main loop and the after-loop steps; returns the quit message's exit code.
// The pushed shutdowns run afterwards (lifecycle::runShutdownHandlers).
int WinMain(const ClientOptions& options);

// The texts of the refusals.
namespace refusal {
constexpr const char* kAnotherCopy = "Another copy of ZQ is already running!";
constexpr const char* kAnotherInstance = "Another instance of ZQ is already running.";
constexpr const char* kPatchRunning = "An instance of ZQ Patch is already running.";
constexpr const char* kColorCaption = "Error: Color Mode";
constexpr const char* kColorText =
    "ERROR: Orvane Online requires that Windows be in 16-bit color mode in order to run.\n\nPlease go to the Windows "
    "Display Settings in the Control Panel and change the color setting before attempting to run ZQ.";
}  // namespace refusal

// Names of the single-instance objects.
constexpr const char* kWindowClassName = "Orvane Online";
constexpr const char* kClientMappingName = "ZqClientApp";
constexpr const char* kPatchMappingName = "ZqPatchApp";
