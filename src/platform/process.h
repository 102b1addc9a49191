// Starting other programs: with an argument vector and never through a shell, each child reaped
// when it ends; and opening a web address in the user's browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class StartError {
    None,
    NotFound,      // no such program
    BadDirectory,  // the working directory does not exist or is no folder
    Failed,        // any other reason
};

struct StartResult {
    int pid = -1;  // the child's process id; 0 when nothing was started on purpose (headless browser)
    StartError error = StartError::None;
    std::string message;
    bool ok() const { return error == StartError::None; }
};

// Starts program (looked up on PATH when it names no folder) with args as its arguments, in
// workingDir (empty: ours), with only the descriptors 0-2 open, every signal at its default action
// and none blocked. The child is reaped when it ends, so it never stays a zombie.
StartResult startProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir = std::string());
// As startProcess, but the child's standard input is a pipe that holds `input` and then ends: a
// private channel for what must not be on its command line (any local user can read that). The
// program must be an absolute path (it is never looked up on PATH). At most 4096 bytes of input.
StartResult startProcessWithInput(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& workingDir, const std::string& input);
// The absolute form of a path (relative ones taken from the current folder); the path itself when
// the current folder cannot be read.
std::string absolutePath(const std::string& path);
// Fills the buffer with bytes from the system's random source; false when it cannot.
bool randomBytes(void* buffer, size_t length);
// True while a child started here runs.
bool processRunning(int pid);
// Asks a child started here that still runs to end (SIGTERM).
void terminateProcess(int pid);
// Ends a child started here that still runs without asking (SIGKILL), for one that ignored the request.
void killProcess(int pid);
// Waits up to timeoutMs for a child started here to end; true (with its exit code, or 128 + the
// signal) when it has ended.
bool waitForProcess(int pid, uint32_t timeoutMs, int* exitCode = nullptr);

// The longest address the browser is given, in bytes.
constexpr size_t kMaxOpenableUrl = 2048;
// True for the addresses the browser may be asked to open, the one rule every caller keeps to: an
// "http://" or "https://" address (either case) with something after the scheme, at most
// kMaxOpenableUrl bytes, of printable ASCII only, without spaces or quotes (" ' `).
bool isOpenableUrl(const std::string& url);
// Opens the address in the user's browser: "xdg-open" with the address as its one argument. Other
// schemes are refused (Failed). The headless backend only records the address.
StartResult openUrl(const std::string& url, const std::string& workingDir = std::string());
// Every address openUrl was asked to open, in order (both backends).
std::vector<std::string> openedUrls();

}  // namespace platform
