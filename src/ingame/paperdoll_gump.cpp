/*
 * Draws a mobile's figure with its worn items into a picture and turns presses on that picture
 * into clicks, item drags or window moves. OpenPaperdoll finds or makes the window. Changes set
 * m_dirty, and the next draw or hit test repaints frame 0; frame 1 holds the minimized picture,
 * painted once. A press records pressedLayer and a click count, which the drag, timer and release
 * handlers resolve between them. The side buttons are static callbacks that get the window as a
 * plain CGump. The mobile is reached through mobile(), whose result must be tested for null.
 */
#include "ingame/paperdoll_gump.h"

#include "ingame/fighting_gump.h"

#include "ingame/options_gump.h"
#include "ingame/status_gump.h"
#include "ingame/strip_window.h"

#include "appstate/app.h"
#include "appstate/server_feature.h"
#include "base/report.h"
#include "chat/chat_protocol.h"
#include "chat/chat_window.h"
#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/yes_no_gump.h"
#include "gump/core/drag_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/core/mouse.h"
#include "gump/core/open_gump.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/macros.h"
#include "gump/text/bark_gump.h"
#include "gump/text/input_window.h"
#include "gump/text/text_manager.h"
#include "messenger/messenger_store.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "window/surfaces.h"
#include "world/model/layer_order.h"
#include "world/model/mobileanim.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/scene/gameview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTableTag = "framedata for CPaperdollGump";
constexpr const char* kFrameTag = "paperdoll frame";
constexpr const char* kMinimizedTag = "paperdoll frame1";
constexpr uint32_t kPartialHue = 0x40000;
constexpr uint8_t kStatusRequestHealth = 4, kStatusRequestSkills = 5;
constexpr int kButtonX = 185;
constexpr int kGhostlyBody = 987, kGhostlyShadeHue = 1002;
constexpr int32_t kGhostlyArt = 50987;
constexpr int kDeathShroud = 51;

// Without a connection the message is dropped, so callers need not test for one.
void sendMessage(PacketBuffer& m)
{
    if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
}

bool targetUp() { return theApp().targeting(); }

// Narrower than targetUp: a callback must also be waiting. targetUp alone changes the cursor and
// blocks double clicks, while this decides whether a single click answers the target.
bool targetPending()
{
    const CApp& app = theApp();
    return app.targeting() && app.targetCallback;
}

bool playerIsGhost() { return CObjectManager::player && CObjectManager::player->IsGhost(); }

// For a body outside this set Redraw paints no figure and no worn items except the backpack.
bool isHumanBody(int body) { return body == 400 || body == 401 || body == 402 || body == 403 || body == kGhostlyBody; }
bool isFemaleBody(int body) { return body == 401 || body == 403; }

// The span of a hued draw (the hue number as the server sends it); CopySpan without a hue or with a
// hue outside the table.
SpanCallback huedSpan(int hueNumber, bool partial)
{
    if (hueNumber == 0) return CopySpan;
    const int index = HueManager::HueIndex(hueNumber);
    if (index < 0) return CopySpan;
    // The hue is set apart from the returned callback, so the callback must be used before another
    // hue is set. Redraw does this by asking for the span inside the draw call itself.
    SetSpanHue(index);
    return partial ? PartialHueKeyedSpan : HueKeyedSpan;
}

SpanCallback translucentSpan(int hueNumber, bool partial)
{
    // No hue and a hue outside the table both end as -1, and so share the plain translucent span.
    const int index = hueNumber ? HueManager::HueIndex(hueNumber) : -1;
    if (index < 0) return TranslucentKeyedSpan;
    SetSpanHue(index);
    return partial ? PartialHueTranslucentKeyedSpan : HueTranslucentKeyedSpan;
}

// A missing item gives 0, which ItemArt and GetLayerAt treat the same as an item without a worn
// picture.
int animationOf(const CDynamicObj* item) { return item ? itemTile(item->DisplayedGraphic()).animation : 0; }

}  // namespace

// One shared set of links, created on the first call. A link may be unset, so it is tested before
// it is called.
PaperdollLinks& paperdollLinks()
{
    static PaperdollLinks links;
    return links;
}

// ---- construction

