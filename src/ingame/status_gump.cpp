/*
 * Shows the status of one mobile as a full window or a small bar, each drawn ahead into its own
 * frame picture. Values travel from the record and the mobile through currentLook into Redraw,
 * which paints both pictures; later draws and hit tests use the finished pictures until
 * RedrawIfChanged finds a difference. Minimised bars can dock edge to edge: a drag proposes a
 * neighbour, the button's release links the two, and the group then moves, rises and closes
 * together. A group is a singly linked list under a head bar, with side links between neighbours,
 * so a bar must undock before it goes away. Renaming lays a text field over the bar, and the ended
 * field is deleted at a later update.
 */
#include "ingame/status_gump.h"

#include "ingame/strip_window.h"

#include "appstate/app.h"
#include "base/simplestring.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/core/mouse.h"
#include "gump/text/input_control.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "window/surfaces.h"
#include "world/model/mobdraw.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/scene/gameview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The constructor and FreeFrameTable in the destructor must use the same tags.
constexpr const char* kTableTag = "framedata for CStatusGump";
constexpr const char* kFullTag = "status gump frame0";
constexpr const char* kBarTag = "status gump frame1";
// A pointer more than this many pixels from the anchor on either axis turns a press into a drag:
// with the anchor at 10, position 14 is still a click and 15 is a drag.
constexpr int kDragSlop = 4;
constexpr uint8_t kPoisoned = 0x04, kParalysed = 0x08;

// Bars of mobiles other than the player, oldest first. The constructor appends and the destructor
// erases, so the front is the one to close when the limit is reached.
std::vector<CStatusGump*> g_others;

// The names are compared up to their terminator, so leftover bytes behind a shorter name don't
// count as a change.
bool sameRecord(const StatusRecord& a, const StatusRecord& b)
{
    return std::strncmp(a.name, b.name, StatusRecord::kNameBytes) == 0 && a.sex == b.sex && a.strength == b.strength &&
           a.dexterity == b.dexterity && a.intelligence == b.intelligence && a.hits == b.hits &&
           a.maximumHits == b.maximumHits && a.stamina == b.stamina && a.maximumStamina == b.maximumStamina &&
           a.mana == b.mana && a.maximumMana == b.maximumMana && a.gold == b.gold && a.armor == b.armor &&
           a.weight == b.weight;
}

// Accepts null, because the constructor calls it even when the frame table could not be made.
void clearPicture(GumpBitmap* p)
{
    if (p) std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
}

// Measured once on a capital and a descender, so that lines with different letters share one
// baseline; 0 when the font can't be measured.
int textBaseline()
{
    int w = 0, h = 0, baseline = 0;
    return FontManager::GetStringExtent(CStatusGump::kTextFont, "Aq", &w, &h, &baseline) ? baseline : 0;
}

// Here y is the top of the line, and the baseline is added for Drawstring. The clip limits the
// width and never passes the picture's right edge: the name at 86 with a width of 260 ends at 346,
// or sooner in a narrower picture.
void text(GumpBitmap* p, int x, int y, int baseline, const char* s, int clipWidth)
{
    const Rect clip{x, 0, std::min(x + clipWidth, static_cast<int>(p->width)), p->height};
    FontManager::Drawstring(x, y + baseline, CStatusGump::kTextFont, CStatusGump::kTextHue, s, p, clip);
}

void number(GumpBitmap* p, int x, int y, int baseline, unsigned value)
{
    char s[16];
    std::snprintf(s, sizeof s, "%u", value);
    // A clip width of the whole picture, added to x, always reaches past the edge, so the text is
    // cut at the picture's border alone.
    text(p, x, y, baseline, s, p->width);
}

void pair(GumpBitmap* p, int x, int y, int baseline, unsigned current, unsigned maximum)
{
    // Room for two ten-digit numbers, the slash and the terminator, 22 bytes.
    char s[24];
    std::snprintf(s, sizeof s, "%u/%u", current, maximum);
    text(p, x, y, baseline, s, p->width);
}

}  // namespace

// ---- construction

