/*
 * Keeps a mutex-guarded stack of named handlers for the end of the process. One way out drains the
 * stack before std::exit; the other leaves it untouched and only flushes output.
 */
#include "base/lifecycle.h"

#include "base/report.h"

#include <cstdlib>
#include <mutex>

std::atomic<bool> shutdownSequenceStarted{false};

namespace lifecycle {

namespace {
struct Handler {
    std::string name;
    std::function<void()> run;
};

std::mutex g_mutex;
std::vector<Handler>& stack()
{
    static std::vector<Handler>* handlers = new std::vector<Handler>();  // outlives static destructors
    return *handlers;
}
}  // namespace

void pushShutdown(const char* name, std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    stack().push_back(Handler{name ? name : "", std::move(handler)});
}

void runShutdownHandlers()
{
    // The shutdowns' lines are the session's end: the report log writes them even when full.
    ZQReport::endOfSession();
    for (;;) {
        Handler h;
        {
            // The lock covers only the removal. The mutex is not recursive, so a handler calling
            // pushShutdown under it would deadlock; as it is, this loop also runs handlers pushed
            // meanwhile.
            std::lock_guard<std::mutex> lock(g_mutex);
            if (stack().empty()) return;
            h = std::move(stack().back());
            stack().pop_back();
        }
        if (h.run) h.run();
    }
}

std::vector<std::string> pendingShutdownNames()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> names;
    for (const Handler& h : stack()) names.push_back(h.name);
    return names;
}

void exitRunningHandlers(int code)
{
    runShutdownHandlers();
    std::exit(code);
}

void exitImmediately(int code)
{
    ZQReport::log().flushAndClose();
    // std::_Exit runs no static destructors and may leave C streams unflushed.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace lifecycle