CPaperdollGump::CPaperdollGump(int px, int py, CMobile& m, const char* nameText, bool war)
{
    debugName = kDebugName;
    DesktopPlacement placed;
    // A saved desktop placement takes precedence over the position passed in and also decides
    // whether the window starts minimized.
    if (TakeDesktopPlacement(DSK_PAPERDOLL, 0, placed)) {
        px = placed.x;
        py = placed.y;
        minimized = placed.minimized ? 1 : 0;
    }
    // Both forms start at the same place.
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    owner = &m;
    m_serial = m.serial;
    m_own = m.IsPlayer();
    // Takes the first free watcher slot of the mobile. The destructor clears it again, so the
    // mobile is not left with a pointer to a deleted window.
    for (CGump*& slot : m.watchers)
        if (!slot) {
            slot = this;
            break;
        }
    artId = kOwnArt;
    int w = 0, h = 0;
    // Paperdolls of other mobiles are sized by this picture too, although Redraw paints kOtherArt
    // for them.
    GumpArtGetSize(kOwnArt, &w, &h);
    width = pitch = w;
    height = h;
    int mw = 0, mh = 0;
    GumpArtGetSize(kMinimizedArt, &mw, &mh);
    minimizedWidth = mw;
    minimizedHeight = mh;
    MakeFrameTable(this, 2, kTableTag);
    if (frames) {
        frames[0].picture = NewFramePicture(width, height, kFrameTag);
        frames[1].picture = NewFramePicture(mw, mh, kMinimizedTag);
    }
    // Both pictures start cleared. Frame 1 gets its art here and is not painted again; frame 0 is
    // left to Redraw. A picture that could not be made is skipped here and in Redraw.
    for (int i = 0; i < 2; ++i)
        if (GumpBitmap* p = framePicture(i)) {
            std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
            if (i == 1) GumpArtDraw(CopySpan, kMinimizedArt, 0, 0, p->pixels(), p->width, p->height);
        }
    if (nameText) {
        // Copies at most kNameBytes - 1 characters and then ends the text, so a longer name is cut
        // and still terminated.
        size_t n = 0;
        while (n < kNameBytes - 1 && nameText[n]) ++n;
        std::memcpy(m_name, nameText, n);
        m_name[n] = 0;
    }
    if (config().EnableMessenger) m_mailbagArt = kEmptyMailbagArt;

    // A button's pictures are three numbers in a row: normal, pressed, hover. The status button at
    // 2027 therefore uses 2028 when pressed and 2029 under the mouse.
    auto button = [this](int bx, int by, int32_t art, CButtonGump::Callback callback) {
        auto* b = new CButtonGump(bx, by, this, CButtonGump::kPush, 0, std::move(callback), art, art + 1, 0);
        b->hoverArt = art + 2;
        CGumpManager::AddGump(b, this);
        return b;
    };
    button(kButtonX, 233, 2027, StatusButton);
    // These buttons act for the player, so only the player's own paperdoll has them. On others
    // m_warButton is not set here, and SetWarButton has to test it.
    if (m_own) {
        m_warButton = button(kButtonX, 205, war ? kWarArt : kPeaceArt, WarModeButton);
        button(kButtonX, 124, 2012, JournalButton);
        button(kButtonX, 151, 2015, SkillsButton);
        CButtonGump* chat = button(kButtonX, 179, 2018, ChatButton);
        // With no server feature flags set, the chat button is shown but disabled.
        if (GetServerFeatureFlag() == 0) chat->disabled = 1;
        button(kButtonX, 71, 2006, OptionsButton);
        button(kButtonX, 44, 2031, HelpButton);
        button(kButtonX, 98, 2009, LogOutButton);
        button(kButtonX, kStyleButtonY, kStyleButtonArt, FightingStyleButton);
        auto* corner = new CButtonGump(223, 258, 245, 280, this, CButtonGump::kPush, 0,
                                       [](CGump* g) { if (g) g->Minimize(); }, 0);
        CGumpManager::AddGump(corner, this);
    }
}

