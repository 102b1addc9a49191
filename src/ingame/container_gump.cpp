/*
 * Draws a container's items over its gump art and turns mouse input on them into lifts, uses,
 * single clicks, target answers and drop messages. Changes do not paint at once: they widen one
 * stale rectangle, and refresh() later renders it into frame 0, from which drawing and hit tests
 * read. The art and visibility of an item are settled in one place, shownOf, so that rendering,
 * redraw rectangles and item lookup agree on what is there. The left button runs through the click
 * tracker: a press stores a serial, and a later drag, tick or release looks that serial up again
 * and acts on it. A file-wide flag holds back marking and rendering while a closing window
 * releases its contents.
 */
#include "ingame/container_gump.h"

#include "appstate/app.h"
#include "audio/sound.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/core/open_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/surfaces.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/scene/gameview.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kTableTag = "framedata for CContainerGump";
constexpr const char* kFrameTag = "container frame";
constexpr const char* kMinimizedTag = "container frame1";
constexpr uint32_t kWearable = 0x400000, kPartialHue = 0x40000, kStackable = 0x800;
// The corners of the minimize button in gump coordinates; the backpack window is the one that gets
// it.
constexpr int kMinimizeLeft = 103, kMinimizeTop = 161, kMinimizeRight = 123, kMinimizeBottom = 180;
constexpr int32_t kAnimationArt = 69;
constexpr int kAnimationX = 45, kAnimationY = 30;

CContainerGump* g_groundGump = nullptr;
bool g_releasing = false;
// Counts updates between two animation steps. It is shared by the windows, while each window keeps
// its own counter.
int g_animationThreshold = 20;

void playSound(int id)
{
    // An id of 0 is what the two tables below give for art without a sound, so such windows open
    // and close silently.
    if (id <= 0) return;
    if (SoundManager* s = soundManager()) s->PlaySound(id, 0, 0, false, 0, true);
}

int openSound(int32_t art)
{
    switch (art) {
    case 60: case 61: return 72;
    case 62: case 72: case 77: case 81: return 47;
    case 63: case 65: return 79;
    case 66: case 67: case 68: case 73: case 74: case 75: case 76: case 78: case 79: return 45;
    default: return 0;
    }
}

int closeSound(int32_t art)
{
    switch (art) {
    case 60: case 61: case 63: case 65: return 88;
    case 62: case 72: case 77: case 81: return 46;
    case 66: case 67: case 68: case 73: case 74: case 75: case 76: case 78: case 79: return 44;
    default: return 0;
    }
}

// The items of a container, first to last.
template <class F>
void forEachItem(const CContainerObj* c, F f)
{
    if (!c) return;
    // The next link is read after f returns, so f must not delete or unlink the item it is given.
    for (CDynamicObj* d = c->contents; d; d = static_cast<CDynamicObj*>(d->worldLinks.next)) f(*d);
}

void sendMessage(PacketBuffer& m)
{
    if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
}

bool targetPending()
{
    const CApp& app = theApp();
    // Both are needed: targeting without a callback would leave a click with nothing to call.
    return app.targeting() && app.targetCallback;
}

bool playerIsGhost()
{
    return CObjectManager::player && CObjectManager::player->IsGhost();
}

}  // namespace

