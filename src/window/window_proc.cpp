// The window procedure: the messages of the main window, its keys and commands, and accelerator
// table 142.
#include "config/config.h"
#include "window/mainwindow.h"

#include "platform/keys.h"
#include "platform/system.h"
#include "platform/window.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>

namespace {

using platform::Event;
using platform::EventKind;

constexpr uint32_t kKeyWasDown = 1u << 30;
constexpr int kCursorTypePointer = 17;
constexpr uint32_t kExtendedKeyBase = 0xE000;

struct Accelerator {
    uint32_t key;
    uint16_t modifiers;
    uint32_t command;
};

const Accelerator kAcceleratorTable142[] = {
    {'F', platform::ModCtrl | platform::ModShift, cmd::Footsteps},
    {platform::vk::Return, platform::ModAlt, cmd::ToggleFullScreen},
    {'Z', platform::ModCtrl, cmd::Undo},
    {'Z', platform::ModAlt, cmd::AltZ},
};

bool test(const WindowHooks::Test& t) { return t && t(); }

void gameplaySize(int& width, int& height)
{
    width = 640;
    height = 480;
    if (windowHooks().gameplaySize) windowHooks().gameplaySize(width, height);
}

int roundUp4(int v) { return (v + 3) & ~3; }

// War mode as the client knows it: the last state the server told, else the player's own flag.
bool warModeOn()
{
    WindowHooks& h = windowHooks();
    int known = h.warState ? h.warState() : -1;
    if (known != -1) return known == 1;
    return test(h.playerWarFlag);
}

void toggleWarMode(int mode)
{
    if (windowHooks().toggleWarMode) windowHooks().toggleWarMode(mode);
}

}  // namespace

// The system cursor is hidden while the software cursor stands in for it: the window has the
// focus and the mouse is over the play area (or the display is full screen). In a build without a
// software cursor, or while the system shows the game's cursor as its colour cursor, the system
// cursor stays.
void UpdateSystemCursor()
{
    MainWindowState& m = mainWindowState();
    platform::Window* w = platform::window();
    if (!w) return;
    bool hide = false;
    const WindowHooks& h = windowHooks();
    bool hardware = h.hardwareCursorShown && h.hardwareCursorShown();
    if (h.drawCursor && !hardware && w->hasKeyboardFocus()) {
        ScreenSurfaces& s = screenSurfaces();
        platform::Point p = platform::cursorPosition();
        hide = m.fullScreen || (p.x >= 0 && p.x < s.width && p.y >= 0 && p.y < s.height);
    }
    if (hide == !m.systemCursorShown) return;
    m.systemCursorShown = !hide;
    platform::showSystemCursor(!hide);
}

