#include "app/mainloop.h"
#include "app/services.h"
#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "platform/events.h"
#include "platform/system.h"

#include "support/files.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Watches the calls of the main loop and the frame step through the service entries.
struct FrameFixture : testing::Test {
    platform::ManualClock clock{10'000};
    CApp app{&clock};
    std::vector<std::string> calls;
    std::vector<uint64_t> pings;
    bool gameServer = false;

    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        platform::setClock(&clock);
        Services& s = services();
        s = Services{};
        auto record = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        s.dispatchEvent = [this](const platform::Event&) { calls.push_back("dispatch"); };
        s.releaseDataMappings = record("data");
        s.sendQueuedSpeech = record("speech");
        s.stepAlongPath = record("path");
        s.musicUpdate = record("music");
        s.soundUpdate = record("sound");
        s.mouseUpdate = record("mouse");
        s.walkUpdate = record("walk");
        s.updateMovement = record("movement");
        s.agePendingTexts = record("texts");
        s.weatherUpdate = record("weather");
        s.gumpsUpdate = record("gumps");
        s.stepMacro = record("macro");
        s.drawFrame = record("draw");
        s.reopenNextContainer = record("reopen");
        s.connectedToGameServer = [this] { return gameServer; };
        s.sendKeepAlive = [this] { pings.push_back(clock.monotonicMs()); };
    }
    void TearDown() override
    {
        services() = Services{};
        platform::setClock(nullptr);
        platform::shutdown();
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& c : calls) n += (c == name);
        return n;
    }
};

TEST_F(FrameFixture, StepCallsTheManagersInOrder)
{
    clock.advance(1000);  // a second has passed since the last second tick
    app.Update(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"data", "speech", "path", "music", "sound", "mouse", "walk", "movement",
                                               "texts", "weather", "gumps", "macro", "draw", "reopen"}));
}

TEST_F(FrameFixture, StepWaitsSeventySixMsBetweenFullRuns)
{
    app.Update(false);
    clock.advance(75);
    app.Update(false);
    EXPECT_EQ(count("gumps"), 1);
    clock.advance(1);
    app.Update(false);
    EXPECT_EQ(count("gumps"), 2);
}

// The client's clock counts from the process's start: the first step comes well before tick 76 and
// is not held back by the gate, which counts from a full step that has not happened yet.
TEST_F(FrameFixture, TheFirstStepIsNotGatedOnAClockThatStartedJustNow)
{
    platform::ManualClock fresh{0};
    CApp early{&fresh};
    fresh.advance(20);
    early.Update(false);
    EXPECT_EQ(count("draw"), 1);
    fresh.advance(75);
    early.Update(false);
    EXPECT_EQ(count("draw"), 1);
    fresh.advance(1);
    early.Update(false);
    EXPECT_EQ(count("draw"), 2);
}