CContainerGump::CContainerGump(int px, int py, CGump* parentGump, CContainerObj* c, int32_t art)
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    parent = parentGump;
    owner = c;
    artId = art;
    m_artYOffset = art == kBoardArt ? kBoardYOffset : 0;
    // The container points back to its window. A newer window for the same container simply
    // overwrites this, which is why the destructor compares before it clears.
    if (c) c->contentsGump = this;
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    width = pitch = w;
    // The picture grows by the shift, so art drawn lower still fits. Only kBoardArt is shifted;
    // kBoardArt2 is a board as well but stays at 0.
    height = h + m_artYOffset;
    // The backpack gets a second frame for its minimized picture. Other art has one, hence the
    // frameCount checks wherever the minimized frame is chosen.
    MakeFrameTable(this, art == kBackpackArt ? 2 : 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kFrameTag);
    if (GumpBitmap* p = framePicture(0))
        std::memset(p->pixels(), 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint16_t));
    if (art == kBackpackArt && frames && frameCount > 1) {
        int mw = 0, mh = 0;
        GumpArtGetSize(kMinimizedBackpackArt, &mw, &mh);
        minimizedWidth = mw;
        minimizedHeight = mh;
        if (GumpBitmap* m = NewFramePicture(mw, mh, kMinimizedTag)) {
            std::memset(m->pixels(), 0, static_cast<size_t>(mw) * static_cast<size_t>(mh) * sizeof(uint16_t));
            GumpArtDraw(CopySpan, kMinimizedBackpackArt, 0, 0, m->pixels(), mw, mh);
            frames[1].picture = m;
        }
        auto* minimize = new CButtonGump(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, this,
                                         CButtonGump::kPush, 0, [](CGump* g) { if (g) g->Minimize(); }, 0);
        CGumpManager::AddGump(minimize, this);
    }
    // Only marks the picture, and needs width and height to be set by now. The items are drawn by
    // the first refresh().
    RedrawAll();
    if (c && c->container && c->container->IsPlayer() && c->layer == kPlayerGroundLayer) g_groundGump = this;
    playSound(openSound(art));
}

const GumpBound& CContainerGump::servedBound()
{
    // Counts container windows that are not spellbooks, unless their owner lies directly on the
    // player. The backpack is therefore left out, but a bag inside it counts, since that bag's
    // container is the backpack and not the player.
    static const GumpBound b{[](const CGump& g) {
                                 if (!g.IsContainerGump() || g.IsSpellbookGump()) return false;
                                 const CObj* o = g.owner;
                                 const CDynamicObj* d = o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o) : nullptr;
                                 return !(d && d->container && d->container == CObjectManager::player);
                             },
                             kMostOpen, "HandleOpenContainer: container windows"};
    return b;
}

CContainerGump::~CContainerGump()
{
    // The overhead texts shown over its items go first.
    if (const auto& barkOwner = gumpLinks().barkOwnerGump) {
        // The cursor steps on before the gump it handed out is deleted, so the walk survives the
        // deletions.
        GumpCursor walk(CGumpManager::head());
        while (CGump* g = walk.take())
            if (g->IsBarkGump() && barkOwner(g) == this) delete g;
    }
    CContainerObj* c = container();
    if (c) {
        // The client forgets what was inside a container whose window closes, except a corpse's.
        if (!c->IsCorpse()) {
            // The old value is put back instead of false: if releasing the children destroys
            // another container window, its destructor must not end the release that is still
            // running out here.
            bool was = g_releasing;
            g_releasing = true;
            c->ReleaseChildren();
            g_releasing = was;
        }
        // Another window may have taken over the link since, and its claim must stay.
        if (c->contentsGump == this) c->contentsGump = nullptr;
    }
    FreeFrameTable(this, {kFrameTag, kMinimizedTag}, kTableTag);
    if (g_groundGump == this) {
        // Cleared before the release below, so that a CloseGroundContainer() reached from there
        // would delete null and not this window a second time. The local c still holds the
        // container after owner is dropped.
        g_groundGump = nullptr;
        // The ground container goes with its window, through its own release, so that the player's
        // layer slot and the object lists let go of it.
        owner = nullptr;
        if (c) c->Release();
    }
    playSound(closeSound(artId));
}

CContainerObj* CContainerGump::container() const
{
    // The cast to a container is valid only after both checks, which run from the general type to
    // the narrower one.
    return owner && owner->IsDynamic() && static_cast<CDrawItem*>(owner)->IsContainer() ? static_cast<CContainerObj*>(owner)
                                                                                         : nullptr;
}

CContainerGump* CContainerGump::playerGroundGump() { return g_groundGump; }

