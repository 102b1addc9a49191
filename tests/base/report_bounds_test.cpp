// The report log bounds itself, whoever reports: a line reported again and again from one place is
// written a few times and then counted (the count a line at most once a second and when the log
// closes), and a file has a size bound past which only the end of the session is written. Fatal
// reports are always written.
#include "base/report.h"
#include "base/repeated_report.h"

#include "clocked_log.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ReportBounds : basetest::ClockedLog {};

// One message of a flood, as a handler reports each bad message.
void tooShort(ReportLog& log, int n)
{
    log.reportf(ReportLog::Kind::Warning, "8-bit speech: message of %d bytes is too short; ignored.\n", n);
}

// Lines of one place each a burst of its own, until the log is full; how many were reported.
int fill(ReportLog& log, platform::ManualClock& clock)
{
    int n = 0;
    for (; !log.full(); ++n) {
        log.reportf(ReportLog::Kind::Warning, "HandleContainerContents: %d entries do not fit.\n", n);
        clock.advance(1000);
    }
    return n;
}

// A name of letters alone: a word without digits, for places that differ.
std::string lettersOf(int n)
{
    std::string s;
    do {
        s.push_back(static_cast<char>('a' + n % 26));
        n /= 26;
    } while (n > 0);
    return s;
}

// The number a line "...: N." with the piece ends in.
uint64_t numberAfter(const std::string& text, const std::string& piece)
{
    const size_t at = text.find(piece);
    if (at == std::string::npos) return 0;
    std::string digits;
    for (size_t i = at + piece.size(); i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ','); ++i)
        if (text[i] != ',') digits.push_back(text[i]);
    return std::strtoull(digits.c_str(), nullptr, 10);
}

void reportEach(ReportLog& log, ReportLog::Kind kind, const char* format, ...) ZQ_PRINTF(3, 4);
void reportEach(ReportLog& log, ReportLog::Kind kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log.reportEach(kind, format, args);
    va_end(args);
}

TEST_F(ReportBounds, AFloodFromOnePlaceIsAFewLinesThenACountASecond)
{
    for (int i = 0; i < 10'000; ++i) tooShort(log, i % 40);
    std::vector<std::string> l = lines("8-bit speech");
    ASSERT_EQ(l.size(), 3u) << "the first three in full, the rest counted";
    EXPECT_EQ(l[0], "ZQReport::warning: 8-bit speech: message of 0 bytes is too short; ignored.");
    EXPECT_EQ(l[2], "ZQReport::warning: 8-bit speech: message of 2 bytes is too short; ignored.");
    EXPECT_EQ(log.pendingCounts(), 9'997u);
    log.poll();
    EXPECT_EQ(lines("8-bit speech").size(), 3u) << "no count before its second is over";
    clock.advance(1000);
    log.poll();
    l = lines("8-bit speech");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], "ZQReport::warning: 8-bit speech: ... 9,997 more like this.");
    EXPECT_EQ(log.pendingCounts(), 0u);
}

TEST_F(ReportBounds, ASteadyFloodWritesAtMostOneCountASecondAndTheLastAtTheStop)
{
    // One every millisecond for ten seconds, the log polled as often as a main loop polls it.
    for (int ms = 0; ms < 10'000; ++ms) {
        tooShort(log, ms);
        log.poll();
        clock.advance(1);
    }
    tooShort(log, 1);
    log.stop();
    const std::vector<std::string> l = lines("8-bit speech");
    EXPECT_GE(l.size(), 3u + 10u);
    EXPECT_LE(l.size(), 3u + 11u) << "three in full, ten counts and the stop's";
    EXPECT_EQ(testkit::reportsIn(text(), "8-bit speech"), 10'001u) << "every repeat is in full or in a count";
    const std::string all = text();
    EXPECT_LT(all.rfind("more like this."), all.find("ZQReport: stopping...")) << "the last count before the stop's line";
}

TEST_F(ReportBounds, AfterAQuietSecondTheNextAreToldInFullAgain)
{
    for (int i = 0; i < 5; ++i) tooShort(log, i);
    clock.advance(1000);
    for (int i = 10; i < 13; ++i) tooShort(log, i);
    const std::vector<std::string> l = lines("8-bit speech");
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[3], "ZQReport::warning: 8-bit speech: ... 2 more like this.") << "the old burst's count first";
    EXPECT_EQ(l[4], "ZQReport::warning: 8-bit speech: message of 10 bytes is too short; ignored.");
    EXPECT_EQ(l[6], "ZQReport::warning: 8-bit speech: message of 12 bytes is too short; ignored.");
}

