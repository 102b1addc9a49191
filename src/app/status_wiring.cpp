// The status window joined to the client: gump number 8, the status messages (the record and the
// attribute pairs), the war mode and the player's flags, the redraw before each present, the docked
// groups' bounds for the on-screen clamp, the game view's drag of a health bar off a mobile, and the
// desktop's record of the player's status window.
#include "app/services.h"

#include "appstate/app_hooks.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/desktop/desktop.h"
#include "ingame/status_gump.h"
#include "messages/message_links.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/scene/gameview.h"

#include <cstring>

namespace {

CStatusGump* asStatus(CGump* g) { return g && g->IsStatusGump() ? static_cast<CStatusGump*>(g) : nullptr; }
const CStatusGump* asStatus(const CGump* g) { return g && g->IsStatusGump() ? static_cast<const CStatusGump*>(g) : nullptr; }

}  // namespace

void wireStatusWindow()
{
    RegisterGumpNumber(gumpnumber::Status, [](const GumpOpenRequest& r) -> CGump* {
        if (!r.object || !r.object->IsMobile()) return nullptr;
        auto* m = static_cast<CMobile*>(r.object);
        return new CStatusGump(*m, !m->IsPlayer());
    });

    MessageLinks& m = messageLinks();
    m.statusRecord = [](CMobile& mobile, const StatusRecord& record, bool beginNameEdit) {
        GumpCursor walk(CGumpManager::head());
        while (CGump* g = walk.take())
            if (CStatusGump* s = asStatus(g); s && s->owner == &mobile) {
                const bool renaming = s->renaming();
                s->record = record;
                if (renaming) s->record.name[0] = 0;  // the field holds the name while it lives
                if (beginNameEdit) s->BeginNameEdit();
                s->Redraw();
            }
    };
    m.statusAttributes = [](CMobile& mobile, const AttributeUpdate& u) {
        CStatusGump* s = StatusGumpOf(mobile);
        if (!s) return;
        if (u.hasHits) s->record.hits = u.hits, s->record.maximumHits = u.maximumHits;
        if (u.hasMana) s->record.mana = u.mana, s->record.maximumMana = u.maximumMana;
        if (u.hasStamina) s->record.stamina = u.stamina, s->record.maximumStamina = u.maximumStamina;
        s->Redraw();
    };
    appHooks().redrawPlayerStatus = [] {
        CPlayerMobile* player = CObjectManager::player;
        if (!player) return;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (CStatusGump* s = asStatus(g); s && s->owner == player) s->Redraw();
    };

    GumpLinks& gl = gumpLinks();
    // Before each present: only a status window whose look changed renders again.
    gl.redrawStatusGump = [](CGump* g) {
        if (CStatusGump* s = asStatus(g)) s->RedrawIfChanged();
    };
    gl.statusGroupBounds = [](const CGump* g, int& left, int& right, int& top, int& bottom) {
        const CStatusGump* s = asStatus(g);
        return s && s->groupBounds(left, right, top, bottom);
    };

    GameViewLinks& view = gameViewLinks();
    view.createStatusGump = [](CMobile& mobile) -> CGump* { return new CStatusGump(mobile, true); };
    view.beginStatusDrag = [](CGump* g) {
        if (CStatusGump* s = asStatus(g)) s->BeginDragOff();
    };

    // The player's status window is written to the desktop and comes back where it stood (the
    // desktop then asks for the player's status).
    DesktopKindHandler kind;
    kind.save = [](CGump* g, DesktopRecord& r) {
        CStatusGump* s = asStatus(g);
        if (!s || !CObjectManager::player || s->owner != CObjectManager::player) return false;
        r.x = g->x;
        r.y = g->y;
        r.minimized = g->minimized;
        return true;
    };
    kind.restore = [](const DesktopRecord& r) {
        CPlayerMobile* player = CObjectManager::player;
        if (!player || StatusGumpOf(*player)) return;
        auto* s = new CStatusGump(*player, r.minimized != 0);
        s->x = r.x;
        s->y = r.y;
        if (s->minimized) s->minimizedX = r.x, s->minimizedY = r.y;
        else s->normalX = r.x, s->normalY = r.y;
        CGumpManager::AddGump(s);
    };
    RegisterDesktopKind(DSK_STATUS, std::move(kind));
}
