/*
 * Keeps the tree of windows and controls and does their shared work: linking, hit testing,
 * drawing, moving, raising and deleting. Top-level gumps hang in the list held by CGumpManager and
 * children in the list of their parent, both ordered from topmost to bottom-most. Hit testing
 * walks such a list from the top and stops at the first hit, while drawing walks it from the
 * bottom so that upper gumps paint over lower ones. Positions are relative to the parent, so both
 * first turn them into screen coordinates by summing up the parent chain. Work that belongs to
 * particular kinds of gump goes through the hooks of gumpLinks(), which are tested for null before
 * use. The constructor does not link a gump, but the destructor unlinks it and takes its children
 * with it.
 */
#include "gump/core/gump.h"

#include "base/frame_load.h"
#include "base/report.h"
#include "gfx/gump_art.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kMinVisible = 50;  // pixels of a dragged gump kept on screen on each axis
constexpr int kStatusDockMargin = 51;

// GetMem returns raw memory, so the entries are constructed in place; this is what makes each
// picture null until a class fills it in. A count of zero or less gives no table, and framePicture
// answers null for that case.
GumpFrame* newFrameTable(int count, const char* tag)
{
    if (count <= 0) return nullptr;
    auto* table = static_cast<GumpFrame*>(MemoryManager::GetMem(static_cast<long>(sizeof(GumpFrame) * static_cast<size_t>(count)), tag));
    for (int i = 0; i < count; ++i) new (table + i) GumpFrame{};
    return table;
}

int screenWidth() { return screenSurfaces().width; }
int screenHeight() { return screenSurfaces().height; }

}  // namespace

CGump::CGump() = default;

// The pitch calculation rounds up to whole groups of 8 pixels: width 50 gives (50 + 7) & ~7 = 56,
// and width 48 stays 48. A negative frame count is stored as 0, so the loops over the frames need
// no check of their own.
CGump::CGump(int px, int py, CGump*, CObj* ownerObject, int count, int w, int h)
    : frameCount(count > 0 ? count : 0), pitch((w + 7) & ~7), width(w), height(h), x(px), y(py), owner(ownerObject),
      normalX(px), normalY(py), minimizedX(px), minimizedY(py)
{
    frames = newFrameTable(frameCount, "framedata in CGump::CGump()");
    const GumpLinks& links = gumpLinks();
    // Any artId of 0 or more makes IsPointInside test the gump art in place of the frame picture;
    // -1 selects the frame.
    artId = (ownerObject && links.isPlayer && links.isPlayer(ownerObject)) ? 0 : -1;
}

// The order matters: outside references are dropped first, while the links are still intact, then
// the children go, then the gump leaves its list, and its frames are freed last.
CGump::~CGump()
{
    // Type queries from here on answer as a plain gump: the derived parts are gone.
    const GumpLinks& links = gumpLinks();
    if (slotX != 0) {
        if (links.freeMinimizedSlot) links.freeMinimizedSlot(this);
        slotX = slotY = 0;
    }
    // Walking cursors must step off this gump while its next and prev still lead somewhere; after
    // the unlinking below they would be null.
    GumpCursor::gumpDying(this);
    if (links.releaseCaptureIf) links.releaseCaptureIf(this);
    CGumpManager::forgetGump(this);  // mouse-over, focus, modal, tooltip and the single gumps
    if (links.forgetHiddenGump) {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g != this && g->IsWaitingGump()) links.forgetHiddenGump(g, this);
    }
    if (owner && links.ownerGumpDestroyed) links.ownerGumpDestroyed(owner, this);

    // Children go while the quitting flag is set, so that a focus among them is dropped unsaved.
    MainWindowState& window = mainWindowState();
    // The old value is kept because deletions nest: a child's destructor sets the flag again for
    // its own children and must put back true, not false.
    bool wasQuitting = window.quitRequested;
    window.quitRequested = true;
    {
        // Each child's destructor unlinks it from firstChild and lastChild of this gump, so the
        // list empties as the loop runs. A cursor is used because child->next cannot be read once
        // the child is deleted.
        GumpCursor children(firstChild);
        while (CGump* child = children.take()) delete child;
    }
    window.quitRequested = wasQuitting;

    if (parent) {
        if (parent->firstChild == this) parent->firstChild = next;
        if (parent->lastChild == this) parent->lastChild = prev;
    } else {
        // A gump that was never linked matches neither end and has no neighbours, so the manager's
        // list stays as it is.
        if (CGumpManager::head() == this) CGumpManager::setHead(next);
        if (CGumpManager::tail() == this) CGumpManager::setTail(prev);
    }
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    next = prev = parent = nullptr;

    if (frames) {
        for (int i = 0; i < frameCount; ++i) FreeGumpBitmap(frames[i].picture, "frame pBMP");
        MemoryManager::FreeMem(frames, "framedata");
        frames = nullptr;
    }
}