CStatusGump::CStatusGump(CMobile& m, bool minimise)
{
    debugName = kDebugName;
    owner = &m;
    m_serial = m.serial;
    const bool player = m.IsPlayer();
    // Deleting the oldest bar also takes it out of g_others through its destructor, so the list
    // has room before this one is appended.
    if (!player) {
        // A ninth bar of another mobile closes the oldest.
        if (g_others.size() >= static_cast<size_t>(kMaxOtherBars)) delete g_others.front();
        g_others.push_back(this);
    }
    // Takes the first empty watcher slot of the mobile; the destructor empties it again.
    for (CGump*& slot : m.watchers)
        if (!slot) {
            slot = this;
            break;
        }
    artId = kFullArt;
    int w = 0, h = 0;
    GumpArtGetSize(kFullArt, &w, &h);
    // Rounds the width up to a multiple of 8: 401 becomes 408, and 408 stays.
    width = pitch = (w + 7) & ~7;
    height = h;
    int mw = 0, mh = 0;
    GumpArtGetSize(player ? kOwnBarArt : kOtherBarArt, &mw, &mh);
    minimizedWidth = mw;
    minimizedHeight = mh;

    int mx = 0, my = 0;
    MouseManager::GetMousePos(mx, my);
    const int sw = screenSurfaces().width, sh = screenSurfaces().height;
    const int fw = minimise ? mw : width, fh = minimise ? mh : height;
    // The bar's size centres the window on the mouse, even when it opens full; the size actually
    // shown then keeps it on the screen. On a screen 640 wide, a bar 100 wide with the mouse at
    // 630 starts at 580 and is pulled back to 538. The outer max comes last, so a window larger
    // than the screen starts at 0.
    int px = std::max(mx - mw / 2, 0), py = std::max(my - mh / 2, 0);
    px = std::max(std::min(px, sw - 2 - fw), 0);
    py = std::max(std::min(py, sh - 2 - fh), 0);
    // The full and the minimised form start from the same place.
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    minimized = minimise ? 1 : 0;

    MakeFrameTable(this, 2, kTableTag);
    if (frames) {
        frames[0].picture = NewFramePicture(width, height, kFullTag);
        frames[1].picture = NewFramePicture(mw, mh, kBarTag);
    }
    clearPicture(framePicture(0));
    clearPicture(framePicture(1));
    Redraw();

    auto* corner = new CButtonGump(240, 112, 263, 136, this, CButtonGump::kPush, 0,
                                   [](CGump* g) { if (g) g->Minimize(); }, 0);
    CGumpManager::AddGump(corner, this);
}

CStatusGump::~CStatusGump()
{
    std::erase(g_others, this);
    // Leaves the group while this window's links are still intact, since Undock walks them to
    // repair the others.
    Undock();
    // Another bar that would have docked to this one forgets it.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsStatusGump() && static_cast<CStatusGump*>(g)->m_snap == this) static_cast<CStatusGump*>(g)->m_snap = nullptr;
    // The mobile must not keep a pointer to a window that is gone.
    if (CMobile* m = mobile())
        for (CGump*& slot : m->watchers)
            if (slot == this) slot = nullptr;
    FreeFrameTable(this, {kFullTag, kBarTag}, kTableTag);
}

// Null when there is no owner or it isn't a mobile, so callers test the result. Each check allows
// the next cast.
CMobile* CStatusGump::mobile() const
{
    return owner && owner->IsDynamic() && static_cast<CDrawItem*>(owner)->IsMobile() ? static_cast<CMobile*>(owner) : nullptr;
}

const std::vector<CStatusGump*>& CStatusGump::otherBars() { return g_others; }

// ---- rendering

int CStatusGump::BarFill(int current, int maximum)
{
    // A maximum of zero, or a current value above the maximum, shows a full bar: 0 of 0 is full,
    // not empty.
    if (maximum <= 0 || current > maximum) return kBarWidth;
    if (current <= 0) return 0;
    // The product is taken in 64 bits so that large values can't overflow, and the division rounds
    // down. 25 of 100 fills a quarter of the width; 1 of a maximum larger than kBarWidth gives 0
    // and draws nothing.
    return static_cast<int>(static_cast<int64_t>(current) * kBarWidth / maximum);
}

// The empty well goes down first, so a bar with no fill still covers its place. The fill art is
// cut off at the right by the clip, not scaled.
void CStatusGump::drawBar(GumpBitmap* p, int32_t art, int bx, int by, int current, int maximum)
{
    GumpArtDraw(CopySpan, kBarWellArt, bx, by, p->pixels(), p->width, p->height);
    const int w = BarFill(current, maximum);
    if (w <= 0) return;
    const Rect clip{bx, by, bx + w, by + kBarHeight};
    GumpArtDrawClipped(CopySpan, art, clip, bx, by, p->pixels(), p->width, p->height);
}