namespace {

// The window may take any size from the gameplay size up to the desktop when resizing is allowed,
// else exactly the gameplay size; a movie pins it where it is.
void applySizeRules()
{
    platform::Window* w = platform::window();
    if (!w || mainWindowState().fullScreen) return;
    int gw, gh;
    gameplaySize(gw, gh);
    if (mainWindowState().moviePlaying) {
        platform::Size now = w->clientSize();
        w->setResizable(false);
        w->setSizeLimits(now.width, now.height, now.width, now.height);
    } else if (config().AllowWindowResize) {
        platform::DesktopMode d = platform::desktopMode();
        w->setResizable(true);
        w->setSizeLimits(gw, gh, d.width, d.height);
    } else {
        w->setResizable(false);
        w->setSizeLimits(gw, gh, gw, gh);
    }
}

// The size message: first the rule the system would have applied before the change (here it can
// only be asked for afterwards), then the play area follows the client size.
void onSize(int width, int height)
{
    MainWindowState& m = mainWindowState();
    m.handleKnown = true;
    if (width <= 0 || height <= 0) return;  // minimised

    platform::Window* w = platform::window();
    if (w && !m.fullScreen) {
        applySizeRules();
        ScreenSurfaces& s = screenSurfaces();
        if (m.moviePlaying) {
            if (width != s.width || height != s.height) w->setClientSize(s.width, s.height);
            return;
        }
        int aw = width, ah = height;
        AdjustClientSize(aw, ah);
        if (aw == width && ah == height) {
            m.requestedWidth = m.requestedHeight = 0;
        } else if (aw != m.requestedWidth || ah != m.requestedHeight) {
            m.requestedWidth = aw;  // asked once: a system that refuses it is not asked again
            m.requestedHeight = ah;
            w->setClientSize(aw, ah);
        }
    }

    int pw, ph;
    PlaySizeForClient(width, height, pw, ph);
    if (config().AllowWindowResize) {
        m.viewOffsetX = std::max(m.viewOffsetX, 0);
        m.viewOffsetY = std::max(m.viewOffsetY, 0);
    } else {
        m.viewOffsetX = 0;
        m.viewOffsetY = 0;
    }
    ScreenSurfaces& s = screenSurfaces();
    s.width = pw;
    s.height = ph;
    WindowHooks& h = windowHooks();
    if (h.createGumpDC) h.createGumpDC();
    else CreateBackBuffer();
}

int64_t onKeyDown(const Event& e)
{
    WindowHooks& h = windowHooks();
    MainWindowState& m = mainWindowState();
    uint32_t key = e.wParam;
    int64_t keyData = e.lParam;

    // 1. Tab is war mode: held for combat, or toggled by each press.
    if (key == platform::vk::Tab) {
        if (config().HoldTabForCombat) {
            if (!warModeOn()) toggleWarMode(1);
        } else if (!(keyData & kKeyWasDown)) {
            toggleWarMode(-1);
        }
    }

    // 2. The options window's key entry takes every key.
    if (test(h.optionsKeyCaptureFocused)) {
        m.lastKeyPressed = key;
        m.lastKeyData = keyData;
        if (h.optionsKeyCaptured) h.optionsKeyCaptured();
        return 0;
    }

    // 3. Macros.
    uint16_t mods = platform::modifierState();
    if (h.startMatchingMacro &&
        h.startMatchingMacro(key, (mods & platform::ModCtrl) != 0, (mods & platform::ModAlt) != 0,
                             (mods & platform::ModShift) != 0))
        return 0;

    // 4. A focused gump gets the navigation keys as extended key codes.
    if (test(h.hasFocusedGump)) {
        switch (key) {
        case platform::vk::Prior:
        case platform::vk::Next:
        case platform::vk::End:
        case platform::vk::Home:
        case platform::vk::Left:
        case platform::vk::Up:
        case platform::vk::Right:
        case platform::vk::Down:
        case platform::vk::Insert:
        case platform::vk::Delete:
            if (h.focusedGumpKeyPress) h.focusedGumpKeyPress(kExtendedKeyBase + key);
            return 0;
        default:
            return 0;  // default processing
        }
    }

    // 5. Otherwise the speech line.
    if (h.inputWindowKeyDown) h.inputWindowKeyDown(key, keyData);
    return 0;
}

int64_t onCommand(uint32_t id)
{
    WindowHooks& h = windowHooks();
    MainWindowState& m = mainWindowState();
    ClientConfig& s = config();
    bool inGame = test(h.isInGame);
    switch (id) {
    case cmd::Close: {
        Event close;
        close.kind = EventKind::Close;
        return MainWindowProc(close);
    }
    case cmd::OpenHelpMenu:
    case cmd::OpenHelpMenu2:
        if (inGame && h.openGump) h.openGump(5000);
        return 0;
    case cmd::ToggleDisplay:
    case cmd::ToggleFullScreen:
        m.displaySwitch = true;
        if (m.fullScreen) SetWindowedMode();
        else SetFullScreen();
        m.displaySwitch = false;
        return 0;
    case cmd::Music:
        s.Music = !s.Music;
        if (h.setMusicEnabled) h.setMusicEnabled(s.Music);
        m.musicChecked = s.Music;
        return 0;
    case cmd::Sound:
        s.Sound = !s.Sound;
        if (h.setSoundEnabled) h.setSoundEnabled(s.Sound);
        m.soundChecked = s.Sound;
        return 0;
    case cmd::WarMode:
        if (inGame) toggleWarMode(-1);
        return 0;
    case cmd::TextCommand67:
        if (inGame && h.sendTextCommand67) h.sendTextCommand67();
        return 0;
    case cmd::OpenGump5010:
        if (inGame && h.openGump) h.openGump(5010);
        return 0;
    case cmd::ObscenityFilter:
        s.ObscenityFilter = !s.ObscenityFilter;
        m.obscenityChecked = s.ObscenityFilter;
        return 0;
    case cmd::HelpRequest:
        if (h.sendHelpRequest) h.sendHelpRequest();
        return 0;
    case cmd::Footsteps:
        s.Footsteps = !s.Footsteps;
        return 0;
    default:
        return 0;  // 40114, 40117 and unknown ids: default processing
    }
}

void mouseButton(const Event& e, bool down, const std::function<void(int, int)>& handler)
{
    platform::Window* w = platform::window();
    if (w) {
        w->captureMouse(down);
        if (down) w->takeFocus();
    }
    // Client coordinates arrive as signed 16-bit numbers.
    int x = static_cast<int16_t>(e.x & 0xFFFF);
    int y = static_cast<int16_t>(e.y & 0xFFFF);
    if (handler) handler(x, y);
}

}  // namespace

