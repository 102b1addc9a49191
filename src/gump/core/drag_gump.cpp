// CDragGump (see drag_gump.h).
#include "gump/core/drag_gump.h"

#include "audio/sound.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/core/open_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The same two tags go to the allocating calls and to the destructor's FreeFrameTable, so each
// allocation is released under the tag it was made with.
constexpr const char* kFrameTag = "draggump frame0";
constexpr const char* kTableTag = "draggump framedata";
// Item graphics 13700 to 13729 are drawn from gump art instead of static art: subtracting 11369
// gives gump arts 2331 to 2360.
constexpr int kPieceFirst = 13700, kPieceLast = 13729, kPieceToGumpArt = 11369;

// Without a connection the message is dropped silently; the drop methods still go on to end the
// drag.
void sendMessage(PacketBuffer& m)
{
    if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
}

// The coordinates are narrowed to the message's field sizes. A container serial of 0xFFFFFFFF
// means the ground, as DropOnGameView passes it.
void sendDrop(uint32_t serial, int x, int y, int z, uint32_t container)
{
    PacketStorage<kDropItemLength> m;
    BuildDropItem(m, serial, static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<int8_t>(z), container);
    sendMessage(m);
}

void mousePosition(int& x, int& y)
{
    if (gumpLinks().mousePosition) gumpLinks().mousePosition(x, y);
    else MouseManager::GetMousePos(x, y);
}

// Must run once, on the finished picture: a second pass would take 565 pixels for 555 ones. Zero
// pixels are skipped and stay zero.
void to565(GumpBitmap* p)
{
    if (!p || !config().use565) return;
    uint16_t* px = p->pixels();
    for (int i = 0; i < p->width * p->height; ++i)
        if (px[i]) px[i] = Pixel555To565(px[i]);
}

// The drag gumps alive (one or two at most).
std::vector<CDragGump*>& liveDrags()
{
    static std::vector<CDragGump*> drags;
    return drags;
}

}  // namespace

// Only the pointer is dropped. The highlight link is not called, so a paperdoll that is closing
// gets no request to redraw, neither now nor from the drag's destructor.
void CDragGump::ForgetHighlight(const CGump* paperdoll)
{
    for (CDragGump* d : liveDrags())
        if (d->highlightTarget == paperdoll) d->highlightTarget = nullptr;
}

DragLinks& dragLinks()
{
    static DragLinks l;
    return l;
}

// Gold picks its picture by amount and is never a pile: 1 gives the graphic itself, 2 to 5 the
// next one, 6 or more the one after. The flesh art is returned as it stands, without
// kFirstStaticArt added. For other items, a stackable amount of 2 or more sets pile.
int32_t CDragGump::PictureArt(const DragItem& item, bool& pile)
{
    pile = false;
    const int g = item.graphic;
    if (item.gold) return kFirstStaticArt + g + (item.amount <= 1 ? 0 : item.amount <= 5 ? 1 : 2);
    if (config().CensorFlesh && item.flesh) return kFleshArt;
    pile = item.amount >= 2 && (item.tileFlags & dragflag::Stackable);
    return kFirstStaticArt + g;
}

// The frame table has to exist before the picture is made, and the picture before startUnderMouse,
// which centres the gump by the picture's width and height.
CDragGump::CDragGump(const DragItem& lifted) : item(lifted)
{
    debugName = kDebugName;
    liveDrags().push_back(this);
    MouseManager::SetCapture(this);
    MakeFrameTable(this, 1, kTableTag);
    makeItemPicture();
    startUnderMouse();
}

CDragGump::CDragGump(int32_t gumpArt)
{
    debugName = kGenericDebugName;
    liveDrags().push_back(this);
    MouseManager::SetCapture(this);
    MakeFrameTable(this, 1, kTableTag);
    // useGumpArtPicture writes to frames[0], so without a table only the art id is kept.
    if (frames) useGumpArtPicture(gumpArt);
    else artId = gumpArt;
    startUnderMouse();
}

// The closing OnMouseDrag gets the mouse in gump coordinates. With width 44 and the mouse at 100,
// x becomes 78 and the call passes 22, which is half the width, so the gump does not move; the
// call is there to look up what lies under the mouse and light a paperdoll.
void CDragGump::startUnderMouse()
{
    int mx = 0, my = 0;
    mousePosition(mx, my);
    x = mx - width / 2;
    y = my - height / 2;
    CGumpManager::AddGump(this);
    RestoreCursorType(0);
    OnMouseDrag(mx - x, my - y);
}

