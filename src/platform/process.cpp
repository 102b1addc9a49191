#include "platform/process.h"

#include "platform/system.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

struct Child {
    bool ended = false;
    int exitCode = 0;
};

std::mutex g_mutex;
std::condition_variable g_ended;
std::map<int, Child> g_children;
std::vector<std::string> g_urls;

// Waits for the child without reaping it, marks it ended, then reaps it, all while no one can
// signal it: a pid is never signalled after it may have been reused.
void reap(int pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Child& c = g_children[pid];
    c.ended = true;
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    g_ended.notify_all();
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

StartResult startProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir)
{
    StartResult result;
    if (program.empty()) {
        result.error = StartError::NotFound;
        result.message = "no program named";
        return result;
    }
    if (!workingDir.empty() && !isDirectory(workingDir)) {
        result.error = StartError::BadDirectory;
        result.message = "no folder '" + workingDir + "'";
        return result;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!workingDir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // The child gets the standard descriptors only: whatever else is open here (a descriptor a
    // library made without close-on-exec, or one opened on another thread in the middle of
    // this call) stays ours.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    int rc;
    {
        // Registered before the reaper can run, so that the child's end is never missed.
        std::lock_guard<std::mutex> lock(g_mutex);
        rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        if (rc == 0) g_children[pid] = Child{};
    }
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.error = rc == ENOENT ? StartError::NotFound : StartError::Failed;
        result.message = std::string("cannot start '") + program + "': " + std::strerror(rc);
        return result;
    }
    std::thread([pid] { reap(pid); }).detach();
    result.pid = pid;
    return result;
}

bool processRunning(int pid)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    return it != g_children.end() && !it->second.ended;
}

void terminateProcess(int pid)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    if (it != g_children.end() && !it->second.ended) ::kill(pid, SIGTERM);
}

void killProcess(int pid)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    if (it != g_children.end() && !it->second.ended) ::kill(pid, SIGKILL);
}

bool waitForProcess(int pid, uint32_t timeoutMs, int* exitCode)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    auto it = g_children.find(pid);
    if (it == g_children.end()) return false;
    bool ended = g_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [pid] { return g_children[pid].ended; });
    if (ended && exitCode) *exitCode = g_children[pid].exitCode;
    return ended;
}

bool isOpenableUrl(const std::string& url)
{
    if (url.empty()) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // no control characters
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") || startsWithNoCase(url, "mailto:");
}

StartResult openUrl(const std::string& url, const std::string& workingDir)
{
    StartResult result;
    if (!isOpenableUrl(url)) {
        result.error = StartError::Failed;
        result.message = "only http, https and mailto addresses are opened";
        return result;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_urls.push_back(url);
    }
    if (backendKind() == BackendKind::Headless) {
        result.pid = 0;
        return result;
    }
    return startProcess("xdg-open", {url}, workingDir);
}

std::vector<std::string> openedUrls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_urls;
}

}  // namespace platform