void AdjustClientSize(int& width, int& height)
{
    int gw, gh;
    gameplaySize(gw, gh);
    if (!config().AllowWindowResize) {
        width = gw;
        height = gh;
        return;
    }
    platform::DesktopMode d = platform::desktopMode();
    width = roundUp4(std::max(width, gw));
    height = roundUp4(std::max(height, gh));
    if (d.width > 0) width = std::min(width, d.width);
    if (d.height > 0) height = std::min(height, d.height);
}

void PlaySizeForClient(int width, int height, int& playWidth, int& playHeight)
{
    int gw, gh;
    gameplaySize(gw, gh);
    if (!config().AllowWindowResize) {
        playWidth = gw;
        playHeight = gh;
        return;
    }
    playWidth = roundUp4(std::max(width, gw));
    playHeight = roundUp4(std::max(height, gh));
}

int64_t MainWindowProc(const Event& e)
{
    MainWindowState& m = mainWindowState();
    WindowHooks& h = windowHooks();
    if (!m.moviePlaying) UpdateSystemCursor();

    switch (e.kind) {
    case EventKind::Create:
        if (config().CursorTimer) StartCursorTimer();
        return 0;
    case EventKind::Destroy:
        if (m.displaySwitch) return 0;
        if (h.saveDesktop) h.saveDesktop();
        m.quitRequested = true;
        platform::postQuit(0);
        return 0;
    case EventKind::Close: {
        // Closing the window destroys it (the default handling of the close message).
        Event destroy;
        destroy.kind = EventKind::Destroy;
        return MainWindowProc(destroy);
    }
    case EventKind::Size:
        onSize(e.x, e.y);
        return 0;
    case EventKind::Activate:
        if (e.wParam != 0 && test(h.isTargeting) && h.setCursorType) h.setCursorType(kCursorTypePointer);
        return 0;
    case EventKind::Paint:
        return 0;  // the next frame paints the window
    case EventKind::KeyDown:
    case EventKind::SysKeyDown:
        return onKeyDown(e);
    case EventKind::KeyUp:
        if (config().HoldTabForCombat && e.wParam == platform::vk::Tab && warModeOn()) toggleWarMode(0);
        return 0;
    case EventKind::Char: {
        int code = static_cast<int>(e.wParam & 0xFFFF);
        // A window that does not take UTF-16 gets its characters in the 8-bit character set.
        if (!m.unicodeWindow && code > 0xFF) code = '?';
        if (h.onChar) h.onChar(code);
        return 0;
    }
    case EventKind::Command:
        return onCommand(e.wParam & 0xFFFF);
    case EventKind::LButtonDown:
        mouseButton(e, true, h.onLButtonDown);
        return 0;
    case EventKind::RButtonDown:
        mouseButton(e, true, h.onRButtonDown);
        return 0;
    case EventKind::LButtonUp:
        mouseButton(e, false, h.onLButtonUp);
        return 0;
    case EventKind::RButtonUp:
        mouseButton(e, false, h.onRButtonUp);
        return 0;
    case EventKind::MciNotify:
        if (h.musicNotify) h.musicNotify(e.wParam, e.lParam);
        return 0;
    default:
        return 0;
    }
}

void LoadAcceleratorTable() { mainWindowState().acceleratorsLoaded = true; }

bool TranslateAccelerator(const Event& e)
{
    if (!mainWindowState().acceleratorsLoaded) return false;
    if (e.kind != EventKind::KeyDown && e.kind != EventKind::SysKeyDown) return false;
    uint16_t mods = e.modifiers & (platform::ModCtrl | platform::ModShift | platform::ModAlt);
    for (const Accelerator& a : kAcceleratorTable142) {
        if (a.key != e.wParam || a.modifiers != mods) continue;
        Event command;
        command.kind = EventKind::Command;
        command.wParam = a.command;
        MainWindowProc(command);
        return true;
    }
    return false;
}
