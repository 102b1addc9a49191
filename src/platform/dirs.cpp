/*
 * Finds the client's per-user folders from the environment and creates them when they are asked
 * for. userDir picks the path under a mutex, with the config override winning over the
 * environment, and then has makeDirs create it. The override must come before the first config
 * lookup, since paths already handed out do not change.
 */
#include "platform/dirs.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_mutex;
std::string g_configOverride;

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    // Only an absolute path counts; a relative value such as cfg is treated as unset.
    return (v && *v == '/') ? std::string(v) : std::string();
}

std::string home()
{
    const char* h = std::getenv("HOME");
    return (h && *h) ? std::string(h) : std::string("/tmp");
}

bool isDir(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string joinPath(const std::string& a, const std::string& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    // The pieces a/ and /b give a/b: one of the two slashes is dropped.
    if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
    return b.front() == '/' ? a + b : a + "/" + b;
}

bool makeDirs(const std::string& path, unsigned mode)
{
    if (path.empty()) return false;
    if (isDir(path)) return true;
    // Starting at 1 skips the root slash: /a/b/c makes /a, then /a/b, and the last piece follows
    // after the loop.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string prefix = path.substr(0, pos);
        if (!isDir(prefix) && ::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    // EEXIST may also mean a plain file of that name, so the folder itself is checked.
    return isDir(path);
}

void setConfigDirOverride(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_configOverride = path;
}

std::string userDir(UserDir which)
{
    std::string path;
    {
        // Released before the fallback below calls userDir again, which would deadlock on this
        // mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        switch (which) {
        case UserDir::Config:
            path = !g_configOverride.empty() ? g_configOverride
                 : !env("XDG_CONFIG_HOME").empty() ? env("XDG_CONFIG_HOME") + "/zq"
                                                   : home() + "/.config/zq";
            break;
        case UserDir::State:
            path = !env("XDG_STATE_HOME").empty() ? env("XDG_STATE_HOME") + "/zq" : home() + "/.local/state/zq";
            break;
        case UserDir::Cache:
            path = !env("XDG_CACHE_HOME").empty() ? env("XDG_CACHE_HOME") + "/zq" : home() + "/.cache/zq";
            break;
        case UserDir::Runtime:
            if (!env("XDG_RUNTIME_DIR").empty()) path = env("XDG_RUNTIME_DIR") + "/zq";
            break;
        }
    }
    // Without a runtime folder the locks live beside the logs: every copy of the client for this user
    // sees them there, whatever config folder it was given.
    if (which == UserDir::Runtime && (path.empty() || !makeDirs(path))) return userDir(UserDir::State);
    return makeDirs(path) ? path : std::string();
}

std::string executablePath()
{
    char buffer[4096];
    // readlink adds no terminating zero, so the returned length is used.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace platform