// Repaints both pictures from scratch, whichever form is shown, so switching form needs no
// repaint.
void CStatusGump::Redraw()
{
    PictureChanged();
    CMobile* m = mobile();
    // The look is stored along with the drawing, as RedrawIfChanged compares against it. m_drawn
    // is set even when the pictures are missing, which keeps Draw and the hit test from trying
    // again each time.
    m_look = currentLook();
    m_drawn = true;
    GumpBitmap* full = framePicture(0);
    GumpBitmap* bar = framePicture(1);
    if (!full || !bar) return;
    clearPicture(full);
    clearPicture(bar);
    GumpArtDraw(CopySpan, kFullArt, 0, 0, full->pixels(), full->width, full->height);
    const bool player = m && m->IsPlayer();
    if (player) {
        GumpArtDraw(CopySpan, m->warMode ? kWarBarArt : kOwnBarArt, 0, 0, bar->pixels(), bar->width, bar->height);
    } else {
        const int notoriety = m ? m->GetNotoriety() : 0;
        const int hue = m ? GetNotorietyHue(m) : 0;
        // The bar is tinted only for a nonzero hue and a notoriety other than 3 and 4; a negative
        // index leaves the art in its own colours.
        const int index = hue != 0 && notoriety != 3 && notoriety != 4 ? HueManager::HueIndex(hue) : -1;
        SpanCallback span = CopySpan;
        if (index >= 0) {
            // The hue is set apart from the callback, so it has to be in place before the art is
            // drawn with HueKeyedSpan.
            SetSpanHue(index);
            span = HueKeyedSpan;
        }
        GumpArtDraw(span, kOtherBarArt, 0, 0, bar->pixels(), bar->width, bar->height);
    }
    // Without a name only the backgrounds are shown. During a rename record.name is blank too, and
    // the open field is what lets the values still be drawn.
    if (!record.name[0] && !m_nameField) return;

    const StatusRecord& r = record;
    if (player) {
        const uint8_t flags = m->statusFlags;
        // Poison is tested first, so flags of 0x0C show the poisoned art.
        const int32_t hitsArt = (flags & kPoisoned) ? kPoisonedBarArt : (flags & kParalysed) ? kParalysedBarArt : kBarArt;
        drawBar(bar, hitsArt, 34, 12, r.hits, r.maximumHits);
        drawBar(bar, kBarArt, 34, 25, r.mana, r.maximumMana);
        drawBar(bar, kBarArt, 34, 38, r.stamina, r.maximumStamina);
    } else {
        // Another mobile's bar has a single gauge, its hits, in the row where the player's bar
        // shows stamina.
        drawBar(bar, kBarArt, 34, 38, r.hits, r.maximumHits);
    }

    const int base = textBaseline();
    text(full, 86, 43, base, r.name, 260);
    text(full, 86, 98, base, r.sex == 0 ? "M" : "F", full->width);
    number(full, 86, 62, base, r.strength);
    number(full, 86, 74, base, r.dexterity);
    number(full, 86, 86, base, r.intelligence);
    pair(full, 173, 62, base, r.hits, r.maximumHits);
    pair(full, 173, 74, base, r.mana, r.maximumMana);
    pair(full, 173, 86, base, r.stamina, r.maximumStamina);
    number(full, 173, 98, base, r.gold);
    number(full, 86, 110, base, r.armor);
    number(full, 173, 110, base, r.weight);
    // The bar's name is left out while the rename field lies over that spot.
    if (!player && !m_nameField) text(bar, 16, 14, base, r.name, 138);
}

// Gathers what the pictures depend on. A new value drawn by Redraw must be added here and compared
// in RedrawIfChanged, or its changes won't appear. The hue stays 0 for the player, whose bar isn't
// tinted.
CStatusGump::Look CStatusGump::currentLook() const
{
    Look now;
    now.record = record;
    if (const CMobile* m = mobile()) {
        now.war = m->warMode;
        now.flags = m->statusFlags;
        now.notoriety = m->GetNotoriety();
        now.hue = m->IsPlayer() ? 0 : GetNotorietyHue(m);
    }
    now.renaming = m_nameField != nullptr;
    return now;
}