GumpBitmap* CGump::framePicture(int index) const
{
    if (!frames || index < 0 || index >= frameCount) return nullptr;
    return frames[index].picture;
}

Rect CGump::screenRect() const
{
    int sx = 0, sy = 0;
    GumpToScreenCoords(sx, sy);
    return Rect{sx, sy, sx + width, sy + height};
}

namespace {
// The sum of x, y over the gump and its ancestors, plus the game view's offset when any of them is
// game-area relative. A link that fails its check ends the walk with the failure reported: the sum
// so far is used.
void screenOffset(const CGump* gump, int& dx, int& dy, const char* failure)
{
    dx = dy = 0;
    bool relative = false;
    for (const CGump* g = gump; g; g = g->parent) {
        if (!ZQ_VALIDATE(g)) {
            ZQReport::error("%s", failure);
            break;
        }
        // A child at (10, 20) in a top-level gump at (100, 50) adds up to (110, 70).
        dx += g->x;
        dy += g->y;
        relative = relative || g->IsGameAreaRelative();
    }
    // The view offset is added once, however many gumps on the chain are relative to the game
    // area.
    if (relative) {
        int vx = 0, vy = 0;
        CGumpManager::GameViewOffset(vx, vy);
        dx += vx;
        dy += vy;
    }
}
}  // namespace

void CGump::GumpToScreenCoords(int& px, int& py) const
{
    int dx, dy;
    screenOffset(this, dx, dy,
                 "CGump::GumpToScreenCoords: either pointer 'pGump' is not valid, or the data it points to is not "
                 "valid. breaking out of loop.\n");
    px += dx;
    py += dy;
}

void CGump::ScreenToGumpCoords(int& px, int& py) const
{
    int dx, dy;
    screenOffset(this, dx, dy,
                 "CGump::ScreenToGumpCoords: either pointer 'pGump' is not valid, or the data it points to is not "
                 "valid. breaking out of loop.\n");
    px -= dx;
    py -= dy;
}

// The point is in the gump's own coordinates. With gump art, the size of the art sets the bounds
// and the gump's width, height and frames are ignored.
bool CGump::IsPointInside(int px, int py)
{
    if (artId >= 0) {
        int w = 0, h = 0;
        GumpArtGetSize(artId, &w, &h);
        return px >= 0 && px < w && py >= 0 && py < h && GumpArtHitTest(artId, px, py) != 0;
    }
    if (px < 0 || px >= width || py < 0 || py >= height) return false;
    const GumpBitmap* picture = framePicture(currentFrame);
    if (!picture) return false;  // an empty frame is hit nowhere
    // Without a colour key a 0 pixel is drawn like any other, so the whole rectangle counts as a
    // hit.
    if (!HasColorKey()) return true;
    // Rows are `pitch` pixels apart; a point the picture does not hold is not hit.
    int64_t index = static_cast<int64_t>(py) * pitch + px;
    // With pitch 56 the point (3, 2) has index 2 * 56 + 3 = 115. A px at or past the pitch would
    // read a pixel of the following row, so it is refused. The index is 64 bits wide so that the
    // product cannot overflow.
    if (pitch <= 0 || px >= pitch || index >= static_cast<int64_t>(picture->width) * picture->height) return false;
    return picture->pixels()[index] != 0;
}

