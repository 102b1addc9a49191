// The report of a fault a peer can repeat: the first in full, the rest as a count at most once a
// second and at the end, a full report again after a quiet second.
#include "base/repeated_report.h"

#include "clocked_log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct RepeatedReportTest : basetest::ClockedLog {
    // The lines of the log that the reporter wrote (the log's own start and stop lines left out).
    std::vector<std::string> lines() { return ClockedLog::lines("Peer::read"); }
    RepeatedReport make() { return RepeatedReport(ReportLog::Kind::Warning, "Peer::read", "lines dropped", 1000, &log); }
};

TEST_F(RepeatedReportTest, AFloodIsOneLineThenACountASecond)
{
    RepeatedReport r = make();
    // 10,000 in one moment: the first in full, the others held as a count.
    for (int i = 0; i < 10'000; ++i) r.note("Peer::read: line %d dropped.\n", i);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], "ZQReport::warning: Peer::read: line 0 dropped.");
    EXPECT_EQ(r.pending(), 9'999u);
    r.poll();
    EXPECT_EQ(lines().size(), 1u) << "no count before its second is over";
    clock.advance(1000);
    r.poll();
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1], "ZQReport::warning: Peer::read: 9,999 more lines dropped.");
    EXPECT_EQ(r.total(), 10'000u);
}

TEST_F(RepeatedReportTest, ASteadyFloodWritesAtMostOneCountASecond)
{
    RepeatedReport r = make();
    // One every millisecond for ten seconds, the reporter polled as often.
    for (int ms = 0; ms < 10'000; ++ms) {
        r.note("Peer::read: line dropped.\n");
        r.poll();
        clock.advance(1);
    }
    r.finish();
    const std::vector<std::string> l = lines();
    EXPECT_GE(l.size(), 10u);
    EXPECT_LE(l.size(), 12u) << "the first line, ten counts and the end's";
    uint64_t counted = 0;
    for (size_t i = 1; i < l.size(); ++i) {
        const size_t at = l[i].find("Peer::read: ");
        std::string number = l[i].substr(at + 12, l[i].find(" more") - at - 12);
        std::erase(number, ',');
        counted += std::stoull(number);
    }
    EXPECT_EQ(counted + 1, 10'000u) << "every repeat is in a count";
}

TEST_F(RepeatedReportTest, TheEndWritesTheCountAndTheNextBurstOpensInFull)
{
    RepeatedReport r = make();
    r.note("Peer::read: first %d\n", 1);
    r.note("Peer::read: second\n");
    r.note("Peer::read: third\n");
    r.finish();
    r.finish();  // nothing more to write
    r.note("Peer::read: after the end\n");
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "ZQReport::warning: Peer::read: first 1");
    EXPECT_EQ(l[1], "ZQReport::warning: Peer::read: 2 more lines dropped.");
    EXPECT_EQ(l[2], "ZQReport::warning: Peer::read: after the end");
}

TEST_F(RepeatedReportTest, AfterAQuietSecondTheNextIsToldInFull)
{
    RepeatedReport r = make();
    r.note("Peer::read: one\n");
    clock.advance(300);
    r.note("Peer::read: two\n");  // counted
    clock.advance(1000);
    r.note("Peer::read: three\n");  // a new burst: the count of the old one first
    clock.advance(5000);
    r.note("Peer::read: four\n");
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "ZQReport::warning: Peer::read: one");
    EXPECT_EQ(l[1], "ZQReport::warning: Peer::read: 1 more lines dropped.");
    EXPECT_EQ(l[2], "ZQReport::warning: Peer::read: three");
    EXPECT_EQ(l[3], "ZQReport::warning: Peer::read: four");
}

// A reporter that outlives its log's file (a handler's static, the log started again for a new
// session): the first note in the new file is told in full, however soon it comes, and the count
// of the old burst, whose first line is not in this file, is not written into it.
TEST_F(RepeatedReportTest, ANewFileOfTheLogOpensWithAFullLine)
{
    RepeatedReport r = make();
    for (int i = 0; i < 5; ++i) r.note("Peer::read: before %d\n", i);
    ASSERT_EQ(lines().size(), 1u);
    log.stop();
    log.reset();
    log.start();
    clock.advance(10);
    r.note("Peer::read: after\n");
    r.note("Peer::read: after again\n");
    r.finish();
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "ZQReport::warning: Peer::read: after");
    EXPECT_EQ(l[1], "ZQReport::warning: Peer::read: 1 more lines dropped.");
}

TEST(GroupedCount, PutsACommaBetweenGroupsOfThree)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {10000, "10,000"}, {123456, "123,456"},
        {1234567, "1,234,567"}, {18446744073709551615ull, "18,446,744,073,709,551,615"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(GroupedCount(n), text) << n;
}

}  // namespace
