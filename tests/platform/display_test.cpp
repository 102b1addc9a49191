// The display's surfaces and frames, the PNG writer, input scripts, and SDL's events as the client
// sees them.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "platform/input_script.h"
#include "platform/keys.h"
#include "platform/png.h"
#include "platform/sdl_testing.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "platform/window.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace platform;

// Drives the platform layer through a headless and an SDL backend and checks what comes out as
// frames, changed rectangles, PNG files and events. Each fixture brings up the global platform
// state in SetUp and shuts it down in TearDown. A drawing test makes a window, sets a surface,
// then repeats lockSurface, pixel writes and unlockAndPresent, and reads the result from
// lastPresentedFrame or the backend's counters. Events, from scripts or from synthetic SDL input,
// are taken with drain and compared in order. Headless tests run on a manual clock, so script
// times move only when a test or a wait moves them.
struct Headless : testing::Test {
    // Starts at 1000 ms, not 0, so script times, which count from the script's own start, differ
    // from clock readings: an action at 500 falls due at 1500.
    ManualClock clock{1000};

    void SetUp() override
    {
        InitOptions opts;
        opts.backend = BackendKind::Headless;
        // The desktop bounds the full-screen modes: 800x600 fits into it, 2000x1000 is refused.
        opts.headlessDesktop = {1024, 768, 32};
        ASSERT_TRUE(init(opts, nullptr));
        setClock(&clock);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture and dies with it, so the platform's pointer to it
        // is taken back first. TearDown also runs when init failed in SetUp.
        setClock(nullptr);
        shutdown();
    }

    // Polls until nothing is due. With a script loaded, the first poll also starts the script's
    // time, and actions whose time has not come stay behind for a later drain.
    std::vector<Event> drain()
    {
        std::vector<Event> out;
        Event e;
        while (pollEvent(e)) out.push_back(e);
        return out;
    }

    // Fills the visible part of the surface with one value and presents it, so a frame can be told
    // by any of its pixels. A failed lock returns from this helper only; the test goes on.
    void present(uint16_t value)
    {
        Surface s;
        ASSERT_TRUE(display()->lockSurface(s));
        // The pitch counts pixels, not bytes, and may exceed the width, so rows are stepped by
        // pitch and the padding is left alone.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) s.pixels[y * s.pitch + x] = value;
        display()->unlockAndPresent();
    }
};

TEST_F(Headless, FramesAreKeptInOrderUpToTheirNumber)
{
    ASSERT_TRUE(createWindow({"t", 8, 4, true}, nullptr));
    ASSERT_TRUE(display()->setWindowedSurface(8, 4, PixelFormat::Rgb555));
    // Five presents with room for three: frames 1 and 2 fall out, and 3, 4 and 5 stay, oldest
    // first.
    setKeptFrames(3);
    for (uint16_t v = 1; v <= 5; ++v) present(v);
    // The count covers every present, including the frames no longer kept.
    EXPECT_EQ(presentedFrameCount(), 5u);
    std::vector<Frame> frames = presentedFrames();
    ASSERT_EQ(frames.size(), 3u);
    // Numbering starts at 1 and goes on when old frames are dropped. Present number v wrote the
    // value v, so frame 3 must hold 3 in its last corner too.
    EXPECT_EQ(frames[0].number, 3u);
    EXPECT_EQ(frames[0].pixel(7, 3), 3);
    EXPECT_EQ(lastPresentedFrame()->pixel(0, 0), 5);
    EXPECT_EQ(lastPresentedFrame()->width, 8);
}

