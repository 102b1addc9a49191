// DrawManager: the world drawing's shared state (view scroll, underground clip) and the small
// invalidation helpers of the draw list: dirty rectangles, the whole view, and the re-filing of
// every listed item of one graphic after its art or tile data changed.
#pragma once

#include "base/rect.h"

#include <cstdint>

class DrawManager {
public:
    // Logs the start and clears the underground clip.
    static void startup();

    // The view scroll: view coordinates are world pixels minus (scrollX, scrollY).
    static int32_t scrollX;
    static int32_t scrollY;
    // The underground clip: while on, land above clipHeight is hidden.
    static bool undergroundClip;
    static int32_t clipHeight;

    // A rectangle of the view (view coordinates) must be repainted; goes to the frame render
    // (worldHooks().dirtyRect; nothing without one).
    static void DirtyRect(const Rect& viewRect);
    // The whole view must be repainted (worldHooks().invalidateAll).
    static void InvalidateAll();

    // Dirties every listed land item whose land graphic, low 15 bits, equals id.
    static void InvalidateLandGraphic(int id);
    // Removes and re-adds every listed object that is not a mobile and whose displayed graphic is id.
    static void RefreshGraphic(int id);
};
