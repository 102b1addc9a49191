// Switching between windowed and full-screen display.
#include "window_fixture.h"

#include "platform/message_box.h"

namespace {

using platform::EventKind;
using platform::ModAlt;
namespace vk = platform::vk;

// Counts exact matches, each comparison adding 0 or 1: for "a", "b", "a" and the name "a" it gives
// 2. Tests use it where a hook must run once per switch, not just at some time.
int count(const std::vector<std::string>& calls, const std::string& what)
{
    int n = 0;
    for (const std::string& c : calls) n += c == what;
    return n;
}

TEST_F(WindowFixture, AltEnterTwiceReturnsToTheSavedWindowedSizeWithFullScreenOff)
{
    start();
    // A size other than 640 x 480, so that the restored windowed size cannot be mistaken for the
    // full-screen one.
    SetMainWindowRect(0, 0, 704, 520);
    // Lets the size messages be handled before the play size is read.
    pump();
    ASSERT_EQ(playSize(), (platform::Size{704, 520}));

    keyDown(vk::Return, ModAlt);
    EXPECT_TRUE(mainWindowState().fullScreen);
    EXPECT_TRUE(platform::display()->isFullScreen());
    EXPECT_FALSE(platform::window()->isBordered());
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));  // outside the world full screen shows 640 x 480
    EXPECT_EQ(screenSurfaces().backBufferWidth, 640);
    EXPECT_TRUE(config().FullScreen);
    EXPECT_TRUE(screenSurfaces().directDrawActive);
    EXPECT_TRUE(screenSurfaces().primary565);
    EXPECT_TRUE(screenSurfaces().flipping);  // PageFlip is on by default

    keyDown(vk::Return, ModAlt);
    EXPECT_FALSE(mainWindowState().fullScreen);
    EXPECT_FALSE(platform::display()->isFullScreen());
    EXPECT_TRUE(platform::window()->isBordered());
    EXPECT_EQ(playSize(), (platform::Size{704, 520}));
    EXPECT_EQ(platform::window()->clientSize(), (platform::Size{704, 520}));
    EXPECT_FALSE(config().FullScreen);
    EXPECT_FALSE(screenSurfaces().directDrawActive);
    // One save for each of the two switches.
    EXPECT_EQ(count(calls, "saveConfigOptions"), 2);
    pump();  // the size messages that followed change nothing
    EXPECT_EQ(playSize(), (platform::Size{704, 520}));
    EXPECT_FALSE(mainWindowState().displaySwitch);
    EXPECT_FALSE(quit);
}

// With inGame set, the size comes from the configured "800x600" instead of the 640 x 480 used
// outside the world.
TEST_F(WindowFixture, InTheWorldFullScreenShowsThePlayWindowSize)
{
    inGame = true;
    config().GamePlayWindowSize = "800x600";
    gameplayWidth = 800;
    gameplayHeight = 600;
    start();
    SetFullScreen();
    EXPECT_EQ(playSize(), (platform::Size{800, 600}));
    EXPECT_EQ(platform::display()->surfaceSize(), (platform::Size{800, 600}));
}

// A desktop that holds 640 x 480 but not 800 x 600. It is set in the constructor because gtest
// runs that before SetUp and the test body.
struct NarrowDesktop : WindowFixture {
    NarrowDesktop() { desktop = {720, 560, 32}; }
};

// 800 x 600 exceeds 720 x 560 both ways, so the switch must try again with 640 x 480 and still end
// in full screen, not give up.
TEST_F(NarrowDesktop, APlayWindowSizeTheDisplayRefusesFallsBackTo640x480)
{
    inGame = true;
    config().GamePlayWindowSize = "800x600";
    start();
    SetFullScreen();
    EXPECT_TRUE(mainWindowState().fullScreen);
    EXPECT_EQ(platform::display()->surfaceSize(), (platform::Size{640, 480}));
}

TEST_F(WindowFixture, AFailedSwitchKeepsTheWindowAndLeavesFullScreenOff)
{
    start();
    // Refused only after start, so the window already exists and there is a windowed state to come
    // back to.
    platform::headless::refuseFullScreen(true);
    keyDown(vk::Return, ModAlt);
    EXPECT_FALSE(mainWindowState().fullScreen);
    EXPECT_FALSE(platform::display()->isFullScreen());
    EXPECT_TRUE(platform::window()->isBordered());  // the frame is back
    EXPECT_FALSE(config().FullScreen);     // and never saved as on
    // The options are saved once even though the switch failed, with FullScreen still false.
    EXPECT_EQ(count(calls, "saveConfigOptions"), 1);
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));
    // Drawing goes on in the window, so the failed switch must leave a back buffer behind.
    ASSERT_TRUE(screenSurfaces().backBuffer);
}

