/*
 * Shows a trade between the player and a partner as one window holding two container windows and
 * two accept ticks. The constructor links the partner, both offers and the window to each other,
 * and the destructor undoes those links in a fixed order. Clicks on the player's tick or a request
 * to close are sent to the server as trade actions, and the ticks take the server's answer through
 * SetAccepted. OfContainer leads from a container's serial back to the window.
 */
#include "ingame/trade_gump.h"

#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "ingame/container_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTableTag = "trade gump framedata";
constexpr const char* kFrameTag = "trade gump frame";

// Gives null for serial 0, an unknown serial or an object that is no container. Mobiles are
// refused too, even where they report themselves as containers.
CContainerObj* containerNamed(uint32_t serial)
{
    CDynamicObj* o = serial ? CObjectManager::FindObject(serial) : nullptr;
    return o && o->IsContainer() && !o->IsMobile() ? static_cast<CContainerObj*>(o) : nullptr;
}

}  // namespace

CTradeGump::CTradeGump(CMobile& partner, uint32_t own, uint32_t other, const std::string& name)
    : m_name(name.substr(0, kNameMax)), m_ownContainer(own), m_partnerContainer(other)
{
    debugName = kDebugName;
    owner = &partner;
    partner.tradeGump = this;
    artId = kArt;
    int w = 0, h = 0;
    GumpArtGetSize(kArt, &w, &h);
    width = pitch = w;
    height = h;
    // Centred over the game view, near its top.
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    // Centres by halving the spare width: a view 640 wide at 20 and a window 300 wide give 190. A
    // window wider than the view could come out negative, so the left edge stops at 0.
    x = normalX = std::max(0, vx + (GraphicManager::getGameplayWindowPixelWidth() - w) / 2);
    y = normalY = vy + kTopMargin;
    // The frame table and its picture have to exist before render, which returns without drawing
    // when there is no picture.
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kFrameTag);
    render();

    int ow = 0, oh = 0;
    GumpArtGetSize(kOfferArt, &ow, &oh);
    auto offer = [&](uint32_t serial, int ox, int oy, bool partnerSide) -> CContainerGump* {
        CContainerObj* c = containerNamed(serial);
        // Without its container an offer stays null. A missing own offer also means that a right
        // click closes the window without asking the server.
        if (!c) return nullptr;
        auto* g = new CContainerGump(ox, oy, this, c, kOfferArt);
        // This back link is what OfContainer follows from a container's window to the trade.
        g->tradeWindow = this;
        g->partnerOffer = partnerSide;
        CGumpManager::AddGump(g, this);
        return g;
    };
    m_ownOffer = offer(own, kOwnOfferX, kOwnOfferY, false);
    m_partnerOffer = offer(other, kPartnerOfferX, kPartnerOfferY, true);

    auto tick = [&](int tx, int ty, bool readOnly) {
        auto* t = new CToggleControlGump(tx, ty, this, kTickOff, kTickOn, kFont, kHue, nullptr, 0, kTickOff, kTickOn);
        t->hoverOffArt = kTickOffHover;
        t->hoverOnArt = kTickOnHover;
        // The partner's tick is disabled: it only displays what SetAccepted sets.
        t->disabled = readOnly ? 1 : 0;
        t->Redraw();
        CGumpManager::AddGump(t, this);
        return t;
    };
    m_ownTick = tick(kOwnTickX, kOwnTickY, false);
    m_partnerTick = tick(kPartnerTickX, kPartnerTickY, true);
}

CTradeGump::~CTradeGump()
{
    // The offers' windows go before their containers, which their destructors still read.
    delete m_ownOffer;
    delete m_partnerOffer;
    m_ownOffer = m_partnerOffer = nullptr;
    // The containers are looked up again by serial instead of through kept pointers, so one that
    // has already gone is simply skipped.
    for (uint32_t serial : {m_ownContainer, m_partnerContainer})
        if (CContainerObj* c = containerNamed(serial)) c->Release();
    // The partner's link to this window goes through the window's own pointer to the partner (the
    // owner, cleared when the partner goes), never through the partner's serial: a death gives it the
    // dead bit and a 0x1B gives the player another, and a look-up by the old one would miss it.
    if (CMobile* p = partner(); p && p->tradeGump == this) p->tradeGump = nullptr;
    FreeFrameTable(this, {kFrameTag}, kTableTag);
}