void CStatusGump::RedrawIfChanged()
{
    const Look now = currentLook();
    const Look& was = m_look;
    if (m_drawn && sameRecord(was.record, now.record) && was.war == now.war && was.flags == now.flags &&
        was.notoriety == now.notoriety && was.hue == now.hue && was.renaming == now.renaming)
        return;
    Redraw();
}

void CStatusGump::Draw(const Rect& rect)
{
    if (!visible) return;
    if (!m_drawn) Redraw();
    // The minimise corner belongs to the full window, the rename field to the bar.
    DrawCurrentPicture(*this, rect, [](const CGump& window, CGump& child) {
        const bool shown = child.IsButtonGump() ? CButtonGump::StateOf(&child) == window.minimized : window.minimized != 0;
        return shown && child.visible;
    });
}

// The picture the next draw shows, drawn keyed at the window's place before the children.
Rect CStatusGump::OpaqueArea()
{
    // The hit test and the opaque area read the picture, so it must have been drawn first.
    if (!m_drawn) Redraw();
    return OpaquePictureRect(framePicture(minimized ? 1 : 0));
}

bool CStatusGump::IsPointInside(int px, int py)
{
    if (!m_drawn) Redraw();
    return CurrentPictureHit(*this, px, py);
}

// ---- the mouse

std::vector<CStatusGump*> CStatusGump::members() const
{
    std::vector<CStatusGump*> all;
    // An undocked window counts as a group of one, so callers need no special case.
    if (!m_head) {
        all.push_back(const_cast<CStatusGump*>(this));
        return all;
    }
    // The cap of 64 ends the walk even if the links were to form a loop.
    for (CStatusGump* g = m_head; g && all.size() < 64; g = g->m_next) all.push_back(g);
    return all;
}

void CStatusGump::OnLButtonDown(int px, int py)
{
    // The anchor is the spot inside the window where it was taken hold of; OnMouseDrag moves the
    // window by the pointer's distance from it.
    m_buttonHeld = true;
    dragAnchorX = px;
    dragAnchorY = py;
    CApp& app = theApp();
    if (app.targeting() && app.targetCallback) {
        // The bar answers the target cursor with its mobile.
        TargetPick pick;
        CMobile* m = mobile();
        auto callback = app.targetCallback;  // the call may replace the callback it runs from
        // The callback may delete this window, so nothing of it is touched afterwards unless the
        // watch says it still exists.
        GumpWatch self(this);
        // The callback gets null when there is no mobile or it can't be picked.
        callback(m && TargetPickFor(m, pick) ? &pick : nullptr);
        if (!self.alive()) return;
    }
    for (CStatusGump* g : members()) g->BringToFront(g == this ? false : true);
    // The count is 1 after a first press and 2 after a second. OnMouseUpdate sets it back to 0
    // when the double-click time runs out, and a drag does so at once, so a 2 on release means a
    // double-click.
    if (m_clickCount == 1) {
        m_clickCount = 2;
    } else {
        m_clickCount = 1;
        m_firstClickTime = platform::clock().ticks();
    }
}

// Starts a drag without a press on the window: it hangs from the centre of the form shown. The
// click count of 0 keeps the release from being taken for a click.
void CStatusGump::BeginDragOff()
{
    dragAnchorX = (minimized ? minimizedWidth : width) / 2;
    dragAnchorY = (minimized ? minimizedHeight : height) / 2;
    m_buttonHeld = true;
    m_dragging = true;
    m_clickCount = 0;
    MouseManager::SetCapture(this);
}

void CStatusGump::OnMouseDrag(int px, int py)
{
    // Passing the slop only ends the click; smaller movements already move the window below.
    if (m_buttonHeld && m_clickCount != 0 &&
        (std::abs(px - dragAnchorX) > kDragSlop || std::abs(py - dragAnchorY) > kDragSlop)) {
        m_dragging = true;
        m_clickCount = 0;
    }
    if (!m_buttonHeld) return;
    const int dx = px - dragAnchorX, dy = py - dragAnchorY;
    if (docked()) {
        // The group moves as one: the others follow by what this one actually moved.
        const int ox = x, oy = y;
        MoveBy(dx, dy, true);
        const int mx = x - ox, my = y - oy;
        if (mx == 0 && my == 0) return;
        for (CStatusGump* g : members())
            if (g != this) g->MoveBy(mx, my, false);
        return;
    }
    MoveBy(dx, dy, true);
    // The snap is sought afresh after each move, so pulling the bar out of reach drops it again.
    // Docked bars returned above and never look for one.
    if (minimized) findSnap();
}

