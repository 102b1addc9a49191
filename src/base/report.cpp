#include "base/report.h"

#include "base/lifecycle.h"
#include "base/monitor.h"
#include "platform/dirs.h"
#include "platform/file_io.h"
#include "platform/clock.h"
#include "platform/message_box.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
const char* caption(ReportLog::Kind kind)
{
    switch (kind) {
    case ReportLog::Kind::Fatal: return "ZQReport::fatal: ";
    case ReportLog::Kind::Error: return "ZQReport::error: ";
    case ReportLog::Kind::Warning: return "ZQReport::warning: ";
    case ReportLog::Kind::Message: return "ZQReport::message: ";
    case ReportLog::Kind::Plain: return "";
    case ReportLog::Kind::Debug: return "ZQReport::debug: ";
    }
    return "";
}

unsigned mask(ReportLog::Kind kind)
{
    switch (kind) {
    case ReportLog::Kind::Fatal: return kReportFatal;
    case ReportLog::Kind::Error: return kReportError;
    case ReportLog::Kind::Warning: return kReportWarning;
    case ReportLog::Kind::Message: return kReportMessage;
    case ReportLog::Kind::Plain:
    case ReportLog::Kind::Debug: return kReportPlain;
    }
    return kReportPlain;
}
}  // namespace

namespace {
void endTheProcess() { lifecycle::exitRunningHandlers(lifecycle::kFatalExitCode); }

// True when the format has words of its own outside its conversions ("HandleStatus: %d ..."), false
// for one that only passes on a text made elsewhere ("%s\n", " %s", "%s %s\n").
bool hasOwnWords(const char* format)
{
    for (const char* c = format; *c; ++c) {
        if (*c != '%') {
            if (std::isalpha(static_cast<unsigned char>(*c))) return true;
            continue;
        }
        if (c[1] == '%') {
            ++c;
            continue;
        }
        // Flags, width, precision and length, then the conversion's letter.
        ++c;
        while (*c && std::strchr("-+ #0123456789.*hlLqjzt'", *c)) ++c;
        if (!*c) break;
    }
    return false;
}

// The words of the first n characters of a text, numbers aside (a count or a serial differs from
// line to line): a hash of them with each number ("12", "0x00A3F1B2") taken as one mark.
uint64_t wordsOf(const char* text, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n && text[i];) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            while (i < n && (std::isxdigit(static_cast<unsigned char>(text[i])) || text[i] == 'x')) ++i;
            c = '#';
        } else {
            ++i;
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// The length of a line's source: its words before its first ": " ("HandleStatus"), or 0 when it has
// none in its first 64 characters.
size_t sourceLength(const char* text)
{
    const char* colon = std::strstr(text, ": ");
    return colon && colon - text <= 64 ? static_cast<size_t>(colon - text) : 0;
}

// What opens a count line: the line's source, or the line itself (its newline left out, at most 64
// characters) when it has none.
std::string sourceOf(const char* text)
{
    size_t n = sourceLength(text);
    if (n == 0) n = std::min<size_t>(std::strcspn(text, "\n"), 64);
    return std::string(text, n);
}
}  // namespace

size_t ReportLog::RepeatKeyHash::operator()(const RepeatKey& k) const
{
    return std::hash<const void*>()(k.format) ^ static_cast<size_t>(k.words * 0x9E3779B97F4A7C15ull);
}

ReportLog::ReportLog(std::string dir) : m_dir(std::move(dir)), m_fatalAction(endTheProcess) {}

ReportLog::~ReportLog()
{
    if (m_file) std::fclose(m_file);
}

uint64_t ReportLog::pendingCounts() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    uint64_t n = 0;
    for (const Repeat* r : m_counting) n += r->pending;
    return n;
}

void ReportLog::setSizeBound(uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sizeBound = bytes;
}

bool ReportLog::full() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_full;
}

uint64_t ReportLog::bytesWritten() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_fileBytes;
}

std::string ReportLog::currentPath() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_file ? m_path : std::string();
}

uint64_t ReportLog::filesOpened() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_filesOpened;
}

