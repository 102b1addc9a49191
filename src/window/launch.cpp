/*
 * Starts programs and opens addresses through the platform layer; finish turns either result into
 * a process id or -1 and records in a shared flag whether the working directory was the cause.
 */
#include "window/launch.h"

#include "base/report.h"
#include "platform/process.h"

namespace {
bool g_badDirectory = false;

// An address as the log may show it: without its query, which may carry a session's data.
std::string loggable(const std::string& url)
{
    // Without a "?" or "#" the search gives npos, and substr then keeps the whole address.
    std::string s = url.substr(0, url.find_first_of("?#"));
    return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

int64_t finish(const platform::StartResult& r, const char* what, const std::string& name)
{
    g_badDirectory = r.error == platform::StartError::BadDirectory;
    if (r.ok()) return r.pid;
    ZQReport::warning("%s: cannot start '%s': %s\n", what, name.c_str(), r.message.c_str());
    return -1;
}
}  // namespace

int64_t LaunchProgram(const std::string& workingDirectory, const std::string& program,
                      const std::vector<std::string>& args)
{
    return finish(platform::startProcess(program, args, workingDirectory), "LaunchProgram", program);
}

int64_t LaunchBrowser(const std::string& workingDirectory, const std::string& url)
{
    if (!platform::isOpenableUrl(url)) {
        // This path does not go through finish, so the flag is cleared here; a value left from an
        // earlier launch would make OpenURL skip its message.
        g_badDirectory = false;
        ZQReport::warning("LaunchBrowser: refused to open '%s': only plain http and https addresses are opened.\n",
                          loggable(url).c_str());
        return -1;
    }
    return finish(platform::openUrl(url, workingDirectory), "LaunchBrowser", loggable(url));
}

bool browserLaunchBadDirectory() { return g_badDirectory; }
