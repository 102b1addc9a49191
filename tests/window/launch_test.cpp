// Starting programs and the browser: argument vectors, no shell, reaped children.
#include "platform/process.h"
#include "platform/system.h"
#include "window/launch.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Launch : testing::Test {
    testkit::TempDir dir{"zqlaunch"};

    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Sdl;  // the backend that really starts a browser
        ASSERT_TRUE(platform::init(opts, nullptr));
    }
    void TearDown() override { platform::shutdown(); }

    // A stand-in "xdg-open" first on PATH that writes how many arguments it got and each one.
    void fakeBrowser()
    {
        std::string script = dir.file("xdg-open");
        ASSERT_TRUE(testkit::writeTextFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + dir.file("args") +
                                                       "\"\nprintf '%s\\n' \"$PWD\" > \"" + dir.file("cwd") + "\"\n"));
        ::chmod(script.c_str(), 0755);
        std::string path = dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        ::setenv("PATH", path.c_str(), 1);
    }

    std::vector<std::string> argsSeen(int64_t pid)
    {
        int code = -1;
        EXPECT_TRUE(platform::waitForProcess(static_cast<int>(pid), testkit::hangGuardMs(10000u), &code));
        EXPECT_EQ(code, 0);
        return testkit::splitLines(testkit::readTextFile(dir.file("args")));
    }
};

TEST_F(Launch, EachArgumentReachesTheProgramAsItIs)
{
    const std::string tricky = "a b \"c\" $(touch " + dir.file("injected") + "); `id` 'd'";
    int64_t pid = LaunchProgram(dir.path(), "/bin/sh", {"-c", "printf '%s' \"$1\" > out", "sh", tricky});
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_TRUE(platform::waitForProcess(static_cast<int>(pid), testkit::hangGuardMs(10000u), &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testkit::readTextFile(dir.file("out")), tricky);  // written in the working directory
    EXPECT_FALSE(testkit::fileExists(dir.file("injected")));   // no shell read the argument
    // The child was reaped: no zombie is left behind.
    EXPECT_FALSE(platform::processRunning(static_cast<int>(pid)));
    EXPECT_FALSE(testkit::fileExists("/proc/" + std::to_string(pid)));
}

TEST_F(Launch, ABadWorkingDirectoryIsToldApartFromAMissingProgram)
{
    EXPECT_EQ(LaunchProgram(dir.file("no-such-folder"), "/bin/true", {}), -1);
    EXPECT_TRUE(browserLaunchBadDirectory());
    EXPECT_EQ(LaunchProgram("", dir.file("no-such-program"), {}), -1);
    EXPECT_FALSE(browserLaunchBadDirectory());
}

TEST_F(Launch, TheBrowserGetsTheAddressAsItsOneArgument)
{
    fakeBrowser();
    const std::string url = "https://support.example.invalid/help;--new-window?q=a&x=$(id)|1>2";
    int64_t pid = LaunchBrowser("", url);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(argsSeen(pid), (std::vector<std::string>{"1", url}));
    pid = LaunchBrowser(dir.path(), "HTTP://EXAMPLE.INVALID/");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(argsSeen(pid), (std::vector<std::string>{"1", "HTTP://EXAMPLE.INVALID/"}));
}

// The one rule for every address the browser is given (the server's, a page's link, the settings'):
// a plain http or https address, never another scheme, a space, a quote, a control character or a
// byte beyond ASCII.
TEST_F(Launch, OnlyPlainWebAddressesAreOpened)
{
    fakeBrowser();
    const std::string longest = "http://example.invalid/" + std::string(platform::kMaxOpenableUrl - 23, 'a');
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.invalid/a?b=c#d", true},
        {"HTTP://EXAMPLE.INVALID/", true},
        {longest, true},
        {longest + "a", false},
        {"http://", false},
        {"https://", false},
        {"mailto:staff@example.invalid", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://files.example.invalid/", false},
        {"", false},
        {"smb://share", false},
        {"http://x\n--kiosk", false},
        {"http://x\t--kiosk", false},
        {"http://example.invalid/a b", false},
        {"http://example.invalid/\"onclick", false},
        {"http://example.invalid/'x", false},
        {"http://example.invalid/`id`", false},
        {"http://example.invalid/\x7f", false},
        {"http://example.invalid/caf\xc3\xa9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::isOpenableUrl(c.url), c.opened) << c.url;
        if (!c.opened) {
            EXPECT_EQ(LaunchBrowser("", c.url), -1) << c.url;
        }
    }
    EXPECT_FALSE(testkit::fileExists(dir.file("args")));  // the browser never ran
}

TEST_F(Launch, OpenUrlSaysWhenNoBrowserCanBeStarted)
{
    ::setenv("PATH", dir.path().c_str(), 1);  // no xdg-open anywhere
    std::string shown;
    windowHooks().openWaitingGump = [&](const char* text) { shown = text; };
    EXPECT_EQ(OpenURL("https://www.example.invalid/"), 0);
    EXPECT_EQ(shown, "Web browser not found!");
}

}  // namespace