// Each place is counted on its own; a format that only passes on a text made elsewhere ("%s\n")
// counts each text apart by its words, digits aside.
TEST_F(ReportBounds, EachPlaceAndEachPassedOnTextIsCountedApart)
{
    for (int i = 0; i < 10; ++i) {
        log.reportf(ReportLog::Kind::Error, "HandleStatus: 0x%08X holds no status; skipped.\n", i);
        log.reportf(ReportLog::Kind::Warning, "HandleOpenContainer: %d is no container.\n", i);
        log.reportf(ReportLog::Kind::Message, "%s\n", ("[Spam detected, speech queued for " + std::to_string(i) + " seconds]").c_str());
        log.reportf(ReportLog::Kind::Message, "%s\n", "The shard is full.");
    }
    log.stop();
    EXPECT_EQ(lines("HandleStatus").size(), 4u);
    EXPECT_EQ(lines("HandleOpenContainer").size(), 4u);
    EXPECT_EQ(lines("[Spam detected").size(), 4u);
    EXPECT_EQ(lines("The shard is full.").size(), 4u);
    EXPECT_EQ(lines("HandleStatus: ... 7 more like this.").size(), 1u);
    EXPECT_EQ(lines("ZQReport::error: HandleStatus: ... 7 more like this.").size(), 1u) << "at the lines' level";
    EXPECT_EQ(lines("[Spam detected, speech queued for 0 seconds]: ... 7 more like this.").size(), 1u)
        << "a line without a source is named by the first of its burst";
}

// The handlers that share one format and name themselves in it ("%s: message of %u bytes is too
// short") are each counted on their own, their counts named by them.
TEST_F(ReportBounds, AFormatSharedByHandlersThatNameThemselvesIsCountedPerHandler)
{
    const char* handlers[] = {"HandleStepRejected", "HandlePlayerUpdate", "HandleStepAccepted", "HandleMovePlayer"};
    for (unsigned i = 0; i < 10; ++i)
        for (const char* h : handlers) log.reportf(ReportLog::Kind::Error, "%s: message of %u bytes is too short; ignored.\n", h, i);
    log.writeCounts();
    for (const char* h : handlers) {
        SCOPED_TRACE(h);
        EXPECT_EQ(lines(std::string(h) + ": message of").size(), 3u);
        EXPECT_EQ(lines(std::string("ZQReport::error: ") + h + ": ... 7 more like this.").size(), 1u);
    }
}

TEST_F(ReportBounds, FatalAndDebugLinesAreNeverCounted)
{
    log.setFatalAction([] {});
    for (int i = 0; i < 10; ++i) {
        log.reportf(ReportLog::Kind::Fatal, "MemoryManager::GetMem: m == 0 (%d)\n", i);
        log.reportf(ReportLog::Kind::Debug, "FileManager::open: begin. filename='%d'\n", i);
    }
    EXPECT_EQ(lines("ZQReport::fatal: MemoryManager::GetMem").size(), 10u);
    EXPECT_EQ(lines("ZQReport::debug: FileManager::open").size(), 10u) << "a maintainer turns it on to see every step";
}

