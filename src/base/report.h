// The report log: five levels of printf-style reports, one log file per running client, the errata
// file for reports made after the log stopped, and the fatal report that ends the program; and the
// debug level below them (each step of a routine, what each call was given), written only while
// debugging is on: the environment's ZQ_DEBUG is set and not "0", or a program turns it on.
//
// The log bounds itself, whoever reports: a line reported again and again from one place (one
// format) is written in full a few times and then counted, the count written as one line ("...
// 4,997 more like this.") at most once a second and when the log closes; and a file takes a bounded
// number of bytes, after which one line says the log is full and only the end of the session is
// written. A fatal signal writes the counts held back before the process ends. Fatal reports are
// always written; each line that differs about a file the player wrote (reportEach) is told.
#pragma once

#include "platform/named_lock.h"

#include <atomic>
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
    // A line about a file the player wrote or keeps (a world script's line, a macro of macros.txt, a
    // settings file that cannot be written): its place is its whole text, digits and all, so each
    // line that differs is told in full (each names what the player goes to mend, and the file's
    // size bounds how many there are); only the very same line again and again (the file read again
    // at each world entry a server repeats) is counted.
    void reportEach(Kind kind, const char* format, va_list args) ZQ_PRINTF(3, 0);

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
    // The lines held back, over every place: counted and in no count line yet, or kept out of a
    // full file (which its end's count lines tell).
    uint64_t pendingCounts() const;

    // Makes this the log that a fatal signal (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL) writes into
    // before the process ends (platform/fatal_signal.h): the counts held back, each as the line the
    // log would have written ("...: ... 4,997 more like this."), the lines left out while it was
    // full, and a last line that names the signal. The client's log (ZQReport::log) is it from its
    // start; a log that goes stops being it.
    void keepCountsAtCrash();
    // The places whose counts a fatal signal writes each on its own line; the counts of more places
    // at once go into one line of their sum.
    static constexpr int kCrashSlots = 128;

    // The size bound of a file: once a line would pass it, one line says the log is full and the
    // lines after it are not written, until the session's end (endOfSession, the stop, a fatal
    // report), whose lines take up to kEndReserve bytes more. Meanwhile the counting goes on as
    // before (errors still reach stderr, three in full a burst and then counts); what the file did
    // not take waits in its place's count, or, for a line of no place, in the lines left out.
    static constexpr uint64_t kDefaultSizeBound = uint64_t{32} << 20;
    static constexpr uint64_t kEndReserve = uint64_t{1} << 20;
    void setSizeBound(uint64_t bytes);
    // From here on the lines are the session's end (the main loop is over, the exit handlers run):
    // they are written past the bound, within the reserve. The counts held back and the lines left
    // out are written at once.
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
    // A number standing alone is no word (it differs from line to line); the digits inside a word
    // ("Peer3") are part of it.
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
        bool listed = false;        // in m_counting
        int fullLines = 0;          // told in full in this burst
        int crashSlot = -1;         // its slot of m_crashSlots, or -1 (its count is in m_crashOther)
        uint64_t lastReportMs = 0;  // the last report of the format
        uint64_t lastLineMs = 0;    // the last line told for it (in full or a count)
        uint64_t pending = 0;       // counted, in no count line yet
        uint64_t keptOut = 0;       // told while the file was full (in full or in a count on stderr),
                                    // not in the file: its end's count line holds them
        uint64_t published = 0;     // what the crash table holds of it
        std::string source;         // what opens its count line: the first line's words before ": "
    };
    // The most formats followed at once; past it the counts are written and the table starts again.
    static constexpr size_t kMostRepeatKeys = 4096;

    // How a format names its place, found once for each format (a flood repeats one): whether it
    // has words of its own, and whether its source (the words before its first ": ") is its own
    // text with no conversion in it, so that the format alone names the place.
    struct FormatPlace {
        const char* format = nullptr;
        bool ownWords = false;
        bool fixedSource = false;
    };
    static constexpr size_t kFormatPlaces = 64;

    // A place's count as a fatal signal's handler reads it, without the lock: the opening of its
    // line (caption, source, ": ... ") and the lines held back. A slot being filled is not live.
    static constexpr size_t kCrashOpeningBytes = 112;
    struct CrashSlot {
        std::atomic<uint64_t> count{0};
        std::atomic<int> state{0};  // 0 free, 1 being filled, 2 live
        size_t length = 0;
        char opening[kCrashOpeningBytes] = {};
    };

    void reportLine(Kind kind, bool tellEach, const char* format, va_list args) ZQ_PRINTF(4, 0);
    void startLocked();
    void openFile(const std::string& name);
    void closeFile();
    // Writes a line into the file under the size bound; false when the bound kept it out.
    bool fileLine(Kind kind, const char* text);
    void writeFile(Kind kind, const char* text);
    // Errors and fatal reports go to stderr as well, whether the file takes them or not.
    static void echo(Kind kind, const char* text);
    // A line of no place (a debug line, a reporter's count, a line told each time): into the file
    // under the bound or into the lines left out, and echoed.
    bool writeBounded(Kind kind, const char* text);
    const FormatPlace& formatPlace(const char* format);
    // The place of a line to be told in full, or null when it is counted. A whole line's place
    // (reportEach) is its text.
    Repeat* countRepeat(Kind kind, const char* format, const char* text, bool wholeLine, uint64_t now);
    void writeCount(Repeat& r, uint64_t now);
    void writeDueCounts(uint64_t now, bool all);
    void writeLeftOut();
    void forgetRepeats();
    void keepOut(Repeat& r);
    void list(Repeat& r);
    void unlist(Repeat& r);
    void publish(Repeat& r);
    // Only the lock's holder writes it; a signal's handler reads it.
    void addUnwritten(uint64_t n) { m_unwritten.store(m_unwritten.load(std::memory_order_relaxed) + n); }
    static void atFatalSignal(int signal, const char* name);
    void writeHeldAtCrash(int signal, const char* name) const;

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
    std::vector<Repeat*> m_counting;  // the repeats with a count held (elements keep their place)
    uint64_t m_nextCountMs = UINT64_MAX;
    FormatPlace m_formatPlaces[kFormatPlaces];

    uint64_t m_sizeBound = kDefaultSizeBound;
    uint64_t m_fileBytes = 0;
    bool m_full = false;
    bool m_ending = false;
    std::atomic<uint64_t> m_unwritten{0};  // lines of no place the bound kept out

    // What a fatal signal writes (written under the lock, read by the handler without it).
    std::unique_ptr<CrashSlot[]> m_crashSlots;
    int m_crashSlotsUsed = 0;
    int m_crashSlotNext = 0;
    std::atomic<uint64_t> m_crashOther{0};  // the counts held by places without a slot
    std::atomic<int> m_crashFd{-1};         // the open file's descriptor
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
    // A warning or an error about a file the player wrote or keeps, each line that differs told in
    // full (ReportLog::reportEach): each of a world script's bad lines, each unknown key or action
    // of macros.txt, each settings file that cannot be written.
    static void playerFileWarning(const char* format, ...) ZQ_PRINTF(1, 2);
    static void playerFileError(const char* format, ...) ZQ_PRINTF(1, 2);
    // The debug level: nothing at all unless debugging() is on.
    static void debug(const char* format, ...) ZQ_PRINTF(1, 2);
    static bool debugging();
    static void setDebugging(bool on);
    // The log's poll (the counts of repeated lines) and the session's end (ReportLog).
    static void poll();
    static void endOfSession();

    static ReportLog& log();
};