void CDragGump::useGumpArtPicture(int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    width = pitch = w;
    height = h;
    GumpBitmap* p = w > 0 && h > 0 ? NewFramePicture(w, h, kFrameTag) : nullptr;
    frames[0].picture = p;
    if (p) {
        // Cleared first because the spans need not cover every pixel; what they leave out stays
        // zero.
        std::memset(p->pixels(), 0, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint16_t));
        GumpArtDraw(CopySpan, art, 0, 0, p->pixels(), w, h);
        to565(p);
    }
    artId = art;
}

// On an early return the gump still works as a drag, only without a picture. The makeable cases
// are a gump art piece, or one static art drawn once or, for a pile, twice.
void CDragGump::makeItemPicture()
{
    if (!frames) return;
    const int g = item.graphic;
    if (g >= kPieceFirst && g <= kPieceLast) {
        useGumpArtPicture(g - kPieceToGumpArt);
        return;
    }
    bool pile = false;
    int32_t art = PictureArt(item, pile);
    const ArtItem* a = SkipDrawHandler::GetArt(art);
    // A missing art, or one that is land, is replaced by the first static art; if that fails too,
    // nothing is drawn.
    if (!a || a->isLand()) a = SkipDrawHandler::GetArt(kFirstStaticArt);
    if (!a || a->isLand()) return;
    // A pile needs room for the second copy, drawn 5 pixels right and down: a 44 wide art makes a
    // picture 49 wide.
    const int extra = pile ? kPileOffset : 0;
    width = pitch = a->width() + extra;
    height = a->height() + extra;
    GumpBitmap* p = width > 0 && height > 0 ? NewFramePicture(width, height, kFrameTag) : nullptr;
    frames[0].picture = p;
    if (!p) return;
    std::memset(p->pixels(), 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint16_t));

    SpanCallback span = CopySpan;
    // Blood censoring wins over the item's hue. A hue without a valid index leaves the plain copy.
    if (config().CensorBlood && item.blood) {
        span = CensorBloodSpan;
    } else if (item.hue != 0 && HueManager::HueIndex(item.hue) >= 0) {
        SetSpanHue(HueManager::HueIndex(item.hue));
        span = (item.tileFlags & dragflag::PartialHue) ? PartialHueSpan : HueSpan;
    }
    // The draw target is shared by all users of SkipDrawHandler, so it is saved here and put back,
    // origin included, once the picture is drawn.
    uint16_t* oldTarget = SkipDrawHandler::target();
    int oldPitch = SkipDrawHandler::targetPitch();
    ptrdiff_t oldOrigin = SkipDrawHandler::targetOrigin();
    SkipDrawHandler::SetTarget(p->pixels(), width);
    SkipDrawHandler::Draw(span, a, 0, 0);
    if (pile) SkipDrawHandler::Draw(span, a, kPileOffset, kPileOffset);
    SkipDrawHandler::SetTarget(oldTarget, oldPitch, oldOrigin);
    to565(p);
}

// Every way a drag ends passes through here, so the cleanup does not rely on finish. The lit
// paperdoll is told -1 to unlight its slot, and the frame table goes last, before the base
// destructor runs.
CDragGump::~CDragGump()
{
    auto& drags = liveDrags();
    drags.erase(std::remove(drags.begin(), drags.end(), this), drags.end());
    if (dragLinks().dragEnded) dragLinks().dragEnded(this);
    MouseManager::ReleaseCaptureIf(this);
    if (highlightTarget && dragLinks().setPaperdollHighlight) dragLinks().setPaperdollHighlight(highlightTarget, -1);
    highlightTarget = nullptr;
    FreeFrameTable(this, {kFrameTag}, kTableTag);
}

// The target is set directly instead of through setHighlight, so the link is not called for it
// now. The drag step that follows keeps it while the mouse is over this paperdoll and clears it
// otherwise.
void CDragGump::LiftedFrom(CGump* paperdoll)
{
    highlightTarget = paperdoll;
    int mx = 0, my = 0;
    mousePosition(mx, my);
    OnMouseDrag(mx - x, my - y);
}

bool CDragGump::itemHeld() const { return dragLinks().itemHeld ? dragLinks().itemHeld() : true; }

// The old paperdoll is unlit before the new one is lit, so a drag lights one at a time. An
// unchanged target returns early, which spares a re-render on every mouse move.
void CDragGump::setHighlight(CGump* paperdoll)
{
    if (paperdoll == highlightTarget) return;
    const DragLinks& l = dragLinks();
    if (highlightTarget && l.setPaperdollHighlight) l.setPaperdollHighlight(highlightTarget, -1);
    highlightTarget = paperdoll;
    if (paperdoll && l.setPaperdollHighlight) l.setPaperdollHighlight(paperdoll, item.layer);
}

