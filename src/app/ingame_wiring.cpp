// The in-game windows of containers, trades, piles, the quest pointer and the health bars joined to
// the client: the container and amount-picker numbers of the gump registry, the world's redraws of a
// container's window, the drag gump's drops into it, the overhead texts over its items, the
// desktop's container records, a window closing with its container, the trade cancelled when the
// partner goes, the quest pointer, and the health bars' hits, targets and hidden mobiles.
#include "app/services.h"

#include "gump/text/bark_gump.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/macros.h"
#include "gump/desktop/desktop.h"
#include "gump/core/drag_gump.h"
#include "gump/core/open_gump.h"
#include "ingame/bulletin_board.h"
#include "ingame/container_gump.h"
#include "ingame/health_bar.h"
#include "ingame/stack_gump.h"
#include "ingame/trade_gump.h"
#include "messages/message_links.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

namespace {

CContainerGump* windowOf(const CContainerObj& c)
{
    CGump* g = c.contentsGump;
    return g && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
}

CContainerGump* asContainerGump(CGump* g)
{
    return g && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
}

// How deep the window's container lies inside the player (DepthInPlayer), 0 when it does not.
int depthInPlayer(CGump* g)
{
    CContainerGump* w = asContainerGump(g);
    return DepthInPlayer(w ? w->container() : nullptr);
}

CMobile* mobileNamed(uint32_t serial)
{
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

}  // namespace

void wireContainerWindows()
{
    RegisterGumpNumber(
        gumpnumber::Container,
        [](const GumpOpenRequest& r) -> CGump* {
            if (!r.object || !r.object->IsContainer()) return nullptr;
            return new CContainerGump(r.x, r.y, r.parent, static_cast<CContainerObj*>(r.object), r.number);
        },
        CContainerGump::servedBound());
    messageLinks().redrawContainerWindow = [](CContainerObj& c) {
        if (CContainerGump* w = windowOf(c)) w->RedrawAll();
    };
    WorldHooks& wh = worldHooks();
    // The window draws again what it drew of an item that left, by its own rectangle of the item.
    wh.contentLeft = [](CContainerObj& c, const CDynamicObj& item) {
        if (CContainerGump* w = windowOf(c)) w->RedrawItem(item);
    };
    // A container's window redraws a new item; an open bulletin board asks for a new message's
    // summary.
    wh.contentAdded = [](CContainerObj& c, CDynamicObj& item) {
        if (CContainerGump* w = windowOf(c)) w->RedrawItem(item);
        else if (c.contentsGump && c.contentsGump->IsBBGump()) RequestBoardSummary(c.serial, item.serial);
    };
    DragLinks& d = dragLinks();
    d.containerOwnerInReach = [](CGump* g) {
        CContainerGump* w = asContainerGump(g);
        return w && w->container() && w->container()->IsInReach();
    };
    d.dropHeldItem = [](CGump* g, int x, int y) {
        CContainerGump* w = asContainerGump(g);
        return w && w->DropHeldItem(x, y);
    };
    barkLinks().gumpPressPoint = [](const CGump* g, int& x, int& y) {
        x = g->dragAnchorX;
        y = g->dragAnchorY;
    };
    DesktopKindHandler kind;
    kind.save = [](CGump* g, DesktopRecord& r) {
        CContainerGump* w = asContainerGump(g);
        if (!w || !w->container() || w->tradeWindow) return false;
        RecordPlacement(*g, r, false);
        r.serial = w->container()->serial;
        return true;
    };
    kind.depthInPlayer = depthInPlayer;
    RegisterDesktopKind(DSK_CONTAINER, std::move(kind));

    // A container that goes takes its window with it; a trade offer's window stays in its trade
    // window, without contents.
    static int observer = -1;
    if (observer < 0)
        observer = addObjectGoneObserver([](CObj& o) {
            if (!o.IsContainer()) return;
            auto& c = static_cast<CContainerObj&>(o);
            CContainerGump* w = windowOf(c);
            if (!w) return;
            c.contentsGump = nullptr;
            w->owner = nullptr;
            if (!w->tradeWindow) delete w;
        });

    // The amount picker of a pile lifted without an amount hangs on the mouse; a server's 0x24 can
    // open one for each pile it names, a few at most.
    RegisterGumpNumber(
        gumpnumber::Stack,
        [](const GumpOpenRequest& r) -> CGump* {
            if (!r.object || !r.object->IsDynamic()) return nullptr;
            return new CStackGump(r.x, r.y, static_cast<CDynamicObj*>(r.object));
        },
        CStackGump::bound());
    wh.openAmountPicker = [](CDynamicObj& pile) {
        CGump* g = CGumpManager::OpenGump(&pile, gumpnumber::Stack, nullptr, false);
        if (!g || !g->IsStackGump()) return false;
        static_cast<CStackGump*>(g)->StartFollowingMouse();
        return true;
    };

    // The trade window of a partner who leaves the world asks for the cancel and goes.
    wh.cancelTrade = [](CMobile& partner) {
        CGump* g = partner.tradeGump;
        if (!g || !g->IsTradeGump()) return;
        static_cast<CTradeGump*>(g)->SendCancel();
        partner.tradeGump = nullptr;
        delete g;
    };

    GumpLinks& gl = gumpLinks();
    gl.createQuestPointer = [](int x, int y, bool) -> CGump* { return new CPointerGump(x, y, 0); };
    gl.setQuestPointerTarget = [](CGump* g, int x, int y) {
        if (g && g->IsPointerGump()) static_cast<CPointerGump*>(g)->setTarget(x, y);
    };

    // Health bars.
    messageLinks().healthBars = [](CMobile& m, uint16_t hits, uint16_t maximum) { SetHealthBarHits(m, hits, maximum); };
    wh.deleteGumpsBoundTo = [](CObj& o) {
        // Every top-level gump that shows the mobile (a paperdoll, a status window, an overhead
        // text): the search starts again after each deletion, which may take other gumps with it.
        for (;;) {
            CGump* bound = nullptr;
            for (CGump* g = CGumpManager::head(); g && !bound; g = g->next)
                if (g->owner == &o) bound = g;
            if (!bound) break;
            delete bound;
        }
        // The health bars are bound by the mobile's serial.
        DeleteHealthBarsOf(o);
    };
    auto openLastTarget = [](uint32_t serial) {
        if (CMobile* m = mobileNamed(serial)) OpenLastTargetBar(*m);
    };
    gl.openLastTargetBar = openLastTarget;
    gl.lastTargetBarSerial = [] { return CTargetGump::lastTargetSerial(); };
    macroLinks().openLastTargetBar = openLastTarget;
}
