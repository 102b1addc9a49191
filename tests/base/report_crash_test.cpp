// A fatal signal does not take the report log's held counts with it: a child process (a death
// test's fork) floods the client's log with one warning and one error, then dies of the signal; the
// log it leaves tells how many of each came, and the process still ends by the signal (or by the
// sanitizer's report of a fault), not by an exit of ours.
#include "base/report.h"
#include "platform/clock.h"

#include "support/files.h"
#include "support/test_env.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

void abortNow() { std::abort(); }
void raiseAbort() { std::raise(SIGABRT); }
// An address in the first page, never mapped (not null: the undefined-behaviour sanitizer would
// stop a write through null before it faults).
void writeToPageZero()
{
    volatile uintptr_t address = 64;
    *reinterpret_cast<volatile int*>(address) = 1;
}
void trap() { __builtin_trap(); }
void raiseBus() { std::raise(SIGBUS); }
void raiseFpe() { std::raise(SIGFPE); }

// The child: the client's log on a clock that stands still (so that no count is due before the
// signal), 5,000 copies of one warning and 2,000 of one error, then the end.
void floodThenDie(void (*die)())
{
    static platform::ManualClock still{5'000};
    platform::setClock(&still);
    ZQReport::start();
    for (int i = 0; i < 5000; ++i) ZQReport::warning("8-bit speech: message of %d bytes is too short; ignored.\n", i % 40);
    for (int i = 0; i < 2000; ++i) ZQReport::error("HandleStatus: 0x%08X holds no status; skipped.\n", i);
    die();
}

std::string clientLog() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZQ_TEST_UNDER_ASAN)
#define ZQ_TEST_UNDER_ASAN 1
#endif
#ifdef ZQ_TEST_UNDER_ASAN
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

// Ended by the signal; a fault may instead be ended by the sanitizer's report, which the handler
// goes on to after the log's lines.
struct DiedOf {
    int signal;
    bool sanitizerMayEnd;
    bool operator()(int status) const
    {
        if (WIFSIGNALED(status)) return WTERMSIG(status) == signal;
        return sanitizerMayEnd && WIFEXITED(status) && WEXITSTATUS(status) != 0;
    }
};

TEST(ReportCrashDeathTest, AFatalSignalWritesTheCountsHeldBack)
{
    struct Case {
        const char* how;
        void (*die)();
        int signal;
        const char* name;
        bool fault;
    } cases[] = {
        {"abort()", abortNow, SIGABRT, "SIGABRT", false},
        {"raise(SIGABRT)", raiseAbort, SIGABRT, "SIGABRT", false},
        {"a write to page zero", writeToPageZero, SIGSEGV, "SIGSEGV", true},
        {"a trap instruction", trap, SIGILL, "SIGILL", false},
        {"raise(SIGBUS)", raiseBus, SIGBUS, "SIGBUS", true},
        {"raise(SIGFPE)", raiseFpe, SIGFPE, "SIGFPE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::remove((testkit::stateDir() + "/ZQReport0.log").c_str());
        // Under AddressSanitizer its handler of the faults still runs after the log's, and reports.
        EXPECT_EXIT(floodThenDie(c.die), (DiedOf{c.signal, c.fault}),
                    kUnderAsan && c.fault ? "ERROR: AddressSanitizer" : "");
        const std::string log = clientLog();
        EXPECT_EQ(testkit::reportsIn(log, "8-bit speech: "), 5000u) << log;
        EXPECT_EQ(testkit::reportsIn(log, "HandleStatus: "), 2000u);
        EXPECT_EQ(testkit::countOccurrences(log, "ZQReport::warning: 8-bit speech: ... 4,997 more like this.\n"), 1u);
        EXPECT_EQ(testkit::countOccurrences(log, "ZQReport::error: HandleStatus: ... 1,997 more like this.\n"), 1u);
        EXPECT_NE(log.find(std::string("ZQReport::fatal: ZQReport: the process ends on ") + c.name + " (signal " +
                           std::to_string(c.signal) + ").\n"),
                  std::string::npos);
    }
}

// More places at once than the handler keeps apart: the rest are summed on one line.
void manyPlacesThenAbort()
{
    static platform::ManualClock still{5'000};
    platform::setClock(&still);
    ZQReport::start();
    for (int place = 0; place < ReportLog::kCrashSlots + 50; ++place)
        for (int i = 0; i < 10; ++i)
            ZQReport::warning("%s: the record is bad.\n", ("Place" + std::string(1, 'a' + place % 26) +
                                                          std::string(1, 'a' + place / 26)).c_str());
    std::abort();
}

TEST(ReportCrashDeathTest, PlacesPastTheHandlersSlotsAreCountedTogether)
{
    EXPECT_EXIT(manyPlacesThenAbort(), (DiedOf{SIGABRT, false}), "");
    const std::string log = clientLog();
    const size_t places = ReportLog::kCrashSlots + 50;
    EXPECT_EQ(testkit::reportsIn(log, "Place") + testkit::reportsIn(log, "ZQReport: other places: "), places * 10)
        << "every one in full, in its place's count or in the count of the other places";
    EXPECT_EQ(testkit::countOccurrences(log, "ZQReport::warning: ZQReport: other places: ... 350 more like this.\n"), 1u);
}

// A full log holds its counts for the session's end; a fatal signal is that end.
void fillThenAbort()
{
    static platform::ManualClock clock{5'000};
    platform::setClock(&clock);
    ZQReport::start();
    ZQReport::log().setSizeBound(4096);
    for (int i = 0; !ZQReport::log().full(); ++i) {
        ZQReport::warning("HandleContainerContents: %d entries do not fit.\n", i);
        clock.advance(1000);
    }
    ZQReport::log().reportCount(ReportLog::Kind::Warning, "Peer::read: ... 12 more lines dropped.\n");
    for (int i = 0; i < 5000; ++i) ZQReport::warning("8-bit speech: message of %d bytes is too short; ignored.\n", i % 40);
    std::abort();
}

TEST(ReportCrashDeathTest, AFullLogWritesWhatItHeldAtTheSignal)
{
    EXPECT_EXIT(fillThenAbort(), (DiedOf{SIGABRT, false}), "");
    const std::string log = clientLog();
    EXPECT_EQ(testkit::firstMissingInOrder(log, {"ZQReport: the log is full (4,096 bytes)",
                                                 "ZQReport::warning: 8-bit speech: ... 5,000 more like this.\n",
                                                 "ZQReport::warning: ZQReport: lines left out while the log was full, "
                                                 "besides the counts: 1.\n",
                                                 "ZQReport::fatal: ZQReport: the process ends on SIGABRT (signal 6).\n"}),
              "")
        << log.substr(log.size() > 600 ? log.size() - 600 : 0);
}

}  // namespace