// The point is in gump coordinates, so subtracting half the size gives the distance that recentres
// the gump on the mouse: with width 44, a px of 30 moves it 8 to the right. The lookups then use
// the new centre and leave out this gump, which would otherwise be found under the mouse itself.
void CDragGump::OnMouseDrag(int px, int py)
{
    MoveBy(px - width / 2, py - height / 2, true);
    int sx = x + width / 2, sy = y + height / 2;
    CGump* under = CGumpManager::GetGumpAt(sx, sy, this, false);
    if (itemHeld()) {
        const DragLinks& l = dragLinks();
        if (under && under->IsPaperdollGump()) {
            // A paperdoll is lit only for a wearable item whose layer is free on it. OnLButtonUp
            // equips only on the lit paperdoll, so this test also decides where an item may be
            // worn.
            if (under != highlightTarget && (item.tileFlags & dragflag::Wearable) && l.paperdollLayerFree &&
                l.paperdollLayerFree(under, item.layer))
                setHighlight(under);
        } else {
            setHighlight(nullptr);
        }
    }
    // While the right button is held, moves are handed on to the game view in its own coordinates,
    // since this gump has the capture.
    if (rightButtonDown && under && under == CGumpManager::gameView()) {
        int vx = sx, vy = sy;
        under->ScreenToGumpCoords(vx, vy);
        under->OnMouseDrag(vx, vy);
    }
}

void CDragGump::HandleMouseMove(int px, int py)
{
    MouseManager::SetCapture(this);
    OnMouseDrag(px, py);
}

// The right button goes on to the game view under the mouse (walking while carrying).
void CDragGump::passRightButton(int px, int py, bool down)
{
    // Recorded before the view test, so that a release outside the game view still stops
    // OnMouseDrag from forwarding moves.
    rightButtonDown = down ? 1 : 0;
    int sx = px, sy = py;
    GumpToScreenCoords(sx, sy);
    CGump* view = CGumpManager::gameView();
    if (!view || CGumpManager::GetGumpAt(sx, sy, this, false) != view) return;
    view->ScreenToGumpCoords(sx, sy);
    // The view gets the position before the button event.
    view->HandleMouseMove(sx, sy);
    if (down) view->OnRButtonDown(sx, sy);
    else view->OnRButtonUp(sx, sy);
}

void CDragGump::OnRButtonDown(int px, int py) { passRightButton(px, py, true); }
void CDragGump::OnRButtonUp(int px, int py) { passRightButton(px, py, false); }

void CDragGump::OnMouseUpdate()
{
    if (CGump* view = CGumpManager::gameView()) view->OnMouseUpdate();
}

// The drag ends: the capture is released first, then the gump goes; nothing of it is touched after.
void CDragGump::finish()
{
    MouseManager::ReleaseCaptureIf(this);
    delete this;
}

// The sound plays in any case. If the item cannot be returned, the method leaves without text and
// the drag goes on; otherwise finish deletes the gump, so callers must return at once.
void CDragGump::refuse(const char* line)
{
    const DragLinks& l = dragLinks();
    if (l.playSound) l.playSound(kDropRefusedSound);
    else if (SoundManager* s = soundManager()) s->PlaySound(kDropRefusedSound, 0, 0, false, 0, true);
    // Kept on the mouse, a refused item would follow the pointer until the player found a place the
    // rules take; it goes back where it came from instead, as the server's own refusal puts it.
    if (!l.returnHeldItem || !l.returnHeldItem()) return;
    if (line && l.showSystemText) l.showSystemText(line);
    finish();
}

// Both coordinates are 0xFFFF because no place inside the target is chosen; the receiver is named
// by its serial alone.
void CDragGump::dropInto(uint32_t containerSerial) { sendDrop(item.serial, 0xFFFF, 0xFFFF, 0, containerSerial); }

