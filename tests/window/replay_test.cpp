// The client replaying an input script and writing what it presented, run as a real process.
#include "support/demo_install.h"
#include "support/files.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Replay : testing::Test {
    testkit::TempDir dir{"zqreplay"};

    // These sessions come after the first launch, whose intro movie would take the scripts' first
    // input and frames: the install's settings with the first launch recorded.
    void SetUp() override
    {
        std::filesystem::create_directories(testkit::configDir());
        std::string shipped = testkit::readTextFile(testkit::demoInstallDir() + "/zq.cfg");
        ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zq.cfg", shipped + "ClientFirstLaunch=no\r\n"));
    }

    std::string script(const std::string& text)
    {
        std::string path = dir.file("script.txt");
        EXPECT_TRUE(testkit::writeTextFile(path, text));
        return path;
    }

    std::string log() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }
};

TEST_F(Replay, AScriptedSessionEndsInAPictureAPersonCanOpen)
{
    std::string s = script("# enlarge the window, type, go full screen and back, then close it\n"
                           "200 resize 701 517\n"
                           "400 text hello\n"
                           "600 key alt+Enter\n"
                           "900 key alt+Enter\n"
                           "1200 click 320 240\n"
                           "1500 quit\n");
    std::string png = dir.file("last.png");
    testkit::ProcessResult r = testkit::runProcess(
        {ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--virtual-clock", "--input-script", s, "--screenshot-last", png,
         "--screenshot-dir", dir.file("frames")});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(log().find("MainLoop: the first frame was presented"), std::string::npos);
    EXPECT_NE(log().find("ZQReport: stopping...\n"), std::string::npos);

    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    // The window was enlarged to 704 x 520 (rounded up to fours) and came back to it from full screen.
    EXPECT_EQ(image.width, 704);
    EXPECT_EQ(image.height, 520);
    const uint8_t* p = image.at(703, 519);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);  // nothing draws into the back buffer yet: it is black

    // Every frame was written; those presented in full screen are 640 x 480.
    testkit::RgbImage first, fullScreen;
    ASSERT_TRUE(testkit::readPng(dir.file("frames/frame-000003.png"), first, &error)) << error;
    ASSERT_TRUE(testkit::readPng(dir.file("frames/frame-000008.png"), fullScreen, &error)) << error;
    EXPECT_EQ(first.width, 704);
    EXPECT_EQ(fullScreen.width, 640);
    EXPECT_EQ(fullScreen.height, 480);
}

TEST_F(Replay, TheVirtualClockReplaysTheSameWayEveryRun)
{
    std::string s = script("300 key alt+Enter\n700 key alt+Enter\n1000 quit\n");
    int frames[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        std::string out = dir.file("run" + std::to_string(run));
        testkit::ProcessResult r = testkit::runProcess(
            {ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--virtual-clock", "--input-script", s, "--screenshot-dir", out});
        ASSERT_TRUE(r.exited && r.exitCode == 0) << r.err;
        while (testkit::fileExists(out + "/frame-" + std::string(6 - std::to_string(frames[run] + 1).size(), '0') +
                                   std::to_string(frames[run] + 1) + ".png"))
            ++frames[run];
    }
    EXPECT_GT(frames[0], 5);
    EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(Replay, ABadScriptIsRefusedWithItsLine)
{
    std::string s = script("100 key F1\n200 key NoSuchKey\n");
    testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--headless", "--input-script", s});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_NE(r.err.find("line 2: unknown key 'NoSuchKey'"), std::string::npos) << r.err;
}

// The real window on SDL (the dummy video driver stands in for a display): its close button
// ends the client through the window procedure and the whole shutdown.
TEST_F(Replay, TheSdlWindowClosesCleanlyFromItsCloseButton)
{
    std::string s = script("300 quit\n");
    std::string png = dir.file("sdl.png");
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", testkit::demoInstallDir(), "--input-script", s, "--screenshot-last", png},
                            {{"SDL_VIDEODRIVER", "dummy"}, {"ZQ_DEBUG", "1"}});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(log().find("MemoryManager::stopped.\n"), std::string::npos);
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
}

}  // namespace
