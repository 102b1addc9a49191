// The main window: its creation and procedure (every message it handles, the keys and commands,
// accelerator table 142), the cursor timer with the busy lock and the display lock, the switch
// between windowed and full-screen display, the frame presentation, the intro glue and the small
// window helpers other subsystems call.
#pragma once

#include "base/busy_lock.h"  // the busy lock (lock A) that the cursor timer shares with music and sound

#include "platform/events.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// Command ids of the window (WM_COMMAND).
namespace cmd {
constexpr uint32_t Close = 40001;
constexpr uint32_t OpenHelpMenu = 40004;  // opens gump 5000 in the game
constexpr uint32_t ToggleDisplay = 40043;
constexpr uint32_t Music = 40073;
constexpr uint32_t Sound = 40074;
constexpr uint32_t ToggleFullScreen = 40089;
constexpr uint32_t Undo = 40114;  // Ctrl+Z: no handling of its own
constexpr uint32_t WarMode = 40115;
constexpr uint32_t TextCommand67 = 40116;
constexpr uint32_t AltZ = 40117;  // Alt+Z: no handling of its own
constexpr uint32_t OpenGump5010 = 40120;
constexpr uint32_t ObscenityFilter = 40124;
constexpr uint32_t OpenHelpMenu2 = 40125;  // as 40004
constexpr uint32_t HelpRequest = 40140;
constexpr uint32_t Footsteps = 40143;
}  // namespace cmd

struct MainWindowState {
    bool created = false;
    bool ntFamily = true;        // this platform behaves as the NT family: characters arrive as UTF-16
    bool unicodeWindow = false;  // the window takes UTF-16 characters (UnicodeSpeech at creation)
    bool handleKnown = false;    // the first size message has been seen

    // View offsets used by PresentFrame (never negative), and the play size saved on entering full
    // screen, restored on leaving it. The play size itself is the screen size (screenSurfaces()).
    int viewOffsetX = 0;
    int viewOffsetY = 0;
    int savedWindowedWidth = 640;
    int savedWindowedHeight = 480;

    bool fullScreen = false;               // set while the display is in its full-screen mode
    std::atomic<bool> displaySwitch{false};  // a display switch is in progress
    std::atomic<bool> moviePlaying{false};
    bool systemCursorShown = true;
    bool quitRequested = false;

    std::atomic<uint32_t> timerId{0};  // the cursor timer's id (0: none)

    // The key last captured by the options window's key entry: its virtual key and key data.
    uint32_t lastKeyPressed = 0;
    int64_t lastKeyData = 0;

    bool acceleratorsLoaded = false;
    // Menu check marks of commands 40073 (music), 40074 (sound), 40124 (obscenity filter).
    bool musicChecked = false;
    bool soundChecked = false;
    bool obscenityChecked = false;

    // The size the window was last asked to take to honour the size rules (0: none pending).
    int requestedWidth = 0;
    int requestedHeight = 0;
};

MainWindowState& mainWindowState();

// Creates and shows the main window; sends 40089 when FullScreen is on. False when no window
// could be made (after the reports).
bool CreateMainWindow();
// The window procedure: handles one message and returns its result.
int64_t MainWindowProc(const platform::Event& event);
// Accelerator table 142: a key that matches sends its command to the window procedure at once;
// true when it did. The table is used once loaded (start-up step 47).
bool TranslateAccelerator(const platform::Event& event);
void LoadAcceleratorTable();

// The display lock (lock B): the software cursor, PresentFrame, the display switches, the timer kill.
std::recursive_mutex& DisplayLock();

// The cursor timer: 25 ms, periodic, user value 1.
void StartCursorTimer();
// Stops the timer (and waits for a tick in progress) before taking the display lock to forget it.
void KillCursorTimer();
void CursorTimerCallback(uint32_t timerId, uint32_t userValue);
// Runs one tick of the cursor timer on this thread (the headless backend has no timer thread).
void TickCursorTimer();
bool CursorTimerRunning();

void SetFullScreen();
void SetWindowedMode();
void LeaveFullScreen();
void SetFullScreenMode(bool on);
void ToggleDisplayMode();

void PresentFrame();
// Shows or hides the system cursor over the play area: hidden while a cursor drawn into frames
// stands in for it, shown while the system draws the game's cursor as its colour cursor.
void UpdateSystemCursor();

void SetMainWindowTitle(const char* text);
void SetMainWindowRect(int x, int y, int width, int height);
void GetMainWindowPos(int* x, int* y);
// An OK box; with `fatal` non-null the process then ends through the exit handlers with code 1.
void ShowMessageBox(const char* text, const char* caption, const void* fatal);
void RestoreCursorType(int kind);
void PasteClipboard();
int OpenURL(const char* url);

void PlayIntroVideo();
void PlayIntroFilm();
int IntroMessagePump();

// The play area rules of the size messages, as pure functions of the wanted client size.
void AdjustClientSize(int& width, int& height);  // the window-position rule (limits, multiples of 4)
void PlaySizeForClient(int width, int height, int& playWidth, int& playHeight);

// Start-up and after-loop steps of the window.
void ClearWinAppState();        // clears the timer id and the display-switch flag
void ShowAppStartingCursor();   // shows the application-starting cursor, keeping the one before
void RestoreSavedCursor();      // puts back the cursor kept by ShowAppStartingCursor
void SetMenuCheckMarks();       // 40124, 40073, 40074 from the current states
bool IsMenuChecked(uint32_t command);

// The window's process-wide state as at the program's start: the cursor timer stopped, the state
// above and the screen's surfaces (the back buffer freed). For a process that makes the main
// window more than once (tests).
void ResetMainWindowState();
