// What a started program inherits: the standard descriptors and nothing else.
#include "platform/process.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

TEST(Process, ChildStartsWithTheStandardDescriptorsOnly)
{
    testkit::TempDir dir{"zqfds"};
    // Descriptors made without close-on-exec, as a library might make them: the child must not
    // get them either.
    int plain = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(plain, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    int high = ::fcntl(plain, F_DUPFD, 200);
    ASSERT_GE(high, 200);

    std::string out = dir.file("fds.txt");
    platform::StartResult started = platform::startProcess(ZQ_LIST_FDS_BINARY, {out});
    ASSERT_TRUE(started.ok()) << started.message;
    int code = -1;
    ASSERT_TRUE(platform::waitForProcess(started.pid, testkit::hangGuardMs(10000u), &code));
    EXPECT_EQ(code, 0);
    std::string listed = testkit::readTextFile(out);
    std::istringstream lines(listed);
    std::vector<int> fds;
    for (std::string line; std::getline(lines, line);) fds.push_back(std::atoi(line.c_str()));
    EXPECT_EQ(fds, (std::vector<int>{0, 1, 2})) << listed;

    for (int fd : {plain, pipeEnds[0], pipeEnds[1], high}) ::close(fd);
}

}  // namespace