CMobile* CTradeGump::partner() const
{
    // The checks run from general to specific, each making the next cast valid. The result is null
    // once the owner link has been cleared.
    return owner && owner->IsDynamic() && static_cast<CDrawItem*>(owner)->IsMobile() ? static_cast<CMobile*>(owner) : nullptr;
}

void CTradeGump::render()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    std::memset(p->pixels(), 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint16_t));
    GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), width, height);
    int tw = 0, th = 0, baseline = 0;
    // One sample with a tall and a descending letter supplies the baseline for both names, so they
    // sit at the same depth whatever letters they contain.
    FontManager::GetStringExtent(kFont, "Aq", &tw, &th, &baseline);
    const Rect clip{0, 0, width, height};
    const std::string& own = config().PlayerName;
    if (!own.empty()) FontManager::Drawstring(kOwnNameX, kOwnNameY + baseline, kFont, kHue, own.c_str(), p, clip);
    if (!m_name.empty()) {
        int nw = 0, nh = 0, nb = 0;
        FontManager::GetStringExtent(kFont, m_name.c_str(), &nw, &nh, &nb);
        // The name is right-aligned: its measured width is taken off the right edge, so a name 60
        // pixels wide starts 60 pixels to the left of it.
        FontManager::Drawstring(kPartnerNameRight - nw, kPartnerNameY + baseline, kFont, kHue, m_name.c_str(), p, clip);
    }
}

void CTradeGump::Draw(const Rect& rect) { DrawFrameZeroClipped(rect); }

bool CTradeGump::IsPointInside(int px, int py)
{
    const GumpBitmap* p = framePicture(0);
    // Transparent pixels count as outside, so the window is hit only where its picture has been
    // drawn.
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

void CTradeGump::OnLButtonDown(int px, int py) { DragGumpOnLButtonDown(px, py, m_dragging); }
void CTradeGump::OnLButtonUp(int, int) { DragGumpOnLButtonUp(m_dragging); }
void CTradeGump::OnMouseDrag(int px, int py) { DragGumpOnMouseDrag(px, py, m_dragging); }

void CTradeGump::SendCancel() const
{
    CClientSock* sock = currentConnection();
    if (!sock) return;
    PacketStorage<kTradeActionLength> m;
    BuildTradeAction(m, kActionCancel, m_ownContainer, 0, 0);
    sock->SendPacket(m);
}

bool CTradeGump::AskToClose() const
{
    // Without an own offer there is nothing to cancel; false tells the caller that it may delete
    // the window itself.
    if (!m_ownOffer) return false;
    SendCancel();
    return true;
}

void CTradeGump::OnRButtonUp(int, int)
{
    // The capture is released before anything else because the object may be deleted below.
    ReleaseCaptureHandler();
    if (AskToClose()) return;  // the window stays until the server closes it
    delete this;
}

void CTradeGump::OnChildChanged(CGump* child)
{
    // Changes of other children are ignored, and so is the tick when the player has no offer.
    if (child != m_ownTick || !m_ownOffer) return;
    CClientSock* sock = currentConnection();
    if (!sock) return;
    // The tick switched itself; it shows the new state only once the server's update says so.
    const uint8_t wanted = m_ownTick->state ? 1 : 0;
    PacketStorage<kTradeActionLength> m;
    BuildTradeAction(m, kActionAccept, m_ownContainer, wanted, 0);
    sock->SendPacket(m);
    // Puts back the state from before the click. Ticking an empty box sends 1 and shows 0 again
    // until SetAccepted sets it to 1.
    m_ownTick->state = wanted ? 0 : 1;
    m_ownTick->Redraw();
}

void CTradeGump::SetAccepted(bool own, bool partner)
{
    // The states are assigned outright rather than toggled, so receiving the same update twice
    // changes nothing.
    m_ownTick->state = own ? 1 : 0;
    m_partnerTick->state = partner ? 1 : 0;
    m_ownTick->Redraw();
    m_partnerTick->Redraw();
}

CTradeGump* CTradeGump::OfContainer(uint32_t serial)
{
    // Goes from serial to container, to its open window, to that window's trade, and gives null at
    // the first link that is missing or of another kind. Either side's container leads to the same
    // trade window.
    CContainerObj* c = containerNamed(serial);
    CGump* g = c ? c->contentsGump : nullptr;
    if (!g || !g->IsContainerGump()) return nullptr;
    CGump* t = static_cast<CContainerGump*>(g)->tradeWindow;
    return t && t->IsTradeGump() ? static_cast<CTradeGump*>(t) : nullptr;
}
