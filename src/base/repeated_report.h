// A fault that a peer (a local program, a server) can repeat without end is reported as a short
// line per cause, not per repeat: the first in full, the later ones only counted, and the count
// written as one line ("... 10,000 more ...") at most once per interval and when the reporter ends
// (its link closes). Once a whole interval has passed without one, the next is reported in full
// again, so a fault that comes now and then is always told in full. A count belongs to the log file
// of its burst's first line: once the log has opened a new file (a new start of the log), the next
// one is told in full there and the old count is dropped, so a reporter kept for the whole process
// (a handler's static) opens each log with a full line.
//
// The report log counts every format repeated in a burst by itself (ReportLog); a reporter is for a
// cause whose count is to carry its own words ("9,999 more lines dropped") or end with its link
// (finish). Its count lines go to the log as counts (ReportLog::reportCount), not counted again.
#pragma once

#include "base/report.h"

#include <cstdint>
#include <string>

class RepeatedReport {
public:
    static constexpr uint32_t kDefaultIntervalMs = 1000;

    // `kind`: the level of both lines. `source` opens the count line ("CGMSSock::SendMessage"),
    // `counted` follows the number ("lines that do not fit the send area, not sent"). `log`: the
    // process's log unless given.
    RepeatedReport(ReportLog::Kind kind, const char* source, const char* counted,
                   uint32_t intervalMs = kDefaultIntervalMs, ReportLog* log = nullptr);

    // One more: reported with this text when it opens a burst, else counted (and the count written
    // once its interval is over).
    void note(const char* format, ...) ZQ_PRINTF(2, 3);
    // Writes the count once its interval is over: for the reporter's poll, so that the count of a
    // burst that stopped is not held back until the next one.
    void poll();
    // Writes what is counted at once and lets the next one open a burst (the link closed).
    void finish();

    uint64_t total() const { return m_total; }      // every note since it was made
    uint64_t pending() const { return m_pending; }  // counted, not written yet

private:
    void writeCount(uint64_t now);
    // Ends a burst whose first line went to an earlier file of the log, dropping its count.
    void leaveOldFile();
    ReportLog& log() const;

    ReportLog::Kind m_kind;
    std::string m_source;
    std::string m_counted;
    uint32_t m_intervalMs;
    ReportLog* m_log;
    bool m_inBurst = false;
    uint64_t m_burstFile = 0;   // the log's file of the burst's first line (ReportLog::filesOpened)
    uint64_t m_lastLineMs = 0;  // when the last line was written
    uint64_t m_lastNoteMs = 0;
    uint64_t m_pending = 0;
    uint64_t m_total = 0;
};