// The main menu is drawn as the loop starts, not an interval later; the pacing after it is the
// usual one (the next drawn frame 100 ms on, through the gate).
TEST_F(FrameFixture, TheLoopDrawsItsFirstFrameAsItStarts)
{
    MainLoop loop(app);
    loop.setExitAfterMs(0);
    loop.setAfterFirstFrame([this] { calls.push_back("after the first frame"); });
    loop.begin();
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(count("draw"), 1);
    EXPECT_EQ(count("after the first frame"), 1);
    auto drawn = std::find(calls.begin(), calls.end(), "draw");
    auto after = std::find(calls.begin(), calls.end(), "after the first frame");
    EXPECT_TRUE(drawn < after) << "the start's remaining work comes after the first frame";
    EXPECT_EQ(clock.monotonicMs(), 10'000u);

    MainLoop paced(app);
    paced.setExitAfterMs(250);
    paced.begin();
    calls.clear();
    EXPECT_EQ(paced.run(), 0);
    // 0 is gated (the step above), then 100 and 200 after it: the gate passes every other interval.
    EXPECT_EQ(count("draw"), 2);
}

TEST_F(FrameFixture, LatePassWithFrameSkippingRunsACatchUpStepThenResyncs)
{
    config().FrameSkipping = true;
    MainLoop loop(app);
    loop.begin();
    clock.advance(120);
    calls.clear();
    ASSERT_TRUE(loop.pass());
    // The catch-up step did its updates without drawing; the normal step came too soon after it.
    EXPECT_EQ(count("gumps"), 1);
    EXPECT_EQ(count("draw"), 0);
    EXPECT_EQ(loop.baseTick(), clock.ticks());
}

TEST_F(FrameFixture, LatePassWithoutFrameSkippingRunsOneNormalStep)
{
    MainLoop loop(app);
    loop.begin();
    clock.advance(120);
    calls.clear();
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(count("gumps"), 1);
    EXPECT_EQ(count("draw"), 1);
    EXPECT_EQ(loop.baseTick(), clock.ticks());
}

TEST_F(FrameFixture, SteadyRunningDrawsEveryHundredMs)
{
    MainLoop loop(app);
    loop.begin();
    uint32_t start = loop.baseTick();
    for (int i = 0; i < 100; ++i) {  // one pass every 10 ms for one second
        clock.advance(10);
        ASSERT_TRUE(loop.pass());
    }
    EXPECT_EQ(count("draw"), 10);
    EXPECT_EQ(loop.baseTick(), start + 1000);  // the base tick moved by whole intervals
}

TEST_F(FrameFixture, GameClockAdvancesAMinutePerTwentySecondsAndWrapsAfterADay)
{
    for (int i = 0; i < 20; ++i) {
        clock.advance(1000);
        app.Update(false);
    }
    EXPECT_EQ(app.gameClock().minute, 1);
    EXPECT_EQ(app.gameClock().second, 0);
    EXPECT_EQ(app.gameClock().hour, 0);

    for (int i = 20; i < 24 * 60 * 20; ++i) {
        clock.advance(1000);
        app.Update(true);
    }
    EXPECT_EQ(app.gameClock().hour, 0);
    EXPECT_EQ(app.gameClock().minute, 0);
    EXPECT_EQ(app.gameClock().second, 0);

    app.SetGameTime(23, 59, 19);
    clock.advance(1000);
    app.Update(true);
    EXPECT_EQ(app.gameClock().hour, 0);
    EXPECT_EQ(app.gameClock().minute, 0);
}

TEST_F(FrameFixture, SpeechAllowanceDrainsBySpamLimit)
{
    struct Case {
        int32_t spamLimit;
        int32_t allowance;
        int seconds;
        int32_t left;
    } cases[] = {
        {30, 100, 2, 40},
        {5, 10, 2, 0},   // half a character per step: the remainder must carry over
        {15, 100, 2, 70},
        {7, 100, 3, 79},
    };
    for (const Case& c : cases) {
        CApp a(&clock);
        config().SpamLimit = c.spamLimit;
        a.Update(false);  // the first step takes the drain tick
        a.AddSpeechCost(c.allowance);
        for (int i = 0; i < c.seconds * 10; ++i) {
            clock.advance(100);
            a.Update(false);
        }
        EXPECT_EQ(a.speechAllowance(), c.left) << "SpamLimit " << c.spamLimit;
    }
}

TEST_F(FrameFixture, FirstKeepAliveComesSixtyOneSecondsAfterEnteringTheWorld)
{
    clock.set(5000);
    app.Update(false);
    app.setWorldEntered(true);
    for (int i = 0; i < 1300; ++i) {
        clock.advance(100);
        app.Update(false);
    }
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_EQ(pings[0], 66'000u);
    EXPECT_EQ(pings[1], 127'000u);
}

TEST_F(FrameFixture, KeepAliveAlsoRunsWhileConnectedToAGameServer)
{
    gameServer = true;
    for (int i = 0; i < 700; ++i) {
        clock.advance(100);
        app.Update(false);
    }
    EXPECT_EQ(pings.size(), 1u);
    gameServer = false;
    for (int i = 0; i < 700; ++i) {
        clock.advance(100);
        app.Update(false);
    }
    EXPECT_EQ(pings.size(), 1u);
}

TEST_F(FrameFixture, SuspendedReopeningSkipsTheContainerStep)
{
    services().containerReopenSuspended = [] { return true; };
    app.Update(false);
    EXPECT_EQ(count("reopen"), 0);
    EXPECT_EQ(count("draw"), 1);
}

TEST_F(FrameFixture, ArmCoolDownCountsDownOncePerFullStep)
{
    app.setArmCoolDown(2);
    app.Update(false);
    app.Update(false);  // gated: too soon
    EXPECT_EQ(app.armCoolDown(), 1);
    clock.advance(100);
    app.Update(false);
    clock.advance(100);
    app.Update(false);
    EXPECT_EQ(app.armCoolDown(), 0);
}

TEST_F(FrameFixture, QuitLeavesTheLoopEvenBehindOtherMessages)
{
    MainLoop loop(app);
    loop.begin();
    for (int i = 0; i < 3; ++i) {
        platform::Event e;
        e.kind = platform::EventKind::Command;
        e.wParam = 40001 + i;
        platform::postEvent(e);
    }
    platform::postQuit(7);
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(loop.exitCode(), 7);
    EXPECT_EQ(count("dispatch"), 3);
}

TEST_F(FrameFixture, ExitAfterPostsTheQuitMessageOnTheLoopsClock)
{
    MainLoop loop(app);
    loop.setExitAfterMs(500);
    loop.begin();
    int passes = 0;
    while (loop.pass() && passes < 10'000) {
        loop.waitForWork();  // with the manual clock, waiting moves time on
        ++passes;
    }
    EXPECT_LT(passes, 10'000);
    EXPECT_EQ(loop.exitCode(), 0);
    EXPECT_GE(clock.monotonicMs(), 10'500u);
    EXPECT_LE(clock.monotonicMs(), 10'600u);
    EXPECT_EQ(count("draw"), 5);  // one drawn frame per 100 ms
}

}  // namespace

// The links are polled once every pass, whether window events came or not: the translation link
// of an idle client connects and its requests time out as the network's and the messenger's do.
TEST_F(FrameFixture, EveryPassPollsEachLinkOnceWithOrWithoutEvents)
{
    Services& s = services();
    s.pollConnection = [this] { calls.push_back("network"); };
    s.pollMessenger = [this] { calls.push_back("messenger"); };
    s.translationPoll = [this] { calls.push_back("translation"); };
    MainLoop loop(app);
    loop.begin();
    for (int events : {0, 1, 5}) {
        SCOPED_TRACE(events);
        calls.clear();
        for (int i = 0; i < events; ++i) {
            platform::Event e;
            e.kind = platform::EventKind::Command;
            e.wParam = 40001 + static_cast<uint32_t>(i);
            platform::postEvent(e);
        }
        EXPECT_TRUE(loop.pass());
        EXPECT_EQ(count("dispatch"), events);
        EXPECT_EQ(count("network"), 1);
        EXPECT_EQ(count("messenger"), 1);
        EXPECT_EQ(count("translation"), 1);
    }
}

// The counts of a line repeated in a burst that has stopped: each pass polls the report log, so the
// count is in the log a second after its last line was written, not only when the log closes.
TEST_F(FrameFixture, APassWritesTheCountOfARepeatedLogLineOnceItsSecondIsOver)
{
    ZQReport::start();
    for (int i = 0; i < 10; ++i) ZQReport::warning("HandlePickUpRefused: no pick-up is pending (%d).\n", i);
    MainLoop loop(app);
    loop.begin();
    const std::string count = "HandlePickUpRefused: ... 7 more like this.";
    EXPECT_TRUE(loop.pass());
    EXPECT_EQ(testkit::readTextFile(ZQReport::log().currentPath()).find(count), std::string::npos);
    clock.advance(ReportLog::kRepeatIntervalMs);
    EXPECT_TRUE(loop.pass());
    EXPECT_NE(testkit::readTextFile(ZQReport::log().currentPath()).find(count), std::string::npos);
}
