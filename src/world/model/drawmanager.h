// DrawManager: the frame render of the game view. The back buffer is a ring that view scrolling
// moves instead of copying; every change reports the view rectangle it touched (DirtyRect) into a
// disjoint dirty list; once per frame DrawDirtyRects repaints those rectangles (the world pass over
// the draw list, then the light pass) and hands them to the gump pass as the present list. Also the
// view scroll, the roof and underground cut-offs, and the re-filing helpers of the draw list.
#pragma once

#include "base/rect.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Reports a view rectangle as changed (the frame render's own list). A null rectangle is an error
// report. Ignored while the whole view is already dirty this frame or the death fade runs.
void DirtyRect(const Rect* r);
// Adds a rectangle that lies inside the view and does not cross the ring's wrap point to the
// disjoint list: only its parts outside the listed rectangles are added. A full list turns into a
// whole-view invalidation.
void DirtyRect_Internal(const Rect* q);

class DrawManager {
public:
    static constexpr int kDirtyCapacity = 1024;
    static constexpr int kDirtyLimit = 256;       // the usable limit
    static constexpr int kPreviewDirtyLimit = 1024;  // while the placement preview's objects go
    static constexpr int kNoRoof = 127;

    // Logs the start, clears the underground clip, the roof state, the ring offset and the lists.
    static void startup();

    // The view scroll: the world pixel shown at view (0, 0); view = world - scroll.
    static int32_t scrollX;
    static int32_t scrollY;
    // The underground clip: while on, land above clipHeight (and what stands at or above it) is
    // hidden. The map's area refresh decides it.
    static bool undergroundClip;
    static int32_t clipHeight;
    // The roof: objects at or above roofZ are hidden (127: no roof); rawRoofZ is the value found
    // before the floor at player z + 16.
    static int32_t roofZ;
    static int32_t rawRoofZ;
    // True when the last roof update found a roof (roof-flagged objects are then hidden).
    static bool RoofFound() { return rawRoofZ != kNoRoof; }
    // Raised while UpdateRoof has the foliage objects recompute whether they hide the player.
    static bool foliageRecompute;
    // The ring index of view pixel (0, 0) in the back buffer.
    static int32_t ringOffset;

    // The game view: the gameplay size, within the back buffer.
    static int viewWidth();
    static int viewHeight();

    // Reports a rectangle of the view as changed: to worldHooks().dirtyRect when a stand-in is set
    // there (the draw list's own tests), else to the frame render's list.
    static void DirtyRect(const Rect& viewRect);
    // The whole view becomes dirty and black, once per frame (or the stand-in of
    // worldHooks().invalidateAll).
    static void InvalidateAll();
    // As InvalidateAll, even when the whole view was dirtied already this frame.
    static void ResetView();
    // Moves the view content by (dx, dy) pixels (positive: right and down) by moving the ring's
    // start, clears the strips that come into view and dirties only them. Callers keep |dx| below
    // the view width and |dy| below half its height (InvalidateAll otherwise).
    static void ScrollView(int dx, int dy);
    // The frame render: repaints every dirty rectangle, hands the list on as the present list and
    // empties it.
    static void DrawDirtyRects();
    // The world pass of one rectangle (view coordinates) into the back buffer, black first.
    static void DrawWorldRect(const Rect& r);

    // The rectangles the last DrawDirtyRects painted, for the gump pass to draw over and present.
    static std::span<const Rect> PresentList();
    // The dirty list as it stands (tests, the inspector).
    static std::span<const Rect> DirtyList();
    // True while the whole view is dirty this frame.
    static bool AllInvalid();
    // Clears the all-invalid flag (the display code does before it remakes the back buffer).
    static void ClearAllInvalid();
    // Raised while the placement preview's objects are deleted, when the list may hold 1024.
    static void SetPreviewDeletion(bool on);

    // Steps every animating mobile whose delay has run out, then every graphical effect; once per
    // presented frame (mobileanim.cpp).
    static void UpdateAnimations();

    // Recomputes roofZ after the player moved; a change redraws everything.
    static void UpdateRoof();
    // A thing that is not a mobile came into the world or left it (an item, a multi's pieces, a
    // static): the roof over the player may have changed while the player stood still. The next
    // frame render runs UpdateRoof before it paints (UpdateRoof itself clears the mark).
    static void RoofMayHaveChanged() { roofStale = true; }
    static bool roofStale;
    static int RoofFloodFill(int lowest, int x, int y, int z);

    // Sets the scroll so that the ground point of (x, y, z) stands at the view centre, as the
    // player's draw-height update does for a player at rest.
    static void CentreOn(int x, int y, int z);

    // The view pixel (x, y) of the back buffer (0 when there is none or it lies outside the view).
    static uint16_t ViewPixel(int x, int y);

    // Dirties every listed land item whose land graphic, low 15 bits, equals id.
    static void InvalidateLandGraphic(int id);
    // Removes and re-adds every listed object that is not a mobile and whose displayed graphic is id.
    static void RefreshGraphic(int id);

    // Draws the world the windows no longer hide: what the frame render left out under opaque
    // windows and no window covers now (the gump pass runs it before it draws the windows).
    static void ShowUncoveredWorld();
    // Draws all the world the frame render left out under windows (for whatever reads or darkens
    // the bare world).
    static void ShowHiddenWorld();

private:
    // The world pass of n disjoint rectangles in one walk of the draw list; each rectangle lies on
    // one side of the ring's wrap.
    static void drawWorldRects(const Rect* rects, int n, bool clear);
    static void drawWorldRect(const Rect& r, bool clear) { drawWorldRects(&r, 1, clear); }
};
