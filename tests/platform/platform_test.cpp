/*
 * Checks the platform layer through its public calls: clock, user folders, named locks, event
 * queue, message boxes and settings. Much of what is tested is process-wide state (the current
 * clock, the running backend, the config folder override, environment variables), so the tests set
 * it, check it and in several places put it back. Event tests start a backend with init, post into
 * its queue, take events out with pollEvent or waitForEvents and end with shutdown. The fixture
 * does this start and stop for the headless backend, while the SDL tests do it themselves.
 */
#include "platform/clock.h"
#include "platform/dirs.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/named_lock.h"
#include "platform/system.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/test_env.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Clock, ManualClockMovesOnlyWhenTold)
{
    // The count starts at 0xFFFFFFFA, so advancing by 10 takes it to 0x100000004. In 32 bits that
    // is a step from 0xFFFFFFFA to 4, and 4 - 0xFFFFFFFA is 10 modulo 2^32.
    platform::ManualClock clock(0xFFFFFFFFull - 5);
    uint32_t before = clock.ticks();
    clock.advance(10);
    EXPECT_EQ(static_cast<uint32_t>(clock.ticks() - before), 10u);  // unsigned difference across the wrap
    EXPECT_EQ(clock.monotonicMs(), 0xFFFFFFFFull + 5);
    // Sleeping on a manual clock adds to its count: 5 + 20 gives the 25 past 0xFFFFFFFF.
    clock.sleepMs(20);
    EXPECT_EQ(clock.monotonicMs(), 0xFFFFFFFFull + 25);
    EXPECT_TRUE(clock.isManual());

    // The layer keeps the address of this local object, so it must be taken out again before the
    // test returns.
    platform::setClock(&clock);
    EXPECT_EQ(&platform::clock(), &clock);
    platform::setClock(nullptr);
    EXPECT_FALSE(platform::clock().isManual());
}

TEST(Dirs, FoldersFollowTheXdgVariables)
{
    EXPECT_EQ(platform::userDir(platform::UserDir::Config), testkit::configDir());
    EXPECT_EQ(platform::userDir(platform::UserDir::State), testkit::stateDir());
    EXPECT_EQ(platform::userDir(platform::UserDir::Cache), testkit::cacheDir());
    EXPECT_EQ(platform::userDir(platform::UserDir::Runtime), testkit::runtimeDir());
    EXPECT_TRUE(testkit::fileExists(testkit::stateDir()));

    std::string other = testkit::envDir("HOME") + "/cfg/deeper";
    platform::setConfigDirOverride(other);
    EXPECT_EQ(platform::userDir(platform::UserDir::Config), other);
    EXPECT_TRUE(testkit::fileExists(other));

    ::unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the locks live beside the logs, whatever the config folder.
    EXPECT_EQ(platform::userDir(platform::UserDir::Runtime), testkit::stateDir());
    platform::setConfigDirOverride("");

    // Relative XDG values are ignored, as the base-directory rules say.
    ::setenv("XDG_STATE_HOME", "relative/path", 1);
    // This comes after the runtime folder check because that fallback is the state folder, which
    // the relative value has now moved to its default under HOME.
    EXPECT_EQ(platform::userDir(platform::UserDir::State), testkit::envDir("HOME") + "/.local/state/zq");
}

TEST(Dirs, JoinPathPutsOneSlash)
{
    EXPECT_EQ(platform::joinPath("a", "b"), "a/b");
    EXPECT_EQ(platform::joinPath("a/", "b"), "a/b");
    EXPECT_EQ(platform::joinPath("a/", "/b"), "a/b");
    EXPECT_EQ(platform::joinPath("a", "/b"), "a/b");
    EXPECT_EQ(platform::joinPath("", "b"), "b");
}