void ReportLog::openFile(const std::string& name)
{
    ++m_filesOpened;
    std::string dir = m_dir.empty() ? platform::userDir(platform::UserDir::State) : m_dir;
    std::string path = platform::joinPath(dir, name);
    closeFile();
    m_file = dir.empty() ? nullptr : platform::openFile(path, "w");
    m_path = path;
    if (m_file) {
        reportf(Kind::Message, "ZQReport: created file '%s' for writing.\n", path.c_str());
    } else {
        reportf(Kind::Warning, "ZQReport: cannot open file '%s' for writing.\n", path.c_str());
    }
}

void ReportLog::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    startLocked();
}

void ReportLog::startLocked()
{
    if (m_started && !m_stopped) {
        reportf(Kind::Warning, "ZQReport::start: already started!\n");
    } else if (m_started && m_stopped) {
        if (!m_errata) {
            m_errata = true;
            char name[64];
            std::snprintf(name, sizeof name, "ZQErrata%d.log", m_instanceCount);
            std::string dir = m_dir.empty() ? platform::userDir(platform::UserDir::State) : m_dir;
            // Opened before the warning so that the warning itself lands in the errata file.
            openFile(name);
            reportf(Kind::Warning,
                    "ZQReport::start: already started & stopped! look in file '%s' for further information.\n",
                    platform::joinPath(dir, name).c_str());
        }
    } else if (!m_started && m_stopped) {
        reportf(Kind::Fatal, "ZQReport::start: !started && stopped => freak occurance!\n");
    } else {
        m_started = true;
        // The first client holds the startup lock for its whole run; a later one finds it taken.
        bool failed = false;
        m_startupLock = platform::NamedLock::tryAcquire("ZQReport::startup", &failed);
        if (m_startupLock) {
            m_instanceCount = 0;
        } else if (failed) {
            platform::messageBox("Cannot CreateMutex.", "ZQReport::startup:");
            m_instanceCount = 0;
        } else {
            m_instanceCount = 1;
        }
        char name[64];
        std::snprintf(name, sizeof name, "ZQReport%d.log", m_instanceCount);
        openFile(name);
        reportf(Kind::Message, "ZQReport: starting up...\n");
    }
    MonochromeMonitor::start();
    reportf(Kind::Message, "ZQReport: started.\n");
}

void ReportLog::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_started) {
        reportf(Kind::Warning, "ZQReport::stop: not started!\n");
        return;
    }
    if (m_stopped) {
        reportf(Kind::Warning, "ZQReport::stop: already stopped!\n");
        return;
    }
    // The stop ends the session: its counts and its own line are written whatever the bound.
    endOfSession();
    writeDueCounts(platform::clock().monotonicMs(), true);
    reportf(Kind::Message, "ZQReport: stopping...\n");
    closeFile();
    m_stopped = true;
}

void ReportLog::flushAndClose()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    closeFile();
}

// The file's counts are written into it before it closes; the next file starts a new story, with
// nothing counted, nothing written and the size bound's room whole.
void ReportLog::closeFile()
{
    if (m_file) {
        m_ending = true;
        writeDueCounts(platform::clock().monotonicMs(), true);
        std::fclose(m_file);
    }
    m_file = nullptr;
    forgetRepeats();
    m_fileBytes = 0;
    m_full = false;
    m_ending = false;
    m_unwritten = 0;
}

void ReportLog::forgetRepeats()
{
    m_counting.clear();
    m_repeats.clear();
    m_nextCountMs = UINT64_MAX;
}

void ReportLog::reset()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    closeFile();
    m_sizeBound = kDefaultSizeBound;
    m_path.clear();
    m_startupLock.reset();
    m_started = false;
    m_stopped = false;
    m_errata = false;
    m_instanceCount = 0;
    m_fatalAction = endTheProcess;
}

void ReportLog::endOfSession()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_ending = true;
    if (!m_counting.empty()) m_nextCountMs = 0;  // the counts held while the log was full are due
    if (m_full && m_unwritten > 0 && m_file) {
        const uint64_t leftOut = m_unwritten;
        m_unwritten = 0;
        reportCount(Kind::Warning, "ZQReport: lines left out while the log was full, besides the counts: %s.\n",
                    GroupedCount(leftOut).c_str());
    }
}

