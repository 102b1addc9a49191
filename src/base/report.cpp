#include "base/report.h"

#include "base/lifecycle.h"
#include "base/monitor.h"
#include "platform/dirs.h"
#include "platform/file_io.h"
#include "platform/message_box.h"

#include <atomic>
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
}  // namespace

ReportLog::ReportLog(std::string dir) : m_dir(std::move(dir)), m_fatalAction(endTheProcess) {}

ReportLog::~ReportLog()
{
    if (m_file) std::fclose(m_file);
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
    if (m_file) std::fclose(m_file);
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
    reportf(Kind::Message, "ZQReport: stopping...\n");
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_stopped = true;
}

void ReportLog::flushAndClose()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void ReportLog::reset()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
    m_startupLock.reset();
    m_started = false;
    m_stopped = false;
    m_errata = false;
    m_instanceCount = 0;
    m_fatalAction = endTheProcess;
}

void ReportLog::write(Kind kind, const char* text)
{
    size_t len = std::strlen(text);
    bool newline = len > 0 && text[len - 1] == '\n';
    if (m_file) {
        // Every level is marked by its caption; plain output stands as it is.
        if (kind != Kind::Plain) std::fputs(caption(kind), m_file);
        std::fputs(text, m_file);
        if (!newline) std::fputc('\n', m_file);  // a cut report still ends its line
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
        write(kind, buffer);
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
