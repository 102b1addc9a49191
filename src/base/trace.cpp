/*
 * Formats a message into the report log while tracing is on; that state is one global, read from
 * the environment at the first query unless setTracing has already set it.
 */
#include "base/trace.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace zqtrace {

namespace {
int g_tracing = -1;  // -1: the environment not read yet
}

bool tracing()
{
    if (g_tracing < 0) {
        const char* v = std::getenv("ZQ_TRACE");
        g_tracing = v && *v && std::string(v) != "0" ? 1 : 0;
    }
    return g_tracing != 0;
}

void setTracing(bool on) { g_tracing = on ? 1 : 0; }

void trace(const char* format, ...)
{
    if (!tracing()) return;
    va_list args;
    va_start(args, format);
    ZQReport::log().report(ReportLog::Kind::Plain, format, args);
    va_end(args);
}

}  // namespace zqtrace
