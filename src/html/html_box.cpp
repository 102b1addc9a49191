/*
 * Joins the document logic of HTMLBoxCore to a gump. Mouse, key and scroll events go into the
 * core, which draws into the pixels of frame 0 and calls back through the private HTMLBoxHost
 * overrides for the thumb, the focus and the parent. SetRect has to run before anything useful is
 * shown, since it replaces the 1 x 1 picture and gives the core its pixels. Presses and releases
 * go to the core first and then to a chat-family parent, provided the box survived the core's
 * work.
 */
#include "html/html_box.h"

#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "platform/events.h"

#include <algorithm>

namespace {
constexpr const char* kTableTag = "HTMLBox framedata";
constexpr const char* kPictureTag = "HTMLBox frame0";
}  // namespace

HTMLBox::HTMLBox(CGump* p, int32_t boxId, uint32_t options, bool tab)
    : ChatFrameGump(0, 0, 1, 1), core(boxId, options, tab, this)
{
    debugName = kDebugName;
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(1, 1, kPictureTag);
    if (core.hasScrollBar()) scrollBar = new ChatScrollBar(this);
    if (p) CGumpManager::AddGump(this, p);
}

HTMLBox::~HTMLBox() { FreeFrameTable(this, {kPictureTag}, kTableTag); }

void HTMLBox::SetRect(int px, int py, int w, int h)
{
    x = px;
    y = py;
    width = std::max(w, 1);
    height = std::max(h, 1);
    pitch = width;
    if (frames) {
        // The core still holds a pointer into the picture freed here; SetPicture below must
        // replace it before anything renders.
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = NewFramePicture(width, height, kPictureTag);
    }
    GumpBitmap* picture = framePicture(0);
    // Without a picture the core gets null and a size of 0, which makes its drawing do nothing.
    core.SetPicture(picture ? picture->pixels() : nullptr, picture ? width : 0, picture ? height : 0);
    // The bar's place is derived from the text rectangle, so this has to follow SetPicture.
    if (scrollBar && core.textRect.height() > 0) scrollBar->SetPosition(core.scrollBarX(), core.scrollBarY(), height);
    core.Render();
}

void HTMLBox::SetHTML(const char16_t* html) { core.SetHTML(html); }

void HTMLBox::Draw(const Rect& rect) { DrawFrameZero(rect); }

template <class F>
void HTMLBox::toChatParent(int px, int py, F f)
{
    // Box coordinates become the parent's by adding the box's own position; a parent outside the
    // chat family gets nothing.
    ChatFrameGump* p = chatParent();
    if (!p) return;
    f(p, px + x, py + y);
}

// The box keeps the mouse from the press to the release (the mouse manager gives it the capture),
// so that a drag selects and the release follows a link; the release gives the mouse back.
void HTMLBox::OnLButtonDown(int px, int py)
{
    GumpWatch self(this);
    core.LButtonDown(px, py);
    if (!self.alive()) return;  // the parent's button closed its window
    toChatParent(px, py, [](ChatFrameGump* p, int qx, int qy) { p->OnLButtonDown(qx, qy); });
}

void HTMLBox::OnLButtonUp(int px, int py)
{
    // Following a link calls out to the messenger or the browser question, so the box is checked
    // before its members are used again.
    GumpWatch self(this);
    core.LButtonUp(px, py);
    if (!self.alive()) return;
    ReleaseCaptureHandler();
    toChatParent(px, py, [](ChatFrameGump* p, int qx, int qy) { p->OnLButtonUp(qx, qy); });
}

void HTMLBox::OnRButtonUp(int px, int py)
{
    // Unlike the left button, this goes to a parent of any family.
    if (parent) parent->OnRButtonUp(px + x, py + y);
}

void HTMLBox::OnMouseDrag(int px, int py) { core.MouseDrag(px, py); }

void HTMLBox::OnKeyPress(uint32_t key)
{
    core.KeyPress(key, platform::modifierState());
}

void HTMLBox::OnScrollTo(int position, int range, CGump*) { core.ScrollTo(position, range); }

void HTMLBox::OnScrollStep(int direction, CGump*) { core.ScrollStep(direction != 0); }

void HTMLBox::ThumbMoved(int offset, int range)
{
    // The core reports its offset on each render, even for a box made without a scroll bar.
    if (scrollBar && scrollBar->thumb) SetScrollBarPosition(scrollBar->thumb, offset, range);
}

void HTMLBox::TakeFocus()
{
    if (CGumpManager::focusGump() == this) return;
    CGumpManager::ReleaseFocus();
    CGumpManager::SetFocusGump(this);
}

void HTMLBox::ReleaseFocus()
{
    if (CGumpManager::focusGump() == this) CGumpManager::ReleaseFocus();
}

void HTMLBox::PressParentButton(int32_t boxId)
{
    if (!parent) return;
    // Set before the handler runs, so that the handler finds the value in place. The handler may
    // destroy this box with its parent, so nothing may touch the box after the call.
    parent->buttonValue = boxId;
    parent->HandleButtonPress(boxId);
}

void HTMLBox::TabToParent()
{
    if (parent) parent->OnTab();
}
