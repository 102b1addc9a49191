// A headless main window with every hook of the window recorded, for the window's tests.
#pragma once

#include "config/config.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "platform/window.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Each test runs in three steps: set the answer fields and config, call start(), then post events
// and read what was recorded. The hook lambdas capture this and read the fields when called, so a
// test can change an answer in mid-run, as the war mode tests do with warState.
struct WindowFixture : testing::Test {
    // What the managers behind the hooks answer.
    bool inGame = false;
    bool targeting = false;
    // With -1 here, war mode handling goes by playerWar instead; a test sets 1 to play the
    // server's confirmation.
    int warState = -1;
    bool playerWar = false;
    bool focusedGump = false;
    bool inputControl = false;
    bool optionsCapture = false;
    uint32_t macroKey = 0;  // a macro on this key (with macroCtrl)
    bool macroCtrl = false;
    // The answer inputWindowKeyDown gives back; the key is recorded whichever value it has.
    bool inputWindowTakes = true;
    int gameplayWidth = 640;
    int gameplayHeight = 480;

    // Hook calls as text, in the order they came. Characters go to chars instead, so a test can
    // compare this whole list without them.
    std::vector<std::string> calls;
    std::vector<int> chars;
    bool quit = false;

    // SetUp() reads desktop and backend, so a derived fixture has to change them in its
    // constructor; a change in the test body comes too late.
    platform::DesktopMode desktop{1024, 768, 32};
    platform::BackendKind backend = platform::BackendKind::Headless;

    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = backend;
        opts.headlessDesktop = desktop;
        // SDL picks its video driver during initialisation, so the variable must be set before
        // platform::init.
        if (backend == platform::BackendKind::Sdl) ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        // A fatal failure here makes GoogleTest skip the test body, though TearDown() still runs.
        ASSERT_TRUE(platform::init(opts, &error)) << error;
        // Wired before any window exists, so that the messages of its creation already reach the
        // recorders.
        wireRecorders();
    }

    void TearDown() override
    {
        // Creating the window can start the cursor timer, so it is stopped while the platform is
        // still up.
        KillCursorTimer();
        platform::shutdown();
    }

    // Creates the window and handles what its creation queued.
    void start()
    {
        // A failed ASSERT leaves start() but not the test that called it.
        ASSERT_TRUE(CreateMainWindow());
        LoadAcceleratorTable();
        pump();
        // Drops what creation recorded, so that a test sees the calls it caused itself.
        calls.clear();
    }

    // What the main loop does with each waiting event.
    void pump()
    {
        platform::Event e;
        while (platform::pollEvent(e)) {
            if (e.kind == platform::EventKind::Quit) {
                quit = true;
                // Quit is noted and not handed to the window procedure; the loop goes on until the
                // queue is empty.
                continue;
            }
            // The result is ignored on purpose: a key that ran an accelerator command still goes
            // to MainWindowProc as a key.
            TranslateAccelerator(e);
            MainWindowProc(e);
        }
    }

    // Queues one event and drains the queue, so follow-up events are handled too before it
    // returns. A posted Close has therefore set quit by the next line of the test.
    void post(platform::EventKind kind, uint32_t wParam = 0, int x = 0, int y = 0, uint16_t mods = 0)
    {
        platform::Event e;
        e.kind = kind;
        e.wParam = wParam;
        e.x = x;
        e.y = y;
        e.modifiers = mods;
        platform::postEvent(e);
        pump();
    }

    void keyDown(uint32_t key, uint16_t mods = 0, bool repeat = false) { keyEvent(key, mods, false, repeat); }
    void keyUp(uint32_t key, uint16_t mods = 0) { keyEvent(key, mods, true, false); }

    void keyEvent(uint32_t key, uint16_t mods, bool up, bool repeat)
    {
        using platform::EventKind;
        platform::Event e;
        // The kind depends on the modifiers, so a press and its release need the same ones to
        // arrive as a matching pair.
        bool sys = platform::isSystemKey(key, mods);
        e.kind = up ? (sys ? EventKind::SysKeyUp : EventKind::KeyUp) : (sys ? EventKind::SysKeyDown : EventKind::KeyDown);
        e.wParam = key;
        // The repeat flag travels in lParam; it is what tells a held Tab from a fresh press.
        e.lParam = platform::keyMessageParam(key, up, repeat, (mods & platform::ModAlt) != 0);
        e.modifiers = mods;
        platform::postEvent(e);
        pump();
    }

    void command(uint32_t id) { post(platform::EventKind::Command, id); }

    bool called(const std::string& what) const
    {
        // Compares the whole recorded text, arguments included. A misspelt name makes an
        // EXPECT_FALSE check pass without testing anything.
        for (const std::string& c : calls)
            if (c == what) return true;
        return false;
    }

    // The play area's size, which can differ from the window's client size until the queued size
    // event is handled.
    platform::Size playSize() const { return {screenSurfaces().width, screenSurfaces().height}; }

