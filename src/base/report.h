// The report log: five levels of printf-style reports, one log file per running client, the errata
// file for reports made after the log stopped, and the fatal report that ends the program; and the
// debug level below them (each step of a routine, what each call was given), written only while
// debugging is on: the environment's ZQ_DEBUG is set and not "0", or a program turns it on.
#pragma once

#include "platform/named_lock.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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
    void startLocked();
    void openFile(const std::string& name);
    void write(Kind kind, const char* text);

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
};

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

    static ReportLog& log();
};
