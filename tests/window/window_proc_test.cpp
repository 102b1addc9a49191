// The main window's creation and its procedure: every message with an effect that can be seen.
#include "window_fixture.h"

#include "app/services.h"
#include "config/config.h"
#include "platform/message_box.h"
#include "platform/process.h"

#include <thread>

namespace {

using platform::EventKind;
using platform::ModAlt;
using platform::ModCtrl;
using platform::ModShift;
namespace vk = platform::vk;

// The account names are set before start() because the title is built while the window is created.
TEST_F(WindowFixture, CreationSizesTitlesAndShowsTheWindow)
{
    config().AcctID = "Bren";
    config().AcctLastName = "Ashgrove";
    start();
    platform::Window* w = platform::window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->clientSize(), (platform::Size{640, 480}));
    EXPECT_EQ(w->title(), "Orvane Online - Bren Ashgrove");
    EXPECT_FALSE(w->isMinimizedOrHidden());
    EXPECT_TRUE(w->isResizable());
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));
    ASSERT_TRUE(screenSurfaces().backBuffer);  // the size message made the back buffer
    EXPECT_EQ(screenSurfaces().backBufferWidth, 640);
    EXPECT_TRUE(CursorTimerRunning());
    EXPECT_NE(mainWindowState().timerId.load(), 0u);
}

// Both names are needed for the long title: with AcctLastName unset, AcctID does not show. Turning
// CursorTimer off keeps the timer from starting.
TEST_F(WindowFixture, OneAccountNameAloneLeavesTheTitlePlainAndNoTimerWithoutTheMouseThread)
{
    config().AcctID = "Bren";
    config().CursorTimer = false;
    start();
    EXPECT_EQ(platform::window()->title(), "Orvane Online");
    EXPECT_FALSE(CursorTimerRunning());
}

struct SmallDesktop : WindowFixture {
    // Set in the constructor, which runs before SetUp() hands the desktop to the platform.
    SmallDesktop() { desktop = {600, 400, 16}; }
};

// The usual 640 x 480 is cut in both directions to fit 600 x 400.
TEST_F(SmallDesktop, TheWindowIsNoBiggerThanTheDesktop)
{
    start();
    EXPECT_EQ(platform::window()->clientSize(), (platform::Size{600, 400}));
}

TEST_F(WindowFixture, SetMainWindowTitleJoinsAndCuts)
{
    start();
    SetMainWindowTitle("Bren (Amberlake)");
    EXPECT_EQ(platform::window()->title(), "Orvane Online - Bren (Amberlake)");
    // Null gives the bare program name, without the dash.
    SetMainWindowTitle(nullptr);
    EXPECT_EQ(platform::window()->title(), "Orvane Online");
    // The prefix "Orvane Online - " has 16 characters, so the joined title would have 616; the cut
    // to 499 counts the prefix too.
    SetMainWindowTitle(std::string(600, 'x').c_str());
    EXPECT_EQ(platform::window()->title().size(), 499u);
    // The hex escape ends at the n, which is no hex digit, so the text holds the single byte 0xE9.
    // That byte becomes the pair C3 A9.
    SetMainWindowTitle("Br\xE9n");  // 8-bit text reaches the desktop as UTF-8
    EXPECT_EQ(platform::window()->title(), "Orvane Online - Br\xC3\xA9n");
}

// The position is that of the window's frame, while the size is that of the client area inside it.
// The client size changes at once; the play area follows when the queued size event is pumped.
TEST_F(WindowFixture, SetMainWindowRectPlacesTheFrameAndSizesTheClientArea)
{
    start();
    SetMainWindowRect(30, 40, 800, 600);
    int x = 0, y = 0;
    GetMainWindowPos(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(platform::window()->clientSize(), (platform::Size{800, 600}));
    pump();
    EXPECT_EQ(playSize(), (platform::Size{800, 600}));
}

// One size message and its two results: playW and playH hold right after the message, askedW and
// askedH once the window's own answer has been pumped.
struct SizeCase {
    bool allowResize;
    int clientW, clientH;
    int playW, playH;
    int askedW, askedH;  // the size the window is asked to take (0: none)
};
// GoogleTest finds this by argument lookup and prints the case with it when a test fails; without
// it the output would be raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << (c.allowResize ? "resizable " : "fixed ") << c.clientW << "x" << c.clientH;
}