TEST(NamedLock, OneHolderAtATimeAndReleasedWithItsHolder)
{
    EXPECT_FALSE(platform::NamedLock::isHeld("ZqClientApp"));
    {
        // The returned object owns the lock, and the end of this block releases it.
        auto lock = platform::NamedLock::tryAcquire("ZqClientApp");
        ASSERT_TRUE(lock);
        EXPECT_TRUE(platform::NamedLock::isHeld("ZqClientApp"));
        // Starts as true so that the check below proves tryAcquire wrote false. A second attempt
        // is refused even within the same process.
        bool failed = true;
        EXPECT_FALSE(platform::NamedLock::tryAcquire("ZqClientApp", &failed));
        EXPECT_FALSE(failed);  // held, not broken
        EXPECT_FALSE(platform::NamedLock::isHeld("ZqPatchApp"));
    }
    EXPECT_FALSE(platform::NamedLock::isHeld("ZqClientApp"));
    EXPECT_TRUE(platform::NamedLock::tryAcquire("ZqClientApp"));
}

TEST(NamedLock, NamesStayInsideTheRuntimeFolder)
{
    // Each slash becomes an underscore, which leaves a single file name. The dots can stay, since
    // ".." climbs a folder only as a whole path component.
    auto lock = platform::NamedLock::tryAcquire("../../escape/me");
    ASSERT_TRUE(lock);
    EXPECT_TRUE(testkit::fileExists(testkit::runtimeDir() + "/.._.._escape_me.lock"));
    auto spaced = platform::NamedLock::tryAcquire("Orvane Online Local Translation Server");
    ASSERT_TRUE(spaced);
    EXPECT_TRUE(testkit::fileExists(testkit::runtimeDir() + "/Orvane Online Local Translation Server.lock"));
}

struct HeadlessFixture : testing::Test {
    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        opts.headlessDesktop = {800, 600, 16};
        ASSERT_TRUE(platform::init(opts, nullptr));
    }
    void TearDown() override
    {
        // A manual clock set by a test was a local of its body and is already gone here, so its
        // pointer is dropped before shutdown runs.
        platform::setClock(nullptr);
        platform::shutdown();
    }
};

TEST_F(HeadlessFixture, ReportsItsDesktop)
{
    EXPECT_EQ(platform::backendKind(), platform::BackendKind::Headless);
    platform::DesktopMode d = platform::desktopMode();
    EXPECT_EQ(d.width, 800);
    EXPECT_EQ(d.height, 600);
    EXPECT_EQ(d.bitsPerPixel, 16);
}

TEST_F(HeadlessFixture, EventsComeOutInTheOrderPosted)
{
    for (uint32_t id : {40001u, 40002u, 40003u}) {
        platform::Event e;
        e.kind = platform::EventKind::Command;
        e.wParam = id;
        platform::postEvent(e);
    }
    // The quit goes into the same queue behind the three commands, and its code 3 comes out in
    // wParam.
    platform::postQuit(3);
    platform::Event e;
    for (uint32_t id : {40001u, 40002u, 40003u}) {
        ASSERT_TRUE(platform::pollEvent(e));
        EXPECT_EQ(e.kind, platform::EventKind::Command);
        EXPECT_EQ(e.wParam, id);
    }
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.kind, platform::EventKind::Quit);
    EXPECT_EQ(e.wParam, 3u);
    EXPECT_FALSE(platform::pollEvent(e));
}

