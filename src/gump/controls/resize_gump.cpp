/*
 * Lets the mouse drag a two-pixel outline that stands for a window's new size. An opener works out
 * the limits and links a CResizeGump at the window's position; its constructor makes four border
 * pieces as children and takes the capture. Each drag clamps the size and repaints the pieces, and
 * the release hands the size to the window's Resize and deletes the outline.
 */
#include "gump/controls/resize_gump.h"

#include "gfx/bitmap.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "window/surfaces.h"

#include <algorithm>

namespace {

constexpr int kBorder = 2;

// Rounds up: 93 becomes 94, and 94 stays.
int even(int v) { return v + (v & 1); }
int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

void clearPiece(CDumbGump* piece)
{
    if (GumpBitmap* p = piece ? piece->picture() : nullptr) BitmapFillRect(0, 0, p->width - 1, p->height - 1, 0, p);
}

void openOutline(CGump* window, int minWidth, int minHeight, int maxWidth, int maxHeight, int startWidth,
                 int startHeight, int source)
{
    if (!window) return;
    auto* outline = new CResizeGump(window->x, window->y, startWidth, startHeight, minWidth, minHeight, maxWidth,
                                    maxHeight, window, source);
    CGumpManager::AddGump(outline);
}

void openFixedWidth(CGump* window, int minHeight)
{
    if (!window) return;
    int sh = screenSurfaces().height;
    // The window's width serves as both limits, so only the height can change.
    openOutline(window, window->width, minHeight, window->width, sh - window->y - 20, window->width, window->height, 0);
}

}  // namespace

CResizeGump::CResizeGump(int px, int py, int w, int h, int minW, int minH, int maxW, int maxH, CGump* resized,
                         int sourceValue)
    : target(resized), source(sourceValue), m_target(resized)
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    minWidth = std::max(even(minW), kBorder);
    minHeight = std::max(minH, kBorder);
    // Limits that cross (a window wider than the room left) allow the minimum only.
    maxWidth = std::max(even(maxW), minWidth);
    maxHeight = std::max(maxH, minHeight);
    // The gump and its pieces get the largest size once; a drag then only repaints and moves them,
    // and curWidth and curHeight hold the outline's real size.
    width = maxWidth;
    height = maxHeight;
    // Rounding after the clamp cannot pass maxWidth, because both width limits are already even.
    curWidth = even(clampTo(w, minWidth, maxWidth));
    curHeight = clampTo(h, minHeight, maxHeight);

    const int places[4][4] = {
        {0, 0, maxWidth, kBorder},
        {curWidth - kBorder, 0, kBorder, maxHeight},
        {0, curHeight - kBorder, maxWidth, kBorder},
        {0, 0, kBorder, maxHeight},
    };
    for (int k = 0; k < 4; ++k) {
        m_pieces[k] = new CDumbGump(places[k][0], places[k][1], this, places[k][2], places[k][3], k + 1, nullptr, -1);
        CGumpManager::AddGump(m_pieces[k], this);
    }
    // This paints the border, so the pieces must exist by now. With a target, its drag anchor
    // replaces the starting size.
    OnMouseDrag(target ? target->dragAnchorX : curWidth, target ? target->dragAnchorY : curHeight);
    if (gumpLinks().setCapture) gumpLinks().setCapture(this);
}

void CResizeGump::OnMouseDrag(int px, int py)
{
    curWidth = even(clampTo(px, minWidth, maxWidth));
    curHeight = clampTo(py, minHeight, maxHeight);
    redrawBorder();
}

void CResizeGump::redrawBorder()
{
    CDumbGump* top = m_pieces[0];
    CDumbGump* right = m_pieces[1];
    CDumbGump* bottom = m_pieces[2];
    CDumbGump* left = m_pieces[3];
    // The pieces still hold the last outline; without clearing, shrinking from 200 to 150 would
    // leave 50 old pixels of the top line.
    for (CDumbGump* piece : m_pieces) clearPiece(piece);
    // Fill corners are inclusive, so 0 to 1 is the two-pixel border.
    if (top) BitmapFillRect(0, 0, curWidth - 1, 1, kOutlineColour, top->picture());
    if (right) {
        right->x = curWidth - kBorder;
        BitmapFillRect(0, 0, 1, curHeight - 1, kOutlineColour, right->picture());
    }
    if (bottom) {
        bottom->y = curHeight - kBorder;
        BitmapFillRect(0, 0, curWidth - 1, 1, kOutlineColour, bottom->picture());
    }
    if (left) BitmapFillRect(0, 0, 1, curHeight - 1, kOutlineColour, left->picture());
}

void CResizeGump::OnLButtonUp(int, int)
{
    ReleaseCaptureHandler();
    // The window may have gone while it was being resized.
    if (m_target.alive()) target->Resize(curWidth, curHeight, source);
    delete this;
}

// The outline has no picture of its own, so saving and drawing are left to its pieces.
void CResizeGump::SaveUnder(const Rect& rect)
{
    if (!visible) return;
    for (CGump* c = lastChild; c; c = c->prev) c->SaveUnder(rect);
}

void CResizeGump::Draw(const Rect& rect)
{
    if (visible) DrawChildren(rect);
}

void OpenResizeFixedWidth220(CGump* window) { openFixedWidth(window, 220); }
void OpenResizeFixedWidth260(CGump* window) { openFixedWidth(window, 260); }

void OpenResizeFree(CGump* window)
{
    if (!window) return;
    int sw = screenSurfaces().width, sh = screenSurfaces().height;
    // The limits count from the window's corner: at x 100 on a screen 800 wide, the width stops at
    // 700.
    openOutline(window, 93, 98, sw - window->x, sh - window->y, window->width, window->height, 0);
}

void OpenResizeChatDivider(CGump* window, int paneWidth, int paneHeight)
{
    if (!window) return;
    openOutline(window, 39, 80, window->width - 60, window->height - 8, paneWidth + 5, paneHeight + 4, 1);
}