// WindowFixture is already a testing::Test, so the parameter is mixed in through
// WithParamInterface instead of TestWithParam.
class SizeMessages : public WindowFixture, public testing::WithParamInterface<SizeCase> {};

TEST_P(SizeMessages, PlayAreaFollowsTheClientArea)
{
    const SizeCase& c = GetParam();
    config().AllowWindowResize = c.allowResize;
    start();
    // A marker to see whether the handler touches the view offset: it survives when resizing is
    // allowed and goes back to 0 when the size is fixed.
    mainWindowState().viewOffsetX = 12;
    platform::Event size;
    size.kind = EventKind::Size;
    size.x = c.clientW;
    size.y = c.clientH;
    // Called directly and not through post(), which would pump the queue and hide the state
    // between the message and the window's answer.
    MainWindowProc(size);
    EXPECT_EQ(playSize(), (platform::Size{c.playW, c.playH}));
    EXPECT_EQ(screenSurfaces().backBufferWidth, c.playW);
    EXPECT_EQ(screenSurfaces().backBufferHeight, c.playH);
    EXPECT_EQ(mainWindowState().viewOffsetX, c.allowResize ? 12 : 0);
    // With askedW 0 the window is asked for nothing, so the play area must still have its first
    // size after the pump.
    if (c.askedW) {
        EXPECT_EQ(platform::window()->clientSize(), (platform::Size{c.askedW, c.askedH}));
    }
    pump();  // the size the window was asked to take arrives
    if (c.askedW) {
        EXPECT_EQ(playSize(), (platform::Size{c.askedW, c.askedH}));
    } else {
        EXPECT_EQ(playSize(), (platform::Size{c.playW, c.playH}));
    }
}

// Sizes go up to the next multiple of four: 701 is 4 * 175 + 1 and becomes 704, 517 is 4 * 129 + 1
// and becomes 520. In the 2000 x 900 case the play area first takes the message's size, then
// shrinks to 1024 x 768 when the limited window reports back.
INSTANTIATE_TEST_SUITE_P(Window, SizeMessages,
                         testing::Values(SizeCase{true, 701, 517, 704, 520, 704, 520},  // rounded up to 4
                                         SizeCase{true, 800, 600, 800, 600, 0, 0},
                                         SizeCase{true, 600, 400, 640, 480, 640, 480},  // raised to the gameplay size
                                         SizeCase{true, 2000, 900, 2000, 900, 1024, 768},  // the window is limited to the desktop
                                         SizeCase{false, 701, 517, 640, 480, 640, 480}));

// Here the change starts at the window, not with a message made by hand, so the limits are tested
// over the whole way through the queue and back.
TEST_F(WindowFixture, SizeLimitsRefuseShrinkingBelowTheGameplaySize)
{
    start();
    platform::window()->setClientSize(500, 300);  // as a user dragging the frame would
    pump();
    EXPECT_EQ(platform::window()->clientSize(), (platform::Size{640, 480}));
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));

    // Switched off with the window already open: the next size change must make it fixed and bring
    // the play area back to 640 x 480.
    config().AllowWindowResize = false;
    platform::window()->setClientSize(800, 600);
    pump();
    EXPECT_FALSE(platform::window()->isResizable());
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));
}

// A size of 0 x 0 stands for minimising. It must be ignored, or the back buffer would be lost
// while the window is down.
TEST_F(WindowFixture, AMinimisedWindowKeepsItsPlayArea)
{
    start();
    post(EventKind::Size, 0, 0, 0);
    EXPECT_EQ(playSize(), (platform::Size{640, 480}));
    EXPECT_TRUE(screenSurfaces().backBuffer);
}

