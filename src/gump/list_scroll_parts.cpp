/*
 * Builds the two child gumps a scrolling list needs, an arrow button and a draggable thumb, and
 * hands them out as plain CGump pointers. Neither part knows the list's contents. An arrow passes
 * its parent to a callback, while the thumb tells the parent its pixel offset and the length of
 * its travel. In the other direction, SetListThumbPosition moves the thumb to match an index
 * without notifying the parent.
 */
#include "gump/list_scroll_parts.h"

#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/gump.h"
#include "gump/gump_links.h"
#include "gump/gump_manager.h"
#include "window/mainwindow.h"

#include <algorithm>

namespace {

constexpr int kRepeatDelay = 5;  // updates between the press and the first repeat

void releaseCapture()
{
    if (gumpLinks().setCapture) gumpLinks().setCapture(nullptr);
}

void drawArt(const CGump& g, int32_t art, const Rect& rect)
{
    if (art <= 0) return;
    Rect s = g.screenRect();
    GumpDrawTarget t = CGumpManager::drawTarget();
    GumpArtDrawClipped(CopySpan, art, rect, s.left, s.top, t.pixels, t.width, t.height);
}

// A part of the gump art's size at (x, y) of its parent.
void placeOnArt(CGump& g, const char* name, int x, int y, int32_t art)
{
    g.debugName = name;
    g.x = g.normalX = x;
    g.y = g.normalY = y;
    g.artId = art;
    GumpArtGetSize(art, &g.width, &g.height);
    g.pitch = g.width;
}

class ListArrowGump : public CGump {
public:
    ListArrowGump(int px, int py, ListButtonKind k, ListButtonCallback cb, int32_t up, int32_t down, int32_t hover)
        : kind(k), callback(cb), downArt(down), hoverArt(hover)
    {
        placeOnArt(*this, "list arrow", px, py, up);
    }

    void Draw(const Rect& rect) override
    {
        if (!visible) return;
        if (!RectsIntersect(screenRect(), rect)) return;
        // The pressed picture wins over the hover one, and an arrow without hover art keeps its up
        // art under the mouse.
        if (currentFrame == 1) drawArt(*this, downArt, rect);
        else if (hovered && hoverArt > 0) drawArt(*this, hoverArt, rect);
        else drawArt(*this, artId, rect);
    }
    void OnLButtonDown(int, int) override
    {
        if (parent) parent->BringToFront(false);
        pressed = true;
        currentFrame = 1;
        if (kind == ListButtonKind::AutoRepeat) {
            countdown = kRepeatDelay;
            fire();
        }
    }
    void OnLButtonUp(int, int) override
    {
        pressed = false;
        currentFrame = 0;
        // The arrow is up and the capture released before a Push callback runs.
        releaseCapture();
        if (kind == ListButtonKind::Push) fire();
    }
    void OnMouseUpdate() override
    {
        if (kind != ListButtonKind::AutoRepeat || !pressed) return;
        // The press has already fired once. The next five updates only count down, the sixth
        // fires, and so does each later one while the button is held, as the countdown stays at 0.
        if (countdown > 0) --countdown;
        else fire();
    }
    void HandleMouseMove(int px, int py) override
    {
        hovered = true;
        CGump::HandleMouseMove(px, py);
    }
    void HandleMouseMoveAway() override { hovered = false; }
    void OnRButtonDown(int px, int py) override
    {
        // Adding the arrow's own position turns the point into the parent's coordinates.
        if (parent) parent->OnRButtonDown(px + x, py + y);
    }
    void OnRButtonUp(int px, int py) override
    {
        if (parent) parent->OnRButtonUp(px + x, py + y);
    }

private:
    void fire()
    {
        if (callback && parent) callback(parent);
    }

    ListButtonKind kind;
    ListButtonCallback callback;
    int32_t downArt;
    int32_t hoverArt;
    int countdown = 0;
    bool pressed = false;
    bool hovered = false;
};

class ListThumbGump : public CGump {
public:
    ListThumbGump(int px, int py, int trackEnd, int32_t art)
    {
        placeOnArt(*this, "list thumb", px, py, art);
        top = py;
        // Needs the height that placeOnArt has just set. A track shorter than the thumb gives
        // bottom equal to top, so the thumb can't move and the parent is told a range of 0.
        bottom = std::max(py, trackEnd - height);
    }

    bool IsPointInside(int px, int py) override { return px >= 0 && px < width && py >= 0 && py < height; }
    void Draw(const Rect& rect) override
    {
        if (visible && RectsIntersect(screenRect(), rect)) drawArt(*this, artId, rect);
    }
    void OnLButtonDown(int px, int py) override
    {
        dragging = true;
        dragAnchorX = px;
        dragAnchorY = py;
    }
    void OnMouseDrag(int, int py) override
    {
        if (!dragging) return;
        // The point is relative to the thumb, so the anchor stays fixed: with y 40, grabbed at 6
        // and now at 10, y becomes 44.
        y = std::clamp(y + py - dragAnchorY, top, bottom);
        if (parent) parent->OnThumbDrag(y - top, bottom - top, this);
    }
    void OnLButtonUp(int, int) override
    {
        dragging = false;
        releaseCapture();
        if (parent) parent->OnThumbRelease(y - top, bottom - top, this);
    }

    void place(int index, int count)
    {
        if (count < 1) {
            y = top;
            return;
        }
        // With top 20, bottom 100 and count 10, index 5 gives 20 + 5 * 81 / 10 = 60. Index 10
        // would give 101 and is held at 100. The product is 64-bit so that a large index can't
        // overflow it.
        int64_t at = top + static_cast<int64_t>(std::max(index, 0)) * (bottom - top + 1) / count;
        y = static_cast<int>(std::min<int64_t>(at, bottom));
    }

private:
    int top = 0;
    int bottom = 0;
    bool dragging = false;
};

}  // namespace

CGump* MakeListButton(int x, int y, ListButtonKind kind, ListButtonCallback callback, int32_t upArt, int32_t downArt,
                      int32_t hoverArt)
{
    return new ListArrowGump(x, y, kind, callback, upArt, downArt, hoverArt);
}

CGump* MakeListThumb(int x, int y, int trackEnd, int32_t art) { return new ListThumbGump(x, y, trackEnd, art); }

void SetListThumbPosition(CGump* thumb, int index, int count)
{
    // The cast is unchecked: the thumb must come from MakeListThumb. Null is ignored.
    if (thumb) static_cast<ListThumbGump*>(thumb)->place(index, count);
}
