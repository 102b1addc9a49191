// The main window's creation, its small helpers, and its steps of the start-up.
#include "window/mainwindow.h"
#include "config/config.h"

#include "base/lifecycle.h"
#include "base/report.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "window/launch.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr const char* kTitle = "Orvane Online";
constexpr size_t kTitleLimit = 499;
constexpr int kPasteToInputControl = 80;
constexpr int kPasteToOtherGump = 1000;
constexpr int kPasteToSpeechLine = 240;

// The cursor to return to; a single slot, filled by ShowAppStartingCursor.
platform::SystemCursor g_savedCursor = platform::SystemCursor::Arrow;

void setTitle(std::string title)
{
    // Cut while the text is still one byte a character. After the conversion to UTF-8 the same cut
    // could split a character in two.
    if (title.size() > kTitleLimit) title.resize(kTitleLimit);
    if (platform::Window* w = platform::window()) w->setTitle(platform::latin1ToUtf8(title));
}

platform::Event eventOf(platform::EventKind kind, uint32_t wParam = 0)
{
    platform::Event e;
    e.kind = kind;
    e.wParam = wParam;
    return e;
}

}  // namespace

// One object, made at the first call. ResetMainWindowState rebuilds it at the same address, so
// references to it stay usable.
MainWindowState& mainWindowState()
{
    static MainWindowState s;
    return s;
}

bool CreateMainWindow()
{
    MainWindowState& m = mainWindowState();
    ClientConfig& settings = config();

    // 1. The client area: the play area's start size, or the desktop when that is smaller.
    platform::DesktopMode desktop = platform::desktopMode();
    // A desktop size of 0 or less counts as unknown and gives the full 640; a desktop 600 wide
    // gives 600.
    int width = desktop.width > 0 ? std::min(desktop.width, 640) : 640;
    int height = desktop.height > 0 ? std::min(desktop.height, 480) : 480;

    // 2-4. The window has no menu. It types UTF-16 characters when UnicodeSpeech is on.
    m.ntFamily = true;
    m.unicodeWindow = settings.UnicodeSpeech && m.ntFamily;
    platform::WindowDesc desc;
    desc.title = kTitle;
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.resizable = settings.AllowWindowResize;
    std::string error;
    bool made = platform::createWindow(desc, &error);
    // Only a failure with Unicode speech on earns a second attempt. The setting itself is switched
    // off too, so the configuration agrees with the window that results.
    if (!made && m.unicodeWindow) {
        ShowMessageBox("CreateWindow?() returned a NULL window handle, Unicode speech disabled, trying CreateWindow()",
                       "Unicode Speech Error", nullptr);
        settings.UnicodeSpeech = false;
        m.unicodeWindow = false;
        made = platform::createWindow(desc, &error);
    }
    if (!made) {
        ZQReport::error("CreateMainWindow: cannot create the main window: %s\n", error.c_str());
        return false;
    }
    // Set before the first messages are handled, and left false when both attempts fail.
    m.created = true;

    // The system sends these while it makes the window.
    MainWindowProc(eventOf(platform::EventKind::Create));
    MainWindowProc(platform::sizeEvent(width, height));

    // 5. The title names the account when both of its names are known.
    std::string title = kTitle;
    if (!settings.AcctID.empty() && !settings.AcctLastName.empty())
        title += " - " + settings.AcctID + " " + settings.AcctLastName;
    setTitle(title);

    // 6. Show it; enter full screen when the configuration asks for it.
    platform::window()->show();
    // Full screen is entered through the same command as a later toggle, and only after the window
    // has its size, title and first showing.
    if (settings.FullScreen) MainWindowProc(eventOf(platform::EventKind::Command, cmd::ToggleFullScreen));
    return true;
}

void SetMainWindowTitle(const char* text)
{
    std::string title = kTitle;
    // A null or empty text leaves the plain title without the dash.
    if (text && *text) title += std::string(" - ") + text;
    setTitle(title);
}

void SetMainWindowRect(int x, int y, int width, int height)
{
    platform::Window* w = platform::window();
    // Without a window the request is dropped, not kept for later.
    if (!w) return;
    w->setPosition(x, y);
    w->setClientSize(width, height);
}

void GetMainWindowPos(int* x, int* y)
{
    platform::Point p;
    if (platform::Window* w = platform::window()) p = w->position();
    // Either pointer may be null when the caller wants just one coordinate.
    if (x) *x = p.x;
    if (y) *y = p.y;
}

void ShowMessageBox(const char* text, const char* caption, const void* fatal)
{
    platform::messageBox(text ? text : "", caption ? caption : "", platform::MessageBoxIcon::None);
    // The pointer serves only as a yes or no and is not read through. The box comes first, so the
    // user sees the reason before the process ends.
    if (fatal) lifecycle::exitRunningHandlers(1);
}

