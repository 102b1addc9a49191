// The intro: the movie (played by the movie player), or the film that this platform cannot show.
#include "config/config.h"
#include "window/mainwindow.h"

#include "base/report.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/window.h"
#include "window/window_hooks.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Having no window at all counts as hidden, so neither intro starts without one.
bool windowHiddenOrMinimised()
{
    platform::Window* w = platform::window();
    return !w || w->isMinimizedOrHidden();
}

// The first of the install and CD folders that holds the file (a name with "\" separators).
std::string findInstallFile(const char* name)
{
    std::string relative = name;
    // The separators are changed before the path is built: "music\intro.wve" becomes
    // "music/intro.wve".
    for (char& c : relative)
        if (c == '\\') c = '/';
    WindowHooks& h = windowHooks();
    // The install folder is tried first, so its copy wins over the CD's. A hook that is not set is
    // passed over.
    for (const auto& folder : {h.installPath, h.cdPath}) {
        if (!folder) continue;
        std::string dir = folder();
        // An empty folder would make the path relative to the current directory.
        if (dir.empty()) continue;
        std::filesystem::path p = std::filesystem::path(dir) / relative;
        std::error_code ec;
        // The overload with an error code reports an unreadable path as not found instead of
        // throwing, and the search goes on.
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return std::string();
}

// Calls of IntroMessagePump during the present movie; PlayIntroVideo resets it before each one.
int g_pumpCalls = 0;

void fillScreenBlack()
{
    platform::Display* d = platform::display();
    platform::Surface s;
    if (!d || !d->lockSurface(s)) return;
    // Rows are stepped by pitch, which may exceed the visible width, and only width * 2 bytes are
    // cleared in each: two bytes a pixel.
    for (int y = 0; y < s.height; ++y) std::memset(s.pixels + static_cast<size_t>(y) * s.pitch, 0, static_cast<size_t>(s.width) * 2);
    d->unlockAndPresent();
}

}  // namespace

void PlayIntroVideo()
{
    if (windowHiddenOrMinimised()) return;
    std::string path = findInstallFile("music\\intro.wve");
    if (path.empty()) {
        PlayIntroFilm();
        return;
    }
    WindowHooks& h = windowHooks();
    // Tested before any state changes, so this return has nothing to put back.
    if (!h.playMovie) {
        ZQReport::message("PlayIntroVideo: no movie player in this build; '%s' is not played.\n", path.c_str());
        return;
    }
    MainWindowState& m = mainWindowState();
    ClientConfig& s = config();
    m.moviePlaying = true;
    if (h.enableCursor) h.enableCursor(false);
    // The setting is read once, so the same answer decides both switching music off and switching
    // it on again; music that was off stays off.
    bool music = s.Music;
    if (music && h.setMusicEnabled) h.setMusicEnabled(false);
    g_pumpCalls = 0;
    // The steps after this line undo those before it and run only once the player has returned.
    h.playMovie(path, IntroMessagePump);
    if (h.enableCursor) h.enableCursor(true);
    m.moviePlaying = false;
    if (music && h.setMusicEnabled) h.setMusicEnabled(true);
}

// Handles at most one event a call. Quit, a key press, a left or right button press and the
// restore command give 1 and are not passed to MainWindowProc; other events go there and give 0.
int IntroMessagePump()
{
    ++g_pumpCalls;
    if (g_pumpCalls == 2) fillScreenBlack();
    platform::Event e;
    if (!platform::pollEvent(e)) return 0;
    switch (e.kind) {
    case platform::EventKind::Quit:
        platform::postQuit(static_cast<int>(e.wParam));  // keep it for the main loop
        return 1;
    case platform::EventKind::KeyDown:
    case platform::EventKind::SysKeyDown:
    case platform::EventKind::LButtonDown:
    case platform::EventKind::RButtonDown:
        return 1;
    case platform::EventKind::SysCommand:
        // Other system commands fall through to the window procedure.
        if (e.wParam == platform::kSysCommandRestore) return 1;
        break;
    case platform::EventKind::Paint:
        // The black fill comes first, and MainWindowProc still receives the paint event
        // afterwards.
        fillScreenBlack();
        break;
    default:
        break;
    }
    MainWindowProc(e);
    return 0;
}

void PlayIntroFilm()
{
    if (windowHiddenOrMinimised()) return;
    // The film needs a system media window, which this platform does not have.
    ZQReport::message("PlayIntroFilm: there is no video window on this platform; the intro film is not shown.\n");
}
