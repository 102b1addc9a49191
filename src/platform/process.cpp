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
#include <fcntl.h>
#include <sys/random.h>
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

namespace {

StartResult spawn(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                  const std::string* input)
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

    int pipeEnds[2] = {-1, -1};
    if (input) {
        if (input->size() > 4096 || program.empty() || program[0] != '/') {
            result.error = StartError::Failed;
            result.message = "a child with private input needs an absolute program path and at most 4096 bytes";
            return result;
        }
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            result.error = StartError::Failed;
            result.message = std::string("no pipe: ") + std::strerror(errno);
            return result;
        }
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!workingDir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // The pipe's reading end becomes the child's standard input (dup2 leaves the copy open across
    // the exec; both original ends close with the rest).
    if (input) ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    // The child gets the standard descriptors only: whatever else is open here (a descriptor a
    // library made without close-on-exec, or one opened on another thread in the middle of
    // this call) stays ours.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with every signal at its default action and none blocked: what this process
    // ignores (SIGPIPE, so that a closed socket is an error and not an end) or blocks on the calling
    // thread is ours, and a program that inherited it would not end on a broken pipe or a signal.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int rc;
    {
        // Registered before the reaper can run, so that the child's end is never missed.
        std::lock_guard<std::mutex> lock(g_mutex);
        rc = input ? ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                   : ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
        if (rc == 0) g_children[pid] = Child{};
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (input) {
        ::close(pipeEnds[0]);
        if (rc == 0) {
            // Less than a pipe's capacity: the write completes at once, whether the child reads or not.
            size_t done = 0;
            while (done < input->size()) {
                ssize_t n = ::write(pipeEnds[1], input->data() + done, input->size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
        }
        ::close(pipeEnds[1]);
    }
    if (rc != 0) {
        result.error = rc == ENOENT ? StartError::NotFound : StartError::Failed;
        result.message = std::string("cannot start '") + program + "': " + std::strerror(rc);
        return result;
    }
    std::thread([pid] { reap(pid); }).detach();
    result.pid = pid;
    return result;
}

}  // namespace

StartResult startProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir)
{
    return spawn(program, args, workingDir, nullptr);
}

StartResult startProcessWithInput(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& workingDir, const std::string& input)
{
    return spawn(program, args, workingDir, &input);
}

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/') return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    std::string out = buffer;
    if (path.empty() || path == ".") return out;
    std::string rest = path;
    if (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    return out + (out.empty() || out.back() != '/' ? "/" : "") + rest;
}

bool randomBytes(void* buffer, size_t length)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        ssize_t n = ::getrandom(out, length, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        length -= static_cast<size_t>(n);
    }
    return true;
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
    const size_t skip = startsWithNoCase(url, "http://") ? 7 : startsWithNoCase(url, "https://") ? 8 : 0;
    if (skip == 0 || url.size() <= skip || url.size() > kMaxOpenableUrl) return false;
    for (char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        // No control character, space, byte beyond ASCII (an address from a page is percent-encoded
        // before it comes here) or quote: the address reaches the browser as one plain word.
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\'' || c == '`') return false;
    }
    return true;
}

StartResult openUrl(const std::string& url, const std::string& workingDir)
{
    StartResult result;
    if (!isOpenableUrl(url)) {
        result.error = StartError::Failed;
        result.message = "only plain http and https addresses are opened";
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
