/*
 * Gives the chat windows their shared parts: tiled border strips, a scroll bar, press and drag
 * handling, the minimised look and the font state. Events climb from child to parent: a border
 * turns its coordinates into the parent's and hands the press on, while the scroll bar reports
 * steps and thumb positions. A window press begins in OnLButtonDown, ages in OnMouseUpdate and
 * must finish in EndPress, and the three share m_pressed, dragged and clickState. Strips and bars
 * build their picture again whenever they are placed, so their size has to be set before the
 * picture is made.
 */
#include "chat/chat_frame.h"

#include "chat/chat_text_box.h"

#include "base/unicode.h"
#include "config/config.h"
#include "gfx/bitmap.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/control_links.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// Each tag is given both when its table or picture is made and when it is freed, so the two uses
// must stay the same.
constexpr const char* kBorderTableTag = "ChatBorder framedata";
constexpr const char* kBorderPictureTag = "ChatBorder frame0";
constexpr const char* kBarTableTag = "ChatScrollBar framedata";
constexpr const char* kBarPictureTag = "ChatScrollBar frame0";

// Counts the living PopupFontMode objects. A count, not a flag, keeps the mode on until the last
// nested one has ended.
int g_popupFontMode = 0;

// The gump's width and height must already hold the new size, as the new picture takes them.
// Without a frame table nothing happens, so callers test framePicture(0) before they draw.
void replacePicture(CGump* g, const char* tag)
{
    if (!g->frames) return;
    FreeGumpBitmap(g->frames[0].picture, tag);
    g->frames[0].picture = NewFramePicture(g->width, g->height, tag);
}

CButtonGump* makeArrow(CGump* bar, int32_t up, int32_t down, int value)
{
    auto* b = new CButtonGump(0, 0, bar, CButtonGump::kAutoRepeat, 0, ForwardButtonValue, up, down, 0);
    // The value comes back to the bar in HandleButtonPress, which tells the two arrows apart by
    // it.
    b->value = value;
    b->passValue = 1;
    CGumpManager::AddGump(b, bar);
    return b;
}

}  // namespace

int ChatArtWidth(int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    return w;
}

int ChatArtHeight(int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    return h;
}

// Only the low 15 bits count, so 0x18001 is taken as 0x0001 before any change to 5-6-5.
uint16_t ChatShownColour(int32_t colour)
{
    auto c = static_cast<uint16_t>(colour & 0x7FFF);
    return config().use565 ? Pixel555To565(c) : c;
}

// A background of -50 tiles art 50 from the top left corner, the last column and row clipped to
// the picture. The background is a reference: when the tile has no size, the caller's own value
// becomes 0, and later calls no longer look for the art.
void FillChatBackground(GumpBitmap* p, int32_t& background)
{
    if (!p) return;
    const int pw = p->width, ph = p->height;
    if (background < 0) {
        const int32_t art = -background;
        const int aw = ChatArtWidth(art), ah = ChatArtHeight(art);
        if (aw <= 0 || ah <= 0) background = 0;
        else
            for (int ty = 0; ty < ph; ty += ah)
                for (int tx = 0; tx < pw; tx += aw)
                    GumpArtDrawClipped(CopyWords, art, Rect{0, 0, pw, ph}, tx, ty, p->pixels(), pw, ph);
    }
    // A second test instead of an else, so that the 0 just stored for a missing tile is painted in
    // this same call.
    if (background >= 0) FillPixels(p->pixels(), static_cast<size_t>(pw) * ph, ChatShownColour(background));
}

// ---- the family ----------------------------------------------------------------------------

ChatFrameGump* AsChatFrame(CGump* gump)
{
    // The cast is unchecked: a class that answers true to either question has to derive from
    // ChatFrameGump.
    return gump && (gump->IsChatFamily() || gump->IsGMChatPart()) ? static_cast<ChatFrameGump*>(gump) : nullptr;
}

ChatFrameGump* ChatFrameGump::chatParent() const { return AsChatFrame(parent); }

void ChatFrameGump::OnItemChosen(const char16_t* text, CGump*)
{
    // The source changes at every level, so a handler sees its own direct child and not the gump
    // where the choice began.
    if (ChatFrameGump* p = chatParent()) p->OnItemChosen(text, this);
}

void ChatFrameGump::OnMouseUpdate()
{
    if (parent) parent->OnMouseUpdate();
}

CGump* ChatWindowGump::GetGumpAt(int px, int py, CGump* skip)
{
    if (!IsPointInside(px, py)) return nullptr;
    if (minimized) return this;
    for (CGump* c = firstChild; c; c = c->next) {
        if (!c->visible || c == skip) continue;
        // Minimised windows have returned above, so here only buttons in state 0 can be hit.
        if (c->IsButtonGump() && CButtonGump::StateOf(c) != minimized) continue;
        if (c->IsPointInside(px - c->x, py - c->y)) return c->GetGumpAt(px - c->x, py - c->y, nullptr);
    }
    // Reached when the one child that holds the point is the gump to skip.
    return this;
}