// The quit flag is set by pump() when the Quit event comes out of the queue, so this covers the
// way from Close through to the main loop.
TEST_F(WindowFixture, ClosingSavesTheDesktopAndQuits)
{
    start();
    post(EventKind::Close);
    EXPECT_TRUE(called("saveDesktop"));
    EXPECT_TRUE(mainWindowState().quitRequested);
    EXPECT_TRUE(quit);
}

// The menu's close command has to end in the same Quit event as the close button.
TEST_F(WindowFixture, CommandCloseQuitsToo)
{
    start();
    command(cmd::Close);
    EXPECT_TRUE(quit);
}

// While displaySwitch is set, a Destroy belongs to the change of display and must neither save the
// desktop nor quit. The same event after the flag is cleared ends the program.
TEST_F(WindowFixture, DestroyDuringADisplaySwitchDoesNotEndTheProgram)
{
    start();
    mainWindowState().displaySwitch = true;
    post(EventKind::Destroy);
    EXPECT_FALSE(quit);
    EXPECT_FALSE(called("saveDesktop"));
    mainWindowState().displaySwitch = false;
    post(EventKind::Destroy);
    EXPECT_TRUE(quit);
}

// Cursor type 17 needs both conditions, targeting and a nonzero wParam. The calls are not cleared
// in between, so the two refused cases have to come before the accepted one.
TEST_F(WindowFixture, ActivationWhileTargetingSetsThePointer)
{
    start();
    post(EventKind::Activate, 1);
    EXPECT_FALSE(called("setCursorType(17)"));
    targeting = true;
    post(EventKind::Activate, 0);
    EXPECT_FALSE(called("setCursorType(17)"));
    post(EventKind::Activate, 1);
    EXPECT_TRUE(called("setCursorType(17)"));
}

TEST_F(WindowFixture, MouseButtonsCaptureAndReachTheMouseManagerWithSignedPositions)
{
    start();
    // Focus is taken away first, so that the check below proves the button press fetched it back.
    platform::headless::setKeyboardFocus(false);
    // 0xFFFB is 65531; read as a signed 16-bit number it is 65531 - 65536 = -5. Captured mice
    // report such positions left of the window.
    post(EventKind::LButtonDown, 1, 0xFFFB, 10);  // x = -5 as a 16-bit client coordinate
    EXPECT_TRUE(called("lDown(-5,10)"));
    EXPECT_TRUE(platform::window()->mouseCaptured());
    EXPECT_TRUE(platform::window()->hasKeyboardFocus());
    post(EventKind::LButtonUp, 0, 20, 30);
    EXPECT_TRUE(called("lUp(20,30)"));
    EXPECT_FALSE(platform::window()->mouseCaptured());
    post(EventKind::RButtonDown, 2, 7, 8);
    post(EventKind::RButtonUp, 0, 7, 9);
    EXPECT_TRUE(called("rDown(7,8)"));
    EXPECT_TRUE(called("rUp(7,9)"));
}

TEST_F(WindowFixture, CharactersGoToTheApplication)
{
    start();
    post(EventKind::Char, 'a');
    // The euro sign does not fit into 8-bit text here, so a question mark takes its place.
    post(EventKind::Char, 0x20AC);  // the window takes 8-bit text unless UnicodeSpeech is on
    EXPECT_EQ(chars, (std::vector<int>{'a', '?'}));
}

TEST_F(WindowFixture, AUnicodeWindowPassesUtf16Units)
{
    // Set before start(), so that it holds from the window's creation on. The same character that
    // became '?' above now arrives whole.
    config().UnicodeSpeech = true;
    start();
    post(EventKind::Char, 0x20AC);
    EXPECT_EQ(chars, (std::vector<int>{0x20AC}));
}

