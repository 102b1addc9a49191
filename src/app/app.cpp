// CApp: start-up and shutdown, paths, the player object, targeting, war mode, the world reset,
// the back-buffer clears and the character dispatcher.
#include "appstate/app.h"

#include "app/login.h"
#include "appstate/app_hooks.h"
#include "base/lifecycle.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/message_box.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {
// Becomes true only at the end of a startup() that found an install folder, and shutdown() puts it
// back to false. A second startup() returns at once on it, and a shutdown() without a start
// releases nothing.
bool g_appStarted = false;

// A slash is added only where the folder lacks one, and backslashes in the name become slashes:
// "/zq" with "a\b" gives "/zq/a/b". A null or empty folder gives an empty string whatever the name
// is, which get_HDpath() relies on to notice that there is no folder.
std::string joinFolder(const char* folder, const char* name)
{
    std::string path = folder ? folder : "";
    if (path.empty()) return path;
    if (path.back() != '/') path += '/';
    for (const char* p = name; p && *p; ++p) path += (*p == '\\') ? '/' : *p;
    return path;
}

// operator new calls this when it cannot get memory. It would try again if this returned, so
// OutOfMemory() has to end the process.
void onFailedAllocation() { CApp::OutOfMemory(); }

}  // namespace

CApp::CApp(platform::Clock* clock) : m_clock(clock) {}

AppHooks& appHooks()
{
    // Allocated once and never deleted, so code that runs during exit can still look at the hooks.
    static AppHooks* hooks = new AppHooks();
    return *hooks;
}

void CApp::SetGameTime(int hour, int minute, int second)
{
    // A part out of range becomes 0 on its own and leaves the others alone: an hour of 24 with
    // minute 30 gives 0:30.
    m_gameClock.hour = (hour >= 0 && hour < 24) ? hour : 0;
    m_gameClock.minute = (minute >= 0 && minute < 60) ? minute : 0;
    m_gameClock.second = (second >= 0 && second < 20) ? second : 0;
}

CApp& theApp()
{
    static CApp* app = new CApp();  // lives until the process ends; exit handlers may use it
    return *app;
}

bool CApp::frameSkipping() const { return config().FrameSkipping; }

// A configured limit below 1, zero and negatives included, counts as 1.
int32_t CApp::spamLimit() const { return config().SpamLimit < 1 ? 1 : config().SpamLimit; }

void CApp::ResetSpeechAllowance()
{
    // The drain tick moves to the present together with the cleared allowance and carry, so time
    // that passed before the reset is not counted from.
    m_speechAllowance = 0;
    m_drainCarry = 0;
    m_lastDrainTick = clock().ticks();
}

bool CApp::isStarted() { return g_appStarted; }

void CApp::startup()
{
    if (g_appStarted) return;
    std::set_new_handler(onFailedAllocation);
    installAppNetHooks();

    // These defaults have to be in place before the readConfig() calls below; set later, they
    // would overwrite what the files said.
    ClientConfig& c = config();
    c.CdRomDataPath.clear();
    c.Password.clear();
    c.FilterPassword.clear();
    c.AcctID.clear();
    c.AcctLastName.clear();
    c.AcctPassword.clear();
    c.PlayerName = "ZQ Player";
    dataSettings().CacheSize = 0;
    dataSettings().hdConfig = HdConfig::MaxHD;
    c.LoginServerFile.clear();
    CApp& app = theApp();
    app.speechFont = app.emoteFont = 3;
    app.speechHue = app.emoteHue = 995;
    app.ResetGameClock();
    app.m_frameInterval = 50;

    // The install folder was settled by the file manager (--data, the settings store's ExePath,
    // or the program's own folder).
    if (!FileManager::getHDPath() || !*FileManager::getHDPath()) {
        // Leaving here keeps g_appStarted false, so isStarted() reports the failure and no
        // configuration file has been read.
        platform::messageBox("Orvane Online does not appear to be installed correctly on your system.\n\nPlease "
                             "re-install ZQ by running the setup.exe program located on your ZQ CD-ROM",
                             "ERROR", platform::MessageBoxIcon::Error);
        return;
    }

    c.NextLoginKey = 0;
    c.DefaultChar = 0;
    readConfig("zq.cfg", true);
    // LoginServerFile was cleared above, so a name found now came from zq.cfg. That is why the two
    // files are read in this order.
    readConfig(c.LoginServerFile.empty() ? "login.cfg" : c.LoginServerFile.c_str(), false);
    app.LoadCharData();
    if (appHooks().loadMacros) appHooks().loadMacros();

    // ToggleWarMode() sends these three values along with each war mode request.
    app.warExtra[0] = 4;
    app.warExtra[1] = app.warExtra[2] = 0;
    app.shardNames.clear();
    app.characterCount = 0;
    app.startCities.clear();
    app.ResetSpeechAllowance();
    g_appStarted = true;
}