void RestoreCursorType(int kind)
{
    WindowHooks& h = windowHooks();
    if (!h.setCursorType) return;
    // Kinds 1 to 8 and 31 to 38 select cursor 0, the rest 17: kind 8 gives 0 and kind 9 gives 17.
    bool gameViewCursor = (kind >= 1 && kind <= 8) || (kind >= 31 && kind <= 38);
    h.setCursorType(gameViewCursor ? 0 : 17);
}

void PasteClipboard()
{
    std::optional<std::string> text = platform::clipboardText();
    if (!text) return;  // no text on the clipboard: nothing is fed
    WindowHooks& h = windowHooks();
    if (!h.onChar) return;

    // The clipboard's 8-bit text, its lines ending in carriage return and line feed.
    std::string narrow;
    for (char c : platform::utf8ToLatin1(*text)) {
        // The text ends at its first zero byte, even if the clipboard holds more.
        if (c == '\0') break;
        // A bare line feed gains a carriage return, while an existing pair is left alone. The
        // feeding loop below looks only for the carriage return, so without this it would run past
        // the end of a line that has just a line feed.
        if (c == '\n' && (narrow.empty() || narrow.back() != '\r')) narrow += '\r';
        narrow += c;
    }

    int limit = kPasteToSpeechLine;
    bool stopAtReturn = true;
    if (h.hasFocusedGump && h.hasFocusedGump()) {
        bool input = h.focusedGumpIsInputControl && h.focusedGumpIsInputControl();
        limit = input ? kPasteToInputControl : kPasteToOtherGump;
        // An input control takes one line of at most 80 characters and the speech line one of at
        // most 240. Another focused gump gets up to 1000 characters, line ends included, and each
        // carriage return and line feed counts towards that limit.
        stopAtReturn = input;
    }
    int fed = 0;
    for (char c : narrow) {
        if (fed >= limit || (stopAtReturn && c == '\r')) break;
        // Through unsigned char, a Latin-1 letter such as 0xE9 arrives as 233; where char is
        // signed it would otherwise be negative.
        h.onChar(static_cast<unsigned char>(c));
        ++fed;
    }
}

// Returns 1 when the browser was started and 0 otherwise. A null url is handed on as an empty
// address.
int OpenURL(const char* url)
{
    if (LaunchBrowser("", url ? url : "") != -1) return 1;
    // Has to be asked before another launch, which would overwrite the answer. In this case the
    // browser is not what failed, so its message is left out.
    if (browserLaunchBadDirectory()) return 0;
    WindowHooks& h = windowHooks();
    if (h.openWaitingGump) h.openWaitingGump("Web browser not found!");
    else ZQReport::warning("OpenURL: Web browser not found!\n");
    return 0;
}

void ClearWinAppState()
{
    MainWindowState& m = mainWindowState();
    // Only forgets the id; stopping the timer is the task of KillCursorTimer.
    m.timerId = 0;
    m.displaySwitch = false;
}

void ResetMainWindowState()
{
    // The timer goes first: its kill waits for a tick in progress, so no tick is running while the
    // surfaces and the state are replaced. The back buffer is freed before the surfaces record is
    // overwritten.
    KillCursorTimer();
    DeleteBackBufferBitmap();
    screenSurfaces() = ScreenSurfaces{};
    // The state holds atomics: it is made anew in place rather than assigned.
    MainWindowState& m = mainWindowState();
    std::destroy_at(&m);
    std::construct_at(&m);
    g_savedCursor = platform::SystemCursor::Arrow;
}

void ShowAppStartingCursor()
{
    // A second call before RestoreSavedCursor replaces the cursor kept by the first.
    g_savedCursor = platform::systemCursor();
    platform::setSystemCursor(platform::SystemCursor::AppStarting);
}

// With nothing saved since the start or a reset, this sets the arrow.
void RestoreSavedCursor() { platform::setSystemCursor(g_savedCursor); }

// Copies the settings into the flags that IsMenuChecked answers from; a change made to the
// configuration alone does not reach them.
void SetMenuCheckMarks()
{
    MainWindowState& m = mainWindowState();
    ClientConfig& s = config();
    m.obscenityChecked = s.ObscenityFilter;
    m.musicChecked = s.Music;
    m.soundChecked = s.Sound;
}

bool IsMenuChecked(uint32_t command)
{
    MainWindowState& m = mainWindowState();
    switch (command) {
    case cmd::Music: return m.musicChecked;
    case cmd::Sound: return m.soundChecked;
    case cmd::ObscenityFilter: return m.obscenityChecked;
    // A command without a check mark reads as unchecked.
    default: return false;
    }
}