TEST_F(WindowFixture, MusicNotificationsReachTheMusicManager)
{
    start();
    // The 1 is the event's wParam, which the recorder writes into its text.
    post(EventKind::MciNotify, 1);
    EXPECT_TRUE(called("musicNotify(1)"));
}

// The expected list is compared with everything recorded, so an empty list means that the key must
// cause no recorded call.
struct KeyCase {
    // Printed with failures. The test's own name uses the case index, because GoogleTest allows no
    // spaces in it.
    const char* name;
    bool focusedGump;
    bool optionsCapture;
    uint32_t key;
    uint16_t mods;
    std::vector<std::string> expected;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyRouting : public WindowFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRouting, KeysGoWhereTheyBelong)
{
    const KeyCase& c = GetParam();
    focusedGump = c.focusedGump;
    optionsCapture = c.optionsCapture;
    // F5 has the code 116, the number seen in the expected texts.
    macroKey = vk::F1 + 4;  // a Ctrl+F5 macro
    macroCtrl = true;
    start();
    calls.clear();
    keyDown(c.key, c.mods);
    EXPECT_EQ(calls, c.expected) << c.name;
}

// Together the cases fix the order of priority: the options key entry, then a macro, then the
// focused gump, then the speech line. Each stop ends the key's way. A gump gets navigation keys
// with 0xE000 added, so Left, 0x25, arrives as 0xE025, while the speech line gets plain codes such
// as 38 for Up.
INSTANTIATE_TEST_SUITE_P(
    Window, KeyRouting,
    testing::Values(KeyCase{"navigation key to the focused gump", true, false, vk::Prior, 0, {"keyPress(0xE021)"}},
                    KeyCase{"arrow to the focused gump", true, false, vk::Left, 0, {"keyPress(0xE025)"}},
                    KeyCase{"delete to the focused gump", true, false, vk::Delete, 0, {"keyPress(0xE02E)"}},
                    KeyCase{"other keys of a focused gump are not passed on", true, false, 'A', 0, {}},
                    KeyCase{"without a focused gump the speech line", false, false, 'A', 0, {"inputKeyDown(65)"}},
                    KeyCase{"arrows without a focused gump too", false, false, vk::Up, 0, {"inputKeyDown(38)"}},
                    KeyCase{"a macro key starts its macro", true, false, vk::F1 + 4, ModCtrl, {"macro(116)"}},
                    KeyCase{"the macro needs its modifiers", false, false, vk::F1 + 4, 0, {"inputKeyDown(116)"}},
                    KeyCase{"the options key entry takes every key", true, true, vk::F1 + 4, ModCtrl,
                            {"optionsKeyCaptured"}}),
    [](const testing::TestParamInfo<KeyCase>& i) { return "case" + std::to_string(i.index); });

// Besides the key, its data word is kept. Alt is part of that word, so the comparison fails if the
// modifier gets lost.
TEST_F(WindowFixture, TheOptionsKeyEntryRemembersTheKey)
{
    optionsCapture = true;
    start();
    keyDown('Q', ModAlt);
    EXPECT_EQ(mainWindowState().lastKeyPressed, static_cast<uint32_t>('Q'));
    EXPECT_EQ(mainWindowState().lastKeyData, platform::keyMessageParam('Q', false, false, true));
}

TEST_F(WindowFixture, HoldingTabEntersWarModeOnceAndLeavesItOnRelease)
{
    start();
    keyDown(vk::Tab);
    // Tab also goes on to the speech line, as code 9, after war mode has been asked for.
    EXPECT_EQ(calls, (std::vector<std::string>{"toggleWarMode(1)", "inputKeyDown(9)"}));
    // Set by hand because the toggleWarMode hook merely records; without this the release would
    // find no war mode to leave.
    warState = 1;  // the server confirmed war
    calls.clear();
    keyDown(vk::Tab, 0, true);  // auto-repeat while held
    EXPECT_FALSE(called("toggleWarMode(1)"));
    keyUp(vk::Tab);
    EXPECT_TRUE(called("toggleWarMode(0)"));
}