bool ReportLog::writeBounded(Kind kind, const char* text)
{
    if (kind != Kind::Fatal) {
        const size_t len = std::strlen(text) + std::strlen(caption(kind)) + 1;
        if (m_full && !m_ending) {
            ++m_unwritten;
            return false;
        }
        const uint64_t room = m_ending ? m_sizeBound + kEndReserve : m_sizeBound;
        if (m_fileBytes + len > room) {
            ++m_unwritten;
            if (!m_full) {
                m_full = true;
                char line[160];
                std::snprintf(line, sizeof line,
                              "ZQReport: the log is full (%s bytes); from here on only the end of the session is "
                              "written.\n",
                              GroupedCount(m_sizeBound).c_str());
                write(Kind::Warning, line);
            }
            return false;
        }
    }
    write(kind, text);
    return true;
}

void ReportLog::write(Kind kind, const char* text)
{
    size_t len = std::strlen(text);
    bool newline = len > 0 && text[len - 1] == '\n';
    if (m_file) {
        // Every level is marked by its caption; plain output stands as it is.
        if (kind != Kind::Plain) {
            std::fputs(caption(kind), m_file);
            m_fileBytes += std::strlen(caption(kind));
        }
        std::fputs(text, m_file);
        if (!newline) std::fputc('\n', m_file);  // a cut report still ends its line
        m_fileBytes += len + (newline ? 0 : 1);
        std::fflush(m_file);
    }
    if (kind == Kind::Fatal || kind == Kind::Error) {
        std::fputs(caption(kind), stderr);
        std::fputs(text, stderr);
        if (!newline) std::fputc('\n', stderr);
    }
}

void ReportLog::reportf(Kind kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(kind, format, args);
    va_end(args);
}

void ReportLog::reportCount(Kind kind, const char* format, ...)
{
    char buffer[kBufferSize];
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (!m_started || (m_stopped && !m_errata)) {
        startLocked();
        reportf(Kind::Warning, "ZQReport::outputText: had to call 'start'\n");
    }
    writeBounded(kind, buffer);
}

void ReportLog::poll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_counting.empty()) return;
    const uint64_t now = platform::clock().monotonicMs();
    if (now >= m_nextCountMs) writeDueCounts(now, false);
}

void ReportLog::writeCounts()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_counting.empty()) writeDueCounts(platform::clock().monotonicMs(), true);
}

bool ReportLog::countRepeat(Kind kind, const char* format, const char* text, uint64_t now)
{
    if (now >= m_nextCountMs) writeDueCounts(now, false);
    // One place is one format; and within it one source, for a format shared by the handlers that
    // name themselves ("%s: message of %u bytes is too short"), or one text's words, for a format
    // without words of its own.
    const RepeatKey key{format, hasOwnWords(format) ? wordsOf(text, sourceLength(text)) : wordsOf(text, 64)};
    auto at = m_repeats.find(key);
    if (at == m_repeats.end()) {
        if (m_repeats.size() >= kMostRepeatKeys) {
            writeDueCounts(now, true);
            forgetRepeats();
        }
        at = m_repeats.emplace(key, Repeat{}).first;
    }
    Repeat& r = at->second;
    // A burst ends once a whole interval has passed without the format: its count is written first.
    if (r.inBurst && now - r.lastReportMs >= kRepeatIntervalMs) {
        if (r.pending > 0) writeCount(r, now);
        r.inBurst = false;
    }
    r.lastReportMs = now;
    r.kind = kind;
    if (!r.inBurst) {
        r.inBurst = true;
        r.fullLines = 0;
        r.source = sourceOf(text);
    }
    // While the log is full every line is counted: the session's end tells what came meanwhile.
    if (r.fullLines < kFullLinesPerBurst && !(m_full && !m_ending)) {
        ++r.fullLines;
        r.lastLineMs = now;
        return true;
    }
    if (r.pending++ == 0) {
        m_counting.push_back(&r);
        m_nextCountMs = std::min(m_nextCountMs, r.lastLineMs + kRepeatIntervalMs);
    }
    if (now - r.lastLineMs >= kRepeatIntervalMs) writeCount(r, now);
    return false;
}