// The display hands its output what changed since the last present: each run of changed rows as one
// rectangle over their changed columns; nothing for the same frame; the whole frame first, after a
// lost screen and on a surface of another shape.
TEST_F(Headless, APresentNamesWhatChangedSinceTheLastOne)
{
    ASSERT_TRUE(createWindow({"t", 640, 480, true}, nullptr));
    // Makes the pitch 643, so a comparison that stepped rows by the width would report wrong
    // columns. It is set before the surface that it shapes.
    headless::setSurfacePitchPadding(3);
    ASSERT_TRUE(display()->setWindowedSurface(640, 480, PixelFormat::Rgb555));
    // Runs one lock, edit and present, checks whether the output was told to take the whole frame,
    // and returns the rectangles as left, top, width, height.
    auto presentWith = [&](auto edit, bool expectWhole) {
        Surface s;
        EXPECT_TRUE(display()->lockSurface(s));
        edit(s);
        display()->unlockAndPresent();
        // Seeded with the wrong answer, so the check below fails if lastChangedRects leaves the
        // flag unwritten.
        bool whole = !expectWhole;
        std::vector<ChangedRect> changed = headless::lastChangedRects(&whole);
        EXPECT_EQ(whole, expectWhole);
        return changed;
    };
    // Presents without drawing. An empty result then also shows that the surface keeps its pixels
    // from one lock to the next.
    auto nothing = [](Surface&) {};
    using Rects = std::vector<ChangedRect>;
    EXPECT_EQ(presentWith(nothing, true), (Rects{{0, 0, 640, 480}}));
    EXPECT_EQ(presentWith(nothing, false), Rects{});
    Rects changed = presentWith(
        [](Surface& s) {
            // Changes columns 30 to 39 on rows 40 to 44. The single pixel on row 45 lies within
            // those columns, so the run grows to six rows but gets no wider.
            for (int y = 40; y < 45; ++y)
                for (int x = 30; x < 40; ++x) s.pixels[y * s.pitch + x] = 0x1234;
            s.pixels[45 * s.pitch + 35] = 0x7FFF;  // the row below joins the run
            s.pixels[200 * s.pitch + 639] = 1;     // the last column
            s.pixels[300 * s.pitch + 5] = 1;       // two places on one row: one span over both
            s.pixels[300 * s.pitch + 600] = 1;
            s.pixels[479 * s.pitch + 0] = 1;
        },
        false);
    // The runs come from top to bottom. Columns 5 to 600 on row 300 make a width of 600 - 5 + 1 =
    // 596, with the unchanged pixels between them included.
    EXPECT_EQ(changed, (Rects{{30, 40, 10, 6}, {639, 200, 1, 1}, {5, 300, 596, 1}, {0, 479, 1, 1}}));
    // Writing the same pixels again changes nothing; putting one back is a change.
    EXPECT_EQ(presentWith([](Surface& s) { s.pixels[300 * s.pitch + 600] = 1; }, false), Rects{});
    // Column 5 of the same row still differs from the background but not from the last frame, so
    // only column 600 is named.
    EXPECT_EQ(presentWith([](Surface& s) { s.pixels[300 * s.pitch + 600] = 0; }, false), (Rects{{600, 300, 1, 1}}));
    // Many scattered changes come as one rectangle around them.
    EXPECT_EQ(presentWith(
                  [](Surface& s) {
                      // Touches rows 10, 20 and so on to 400, one column further right each time.
                      // Unchanged rows part them into 40 runs; the one rectangle spans columns 100
                      // to 139 and 400 - 10 + 1 = 391 rows.
                      for (int i = 0; i < 40; ++i) s.pixels[(10 + 10 * i) * s.pitch + 100 + i] = 2;
                  },
                  false),
              (Rects{{100, 10, 40, 391}}));

    headless::loseSurface();
    Surface lost;
    // The loss shows as one failed lock. The next lock works again, and its present must send
    // everything, as the output no longer holds the earlier frame.
    EXPECT_FALSE(display()->lockSurface(lost));
    EXPECT_EQ(presentWith(nothing, true), (Rects{{0, 0, 640, 480}}));
    ASSERT_TRUE(display()->setWindowedSurface(320, 200, PixelFormat::Rgb555));
    // A frame of another size can't be compared with the last one, so it goes out whole though
    // nothing was drawn.
    EXPECT_EQ(presentWith(nothing, true), (Rects{{0, 0, 320, 200}}));
    headless::setSurfacePitchPadding(0);
}

TEST_F(Headless, FullScreenHasItsOwnSurfaceAndGivesTheWindowsBack)
{
    ASSERT_TRUE(createWindow({"t", 640, 480, true}, nullptr));
    ASSERT_TRUE(display()->setWindowedSurface(640, 480, PixelFormat::Rgb555));
    // A refusal must leave the display windowed; the attempt that follows starts from that state.
    EXPECT_EQ(display()->enterFullScreen(2000, 1000, true), FullScreenResult::ModeRefused);  // bigger than the desktop
    EXPECT_FALSE(display()->isFullScreen());
    ASSERT_EQ(display()->enterFullScreen(800, 600, true), FullScreenResult::Entered);
    EXPECT_EQ(display()->surfaceSize(), (Size{800, 600}));
    // The window's surface was Rgb555, so the format changes along with the size. Code that draws
    // must ask for the format again after the switch, or its colours come out wrong.
    EXPECT_EQ(display()->surfaceFormat(), PixelFormat::Rgb565);
    EXPECT_EQ(window()->clientSize(), (Size{800, 600}));
    std::vector<Event> events = drain();
    ASSERT_FALSE(events.empty());
    // Only the last event is checked, since entering full screen may queue others before it.
    EXPECT_EQ(events.back().kind, EventKind::Size);  // as a mode change tells the window
    EXPECT_EQ(events.back().x, 800);
    display()->leaveFullScreen();
    // Size and format both come back without another call to setWindowedSurface.
    EXPECT_EQ(display()->surfaceSize(), (Size{640, 480}));
    EXPECT_EQ(display()->surfaceFormat(), PixelFormat::Rgb555);
}