CPaperdollGump::~CPaperdollGump()
{
    // A drag that lights this paperdoll lets go of it first.
    CDragGump::ForgetHighlight(this);
    // The barks shown over it go with it.
    if (const auto& barkOwner = gumpLinks().barkOwnerGump) {
        // The cursor steps on before the loop body runs, so a bark can be deleted during the walk;
        // following next from a deleted gump would read freed memory.
        GumpCursor walk(CGumpManager::head());
        while (CGump* g = walk.take())
            if (g->IsBarkGump() && barkOwner(g) == this) delete g;
    }
    // The mobile may no longer be available, in which case there are no slots to clear.
    if (CMobile* m = mobile())
        for (CGump*& slot : m->watchers)
            if (slot == this) slot = nullptr;
    // The tags are the ones the table and pictures were made with, and the two places must stay in
    // step.
    FreeFrameTable(this, {kFrameTag, kMinimizedTag}, kTableTag);
}

// Checks the owner's kind before casting and gives null for a missing owner or one that is not a
// mobile. Callers go through this instead of casting owner themselves.
CMobile* CPaperdollGump::mobile() const
{
    return owner && owner->IsDynamic() && static_cast<CDrawItem*>(owner)->IsMobile() ? static_cast<CMobile*>(owner) : nullptr;
}

// Replaces all three pictures together, in the same art, art + 1, art + 2 pattern the constructor
// uses. Changing only the first would show the old mode while the button is pressed or hovered.
void CPaperdollGump::SetWarButton(bool war)
{
    if (!m_warButton) return;
    const int32_t art = war ? kWarArt : kPeaceArt;
    m_warButton->artId = art;
    m_warButton->downArt = art + 1;
    m_warButton->hoverArt = art + 2;
}

// Gives -1 when there is nothing to draw. A female figure gets the female picture only if that art
// has a width; otherwise the item falls back to the common one.
int32_t CPaperdollGump::ItemArt(int animation, bool female)
{
    if (animation <= 0) return -1;
    if (female && GumpArtWidth(kFemaleArtBase + animation) > 0) return kFemaleArtBase + animation;
    return kItemArtBase + animation;
}

// ---- rendering

void CPaperdollGump::Redraw()
{
    // Paints from back to front: background, name, scroll, mailbag, body, then items. The dirty
    // mark is cleared before the picture is tested, so a window without a picture does not try
    // again on each draw.
    PictureChanged();
    m_dirty = false;
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    uint16_t* px = p->pixels();
    const int pw = p->width, ph = p->height;
    std::memset(px, 0, static_cast<size_t>(pw) * static_cast<size_t>(ph) * sizeof(uint16_t));
    GumpArtDraw(CopySpan, m_own ? kOwnArt : kOtherArt, 0, 0, px, pw, ph);

    // Keeps the name out of the picture's bottom 22 rows. The maximum with 0 avoids a negative
    // height: a picture 20 rows high gives 0, not -2.
    const Rect nameClip{0, 0, pw, std::max(ph - 22, 0)};
    if (m_name[0])
        FontManager::DrawstringBuf(kNameX, m_own ? 264 : 263, kNameFont, kNameHue, m_name, kNameWrap, p, nameClip, 0,
                                   kNameLine, false);
    CMobile* m = mobile();
    // Without a mobile the window shows just its background and name.
    if (!m) return;
    GumpArtDraw(CopySpan, kScrollArt, kScrollX, kScrollY, px, pw, ph);
    if (config().EnableMessenger && m_own) {
        // The choice is remembered because onMailbag takes the clickable size from it and
        // beginItemDrag uses it as the dragged picture.
        m_mailbagArt = Messenger::CountUnread() > 0 ? kMailbagArt : kEmptyMailbagArt;
        GumpArtDraw(CopySpan, m_mailbagArt, kMailbagX, kMailbagY, px, pw, ph);
    }

    const int body = m->graphic;
    const bool human = isHumanBody(body);
    const bool female = isFemaleBody(body);
    switch (body) {
    case 400:
    case 402: GumpArtDraw(huedSpan(m->hue, true), kMaleBodyArt, kFigureX, kFigureY, px, pw, ph); break;
    case 401:
    case 403: GumpArtDraw(huedSpan(m->hue, true), kFemaleBodyArt, kFigureX, kFigureY, px, pw, ph); break;
    case kGhostlyBody:
        // A hued ghostly body gets a shaded male body first, and the ghostly art is painted over
        // it; with hue 0 only the ghostly art is drawn.
        if (m->hue != 0) GumpArtDraw(huedSpan(kGhostlyShadeHue, true), kMaleBodyArt, kFigureX, kFigureY, px, pw, ph);
        GumpArtDraw(huedSpan(m->hue, true), kGhostlyArt, kFigureX, kFigureY, px, pw, ph);
        break;
    default: break;
    }

    // What is worn on layers 13 and 19 decides which of the drawing orders applies, so it must be
    // settled before the loop.
    const PaperdollOrder order = PaperdollOrderFor(animationOf(m->layers[13]), animationOf(m->layers[19]));
    const LiftedItem& held = CObjectManager::liftedItem;
    for (int position = 0; position < kLayerOrderPositions; ++position) {
        const int layer = PaperdollLayerOrder(order, position);
        // Other bodies have no figure to dress, so only their backpack is drawn.
        if (!human && layer != kBackpackLayer) continue;
        const CDynamicObj* item = m->layers[layer];
        // A worn item that is hidden is not drawn, and its layer is then treated like an empty one
        // by the branch below.
        if (item && !IsLayerHidden(layer, m->layers)) {
            const int32_t art = ItemArt(animationOf(item), female);
            if (art < 0) continue;
            const bool partial = (item->GetTileFlags() & kPartialHue) != 0;
            GumpArtDraw(huedSpan(item->hue, partial), art, kFigureX, kFigureY, px, pw, ph);
        } else if (layer == pressedLayer && !mailbagPressed && CObjectManager::itemHeld) {
            // Shows the item in hand as a translucent preview on the pressed layer. The mask keeps
            // the number within 0 to 16383, so 0x3FFF plus an increment of 1 becomes 0.
            const int animation = itemTile((held.graphic + held.increment) & 0x3FFF).animation;
            if (animation <= 0) continue;
            const bool partial = (held.tileFlags & kPartialHue) != 0;
            GumpArtDraw(translucentSpan(held.hue, partial), kItemArtBase + animation, kFigureX, kFigureY, px, pw, ph);
        }
    }
    m->Invalidate();
}

