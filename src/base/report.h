// The report log: five levels of printf-style reports, one log file per running client, the errata
// file for reports made after the log stopped, and the fatal report that ends the program; and the
// debug level below them (each step of a routine, what each call was given), written only while
// debugging is on: the environment's ZQ_DEBUG is set and not "0", or a program turns it on.
//
// The log bounds itself, whoever reports: a line reported again and again from one place (one
// format) is written in full a few times and then counted, the count written as one line ("...
// 4,997 more like this.") at most once a second and when the log closes; and a file takes a bounded
// number of bytes, after which one line says the log is full and only the end of the session is
// written. Fatal reports are always written.
#pragma once

#include "platform/named_lock.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#define ZQ_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Level masks: a report with 0x20 and 0x08 shows a box, one with 0x20 ends the program.
enum ReportLevel : unsigned {
    kReportFatal = 0x3F,
    kReportError = 0x1F,
    kReportWarning = 0x15,
    kReportMessage = 0x15,
    kReportPlain = 0x15,
};

// One report log. The client uses the process-wide one through ZQReport; tests make their own.
class ReportLog {
public:
    enum class Kind { Fatal, Error, Warning, Message, Plain, Debug };

    // dir: the folder of the log files; empty means the user's state folder, looked up at start.
    explicit ReportLog(std::string dir = std::string());
    ~ReportLog();

    void start();
    void stop();
    int getInstanceCount() const { return m_instanceCount; }

    void report(Kind kind, const char* format, va_list args) ZQ_PRINTF(3, 0);
    void reportf(Kind kind, const char* format, ...) ZQ_PRINTF(3, 4);
    // A line that is a count already (a RepeatedReport's): not counted again, only bounded.
    void reportCount(Kind kind, const char* format, ...) ZQ_PRINTF(3, 4);

    // Repeats: the first kFullLinesPerBurst lines of a format in a burst are written in full, the
    // rest counted; a burst ends once kRepeatIntervalMs pass without the format, and a count is
    // written at most once per interval (on a report or a poll) and when the file closes. The debug
    // level is not counted (a maintainer turns it on to see every step), only bounded.
    static constexpr int kFullLinesPerBurst = 3;
    static constexpr uint32_t kRepeatIntervalMs = 1000;
    // Writes the counts whose interval is over: the main loop polls it, so that the count of a
    // burst that stopped is not held back until the log closes.
    void poll();
    // Writes every count held, at once, as the file's close does: for a reader who wants the log
    // whole now (a test that reads it while it stays open).
    void writeCounts();
    // The lines counted and not written yet, over every format.
    uint64_t pendingCounts() const;

    // The size bound of a file: once a line would pass it, one line says the log is full and the
    // lines after it are not written, until the session's end (endOfSession, the stop, a fatal
    // report), whose lines take up to kEndReserve bytes more.
    static constexpr uint64_t kDefaultSizeBound = uint64_t{32} << 20;
    static constexpr uint64_t kEndReserve = uint64_t{1} << 20;
    void setSizeBound(uint64_t bytes);
    // From here on the lines are the session's end (the main loop is over, the exit handlers run):
    // they are written past the bound, within the reserve.
    void endOfSession();
    bool full() const;
    // The bytes written into the current file.
    uint64_t bytesWritten() const;

    // Flushes and closes the open file; used before the process ends without exit handlers.
    void flushAndClose();

    bool started() const { return m_started; }
    bool stopped() const { return m_stopped; }
    bool errataOpened() const { return m_errata; }
    // The path of the file that lines go to now (empty when none is open).
    std::string currentPath() const;
    // The files opened so far (each start's log, an errata file): a new one begins a new story, so
    // that what refers to an earlier line (a count of repeats) knows whether that line is in it.
    uint64_t filesOpened() const;

    // Back to the state of a new log: the file closed, the startup lock given up, not started, and
    // the fatal action that ends the process. Tests use it between cases that share the process.
    void reset();

    // What a fatal report does after its box: end the process. Tests replace it.
    void setFatalAction(std::function<void()> action) { m_fatalAction = std::move(action); }

    static constexpr size_t kBufferSize = 2048;  // at most 2047 characters of text

private:
    // A format reported again and again, and the words of its line's source (before its first ": ",
    // for a format that several handlers share and name themselves in). A format without words of
    // its own ("%s\n") passes on a text made elsewhere: its texts are told apart by their words.
    // Numbers do not count as words (they differ from line to line).
    struct RepeatKey {
        const char* format;
        uint64_t words;
        bool operator==(const RepeatKey&) const = default;
    };
    struct RepeatKeyHash {
        size_t operator()(const RepeatKey& k) const;
    };
    struct Repeat {
        Kind kind = Kind::Message;
        bool inBurst = false;
        int fullLines = 0;          // written in full in this burst
        uint64_t lastReportMs = 0;  // the last report of the format
        uint64_t lastLineMs = 0;    // the last line written for it (in full or a count)
        uint64_t pending = 0;       // counted, not written yet
        std::string source;         // what opens its count line: the first line's words before ": "
    };
    // The most formats followed at once; past it the counts are written and the table starts again.
    static constexpr size_t kMostRepeatKeys = 4096;

    void startLocked();
    void openFile(const std::string& name);
    void closeFile();
    // Writes a line under the size bound; false when the bound kept it out.
    bool writeBounded(Kind kind, const char* text);
    void write(Kind kind, const char* text);
    // True when the line is to be written; false when it is counted.
    bool countRepeat(Kind kind, const char* format, const char* text, uint64_t now);
    void writeCount(Repeat& r, uint64_t now);
    void writeDueCounts(uint64_t now, bool all);
    void forgetRepeats();

    mutable std::recursive_mutex m_mutex;
    std::string m_dir;
    bool m_started = false;
    bool m_stopped = false;
    bool m_errata = false;
    int m_instanceCount = 0;
    std::FILE* m_file = nullptr;
    std::string m_path;
    uint64_t m_filesOpened = 0;
    std::unique_ptr<platform::NamedLock> m_startupLock;
    std::function<void()> m_fatalAction;

    std::unordered_map<RepeatKey, Repeat, RepeatKeyHash> m_repeats;
    std::vector<Repeat*> m_counting;  // the repeats with a count pending (elements keep their place)
    uint64_t m_nextCountMs = UINT64_MAX;

    uint64_t m_sizeBound = kDefaultSizeBound;
    uint64_t m_fileBytes = 0;
    bool m_full = false;
    bool m_ending = false;
    uint64_t m_unwritten = 0;  // lines the bound kept out
};

// A count with a comma between each group of three digits ("10,000").
std::string GroupedCount(uint64_t n);

// The client's report log.
class ZQReport {
public:
    static void start();
    static void stop();
    static int getInstanceCount();

    [[noreturn]] static void fatal(const char* format, ...) ZQ_PRINTF(1, 2);
    static void error(const char* format, ...) ZQ_PRINTF(1, 2);
    static void warning(const char* format, ...) ZQ_PRINTF(1, 2);
    static void message(const char* format, ...) ZQ_PRINTF(1, 2);
    static void outputText(const char* format, ...) ZQ_PRINTF(1, 2);
    // The debug level: nothing at all unless debugging() is on.
    static void debug(const char* format, ...) ZQ_PRINTF(1, 2);
    static bool debugging();
    static void setDebugging(bool on);
    // The log's poll (the counts of repeated lines) and the session's end (ReportLog).
    static void poll();
    static void endOfSession();

    static ReportLog& log();
};