// Unlike the refused switch above, it is the surface that fails here, and the user is told in a
// message box. The half-made switch must be undone completely: state, configuration and window
// frame.
TEST_F(WindowFixture, AFullScreenWithoutASurfaceSaysSoAndStaysInTheWindow)
{
    start();
    platform::headless::failFullScreenSurface(true);
    SetFullScreen();
    auto boxes = platform::recordedMessageBoxes();
    // Stops the test on an empty list, since back() on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Failed to create primary surface.");
    EXPECT_EQ(boxes.back().caption, "Note!");
    EXPECT_FALSE(mainWindowState().fullScreen);
    EXPECT_FALSE(config().FullScreen);
    EXPECT_TRUE(platform::window()->isBordered());
}

TEST_F(WindowFixture, TheConfigurationsFullScreenIsEnteredAtCreation)
{
    // Must be set before start, which creates the window and reads the setting.
    config().FullScreen = true;
    start();
    EXPECT_TRUE(mainWindowState().fullScreen);
    EXPECT_TRUE(platform::display()->isFullScreen());
}

TEST_F(WindowFixture, SetFullScreenModeSwitchesOnlyWhenItDiffers)
{
    start();
    // The 8 serves as a marker: a real switch sets the offset back to 0, while a call that asks
    // for the current mode must leave it alone.
    mainWindowState().viewOffsetX = 8;
    SetFullScreenMode(false);
    EXPECT_EQ(mainWindowState().viewOffsetX, 8);
    EXPECT_FALSE(called("invalidateAll"));
    SetFullScreenMode(true);
    EXPECT_TRUE(mainWindowState().fullScreen);
    EXPECT_EQ(mainWindowState().viewOffsetX, 0);
    EXPECT_TRUE(called("invalidateAll"));
    // Emptied so that the next check sees only the calls LeaveFullScreen makes.
    calls.clear();
    LeaveFullScreen();
    EXPECT_FALSE(mainWindowState().fullScreen);
    EXPECT_TRUE(called("invalidateAll"));
    calls.clear();
    LeaveFullScreen();  // already windowed: nothing
    EXPECT_TRUE(calls.empty());
}

// The function and the menu command flip the same state: the first goes from window to full
// screen, the second back again.
TEST_F(WindowFixture, ToggleDisplayModeAndCommand40043SwitchToo)
{
    start();
    ToggleDisplayMode();
    EXPECT_TRUE(mainWindowState().fullScreen);
    command(cmd::ToggleDisplay);
    EXPECT_FALSE(mainWindowState().fullScreen);
}

TEST_F(WindowFixture, AFrameInFullScreenIsConvertedTo565)
{
    start();
    SetFullScreen();
    ScreenSurfaces& s = screenSurfaces();
    ASSERT_TRUE(s.backBuffer);
    // 0x7FFF is white with 5 bits per colour, 31 in each. In 565 red gives 0xF800, green 31
    // doubles to 62 and gives 0x07C0, and blue gives 0x001F, together 0xFFDF. The lowest green bit
    // stays 0, so white does not become 0xFFFF.
    for (int i = 0; i < s.backBufferWidth * s.backBufferHeight; ++i) s.backBuffer[i] = 0x7FFF;
    PresentFrame();
    std::optional<platform::Frame> f = platform::lastPresentedFrame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->fullScreen);
    EXPECT_EQ(f->format, platform::PixelFormat::Rgb565);
    EXPECT_EQ(f->pixel(0, 0), 0xFFDF);
    // The last pixel of 640 x 480, to show that the conversion reaches the end of the frame.
    EXPECT_EQ(f->pixel(639, 479), 0xFFDF);
}

}  // namespace

namespace {

// The same switch on the sdl backend (SDL's dummy video driver stands in for a display).
struct SdlWindow : WindowFixture {
    // Chosen in the constructor, so it is in place before SetUp and start run.
    SdlWindow() { backend = platform::BackendKind::Sdl; }
};

TEST_F(SdlWindow, AFullScreenSwitchAndBackRestoresTheWindowedSize)
{
    start();
    SetMainWindowRect(10, 10, 800, 600);
    pump();
    ASSERT_EQ(playSize(), (platform::Size{800, 600}));
    keyDown(vk::Return, ModAlt);
    EXPECT_TRUE(platform::display()->isFullScreen());
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));
    PresentFrame();
    EXPECT_TRUE(platform::lastPresentedFrame()->fullScreen);
    keyDown(vk::Return, ModAlt);
    // The size is read only after the pending window messages have been handled.
    pump();
    EXPECT_FALSE(platform::display()->isFullScreen());
    EXPECT_EQ(platform::window()->clientSize(), (platform::Size{800, 600}));
    EXPECT_EQ(playSize(), (platform::Size{800, 600}));
    // A new frame is needed, as the last one recorded was presented in full screen.
    PresentFrame();
    std::optional<platform::Frame> f = platform::lastPresentedFrame();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->fullScreen);
    EXPECT_EQ(f->width, 800);
    EXPECT_FALSE(config().FullScreen);
}

}  // namespace
