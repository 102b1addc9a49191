// What a started program inherits: the standard descriptors and nothing else, every signal at its
// default action and none blocked.
#include "platform/process.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <csignal>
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

// The client ignores SIGPIPE (and a thread may block signals); a program it starts must not inherit
// either, whether it is started plainly (the browser opener) or with private input (the messenger
// program, the translation server).
TEST(Process, ChildStartsWithDefaultSignalsAndNoneBlocked)
{
    testkit::TempDir dir{"zqsignals"};
    struct sigaction ignore {}, oldPipe {}, oldHangUp {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &oldPipe), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &oldHangUp), 0);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &oldMask), 0);

    struct Way {
        const char* name;
        bool withInput;
    };
    for (const Way& way : {Way{"plain", false}, Way{"with input", true}}) {
        const std::string fds = dir.file(std::string(way.name) + ".fds"), signals = dir.file(std::string(way.name) + ".sig");
        platform::StartResult started =
            way.withInput ? platform::startProcessWithInput(ZQ_LIST_FDS_BINARY, {fds, signals}, "", "token\n")
                          : platform::startProcess(ZQ_LIST_FDS_BINARY, {fds, signals});
        ASSERT_TRUE(started.ok()) << way.name << ": " << started.message;
        int code = -1;
        ASSERT_TRUE(platform::waitForProcess(started.pid, testkit::hangGuardMs(10000u), &code)) << way.name;
        EXPECT_EQ(code, 0) << way.name;
        EXPECT_EQ(testkit::readTextFile(signals), "") << way.name << ": the child inherited these";
    }

    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    ::sigaction(SIGHUP, &oldHangUp, nullptr);
}

}  // namespace