TEST_F(Headless, SurfacePitchIsTheWidthAndThePadding)
{
    headless::setSurfacePitchPadding(7);
    ASSERT_TRUE(createWindow({"t", 10, 10, true}, nullptr));
    ASSERT_TRUE(display()->setWindowedSurface(10, 10, PixelFormat::Rgb555));
    Surface s;
    ASSERT_TRUE(display()->lockSurface(s));
    // 10 visible pixels and 7 of padding. Row 1 therefore starts at index 17, shows indices 17 to
    // 26 and has its padding at 27 to 33; row 2 starts at 34.
    EXPECT_EQ(s.pitch, 17);
    s.pixels[17 + 9] = 0x1234;  // row 1, last column
    s.pixels[17 + 10] = 0x7FFF;  // padding: never shown
    display()->unlockAndPresent();
    EXPECT_EQ(lastPresentedFrame()->pixel(9, 1), 0x1234);
    // The frame must be copied row by row. Were the padding carried along, later rows would start
    // at the wrong pixel.
    EXPECT_EQ(lastPresentedFrame()->pixel(0, 2), 0);
}

TEST(Png, APictureReadsBackAsWritten)
{
    testkit::TempDir dir;
    // A frame filled by hand is enough for the writer, so this test needs neither init nor a
    // window. The pixels run row by row from the top, with no padding.
    Frame f;
    f.width = 3;
    f.height = 2;
    f.format = PixelFormat::Rgb555;
    f.pixels = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4210};
    std::string error;
    ASSERT_TRUE(writeFramePng(f, dir.file("f.png"), &error)) << error;
    testkit::RgbImage img;
    ASSERT_TRUE(testkit::readPng(dir.file("f.png"), img, &error)) << error;
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    // Five-bit channels are stretched over the full byte range: 31 becomes 255, not 248, and the
    // 16 in each channel of 0x4210 becomes 132.
    const uint8_t want[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {132, 132, 132}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(img.at(i % 3, i / 3)[c], want[i][c]) << i;

    uint8_t rgb[3];
    // In Rgb565 red is the top five bits and green the middle six, so a full green is 63 and must
    // still come out as 255.
    pixelToRgb(0xF800, PixelFormat::Rgb565, rgb);
    EXPECT_EQ(rgb[0], 255);
    pixelToRgb(0x07E0, PixelFormat::Rgb565, rgb);
    EXPECT_EQ(rgb[1], 255);
    // The writer doesn't make missing directories; it reports failure. A picture with no width
    // likewise encodes to no bytes at all.
    EXPECT_FALSE(writePngRgb(dir.file("no/such/dir/x.png"), rgb, 1, 1, &error));
    EXPECT_TRUE(encodePngRgb(rgb, 0, 1).empty());
}