private:
    void wireRecorders()
    {
        WindowHooks& h = windowHooks();
        // The hooks below copy rec, so they stay valid after this function returns; the this
        // inside it still needs the fixture to be alive.
        auto rec = [this](std::string s) { calls.push_back(std::move(s)); };
        h.isInGame = [this] { return inGame; };
        h.isTargeting = [this] { return targeting; };
        h.warState = [this] { return warState; };
        h.playerWarFlag = [this] { return playerWar; };
        h.toggleWarMode = [rec](int m) { rec("toggleWarMode(" + std::to_string(m) + ")"); };
        h.onChar = [this](int c) { chars.push_back(c); };
        h.sendTextCommand67 = [rec] { rec("sendTextCommand67"); };
        h.saveDesktop = [rec] { rec("saveDesktop"); };
        h.openGump = [rec](int n) { rec("openGump(" + std::to_string(n) + ")"); };
        h.openWaitingGump = [rec](const char* t) { rec(std::string("openWaitingGump(") + t + ")"); };
        h.hasFocusedGump = [this] { return focusedGump; };
        h.focusedGumpIsInputControl = [this] { return inputControl; };
        h.focusedGumpKeyPress = [rec](uint32_t k) {
            // The longest text is 11 characters, 8 hex digits, the bracket and the final zero: 21
            // of the 32 bytes.
            char b[32];
            std::snprintf(b, sizeof b, "keyPress(0x%X)", k);
            rec(b);
        };
        h.optionsKeyCaptureFocused = [this] { return optionsCapture; };
        h.optionsKeyCaptured = [rec] { rec("optionsKeyCaptured"); };
        h.inputWindowKeyDown = [this, rec](uint32_t k, int64_t) {
            rec("inputKeyDown(" + std::to_string(k) + ")");
            return inputWindowTakes;
        };
        h.sendHelpRequest = [rec] { rec("sendHelpRequest"); };
        h.startMatchingMacro = [this, rec](uint32_t k, bool ctrl, bool alt, bool shift) {
            // Key and Ctrl must both match, and Alt or Shift refuses the macro. A refusal records
            // nothing, so the key's next stop shows up alone in calls.
            if (k != macroKey || ctrl != macroCtrl || alt || shift) return false;
            rec("macro(" + std::to_string(k) + ")");
            return true;
        };
        h.setCursorType = [rec](int t) { rec("setCursorType(" + std::to_string(t) + ")"); };
        h.onLButtonDown = [rec](int x, int y) { rec("lDown(" + std::to_string(x) + "," + std::to_string(y) + ")"); };
        h.onLButtonUp = [rec](int x, int y) { rec("lUp(" + std::to_string(x) + "," + std::to_string(y) + ")"); };
        h.onRButtonDown = [rec](int x, int y) { rec("rDown(" + std::to_string(x) + "," + std::to_string(y) + ")"); };
        h.onRButtonUp = [rec](int x, int y) { rec("rUp(" + std::to_string(x) + "," + std::to_string(y) + ")"); };
        h.setMusicEnabled = [rec](bool on) { rec(std::string("music(") + (on ? "on" : "off") + ")"); };
        h.setSoundEnabled = [rec](bool on) { rec(std::string("sound(") + (on ? "on" : "off") + ")"); };
        h.musicNotify = [rec](uint32_t w, int64_t) { rec("musicNotify(" + std::to_string(w) + ")"); };
        h.invalidateAll = [rec] { rec("invalidateAll"); };
        h.saveConfigOptions = [rec] { rec("saveConfigOptions"); };
        h.gameplaySize = [this](int& w, int& hgt) {
            w = gameplayWidth;
            hgt = gameplayHeight;
        };
    }

public:
    // A software cursor stands in for the system's (the mouse manager's drawing hooks are set).
    void useSoftwareCursor()
    {
        // wireRecorders() leaves both drawing hooks alone, so a test that needs a software cursor
        // has to call this itself.
        windowHooks().drawCursor = [this] { calls.push_back("drawCursor"); };
        windowHooks().restoreUnderCursor = [this] { calls.push_back("restoreUnderCursor"); };
    }
};