// The gump itself is tested first, so a part of a child that sticks out of its parent's hit area
// is not found. The point is then held in screen coordinates and converted afresh for each child.
// If no child is hit, the answer is this gump.
CGump* CGump::GetGumpAt(int px, int py, CGump* skip)
{
    if (!IsPointInside(px, py)) return nullptr;
    GumpToScreenCoords(px, py);
    const GumpLinks& links = gumpLinks();
    for (CGump* child = firstChild; child; child = child->next) {
        if (!ZQ_VALIDATE(child)) {
            ZQReport::error("CGump::GetGumpAt: either pointer 'pGump' is not valid, or the data it points to is not "
                            "valid. returning FALSE.\n");
            return nullptr;
        }
        if (!child->visible) continue;
        if (child->IsButtonGump()) {
            int state = links.buttonState ? links.buttonState(child) : 0;
            if (state != minimized) continue;  // buttons of the minimised look only while minimised
        }
        // With this gump on page 1, a child of page 2 is passed over and a child of page 0 is
        // tested.
        if (child->page != 0 && child->page != page) continue;
        if (child == skip) continue;
        int cx = px, cy = py;
        child->ScreenToGumpCoords(cx, cy);
        // The topmost child hit settles the search, and lower siblings are not tried. The skip
        // gump is not passed down, so it filters direct children only.
        if (child->IsPointInside(cx, cy)) return child->GetGumpAt(cx, cy, nullptr);
    }
    return this;
}

// The area is cut to the screen before it is compared with rect, so a gump wholly off screen saves
// nothing and leaves savedUnder unchanged.
void CGump::SaveUnder(const Rect& rect)
{
    if (!visible) return;
    Rect g = screenRect();
    g.left = std::max(g.left, 0);
    g.top = std::max(g.top, 0);
    g.right = std::min(g.right, screenWidth());
    g.bottom = std::min(g.bottom, screenHeight());
    if (!RectsIntersect(g, rect) || g.empty()) return;
    Rect part;
    IntersectRects(g, rect, part);
    savedUnder = 1;
    CGumpManager::SaveArea(part);
}

void CGump::Draw(const Rect& rect)
{
    Rect g = screenRect();
    if (!visible) return;
    GumpDrawTarget t = CGumpManager::drawTarget();
    SkipDrawHandler::SetTarget(t.pixels, t.width);
    const GumpBitmap* picture = framePicture(currentFrame);
    if (picture && t.pixels && pitch > 0 && RectsIntersect(g, rect)) {
        Rect part;
        IntersectRects(g, rect, part);
        // Only what the picture holds is copied: columns within the pitch, rows within its pixels.
        int columns = std::min(width, pitch);
        int64_t held = static_cast<int64_t>(picture->width) * picture->height;
        // The last row needs only `columns` pixels, not a full pitch. With pitch 56, width 50 and
        // a picture holding 500 pixels, (500 - 50) / 56 + 1 gives 9 rows, the last one ending at 8
        // * 56 + 50 = 498.
        int rows = held >= columns ? static_cast<int>(std::min<int64_t>(height, (held - columns) / pitch + 1)) : 0;
        part.right = std::min(part.right, g.left + columns);
        part.bottom = std::min(part.bottom, g.top + rows);
        SpanCallback span = HasColorKey() ? CopySpan : CopyWords;
        if (!part.empty())
            BitmapBlitClipped(span, picture->pixels(), part, pitch, rows, g.left, g.top, t.pixels, t.width, t.height);
    }
    // Children are drawn even when this gump has no picture or its own rectangle misses rect, and
    // they are not cut to the gump's bounds.
    DrawChildren(rect);
}

void CGump::DrawChildren(const Rect& rect)
{
    GumpCursor children(lastChild, GumpCursor::Direction::Up);
    FrameLoad& load = frameLoad();
    while (CGump* child = children.take())
        if (child->page == 0 || child->page == page) {  // a panel shows its own page only
            ++load.gumpsDrawn;
            child->Draw(rect);
        }
}