TEST_F(Headless, AScriptsEventsArriveWhenTheirTimeComes)
{
    ASSERT_TRUE(createWindow({"t", 640, 480, true}, nullptr));
    std::string error;
    // The comment and the blank line count as lines but yield no action. The text line holds a
    // two-byte UTF-8 character to show that text is decoded, not passed on byte by byte.
    ASSERT_TRUE(parseInputScript("# keys\n"
                                 "0 move 10 20\n"
                                 "500 key ctrl+shift+F\n"
                                 "  \n"
                                 "700 text h\xC3\xA9\n"
                                 "900 click 320 240\n"
                                 "950 command 40089\n"
                                 "1000 clipboard some text\n"
                                 "1100 quit\n",
                                 &error))
        << error;
    std::vector<Event> e = drain();  // the script's clock starts now
    // The clock has not moved since the script started, so only the action at 0 is due.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, EventKind::MouseMove);
    EXPECT_EQ(cursorPosition(), (Point{10, 20}));
    EXPECT_EQ(waitForEvents(10000), false);  // the manual clock moves on to the next action: 500 ms
    // 1000 + 500, not 1000 + 10000: the wait stops where the next action falls due. The keys
    // themselves come out of the drain that follows.
    EXPECT_EQ(clock.monotonicMs(), 1500u);

    e = drain();
    std::vector<std::pair<EventKind, uint32_t>> keys;
    for (const Event& ev : e) keys.push_back({ev.kind, ev.wParam});
    // Modifiers go down in the order written and come up in reverse, around the key itself. The
    // character is sent while the key is down, and Ctrl turns 'F' (0x46) into its low five bits,
    // 6.
    EXPECT_EQ(keys, (std::vector<std::pair<EventKind, uint32_t>>{{EventKind::KeyDown, vk::Control},
                                                                  {EventKind::KeyDown, vk::Shift},
                                                                  {EventKind::KeyDown, 'F'},
                                                                  {EventKind::Char, 6},  // Ctrl+F
                                                                  {EventKind::KeyUp, 'F'},
                                                                  {EventKind::KeyUp, vk::Shift},
                                                                  {EventKind::KeyUp, vk::Control}}));
    // Each event carries the modifiers as they stand after it.
    EXPECT_EQ(e[2].modifiers, ModCtrl | ModShift);
    EXPECT_EQ(e[5].modifiers, ModCtrl);  // Shift is up by then

    // Brings the script to 700 ms, where the text is due but the click at 900 is not.
    clock.advance(200);
    e = drain();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].wParam, static_cast<uint32_t>('h'));
    // The two bytes C3 A9 arrive as one character, U+00E9.
    EXPECT_EQ(e[1].wParam, 0xE9u);

    // Script time is now 950, so the click and the command fall due together: three events from
    // the click and one from the command, in the script's order.
    clock.advance(250);
    e = drain();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1].kind, EventKind::LButtonDown);
    EXPECT_EQ(e[1].x, 320);
    EXPECT_EQ(e[2].kind, EventKind::LButtonUp);
    EXPECT_EQ(e[3].kind, EventKind::Command);
    EXPECT_EQ(e[3].wParam, 40089u);

    // Passes both 1000 and 1100. Setting the clipboard yields no event, so the close request is
    // the only one.
    clock.advance(200);
    e = drain();
    EXPECT_EQ(clipboardText().value_or(""), "some text");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, EventKind::Close);
    EXPECT_TRUE(inputScriptFinished());
}

// Key names as the key table gives them, blanks and all ("Page Up", "Num 7"), in any case, with
// or without their blanks, and with modifiers before them.
TEST_F(Headless, AScriptsKeyNamesMayHoldBlanks)
{
    ASSERT_TRUE(createWindow({"t", 640, 480, true}, nullptr));
    std::string error;
    // The plus sign has two parts to play: in "Num +" it belongs to the key's name, while in "ctrl
    // + Num Lock" it joins a modifier to a key and may have blanks around it.
    ASSERT_TRUE(parseInputScript("0 key Page Up\n"
                                 "0 key num 7\n"
                                 "0 key PageDown\n"
                                 "0 key Num +\n"
                                 "0 key ctrl + Num Lock \n"
                                 "0 keydown shift+Caps Lock\n",
                                 &error))
        << error;
    std::vector<std::pair<uint32_t, uint16_t>> downs;
    for (const Event& ev : drain())
        if (ev.kind == EventKind::KeyDown) downs.push_back({ev.wParam, ev.modifiers});
    // Six lines give eight presses, as a modifier is a press of its own that already carries its
    // own bit. The zeros show that no modifier is held there; keydown comes last because it leaves
    // its keys down.
    EXPECT_EQ(downs, (std::vector<std::pair<uint32_t, uint16_t>>{{vk::Prior, 0},
                                                                  {vk::Numpad0 + 7, 0},
                                                                  {vk::Next, 0},
                                                                  {0x6B, 0},  // the keypad's +
                                                                  {vk::Control, ModCtrl},
                                                                  {vk::NumLock, ModCtrl},
                                                                  {vk::Shift, ModShift},
                                                                  {vk::Capital, ModShift}}));
}