// warState stays at -1, so playerWar decides: the player already fights, the press asks for
// nothing, and the release still ends it.
TEST_F(WindowFixture, WithoutTheWarStateThePlayersFlagDecides)
{
    start();
    playerWar = true;
    keyDown(vk::Tab);
    EXPECT_FALSE(called("toggleWarMode(1)"));
    keyUp(vk::Tab);
    EXPECT_TRUE(called("toggleWarMode(0)"));
}

// In this mode a press sends -1, a flip, instead of 1 or 0. Neither the auto-repeat nor the
// release may flip again, hence exactly one call.
TEST_F(WindowFixture, TabTogglesWarModeWhenNotHeldForCombat)
{
    config().HoldTabForCombat = false;
    start();
    keyDown(vk::Tab);
    keyDown(vk::Tab, 0, true);
    keyUp(vk::Tab);
    int toggles = 0;
    // The comparison binds tighter than +=, so each matching call adds 1.
    for (const std::string& c : calls) toggles += c == "toggleWarMode(-1)";
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(called("toggleWarMode(0)"));
}

// The expected list is the complete record of the command; an empty one means that it must have no
// recorded effect.
struct CommandCase {
    uint32_t id;
    bool inGame;
    std::vector<std::string> expected;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.id << (c.inGame ? " in the game" : " outside"); }

class Commands : public WindowFixture, public testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, CommandsActInTheGameOnly)
{
    const CommandCase& c = GetParam();
    inGame = c.inGame;
    start();
    calls.clear();
    command(c.id);
    EXPECT_EQ(calls, c.expected);
}

// HelpRequest is the exception to the test's name: it must work outside the game as well. Undo and
// AltZ record nothing even in the game.
INSTANTIATE_TEST_SUITE_P(Window, Commands,
                         testing::Values(CommandCase{cmd::OpenHelpMenu, true, {"openGump(5000)"}},
                                         CommandCase{cmd::OpenHelpMenu2, true, {"openGump(5000)"}},
                                         CommandCase{cmd::OpenHelpMenu, false, {}},
                                         CommandCase{cmd::OpenGump5010, true, {"openGump(5010)"}},
                                         CommandCase{cmd::OpenGump5010, false, {}},
                                         CommandCase{cmd::WarMode, true, {"toggleWarMode(-1)"}},
                                         CommandCase{cmd::WarMode, false, {}},
                                         CommandCase{cmd::TextCommand67, true, {"sendTextCommand67"}},
                                         CommandCase{cmd::TextCommand67, false, {}},
                                         CommandCase{cmd::HelpRequest, false, {"sendHelpRequest"}},
                                         CommandCase{cmd::Undo, true, {}},
                                         CommandCase{cmd::AltZ, true, {}}));

TEST_F(WindowFixture, ToggleCommandsFlipTheirSettingsAndCheckMarks)
{
    start();
    // Sets the check marks from the current settings; the checks that follow rely on all three
    // being on by default.
    SetMenuCheckMarks();
    EXPECT_TRUE(IsMenuChecked(cmd::Music));
    EXPECT_TRUE(IsMenuChecked(cmd::Sound));
    EXPECT_TRUE(IsMenuChecked(cmd::ObscenityFilter));
    command(cmd::Music);
    command(cmd::Sound);
    command(cmd::ObscenityFilter);
    command(cmd::Footsteps);
    // Four commands ran but two calls are expected: the obscenity filter and footsteps change
    // their settings without calling a recorded hook.
    EXPECT_EQ(calls, (std::vector<std::string>{"music(off)", "sound(off)"}));
    EXPECT_FALSE(IsMenuChecked(cmd::Music));
    EXPECT_FALSE(IsMenuChecked(cmd::Sound));
    EXPECT_FALSE(IsMenuChecked(cmd::ObscenityFilter));
    EXPECT_FALSE(config().Music);
    EXPECT_FALSE(config().ObscenityFilter);
    EXPECT_FALSE(config().Footsteps);
    // A second command must bring both the setting and the check mark back, which proves a flip
    // and not a plain switch-off.
    command(cmd::Music);
    EXPECT_TRUE(called("music(on)"));
    EXPECT_TRUE(IsMenuChecked(cmd::Music));
}

