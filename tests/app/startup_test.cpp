// The client's start-up and shutdown, run as a real process.
#include "app/winmain.h"
#include "platform/named_lock.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The debug level on, for the tests that follow the routines' own steps.
const std::map<std::string, std::string> kDebugOn{{"ZQ_DEBUG", "1"}};

std::string reportLog(int n = 0) { return testkit::readTextFile(testkit::stateDir() + "/ZQReport" + std::to_string(n) + ".log"); }

// The lines must appear in the text in this order.
void expectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    EXPECT_EQ(testkit::firstMissingInOrder(text, lines), "") << "missing or out of order\n--- log ---\n" << text;
}

TEST(Startup, HeadlessRunStartsInOrderAndShutsDownInReverse)
{
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--exit-after-ms", "500"}, kDebugOn);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = reportLog();
    expectInOrder(log, {
                           "ZQReport: starting up...\n",
                           "ZQReport: started.\n",
                           "reached winmain!\n",
                           "MemoryManager::start\n",
                           "MemoryManager::started\n",
                           "FileManager::startup: starting...\n",
                           "GraphicManager::startup: begin.\n",
                           "DrawManager::startup: begin.\n",
                           "SkipDrawHandler::startup: begin.\n",
                           "CVersionManager::startup: begin.\n",
                           "HueManager::startup: begin.\n",
                           "CObjectManager::startup: begin.\n",
                           "PacketManager::startup: begin.\n",
                           "CWinApp::startup(): begin.\n",
                           "CDHDCache::startup(): begin.\n",
                           "CDHDCache::Init(): begin.\n",
                           "LoadVersionFile(): begin.\n",
                           "CNetInfo::CNetInfo(): begin.\n",
                           "LanguageManager::startup: user language set to 'enu'.\n",
                           "CClientSock::CClientSock(): begin.\n",
                           "WinMain: just before main program loop.\n",
                           "LanguageManager::preLoad.\n",
                           "CApp::shutdown: begin.\n",
                           "CDHDCache::shutdown: shut down\n",
                           "FileManager::reportOpenFiles:\n",
                           "MemoryManager::shutdown: stopping...\n",
                           "MemoryManager::stopped.\n",
                           "ZQReport: stopping...\n",
                       });
    EXPECT_EQ(log.find("ZQReport::error"), std::string::npos) << log;
    EXPECT_FALSE(testkit::fileExists(testkit::stateDir() + "/ZQErrata0.log"));
}

// Idle for 20 s of the virtual clock, which moves only while the loop waits: the loop wakes about
// once per 50 ms frame. A loop that spun would wake without waiting, or for a millisecond at a time,
// thousands of times (and a loop that never waited would never reach its exit time).
TEST(Startup, IdleLoopDoesNotSpin)
{
    testkit::ProcessResult r = testkit::runProcess(
        {ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--virtual-clock", "--exit-after-ms", "20000"}, kDebugOn);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0);
    std::string log = reportLog();
    size_t at = log.find("MainLoop::run: ");
    ASSERT_NE(at, std::string::npos) << log;
    unsigned long long passes = 0, waits = 0;
    unsigned ms = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "MainLoop::run: %llu passes and %llu waits in %u ms.", &passes, &waits, &ms), 3);
    EXPECT_GE(ms, 20000u);
    EXPECT_LE(ms, 20100u);
    // 400 frames in 20 s, a few passes more for the start and the quit.
    EXPECT_GE(passes, 390u);
    EXPECT_LE(passes, 420u);
    EXPECT_LE(waits, passes);
    EXPECT_GE(waits, 390u);
}