// The parser needs no backend, so there is no fixture here. One bad line makes the whole text
// fail, and lines are counted from 1.
TEST(InputScript, MistakesAreReportedWithTheirLine)
{
    // The messages are compared word for word, so a change of wording must be made here too. An
    // unknown key is quoted whole, with its modifiers.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"100 key F1\n50 key F2\n", "line 2: times must not go backwards"},
        {"abc key F1\n", "line 1: a time in milliseconds comes first, not 'abc'"},
        {"10 dance\n", "line 1: unknown action 'dance'"},
        {"10 key hyper+F1\n", "line 1: unknown key 'hyper+F1'"},
        {"10 key Page Sideways\n", "line 1: unknown key 'Page Sideways'"},
        {"10 click 5\n", "line 1: click needs a position X Y"},
        {"10 click 5 6 7\n", "line 1: click needs a position X Y"},
        {"10 text\n", "line 1: text needs something to type"},
        {"10 resize 0 10\n", "line 1: resize needs a client size W H"},
        {"10 quit now\n", "line 1: quit takes nothing after it"},
        {"-5 quit\n", "line 1: a time in milliseconds comes first, not '-5'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A file that can't be read is a failure, not an empty script.
    EXPECT_FALSE(loadInputScript("/nonexistent/script", &error));
    // Forms that must pass: a bare plus as a key, a line ending in CR LF, keydown and keyup on
    // their own, and a negative wheel step.
    EXPECT_TRUE(parseInputScript("10 key +\r\n20 keydown alt+Tab\n30 keyup Tab\n40 wheel -120\n", &error)) << error;
}

// Each line that docs/running.md's table of script lines shows is a line the reader takes as it
// stands.
TEST(InputScript, TheRunningPagesScriptLinesAreReadAsTheyStand)
{
    // The path is built from the source directory, so the test doesn't depend on where it is run
    // from.
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/docs/running.md");
    ASSERT_TRUE(in) << "docs/running.md";
    std::vector<std::string> shown;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // Each heading of this level sets the flag anew, so the section ends at the next one.
        // Renaming the heading on the page means changing it here as well.
        if (line.rfind("### ", 0) == 0) inSection = line == "### Replaying input";
        // Only rows whose first cell opens with a code span count, which leaves out the table's
        // heading and ruler rows.
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        // The first cell's code spans.
        const std::string cell = line.substr(0, line.find(" |", 2));
        // Backticks are taken in pairs, so a cell with several spans gives several script lines.
        // An unpaired one ends the cell.
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            const size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            shown.push_back(cell.substr(open + 1, close - open - 1));
            // The search goes on after the closing backtick; otherwise the words between two spans
            // would be read as a span.
            open = close;
        }
    }
    // Without this, a renamed heading or a reshaped table would leave the list empty and the loop
    // below would pass with nothing tested.
    ASSERT_GE(shown.size(), 15u) << "the table's lines";
    for (const std::string& line : shown) {
        // Each line is parsed on its own, so the times in the table need not rise from row to row.
        std::string error;
        EXPECT_TRUE(parseInputScript(line + "\n", &error)) << "`" << line << "`: " << error;
    }
    // A successful parse leaves its script loaded; it is removed so that it can't feed events to a
    // later test in the same process.
    clearInputScript();
}

// The sdl backend on its dummy driver: SDL's events become the client's.
struct Sdl : testing::Test {
    // The driver must be named before init, since SDL reads the variable when its video part
    // starts. The last argument of setenv replaces a value already in the environment.
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        InitOptions opts;
        opts.backend = BackendKind::Sdl;
        std::string error;
        ASSERT_TRUE(init(opts, &error)) << error;
        ASSERT_TRUE(createWindow({"Orvane Online", 640, 480, true}, &error)) << error;
        window()->show();
        // Throws away what creating and showing the window queued, so that tests can count events
        // from an empty queue.
        drain();
    }
    void TearDown() override { shutdown(); }

    std::vector<Event> drain()
    {
        std::vector<Event> out;
        Event e;
        while (pollEvent(e)) out.push_back(e);
        return out;
    }
};

TEST_F(Sdl, KeysBecomeVirtualKeysWithTheirCharacters)
{
    ASSERT_TRUE(sdl_testing::pushKey(vk::Return, 0, true));
    ASSERT_TRUE(sdl_testing::pushKey(vk::Return, 0, false));
    // Alt makes this a system key: it gives a SysKeyDown and, unlike the plain Enter, no
    // character. Five pushes thus give six events.
    ASSERT_TRUE(sdl_testing::pushKey(vk::Return, ModAlt, true));
    ASSERT_TRUE(sdl_testing::pushKey(vk::Left, 0, true, true));
    ASSERT_TRUE(sdl_testing::pushKey(vk::Numpad0 + 8, 0, true));
    std::vector<Event> e = drain();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, EventKind::KeyDown);
    EXPECT_EQ(e[0].wParam, vk::Return);
    // Bits 16 to 23 of lParam hold the scan code, as in Windows key messages; 0x1C is Enter's.
    EXPECT_EQ((e[0].lParam >> 16) & 0xFF, 0x1C);
    EXPECT_EQ(e[1].kind, EventKind::Char);  // Enter types a carriage return
    EXPECT_EQ(e[1].wParam, 13u);
    EXPECT_EQ(e[2].kind, EventKind::KeyUp);
    EXPECT_EQ(e[3].kind, EventKind::SysKeyDown);  // Alt+Enter
    EXPECT_EQ(e[3].modifiers, ModAlt);
    EXPECT_EQ(e[4].wParam, vk::Left);
    // Bit 30 says that the key was already down before this event.
    EXPECT_EQ((e[4].lParam >> 30) & 1, 1);  // auto-repeat
    EXPECT_EQ(e[5].wParam, vk::Numpad0 + 8);
}

