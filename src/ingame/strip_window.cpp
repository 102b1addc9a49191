/*
 * Draws, hit-tests and resizes windows that keep their full picture in frame 0 and their minimised
 * one in frame 1. Both draw routines blit the current picture through one helper and then walk the
 * children, and both hit tests share one bounds and pixel check. The resize replaces frame 0, so
 * its caller has to render the contents again afterwards.
 */
#include "ingame/strip_window.h"

#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"

#include <algorithm>
#include <optional>

namespace {
const GumpBitmap* currentPicture(const CGump& g) { return g.framePicture(g.minimized ? 1 : 0); }

// The current picture at the window's screen place, the part inside rect; that part, or nothing
// when nothing is drawn.
std::optional<Rect> blitCurrentPicture(const CGump& g, const Rect& rect)
{
    const GumpBitmap* picture = currentPicture(g);
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!picture || !t.pixels) return std::nullopt;
    int sx = 0, sy = 0;
    g.GumpToScreenCoords(sx, sy);
    Rect screen{sx, sy, sx + picture->width, sy + picture->height};
    if (!RectsIntersect(screen, rect)) return std::nullopt;
    Rect part;
    CGump::IntersectRects(screen, rect, part);
    BitmapBlitClipped(CopySpan, picture->pixels(), part, picture->width, picture->height, screen.left, screen.top,
                      t.pixels, t.width, t.height);
    return part;
}

bool insidePicture(const GumpBitmap* picture, int x, int y, bool pixelTest)
{
    // The bounds come first, so the pixel index y * width + x stays inside the picture. A pixel of
    // 0 counts as transparent.
    return picture && x >= 0 && y >= 0 && x < picture->width && y < picture->height &&
           (!pixelTest || picture->pixels()[static_cast<size_t>(y) * picture->width + x] != 0);
}
}  // namespace

void DrawStripWindow(CGump& g, const Rect& rect)
{
    if (!g.visible) return;
    // The returned part is not used: the children get the whole rect, even when the picture is
    // missing or outside it.
    blitCurrentPicture(g, rect);
    if (g.minimized) return;
    for (CGump* c = g.lastChild; c; c = c->prev) c->Draw(rect);
}

void DrawCurrentPicture(CGump& g, const Rect& rect, ShownChild shown)
{
    const std::optional<Rect> part = blitCurrentPicture(g, rect);
    if (!part) return;
    GumpCursor children(g.lastChild, GumpCursor::Direction::Up);
    while (CGump* child = children.take())
        if (shown(g, *child)) child->Draw(*part);
}

bool CurrentPictureHit(const CGump& g, int x, int y) { return insidePicture(currentPicture(g), x, y, true); }

bool StripWindowHit(CGump& g, int x, int y, bool pixelTest)
{
    if (insidePicture(currentPicture(g), x, y, pixelTest)) return true;
    if (g.minimized) return false;
    for (CGump* c = g.firstChild; c; c = c->next)
        if (c->visible && c->IsPointInside(x - c->x, y - c->y)) return true;
    return false;
}

void MoveThumbTrack(CThumbGump* t, int dx, int dTrackEnd)
{
    if (!t) return;
    t->x += dx;
    t->minX += dx;
    t->maxX += dx;
    // The end may not rise above minY, because std::clamp below needs minY <= maxY. A track shrunk
    // too far therefore holds the thumb at minY.
    t->maxY = std::max(t->minY, t->maxY + dTrackEnd);
    t->y = std::clamp(t->y, t->minY, t->maxY);
}

void ResizeStripWindow(CGump& g, int w, int h, bool roundWidth, CThumbGump* slider, bool sliderFollowsWidth)
{
    constexpr int kMaxSide = 4096;
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    if (roundWidth) w = (w + 7) & ~7;
    const int dw = w - g.width, dh = h - g.height;
    for (CGump* c = g.firstChild; c; c = c->next) {
        if (c == slider) {
            MoveThumbTrack(slider, sliderFollowsWidth ? dw : 0, dh);
            continue;
        }
        // g.width and g.height still hold the old size here and are replaced only after the loop.
        // Going from width 280 to 288, a child at x 256 moves to 264 and one at 137 stays.
        if (c->x > g.width / 2) c->x += dw;
        if (c->y > g.height / 2) c->y += dh;
    }
    g.width = w;
    g.height = h;
    g.pitch = (w + 7) & ~7;
    FreeGumpBitmap(g.frames[0].picture, "frame pBMP");
    g.frames[0].picture = NewGumpBitmap(g.pitch, g.height, "frame pBMP");
}

int IndexFromThumb(int position, int range, int count)
{
    if (count <= 0 || range <= 0) return 0;
    // The product is taken in 64 bits so that it cannot overflow. Position 50 of 200 with 30
    // entries gives 7; position 200 gives 30, which the next line cuts to 29.
    const int64_t i = static_cast<int64_t>(std::clamp(position, 0, range)) * count / range;
    return static_cast<int>(std::min<int64_t>(i, count - 1));
}