CStatusGump::Side CStatusGump::SnapSide(const CStatusGump& self, const CStatusGump& c)
{
    // The bars must overlap, judged by the moving bar's size. The axis with the larger offset
    // picks the side, and a tie goes to the vertical: for bars of 100 by 50, an offset of (40,
    // -10) gives Right, (10, -20) gives Above and (0, 0) gives Below. A side already taken gives
    // NoSide.
    const int dx = self.x - c.x, dy = self.y - c.y;
    const int w = self.minimizedWidth, h = self.minimizedHeight;
    if (!(-w < dx && dx < w && -h < dy && dy < h)) return NoSide;
    if (std::abs(dx) > std::abs(dy)) {
        if (dx >= 0) return c.m_right ? NoSide : Right;
        return c.m_left ? NoSide : Left;
    }
    if (dy >= 0) return c.m_down ? NoSide : Below;
    return c.m_up ? NoSide : Above;
}

// The first minimised bar in the manager's order with a free side wins. This bar is placed flush
// against it at once, but the links are made only by dock when the button goes up.
void CStatusGump::findSnap()
{
    m_snap = nullptr;
    m_side = NoSide;
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        if (g == this || !g->IsStatusGump() || !g->minimized) continue;
        auto* c = static_cast<CStatusGump*>(g);
        const Side side = SnapSide(*this, *c);
        if (side == NoSide) continue;
        m_snap = c;
        m_side = side;
        switch (side) {
        case Right: x = c->x + c->minimizedWidth, y = c->y; break;
        case Left: x = c->x - minimizedWidth, y = c->y; break;
        case Below: x = c->x, y = c->y + c->minimizedHeight; break;
        case Above: x = c->x, y = c->y - minimizedHeight; break;
        case NoSide: break;
        }
        return;
    }
}

void CStatusGump::updateExtremes(CStatusGump& head) const
{
    // The extremes are kept in the head alone. They point to bars rather than hold coordinates, so
    // they stay right while the group moves as one; any change of membership needs a new pass.
    head.m_leftmost = head.m_rightmost = head.m_topmost = head.m_bottommost = &head;
    for (CStatusGump* g = head.m_next; g; g = g->m_next) {
        if (g->x < head.m_leftmost->x) head.m_leftmost = g;
        if (g->x > head.m_rightmost->x) head.m_rightmost = g;
        if (g->y < head.m_topmost->y) head.m_topmost = g;
        if (g->y > head.m_bottommost->y) head.m_bottommost = g;
    }
}

// Expects this bar to be in no group and the side of k to be free, as SnapSide checked. Besides
// the pair itself it links a bar reached round the corner: if k has U above it and U has V to its
// right, a bar docked at k's right gets V above it, and V gets this bar below.
void CStatusGump::dock(CStatusGump& k, Side side)
{
    switch (side) {
    case Right:
        k.m_right = this, m_left = &k;
        if (k.m_up && k.m_up->m_right) m_up = k.m_up->m_right, m_up->m_down = this;
        if (k.m_down && k.m_down->m_right) m_down = k.m_down->m_right, m_down->m_up = this;
        break;
    case Left:
        k.m_left = this, m_right = &k;
        if (k.m_up && k.m_up->m_left) m_up = k.m_up->m_left, m_up->m_down = this;
        if (k.m_down && k.m_down->m_left) m_down = k.m_down->m_left, m_down->m_up = this;
        break;
    case Below:
        k.m_down = this, m_up = &k;
        if (k.m_left && k.m_left->m_down) m_left = k.m_left->m_down, m_left->m_right = this;
        if (k.m_right && k.m_right->m_down) m_right = k.m_right->m_down, m_right->m_left = this;
        break;
    case Above:
        k.m_up = this, m_down = &k;
        if (k.m_left && k.m_left->m_up) m_left = k.m_left->m_up, m_left->m_right = this;
        if (k.m_right && k.m_right->m_up) m_right = k.m_right->m_up, m_right->m_left = this;
        break;
    case NoSide: return;
    }
    // Joins at the tail of k's group, or starts a new group with k as its head.
    if (k.m_head) {
        m_head = k.m_head;
        CStatusGump* last = m_head;
        while (last->m_next) last = last->m_next;
        last->m_next = this;
        m_next = nullptr;
    } else {
        k.m_head = &k;
        k.m_next = this;
        m_head = &k;
        m_next = nullptr;
    }
    updateExtremes(*m_head);
}