// Does nothing when no ground window is open, since deleting null is harmless. The destructor
// resets the pointer itself.
void CContainerGump::CloseGroundContainer() { delete g_groundGump; }

bool CContainerGump::releasingContents() { return g_releasing; }

// ---- drawing

CContainerGump::Shown CContainerGump::shownOf(const CDynamicObj& item) const
{
    // Starts out as skipped, so each early return below hides the item from drawing, redraw
    // rectangles and hit tests alike. Hair is hidden this way.
    Shown s;
    const uint32_t flags = item.GetTileFlags();
    if (item.graphic < 0x4000 && (flags & kWearable) && CObj::IsHair(&item)) return s;
    if (boardMode()) {
        // A piece is gump art graphic - 11369; an item below that has no piece and is not shown.
        int32_t art = static_cast<int32_t>(item.graphic) - kPieceToGumpArt;
        int w = 0, h = 0;
        // Graphic 12000 gives art 631, while graphic 11000 gives -369 and is hidden. Art without a
        // size is hidden too.
        if (art < 0) return s;
        GumpArtGetSize(art, &w, &h);
        if (w <= 0 || h <= 0) return s;
        s.skip = false;
        s.piece = true;
        s.art = art;
        return s;
    }
    s.art = item.ShownArt();
    const ArtItem* a = s.art >= 0 ? SkipDrawHandler::GetArt(s.art) : nullptr;
    // An item whose static art is absent or is land art is not shown. Callers rely on this: once
    // skip is false they use GetArt's result without a null check.
    if (!a || a->isLand()) return s;
    s.skip = false;
    s.pile = item.IsPile();
    return s;
}

// Gives the rectangle an item covers at its present place, or false when it is not shown. A pile
// is drawn twice, the second copy 5 pixels right and down, so its rectangle grows by 5: a 44 x 30
// pile at (60, 70) covers up to (109, 105), exclusive.
bool CContainerGump::itemRect(const CDynamicObj& item, Rect& r) const
{
    Shown s = shownOf(item);
    if (s.skip) return false;
    int w = 0, h = 0;
    if (s.piece) {
        GumpArtGetSize(s.art, &w, &h);
    } else {
        const ArtItem* a = SkipDrawHandler::GetArt(s.art);
        w = a->width();
        h = a->height();
    }
    const int extra = s.pile ? kPileOffset : 0;
    r = Rect{item.locX, item.locY, item.locX + w + extra, item.locY + h + extra};
    return true;
}

void CContainerGump::drawItem(const CDynamicObj& item, const Rect& clip, uint16_t* target)
{
    Shown s = shownOf(item);
    if (s.skip) return;
    const bool hovered = item.serial == m_hovered && m_hovered != 0;
    // The hover hue replaces the item's own. Hues above 60000 are drawn as hue 2, and 0 means no
    // hue, which becomes index -1 below.
    int hueNumber = hovered ? kHoverHue : item.hue > 60000 ? 2 : item.hue;
    // One clamp for every lookup: a hue outside the table draws the item unhued.
    const int index = hueNumber ? HueManager::HueIndex(hueNumber) : -1;
    if (s.piece) {
        SpanCallback span = CopySpan;
        if (index >= 0) {
            SetSpanHue(index);
            span = HueSpan;
        }
        GumpArtDrawClipped(span, s.art, clip, item.locX, item.locY, target, width, height);
        return;
    }
    const ArtItem* a = SkipDrawHandler::GetArt(s.art);
    SpanCallback span = CopySpan;
    // Censoring comes before any hue, so a blood item keeps its censored look even under the
    // mouse.
    if (config().CensorBlood && item.IsBloodArt()) {
        span = CensorBloodSpan;
    } else if (index >= 0) {
        SetSpanHue(index);
        // A partial hue applies only while the item is not hovered; the lit item is coloured as a
        // whole.
        span = !hovered && (item.GetTileFlags() & kPartialHue) ? PartialHueSpan : HueSpan;
    }
    SkipDrawHandler::DrawClipped(span, a, clip, item.locX, item.locY);
    if (s.pile) SkipDrawHandler::DrawClipped(span, a, clip, item.locX + kPileOffset, item.locY + kPileOffset);
}