void CPaperdollGump::Draw(const Rect& rect)
{
    if (!visible) return;
    // Repainting waits until the picture is needed, so several changes between two draws cost one
    // repaint.
    if (m_dirty) Redraw();
    // A child is picked when its state equals the window's minimized value, which separates the
    // children of the full window from those of the minimized one.
    DrawCurrentPicture(*this, rect, [](const CGump& window, CGump& child) {
        return CButtonGump::StateOf(&child) == window.minimized;
    });
}

// The picture the next draw shows, drawn keyed at the window's place before the children.
Rect CPaperdollGump::OpaqueArea()
{
    // The area is computed from the picture's contents, so a stale picture has to be repainted
    // first, just as in Draw.
    if (m_dirty) Redraw();
    return OpaquePictureRect(framePicture(minimized ? 1 : 0));
}

// A minimized window needs no repaint before the test, because its picture does not change after
// construction.
bool CPaperdollGump::IsPointInside(int px, int py)
{
    // The picture hit is the one the next draw shows.
    if (m_dirty && !minimized) Redraw();
    return CurrentPictureHit(*this, px, py);
}

// Finds the uppermost worn item under the point by walking the drawing order backwards.
// Coordinates are relative to the window. It uses order A whatever order Redraw chose, and gives
// kNoLayer when minimized.
int CPaperdollGump::GetLayerAt(int px, int py, bool withBackpack) const
{
    if (minimized) return kNoLayer;
    const CMobile* m = mobile();
    if (!m || px < kFigureX || py < kFigureY) return kNoLayer;
    for (int position = kLayerOrderPositions - 1; position >= 0; --position) {
        const int layer = PaperdollLayerOrder(PaperdollOrder::A, position);
        const CDynamicObj* item = m->layers[layer];
        // Layers 11 and 16 cannot be picked. The backpack answers to clicks but not to presses
        // that may become drags, so dragging on it moves the window.
        if (!item || layer == 11 || layer == 16 || (layer == kBackpackLayer && !withBackpack)) continue;
        const int a = animationOf(item);
        if (a <= 0 || a >= 65526) continue;
        // The test is made in the figure's own coordinates: a point 10 to the right of kFigureX
        // asks about column 10 of the item's art.
        if (GumpArtHitTest(kItemArtBase + a, px - kFigureX, py - kFigureY) != 0) return layer;
    }
    return kNoLayer;
}

