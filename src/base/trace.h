// Traces: the steps of a routine (each file looked up, opened and closed, the data cache's layout),
// written to the report log as plain output only while tracing is on. Tracing is off unless the
// environment's ZQ_TRACE is set (and not "0"), or a program turns it on.
#pragma once

#include "base/report.h"

namespace zqtrace {

void trace(const char* format, ...) ZQ_PRINTF(1, 2);
bool tracing();
void setTracing(bool on);

}  // namespace zqtrace
