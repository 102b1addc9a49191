/*
 * Paints four kinds of small window into pictures of their own and answers their clicks, drags and
 * keys. Each constructor makes a frame table, draws the complete look into frame 0 once, and the
 * draw calls then just copy that picture to the screen; the destructor frees the table under the
 * same labels. The waiting box also borrows shared state, the keyboard focus and sometimes the
 * busy cursor, which its destructor gives back. Button callbacks receive the owning window and may
 * delete it, so code after such a call must not touch the window unless it has checked that it
 * still exists.
 */
#include "gump/controls/simple_gumps.h"

#include "appstate/app.h"
#include "base/lifecycle.h"
#include "base/unicode.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/core/mouse.h"
#include "gump/core/open_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTextHue = 902;
constexpr uint32_t kEnterKey = 13, kEscapeKey = 27;

// Frame 0 hit where its picture holds a pixel that is not 0.
bool frameZeroHit(const CGump* g, int px, int py)
{
    // The bounds tests must stay ahead of the pixel read. Pixels lie row by row, so in a picture
    // 50 wide the point (3, 2) is element 2 * 50 + 3 = 103. A gump whose picture could not be made
    // is not hit.
    const GumpBitmap* p = g->framePicture(0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

// Frame 0's picture at the gump's screen position, colour-keyed, without the children.
void blitFrameZero(const CGump* g, const Rect& rect)
{
    const GumpBitmap* p = g->framePicture(0);
    if (!g->visible || !p) return;
    // The gump gives the position, but the extent comes from the picture, because the blit reads
    // exactly that many pixels. The overlap test skips the copy when the redrawn area misses the
    // gump.
    Rect s = g->screenRect();
    Rect r{s.left, s.top, s.left + p->width, s.top + p->height};
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, r.left, r.top, t.pixels, t.width, t.height);
}

// Without a connection the choice is dropped silently and the caller gets no sign of it.
void sendDeathChoice(uint8_t choice)
{
    CClientSock* sock = currentConnection();
    if (!sock) return;
    PacketStorage<kDeathChoiceLength> message;
    BuildDeathChoice(message, choice);
    sock->SendPacket(message);
}

}  // namespace

// ---- CDumbGump ----------------------------------------------------------------------------------

CDumbGump::CDumbGump(int px, int py, CGump*, int w, int h, int k, const uint16_t* pixels, int32_t gumpArt) : kind(k)
{
    debugName = kDebugName;
    x = px;
    y = py;
    width = w;
    height = h;
    pitch = w;
    MakeFrameTable(this, 1, "dumb framedata");
    // Leaving early is allowed here: drawing tests for a missing picture, so the gump simply shows
    // nothing.
    if (!frames) return;
    GumpBitmap* p = NewFramePicture(w, h, "dumb frame0 pBMP");
    frames[0].picture = p;
    if (!p) return;
    // The source must hold at least w * h pixels without row padding, since they are copied as one
    // block. The art comes second and is therefore drawn over these pixels when both are given.
    if (pixels) std::memcpy(p->pixels(), pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint16_t));
    if (gumpArt != -1) GumpArtDraw(CopyWords, gumpArt, 0, 0, p->pixels(), w, h);
}

CDumbGump::~CDumbGump() { FreeFrameTable(this, {"dumb frame0 pBMP"}, "dumb framedata"); }

void CDumbGump::Draw(const Rect& rect) { blitFrameZero(this, rect); }

// ---- CSignGump ----------------------------------------------------------------------------------

CSignGump::CSignGump(int px, int py, int32_t art, const char* text, CObj* ownerObject)
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    owner = ownerObject;
    artId = art;
    // Must run before the picture is made, which takes its width and height from the gump.
    SizeToGumpArt(this, art);
    MakeFrameTable(this, 1, "sign framedata");
    if (!frames) return;
    GumpBitmap* p = NewFramePicture(width, height, "sign frame0 pBMP");
    frames[0].picture = p;
    if (!p) return;
    GumpArtDraw(CopySpan, art, 0, 0, p->pixels(), width, height);
    if (!text) return;
    Rect r;
    // The wrap width counts both edge columns of the rectangle: left 20 and right 119 give 119 -
    // 20 + 1 = 100.
    GetContainerItemRect(art, r);
    // The text stays inside the picture whatever the rectangle says (the font routines cut to both).
    FontManager::DrawstringBuf(r.left, r.top, 1, kTextHue, text, r.right - r.left + 1, p, r, 0, 0, false);
}

CSignGump::~CSignGump() { FreeFrameTable(this, {"sign frame0 pBMP"}, "sign framedata"); }

