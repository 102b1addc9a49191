// The paperdoll joined to the client: gump number 10, the drag gump's equip target, its lit slot and
// the containers worn on it, the world's equipment changes, the war button, the desktop's record of
// the player's paperdoll, the log-out, and the windows of a mobile that goes.
#include "app/services.h"

#include "frontend/front_end.h"
#include "gump/desktop/desktop.h"
#include "gump/core/drag_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "appstate/app_hooks.h"
#include "ingame/paperdoll_gump.h"
#include "messenger/messenger_state.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

namespace {

CPaperdollGump* asPaperdoll(CGump* g) { return g && g->IsPaperdollGump() ? static_cast<CPaperdollGump*>(g) : nullptr; }

}  // namespace

void wirePaperdollWindow()
{
    // Number 10 (a server's 0x24) takes the paperdolls' bound as 0x88 does.
    RegisterGumpNumber(
        gumpnumber::Paperdoll,
        [](const GumpOpenRequest& r) -> CGump* {
            if (!r.object || !r.object->IsMobile()) return nullptr;
            return new CPaperdollGump(r.x, 0, *static_cast<CMobile*>(r.object), "", false);
        },
        CPaperdollGump::bound());

    DragLinks& d = dragLinks();
    d.paperdollLayerFree = [](CGump* g, int layer) {
        CPaperdollGump* doll = asPaperdoll(g);
        CMobile* m = doll ? doll->mobile() : nullptr;
        return m && layer > 0 && layer < kMobileLayers && !m->layers[layer];
    };
    d.setPaperdollHighlight = [](CGump* g, int layer) {
        if (CPaperdollGump* doll = asPaperdoll(g)) {
            doll->pressedLayer = layer;
            doll->Invalidate();
        }
    };
    d.paperdollMobileSerial = [](CGump* g) -> uint32_t {
        CPaperdollGump* doll = asPaperdoll(g);
        return doll ? doll->mobileSerial() : 0;
    };
    d.paperdollContainerAt = [](CGump* g, int x, int y, uint32_t& serial) {
        CPaperdollGump* doll = asPaperdoll(g);
        CMobile* m = doll ? doll->mobile() : nullptr;
        const int layer = doll ? doll->GetLayerAt(x, y, true) : -1;
        const CDynamicObj* item = m && layer > 0 ? m->layers[layer] : nullptr;
        if (!item || !item->IsContainer()) return false;
        serial = item->serial;
        return true;
    };

    worldHooks().redrawPaperdolls = [](CMobile& m) {
        if (CPaperdollGump* doll = PaperdollOf(m)) doll->Invalidate();
    };
    appHooks().setPaperdollWarButton = [](bool war) {
        if (CObjectManager::player)
            if (CPaperdollGump* doll = PaperdollOf(*CObjectManager::player)) doll->SetWarButton(war);
    };
    paperdollLinks().logOutConfirmed = LogOutConfirmed;
    // The player's mail bag follows the messenger's unread count.
    messengerLinks().unreadChanged = [] {
        if (CObjectManager::player)
            if (CPaperdollGump* doll = PaperdollOf(*CObjectManager::player)) doll->Invalidate();
    };

    // The player's own paperdoll is written to the desktop; the desktop asks the server for it again
    // and the paperdoll takes its place from the record when it is built.
    DesktopKindHandler kind;
    kind.save = [](CGump* g, DesktopRecord& r) {
        CPaperdollGump* doll = asPaperdoll(g);
        if (!doll || !doll->isOwn()) return false;
        RecordPlacement(*g, r, false);
        return true;
    };
    RegisterDesktopKind(DSK_PAPERDOLL, std::move(kind));
    wireStatusWindow();

    // A mobile that goes takes its paperdoll and status windows with it, also those that found no
    // free back-pointer slot on it.
    static int observer = -1;
    if (observer < 0)
        observer = addObjectGoneObserver([](CObj& o) {
            if (!o.IsMobile()) return;
            GumpCursor walk(CGumpManager::head());
            while (CGump* g = walk.take())
                if (g->owner == &o && (g->IsPaperdollGump() || g->IsStatusGump())) delete g;
        });
}
