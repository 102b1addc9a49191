/*
 * Runs the report log against real files and reads back what it wrote. The fixture tests build a
 * ReportLog on a directory of their own, write through it, and look at the text once the log is
 * stopped. Reports made after the stop are looked for in a separate errata file. The last two
 * tests use the process-wide ZQReport functions: one lets a child process die, the other changes
 * the debug switch and puts it back.
 */
#include "base/report.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct LogFixture : testing::Test {
    testkit::TempDir dir;
    // n is the instance count at the end of the file name: log(1) reads ZQReport1.log, the file of
    // a second log running beside the first.
    std::string log(int n = 0) { return testkit::readTextFile(dir.file("ZQReport" + std::to_string(n) + ".log")); }
};

TEST_F(LogFixture, LongReportIsCutAt2047Characters)
{
    ReportLog r(dir.path());
    r.start();
    std::string text(3000, 'x');
    r.reportf(ReportLog::Kind::Message, "%s", text.c_str());
    r.stop();
    // Start and stop lines share the file, so the report is picked out as the longest line: 19
    // characters of caption and 2047 of text. The text has no newline of its own, so the equality
    // also shows that the stop line does not run on behind it.
    std::string longest;
    for (const std::string& line : testkit::splitLines(log()))
        if (line.size() > longest.size()) longest = line;
    EXPECT_EQ(longest, "ZQReport::message: " + std::string(2047, 'x')) << "the text cut, its level's caption before it";
}

TEST_F(LogFixture, LevelsAreMarkedInTheFile)
{
    ReportLog r(dir.path());
    r.start();
    r.reportf(ReportLog::Kind::Error, "an error %d\n", 1);
    r.reportf(ReportLog::Kind::Warning, "a warning\n");
    r.reportf(ReportLog::Kind::Message, "a message\n");
    r.reportf(ReportLog::Kind::Plain, "plain\n");
    r.stop();
    std::string text = log();
    EXPECT_NE(text.find("ZQReport::error: an error 1\n"), std::string::npos);
    EXPECT_NE(text.find("ZQReport::warning: a warning\n"), std::string::npos);
    // The leading newline proves that the caption begins a line; for the plain text below it
    // proves that no caption stands before it.
    EXPECT_NE(text.find("\nZQReport::message: a message\n"), std::string::npos);
    EXPECT_NE(text.find("\nplain\n"), std::string::npos);
    EXPECT_NE(text.find("ZQReport: stopping...\n"), std::string::npos);
}

TEST_F(LogFixture, ReportAfterStopOpensTheErrataFileOnce)
{
    ReportLog r(dir.path());
    r.start();
    r.stop();
    r.reportf(ReportLog::Kind::Error, "late one\n");
    r.reportf(ReportLog::Kind::Message, "late two\n");
    EXPECT_TRUE(r.errataOpened());
    // The errata file is read only after this call, so that buffered text has reached it.
    r.flushAndClose();
    std::string errata = testkit::readTextFile(dir.file("ZQErrata0.log"));
    EXPECT_NE(errata.find("already started & stopped!"), std::string::npos);
    EXPECT_NE(errata.find("late one"), std::string::npos);
    EXPECT_NE(errata.find("late two"), std::string::npos);
    // The log itself was closed at the stop and holds neither.
    EXPECT_EQ(log().find("late one"), std::string::npos);
}

TEST_F(LogFixture, ReportBeforeStartStartsTheLog)
{
    ReportLog r(dir.path());
    // No start has been made, so the report has to start the log itself, keep its own text and
    // note the forced start.
    r.reportf(ReportLog::Kind::Message, "early\n");
    EXPECT_TRUE(r.started());
    r.stop();
    std::string text = log();
    EXPECT_NE(text.find("early\n"), std::string::npos);
    EXPECT_NE(text.find("ZQReport::outputText: had to call 'start'"), std::string::npos);
}

TEST_F(LogFixture, SecondRunningClientUsesInstanceCountOne)
{
    ReportLog first(dir.path());
    first.start();
    // The first log is still running, so count 0 is taken.
    ReportLog second(dir.path());
    second.start();
    EXPECT_EQ(first.getInstanceCount(), 0);
    EXPECT_EQ(second.getInstanceCount(), 1);
    second.reportf(ReportLog::Kind::Message, "from the second\n");
    second.stop();
    first.stop();
    EXPECT_NE(log(1).find("from the second"), std::string::npos);
    EXPECT_EQ(log(0).find("from the second"), std::string::npos);
}

TEST_F(LogFixture, StartTwiceAndStopTwiceWarn)
{
    ReportLog r(dir.path());
    r.start();
    r.start();
    r.stop();
    r.stop();  // goes to the errata file: the log is closed
    r.flushAndClose();
    EXPECT_NE(log().find("ZQReport::warning: ZQReport::start: already started!"), std::string::npos);
    EXPECT_NE(testkit::readTextFile(dir.file("ZQErrata0.log")).find("ZQReport::stop: already stopped!"),
              std::string::npos);
}

TEST_F(LogFixture, FatalShowsItsBoxThenRunsTheFatalAction)
{
    ReportLog r(dir.path());
    r.start();
    bool ended = false;
    // The action stands in for ending the process, so reportf returns and the log can still be
    // stopped and read.
    r.setFatalAction([&] { ended = true; });
    r.reportf(ReportLog::Kind::Fatal, "broken %s\n", "invariant");
    EXPECT_TRUE(ended);
    r.stop();
    EXPECT_NE(log().find("ZQReport::fatal: broken invariant"), std::string::npos);
}

TEST(ZQReportDeathTest, FatalEndsTheProcessWithANonZeroCode)
{
    // EXPECT_EXIT runs the call in a child process and matches the text against its stderr, so the
    // fatal line has to appear there too.
    EXPECT_EXIT(ZQReport::fatal("MemoryManager::GetMem: m == 0\n"), testing::ExitedWithCode(2),
                "ZQReport::fatal: MemoryManager::GetMem: m == 0");
}

}  // namespace

namespace {

// The debug level writes nothing while it is off, and its lines carry their own caption while it
// is on (ZQ_DEBUG turns it on for a whole run: the start-up tests run the client so).
TEST(ZQReportDebug, WritesOnlyWhileDebuggingIsOn)
{
    const bool was = ZQReport::debugging();
    ZQReport::start();
    const std::string path = ZQReport::log().currentPath();
    ASSERT_FALSE(path.empty());
    ZQReport::setDebugging(false);
    ZQReport::debug("ReportTest: hidden %d\n", 1);
    ZQReport::setDebugging(true);
    ZQReport::debug("ReportTest: shown %d\n", 2);
    ZQReport::setDebugging(was);
    // Nothing has stopped the log here, so a debug line must be in the file as soon as it is
    // written.
    const std::string text = testkit::readTextFile(path);
    EXPECT_EQ(text.find("ReportTest: hidden"), std::string::npos) << text;
    EXPECT_NE(text.find("\nZQReport::debug: ReportTest: shown 2\n"), std::string::npos) << text;
}

}  // namespace