void CApp::shutdown()
{
    ZQReport::debug("CApp::shutdown: begin.\n");
    if (!g_appStarted) return;
    CApp& app = theApp();
    app.shardNames.clear();
    // Goes over all kMaxCharacters slots, not just the first characterCount, so no name or
    // password stays in a slot beyond the count.
    for (int i = 0; i < kMaxCharacters; ++i) {
        app.characterNames[i].clear();
        app.characterPasswords[i].clear();
    }
    app.characterCount = 0;
    app.startCities.clear();
    if (appHooks().clearVisitedLinks) appHooks().clearVisitedLinks();
    g_appStarted = false;
}

std::string CApp::get_HDpath(const char* name)
{
    std::string path = joinFolder(FileManager::getHDPath(), name);
    // Only a missing install folder can make the path empty, since joining adds at least a slash
    // to any other folder.
    if (path.empty()) ZQReport::error("CApp::get_HDpath: currently no code support for this hardware version of the client.\n");
    return path;
}

// Without a second data folder there is no path in it (the file is then looked for elsewhere).
std::string CApp::get_CDpath(const char* name)
{
    std::string path = joinFolder(FileManager::getCDPath(), name);

    return path;
}

void CApp::LoadPlayerFile()
{
    // A missing hook is a build without a world and is merely logged; a hook that returns false
    // failed to make the player, which is reported as an error.
    if (!appHooks().createPlayer) {
        ZQReport::message("CApp::LoadPlayerFile: this build has no world model, so there is no player object.\n");
        return;
    }
    if (!appHooks().createPlayer())
        ZQReport::error("CApp::LoadPlayerFile: either pointer 'pPlayerObject' is not valid, or the data it points to "
                        "is not valid. the program may crash!\n");
}

void CApp::OutOfMemory()
{
    // The handler is removed first: if showing the box runs out of memory too, new throws instead
    // of entering this function again.
    std::set_new_handler(nullptr);
    if (config().FullScreen) SetWindowedMode();
    platform::messageBox("There is not enough memory to continue execution.  If you do not have virtual memory "
                         "enabled, this could be the problem. Otherwise, you may be low on disk space, or may need "
                         "to increase the amount of space allocated for virtual memory.",
                         "Out of memory", platform::MessageBoxIcon::Error);
    lifecycle::exitRunningHandlers(1);
}

void CApp::BeginTarget()
{
    m_targeting = true;
    if (windowHooks().setCursorType) windowHooks().setCursorType(19);
}

void CApp::CancelTarget()
{
    // Changes only the local state and the cursor. Nothing is sent to the server from here; Escape
    // in OnChar() goes through SendTargetCancel() instead.
    m_targeting = false;
    if (windowHooks().setCursorType) windowHooks().setCursorType(17);
}

void CApp::ToggleWarMode(int mode)
{
    // Asks the server for a mode, with -1 meaning the opposite of the player's present flag. The
    // flag itself is not touched here: warState remembers the request until SetWarMode() brings
    // the answer. With the flag clear, -1 becomes 1, warState is 1, and SetWarMode(1) later sets
    // it to -1.
    AppHooks& h = appHooks();
    if (h.playerIsGhost && h.playerIsGhost()) {
        // A ghost sends death choice 0 first, and the war mode request below still follows it.
        PacketStorage<kDeathChoiceLength> choice;
        BuildDeathChoice(choice, 0);
        sendToCurrentConnection(choice);
    }
    if (mode == -1) mode = (h.playerWarFlag && h.playerWarFlag()) ? 0 : 1;
    warState = mode;
    PacketStorage<kWarModeLength> request;
    BuildWarMode(request, static_cast<uint8_t>(mode), warExtra[0], warExtra[1], warExtra[2]);
    sendToCurrentConnection(request);
    if (h.clearHighlightedMobiles) h.clearHighlightedMobiles();
    if (h.dropGameViewHighlight) h.dropGameViewHighlight();
}