bool ChatWindowGump::IsPointInside(int px, int py)
{
    if (minimized) {
        // The bounds are tested before the pixel is read, and a pixel of 0 counts as outside, so
        // clicks pass through the picture's transparent parts.
        GumpBitmap* p = framePicture(1);
        return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->row(py)[px] != 0;
    }
    return AnyChildContains(px, py);
}

void ChatWindowGump::Draw(const Rect& rect)
{
    if (!visible) return;
    if (!minimized) {
        DrawFamilyChildren(rect);
        return;
    }
    GumpBitmap* p = framePicture(1);
    if (!p) return;
    Rect g{x, y, x + p->width, y + p->height};
    // A top-level window's x and y are already screen coordinates; a child's place has to be
    // worked out through its parents.
    if (parent) {
        int sx = 0, sy = 0;
        GumpToScreenCoords(sx, sy);
        g = Rect{sx, sy, sx + p->width, sy + p->height};
    }
    if (!RectsIntersect(g, rect)) return;
    Rect part;
    IntersectRects(g, rect, part);
    GumpDrawTarget t = CGumpManager::drawTarget();
    BitmapBlitClipped(CopySpan, p->pixels(), part, p->width, p->height, g.left, g.top, t.pixels, t.width, t.height);
}

void ChatWindowGump::FocusInput()
{
    CGumpManager::SetFocusGump(this);
    if (ChatTextBox* input = inputBox()) {
        input->SetCaretToEnd();
        input->Render();
    }
}

bool ChatWindowGump::overBox(const ChatTextBox* box, int px, int py) const
{
    return box && px >= box->x && px < box->x + box->width && py >= box->y && py < box->y + box->height;
}

void ChatWindowGump::OnLButtonDown(int px, int py)
{
    // A press raises the window and takes the keyboard from any other window; the window's own
    // keyboard stays (the line keeps its caret and the keys), also through a press held or dragged,
    // after which the release gives nothing back.
    BringToFront(GumpIsWithin(this, CGumpManager::focusGump()));
    // A press only records its start. Whether it was a click, a drag or a double click is settled
    // in EndPress, so each field set here must be fresh for every press.
    const uint32_t now = platform::clock().ticks();
    dragging = 1;
    m_pressed = true;
    dragged = 0;
    dragAnchorX = px;
    dragAnchorY = py;
    m_pressTick = now;
    if (minimized) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ticks.
        if (clickState == 1 && now - firstClickTick <= platform::doubleClickTime()) {
            clickState = 2;
        } else {
            clickState = 1;
            firstClickTick = now;
        }
    }
}