// With Num Lock off a keypad key is its navigation key and types nothing, even when the desktop
// types its digit anyway; with Num Lock on it is the digit. Another key's text is never dropped.
TEST_F(Sdl, KeypadKeysAreNavigationKeysWithNumLockOffAndTypeNothingThen)
{
    // One key press and the text that SDL sends after it; an empty text means that none is sent.
    struct Press {
        uint32_t key;
        bool numLock;
        const char* text;
    };
    struct Case {
        std::vector<Press> presses;
        std::vector<std::pair<EventKind, uint32_t>> events;
    };
    // 0x6E is the keypad's decimal key, which types a point or a comma depending on the layout, so
    // both must be dropped. In the last two cases the text isn't the keypad key's own: one belongs
    // to the next key, the other is no digit of this key, and both must come through.
    const Case cases[] = {
        {{{vk::Numpad0 + 8, false, "8"}}, {{EventKind::KeyDown, vk::Up}}},
        {{{vk::Numpad0 + 3, false, "3"}}, {{EventKind::KeyDown, vk::Next}}},
        {{{0x6E, false, "."}}, {{EventKind::KeyDown, vk::Delete}}},
        {{{0x6E, false, ","}}, {{EventKind::KeyDown, vk::Delete}}},
        {{{vk::Numpad0 + 8, true, "8"}}, {{EventKind::KeyDown, vk::Numpad0 + 8}, {EventKind::Char, '8'}}},
        // The next key's own text is typed.
        {{{vk::Numpad0 + 7, false, ""}, {'7', false, "7"}},
         {{EventKind::KeyDown, vk::Home}, {EventKind::KeyDown, '7'}, {EventKind::Char, '7'}}},
        {{{vk::Numpad0 + 7, false, "x"}}, {{EventKind::KeyDown, vk::Home}, {EventKind::Char, 'x'}}},
    };
    for (const Case& c : cases) {
        for (const Press& p : c.presses) {
            ASSERT_TRUE(sdl_testing::pushKey(p.key, 0, true, false, p.numLock));
            // Text follows its key at once, in the order SDL delivers them, because whether it is
            // dropped depends on the key before it.
            if (*p.text) {
                ASSERT_TRUE(sdl_testing::pushText(p.text));
            }
        }
        std::vector<std::pair<EventKind, uint32_t>> got;
        for (const Event& e : drain()) got.emplace_back(e.kind, e.wParam);
        EXPECT_EQ(got, c.events) << "first key " << c.presses[0].key << " typing '" << c.presses[0].text << "'";
    }
}

TEST_F(Sdl, TextMouseAndWindowEvents)
{
    // Two characters, but three Char events: the second lies beyond U+FFFF and is sent as a UTF-16
    // surrogate pair, of which 0xD83D is the first half.
    ASSERT_TRUE(sdl_testing::pushText("\xC3\xA9\xF0\x9F\x98\x80"));
    ASSERT_TRUE(sdl_testing::pushMouseMotion(15, 25));
    ASSERT_TRUE(sdl_testing::pushMouseButton(false, true, 16, 26));
    ASSERT_TRUE(sdl_testing::pushMouseButton(true, false, 17, 27));
    ASSERT_TRUE(sdl_testing::pushWindowChange(sdl_testing::WindowChange::FocusGained));
    ASSERT_TRUE(sdl_testing::pushWindowChange(sdl_testing::WindowChange::Exposed));
    ASSERT_TRUE(sdl_testing::pushWindowChange(sdl_testing::WindowChange::Restored));
    ASSERT_TRUE(sdl_testing::pushWindowChange(sdl_testing::WindowChange::Close));
    std::vector<EventKind> kinds;
    std::vector<Event> e = drain();
    for (const Event& ev : e) kinds.push_back(ev.kind);
    EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::Char, EventKind::Char, EventKind::Char, EventKind::MouseMove,
                                             EventKind::LButtonDown, EventKind::RButtonUp, EventKind::Activate,
                                             EventKind::Paint, EventKind::SysCommand, EventKind::Close}));
    // Stops the test before the indexing below if the list came out short; the comparison above
    // only records a failure.
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].wParam, 0xE9u);
    EXPECT_EQ(e[1].wParam, 0xD83Du);
    EXPECT_EQ(e[4].x, 16);
    EXPECT_EQ(e[4].y, 26);
    // Button events move the cursor position as well as motion does: this is where the last button
    // event took place.
    EXPECT_EQ(cursorPosition(), (Point{17, 27}));
    EXPECT_EQ(e[6].wParam, 1u);
    EXPECT_EQ(e[8].wParam, kSysCommandRestore);
}