// Every write of a client file is reported; a start writes "zq.cfg" once when it changes something
// in it (the first launch over, the password keys of the main menu) and not at all when it does not.
TEST(Startup, AStartWritesTheConfigurationOnceAndAnUnchangedStartNotAtAll)
{
    testkit::TempDir folder;
    const std::string cfg = folder.file("config") + "/zq.cfg";
    auto writesOfConfig = [&] {
        std::string log = reportLog();
        size_t n = 0;
        for (size_t at = log.find("writeClientFile: wrote '" + cfg + "'"); at != std::string::npos;
             at = log.find("writeClientFile: wrote '" + cfg + "'", at + 1))
            ++n;
        return n;
    };
    auto start = [&] {
        testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--config",
                                                        folder.file("config"), "--virtual-clock", "--exit-after-ms", "300"}, kDebugOn);
        ASSERT_TRUE(r.exited) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };

    start();
    EXPECT_EQ(writesOfConfig(), 1u) << reportLog();
    std::string first = testkit::readTextFile(cfg);
    EXPECT_NE(first.find("ClientFirstLaunch=no"), std::string::npos) << first;
    EXPECT_NE(first.find("RememberAcctPW=no"), std::string::npos) << first;
    EXPECT_NE(first.find("NumPassTries=-1"), std::string::npos) << first;

    start();
    EXPECT_EQ(writesOfConfig(), 0u) << reportLog();
    EXPECT_EQ(testkit::readTextFile(cfg), first);
    // The log does name the writes: another key makes the next start write again, once.
    std::string changed = first;
    changed.replace(changed.find("NumPassTries=-1"), 15, "NumPassTries=3");
    ASSERT_TRUE(testkit::writeTextFile(cfg, changed));
    start();
    EXPECT_EQ(writesOfConfig(), 1u);
    EXPECT_EQ(testkit::readTextFile(cfg), first);
}

TEST(Startup, SecondClientBesideARunningOneIsRefused)
{
    testkit::ChildProcess first(
        {ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--exit-after-ms", "60000"}, kDebugOn);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(testkit::waitForFileContaining(testkit::stateDir() + "/ZQReport0.log",
                                               "MainLoop: the first frame was presented", 20000));

    testkit::ProcessResult second =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--exit-after-ms", "500"});
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.err.find(refusal::kAnotherCopy), std::string::npos) << second.err;
    // It ended before any manager started, through the exit handlers: its log ("ZQReport1.log", as
    // docs/running.md says) holds the log's own start and stop, and the running copy's log is as it was.
    std::string log1 = reportLog(1);
    EXPECT_EQ(log1.find("MemoryManager::start"), std::string::npos);
    EXPECT_NE(log1.find("ZQReport: started."), std::string::npos) << log1;
    EXPECT_NE(log1.find("ZQReport: stopping..."), std::string::npos) << log1;
    EXPECT_NE(reportLog(0).find("MainLoop: the first frame was presented"), std::string::npos);

    // The first one still runs, and a terminating signal shuts it down in order.
    EXPECT_TRUE(first.running());
    first.signal(SIGTERM);
    testkit::ProcessResult r = first.wait(20000);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(reportLog(0).find("MemoryManager::stopped."), std::string::npos);
}