void CContainerGump::RedrawRect(const Rect& asked)
{
    // Marks are dropped, not postponed, while contents are being released, as the window doing it
    // is about to go.
    if (g_releasing) return;
    Rect r{std::max(asked.left, 0), std::max(asked.top, 0), std::min(asked.right, width), std::min(asked.bottom, height)};
    // A picture with shifted art is marked whole whatever was asked. This comes after the
    // clipping, so even a request lying outside the picture renders it again.
    if (m_artYOffset != 0) r = Rect{0, 0, width, height};
    if (r.right <= r.left || r.bottom <= r.top) return;
    // Marks merge into their bounding box: (10, 10, 30, 30) and then (50, 40, 60, 60) leave (10,
    // 10, 60, 60), with the space between them included.
    if (!m_dirty) m_stale = r;
    else
        m_stale = Rect{std::min(m_stale.left, r.left), std::min(m_stale.top, r.top), std::max(m_stale.right, r.right),
                       std::max(m_stale.bottom, r.bottom)};
    m_dirty = true;
}

void CContainerGump::refresh()
{
    if (!m_dirty || g_releasing) return;
    // Cleared before the picture is looked up, so a window without a picture does not try again on
    // each call.
    m_dirty = false;
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    const Rect r = m_stale;
    ++m_renders;
    uint16_t* px = p->pixels();
    // The art is a keyed copy: where it is transparent it writes nothing, so the stale rectangle is
    // cleared first, or what an item that left or moved drew there would stay.
    for (int yy = r.top; yy < r.bottom; ++yy)
        std::memset(px + static_cast<size_t>(yy) * width + r.left, 0, static_cast<size_t>(r.right - r.left) * sizeof(uint16_t));
    GumpArtDrawClipped(CopySpan, artId, r, 0, m_artYOffset, px, width, height);
    CContainerObj* c = container();
    if (!c || !c->contents) return;

    // Items go from the last of the list to the first, so the first ends on top. With 5-6-5 output
    // they are drawn into a scratch picture first, whose pixels are converted as they are copied
    // (a 0 stays transparent), since the static art callbacks write 5-5-5.
    std::vector<const CDynamicObj*> items;
    forEachItem(c, [&](CDynamicObj& d) { items.push_back(&d); });
    const bool convert = config().use565;
    std::vector<uint16_t> scratch;
    uint16_t* target = px;
    if (convert) {
        scratch.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        target = scratch.data();
    }
    // The static art target is shared state. It is saved and put back, or later static art drawing
    // elsewhere would land in this picture, or in the scratch vector after that is freed.
    uint16_t* oldTarget = SkipDrawHandler::target();
    int oldPitch = SkipDrawHandler::targetPitch();
    ptrdiff_t oldOrigin = SkipDrawHandler::targetOrigin();
    SkipDrawHandler::SetTarget(target, width);
    // Drawing is clipped to r because only that part was cleared. Pieces are given the target
    // directly, static art uses the one set above, and both point at the same pixels.
    for (auto it = items.rbegin(); it != items.rend(); ++it) drawItem(**it, r, target);
    SkipDrawHandler::SetTarget(oldTarget, oldPitch, oldOrigin);
    if (convert)
        for (int yy = r.top; yy < r.bottom; ++yy)
            for (int xx = r.left; xx < r.right; ++xx) {
                uint16_t v = scratch[static_cast<size_t>(yy) * width + xx];
                if (v) px[static_cast<size_t>(yy) * width + xx] = Pixel555To565(v);
            }
}