// A byte written to the pair's far end 30 ms from now ends the loop's waits long before their
// time-out. Other SDL events may end a wait first; the bound is half the wait's time-out, both
// scaled for a loaded machine.
void expectDataEndsTheWait(int pair[2])
{
    std::thread sender([&] {
        // Gives the main thread time to be inside its wait when the byte arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(::write(pair[1], "x", 1), 1);
    });
    auto start = std::chrono::steady_clock::now();
    char c = 0;
    // One wait that misses the data lasts 60 s and so overshoots the 30 s bound by itself, which
    // the last check then reports.
    const auto bound = std::chrono::milliseconds(testkit::hangGuardMs(30'000u));
    // The socket is asked directly, without blocking, since a return from waitForEvents doesn't
    // tell whether data or some other event ended it.
    while (::recv(pair[0], &c, 1, MSG_DONTWAIT) != 1 && std::chrono::steady_clock::now() - start < bound)
        waitForEvents(testkit::hangGuardMs(60'000u));
    // The thread uses the caller's array by reference and must have ended before this returns;
    // destroying a thread not yet joined would also end the program.
    sender.join();
    EXPECT_EQ(c, 'x');
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound) << "the wait ran to its time-out";
}

// A wait on the connection's socket is one wait on SDL for its whole time-out, not a wait in slices;
// data arriving from elsewhere ends it, each time the loop waits again.
TEST_F(Sdl, AWaitOnASocketIsOneWaitThatTheSocketsDataEnds)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    setWaitSocket(WaitSlot::GameConnection, pair[0], false);
    // An event still queued could end the wait early and spoil the count.
    drain();
    const uint64_t w0 = sdl_testing::nativeWaits();
    waitForEvents(150);
    // Nothing arrives during the 150 ms, so a wait cut into slices would have raised the counter
    // by more than one.
    EXPECT_EQ(sdl_testing::nativeWaits(), w0 + 1);
    // The second round shows that the watch works again after it has fired once and its data was
    // read.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        drain();
        expectDataEndsTheWait(pair);
    }
    // A socket that is ready already ends the wait without one.
    ASSERT_EQ(::write(pair[1], "y", 1), 1);
    // The byte is left unread, so the socket is ready when the wait begins. The count must stay as
    // it is, and the minute's time-out must not run.
    const uint64_t w1 = sdl_testing::nativeWaits();
    waitForEvents(60'000);
    EXPECT_EQ(sdl_testing::nativeWaits(), w1);
    // The slot is emptied before the socket is closed, or the platform would go on watching a
    // descriptor number that may be given to something else.
    setWaitSocket(WaitSlot::GameConnection, -1, false);
    ::close(pair[0]);
    ::close(pair[1]);
}

// With both links' sockets named, data on the translation link's ends the one wait, as data on the
// connection's does.
TEST_F(Sdl, DataOnEitherWatchedSocketEndsTheWait)
{
    int game[2], translation[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, game), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, translation), 0);
    setWaitSocket(WaitSlot::GameConnection, game[0], false);
    setWaitSocket(WaitSlot::TranslationLink, translation[0], false);
    // Both sockets stay watched in both rounds while only one gets data, so neither slot may hide
    // the other.
    for (int* pair : {translation, game}) {
        SCOPED_TRACE(pair == game ? "game" : "translation");
        drain();
        expectDataEndsTheWait(pair);
    }
    setWaitSocket(WaitSlot::GameConnection, -1, false);
    setWaitSocket(WaitSlot::TranslationLink, -1, false);
    for (int fd : {game[0], game[1], translation[0], translation[1]}) ::close(fd);
}