void CStatusGump::Undock()
{
    // A pending snap is dropped too, or the next release would dock the bar again.
    m_snap = nullptr;
    if (!m_head) return;
    CStatusGump* head = m_head;
    // When the head leaves, the next bar takes over and each remaining member must be pointed to
    // it; otherwise the bar is only cut out of the chain.
    if (head == this) {
        head = m_next;
        for (CStatusGump* g = head; g; g = g->m_next) g->m_head = head;
    } else {
        for (CStatusGump* g = head; g; g = g->m_next)
            if (g->m_next == this) {
                g->m_next = m_next;
                break;
            }
    }
    int left = 0;
    for (CStatusGump* g = head; g; g = g->m_next) {
        ++left;
        // Every member lets go of this one, the neighbours' links included.
        for (CStatusGump** link : {&g->m_left, &g->m_right, &g->m_up, &g->m_down})
            if (*link == this) *link = nullptr;
    }
    // Two or more bars remain a group and need new extremes, since the old ones may name the
    // leaver or sit in the old head. A single bar left over is no group: when A leaves A-B, B's
    // links are all cleared.
    if (left >= 2) {
        updateExtremes(*head);
    } else if (head) {
        head->m_head = head->m_next = nullptr;
        head->m_leftmost = head->m_rightmost = head->m_topmost = head->m_bottommost = nullptr;
        head->m_left = head->m_right = head->m_up = head->m_down = nullptr;
    }
    m_head = m_next = nullptr;
    m_left = m_right = m_up = m_down = nullptr;
    m_leftmost = m_rightmost = m_topmost = m_bottommost = nullptr;
}

// False when there is no group. The right and bottom values are the x and y of the outermost bars,
// so the size of those bars is not included.
bool CStatusGump::groupBounds(int& left, int& right, int& top, int& bottom) const
{
    const CStatusGump* h = m_head;
    if (!h || !h->m_leftmost || !h->m_rightmost || !h->m_topmost || !h->m_bottommost) return false;
    left = h->m_leftmost->x;
    right = h->m_rightmost->x;
    top = h->m_topmost->y;
    bottom = h->m_bottommost->y;
    return true;
}

CStatusGump* CStatusGump::neighbour(Side side) const
{
    switch (side) {
    case Right: return m_right;
    case Left: return m_left;
    case Below: return m_down;
    case Above: return m_up;
    case NoSide: break;
    }
    return nullptr;
}

void CStatusGump::OnLButtonUp(int, int)
{
    // The drag has already put the bar flush against its neighbour, so docking only sets links.
    if (m_snap) {
        dock(*m_snap, m_side);
        m_snap = nullptr;
        m_side = NoSide;
    }
    MouseManager::ReleaseCaptureIf(this);
    m_buttonHeld = false;
    if (m_dragging) {
        m_dragging = false;
        m_clickCount = 0;
    } else if (m_clickCount == 2) {
        m_clickCount = 0;
        // Runs last, because the double-click can set off actions beyond this window.
        doubleClick();
    }
}

// Once the double-click time has passed, the first press no longer counts. If the button is still
// down it becomes a drag, even if the mouse hasn't moved.
void CStatusGump::OnMouseUpdate()
{
    if (m_clickCount != 1 || platform::clock().ticks() - m_firstClickTime <= platform::doubleClickTime()) return;
    m_clickCount = 0;
    if (m_buttonHeld) m_dragging = true;
}

void CStatusGump::doubleClick()
{
    CMobile* m = mobile();
    if (minimized && m && m->IsPlayer()) Restore();
    // Tested again because Restore may just have opened the player's bar; in that case the window
    // goes on to leave its group, as a full window does.
    if (minimized) {
        // Another mobile's bar acts on its mobile as the game view's double-click does.
        if (m) CMapGump::ActivateObject(m);
        return;
    }
    Undock();
}

void CStatusGump::OnRButtonUp(int, int)
{
    MouseManager::ReleaseCaptureIf(this);
    // The members are collected first: each deletion leaves the group and rewrites its links.
    const std::vector<CStatusGump*> all = members();
    // This window is among those deleted, so the loop runs over the local copy and nothing of the
    // window is used after it.
    for (CStatusGump* g : all) delete g;
}