struct AcceleratorCase {
    uint32_t key;
    uint16_t mods;
    uint32_t command;  // 0: none
};
void PrintTo(const AcceleratorCase& c, std::ostream* os)
{
    *os << (c.mods & ModCtrl ? "ctrl+" : "") << (c.mods & ModShift ? "shift+" : "") << (c.mods & ModAlt ? "alt+" : "")
        << platform::keyName(c.key);
}

class Accelerators : public WindowFixture, public testing::WithParamInterface<AcceleratorCase> {};

TEST_P(Accelerators, TableFourTwoSendsItsCommands)
{
    const AcceleratorCase& c = GetParam();
    start();
    uint32_t seen = 0;
    // Given straight to TranslateAccelerator, past the queue and MainWindowProc, so any change
    // seen comes from the accelerator alone.
    platform::Event e;
    e.kind = platform::isSystemKey(c.key, c.mods) ? EventKind::SysKeyDown : EventKind::KeyDown;
    e.wParam = c.key;
    e.modifiers = c.mods;
    // The call tells whether a key matched but not which command ran, so the command is recognised
    // by the setting it flips.
    bool before = config().Footsteps;
    bool fullBefore = mainWindowState().fullScreen;
    // This check covers every case, while the effects below can identify just Footsteps and
    // ToggleFullScreen.
    EXPECT_EQ(TranslateAccelerator(e), c.command != 0);
    if (config().Footsteps != before) seen = cmd::Footsteps;
    if (mainWindowState().fullScreen != fullBefore) seen = cmd::ToggleFullScreen;
    if (c.command == cmd::Footsteps || c.command == cmd::ToggleFullScreen) {
        EXPECT_EQ(seen, c.command);
    } else {
        // Undo and AltZ match the table yet must leave both watched settings alone, as must keys
        // without a command.
        EXPECT_EQ(seen, 0u);
    }
}

// Modifiers must match exactly, neither fewer nor more: Ctrl+Z sends Undo, but Ctrl+Shift+Z sends
// nothing.
INSTANTIATE_TEST_SUITE_P(Window, Accelerators,
                         testing::Values(AcceleratorCase{'F', ModCtrl | ModShift, cmd::Footsteps},
                                         AcceleratorCase{vk::Return, ModAlt, cmd::ToggleFullScreen},
                                         AcceleratorCase{'Z', ModCtrl, cmd::Undo},
                                         AcceleratorCase{'Z', ModAlt, cmd::AltZ},
                                         AcceleratorCase{'F', ModCtrl, 0},             // Shift missing
                                         AcceleratorCase{'F', ModCtrl | ModShift | ModAlt, 0},  // Alt too many
                                         AcceleratorCase{vk::Return, 0, 0},
                                         AcceleratorCase{'Z', ModCtrl | ModShift, 0}));

TEST_F(WindowFixture, NoAcceleratorsBeforeTheTableIsLoaded)
{
    // The window is made directly because start() would load the accelerator table as well.
    ASSERT_TRUE(CreateMainWindow());
    platform::Event e;
    e.kind = EventKind::KeyDown;
    e.wParam = 'F';
    e.modifiers = ModCtrl | ModShift;
    EXPECT_FALSE(TranslateAccelerator(e));
    EXPECT_TRUE(config().Footsteps);
}

