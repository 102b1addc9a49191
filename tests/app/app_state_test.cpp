// The application object's state: targeting, the world reset, the ring-buffer clear, the character
// dispatcher, paths and the out-of-memory end.
#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "platform/system.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs each test on the headless backend with empty hooks, so that a test sees just the calls it
// wired up itself.
struct AppState : testing::Test {
    std::vector<std::string> calls;
    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        // A failed assertion here makes the test body be skipped, while TearDown still runs.
        ASSERT_TRUE(platform::init(opts, nullptr));
        appHooks() = AppHooks{};
        windowHooks() = WindowHooks{};
    }
    void TearDown() override
    {
        // The hooks outlive the test, but their lambdas capture the fixture and the test's locals,
        // so they are dropped before the fixture goes.
        appHooks() = AppHooks{};
        windowHooks() = WindowHooks{};
        platform::shutdown();
    }
    // Makes a hook that appends its name to calls, so one comparison checks which hooks ran, how
    // often and in what order. The name is kept as a pointer and must outlive the hook, as a
    // literal does.
    AppHooks::Call record(const char* name)
    {
        return [this, name] { calls.push_back(name); };
    }
};

TEST_F(AppState, TargetingSetsItsCursors)
{
    std::vector<int> cursors;
    windowHooks().setCursorType = [&](int t) { cursors.push_back(t); };
    CApp& app = theApp();
    app.BeginTarget();
    EXPECT_TRUE(app.targeting());
    app.CancelTarget();
    EXPECT_FALSE(app.targeting());
    // Exactly two cursor changes are expected, 19 and then 17.
    EXPECT_EQ(cursors, (std::vector<int>{19, 17}));
}

TEST_F(AppState, WarModeConfirmationUpdatesThePlayersWindows)
{
    std::vector<bool> flags, buttons;
    AppHooks& h = appHooks();
    h.setPlayerWarFlag = [&](bool on) { flags.push_back(on); };
    h.setPaperdollWarButton = [&](bool war) { buttons.push_back(war); };
    h.redrawPlayerStatus = record("status");
    h.clearHighlightedMobiles = record("highlights");
    CApp& app = theApp();
    app.ToggleWarMode(1);  // no connection: nothing is sent, the state is kept
    EXPECT_EQ(app.warState, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"highlights"}));
    // This matches the state asked for above, which is then forgotten: warState goes back to -1
    // while the flag, the button and the status are updated.
    app.SetWarMode(1);
    EXPECT_EQ(app.warState, -1);
    app.SetWarMode(0);  // unasked: the known state stays unknown
    EXPECT_EQ(app.warState, -1);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(buttons, (std::vector<bool>{true, false}));
    // The highlights are cleared by the toggle alone; each SetWarMode adds one status redraw.
    EXPECT_EQ(calls, (std::vector<std::string>{"highlights", "status", "status"}));
}

TEST_F(AppState, WorldResetClearsEverythingButThePlayer)
{
    AppHooks& h = appHooks();
    h.resetDrawOffsets = record("offsets");
    h.clearPlayerPendingMoves = record("moves");
    h.deleteAllButPlayer = record("objects");
    h.resetMapWindow = record("map");
    h.resetHoverState = record("hover");
    CApp::ResetWorld();
    // The order of the steps is checked too, not just that each ran once.
    EXPECT_EQ(calls, (std::vector<std::string>{"offsets", "moves", "objects", "map", "hover"}));
}