// ---- the mouse

bool CPaperdollGump::onScroll(int px, int py) const
{
    // For whole numbers, px > kScrollX - 1 is the same as px >= kScrollX, so the scroll's first
    // column and row count as hits.
    return px > kScrollX - 1 && py > kScrollY - 1 && px <= kScrollX + GumpArtWidth(kScrollArt) &&
           py <= kScrollY + GumpArtHeight(kScrollArt);
}

bool CPaperdollGump::onMailbag(int px, int py) const
{
    // The mailbag can be hit only where Redraw draws it: on the player's own paperdoll with the
    // messenger enabled.
    return config().EnableMessenger && m_own && px >= kMailbagX && py >= kMailbagY &&
           px <= kMailbagX + GumpArtWidth(m_mailbagArt) && py <= kMailbagY + GumpArtHeight(m_mailbagArt);
}

void CPaperdollGump::OnLButtonDown(int px, int py)
{
    m_buttonHeld = true;
    dragAnchorX = px;
    dragAnchorY = py;
    BringToFront(false);
    // A press while a first click is still waiting makes it a double click. OnMouseUpdate resets
    // the count once the double-click time is over, so a late second press starts again at 1.
    if (m_clickCount == 1) {
        m_clickCount = 2;
    } else {
        m_clickCount = 1;
        m_firstClickTime = platform::clock().ticks();
    }
    pressedLayer = GetLayerAt(px, py, false);
    // Worn items take precedence; the mailbag is considered only when no item was pressed.
    if (pressedLayer == kNoLayer && onMailbag(px, py)) {
        pressedLayer = kMailbagLayer;
        mailbagPressed = true;
    }
}

