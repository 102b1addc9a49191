// The intro glue: where the movie is looked for, what is switched off while it plays, and the
// message pump that lets a key or a click stop it.
#include "window_fixture.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

namespace {

using platform::EventKind;

struct Intro : WindowFixture {
    testkit::TempDir install{"zqinstall"};
    testkit::TempDir cd{"zqcd"};
    std::string played;
    std::vector<int> pumpResults;

    void SetUp() override
    {
        WindowFixture::SetUp();
        windowHooks().installPath = [this] { return install.path() + "/"; };
        windowHooks().cdPath = [this] { return cd.path() + "/"; };
        windowHooks().enableCursor = [this](bool on) { calls.push_back(on ? "cursor(on)" : "cursor(off)"); };
    }

    void putMovie(const testkit::TempDir& where)
    {
        ::mkdir(where.file("music").c_str(), 0755);
        ASSERT_TRUE(testkit::writeTextFile(where.file("music/intro.wve"), "movie"));
    }
};

TEST_F(Intro, TheMovieIsFoundOnTheCdWhenTheInstallHasNoneAndPlaysWithMusicAndCursorOff)
{
    putMovie(cd);
    windowHooks().playMovie = [this](const std::string& path, const std::function<int()>& pump) {
        played = path;
        EXPECT_TRUE(mainWindowState().moviePlaying.load());
        pumpResults.push_back(pump());  // nothing waiting
        pumpResults.push_back(pump());  // the second call clears the screen
        platform::Event paint;
        paint.kind = EventKind::Paint;
        platform::postEvent(paint);
        pumpResults.push_back(pump());  // a paint clears the screen again and the movie goes on
        platform::Event key;
        key.kind = EventKind::KeyDown;
        key.wParam = 'A';
        platform::postEvent(key);
        pumpResults.push_back(pump());  // a key stops the movie
        return true;
    };
    start();
    uint64_t frames = platform::presentedFrameCount();
    PlayIntroVideo();
    EXPECT_EQ(played, cd.file("music/intro.wve"));
    EXPECT_EQ(pumpResults, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(platform::presentedFrameCount(), frames + 2);  // the black screens
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor(off)", "music(off)", "cursor(on)", "music(on)"}));
    EXPECT_FALSE(mainWindowState().moviePlaying.load());
}

TEST_F(Intro, TheInstallsMovieComesFirstAndAQuitMessageSurvivesThePump)
{
    putMovie(install);
    putMovie(cd);
    windowHooks().playMovie = [this](const std::string& path, const std::function<int()>& pump) {
        played = path;
        platform::postQuit(3);
        pumpResults.push_back(pump());
        return true;
    };
    start();
    PlayIntroVideo();
    EXPECT_EQ(played, install.file("music/intro.wve"));
    EXPECT_EQ(pumpResults, (std::vector<int>{1}));
    platform::Event e;
    ASSERT_TRUE(platform::pollEvent(e));  // still there for the main loop
    EXPECT_EQ(e.kind, EventKind::Quit);
    EXPECT_EQ(e.wParam, 3u);
}

TEST_F(Intro, WithoutAMovieOrAPlayerOrAVisibleWindowNothingPlays)
{
    bool called = false;
    windowHooks().playMovie = [&](const std::string&, const std::function<int()>&) { return called = true; };
    start();
    PlayIntroVideo();  // no file anywhere: the film, which this platform cannot show
    EXPECT_FALSE(called);
    putMovie(install);
    platform::headless::setMinimized(true);
    PlayIntroVideo();
    EXPECT_FALSE(called);
    platform::headless::setMinimized(false);
    windowHooks().playMovie = nullptr;
    PlayIntroVideo();  // no movie player in this build
    EXPECT_FALSE(mainWindowState().moviePlaying.load());
    EXPECT_TRUE(calls.empty());
}

TEST_F(Intro, WhileTheMoviePlaysTheWindowKeepsItsSize)
{
    putMovie(install);
    windowHooks().playMovie = [this](const std::string&, const std::function<int()>&) {
        platform::Event size = platform::sizeEvent(800, 600);
        MainWindowProc(size);
        EXPECT_EQ(playSize(), (platform::Size{640, 480}));
        EXPECT_EQ(platform::window()->clientSize(), (platform::Size{640, 480}));
        return true;
    };
    start();
    PlayIntroVideo();
}

}  // namespace