CSignGump* CSignGump::Open(int32_t art, const char* text, CObj* ownerObject)
{
    // Only the owner is compared, not the art or the text. A second call for the same owner
    // therefore returns the sign already open, with its old text, and two calls with a null owner
    // also share one sign.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsSignGump() && g->owner == ownerObject) return static_cast<CSignGump*>(g);
    auto* sign = new CSignGump(kOpenX, kOpenY, art, text, ownerObject);
    CGumpManager::AddGump(sign);
    return sign;
}

void CSignGump::Draw(const Rect& rect) { blitFrameZero(this, rect); }

bool CSignGump::IsPointInside(int px, int py) { return frameZeroHit(this, px, py); }

// ---- CWaitingGump -------------------------------------------------------------------------------

CWaitingGump::CWaitingGump(int, int, const char* message, CGump* hidden, bool busyStyle, bool isLarge,
                           bool returnsToMenu)
    : large(isLarge), cancelReturnsToMenu(returnsToMenu), hiddenGump(hidden)
{
    if (message) {
        // At most 511 bytes are copied into an array that starts as zeros, so the terminating 0 is
        // there even when the message is cut. A null message leaves the text empty.
        size_t n = strnlen(message, kTextBytes - 1);
        std::memcpy(text.data(), message, n);
    }
    build(busyStyle);
}

CWaitingGump::CWaitingGump(int, int, const char16_t* message, CGump* hidden, bool busyStyle, bool isLarge,
                           bool returnsToMenu)
    : large(isLarge), cancelReturnsToMenu(returnsToMenu), hiddenGump(hidden), unicode(true)
{
    // The i + 1 test keeps the last of the 256 units at 0, so 255 units at most are taken.
    for (size_t i = 0; message && i + 1 < unicodeText.size() && message[i]; ++i) unicodeText[i] = message[i];
    build(busyStyle);
}