struct Refusal {
    const char* name;
    const char* lock;     // held by the test while the client starts (or null)
    const char* desktop;  // the headless desktop
    const char* text;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, EndsAtOnceWithCodeOneAndTheReasonLogged)
{
    const Refusal& c = GetParam();
    std::unique_ptr<platform::NamedLock> held;
    if (c.lock) {
        held = platform::NamedLock::tryAcquire(c.lock);
        ASSERT_TRUE(held);
    }
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--desktop", c.desktop,
                             "--exit-after-ms", "500"}, kDebugOn);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    std::string log = reportLog();
    // All managers had started; no exit handler ran, yet the reason reached the log file.
    EXPECT_NE(log.find("CWinApp::startup(): begin."), std::string::npos) << log;
    EXPECT_EQ(log.find("MemoryManager::shutdown"), std::string::npos) << log;
    EXPECT_EQ(log.find("WinMain: just before main program loop."), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Startup, RefusalTest,
    testing::Values(Refusal{"SecondProcess", kClientMappingName, "1024x768x32", refusal::kAnotherInstance},
                    Refusal{"PatcherRunning", kPatchMappingName, "1024x768x32", refusal::kPatchRunning},
                    Refusal{"EightBitDesktop", nullptr, "640x480x8", "requires that Windows be in 16-bit color mode"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(Startup, SixteenBitDesktopIsEnough)
{
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--desktop", "800x600x16",
                             "--exit-after-ms", "100"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Startup, CommandLine)
{
    testkit::ProcessResult help = testkit::runProcess({ZQ_BINARY, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--data DIR"), std::string::npos);
    testkit::ProcessResult version = testkit::runProcess({ZQ_BINARY, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("zq 1.26.4a (build ", 0), 0u) << version.out;
    testkit::ProcessResult bad = testkit::runProcess({ZQ_BINARY, "--bogus"});
    EXPECT_EQ(bad.exitCode, 64);
    EXPECT_NE(bad.err.find("unknown option '--bogus'"), std::string::npos);
    testkit::ProcessResult badValue = testkit::runProcess({ZQ_BINARY, "--headless", "--exit-after-ms", "soon"});
    EXPECT_EQ(badValue.exitCode, 64);
}

TEST(Startup, ADemoStartReadsEachDataFileAsLongAsItIsAndLogsNoRiddle)
{
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--exit-after-ms", "300"}, kDebugOn);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string log = reportLog();
    ASSERT_NE(log.find("WinMain: just before main program loop."), std::string::npos);
    for (const char* noise : {"items_read(", "???"}) {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.find(noise), std::string::npos) << line;
    }
}

// The routines' steps are the debug level: a start logs none of them (the managers' "begin.", the
// file manager's opens and closes, no warning for a file found on a later search path) unless
// ZQ_DEBUG asks for them.
TEST(Startup, TheDebugLevelIsOffUnlessAskedFor)
{
    auto start = [](const std::string& debug) {
        testkit::ProcessResult r = testkit::runProcess(
            {ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--exit-after-ms", "300"}, {{"ZQ_DEBUG", debug}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return reportLog();
    };
    for (const char* off : {"", "0"}) {
        const std::string quiet = start(off);
        ASSERT_NE(quiet.find("MainLoop: the first frame was presented"), std::string::npos);
        for (const char* debug : {"ZQReport::debug: ", "begin.", "FileManager::close: closing", "failed to open",
                                  "CDHDCache::layOutLists: step", "FileManager::reportOpenFiles"})
            EXPECT_EQ(quiet.find(debug), std::string::npos) << debug;
    }
    const std::string debugged = start("1");
    EXPECT_NE(debugged.find("ZQReport::debug: FileManager::open: begin."), std::string::npos);
    EXPECT_NE(debugged.find("ZQReport::debug: WinMain: just before main program loop."), std::string::npos);
    EXPECT_NE(debugged.find("ZQReport::debug: FileManager::reportOpenFiles:"), std::string::npos);
}

// On SDL's ALSA driver, a machine without a sound card (or with one) prints nothing of the ALSA
// library's own: the client runs silent with one warning in its log.
TEST(Startup, NoSoundCardPrintsNoAlsaLines)
{
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--exit-after-ms", "300"},
                            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "alsa"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("ALSA lib"), std::string::npos) << r.out;
}

TEST(Startup, AFolderWithoutGameDataIsNamedWithTheWayToGiveOne)
{
    testkit::TempDir empty("zqnodata");
    const std::string programFolder = std::filesystem::path(ZQ_BINARY).parent_path().string();
    struct Case {
        std::vector<std::string> argv;
        std::string folder;  // the one the client says it searched
    };
    const Case cases[] = {
        {{ZQ_BINARY, "--headless", "--data", empty.path()}, empty.path()},
        {{ZQ_BINARY, "--headless"}, programFolder},  // no --data: the folder the program lies in
    };
    for (const Case& c : cases) {
        testkit::ProcessResult r = testkit::runProcess(c.argv, {}, 30000, empty.path());
        ASSERT_TRUE(r.exited) << r.err;
        EXPECT_NE(r.exitCode, 0);
        for (const std::string& said : {"There is no game data in the folder '" + c.folder,
                                        std::string("it holds no 'fonts.mul'"), std::string("--data DIR"),
                                        std::string("scripts/play")})
            EXPECT_NE(r.err.find(said), std::string::npos) << "stderr lacks \"" << said << "\":\n" << r.err;
    }
}

TEST(Startup, ConfigOptionMovesTheConfigFolderButNotTheLocks)
{
    std::string config = testkit::envDir("HOME") + "/elsewhere";
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--config", config,
                             "--exit-after-ms", "100"},
                            {{"XDG_RUNTIME_DIR", ""}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(testkit::fileExists(config + "/zq.cfg"));
    // Without a runtime folder the lock files live beside the logs, where a copy of the client with
    // another config folder sees them too; so the log lock is the same for both.
    EXPECT_TRUE(testkit::fileExists(testkit::stateDir() + "/ZqClientApp.lock"));
    EXPECT_TRUE(testkit::fileExists(testkit::stateDir() + "/ZQReport::startup.lock"));
    EXPECT_FALSE(testkit::fileExists(config + "/ZqClientApp.lock"));
}

}  // namespace

namespace {

TEST(Startup, FirstLaunchIsRecordedOnceAndOtherLinesStay)
{
    std::string install = testkit::demoInstallDir();
    std::string shipped = testkit::readTextFile(install + "/zq.cfg");
    ASSERT_FALSE(shipped.empty());
    std::string config = testkit::envDir("HOME") + "/fresh-config";
    std::vector<std::string> args = {ZQ_BINARY, "--headless", "--data", install, "--config", config,
                                     "--exit-after-ms", "100"};
    testkit::ProcessResult first = testkit::runProcess(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string written = testkit::readTextFile(config + "/zq.cfg");
    // The main menu's log-in panel, built while no password is remembered, writes the three
    // save-password lines.
    EXPECT_EQ(written, shipped + "ClientFirstLaunch=no\r\nRememberAcctPW=no\r\nAcctPassword=\r\nNumPassTries=-1\r\n");
    // The install folder's file is never written.
    EXPECT_EQ(testkit::readTextFile(install + "/zq.cfg"), shipped);

    testkit::ProcessResult second = testkit::runProcess(args);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(testkit::readTextFile(config + "/zq.cfg"), written);
}

// A file written on Linux (LF) or on Windows (CR LF) keeps its kind of line end when the first
// run records itself in it.
TEST(Startup, FirstLaunchKeepsTheFilesLineEnd)
{
    for (std::string end : {"\n", "\r\n"}) {
        std::string config = testkit::envDir("HOME") + "/config-" + std::to_string(end.size());
        std::string mine = "Sound=off" + end + "AcctPassword=" + end + "Music=on" + end;
        std::filesystem::create_directories(config);
        ASSERT_TRUE(testkit::writeTextFile(config + "/zq.cfg", mine));
        testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--headless", "--data", testkit::demoInstallDir(),
                                                        "--config", config, "--exit-after-ms", "100"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The log-in panel's save-password lines follow (AcctPassword keeps its place).
        EXPECT_EQ(testkit::readTextFile(config + "/zq.cfg"),
                  mine + "ClientFirstLaunch=no" + end + "RememberAcctPW=no" + end + "NumPassTries=-1" + end);
    }
}

// A normal launch: the program in its install folder, started from some other folder, without
// --data. The network key file (its name in other letter case here) comes from the install folder;
// key files in the current folder or the config folder are never read (these are damaged, so
// reading one would show).
TEST(Startup, KeyFileComesFromTheProgramsInstallFolderWhereverItStarts)
{
    namespace fs = std::filesystem;
    std::string install = testkit::envDir("HOME") + "/install";
    std::error_code ec;
    fs::copy(testkit::demoInstallDir(), install, fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::rename(install + "/zqkeys.dat", install + "/ZQKeys.DAT", ec);
    ASSERT_FALSE(ec) << ec.message();
    std::string program = install + "/zq";
    fs::create_hard_link(ZQ_BINARY, program, ec);
    if (ec) {
        ec.clear();
        ASSERT_TRUE(fs::copy_file(ZQ_BINARY, program, ec)) << ec.message();
    }

    std::string elsewhere = testkit::envDir("HOME") + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(testkit::configDir());
    ASSERT_TRUE(testkit::writeTextFile(elsewhere + "/zqkeys.dat", "not a key file"));
    ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zqkeys.dat", "not a key file"));

    testkit::ProcessResult r = testkit::runProcess({program, "--headless", "--exit-after-ms", "300"}, {}, 30000, elsewhere);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = reportLog();
    EXPECT_NE(log.find("NetKeys::loadFile: read the key file '" + install + "/ZQKeys.DAT'."), std::string::npos) << log;
    EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
}

}  // namespace