void ChatWindowGump::OnMouseDrag(int px, int py)
{
    if (!dragging) return;
    if (px == dragAnchorX && py == dragAnchorY) return;
    dragged = 1;
    // The anchor is not updated, because the coordinates are the window's own. With a press at x
    // 10 and the pointer now at 13, the window moves by 3 and the pointer is at 10 again.
    MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void ChatWindowGump::OnMouseUpdate()
{
    const uint32_t now = platform::clock().ticks();
    // A single click is forgotten once a second one would come too late. While the button is down
    // the state is left alone, as EndPress has yet to read it.
    if (clickState == 1 && !m_pressed && now - firstClickTick > platform::doubleClickTime()) clickState = 0;
    if (m_pressed && now - m_pressTick > platform::doubleClickTime()) dragged = 1;
}

bool ChatWindowGump::EndPress()
{
    dragging = 0;
    m_pressed = false;
    ReleaseCaptureHandler();
    // A drag is tested first, so a double click whose second press was dragged or held long does
    // not restore the window. The clickState of 2 it leaves behind is set back to 1 by the next
    // press.
    if (dragged) {
        dragged = 0;
        return false;
    }
    if (minimized) {
        if (clickState == 2) {
            clickState = 0;
            Restore();
            alert = 0;
            // Drawn again after the alert is cleared, so the next minimising does not show the old
            // alert.
            drawMinimizedPicture();
        }
        return false;
    }
    return true;
}

bool ChatFrameGump::AnyChildContains(int px, int py)
{
    for (CGump* c = firstChild; c; c = c->next) {
        // Children on page 0 belong to every page.
        if (!c->visible || (c->page != 0 && c->page != page)) continue;
        // GetGumpAt makes the same button test. The two must agree, or a point could be inside the
        // window with no child to take it.
        if (c->IsButtonGump() && CButtonGump::StateOf(c) != minimized) continue;
        if (c->IsPointInside(px - c->x, py - c->y)) return true;
    }
    return false;
}

// ---- the font -------------------------------------------------------------------------------

ChatFontScope::ChatFontScope(Style style)
    : m_font(UnicodeGetFont()), m_spaceWidth(UnicodeGetSpaceWidth()), m_antiAlias(UnicodeGetAntiAlias())
{
    UnicodeSetFont(PopupFontMode::active() ? config().PopupHelpTextFont : config().ChatFontNumber);
    // This test stands before the popup one so that the staff spacing applies in both modes.
    if (style == kStaffChat) {
        UnicodeSetSpaceWidth(kStaffSpaceWidth);
        UnicodeSetAntiAlias(false);
        return;
    }
    if (PopupFontMode::active()) return;
    UnicodeSetSpaceWidth(config().ChatSpaceWidth);
    UnicodeSetAntiAlias(config().ChatAntiAlias);
}

ChatFontScope::~ChatFontScope()
{
    // All three values are put back, even those the constructor left alone. Scopes can nest as
    // long as they end in reverse order.
    UnicodeSetFont(m_font);
    UnicodeSetSpaceWidth(m_spaceWidth);
    UnicodeSetAntiAlias(m_antiAlias);
}

PopupFontMode::PopupFontMode() { ++g_popupFontMode; }
PopupFontMode::~PopupFontMode() { --g_popupFontMode; }
bool PopupFontMode::active() { return g_popupFontMode > 0; }

// ---- border ---------------------------------------------------------------------------------

ChatBorder::ChatBorder(CGump* p) : ChatFrameGump(0, 0, 0, 0)
{
    debugName = kDebugName;
    // The one frame gets no picture of its own here; SetLayout makes it once the size is known.
    MakeFrameTable(this, 1, kBorderTableTag);
    CGumpManager::AddGump(this, p);
}

ChatBorder::~ChatBorder() { FreeFrameTable(this, {kBorderPictureTag}, kBorderTableTag); }

void ChatBorder::SetLayout(int orientation, int32_t art, int px, int py, int length)
{
    x = px;
    y = py;
    const int aw = ChatArtWidth(art), ah = ChatArtHeight(art);
    length = std::max(length, 0);
    width = orientation == kHorizontal ? length : aw;
    height = orientation == kHorizontal ? ah : length;
    pitch = width;
    replacePicture(this, kBorderPictureTag);
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    const int step = orientation == kHorizontal ? aw : ah;
    // With art 40 wide and a length of 100, tiles start at 0, 40 and 80, and the last is cut to
    // 20. The step test stops a missing art of size 0 from looping forever.
    for (int at = 0; step > 0 && at < length; at += step) {
        const int tx = orientation == kHorizontal ? at : 0, ty = orientation == kHorizontal ? 0 : at;
        GumpArtDrawClipped(CopyWords, art, Rect{0, 0, width, height}, tx, ty, p->pixels(), p->width, p->height);
    }
}

void ChatBorder::OnLButtonDown(int px, int py)
{
    // A press at (3, 2) on a border placed at (0, 100) reaches the parent as (3, 102), so the
    // window's drag anchor is in its own coordinates.
    if (parent) parent->OnLButtonDown(px + x, py + y);
}

void ChatBorder::OnLButtonUp(int px, int py)
{
    if (parent) parent->OnLButtonUp(px + x, py + y);
}

void ChatBorder::OnRButtonUp(int px, int py)
{
    if (parent) parent->OnRButtonUp(px + x, py + y);
}

void ChatBorder::OnMouseDrag(int px, int py)
{
    if (parent) parent->OnMouseDrag(px + x, py + y);
}

// ---- scroll bar -----------------------------------------------------------------------------

ChatScrollBar::ChatScrollBar(CGump* p) : ArrowScrollBar<ChatFrameGump>(0, 0, 0, 0)
{
    debugName = kDebugName;
    MakeFrameTable(this, 1, kBarTableTag);
    upArrow = makeArrow(this, kUpArt, kUpDownArt, kUp);
    downArrow = makeArrow(this, kDownArt, kDownDownArt, kDown);
    CGumpManager::AddGump(this, p);
}

ChatScrollBar::~ChatScrollBar() { FreeFrameTable(this, {kBarPictureTag}, kBarTableTag); }

void ChatScrollBar::SetPosition(int px, int py, int h)
{
    x = px;
    y = py;
    // A change to extraWidth shows only after the next SetPosition, and a negative one counts as
    // 0.
    width = ChatArtWidth(kColumnArt) + std::max(extraWidth, 0);
    height = std::max(h, 0);
    pitch = width;
    replacePicture(this, kBarPictureTag);
    if (GumpBitmap* p = framePicture(0)) {
        const int step = ChatArtHeight(kColumnArt);
        for (int at = 0; step > 0 && at < height; at += step)
            GumpArtDrawClipped(CopyWords, kColumnArt, Rect{0, 0, width, height}, 0, at, p->pixels(), p->width,
                               p->height);
    }
    // Comes last, when the bar has its new size. The thumb is a new one, so a pointer kept from
    // before this call must not be used.
    placeArrowsAndThumb(kThumbArt);
}

void ChatScrollBar::OnThumbDrag(int position, int range, CGump*)
{
    if (ChatFrameGump* p = chatParent()) p->OnScrollTo(position, range, this);
}

void ChatScrollBar::HandleButtonPress(int32_t v)
{
    if (ChatFrameGump* p = chatParent()) p->OnScrollStep(v == kDown ? 1 : 0, this);
}