// Objects are tried first, then the ground. Nothing, land and items with the Surface flag go on to
// the ground drop; every other kind is sent or refused within the switch.
void CDragGump::DropOnGameView(int viewX, int viewY)
{
    const DragLinks& l = dragLinks();
    DropObject o = l.objectAt ? l.objectAt(viewX, viewY) : DropObject{};
    if (o.kind != DropObject::None && !o.inReach) return refuse(kTooFarText);
    switch (o.kind) {
    case DropObject::Mobile: dropInto(o.serial); return finish();
    case DropObject::Container: {
        int w = 0, h = 0;
        if (l.containerItemArea) {
            l.containerItemArea(o.graphic, w, h);
        } else {
            Rect r;
            GetContainerItemRect(GetContainerGumpArt(o.graphic), r);
            w = r.right - r.left;
            h = r.bottom - r.top;
        }
        // An item whose picture is larger than the container's item area in either direction is
        // refused; an equal size fits.
        if (w < width || h < height) return refuse();
        dropInto(o.serial);
        return finish();
    }
    case DropObject::Item:
        // Two stackable items of the same graphic and hue merge: the target item's serial goes in
        // the container field, with its own position.
        if (o.amount && (o.tileFlags & dragflag::Stackable) && item.amount && (item.tileFlags & dragflag::Stackable) &&
            o.graphic == item.graphic && o.hue == item.hue) {
            sendDrop(item.serial, o.x, o.y, o.z, o.serial);
            return finish();
        }
        if (!(o.tileFlags & dragflag::Surface)) return refuse();
        break;
    default: break;
    }
    // The ground, at the point under the picture's lower middle.
    int tx = 0, ty = 0, z = 0;
    // The offset depends on the picture's size: at viewY 200 a height of 64 gives 200 + 32 - 22 =
    // 210, while a height of 44 leaves 200 as it is.
    GroundDrop g = l.groundDrop ? l.groundDrop(viewX + width / 2 - 22, viewY + height / 2 - 22, tx, ty, z)
                                : GroundDrop::Nothing;
    // With nothing under the point there is no sound and no return: the item stays on the mouse.
    if (g == GroundDrop::Nothing) return;
    if (g == GroundDrop::TooFar) return refuse(kTooFarText);
    if (g == GroundDrop::OutOfSight) return refuse(kOutOfSightText);
    if (g == GroundDrop::Refused) return refuse();
    sendDrop(item.serial, tx, ty, z, 0xFFFFFFFFu);
    finish();
}

void CDragGump::OnLButtonUp(int px, int py)
{
    int sx = px, sy = py;
    GumpToScreenCoords(sx, sy);
    CGump* t = CGumpManager::GetGumpAt(sx, sy, this, true);
    CGump* view = CGumpManager::gameView();
    const DragLinks& l = dragLinks();

    // A greeting card is no held item, so it is settled before the drop rules. The drag ends
    // wherever it is released; only a mobile in the game view causes a message.
    if (config().EnableMessenger && greetingCard) {
        if (t && t == view && l.objectAt) {
            int vx = sx, vy = sy;
            view->ScreenToGumpCoords(vx, vy);
            DropObject o = l.objectAt(vx, vy);
            if (o.kind == DropObject::Mobile) {
                PacketStorage<kMessengerAddressLength> m;
                BuildMessengerAddress(m, o.serial);
                sendMessage(m);
            }
        }
        return finish();
    }
    if (!t || !t->IsDropTarget()) return;
    // With no item held there is nothing to drop: a release over the game view ends the drag, and
    // one elsewhere leaves it running.
    if (!itemHeld()) {
        if (t == view) finish();
        return;
    }
    int tx = sx, ty = sy;
    t->ScreenToGumpCoords(tx, ty);
    if (t == view) return DropOnGameView(tx, ty);
    if (t->IsPaperdollGump()) {
        uint32_t container = 0;
        // Asked before equipping, so that an item released on a worn container goes into it
        // instead of onto the figure.
        if (l.paperdollContainerAt && l.paperdollContainerAt(t, tx, ty, container)) {
            dropInto(container);
            setHighlight(nullptr);
            return finish();
        }
        if (t == highlightTarget) {
            setHighlight(nullptr);
            PacketStorage<kEquipItemLength> m;
            BuildEquipItem(m, item.serial, static_cast<uint8_t>(item.layer),
                           l.paperdollMobileSerial ? l.paperdollMobileSerial(t) : 0);
            sendMessage(m);
            return finish();
        }
    }
    if (t->IsContainerGump()) {
        if (!l.containerOwnerInReach || !l.containerOwnerInReach(t)) return refuse(kTooFarText);
        // The window's link takes the item at the point, so no drop message is sent from here.
        if (l.dropHeldItem && l.dropHeldItem(t, tx, ty)) return finish();
        return refuse();
    }
    if (t->IsSpellbookGump() && item.scroll) {
        uint32_t book = l.spellbookSerial ? l.spellbookSerial(t) : 0;
        if (!book) return refuse();
        dropInto(book);
        return finish();
    }
    refuse();
}
