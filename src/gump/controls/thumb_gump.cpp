/*
 * Turns mouse drags into a clamped position on one axis and reports that position to the parent,
 * and places the thumb from a scroll index or from text heights. The constructor fixes the limits
 * minX to maxY; on the axis that does not scroll both limits are equal, so dragging cannot move
 * the thumb sideways. OnLButtonDown stores the grab point that OnMouseDrag measures from, and
 * OnLButtonUp ends the drag. The SetPosition family writes x or y directly and does not call the
 * parent.
 */
#include "gump/controls/thumb_gump.h"

#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_gump.h"
#include "window/mainwindow.h"

#include <algorithm>

namespace {
constexpr const char* kFrameTableTag = "ThumbGump framedata";
}

CThumbGump::CThumbGump(int px, int py, bool isVertical, int trackEnd, CGump*, int32_t art) : vertical(isVertical ? 1 : 0)
{
    debugName = kDebugName;
    x = px;
    y = py;
    artId = art;
    SizeToGumpArt(this, art);
    MakeFrameTable(this, 1, kFrameTableTag);
    // Read only after SizeToGumpArt. With py 20, trackEnd 120 and a height of 15, y runs from 20
    // to 105; a track shorter than the thumb gives maxY = py, so the range is never negative.
    const int w = width, h = height;
    if (vertical) {
        minX = maxX = px;
        minY = py;
        maxY = std::max(py, trackEnd - h);
    } else {
        minY = maxY = py;
        minX = px;
        maxX = std::max(px, trackEnd - w);
    }
}

CThumbGump::~CThumbGump() { FreeFrameTable(this, {}, kFrameTableTag); }

int CThumbGump::trackPosition() const { return vertical ? y - minY : x - minX; }
int CThumbGump::trackRange() const { return vertical ? maxY - minY : maxX - minX; }

void CThumbGump::Draw(const Rect& rect)
{
    if (!visible) return;
    Rect g = screenRect();
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(g, rect)) return;
    int32_t art = hovered && hoverArt != 0 ? hoverArt : artId;
    GumpArtDrawClipped(CopySpan, art, rect, g.left, g.top, t.pixels, t.width, t.height);
}

bool CThumbGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CThumbGump::OnLButtonDown(int px, int py)
{
    dragging = 1;
    dragAnchorX = px;
    dragAnchorY = py;
}

void CThumbGump::OnMouseDrag(int px, int py)
{
    if (!dragging) return;
    // px is relative to the thumb, which moves along with the mouse, so the anchor stays as it was
    // at the press. With x 50, anchor 5 and px 12 the thumb goes to 57.
    int nx = std::min(std::max(x + px - dragAnchorX, minX), maxX);
    int ny = std::min(std::max(y + py - dragAnchorY, minY), maxY);
    MoveBy(nx - x, ny - y, true);
    if (parent) parent->OnThumbDrag(trackPosition(), trackRange(), this);
}

void CThumbGump::OnLButtonUp(int, int)
{
    dragging = 0;
    ReleaseCaptureHandler();
    if (parent) parent->OnThumbRelease(trackPosition(), trackRange(), this);
}

void CThumbGump::OnRButtonDown(int px, int py)
{
    if (parent) parent->OnRButtonDown(px, py);
}

void CThumbGump::OnRButtonUp(int px, int py)
{
    ReleaseCaptureHandler();  // the press gave the thumb the capture
    if (parent) parent->OnRButtonUp(px, py);
}

void CThumbGump::HandleMouseMove(int, int)
{
    hovered = 1;
    RestoreCursorType(0);
}

void CThumbGump::HandleMouseMoveAway() { hovered = 0; }

void CThumbGump::SetPosition(int index, int count)
{
    int lo = vertical ? minY : minX;
    int hi = vertical ? maxY : maxX;
    int at = lo;
    // The 64-bit product cannot overflow. On a track from 0 to 100, index 5 of 10 gives 5 * 101 /
    // 10 = 50, and index 10 gives 101, cut to 100.
    if (count >= 1 && index > 0)
        at = static_cast<int>(std::min<int64_t>(lo + static_cast<int64_t>(index) * (hi - lo + 1) / count, hi));
    if (vertical) y = at;
    else x = at;
}

void SetScrollBarPosition(CThumbGump* thumb, int index, int count)
{
    if (!thumb) return;
    thumb->SetPosition(index, count < 1 ? 1 : count);
}

int ThumbPositionFromHeights(int lo, int hi, int64_t above, int64_t total)
{
    // Past this test total is above 0, so the division is valid. For lo 20, hi 120 and 300 of 1200
    // pixels above, the result is 20 + 101 * 300 / 1200 = 45.
    if (total <= 0 || above <= 0 || hi <= lo) return lo;
    return static_cast<int>(std::min<int64_t>(lo + (static_cast<int64_t>(hi) - lo + 1) * above / total, hi));
}

void CThumbGump::SetPositionFromHeights(int64_t above, int64_t total) { y = ThumbPositionFromHeights(minY, maxY, above, total); }

void CThumbGump::SetPositionFromText()
{
    if (!vertical || !parent || !parent->IsTextGump()) return;
    int64_t above = 0, total = 0;
    static_cast<const CTextGump*>(parent)->TextPosition(above, total);
    SetPositionFromHeights(above, total);
}