void ReportLog::writeCount(Repeat& r, uint64_t now)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s: ... %s more like this.\n", r.source.c_str(), GroupedCount(r.pending).c_str());
    // While the log is full the counts wait for the session's end; one the bound keeps out even
    // then is tried again a second later.
    if (m_full && !m_ending) return;
    const bool written = writeBounded(r.kind, line);
    r.lastLineMs = now;
    if (!written) return;
    r.pending = 0;
    std::erase(m_counting, &r);
}

void ReportLog::writeDueCounts(uint64_t now, bool all)
{
    m_nextCountMs = UINT64_MAX;
    if (m_full && !m_ending) return;  // the counts wait for the session's end
    const std::vector<Repeat*> counting = m_counting;
    for (Repeat* r : counting) {
        const bool quiet = now - r->lastReportMs >= kRepeatIntervalMs;
        if (all || now - r->lastLineMs >= kRepeatIntervalMs) {
            writeCount(*r, now);
            if (quiet) r->inBurst = false;  // the next one opens a burst in full
        }
        if (r->pending > 0) m_nextCountMs = std::min(m_nextCountMs, r->lastLineMs + kRepeatIntervalMs);
    }
}

void ReportLog::report(Kind kind, const char* format, va_list args)
{
    char buffer[kBufferSize];
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::vsnprintf(buffer, sizeof buffer, format, args);  // cuts at 2047 characters
        if (!m_started || (m_stopped && !m_errata)) {
            startLocked();
            reportf(Kind::Warning, "ZQReport::outputText: had to call 'start'\n");
        }
        // A fatal report is always written, and what follows it is the session's end.
        if (kind == Kind::Fatal) {
            m_ending = true;
            write(kind, buffer);
        } else if (kind == Kind::Debug || countRepeat(kind, format, buffer, platform::clock().monotonicMs())) {
            writeBounded(kind, buffer);
        }
    }
    unsigned m = mask(kind);
    if ((m & 0x20) && (m & 0x08)) platform::messageBox(buffer, caption(kind), platform::MessageBoxIcon::Error);
    if (m & 0x20) {
        if (m_fatalAction) m_fatalAction();
    }
}

ReportLog& ZQReport::log()
{
    static ReportLog* log = new ReportLog();  // never destroyed: exit handlers may still report
    return *log;
}

void ZQReport::start() { log().start(); }
void ZQReport::stop() { log().stop(); }
void ZQReport::poll() { log().poll(); }
void ZQReport::endOfSession() { log().endOfSession(); }
int ZQReport::getInstanceCount() { return log().getInstanceCount(); }

#define ZQ_REPORT_BODY(kind)                  \
    va_list args;                             \
    va_start(args, format);                   \
    log().report(kind, format, args);         \
    va_end(args)

void ZQReport::fatal(const char* format, ...)
{
    ZQ_REPORT_BODY(ReportLog::Kind::Fatal);
    // The fatal action ends the process; should a replaced one return, end it anyway.
    std::_Exit(lifecycle::kFatalExitCode);
}
void ZQReport::error(const char* format, ...) { ZQ_REPORT_BODY(ReportLog::Kind::Error); }
void ZQReport::warning(const char* format, ...) { ZQ_REPORT_BODY(ReportLog::Kind::Warning); }
void ZQReport::message(const char* format, ...) { ZQ_REPORT_BODY(ReportLog::Kind::Message); }
void ZQReport::outputText(const char* format, ...) { ZQ_REPORT_BODY(ReportLog::Kind::Plain); }

namespace {
std::atomic<int> g_debugging{-1};  // -1: the environment not read yet; reports come from any thread
}

bool ZQReport::debugging()
{
    if (g_debugging < 0) {
        const char* v = std::getenv("ZQ_DEBUG");
        g_debugging = v && *v && std::strcmp(v, "0") != 0 ? 1 : 0;
    }
    return g_debugging != 0;
}

void ZQReport::setDebugging(bool on) { g_debugging = on ? 1 : 0; }

void ZQReport::debug(const char* format, ...)
{
    if (!debugging()) return;
    ZQ_REPORT_BODY(ReportLog::Kind::Debug);
}

#undef ZQ_REPORT_BODY

std::string GroupedCount(uint64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}
