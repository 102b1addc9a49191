#include "base/report.h"

#include "base/lifecycle.h"
#include "base/monitor.h"
#include "platform/clock.h"
#include "platform/dirs.h"
#include "platform/fatal_signal.h"
#include "platform/file_io.h"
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

// ASCII classes, inline: the hash runs on every report of a flood.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool isHexDigit(unsigned char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// True when the format has words of its own outside its conversions ("HandleStatus: %d ..."), false
// for one that only passes on a text made elsewhere ("%s\n", " %s", "%s %s\n").
bool hasOwnWords(const char* format)
{
    for (const char* c = format; *c; ++c) {
        if (*c != '%') {
            if (isLetter(static_cast<unsigned char>(*c))) return true;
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
// line to line): a hash of them with each number that stands alone ("12", "0x00A3F1B2") taken as
// one mark. The digits inside a word ("Peer3", "Src12x") are the word's own: they name the place.
uint64_t wordsOf(const char* text, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    bool inWord = false;
    for (size_t i = 0; i < n && text[i];) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isDigit(c) && !inWord) {
            while (i < n && (isHexDigit(static_cast<unsigned char>(text[i])) || text[i] == 'x')) ++i;
            c = '#';
        } else {
            ++i;
            inWord = isLetter(c) || isDigit(c) || c == '_';
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Every character of a text, digits too: the place of a line told by its whole text.
uint64_t wholeTextOf(const char* text)
{
    uint64_t h = 1469598103934665603ull;
    for (const char* c = text; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return h;
}

// The length of a line's source: its words before its first ": " ("HandleStatus"), or 0 when it has
// none in its first 64 characters.
size_t sourceLength(const char* text)
{
    for (size_t i = 0; i <= 64 && text[i]; ++i)
        if (text[i] == ':' && text[i + 1] == ' ') return i;
    return 0;
}

// What opens a count line: the line's source, or the line itself (its newline left out, at most 64
// characters) when it has none; for a place that is a whole line, the line without its full stop.
std::string sourceOf(const char* text, bool wholeLine)
{
    size_t n = wholeLine ? 0 : sourceLength(text);
    if (n == 0) n = std::min<size_t>(std::strcspn(text, "\n"), 64);
    if (wholeLine && n > 0 && text[n - 1] == '.') --n;
    return std::string(text, n);
}

// The pieces of a line a fatal signal's handler puts together: no stdio, no allocation.
size_t appendText(char* line, size_t at, size_t size, const char* text, size_t n)
{
    while (n-- > 0 && at + 1 < size) line[at++] = *text++;
    return at;
}
size_t appendText(char* line, size_t at, size_t size, const char* text)
{
    return appendText(line, at, size, text, std::strlen(text));
}

// A count grouped as GroupedCount groups it ("4,997").
size_t appendGrouped(char* line, size_t at, size_t size, uint64_t n)
{
    char digits[32];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (int i = count - 1; i >= 0; --i) {
        if (at + 1 >= size) break;
        line[at++] = digits[i];
        if (i > 0 && i % 3 == 0 && at + 1 < size) line[at++] = ',';
    }
    return at;
}

std::atomic<ReportLog*> g_crashLog{nullptr};
}  // namespace

size_t ReportLog::RepeatKeyHash::operator()(const RepeatKey& k) const
{
    return std::hash<const void*>()(k.format) ^ static_cast<size_t>(k.words * 0x9E3779B97F4A7C15ull);
}

ReportLog::ReportLog(std::string dir)
    : m_dir(std::move(dir)), m_fatalAction(endTheProcess), m_crashSlots(new CrashSlot[kCrashSlots])
{
}

ReportLog::~ReportLog()
{
    ReportLog* self = this;
    g_crashLog.compare_exchange_strong(self, nullptr);
    m_crashFd.store(-1);
    if (m_file) std::fclose(m_file);
}

uint64_t ReportLog::pendingCounts() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    uint64_t n = 0;
    for (const Repeat* r : m_counting) n += r->pending + r->keptOut;
    return n;
}

void ReportLog::keepCountsAtCrash()
{
    g_crashLog.store(this);
    platform::setFatalSignalHook(&ReportLog::atFatalSignal);
}

void ReportLog::atFatalSignal(int signal, const char* name)
{
    if (const ReportLog* log = g_crashLog.load()) log->writeHeldAtCrash(signal, name);
}

// Runs inside the signal's handler: it reads only the crash table and writes with write(2).
void ReportLog::writeHeldAtCrash(int signal, const char* name) const
{
    const int fd = m_crashFd.load();
    if (fd < 0) return;
    char line[192];
    for (int i = 0; i < kCrashSlots; ++i) {
        const CrashSlot& slot = m_crashSlots[i];
        if (slot.state.load(std::memory_order_acquire) != 2) continue;
        const uint64_t n = slot.count.load(std::memory_order_relaxed);
        if (n == 0) continue;
        size_t at = appendText(line, 0, sizeof line, slot.opening, slot.length);
        at = appendGrouped(line, at, sizeof line, n);
        at = appendText(line, at, sizeof line, " more like this.\n");
        platform::writeAtSignal(fd, line, at);
    }
    if (const uint64_t other = m_crashOther.load(std::memory_order_relaxed)) {
        size_t at = appendText(line, 0, sizeof line, "ZQReport::warning: ZQReport: other places: ... ");
        at = appendGrouped(line, at, sizeof line, other);
        at = appendText(line, at, sizeof line, " more like this.\n");
        platform::writeAtSignal(fd, line, at);
    }
    if (const uint64_t leftOut = m_unwritten.load(std::memory_order_relaxed)) {
        size_t at = appendText(line, 0, sizeof line, "ZQReport::warning: ZQReport: lines left out while the log was full, ");
        at = appendText(line, at, sizeof line, "besides the counts: ");
        at = appendGrouped(line, at, sizeof line, leftOut);
        at = appendText(line, at, sizeof line, ".\n");
        platform::writeAtSignal(fd, line, at);
    }
    size_t at = appendText(line, 0, sizeof line, "ZQReport::fatal: ZQReport: the process ends on ");
    at = appendText(line, at, sizeof line, name);
    at = appendText(line, at, sizeof line, " (signal ");
    at = appendGrouped(line, at, sizeof line, static_cast<uint64_t>(signal));
    at = appendText(line, at, sizeof line, ").\n");
    platform::writeAtSignal(fd, line, at);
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
    m_crashFd.store(platform::descriptorOf(m_file));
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
    }
    forgetRepeats();
    if (m_file) {
        writeLeftOut();
        m_crashFd.store(-1);
        std::fclose(m_file);
    }
    m_file = nullptr;
    m_fileBytes = 0;
    m_full = false;
    m_ending = false;
    m_unwritten.store(0);
}

// The counts that could not be written go into the lines left out, which the session's end tells.
void ReportLog::forgetRepeats()
{
    uint64_t held = 0;
    for (Repeat* r : m_counting) held += r->pending + r->keptOut;
    addUnwritten(held);
    for (int i = 0; i < kCrashSlots; ++i) {
        m_crashSlots[i].state.store(0, std::memory_order_release);
        m_crashSlots[i].count.store(0, std::memory_order_relaxed);
    }
    m_crashSlotsUsed = 0;
    m_crashOther.store(0);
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
    writeLeftOut();
    // The counts held while the log was full, and those of the bursts going on, are written now.
    if (!m_counting.empty()) writeDueCounts(platform::clock().monotonicMs(), true);
}

void ReportLog::writeLeftOut()
{
    const uint64_t leftOut = m_unwritten.load();
    if (!m_full || leftOut == 0 || !m_file) return;
    m_unwritten.store(0);
    reportCount(Kind::Warning, "ZQReport: lines left out while the log was full, besides the counts: %s.\n",
                GroupedCount(leftOut).c_str());
}

bool ReportLog::fileLine(Kind kind, const char* text)
{
    if (kind != Kind::Fatal) {
        if (m_full && !m_ending) return false;
        const size_t len = std::strlen(text) + std::strlen(caption(kind)) + 1;
        const uint64_t room = m_ending ? m_sizeBound + kEndReserve : m_sizeBound;
        if (m_fileBytes + len > room) {
            if (!m_full) {
                m_full = true;
                char line[160];
                std::snprintf(line, sizeof line,
                              "ZQReport: the log is full (%s bytes); from here on only the end of the session is "
                              "written.\n",
                              GroupedCount(m_sizeBound).c_str());
                writeFile(Kind::Warning, line);
            }
            return false;
        }
    }
    writeFile(kind, text);
    return true;
}

bool ReportLog::writeBounded(Kind kind, const char* text)
{
    const bool filed = fileLine(kind, text);
    if (!filed) addUnwritten(1);
    echo(kind, text);
    return filed;
}

void ReportLog::writeFile(Kind kind, const char* text)
{
    if (!m_file) return;
    const size_t len = std::strlen(text);
    const bool newline = len > 0 && text[len - 1] == '\n';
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

void ReportLog::echo(Kind kind, const char* text)
{
    if (kind != Kind::Fatal && kind != Kind::Error) return;
    const size_t len = std::strlen(text);
    std::fputs(caption(kind), stderr);
    std::fputs(text, stderr);
    if (len == 0 || text[len - 1] != '\n') std::fputc('\n', stderr);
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

const ReportLog::FormatPlace& ReportLog::formatPlace(const char* format)
{
    FormatPlace& p = m_formatPlaces[(reinterpret_cast<uintptr_t>(format) >> 3) % kFormatPlaces];
    if (p.format == format) return p;
    p.format = format;
    p.ownWords = hasOwnWords(format);
    p.fixedSource = false;
    for (size_t i = 0; i <= 64 && format[i] && format[i] != '%'; ++i) {
        if (format[i] == ':' && format[i + 1] == ' ') {
            p.fixedSource = true;
            break;
        }
    }
    return p;
}

ReportLog::Repeat* ReportLog::countRepeat(Kind kind, const char* format, const char* text, bool wholeLine,
                                          uint64_t now)
{
    if (now >= m_nextCountMs) writeDueCounts(now, false);
    // One place is one format; and within it one source, for a format shared by the handlers that
    // name themselves ("%s: message of %u bytes is too short"), or one text's words, for a format
    // without words of its own; or, for a line about the player's file, the line itself.
    const FormatPlace& f = formatPlace(format);
    const RepeatKey key{format, wholeLine       ? wholeTextOf(text)
                                : !f.ownWords   ? wordsOf(text, 64)
                                : f.fixedSource ? 0
                                                : wordsOf(text, sourceLength(text))};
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
        r.source = sourceOf(text, wholeLine);
    }
    // The same whether the file is full or not: what stderr is told does not depend on the file.
    if (r.fullLines < kFullLinesPerBurst) {
        ++r.fullLines;
        r.lastLineMs = now;
        return &r;
    }
    if (r.pending++ == 0) {
        list(r);
        m_nextCountMs = std::min(m_nextCountMs, r.lastLineMs + kRepeatIntervalMs);
    }
    publish(r);
    if (now - r.lastLineMs >= kRepeatIntervalMs) writeCount(r, now);
    return nullptr;
}

void ReportLog::list(Repeat& r)
{
    if (r.listed) return;
    r.listed = true;
    m_counting.push_back(&r);
    if (m_crashSlotsUsed >= kCrashSlots) return;
    for (int k = 0; k < kCrashSlots; ++k) {
        const int i = (m_crashSlotNext + k) % kCrashSlots;
        CrashSlot& slot = m_crashSlots[i];
        if (slot.state.load(std::memory_order_relaxed) != 0) continue;
        slot.state.store(1);  // not live while its text changes
        size_t length = appendText(slot.opening, 0, sizeof slot.opening, caption(r.kind));
        length = appendText(slot.opening, length, sizeof slot.opening, r.source.c_str());
        slot.length = appendText(slot.opening, length, sizeof slot.opening, ": ... ");
        slot.count.store(0, std::memory_order_relaxed);
        slot.state.store(2, std::memory_order_release);
        r.crashSlot = i;
        r.published = 0;
        ++m_crashSlotsUsed;
        m_crashSlotNext = (i + 1) % kCrashSlots;
        return;
    }
}

void ReportLog::unlist(Repeat& r)
{
    if (!r.listed) return;
    r.pending = 0;
    r.keptOut = 0;
    publish(r);
    if (r.crashSlot >= 0) {
        m_crashSlots[r.crashSlot].state.store(0, std::memory_order_release);
        --m_crashSlotsUsed;
        r.crashSlot = -1;
    }
    r.listed = false;
    std::erase(m_counting, &r);
}

// What a fatal signal would write for the place: a plain store on the counting path.
void ReportLog::publish(Repeat& r)
{
    const uint64_t held = r.pending + r.keptOut;
    if (r.crashSlot >= 0) {
        m_crashSlots[r.crashSlot].count.store(held, std::memory_order_relaxed);
    } else if (held != r.published) {
        const uint64_t other = m_crashOther.load(std::memory_order_relaxed) + held - r.published;
        m_crashOther.store(other, std::memory_order_relaxed);
    }
    r.published = held;
}

// A line of the place that the file's bound kept out: its end's count line tells it.
void ReportLog::keepOut(Repeat& r)
{
    ++r.keptOut;
    list(r);
    publish(r);
}

void ReportLog::writeCount(Repeat& r, uint64_t now)
{
    char line[160];
    r.lastLineMs = now;
    if (m_full && !m_ending) {
        // The file takes nothing until the session's end: an error's count still goes to stderr, and
        // the lines wait in the place's count for the file.
        if (r.pending == 0) return;
        if (r.kind == Kind::Error) {
            std::snprintf(line, sizeof line, "%s: ... %s more like this.\n", r.source.c_str(),
                          GroupedCount(r.pending).c_str());
            echo(r.kind, line);
        }
        r.keptOut += r.pending;
        r.pending = 0;
        publish(r);
        return;
    }
    const uint64_t held = r.pending + r.keptOut;
    if (held == 0) {
        unlist(r);
        return;
    }
    std::snprintf(line, sizeof line, "%s: ... %s more like this.\n", r.source.c_str(), GroupedCount(held).c_str());
    const bool filed = fileLine(r.kind, line);
    // stderr was told the lines kept out of the file already: only the others are its count.
    if (r.pending > 0) {
        if (r.keptOut > 0)
            std::snprintf(line, sizeof line, "%s: ... %s more like this.\n", r.source.c_str(),
                          GroupedCount(r.pending).c_str());
        echo(r.kind, line);
    }
    if (filed) {
        unlist(r);
        return;
    }
    // The bound keeps it out even at the end: tried again a second later, and at the close.
    r.keptOut = held;
    r.pending = 0;
    publish(r);
}

void ReportLog::writeDueCounts(uint64_t now, bool all)
{
    m_nextCountMs = UINT64_MAX;
    const bool waiting = m_full && !m_ending;  // the file's counts wait for the session's end
    const std::vector<Repeat*> counting = m_counting;
    for (Repeat* r : counting) {
        const bool quiet = now - r->lastReportMs >= kRepeatIntervalMs;
        if ((all || now - r->lastLineMs >= kRepeatIntervalMs) && (r->pending > 0 || !waiting)) {
            writeCount(*r, now);
            if (quiet) r->inBurst = false;  // the next one opens a burst in full
        }
        if (r->pending > 0 || (r->listed && !waiting))
            m_nextCountMs = std::min(m_nextCountMs, r->lastLineMs + kRepeatIntervalMs);
    }
}

void ReportLog::report(Kind kind, const char* format, va_list args) { reportLine(kind, false, format, args); }

void ReportLog::reportEach(Kind kind, const char* format, va_list args) { reportLine(kind, true, format, args); }

void ReportLog::reportLine(Kind kind, bool tellEach, const char* format, va_list args)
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
            writeFile(kind, buffer);
            echo(kind, buffer);
        } else if (kind == Kind::Debug) {
            writeBounded(kind, buffer);
        } else if (Repeat* r = countRepeat(kind, format, buffer, tellEach, platform::clock().monotonicMs())) {
            if (!fileLine(kind, buffer)) keepOut(*r);
            echo(kind, buffer);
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
    // Never destroyed: exit handlers may still report. It is the log a fatal signal writes its held
    // counts into.
    static ReportLog* log = [] {
        ReportLog* made = new ReportLog();
        made->keepCountsAtCrash();
        return made;
    }();
    return *log;
}

void ZQReport::start() { log().start(); }
void ZQReport::stop() { log().stop(); }
void ZQReport::poll() { log().poll(); }
void ZQReport::endOfSession() { log().endOfSession(); }
int ZQReport::getInstanceCount() { return log().getInstanceCount(); }

#define ZQ_REPORT_BODY_WITH(method, kind)     \
    va_list args;                             \
    va_start(args, format);                   \
    log().method(kind, format, args);         \
    va_end(args)
#define ZQ_REPORT_BODY(kind) ZQ_REPORT_BODY_WITH(report, kind)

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

void ZQReport::playerFileWarning(const char* format, ...) { ZQ_REPORT_BODY_WITH(reportEach, ReportLog::Kind::Warning); }
void ZQReport::playerFileError(const char* format, ...) { ZQ_REPORT_BODY_WITH(reportEach, ReportLog::Kind::Error); }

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
#undef ZQ_REPORT_BODY_WITH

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
