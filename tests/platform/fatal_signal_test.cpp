// The fatal signals' hook: it runs once in a process that a fatal signal ends, and the process still
// ends by that signal; a fault that the mapped files repair is no fatal signal and runs no hook.
// Each case is a child process (a death test's fork) that says on stderr what the hook saw.
#include "platform/fatal_signal.h"
#include "platform/mapped_file.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

int g_hookRuns = 0;

void sayWhatCame(int signal, const char* name)
{
    ++g_hookRuns;
    char line[64];
    size_t n = 0;
    for (const char* c = "hook: "; *c; ++c) line[n++] = *c;
    for (const char* c = name; *c && n < 40; ++c) line[n++] = *c;
    line[n++] = ' ';
    line[n++] = static_cast<char>('0' + signal / 10);
    line[n++] = static_cast<char>('0' + signal % 10);
    line[n++] = ' ';
    line[n++] = static_cast<char>('0' + g_hookRuns);
    line[n++] = '\n';
    platform::writeAtSignal(2, line, n);
}

// A mapped file cut short under its mapping: the read of a lost page is repaired (zeros), with no
// hook; the abort after it runs the hook, once, and ends the process. The handlers are installed in
// either order: the hook's first (the mappings' then takes the fault first) or the mapping's first.
void repairThenAbort(const std::string& path, bool hookFirst)
{
    if (hookFirst) platform::setFatalSignalHook(sayWhatCame);
    auto m = platform::MappedFile::openReadOnly(path);
    if (!m) std::_Exit(3);
    if (!hookFirst) platform::setFatalSignalHook(sayWhatCame);
    const volatile uint8_t* p = m->data();
    const long page = ::sysconf(_SC_PAGESIZE);
    std::filesystem::resize_file(path, static_cast<uintmax_t>(page));
    if (p[3 * page + 5] != 0 || !m->damaged()) std::_Exit(4);
    std::abort();
}

TEST(FatalSignalDeathTest, ARepairedMappingFaultRunsNoHookAndTheAbortAfterItRunsItOnce)
{
    // Each child a process of its own from the start, so that it installs the handlers itself; its
    // temporary folders (it dies before it could remove them) go inside this test's one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testkit::TempDir dir;
    ::setenv("TMPDIR", dir.path().c_str(), 1);  // the test main puts the environment back
    const std::string path = dir.file("shrinks.mul");
    for (bool hookFirst : {true, false}) {
        SCOPED_TRACE(hookFirst ? "the hook's handlers first" : "the mapping's handler first");
        ASSERT_TRUE(
            testkit::writeBinaryFile(path, std::vector<uint8_t>(static_cast<size_t>(::sysconf(_SC_PAGESIZE)) * 4, 1)));
        EXPECT_EXIT(repairThenAbort(path, hookFirst), testing::KilledBySignal(SIGABRT), "^hook: SIGABRT 06 1\n$");
    }
}

// A signal sent by another process (kill) comes once: after the hook, the handler sends it again
// with the default action back, so the process ends by it instead of going on.
void killedFromOutside()
{
    platform::setFatalSignalHook(sayWhatCame);
    ::kill(::getpid(), SIGABRT);
    for (int i = 0; i < 100; ++i) ::usleep(10'000);
    std::_Exit(0);
}

TEST(FatalSignalDeathTest, ASignalSentFromOutsideEndsTheProcessAfterTheHook)
{
    EXPECT_EXIT(killedFromOutside(), testing::KilledBySignal(SIGABRT), "^hook: SIGABRT 06 1\n$");
}

}  // namespace