TEST_F(WindowFixture, AnAcceleratorKeyIsStillDispatchedAsAKeyByTheMainLoop)
{
    start();
    Services& s = services();
    // Kept before wireServices() and put back after it, so that the recorder stays in place
    // whatever that call sets the hook to.
    auto speechLine = windowHooks().inputWindowKeyDown;
    wireServices(s);
    windowHooks().inputWindowKeyDown = speechLine;  // the fixture's recorder stands for the speech line
    calls.clear();
    platform::Event e;
    e.kind = EventKind::KeyDown;
    e.wParam = 'F';
    e.lParam = platform::keyMessageParam('F', false, false, false);
    e.modifiers = ModCtrl | ModShift;
    platform::postEvent(e);
    platform::Event got;
    // Polled by hand instead of pump(), so that the event goes through the functions in Services.
    ASSERT_TRUE(platform::pollEvent(got));
    // Both steps run without looking at the first one's result, which is what lets the key arrive
    // as a key too.
    s.translateAccelerator(got);
    s.dispatchEvent(got);
    EXPECT_FALSE(config().Footsteps);          // the accelerator's command ran
    EXPECT_TRUE(called("inputKeyDown(70)"));           // and the key went on as a key
}

// The two flags choose where the pasted text goes, and fed is the number of characters expected to
// arrive there.
struct PasteCase {
    bool focused;
    bool input;
    size_t fed;
};
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.fed << " characters"; }

class Paste : public WindowFixture, public testing::WithParamInterface<PasteCase> {};

TEST_P(Paste, FeedsAtMostItsLimit)
{
    const PasteCase& c = GetParam();
    focusedGump = c.focused;
    inputControl = c.input;
    start();
    // The text has 300 + 1 + 11 + 900 = 1212 characters, more than the highest limit. The first
    // line alone is longer than 240, so in the two smaller cases it is the limit that ends the
    // paste and not the line end.
    std::string text(300, 'a');
    text += "\nsecond line";
    text += std::string(900, 'b');
    platform::setClipboardText(text);
    PasteClipboard();
    EXPECT_EQ(chars.size(), c.fed);
    if (c.fed == 1000) {
        // The 300 letters fill places 0 to 299, so the line break has to start at 300.
        EXPECT_EQ(chars[300], '\r');  // the line break arrives as carriage return and line feed
        EXPECT_EQ(chars[301], '\n');
    }
}

// An input control takes 80 characters and not 1000, so both flags matter once a gump has the
// focus.
INSTANTIATE_TEST_SUITE_P(Window, Paste,
                         testing::Values(PasteCase{false, false, 240},  // the speech line
                                         PasteCase{true, true, 80},     // an input control
                                         PasteCase{true, false, 1000}));  // any other gump

// The text is far below the limit of 240, so only the line end can have stopped it; the line break
// itself is not fed either.
TEST_F(WindowFixture, PasteStopsAtTheFirstLineEndForTheSpeechLine)
{
    start();
    platform::setClipboardText("hi\nthere");
    PasteClipboard();
    EXPECT_EQ(chars, (std::vector<int>{'h', 'i'}));
}

TEST_F(WindowFixture, PasteWithoutClipboardTextFeedsNothing)
{
    start();
    // No text was put on the clipboard in this test, and the paste must cope with that.
    PasteClipboard();
    EXPECT_TRUE(chars.empty());
}

TEST_F(WindowFixture, PasteTurnsOtherCharactersInto8BitText)
{
    start();
    // Nine bytes of UTF-8 become six characters: the two bytes of the accented e turn into 0xE9,
    // and the three bytes of the euro sign into one '?'.
    platform::setClipboardText("caf\xC3\xA9 \xE2\x82\xAC");  // "café €"
    PasteClipboard();
    EXPECT_EQ(chars, (std::vector<int>{'c', 'a', 'f', 0xE9, ' ', '?'}));
}

struct CursorCase {
    int kind;
    int type;
};
void PrintTo(const CursorCase& c, std::ostream* os) { *os << "kind " << c.kind; }

class RestoreCursor : public WindowFixture, public testing::WithParamInterface<CursorCase> {};