TEST_F(AppState, ScrolledClearWrapsAroundTheRing)
{
    const int w = 8, h = 6;
    std::vector<uint16_t> pixels(w * h, 0xFFFF);
    ScreenSurfaces& s = screenSurfaces();
    s.backBuffer = pixels.data();
    s.backBufferWidth = w;
    s.backBufferHeight = h;
    appHooks().gameplaySize = [](int& gw, int& gh) { gw = 3, gh = 3; };
    // The ring has 48 pixels, so the region starts at 46. Row 1 starts at 46 + 8 = 54, which wraps
    // to 6, and row 2 at 46 + 16 = 62, which wraps to 14.
    appHooks().ringOffset = [] { return w * h - 2; };  // the region starts two pixels before the end
    CApp::ClearScrolledBuffer();
    std::vector<int> cleared;
    for (int i = 0; i < w * h; ++i)
        if (pixels[i] == 0) cleared.push_back(i);
    // Row 0: 46, 47, then 0 (wrapped); row 1 starts one width on: 6, 7, 8; row 2: 14, 15, 16.
    EXPECT_EQ(cleared, (std::vector<int>{0, 6, 7, 8, 14, 15, 16, 46, 47}));
    // The full clear ignores the ring offset and the gameplay size: every pixel must be 0.
    CApp::ClearScreenBuffer();
    for (uint16_t p : pixels) EXPECT_EQ(p, 0);
    // The surfaces are shared by the whole process and pixels is a local, so the pointer must be
    // gone before the vector is.
    s.backBuffer = nullptr;
    s.backBufferWidth = s.backBufferHeight = 0;
}

TEST_F(AppState, CharactersGoWhereTheyBelong)
{
    std::vector<std::string> seen;
    bool prompt = false, focused = false;
    AppHooks& h = appHooks();
    // The hooks read prompt and focused by reference, so changing a local below changes where the
    // next character goes.
    h.promptOpen = [&] { return prompt; };
    h.answerPromptEmpty = [&] { seen.push_back("prompt"); };
    h.walkKeyStep = [&](int d) { seen.push_back("walk " + std::to_string(d)); };
    h.hasFocusedGump = [&] { return focused; };
    h.focusedGumpChar = [&](int c) { seen.push_back("gump " + std::to_string(c)); };
    h.inputWindowChar = [&](int c) { seen.push_back("input " + std::to_string(c)); };
    CApp& app = theApp();
    app.OnChar('a');
    app.OnChar(9);   // Tab with nothing focused: dropped
    app.OnChar(27);  // Escape with nothing to cancel: dropped
    prompt = true;
    app.OnChar(27);
    prompt = false;
    // Codes -1 to -8 are walk keys, expected as directions 7, 0, 1, 6, 2, 5, 4 and 3 in that
    // order.
    for (int code = -1; code >= -8; --code) app.OnChar(code);
    // With a gump focused, letters go to it instead of the input window, and Tab, dropped before,
    // is passed on as 9.
    focused = true;
    app.OnChar('b');
    app.OnChar(9);
    EXPECT_EQ(seen, (std::vector<std::string>{"input 97", "prompt", "walk 7", "walk 0", "walk 1", "walk 6", "walk 2",
                                              "walk 5", "walk 4", "walk 3", "gump 98", "gump 9"}));
}

TEST_F(AppState, PathsJoinTheFoldersWithTheName)
{
    testkit::TempDir data("zqhd");
    // The folder is set before startup, and the manager is shut down before the temporary folder
    // is removed at the end of the scope.
    FileManager::useInstallFolder(data.path());
    FileManager::startup();
    // The backslash becomes a slash, and the path is built although no such file exists in the
    // empty folder.
    EXPECT_EQ(CApp::get_HDpath("music\\intro.wve"), data.path() + "/music/intro.wve");
    EXPECT_EQ(CApp::get_CDpath("music\\intro.wve"), "");  // no second folder
    FileManager::shutdown();
}

TEST_F(AppState, RandomStaysInItsRange)
{
    // A range of zero or less has no valid value to draw, so the answer is 0.
    EXPECT_EQ(CApp::Random(0), 0);
    EXPECT_EQ(CApp::Random(-3), 0);
    // Draws many times because one value inside the range would say little; the upper end, 7, is
    // excluded.
    for (int i = 0; i < 200; ++i) {
        int r = CApp::Random(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
}

TEST(AppStateDeathTest, OutOfMemoryTellsTheUserAndEndsWithCodeOne)
{
    // The call runs in a child process, so its exit does not end the test binary; the text is
    // matched against what the child writes to standard error.
    EXPECT_EXIT(CApp::OutOfMemory(), testing::ExitedWithCode(1), "There is not enough memory to continue execution");
}

}  // namespace