// Uses the item's present position, so an item about to move or leave must be marked before the
// change as well as after it; otherwise its old pixels stay in the picture.
void CContainerGump::RedrawItem(const CDynamicObj& item)
{
    if (CObjectManager::containerContentsBatch) return;
    Rect r;
    if (!itemRect(item, r)) return;
    // Edges held to the picture; right and bottom are exclusive, so the last row and column count.
    r = Rect{std::clamp(r.left, 0, width), std::clamp(r.top, 0, height), std::clamp(r.right, 0, width),
             std::clamp(r.bottom, 0, height)};
    RedrawRect(r);
}

void CContainerGump::Draw(const Rect& rect)
{
    if (!visible) return;
    refresh();
    const GumpBitmap* p = framePicture(minimized && frameCount > 1 ? 1 : 0);
    if (!p) return;
    Rect s = screenRect();
    // The size comes from the picture chosen, not from screenRect(), whose top left corner alone
    // is used here.
    Rect r{s.left, s.top, s.left + p->width, s.top + p->height};
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, r.left, r.top, t.pixels, t.width, t.height);
}

// A pixel of 0 is transparent and does not belong to the window. The picture is brought up to date
// first because items count as well: one that hangs over a transparent part of the art makes that
// spot solid.
bool CContainerGump::IsPointInside(int px, int py)
{
    refresh();
    const GumpBitmap* p = framePicture(minimized && frameCount > 1 ? 1 : 0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

// ---- hit tests

CDynamicObj* CContainerGump::GetItemAt(int px, int py) const
{
    if (px < 0 || py < 0 || px >= width || py >= height) return nullptr;
    CDynamicObj* found = nullptr;
    // The first hit wins, since refresh() draws the first item of the list last and so on top. The
    // walk cannot be stopped, so the remaining items are passed over once one is found.
    forEachItem(container(), [&](CDynamicObj& d) {
        if (found) return;
        Shown s = shownOf(d);
        if (s.skip) return;
        if (s.piece) {
            int w = 0, h = 0;
            GumpArtGetSize(s.art, &w, &h);
            int ix = px - d.locX, iy = py - d.locY;
            if (ix >= 0 && iy >= 0 && ix < w && iy < h && GumpArtHitTest(s.art, ix, iy) != 0) found = &d;
            return;
        }
        const ArtItem* a = SkipDrawHandler::GetArt(s.art);
        auto hit = [&](int ox, int oy) {
            int ix = px - ox, iy = py - oy;
            return ix >= 0 && iy >= 0 && ix < a->width() && iy < a->height() && SkipDrawHandler::GetPixel(a, ix, iy) != 0;
        };
        // A pile is hit through either copy. For one 20 pixels wide at (40, 40), the point (62,
        // 50) misses the first copy but falls on pixel (17, 5) of the second, which counts if that
        // pixel is not transparent.
        if (hit(d.locX, d.locY) || (s.pile && hit(d.locX + kPileOffset, d.locY + kPileOffset))) found = &d;
    });
    return found;
}

// ---- dropping

bool CContainerGump::isPartnerOffer() const { return tradeWindow && partnerOffer; }

// Tries three destinations in turn: into a container under the point, onto a matching stack, or
// into this container at the point. It only sends the request; no item is moved here.
bool CContainerGump::DropHeldItem(int px, int py)
{
    // Raised even if the drop is then refused. The drag gump is raised second, so that it stays
    // above the window.
    frontGump()->BringToFront(false);
    CGump* drag = CObjectManager::dragGump;
    if (drag) drag->BringToFront(false);
    if (isPartnerOffer()) return false;
    CContainerObj* c = container();
    if (!c) return false;
    const LiftedItem& held = CObjectManager::liftedItem;
    const int w = drag ? drag->width : 0, h = drag ? drag->height : 0;
    PacketStorage<kDropItemLength> m;
    CDynamicObj* target = GetItemAt(px, py);
    if (target && target->IsContainer()) {
        Rect area;
        GetContainerItemRect(GetContainerGumpArt(target->graphic), area);
        // Refuses the drop when the dragged picture is larger than the item area of the container
        // it would go into.
        if (area.right - area.left < w || area.bottom - area.top < h) return false;
        // No place is chosen inside the other container: both coordinates go out as 0xFFFF.
        BuildDropItem(m, held.serial, 0xFFFF, 0xFFFF, 0, target->serial);
        sendMessage(m);
        return true;
    }
    // Stacking needs both items stackable with a non-zero amount and of the same graphic and hue.
    // The message then names the target item as the destination, not this container.
    if (target && target->amount != 0 && (target->GetTileFlags() & kStackable) && held.amount != 0 &&
        (held.tileFlags & kStackable) && held.graphic == target->graphic && held.hue == NormalizeHue(target->hue)) {
        BuildDropItem(m, held.serial, static_cast<uint16_t>(target->locX), static_cast<uint16_t>(target->locY),
                      static_cast<int8_t>(target->locZ), target->serial);
        sendMessage(m);
        return true;
    }
    Rect area;
    GetContainerItemRect(GetContainerGumpArt(c->graphic), area);
    // Centres the item on the point, then holds it inside the area. With right edge 186 and width
    // 50, px 180 gives 155, which is pulled back to 136. Left and top are applied last, so an item
    // larger than the area starts at its top left corner.
    int dx = px - w / 2, dy = py - h / 2;
    if (dx + w > area.right) dx = area.right - w;
    if (dy + h > area.bottom) dy = area.bottom - h;
    if (dx < area.left) dx = area.left;
    if (dy < area.top) dy = area.top;
    BuildDropItem(m, held.serial, static_cast<uint16_t>(dx), static_cast<uint16_t>(dy), 0, c->serial);
    sendMessage(m);
    return true;
}

// ---- the mouse

void CContainerGump::setHovered(uint32_t serial)
{
    if (serial == m_hovered) return;
    // Both the item losing the light and the one gaining it are marked, as long as they still
    // exist and lie in this container. One that was deleted or moved elsewhere is left alone.
    CDynamicObj* old = m_hovered ? CObjectManager::FindObject(m_hovered) : nullptr;
    m_hovered = serial;
    CContainerObj* c = container();
    if (old && old->container == c) RedrawItem(*old);
    CDynamicObj* now = serial ? CObjectManager::FindObject(serial) : nullptr;
    if (now && now->container == c) RedrawItem(*now);
}

void CContainerGump::OnLButtonDown(int px, int py)
{
    frontGump()->BringToFront(false);
    m_buttonDown = true;
    m_dragStarted = false;
    m_clicks.press(px, py);
    dragAnchorX = px;
    dragAnchorY = py;
    CDynamicObj* item = minimized ? nullptr : GetItemAt(px, py);
    // Serial 0 means the press hit no item, and a drag then moves the window. A minimized window
    // shows no items, so it takes this path for any press.
    m_pressed = item ? item->serial : 0;
}

void CContainerGump::pickUpPressed()
{
    // Set before any of the refusals below, so that the coming button release ends a drag and is
    // not read as a click.
    m_dragStarted = true;
    CDynamicObj* item = m_pressed ? CObjectManager::FindObject(m_pressed) : nullptr;
    // Nothing is lifted from the partner's offer. The button still counts as down and the pressed
    // item is forgotten, so dragging on moves the trade window instead.
    if (isPartnerOffer()) {
        m_pressed = 0;
        return;
    }
    m_buttonDown = false;
    m_clicks.reset();
    // The item is looked up afresh and may have been deleted or moved since the press. Nothing is
    // lifted while another item is held or while the player is a ghost.
    if (!item || item->container != container() || CObjectManager::itemHeld || playerIsGhost()) return;
    // The window lets go of both serials before the item is handed over, so neither the press nor
    // the light stays tied to an item in the player's hand.
    m_pressed = 0;
    if (m_hovered == item->serial) m_hovered = 0;
    CObjectManager::GetObject(item, 0);
}

void CContainerGump::singleClickPressed()
{
    CDynamicObj* item = m_pressed ? CObjectManager::FindObject(m_pressed) : nullptr;
    // Cleared first, so that one press yields one click whatever the code below leads to.
    m_pressed = 0;
    if (!item) return;
    CApp& app = theApp();
    if (targetPending()) {
        TargetPick pick;
        auto callback = app.targetCallback;  // the call may replace the callback it runs from
        // While a target is awaited, the click answers it and no click message is sent. An item
        // that cannot be turned into a pick is reported as null.
        callback(TargetPickFor(item, pick) ? &pick : nullptr);
        return;
    }
    PacketStorage<kSingleClickLength> m;
    BuildSingleClick(m, item->serial);
    sendMessage(m);
}

void CContainerGump::OnMouseDrag(int px, int py)
{
    if (!m_buttonDown) return;
    if (!m_pressed) {
        // In a trade window the parent moves, so the offers travel with it.
        frontGump()->MoveBy(px - dragAnchorX, py - dragAnchorY, true);
        return;
    }
    if (m_clicks.moved(px, py) == ClickTracker::Event::DragStart) pickUpPressed();
}

void CContainerGump::OnMouseUpdate()
{
    // The tracker reports some events by time alone. A drag needs the button still down, a single
    // click needs it already up.
    switch (m_clicks.tick()) {
    case ClickTracker::Event::DragStart:
        if (m_buttonDown && m_pressed) pickUpPressed();
        break;
    case ClickTracker::Event::SingleClick:
        if (!m_buttonDown && m_pressed) singleClickPressed();
        break;
    default: break;
    }
}

void CContainerGump::OnLButtonUp(int, int)
{
    m_buttonDown = false;
    const bool doubleClick = m_clicks.release();
    // When neither branch runs, m_pressed is kept on purpose: the single click reported by a later
    // tick still needs it.
    if (m_dragStarted) {
        m_dragStarted = false;
        m_clicks.reset();
    } else if (doubleClick) {
        m_clicks.reset();
        // A double click while a target is awaited uses nothing and only forgets the press.
        // Otherwise it restores a minimized window or uses the pressed item, which a ghost cannot
        // do.
        if (!targetPending()) {
            if (minimized) {
                Restore();
            } else if (!playerIsGhost()) {
                CDynamicObj* item = m_pressed ? CObjectManager::FindObject(m_pressed) : nullptr;
                if (item) CObjectManager::UseObject(item);
            }
        }
        m_pressed = 0;
    }
    MouseManager::ReleaseCaptureIf(this);
}

void CContainerGump::OnRButtonUp(int px, int py)
{
    if (parent) {
        // A window inside another passes the click up. The point goes through screen coordinates
        // because each gump measures from its own corner.
        int sx = px, sy = py;
        GumpToScreenCoords(sx, sy);
        parent->ScreenToGumpCoords(sx, sy);
        parent->OnRButtonUp(sx, sy);
        return;
    }
    CloseOnRButtonUp();
}

void CContainerGump::HandleMouseMove(int px, int py)
{
    MouseManager::SetCursorType(targetPending() && !minimized ? cursorkind::Target : cursorkind::Automatic);
    if (minimized) return;
    CDynamicObj* item = GetItemAt(px, py);
    setHovered(item ? item->serial : 0);
}

void CContainerGump::HandleMouseMoveAway() { setHovered(0); }

void CContainerGump::Update()
{
    // Comes before the animation step, which paints straight into the picture; rendering
    // afterwards could wipe the new frame.
    refresh();
    if (artId != kAnimatedArt) return;
    // With a threshold of 20, the first 19 updates return here and the 20th changes the frame. A
    // new random threshold is then drawn.
    if (++m_animationCounter < g_animationThreshold) return;
    g_animationThreshold = CApp::Random(20) + 5;
    m_animationCounter = 0;
    // Switches between 0 and 1, so art 69 and 70 take turns.
    m_animationFrame ^= 1;
    if (GumpBitmap* p = framePicture(0))
        GumpArtDraw(CopySpan, kAnimationArt + m_animationFrame, kAnimationX, kAnimationY, p->pixels(), width, height);
}
