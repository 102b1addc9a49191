// A report log of its own in a temporary folder, on the manual clock: what the tests of the log's
// counting (the log's own and RepeatedReport's) start from.
#pragma once

#include "base/report.h"
#include "platform/clock.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace basetest {

struct ClockedLog : testing::Test {
    testkit::TempDir dir;
    platform::ManualClock clock{5'000};
    ReportLog log{dir.path()};
    void SetUp() override
    {
        platform::setClock(&clock);
        log.start();
    }
    void TearDown() override
    {
        if (!log.stopped()) log.stop();
        platform::setClock(nullptr);
    }
    std::string text() { return testkit::readTextFile(dir.file("ZQReport0.log")); }
    // The lines of the log that hold the piece.
    std::vector<std::string> lines(const std::string& piece)
    {
        std::vector<std::string> out;
        for (const std::string& l : testkit::splitLines(text()))
            if (l.find(piece) != std::string::npos) out.push_back(l);
        return out;
    }
};

}  // namespace basetest