void CWaitingGump::build(bool busyStyle)
{
    debugName = kDebugName;
    // The old focus has to be read before the box takes it, or the destructor would have nothing
    // to give back.
    savedFocus = CGumpManager::focusGump();
    if (savedFocus != this) CGumpManager::SetFocusGump(this);

    // A text that the small box's three lines cannot hold would be cut short (a refusal's reason,
    // a server's notice): it gets the large box, whose area holds nine lines of font 2.
    if (!large && !unicode) {
        // Measured in font 1 at the small wrap width, the font and width the small box draws with.
        // A height of 33 still fits; 34 switches to the large box. This must precede the size
        // calculation below. UTF-16 texts are not measured and keep the size the caller asked for.
        int w = 0, h = 0, baseline = 0;
        if (FontManager::CalcInfoWrap(1, text.data(), kSmallWrap, &w, &h, &baseline, 0) && h > kSmallTextHeight)
            large = true;
    }

    int aw = 0, ah = 0;
    GumpArtGetSize(kFrameArt, &aw, &ah);
    // The text area plus one frame piece on each side. If the piece were 40 wide, a small box
    // would be 2 * 40 + 115 = 195 wide and, outside the game, start at x = 320 - 97 = 223.
    width = 2 * aw + (large ? kLargeWrap : kSmallWrap);
    height = 2 * ah + (large ? 124 : 33);
    pitch = width;
    if (theApp().inGame) {
        x = GraphicManager::getGameplayWindowHalfWidth() - width / 2;
        y = GraphicManager::getGameplayWindowHalfHeight() - height / 2;
    } else {
        x = 320 - width / 2;
        y = 240 - height / 2;
    }
    normalX = minimizedX = x;
    normalY = minimizedY = y;

    MakeFrameTable(this, 2, "waiting framedata");
    if (frames) {
        // Frame 1 keeps the bare background and frame 0 is a copy of it with the text on top. The
        // text is drawn only when both pictures exist.
        GumpBitmap* clean = NewFramePicture(width, height, "waiting frame1 pBMP");
        GumpBitmap* shown = NewFramePicture(width, height, "waiting frame0 pBMP");
        frames[1].picture = clean;
        frames[0].picture = shown;
        if (clean) DrawGumpBackground(kFrameArt, clean, false);
        if (clean && shown) {
            std::memcpy(shown->pixels(), clean->pixels(), static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
            // The large rectangle is 312 - 44 = 268 wide and 168 - 44 = 124 high, matching
            // kLargeWrap and the 124 added to the height above. Change these together.
            Rect clip = large ? Rect{44, 44, 312, 168} : Rect{44, 44, 44 + kSmallWrap, 44 + kSmallTextHeight};
            int wrap = large ? kLargeWrap : kSmallWrap;
            if (unicode) {
                // Font, space width and anti-aliasing are settings shared by all UTF-16 drawing,
                // so they are saved here and put back after the text.
                int font = UnicodeGetFont(), space = UnicodeGetSpaceWidth();
                bool antiAlias = UnicodeGetAntiAlias();
                UnicodeSetFont(0);
                UnicodeSetSpaceWidth(6);
                UnicodeSetAntiAlias(false);
                UnicodeDrawTextWrapped(shown, wrap, unicodeText.data(), 44, 44, 1, clip, true);
                UnicodeSetFont(font);
                UnicodeSetSpaceWidth(space);
                UnicodeSetAntiAlias(antiAlias);
            } else {
                // The large box's font 2; a text taller than its area in font 2 takes the smaller
                // font 1 rather than losing its end.
                int font = large ? 2 : 1, w = 0, h = 0, baseline = 0;
                if (large && FontManager::CalcInfoWrap(2, text.data(), wrap, &w, &h, &baseline, 0) &&
                    h > clip.bottom - clip.top)
                    font = 1;
                FontManager::DrawstringBuf(44, 44, font, kTextHue, text.data(), wrap, shown, clip, 0, 0, true);
            }
        }
    }

    busy = false;
    int bw = 0, bh = 0;
    // Art 1150 is measured for both styles, so the other button set is placed by its size too. The
    // button's top sits two button heights above the bottom edge: with a height of 113 and a
    // button 20 high, y = 73.
    GumpArtGetSize(1150, &bw, &bh);
    auto* b = new CButtonGump((width - bw) / 2, height - 2 * bh, this, CButtonGump::kPush, 0, CancelButton,
                              busyStyle ? 1150 : 1153, busyStyle ? 1152 : 1155, 0);
    b->hoverArt = busyStyle ? 1151 : 1154;
    // Linked as the box's first child, which is where button() looks for it.
    CGumpManager::AddGump(b, this);
    // The busy flag records that PushBusy was called, so that the destructor makes exactly one
    // matching PopBusy. A small box in the busy style gets the button arts but leaves the cursor
    // alone.
    if (busyStyle && large) {
        busy = true;
        MouseManager::PushBusy();
        MouseManager::SetCursorType(cursorkind::Pointer);
    }
}

CWaitingGump::~CWaitingGump()
{
    if (busy) {
        MouseManager::PopBusy();
        MouseManager::SetCursorType(cursorkind::Pointer);
    }
    if (CGumpManager::modalGump() == this) CGumpManager::setModalGump(nullptr);
    const GumpLinks& links = gumpLinks();
    // After CancelButton this runs a second time for the same box, so the hook has to accept a box
    // it has already forgotten.
    if (links.forgetWaitingBox) links.forgetWaitingBox(this);
    if (savedFocus && shutdownSequenceStarted) {
        // At the end of the program every window goes, the field the box took the keyboard from
        // next: it is not handed the keyboard back or repainted (the art cache is closed by then,
        // and each fetch of its frame art would be refused with an error).
    } else if (CGump* focus = savedFocus) {
        // savedFocus is cleared when that gump dies first (forget), so it is alive here.
        if (focus != CGumpManager::focusGump()) CGumpManager::SetFocusGump(focus);
        // An input field is repainted because its look may depend on having the focus.
        if ((focus->IsInputControlGump() || focus->IsUnicodeInputControlGump()) && links.redrawInputControl)
            links.redrawInputControl(focus);
    } else {
        CGumpManager::ReleaseFocus();
    }
    FreeFrameTable(this, {"waiting frame0 pBMP", "waiting frame1 pBMP"}, "waiting framedata");
}

CWaitingGump* CWaitingGump::From(CGump* gump)
{
    // The names are compared as pointers, not as text: a gump counts as a waiting box only if its
    // debugName was set from this very constant.
    return gump && gump->debugName == kDebugName ? static_cast<CWaitingGump*>(gump) : nullptr;
}

void CWaitingGump::forget(const CGump* dying)
{
    // Two separate tests, because one gump can be both the hidden one and the former focus.
    if (hiddenGump == dying) hiddenGump = nullptr;
    if (savedFocus == dying) savedFocus = nullptr;
}

CGump* CWaitingGump::button() const { return firstChild; }

void CWaitingGump::CancelButton(CGump* gump)
{
    CWaitingGump* box = From(gump);
    if (!box) return;
    // The hidden gump is shown first, while the box is certain to exist. Returning to the main
    // menu may delete the box, so the watch decides whether the delete is still due; without it
    // the box could be deleted twice.
    if (box->hiddenGump) box->hiddenGump->visible = 1;
    const GumpLinks& links = gumpLinks();
    if (links.forgetWaitingBox) links.forgetWaitingBox(box);
    GumpWatch alive(box);
    if (box->cancelReturnsToMenu && links.returnToMainMenu) links.returnToMainMenu();
    if (alive.alive()) delete box;
}

// A large box claims every point, even outside its picture, so clicks do not reach what lies below
// it. A small one is hit just on its non-zero pixels.
bool CWaitingGump::IsPointInside(int px, int py) { return large || frameZeroHit(this, px, py); }

void CWaitingGump::OnLButtonDown(int px, int py)
{
    if (CGumpManager::modalGump() != this) BringToFront(false);
    dragging = true;
    dragAnchorX = px;
    dragAnchorY = py;
}

void CWaitingGump::OnMouseDrag(int px, int py)
{
    // The press point is kept as the anchor for the whole drag: pressed at (10, 5) and now at (14,
    // 8), the box moves by (4, 3). A large box stays where it is.
    if (dragging && !large) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CWaitingGump::OnKeyPress(uint32_t key)
{
    // Escape dismisses a box as its button does; a box without its button waits for the server.
    // The keys press the button: its callback, which its opener may have replaced.
    const bool buttonShown = button() && button()->visible;
    // Enter works even when the button is hidden or missing; Escape needs it visible.
    if (key != kEnterKey && !(key == kEscapeKey && buttonShown)) return;
    auto* b = button() && button()->IsButtonGump() ? static_cast<CButtonGump*>(button()) : nullptr;
    if (b && b->callback) {
        CButtonGump::Callback pressed = b->callback;  // the box may die in it, and the button with it
        // The callback gets the box, not the button, just as CancelButton expects. Nothing of the
        // box may be used after this call.
        pressed(this);
    } else {
        CancelButton(this);
    }
}

// ---- CDeathMenuGump -----------------------------------------------------------------------------

CDeathMenuGump::CDeathMenuGump()
{
    debugName = kDebugName;
    artId = kFrameArt;
    width = kWidth;
    height = kHeight;
    pitch = kWidth;
    x = normalX = minimizedX = GraphicManager::getGameplayWindowHalfWidth() - kWidth / 2;
    y = normalY = minimizedY = GraphicManager::getGameplayWindowHalfHeight() - kHeight / 2;
    MakeFrameTable(this, 1, "DeathMenu framedata");
    if (frames) {
        GumpBitmap* p = NewFramePicture(kWidth, kHeight, "DeathMenu frame0 pBMP");
        frames[0].picture = p;
        if (p) {
            DrawGumpBackground(kFrameArt, p, false);
            int h = 0, baseline = 0;
            FontManager::LineMetrics(1, h, baseline);
            Rect whole{0, 0, kWidth, kHeight};
            // The labels use the same 20 and 60 as the tops of the two buttons below, plus the
            // font's baseline. Move a label and its button together.
            FontManager::Drawstring(60, baseline + 20, 1, kTextHue, "Play As Ghost", p, whole);
            FontManager::Drawstring(60, baseline + 60, 1, kTextHue, "Resurrect With Penalties", p, whole);
        }
    }
    // The buttons are added even when the picture could not be made, so the choice can still be
    // given.
    CGumpManager::AddGump(new CButtonGump(20, 20, this, CButtonGump::kPush, 0, PlayAsGhostButton, 5050, 5051, 0), this);
    CGumpManager::AddGump(new CButtonGump(20, 60, this, CButtonGump::kPush, 0, ResurrectButton, 5050, 5051, 0), this);
}

CDeathMenuGump::~CDeathMenuGump()
{
    // Clears the modal pointer only if it is this menu, so that another modal gump keeps its
    // place.
    if (CGumpManager::modalGump() == this) CGumpManager::setModalGump(nullptr);
    FreeFrameTable(this, {"DeathMenu frame0 pBMP"}, "DeathMenu framedata");
}

bool CDeathMenuGump::IsPointInside(int px, int py)
{
    // The whole rectangle counts, with no look at the pixels, so clicks on see-through spots of
    // the frame stay with the menu.
    return visible && px >= 0 && py >= 0 && px < kWidth && py < kHeight;
}

void CDeathMenuGump::HandleMouseMove(int, int) { MouseManager::SetCursorType(cursorkind::Pointer); }

void PlayAsGhostButton(CGump* menu)
{
    // The menu is deleted whether or not the choice could be sent. The delete comes last because
    // the menu, and the button that called this, are gone afterwards.
    sendDeathChoice(2);
    delete menu;
}

void ResurrectButton(CGump*) { sendDeathChoice(1); }
