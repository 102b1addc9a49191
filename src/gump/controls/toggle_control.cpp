/*
 * Keeps box and label in one cached picture: the constructor draws the label once, and Redraw
 * repaints just the box area whenever the state or the hover look changes. Draw shows that picture
 * and IsPointInside tests against its size, so without a picture the control cannot be hit. Code
 * that changes the disabled flag or the arts from outside must call Redraw itself to make the
 * change visible.
 */
#include "gump/controls/toggle_control.h"

#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "window/mainwindow.h"


namespace {
constexpr const char* kFrameTableTag = "ToggleControl framedata";
constexpr const char* kPictureTag = "ToggleControl frame0 pBMP";
constexpr int kLabelGap = 4;
}  // namespace

CToggleControlGump::CToggleControlGump(int px, int py, CGump*, int32_t offArt, int32_t on, int font, int hue,
                                       const char* label, int initial, int32_t disabledOff, int32_t disabledOn)
    : onArt(on), disabledOffArt(disabledOff), disabledOnArt(disabledOn), state(initial ? 1 : 0)
{
    debugName = kDebugName;
    x = px;
    y = py;
    artId = offArt;
    int aw = 0, ah = 0;
    GumpArtGetSize(offArt, &aw, &ah);
    int lw = 0, lh = 0, lb = 0;
    if (label) FontManager::GetStringExtent(font, label, &lw, &lh, &lb);
    // Rounded up to an even width: a 19 pixel box, the gap of 4 and a 50 pixel label make 73,
    // which becomes 74.
    width = (aw + lw + kLabelGap + 1) & ~1;
    height = ah;
    pitch = width;
    MakeFrameTable(this, 1, kFrameTableTag);
    if (!frames) return;
    frames[0].picture = NewFramePicture(width, height, kPictureTag);
    if (GumpBitmap* picture = frames[0].picture; picture && label) {
        int baseline = (ah - lh) / 2 + lb + 2;
        FontManager::Drawstring(aw + kLabelGap, baseline, font, hue, label, picture,
                                Rect{0, 0, picture->width, picture->height});
    }
    Redraw();
}

CToggleControlGump::~CToggleControlGump() { FreeFrameTable(this, {kPictureTag}, kFrameTableTag); }

void CToggleControlGump::Redraw()
{
    GumpBitmap* picture = framePicture(0);
    if (!picture) return;
    int aw = 0, ah = 0;
    GumpArtGetSize(artId, &aw, &ah);
    // The cleared part ends at column aw at the latest, while the label starts at aw + kLabelGap,
    // so the label survives each repaint.
    BitmapFillRect(0, 0, ((aw + 1) & ~1) - 1, ah - 1, 0, picture);
    int32_t art;
    // A nonzero hoverOffArt switches on both hover looks, so hoverOnArt must be set along with it.
    // The hover look also wins over the disabled one.
    if (hoverOffArt != 0 && hovered) art = state ? hoverOnArt : hoverOffArt;
    else if (disabled) art = state ? disabledOnArt : disabledOffArt;
    else art = state ? onArt : artId;
    GumpArtDraw(CopySpan, art, 0, 0, picture->pixels(), picture->width, picture->height);
}

void CToggleControlGump::Draw(const Rect& rect) { DrawFrameZero(rect); }

bool CToggleControlGump::IsPointInside(int px, int py)
{
    const GumpBitmap* picture = framePicture(0);
    return picture && px >= 0 && py >= 0 && px < picture->width && py < picture->height;
}

void CToggleControlGump::OnLButtonDown(int px, int py)
{
    if (parent) parent->BringToFront(false);
    pressed = 1;
    dragAnchorX = px;
    dragAnchorY = py;
}

void CToggleControlGump::OnLButtonUp(int, int)
{
    pressed = 0;
    ReleaseCaptureHandler();
    // A disabled box still has to give up the capture, so this test comes after the release. For
    // an enabled one the state and picture are updated first, and the parent sees the new state in
    // OnChildChanged.
    if (disabled) return;
    state = state ? 0 : 1;
    Redraw();
    if (parent) parent->OnChildChanged(this);
}

void CToggleControlGump::OnRButtonUp(int px, int py)
{
    ReleaseCaptureHandler();
    if (parent) parent->OnRButtonUp(px, py);
}

void CToggleControlGump::HandleMouseMove(int, int)
{
    // Repaints only on entering, not on each mouse move.
    if (!hovered) {
        hovered = 1;
        if (hoverOffArt != 0) Redraw();
    }
    if (!disabled) RestoreCursorType(0);
}

void CToggleControlGump::HandleMouseMoveAway()
{
    hovered = 0;
    if (hoverOffArt != 0) Redraw();
}