void CApp::SetWarMode(int mode)
{
    AppHooks& h = appHooks();
    // An answer with another mode leaves the request pending, yet the flag, status and paperdoll
    // below follow the server's mode either way.
    if (mode == warState) warState = -1;  // the server confirmed what was asked
    if (h.setPlayerWarFlag) h.setPlayerWarFlag(mode != 0);
    if (h.redrawPlayerStatus) h.redrawPlayerStatus();
    if (h.setPaperdollWarButton) h.setPaperdollWarButton(mode != 0);
}

void CApp::ResetWorld()
{
    AppHooks& h = appHooks();
    // The calls run in the order listed, so the player's pending moves are dropped before the
    // objects are deleted. The list holds pointers to the hooks, and one that is not set is
    // skipped.
    for (const AppHooks::Call* call : {&h.resetDrawOffsets, &h.clearPlayerPendingMoves, &h.deleteAllButPlayer,
                                       &h.resetMapWindow, &h.resetHoverState, &h.resetWalkState, &h.clearWeather})
        if (*call) (*call)();
}

void CApp::ClearScreenBuffer() { ClearBackBuffer(); }

void CApp::ClearScrolledBuffer()
{
    // The back buffer is treated as a ring of pixels whose play area starts at ringOffset(). In a
    // buffer of 8 x 4 (32 pixels) with offset 30 and a play width of 5, the first row clears
    // pixels 30-31 and then 0-2, and the next row starts at 38 % 32 = 6.
    ScreenSurfaces& s = screenSurfaces();
    if (!s.backBuffer || s.backBufferWidth <= 0 || s.backBufferHeight <= 0) return;
    PutWorldBack();  // the windows go first: the world is cleared, and beyond the play area it is back
    int gw = 640, gh = 480;
    if (appHooks().gameplaySize) appHooks().gameplaySize(gw, gh);
    const int64_t total = static_cast<int64_t>(s.backBufferWidth) * s.backBufferHeight;
    int64_t row = appHooks().ringOffset ? appHooks().ringOffset() : 0;
    // The remainder of a negative number is negative in C++, hence the second step: offset -3 with
    // 32 pixels becomes 29.
    row = ((row % total) + total) % total;
    // With the width held to the buffer's, a row wraps once at most and the part after the wrap
    // fits at the buffer's start.
    if (gw > s.backBufferWidth) gw = s.backBufferWidth;
    if (gh > s.backBufferHeight) gh = s.backBufferHeight;
    // A negative width would turn into a huge byte count in memset. A height of 0 or less needs no
    // test, as the loop then does not run.
    if (gw <= 0) return;
    for (int y = 0; y < gh; ++y) {
        // A row wraps at the buffer's end: at most two stretches.
        const int64_t first = std::min<int64_t>(gw, total - row);
        std::memset(s.backBuffer + row, 0, static_cast<size_t>(first) * sizeof(uint16_t));
        // The length is 0 when the row did not reach the end of the buffer.
        std::memset(s.backBuffer, 0, static_cast<size_t>(gw - first) * sizeof(uint16_t));
        row = (row + s.backBufferWidth) % total;
    }
}

void CApp::RedrawInput()
{
    if (config().FrameCounter && appHooks().redrawInput) appHooks().redrawInput();
}

void CApp::OnChar(int code)
{
    AppHooks& h = appHooks();
    constexpr int kEscape = 27, kTab = 9;
    // Escape does one thing at a time: an open prompt is answered empty, otherwise a running
    // target is cancelled, otherwise the key goes on to the focused gump below.
    if (code == kEscape) {
        if (h.promptOpen && h.promptOpen()) {
            if (h.answerPromptEmpty) h.answerPromptEmpty();
            return;
        }
        if (m_targeting) {
            SendTargetCancel();
            return;
        }
    }
    if (code >= -8 && code <= -1) {
        // Codes -1 to -8 are walking keys and index this table from 0 to 7: -1 gives direction 7,
        // -5 gives 2. They are used up here even when no walk hook is set.
        static const int kDirections[8] = {7, 0, 1, 6, 2, 5, 4, 3};
        if (h.walkKeyStep) h.walkKeyStep(kDirections[-code - 1]);
        return;
    }
    bool focused = h.hasFocusedGump && h.hasFocusedGump();
    // Tab and Escape never reach the input window; without a focused gump they are dropped.
    if (code == kTab || code == kEscape) {
        if (focused && h.focusedGumpChar) h.focusedGumpChar(code);
        return;
    }
    if (focused) {
        if (h.focusedGumpChar) h.focusedGumpChar(code);
    } else if (h.inputWindowChar) {
        h.inputWindowChar(code);
    }
}