// Past the bound one line says so and nothing more is written, until the session's end: then the
// counts of what came meanwhile, the end's lines and the stop's are written. A fatal report is
// written whatever the bound.
TEST_F(ReportBounds, AFullLogWritesOnlyTheSessionsEnd)
{
    log.setFatalAction([] {});
    log.setSizeBound(4096);
    for (int i = 0; i < 1000; ++i) {
        log.reportf(ReportLog::Kind::Warning, "HandleContainerContents: %d entries do not fit.\n", i);
        clock.advance(1000);  // each a burst of its own: each in full
    }
    EXPECT_TRUE(log.full());
    EXPECT_LE(log.bytesWritten(), 4096u + 200u) << "the bound and its one line";
    for (int i = 0; i < 10; ++i) tooShort(log, i);
    log.reportf(ReportLog::Kind::Debug, "FileManager::open: begin.\n");  // of no place: a line left out
    log.reportf(ReportLog::Kind::Fatal, "CDHDCache::GetCacheItem: broken\n");
    log.endOfSession();
    log.reportf(ReportLog::Kind::Message, "WinMain: the client ends (exit code %d).\n", 0);
    log.stop();
    const std::string all = testkit::readTextFile(dir.file("ZQReport0.log"));
    EXPECT_EQ(testkit::countOccurrences(all, "ZQReport: the log is full (4,096 bytes); from here on only the end of "
                                             "the session is written."),
              1u);
    EXPECT_EQ(testkit::firstMissingInOrder(all, {"ZQReport: the log is full", "ZQReport::fatal: CDHDCache::GetCacheItem",
                                                 "ZQReport: lines left out while the log was full, besides the counts: 1.",
                                                 "ZQReport::warning: 8-bit speech: ... 10 more like this.",
                                                 "ZQReport::message: WinMain: the client ends (exit code 0).",
                                                 "ZQReport: stopping..."}),
              "")
        << all.substr(all.size() - 600);
    EXPECT_EQ(lines("message of").size(), 0u) << "the lines after the bound are counted, not written";
    EXPECT_EQ(lines("HandleContainerContents: ... ").size(), 1u) << "one count of them at the end";
    EXPECT_EQ(testkit::reportsIn(all, "HandleContainerContents: "), 1000u) << "each in full or in the count";
    EXPECT_LT(all.size(), 4096u + 1024u);
}

// While the log is full its counts wait for the session's end. When the table of places starts
// again meanwhile (more places come than it follows), what it held goes into the lines left out:
// each report is then in full, in a count or among the lines left out.
TEST_F(ReportBounds, CountsHeldWhileTheLogIsFullAreNotLostWhenThePlacesAreForgotten)
{
    log.setSizeBound(4096);
    const int filled = fill(log, clock);
    const int places = 5000;  // more than the table follows at once
    for (int p = 0; p < places; ++p)
        log.reportf(ReportLog::Kind::Warning, "%s: the record is bad.\n", ("Src" + lettersOf(p)).c_str());
    log.stop();
    const std::string all = text();
    const uint64_t leftOut = numberAfter(all, "lines left out while the log was full, besides the counts: ");
    EXPECT_GT(leftOut, 0u);
    EXPECT_EQ(testkit::reportsIn(all, "HandleContainerContents: ") + testkit::reportsIn(all, "ZQReport::warning: Src") +
                  leftOut,
              static_cast<uint64_t>(filled + places))
        << all.substr(all.size() - 400);
}

// Errors go to stderr as well as into the file, whether the file is full or not; and stderr is
// bounded as the file is: three in full a burst, then a count at most once a second and at the
// end, which add up to every error that came. Warnings stay in the file.
TEST_F(ReportBounds, ErrorsReachStderrWhetherTheLogIsFullOrNotBoundedAsTheFileIs)
{
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "the log full" : "room in the log");
        const std::string folder = dir.file(full ? "full" : "room");
        std::filesystem::create_directories(folder);
        ReportLog l(folder);
        l.start();
        const std::string path = l.currentPath();
        if (full) {
            l.setSizeBound(4096);
            fill(l, clock);
        }
        testing::internal::CaptureStderr();
        for (int i = 0; i < 1000; ++i) {  // over three seconds, polled as the main loop polls
            l.reportf(ReportLog::Kind::Error, "HandleStatus: 0x%08X holds no status; skipped.\n", i);
            tooShort(l, i);
            if (i % 100 == 99) {
                clock.advance(300);
                l.poll();
            }
        }
        l.stop();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string file = testkit::readTextFile(path);
        EXPECT_EQ(testkit::reportsIn(err, "ZQReport::error: HandleStatus: "), 1000u) << err;
        EXPECT_EQ(testkit::reportsIn(file, "ZQReport::error: HandleStatus: "), 1000u);
        const size_t errLines = testkit::countOccurrences(err, "HandleStatus: ");
        EXPECT_GE(errLines, 3u + 3u) << "three in full, a count each second";
        EXPECT_LE(errLines, 3u + 4u) << "and the end's";
        EXPECT_EQ(err.find("8-bit speech"), std::string::npos);
        if (!full) {
            std::string fileErrors;
            for (const std::string& line : testkit::splitLines(file))
                if (line.find("HandleStatus") != std::string::npos) fileErrors += line + "\n";
            EXPECT_EQ(err, fileErrors) << "the same lines as the file";
        }
    }
}