TEST_F(HeadlessFixture, APostFromAnotherThreadWakesAWaitingLoop)
{
    // One wait far longer than the post takes to come: it ends by the wake, long before its own
    // time-out. Without the wake it would sleep to that time-out and fail the test there.
    const uint32_t limit = testkit::hangGuardMs(60'000u);
    std::thread poster([] {
        // The delay gives the main thread time to enter its wait, so that the post has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        platform::postQuit(0);
    });
    const auto start = std::chrono::steady_clock::now(), end = start + std::chrono::milliseconds(limit);
    bool woke = false;
    // (A wait that a signal ends early just waits again for the rest.)
    for (auto now = start; !woke && now < end; now = std::chrono::steady_clock::now()) {
        // Rounded up because a rest of 0.4 ms cut down to 0 would make the loop spin without
        // sleeping. As now is before end, the result is at least 1.
        platform::waitForEvents(static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
        platform::Event e;
        woke = platform::pollEvent(e) && e.kind == platform::EventKind::Quit;
    }
    // Measured before the join, so that the poster's own ending does not count as waiting.
    const auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(waited, std::chrono::milliseconds(limit)) << "the wait ran to its time-out";
}

TEST_F(HeadlessFixture, WaitingOnAManualClockMovesItOn)
{
    platform::ManualClock clock(1000);
    platform::setClock(&clock);
    // With an empty queue the wait returns false and moves the clock by its whole time-out, 1000 +
    // 40 = 1040, instead of sleeping.
    EXPECT_FALSE(platform::waitForEvents(40));
    EXPECT_EQ(clock.monotonicMs(), 1040u);
    platform::postQuit(0);
    EXPECT_TRUE(platform::waitForEvents(40));
    EXPECT_EQ(clock.monotonicMs(), 1040u);  // something was waiting: no time passed
}

TEST_F(HeadlessFixture, MessageBoxesAreRecorded)
{
    platform::messageBox("Another copy of ZQ is already running!", "", platform::MessageBoxIcon::Information);
    auto boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Another copy of ZQ is already running!");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Information);
}

TEST(SdlBackend, StartsOnTheDummyVideoDriver)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::InitOptions opts;
    opts.backend = platform::BackendKind::Sdl;
    std::string error;
    ASSERT_TRUE(platform::init(opts, &error)) << error;
    EXPECT_EQ(platform::backendKind(), platform::BackendKind::Sdl);
    EXPECT_GE(platform::desktopMode().bitsPerPixel, 16);
    platform::postQuit(5);
    // The quit is already queued, so 5000 ms is only an upper limit.
    EXPECT_TRUE(platform::waitForEvents(5000));
    platform::Event e;
    ASSERT_TRUE(platform::pollEvent(e));
    EXPECT_EQ(e.kind, platform::EventKind::Quit);
    EXPECT_EQ(e.wParam, 5u);
    platform::shutdown();
}

}  // namespace

#include "platform/settings.h"

namespace {

TEST(Settings, SdlBackendKeepsValuesInTheConfigFolder)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::InitOptions opts;
    opts.backend = platform::BackendKind::Sdl;
    ASSERT_TRUE(platform::init(opts, nullptr));
    EXPECT_FALSE(platform::Settings::get("ExePath"));
    EXPECT_TRUE(platform::Settings::set("ExePath", "/opt/orvane/zq"));
    // The file holds one key=value line per setting, so a line break or backslash inside a value
    // must survive being written and read back.
    EXPECT_TRUE(platform::Settings::set("HWProfile/Description", "line one\nline two \\ end"));
    // Makes the following reads come from the file rather than from values kept in memory.
    platform::Settings::reload();
    EXPECT_EQ(platform::Settings::get("ExePath").value_or(""), "/opt/orvane/zq");
    EXPECT_EQ(platform::Settings::get("HWProfile/Description").value_or(""), "line one\nline two \\ end");
    EXPECT_NE(testkit::readTextFile(testkit::configDir() + "/settings").find("ExePath=/opt/orvane/zq\n"),
              std::string::npos);

    // An override wins over the stored value when read but must not reach the settings file, which
    // is searched for it below.
    platform::Settings::setOverride("ExePath", "/data/here");
    EXPECT_EQ(platform::Settings::get("ExePath").value_or(""), "/data/here");
    platform::Settings::reload();
    EXPECT_EQ(testkit::readTextFile(testkit::configDir() + "/settings").find("/data/here"), std::string::npos);
    // A key containing "=" is refused, since that character ends the key in the file.
    EXPECT_FALSE(platform::Settings::set("bad=key", "x"));
    platform::shutdown();
}

TEST_F(HeadlessFixture, HeadlessSettingsStayInMemory)
{
    EXPECT_TRUE(platform::Settings::set("InstCDPath", "/media/cd"));
    EXPECT_EQ(platform::Settings::get("InstCDPath").value_or(""), "/media/cd");
    // Holds only if the test begins with no settings file in the config folder.
    EXPECT_FALSE(testkit::fileExists(testkit::configDir() + "/settings"));
}

}  // namespace
