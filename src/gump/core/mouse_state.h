// The mouse manager's process-wide state, shared by its dispatch (mouse.cpp) and its cursors
// (cursors.cpp). Nothing outside those two files includes it.
#pragma once

#include "gump/core/mouse.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace mousestate {

// What the cursor choice needs of the main thread's state (the game view and the war mode), as the
// main thread last published it under the type lock: the timer thread reads this copy, never the
// live state.
struct CursorView {
    int left = 0;
    int top = 0;
    int width = 640;
    int height = 480;
    bool peace = true;
};

struct State {
    // Locks, always taken in this order (after the display lock when that is held too).
    std::mutex positionLock;
    std::mutex typeLock;
    std::mutex imageLock;

    // Position lock: the mouse point (the hot spot) in client coordinates.
    int mouseX = 0;
    int mouseY = 0;

    // Type lock: the current index and the published view.
    int currentIndex = -1;
    CursorView view;
    std::array<CursorEntry, kCursorCount> table{};

    // Image lock: the art shown and its picture's size.
    int32_t currentImage = -1;
    int imageWidth = 0;
    int imageHeight = 0;

    std::atomic<int> requestedType{0};
    std::atomic<bool> dirty{false};
    std::atomic<bool> drawingEnabled{true};

    // Main thread only.
    int busy = 0;
    CGump* capture = nullptr;
    // The gump a left (0) or right (1) press made the capture, while that button is down: its
    // release lets the capture go if that gump still holds it. Cleared when the gump dies.
    std::array<CGump*, 2> takenByPress{};
    std::array<GumpBitmap*, kCursorArtCount> pictures{};
    std::vector<uint16_t> saved;  // the back-buffer pixels under the drawn cursor
    int saveWidth = 4;
    int saveHeight = 4;
    bool backgroundSaved = false;
    int savedLeft = 0, savedTop = 0, savedRight = 0, savedBottom = 0;
    int lastLeft = 0, lastTop = 0, lastRight = 0, lastBottom = 0;
    // The system's colour cursor made from the current picture: the index it was made for (-1:
    // none tried since the pictures or the drawing changed) and whether the system took it.
    int hardwareIndex = -1;
    bool hardwareShown = false;

    // The pop-up help.
    int helpState = 0;
    CObj* hoverObject = nullptr;
    uint32_t helpTick = 0;
    int helpLastX = -1;
    int helpLastY = -1;
    // What the open help covered at the pointer in the last update (the top-level window beneath it
    // there, or null for the world) and where the pointer was then. Only compared, never followed:
    // either gump may be gone.
    const CGump* helpSeen = nullptr;  // the help gump these were taken for
    const CGump* helpBeneath = nullptr;
    int helpBeneathX = -1;
    int helpBeneathY = -1;
};

State& state();

// Publishes the main thread's game view and war mode for the cursor choice (main thread only).
void publishView();
// Stores the mouse point under the position lock.
void storePoint(int x, int y);
// Takes the point of the last mouse event the window took when it differs from the stored one
// (main thread); false when it did not.
bool syncPoint();

}  // namespace mousestate