// A place is a format and the words before its line's first ": ", the digits inside a word too
// ("Src12x"); a number standing alone there is still no word ("Slot 12", "Pack 0x1F").
TEST_F(ReportBounds, TheDigitsInsideASourcesWordsAreOfItsPlaceANumberAloneIsNot)
{
    for (int i = 0; i < 500; ++i) {
        log.reportf(ReportLog::Kind::Warning, "%s: the record is bad.\n", ("Src" + std::to_string(i) + "x").c_str());
        log.reportf(ReportLog::Kind::Warning, "%s: the slot is bad.\n", ("Slot " + std::to_string(i)).c_str());
        log.reportf(ReportLog::Kind::Warning, "Pack 0x%X: the pack is bad.\n", i);
    }
    log.writeCounts();
    EXPECT_EQ(lines(": the record is bad.").size(), 500u) << "each source a place of its own, told in full";
    EXPECT_EQ(lines(": the slot is bad.").size(), 3u);
    EXPECT_EQ(lines("Slot 0: ... 497 more like this.").size(), 1u);
    EXPECT_EQ(lines(": the pack is bad.").size(), 3u);
    EXPECT_EQ(lines("Pack 0x0: ... 497 more like this.").size(), 1u);
}

// A line about a file the player wrote is told each time it differs (its place is its whole text):
// each of a script's bad lines in full, however many. Read again and again (a server that makes
// the client load the file at each world entry it repeats), the very same line is counted.
TEST_F(ReportBounds, ALineAboutThePlayersFileIsToldEachTimeItDiffersAndCountedWhenItRepeats)
{
    for (int line = 1; line <= 50; ++line)
        reportEach(log, ReportLog::Kind::Error, "WorldScript: line %d cannot be read; skipped.\n", line);
    EXPECT_EQ(lines("cannot be read; skipped.").size(), 50u);
    for (int round = 0; round < 99; ++round)
        for (int line = 1; line <= 50; ++line)
            reportEach(log, ReportLog::Kind::Error, "WorldScript: line %d cannot be read; skipped.\n", line);
    log.writeCounts();
    for (int line : {1, 2, 49, 50}) {
        const std::string piece = "WorldScript: line " + std::to_string(line) + " cannot be read; skipped";
        EXPECT_EQ(lines(piece + ".").size(), 3u) << line;
        EXPECT_EQ(lines(piece + ": ... 97 more like this.").size(), 1u) << line;
    }
    EXPECT_EQ(testkit::reportsIn(text(), "WorldScript: line "), 5000u);
}

// The process's log is written from more than the main thread (the cursor timer's, a movie's
// player): every report is a line in full or in a count, none lost or told twice.
TEST_F(ReportBounds, ReportsFromSeveralThreadsAreAllToldOrCounted)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 5000; ++i) {
                tooShort(log, i);
                if (i % 100 == 0) log.poll();
            }
        });
    for (std::thread& t : threads) t.join();
    log.stop();
    EXPECT_EQ(testkit::reportsIn(text(), "8-bit speech"), 20'000u);
}

// A RepeatedReport's count is a count already: the log writes each reporter's, however many share
// the one format of their count lines.
TEST_F(ReportBounds, TheCountsOfRepeatedReportsAreNotCountedAgain)
{
    std::vector<std::unique_ptr<RepeatedReport>> reporters;
    for (int r = 0; r < 6; ++r)
        reporters.push_back(
            std::make_unique<RepeatedReport>(ReportLog::Kind::Warning, "Peer::read", "lines dropped", 1000, &log));
    for (int second = 0; second < 3; ++second) {
        for (auto& r : reporters) {
            r->note("Peer::read: line dropped.\n");
            r->note("Peer::read: line dropped.\n");
        }
        clock.advance(1000);
        for (auto& r : reporters) r->poll();
    }
    EXPECT_EQ(lines("Peer::read: 1 more lines dropped.").size(), 6u * 3u);
}

}  // namespace