TEST_F(Sdl, TheWindowSizesAndPresents)
{
    window()->setClientSize(704, 520);
    std::vector<Event> e = drain();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back().kind, EventKind::Size);
    EXPECT_EQ(e.back().x, 704);
    EXPECT_EQ(e.back().y, 520);
    ASSERT_TRUE(display()->setWindowedSurface(704, 520, PixelFormat::Rgb555));
    Surface s;
    ASSERT_TRUE(display()->lockSurface(s));
    s.pixels[0] = 0x7C00;
    display()->unlockAndPresent();
    EXPECT_EQ(lastPresentedFrame()->pixel(0, 0), 0x7C00);

    // Only what changed goes to the texture; a frame the same as the one shown is not shown again;
    // after a window event the next frame is uploaded whole.
    const uint64_t whole = 704u * 520u;
    // The counters are running totals, so the checks from here on compare differences between two
    // readings.
    sdl_testing::PresentCounts c0 = sdl_testing::presentCounts();
    EXPECT_GE(c0.shown, 1u);
    EXPECT_GE(c0.uploadedPixels, whole);
    // Locked and presented without drawing: the surface still holds the last frame, so there is
    // nothing to upload.
    ASSERT_TRUE(display()->lockSurface(s));
    display()->unlockAndPresent();
    sdl_testing::PresentCounts c1 = sdl_testing::presentCounts();
    EXPECT_EQ(c1.shown, c0.shown);
    EXPECT_EQ(c1.skipped, c0.skipped + 1);
    EXPECT_EQ(lastPresentedFrame()->pixel(0, 0), 0x7C00);  // still the client's frame
    ASSERT_TRUE(display()->lockSurface(s));
    for (int y = 100; y < 110; ++y)
        for (int x = 200; x < 220; ++x) s.pixels[y * s.pitch + x] = 0x03E0;
    display()->unlockAndPresent();
    sdl_testing::PresentCounts c2 = sdl_testing::presentCounts();
    EXPECT_EQ(c2.shown, c1.shown + 1);
    // Ten rows of 20 pixels, against 366080 for the whole frame.
    EXPECT_EQ(c2.uploadedPixels, c1.uploadedPixels + 200u);
    // After anything that may spoil what the window shows (an expose, a restore from minimised, a
    // resize, the renderer's texture or device lost), the next unchanged frame goes up whole; the
    // one after it again changes nothing and is skipped.
    for (int spoil = 0; spoil < 5; ++spoil) {
        SCOPED_TRACE(spoil);
        // Rounds 0 to 2 push window events; rounds 3 and 4 push the two kinds of render reset.
        const bool pushed = spoil == 0   ? sdl_testing::pushWindowChange(sdl_testing::WindowChange::Exposed)
                            : spoil == 1 ? sdl_testing::pushWindowChange(sdl_testing::WindowChange::Restored)
                            : spoil == 2 ? sdl_testing::pushWindowChange(sdl_testing::WindowChange::SizeChanged)
                                         : sdl_testing::pushRenderReset(spoil == 4);
        ASSERT_TRUE(pushed);
        // The pushed event takes effect when it is polled, so this must come before the next frame
        // is locked.
        drain();
        sdl_testing::PresentCounts before = sdl_testing::presentCounts();
        const bool lost = spoil >= 3;
        if (lost) {
            // As with a lost surface on the headless backend, the loss costs one failed lock and
            // the next one works.
            EXPECT_FALSE(display()->lockSurface(s)) << "the frame on a lost output is skipped";
        }
        ASSERT_TRUE(display()->lockSurface(s));
        display()->unlockAndPresent();
        sdl_testing::PresentCounts after = sdl_testing::presentCounts();
        EXPECT_EQ(after.shown, before.shown + 1);
        // Nothing was drawn, yet every pixel goes up, because what the window shows can no longer
        // be relied on.
        EXPECT_EQ(after.uploadedPixels, before.uploadedPixels + whole);
        ASSERT_TRUE(display()->lockSurface(s));
        display()->unlockAndPresent();
        // The whole upload is owed once only; after it, comparison with the last frame works
        // again.
        EXPECT_EQ(sdl_testing::presentCounts().skipped, after.skipped + 1);
        EXPECT_EQ(sdl_testing::presentCounts().uploadedPixels, after.uploadedPixels);
    }
    // Drawn before the loop and not touched since, so the client's pixels have outlived all five
    // rounds, the lost outputs included.
    EXPECT_EQ(lastPresentedFrame()->pixel(200, 100), 0x03E0);

    ASSERT_EQ(display()->enterFullScreen(640, 480, false), FullScreenResult::Entered);
    EXPECT_EQ(display()->surfaceFormat(), PixelFormat::Rgb565);
    ASSERT_TRUE(display()->lockSurface(s));
    display()->unlockAndPresent();
    // The frame records the mode in which it was presented.
    EXPECT_TRUE(lastPresentedFrame()->fullScreen);
    display()->leaveFullScreen();
    // The window gets back the size it had before full screen, not the 640x480 it was created
    // with.
    EXPECT_EQ(window()->clientSize(), (Size{704, 520}));
    EXPECT_TRUE(setClipboardText("copied"));
    EXPECT_EQ(clipboardText().value_or(""), "copied");
}

}  // namespace
