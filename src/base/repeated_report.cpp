#include "base/repeated_report.h"

#include "platform/clock.h"

#include <cstdarg>

RepeatedReport::RepeatedReport(ReportLog::Kind kind, const char* source, const char* counted, uint32_t intervalMs,
                               ReportLog* log)
    : m_kind(kind), m_source(source ? source : ""), m_counted(counted ? counted : ""), m_intervalMs(intervalMs),
      m_log(log)
{
}

ReportLog& RepeatedReport::log() const { return m_log ? *m_log : ZQReport::log(); }

void RepeatedReport::note(const char* format, ...)
{
    const uint64_t now = platform::clock().monotonicMs();
    ++m_total;
    leaveOldFile();
    // A burst ends once a whole interval has passed without a note: its count is written first.
    if (m_inBurst && now - m_lastNoteMs >= m_intervalMs) {
        if (m_pending > 0) writeCount(now);
        m_inBurst = false;
    }
    m_lastNoteMs = now;
    if (!m_inBurst) {
        m_inBurst = true;
        m_lastLineMs = now;
        va_list args;
        va_start(args, format);
        log().report(m_kind, format, args);
        va_end(args);
        m_burstFile = log().filesOpened();  // after the line: a log not started yet opens its file for it
        return;
    }
    ++m_pending;
    if (now - m_lastLineMs >= m_intervalMs) writeCount(now);
}

void RepeatedReport::poll()
{
    leaveOldFile();
    if (m_pending == 0) return;
    const uint64_t now = platform::clock().monotonicMs();
    if (now - m_lastLineMs >= m_intervalMs) writeCount(now);
}

void RepeatedReport::finish()
{
    leaveOldFile();
    if (m_pending > 0) writeCount(platform::clock().monotonicMs());
    m_inBurst = false;
}

void RepeatedReport::leaveOldFile()
{
    if (!m_inBurst || m_burstFile == log().filesOpened()) return;
    m_inBurst = false;
    m_pending = 0;
}

void RepeatedReport::writeCount(uint64_t now)
{
    // A count already: the log does not count it again.
    log().reportCount(m_kind, "%s: %s more %s.\n", m_source.c_str(), GroupedCount(m_pending).c_str(),
                      m_counted.c_str());
    m_pending = 0;
    m_lastLineMs = now;
}