void CPaperdollGump::OnMouseDrag(int px, int py)
{
    // Movement of up to 4 on either axis still counts as a click; 5 starts a drag. Clearing the
    // click count lets this branch run only once per press and keeps the release from counting as
    // a click.
    if (m_buttonHeld && m_clickCount != 0 &&
        (std::abs(px - dragAnchorX) > 4 || std::abs(py - dragAnchorY) > 4)) {
        m_dragStarted = true;
        m_clickCount = 0;
        beginItemDrag();
    }
    // Runs only when no layer was pressed. After an attempted item drag beginItemDrag has cleared
    // m_buttonHeld, so the window does not move along with the item.
    if (m_buttonHeld && pressedLayer == kNoLayer) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CPaperdollGump::OnMouseUpdate()
{
    // A single click is acted on only after the double-click time has passed without a second
    // press: at 500 ticks allowed, it fires from tick 501. If the button is still down by then,
    // the press becomes a drag instead.
    if (m_clickCount != 1 || platform::clock().ticks() - m_firstClickTime <= platform::doubleClickTime()) return;
    m_clickCount = 0;
    if (m_buttonHeld) {
        m_dragStarted = true;
        beginItemDrag();
    } else {
        // No mouse position arrives here, so the point of the press is used.
        onSingleClick(dragAnchorX, dragAnchorY);
    }
}

void CPaperdollGump::OnLButtonUp(int px, int py)
{
    m_buttonHeld = false;
    if (m_dragStarted) {
        m_dragStarted = false;
        m_clickCount = 0;
    } else if (m_clickCount == 2) {
        m_clickCount = 0;
        // The double click may end up deleting this window. The watch tells, and no member may be
        // touched after that.
        GumpWatch self(this);
        onDoubleClick(px, py);
        if (!self.alive()) return;
    }
    // A click count of 1 is deliberately kept on release: OnMouseUpdate later turns it into a
    // single click, unless a second press comes first.
    pressedLayer = kNoLayer;
    mailbagPressed = false;
    MouseManager::ReleaseCaptureIf(this);
}

void CPaperdollGump::HandleMouseMove(int, int)
{
    // The target cursor goes before the usual cursor handling for as long as a target is up.
    if (targetUp()) MouseManager::SetCursorType(cursorkind::Target);
    else CGump::HandleMouseMove(0, 0);
}

void CPaperdollGump::beginItemDrag()
{
    const int p = pressedLayer;
    if (p == kNoLayer) return;
    // Layer numbers from kFirstMailbagLayer on do not index the mobile's layers; they belong to
    // the mailbag branch below.
    if (p < kFirstMailbagLayer) {
        mailbagPressed = false;
        CMobile* m = mobile();
        CDynamicObj* item = m && p > 0 && p < kMobileLayers ? m->layers[p] : nullptr;
        // The press is ended before the checks, so a refused lift also leaves no drag or click
        // pending. pressedLayer stays set, which lets the next Redraw show the lifted item as a
        // preview on its layer.
        m_dirty = true;
        m_dragStarted = false;
        m_buttonHeld = false;
        m_clickCount = 0;
        // Only the living player can lift items, only from the own paperdoll, and only with
        // nothing already in hand.
        if (!item || !m_own || playerIsGhost() || CObjectManager::itemHeld) return;
        CObjectManager::GetObject(item, 0);
        // The lift may have produced no drag window or one of another kind, so its kind is checked
        // before the cast.
        if (CGump* drag = CObjectManager::dragGump; drag && drag->IsDragGump())
            static_cast<CDragGump*>(drag)->LiftedFrom(this);
        return;
    }
    if (config().EnableMessenger && m_own && mailbagPressed) {
        auto* card = new CDragGump(m_mailbagArt);
        card->greetingCard = 1;
        TextManager::AddSystemText(0, 3, "Drag the mailbag to another player to give them your greeting card.");
    }
}

void CPaperdollGump::bark(const char* text)
{
    // The paperdoll's own notes: a system text attached to the paperdoll, which moves and rises with
    // it and goes when it closes.
    if (!FontManager::IsFontLoaded(kBarkFont)) return;
    // The prefix is shared by the text code. It is reset so that this note does not pick up one
    // set for an earlier text.
    TextManager::prefix() = BarkPrefix{};
    CBarkGump::Create(nullptr, text, kBarkHue, kBarkFont, this, 0);
}

void CPaperdollGump::onSingleClick(int px, int py)
{
    const int layer = GetLayerAt(px, py, true);
    CMobile* m = mobile();
    CDynamicObj* item = m && layer > 0 ? m->layers[layer] : nullptr;
    if (item) {
        // An item clicked while a target is waiting answers the target, and no click is sent to
        // the server. If no pick can be made for the item, the callback gets null.
        if (targetPending()) {
            TargetPick pick;
            auto callback = theApp().targetCallback;  // the call may replace the callback it runs from
            callback(TargetPickFor(item, pick) ? &pick : nullptr);
            return;
        }
        PacketStorage<kSingleClickLength> msg;
        BuildSingleClick(msg, item->serial);
        sendMessage(msg);
        return;
    }
    // The scroll and the mailbag are reached only when no worn item lies under the point.
    if (onScroll(px, py)) bark("Character Profile");
    else if (onMailbag(px, py)) bark("Mailbag");
}

void CPaperdollGump::onDoubleClick(int px, int py)
{
    if (targetUp()) return;
    // Must come before the layer lookup: GetLayerAt finds nothing in a minimized window, and the
    // point would go on to be tested against the scroll and the mailbag.
    if (minimized) {
        Restore();
        return;
    }
    const int layer = GetLayerAt(px, py, true);
    CMobile* m = mobile();
    CDynamicObj* item = m && layer > 0 ? m->layers[layer] : nullptr;
    if (item) {
        // A ghost may use nothing but the death shroud; other items only produce the note.
        if (playerIsGhost() && item->graphic != kDeathShroud) {
            if (CObjectManager::player) CObjectManager::player->AddText("I am dead and cannot do that.", kBarkHue, kBarkFont, nullptr, 0);
        } else if (item->serial & 0x40000000u) {
            CObjectManager::UseObject(item);
        }
        return;
    }
    if (onScroll(px, py)) {
        if (currentConnection()) {
            PacketStorage<kProfileRequestLength> msg;
            BuildProfileRequest(msg, m_serial);
            sendMessage(msg);
        }
    } else if (onMailbag(px, py)) {
        CGumpManager::OpenMessengerGump();
    }
}

// ---- the buttons

namespace {
// The button callbacks receive a plain CGump. This checks for null and for the kind of window
// before casting.
CPaperdollGump* asPaperdoll(CGump* g) { return g && g->IsPaperdollGump() ? static_cast<CPaperdollGump*>(g) : nullptr; }
}  // namespace

void CPaperdollGump::StatusButton(CGump* g)
{
    CPaperdollGump* doll = asPaperdoll(g);
    CMobile* m = doll ? doll->mobile() : nullptr;
    if (!m) return;
    // The status window is found by its kind (the mobile's container window is not it), or made.
    OpenStatusGump(*m);
    PacketStorage<kStatusRequestLength> msg;
    BuildStatusRequest(msg, kStatusRequestHealth, m->serial);
    sendMessage(msg);
}

void CPaperdollGump::WarModeButton(CGump* g)
{
    CPaperdollGump* doll = asPaperdoll(g);
    if (doll && doll->m_own) theApp().ToggleWarMode(-1);
}

void CPaperdollGump::JournalButton(CGump*) { CGumpManager::OpenGump(nullptr, gumpnumber::Journal, nullptr, false); }

void CPaperdollGump::SkillsButton(CGump*)
{
    // Without a player the request carries serial 0.
    const uint32_t serial = CObjectManager::player ? CObjectManager::player->serial : 0;
    PacketStorage<kStatusRequestLength> msg;
    BuildStatusRequest(msg, kStatusRequestSkills, serial);
    sendMessage(msg);
    // The skills window opens when the list comes.
    if (macroLinks().setSkillGumpPending) macroLinks().setSkillGumpPending();
}

void CPaperdollGump::ChatButton(CGump*)
{
    // An open chat window is only raised; a new request goes out only when there is none and a
    // connection exists.
    if (ChatGump* chat = ChatGump::instance()) {
        chat->BringToFront(false);
        return;
    }
    if (currentConnection()) SendOpenChatRequest(u"");
}

void CPaperdollGump::OptionsButton(CGump*) { OpenOptionsGump(); }

void CPaperdollGump::LogOutButton(CGump*)
{
    // The desktop is saved only once the player says yes: "No" leaves the session as it was.
    auto yes = [](CGump* box) {
        // The box is deleted before the desktop is saved, so it is not among the windows at that
        // moment. The log-out link comes last, after the save, and may be unset.
        delete box;
        CGumpManager::SaveDesktop();
        if (paperdollLinks().logOutConfirmed) paperdollLinks().logOutConfirmed();
    };
    // Either answer has to delete the box itself.
    auto no = [](CGump* box) { delete box; };
    CGumpManager::AddGump(new CYesNoGump("Quit         Orvane Online?", yes, no, nullptr));
}

void CPaperdollGump::HelpButton(CGump*) { SendHelpRequest(); }

void CPaperdollGump::FightingStyleButton(CGump*) { OpenFightingGumpCentred(); }

// ---- finding and opening

CPaperdollGump* PaperdollOf(const CMobile& m)
{
    // Compares the owner's address, not its serial, so the paperdoll must belong to this very
    // object.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsPaperdollGump() && g->owner == &m) return static_cast<CPaperdollGump*>(g);
    return nullptr;
}

const GumpBound& CPaperdollGump::bound()
{
    // Built once and shared. The test leaves out the player's own paperdoll, so it neither counts
    // towards the limit nor gets closed by it.
    static const GumpBound b{[](const CGump& g) { return g.IsPaperdollGump() && g.owner != CObjectManager::player; },
                             kMostOpen, "OpenPaperdoll: paperdolls of others"};
    return b;
}

CPaperdollGump* OpenPaperdoll(CMobile& m, const char* name, bool war)
{
    // A paperdoll that is already open is restored and raised; name and war are used only when a
    // new window is made.
    if (CPaperdollGump* doll = PaperdollOf(m)) {
        if (doll->minimized) doll->Restore();
        doll->BringToFront(false);
        return doll;
    }
    // The player's own paperdoll aside, a few at most: the one raised longest ago closes.
    if (!m.IsPlayer()) MakeRoomForGump(CPaperdollGump::bound());
    const int art = m.IsPlayer() ? CPaperdollGump::kOwnPlaceArt : CPaperdollGump::kOtherPlaceArt;
    // Placed against the right edge at the top: on a surface 800 wide, art 260 wide gives x = 540.
    // A saved desktop placement replaces this in the constructor.
    auto* doll = new CPaperdollGump(screenSurfaces().width - GumpArtWidth(art), 0, m, name, war);
    CGumpManager::AddGump(doll);
    return doll;
}