// Despite the name, both outcomes are tested: kinds of the game view give type 0, the others type
// 17.
TEST_P(RestoreCursor, GameViewCursorsGoBackToTypeZero)
{
    start();
    RestoreCursorType(GetParam().kind);
    // start() has emptied the list, so the last entry can only come from RestoreCursorType().
    EXPECT_EQ(calls.back(), "setCursorType(" + std::to_string(GetParam().type) + ")");
}

// The values sit on both sides of the edges of two ranges, 1 to 8 and 31 to 38. Kinds 1 and 8 give
// type 0, while their neighbours 0 and 9 give 17.
INSTANTIATE_TEST_SUITE_P(Window, RestoreCursor,
                         testing::Values(CursorCase{1, 0}, CursorCase{8, 0}, CursorCase{31, 0}, CursorCase{38, 0},
                                         CursorCase{0, 17}, CursorCase{9, 17}, CursorCase{30, 17}, CursorCase{39, 17}));

TEST_F(WindowFixture, OpenUrlOpensTheBrowserOrSaysItIsMissing)
{
    start();
    EXPECT_EQ(OpenURL("https://accounts.example.invalid/login?next=/"), 1);
    EXPECT_EQ(platform::openedUrls(), (std::vector<std::string>{"https://accounts.example.invalid/login?next=/"}));
    EXPECT_FALSE(called("openWaitingGump(Web browser not found!)"));
    // A refused scheme returns 0 and shows the same text as a missing browser; the list of opened
    // addresses must not grow.
    EXPECT_EQ(OpenURL("file:///etc/passwd"), 0);
    EXPECT_TRUE(called("openWaitingGump(Web browser not found!)"));
    EXPECT_EQ(platform::openedUrls().size(), 1u);
}

TEST_F(WindowFixture, ShowMessageBoxShowsAndAFatalOneEndsWithCodeOne)
{
    start();
    // With a null last argument the box is recorded and the program goes on, so the checks below
    // can run.
    ShowMessageBox("Invalid TGA file.", "Error", nullptr);
    auto boxes = platform::recordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Invalid TGA file.");
    EXPECT_EQ(boxes.back().caption, "Error");
    static int fatal = 1;
    // GoogleTest runs this call in a child process, so the exit does not end the test run. The
    // last argument is a pattern looked for in the child's error output.
    EXPECT_EXIT(ShowMessageBox("Gump Tooltip art is wrong size!", "ToolTipGump::ToolTipGump:", &fatal),
                testing::ExitedWithCode(1), "Gump Tooltip art is wrong size!");
}

// Hiding needs three things at once: a software cursor, the pointer inside the play area, and the
// keyboard focus. The steps below take away one at a time.
TEST_F(WindowFixture, TheSystemCursorHidesOverThePlayAreaOnlyForASoftwareCursor)
{
    start();
    post(EventKind::MouseMove, 0, 100, 100);
    EXPECT_TRUE(platform::systemCursorShown());  // nothing draws a cursor of its own yet

    useSoftwareCursor();
    post(EventKind::MouseMove, 0, 100, 100);
    post(EventKind::Paint);
    EXPECT_FALSE(platform::systemCursorShown());
    // 700 lies beyond the play area's width of 640.
    post(EventKind::MouseMove, 0, 700, 100);  // outside the play area
    post(EventKind::Paint);
    EXPECT_TRUE(platform::systemCursorShown());
    // The pointer goes back inside first, so that the lost focus is the one reason left for
    // showing the system cursor.
    post(EventKind::MouseMove, 0, 10, 10);
    platform::headless::setKeyboardFocus(false);
    post(EventKind::Paint);
    EXPECT_TRUE(platform::systemCursorShown());
}

// No window is created: the starting cursor has to work before there is one.
TEST_F(WindowFixture, StartupCursorIsKeptAndPutBack)
{
    ShowAppStartingCursor();
    EXPECT_EQ(platform::systemCursor(), platform::SystemCursor::AppStarting);
    RestoreSavedCursor();
    EXPECT_EQ(platform::systemCursor(), platform::SystemCursor::Arrow);
}

}  // namespace
