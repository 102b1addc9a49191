// MouseManager: the mouse's side of the gumps (the capture, the button dispatch, the calls of every
// update to the gump under the mouse and the one holding it, the pop-up help of world objects) and
// the software cursor (the 46-entry cursor table with hot spots from the static art, the choice of
// the cursor kind by view direction, walk radius, war mode and busy state, the cursor handed to the
// system as its colour cursor, or drawn into each presented frame where the system has none). The
// cursor timer's thread may call the position and type operations.
#pragma once

#include "gfx/pixels.h"

#include <cstdint>
#include <functional>

class CGump;
class CObj;
struct WindowHooks;

constexpr int kCursorCount = 46;        // indexes 0-22 war, 23-45 peace
constexpr int kPeaceCursorOffset = 23;  // index = kind in war mode, kind + 23 in peace mode
constexpr int32_t kFirstCursorArt = 24659;
constexpr int32_t kLastCursorArt = 24697;
constexpr int kCursorArtCount = kLastCursorArt - kFirstCursorArt + 1;
constexpr uint16_t kHotSpotMarker = 992;  // pure green marks the hot spot in row 0 and column 0

// Cursor kinds (SetCursorType): 0 automatic, 0-7 a direction outside and 8-15 inside the walk
// radius, and these.
namespace cursorkind {
constexpr int Automatic = 0;
constexpr int Pointer = 17;
constexpr int Target = 19;
constexpr int Busy = 20;
}  // namespace cursorkind

// One entry of the cursor table: its art range (only the first art is shown; the range serves the
// hot-spot and size scan), the hot spot found in it and the largest size over it.
struct CursorEntry {
    int32_t firstArt = -1;
    int32_t lastArt = -1;
    uint16_t hotX = 0;  // 16 bits: a marker beyond column or row 255 keeps its place
    uint16_t hotY = 0;
    bool hotFound = false;
    int maxWidth = 0;
    int maxHeight = 0;
};

// The pop-up help's states (UpdateHelpHovering).
namespace helpstate {
constexpr int Idle = 0;
constexpr int Hovering = 1;
constexpr int Request = 2;
constexpr int Waiting = 3;
constexpr int Shown = 4;
}  // namespace helpstate

class MouseManager {
public:
    static constexpr int kWalkRadiusLimit = 409600;  // 9 dx^2 + 16 dy^2 at most this: inside

    // Clears the state (no cursor chosen, no capture, not busy), requests the automatic kind, marks
    // the cursor dirty and fills the cursor table.
    static void startup();
    // Frees the cursor pictures and the save buffer.
    static void shutdown();
    // Finds every entry's hot spot and size in the static art and makes the 39 cursor pictures
    // (tinted in war mode by CombatHueColor, 5-6-5 with Use565). Once, after the data cache.
    static void LoadCursors();

    // The gump that holds the mouse, or null. A gump that fails its check is dropped (reported).
    static void SetCapture(CGump* gump);
    static CGump* capture();
    static void ReleaseCaptureIf(CGump* gump);

    // Requests a cursor kind (0 automatic). Outside the game every kind shows the pointer; the busy
    // kind wins while the busy count is above 0 (asking for it raises the count to 1).
    static void SetCursorType(int type);
    static void PushBusy();
    static void PopBusy();
    static int busyCount();
    static int GetCursorType();
    static bool IsCursorDirty();
    // Switches the software cursor's drawing (off while a movie plays).
    static void EnableCursor(bool on);

    // The mouse position the rest of the client sees: the cursor's hot spot, in client coordinates.
    static void GetMousePos(int& x, int& y);
    // Stores the mouse position and chooses the cursor for it.
    static void SetMousePos(int x, int y);
    // The current cursor picture's size.
    static void GetCursorSize(int& width, int& height);
    // The direction 0-7 from the game view's centre to the mouse; -1 outside the game view unless
    // forced.
    static int GetMouseDirection(bool force);
    static bool IsWithinWalkRadius();
    // The map position of the land tile drawn under a screen point; false (and -1, -1) for none.
    static bool GetTileUnderMouse(int x, int y, int& mapX, int& mapY);

    // Watchers of presses: each is told of every left or right press before its gump (the capture,
    // or the gump under the mouse) gets it, with that gump (null: none), so that a pop-up can close
    // on a press outside it. A watcher may delete gumps other than that one. The number ends it.
    using PressWatcher = std::function<void(CGump* target)>;
    static int WatchPresses(PressWatcher watcher);
    static void UnwatchPresses(int id);

    // The window's mouse messages, in client coordinates.
    static void OnLButtonDown(int x, int y);
    static void OnLButtonUp(int x, int y);
    static void OnRButtonDown(int x, int y);
    static void OnRButtonUp(int x, int y);
    // Once per frame step: the pop-up help, then the drag of the capture, the gump under the mouse
    // (move, move away, update) and the capture's update.
    static void Update();
    static void UpdateHelpHovering();
    // Chooses the cursor index from the requested kind, the mouse's direction and distance from the
    // game view's centre and the war mode (as the main thread last published them).
    static void UpdateCursorType();

    // The cursor timer's immediate redraw. The screen is only ever written by the main thread's
    // frames, so this draws nothing: the timer keeps the position and the kind current and the next
    // presented frame shows them.
    static void SaveUnderCursor(bool takeDisplayLock);
    // Draws the cursor into the back buffer before PresentFrame copies it, and takes it out again
    // afterwards (both under the display lock, which PresentFrame holds).
    // While the system shows the cursor as its colour cursor (made from the same picture and hot
    // spot, so it follows the mouse at the display's rate), nothing is drawn into frames.
    static void DrawCursor();
    static void RestoreUnderCursor();
    // Hands the current cursor picture to the system as its colour cursor when the kind or the
    // picture changed since the last one (main thread: the frame step and each present). When the
    // system refuses it, the cursor drawn into frames stands in. Drawing off (a movie) takes it away.
    static void SyncHardwareCursor();
    static bool HardwareCursorShown();

    // The walking state beside the mouse's, and the hover state of the pop-up help (the world was
    // reset).
    static void ResetWalkState();
    static void ResetHoverState();
    // A world object goes: the pop-up help forgets it.
    static void ForgetObject(const CObj* object);

    // Fills the window's mouse and cursor hooks with these operations.
    static void installWindowHooks(WindowHooks& hooks);

    // For tests and tools.
    static int currentCursorIndex();
    static const CursorEntry& cursorEntry(int index);
    // The picture of a cursor art (24659-24697), or null.
    static const GumpBitmap* cursorPicture(int32_t art);
    static int helpState();
    static CObj* hoverObject();
    // The rectangle the cursor was last drawn at (screen coordinates; empty before the first).
    static void lastCursorRect(int& left, int& top, int& right, int& bottom);
};

// The direction 0-7 of a point (dx, dy) from a centre, screen y growing downwards: 0 straight up,
// clockwise.
int MouseDirectionFromDelta(int dx, int dy);
// The cursor index for a kind: 0-45, or -1 when the kind has none.
int CursorIndexForKind(int kind, bool peace);