// The result is cached by the picture's address and size. Pixels changed in place, or a new
// picture at the same address with the same size, look identical here, so the class must call
// PictureChanged.
Rect CGump::OpaquePictureRect(const GumpBitmap* picture)
{
    if (!picture) return Rect{};
    if (picture == m_opaqueOf && picture->width == m_opaqueWidth && picture->height == m_opaqueHeight) return m_opaqueRect;
    // The largest rectangle under the histogram of each row's run of non-zero pixels upward.
    const int w = picture->width, h = picture->height;
    std::vector<int> up(static_cast<size_t>(w) + 1, 0);
    std::vector<int> stack;
    stack.reserve(static_cast<size_t>(w) + 1);
    Rect best{};
    int64_t bestArea = 0;
    const uint16_t* px = picture->pixels();
    for (int y = 0; y < h; ++y) {
        const uint16_t* row = px + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) up[x] = row[x] ? up[x] + 1 : 0;
        stack.clear();
        // The extra step at x == w acts as a column of height 0, which closes every rectangle
        // still open at the right edge.
        for (int x = 0; x <= w; ++x) {
            const int height = x < w ? up[x] : 0;
            // The stack holds columns of rising height. A lower or equal column ends the taller
            // ones, whose widths run from the column after the next one left on the stack up to x.
            // Heights 2, 3, 1 give, at the third column, 3 * 1 = 3 and then 2 * 2 = 4, so the
            // two-wide rectangle wins.
            while (!stack.empty() && up[stack.back()] >= height) {
                const int top = up[stack.back()];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const int64_t area = static_cast<int64_t>(top) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = Rect{left, y + 1 - top, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    m_opaqueOf = picture;
    m_opaqueWidth = w;
    m_opaqueHeight = h;
    m_opaqueRect = best;
    return best;
}

void CGump::HandleMouseMove(int, int) { RestoreCursorType(0); }

void CGump::HandleMouseMoveAway()
{
    if (windowHooks().setCursorType) windowHooks().setCursorType(0);
}

// With the default tooltip and an artId of -1 the answer is -1, which means no tooltip.
int32_t CGump::GetTooltipNumber(int, int) { return tooltip == kTooltipFromArt ? artId : tooltip; }

void CGump::MoveBy(int dx, int dy, bool clamp)
{
    int w = minimized ? minimizedWidth : width;
    int h = minimized ? minimizedHeight : height;
    int oldX = x, oldY = y;
    x += dx;
    y += dy;
    if (clamp) {
        int sw = screenWidth(), sh = screenHeight();
        int left = 0, right = 0, top = 0, bottom = 0;
        const GumpLinks& links = gumpLinks();
        if (IsStatusGump() && links.statusGroupBounds && links.statusGroupBounds(this, left, right, top, bottom)) {
            // A docked group keeps its outermost members in reach.
            if (dx + right > sw - kStatusDockMargin) x -= dx + right - (sw - kStatusDockMargin);
            if (dx + left < kMinVisible - w) x += (kMinVisible - w) - (dx + left);
            if (dy + bottom > sh - kStatusDockMargin) y -= dy + bottom - (sh - kStatusDockMargin);
            if (dy + top < kMinVisible - h) y += (kMinVisible - h) - (dy + top);
        } else {
            int mw = std::min(w, kMinVisible), mh = std::min(h, kMinVisible);
            // On a screen 800 wide, a gump 200 wide may have x from -150 to 750, leaving 50 pixels
            // in view at either end. A gump only 30 wide is held between 0 and 770 and so stays
            // wholly on screen.
            x = std::max(std::min(x, sw - mw), mw - w);
            y = std::max(std::min(y, sh - mh), mh - h);
        }
    }
    // The shift is measured after clamping, so attached texts follow the real movement: if a move
    // of 100 is cut to 40, they move by 40.
    int movedX = x - oldX, movedY = y - oldY;
    if (movedX == 0 && movedY == 0) return;
    const GumpLinks& links = gumpLinks();
    if (!links.barkOwnerGump) return;
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        if (g->IsBarkGump() && links.barkOwnerGump(g) == this) {
            g->x += movedX;
            g->y += movedY;
        }
    }
}

void CGump::BringToFront(bool keepFocus)
{
    if (IsCharCreationGump()) return;
    CGump* focus = CGumpManager::focusGump();
    // Only a focus held by a direct child survives; the test looks at the immediate parent and no
    // further.
    if (!keepFocus && focus && focus->parent != this) CGumpManager::ReleaseFocus();

    // A null prev means the gump is already at the head or is not linked, so the relinking is
    // skipped; the texts and the shop partner below are still handled.
    if (prev) {
        // Unlink, then relink at the head of the sibling list.
        CGump* oldNext = next;
        prev->next = oldNext;
        if (oldNext) oldNext->prev = prev;
        if (parent) {
            if (parent->lastChild == this) parent->lastChild = prev;
            next = parent->firstChild;
            parent->firstChild = this;
        } else {
            if (CGumpManager::tail() == this) CGumpManager::setTail(prev);
            next = CGumpManager::head();
            CGumpManager::setHead(this);
        }
        prev = nullptr;
        if (next) next->prev = this;
    }

    const GumpLinks& links = gumpLinks();
    if (!IsBarkGump() && links.barkOwnerGump) {
        // Attached overhead texts go above it, the lowest first, so they keep their order.
        GumpCursor walk(CGumpManager::tail(), GumpCursor::Direction::Up);
        // Raised texts land above this gump, where the walk stops, so none is raised twice. From
        // top to bottom, G, A, B becomes B, G, A and then A, B, G, with A still above B.
        while (CGump* g = walk.take()) {
            if (g == this) break;
            if (g->IsBarkGump() && links.barkOwnerGump(g) == this) g->BringToFront(false);
        }
    }

    static bool raisingPartner = false;  // the partner's own raise must not raise this one again
    if (IsShopGump() && links.shopPartner && !raisingPartner) {
        if (CGump* partner = links.shopPartner(this)) {
            raisingPartner = true;
            partner->BringToFront(false);
            raisingPartner = false;
        }
    }
}

void CGump::Minimize()
{
    if (gumpLinks().minimize) gumpLinks().minimize(this);
}

void CGump::Restore()
{
    if (gumpLinks().restore) gumpLinks().restore(this);
}

// The caller must check for overlap first. For spans 0 to 100 and 60 to 160 the result is 60 to
// 100, but for 0 to 10 and 20 to 30 it would be the whole of b, not an empty rectangle.
void CGump::IntersectRects(const Rect& a, const Rect& b, Rect& out)
{
    out.left = (b.left <= a.left && a.left < b.right) ? a.left : b.left;
    out.top = (b.top <= a.top && a.top < b.bottom) ? a.top : b.top;
    out.right = (b.left < a.right && a.right <= b.right) ? a.right : b.right;
    out.bottom = (b.top < a.bottom && a.bottom <= b.bottom) ? a.bottom : b.bottom;
}

// The steps count pixels, not bytes, and may differ between source and destination.
void CGump::BlitRows(int count, int w, uint16_t* dst, const uint16_t* src, int dstStep, int srcStep)
{
    if (!dst || !src || w <= 0) return;
    for (int r = 0; r < count; ++r) CopySpan(dst + static_cast<ptrdiff_t>(r) * dstStep, src + static_cast<ptrdiff_t>(r) * srcStep, w);
}

void CGump::ReleaseCaptureHandler()
{
    if (gumpLinks().setCapture) gumpLinks().setCapture(nullptr);
}

void CGump::DragGumpOnLButtonDown(int px, int py, bool& dragging)
{
    BringToFront(false);
    dragging = true;
    dragAnchorX = px;
    dragAnchorY = py;
}

void CGump::DragGumpOnLButtonUp(bool& dragging)
{
    dragging = false;
    ReleaseCaptureHandler();
}

void CGump::DragGumpOnMouseDrag(int px, int py, bool dragging)
{
    // The anchor is not updated, because the gump moves under the pointer: with anchor 10, a point
    // at 14 moves the gump by 4, and the pointer is then at 10 again in the gump's own
    // coordinates.
    if (dragging) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CGump::CloseOnRButtonUp()
{
    ReleaseCaptureHandler();
    // This has to be the last statement, and the gump must have been allocated with new.
    delete this;
}

void CGump::DrawFrameZero(const Rect& rect) { drawFrameZero(rect, false); }
void CGump::DrawFrameZeroClipped(const Rect& rect) { drawFrameZero(rect, true); }
void CGump::DrawFrameZeroAlone(const Rect& rect) { drawFrameZero(rect, false, false); }

// Frame 0 is used whatever currentFrame says, and the picture's own width serves as the row length
// in place of pitch. Without clipChildren the children are drawn even if the picture is absent or
// outside rect.
void CGump::drawFrameZero(const Rect& rect, bool clipChildren, bool withChildren)
{
    if (!visible) return;
    Rect g = screenRect();
    const GumpBitmap* picture = framePicture(0);
    Rect childRect = rect;
    if (picture) {
        Rect p{g.left, g.top, g.left + picture->width, g.top + picture->height};
        if (RectsIntersect(p, rect)) {
            GumpDrawTarget t = CGumpManager::drawTarget();
            BitmapBlitClipped(CopySpan, picture->pixels(), rect, picture->width, picture->height, g.left, g.top,
                              t.pixels, t.width, t.height);
            if (clipChildren) IntersectRects(p, rect, childRect);
        } else if (clipChildren) {
            return;  // nothing of the picture shows, so nothing of the children may
        }
    } else if (clipChildren) {
        return;
    }
    if (withChildren) DrawChildren(childRect);
}