void CStatusGump::HandleMouseMove(int px, int py)
{
    if (theApp().targeting()) MouseManager::SetCursorType(cursorkind::Target);
    else CGump::HandleMouseMove(px, py);
}

// ---- renaming

namespace {

// The rename field: losing the focus ends the rename.
class StatusNameField : public CInputControlGump {
public:
    using CInputControlGump::CInputControlGump;
    void CommitFocus() override
    {
        CInputControlGump::CommitFocus();
        // Null brings back the name from before the edit. After a finished edit the call does
        // nothing, as m_nameField is already null.
        if (parent && parent->IsStatusGump()) static_cast<CStatusGump*>(parent)->EndNameEdit(nullptr);
    }
};

}  // namespace

void CStatusGump::BeginNameEdit()
{
    if (m_nameField) return;
    std::memcpy(m_nameBeforeEdit, record.name, sizeof m_nameBeforeEdit);
    auto* field = new StatusNameField(kGivenSizeField, 13, 12, this, std::max(minimizedWidth - 32, 8), 16, kInputText,
                                      kNameChars, kTextFont, kNameEditHue, true, false, false);
    m_nameField = field;
    CGumpManager::AddGump(field, this);
    // The field takes the name before the record's copy is blanked.
    field->SetText(record.name);
    record.name[0] = 0;
    CGumpManager::SetFocusGump(field);
    Redraw();
}

void CStatusGump::EndNameEdit(const char* name)
{
    if (!m_nameField) return;
    // The field goes at the next update: it may be the caller of this.
    m_nameField->visible = 0;
    // A field from an earlier edit may still be waiting for its update; it is deleted here because
    // there is room for just one.
    if (m_endedField) delete m_endedField;
    m_endedField = m_nameField;
    // Cleared before Redraw, which would otherwise still leave the name off the bar.
    m_nameField = nullptr;
    const char* shown = name ? name : m_nameBeforeEdit;
    // Cuts the name to leave room for the terminator. The memmove allows for a source that lies
    // inside record.name itself.
    size_t n = 0;
    while (n < StatusRecord::kNameBytes - 1 && shown[n]) ++n;
    std::memmove(record.name, shown, n);
    record.name[n] = 0;
    Redraw();
}

void CStatusGump::OnEnter()
{
    if (!m_nameField) return;
    const char* typed = m_nameField->GetText();
    // A rejected name leaves the field open for another try.
    if (CApp::IsNameRejected(typed)) {
        CGumpManager::OpenWaitingGump("Unacceptable name.");
        return;
    }
    if (CClientSock* sock = currentConnection()) {
        PacketStorage<kRenameLength> m;
        BuildRename(m, m_serial, typed);
        sock->SendPacket(m);
    }
    // The name shows what was sent until the server says otherwise.
    char sent[StatusRecord::kNameBytes] = {};
    CopyTerminated(sent, sizeof sent, typed);
    // Must come before the focus is released: if that ends the edit through CommitFocus, the name
    // put back is this one, and the EndNameEdit below finds no field and returns.
    std::memcpy(m_nameBeforeEdit, sent, sizeof sent);
    if (CGumpManager::focusGump() == m_nameField) CGumpManager::ReleaseFocus();
    EndNameEdit(sent);
}

void CStatusGump::Update()
{
    if (m_endedField) {
        // The pointer is cleared before the deletion, so nothing that runs during it can find the
        // old field.
        CGump* gone = m_endedField;
        m_endedField = nullptr;
        delete gone;
    }
}

// ---- finding and opening

CStatusGump* StatusGumpOf(const CMobile& m)
{
    // Matches the owner by address, so it finds the window of this very object; null when none is
    // open.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsStatusGump() && g->owner == &m) return static_cast<CStatusGump*>(g);
    return nullptr;
}

CStatusGump* OpenStatusGump(CMobile& m)
{
    // A mobile with an open window gets that one brought forward instead of a second; the player's
    // is also restored from its bar.
    if (CStatusGump* status = StatusGumpOf(m)) {
        if (status->minimized && m.IsPlayer()) status->Restore();
        status->BringToFront(false);
        return status;
    }
    // The player's window opens full, another mobile's as a bar.
    auto* status = new CStatusGump(m, !m.IsPlayer());
    CGumpManager::AddGump(status);
    return status;
}
