// The fighting-style window and the bulletin boards joined to the client: a war-mode message that
// changed the style shows in the open window, and the window is written to the desktop (kind 7) and
// made from it. A message that leaves takes its line off the board and closes its window; a board
// item that goes closes its board. (A message entering an open board asks for its summary through
// the containers' contentAdded, ingame_wiring.cpp.)
#include "app/services.h"

#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "ingame/bulletin_board.h"
#include "ingame/bulletin_message.h"
#include "ingame/fighting_gump.h"
#include "messages/message_links.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

void wireBoardWindows()
{
    messageLinks().fightingStyleChanged = [] {
        if (CFightingGump* f = CFightingGump::open()) f->ShowState();
    };
    DesktopKindHandler fighting;
    fighting.save = [](CGump* g, DesktopRecord& r) {
        if (!g || !g->IsFightingGump()) return false;
        r.x = g->minimized ? g->normalX : g->x;
        r.y = g->minimized ? g->normalY : g->y;
        r.minimized = g->minimized ? 1 : 0;
        return true;
    };
    fighting.restore = [](const DesktopRecord& r) {
        CFightingGump* f = OpenFightingGump(r.x, r.y);
        if (f && r.minimized && !f->minimized) f->Minimize();
    };
    RegisterDesktopKind(DSK_FIGHTINGSTYLE, std::move(fighting));

    WorldHooks& wh = worldHooks();
    wh.closeFirstWatcher = [](CGump* g) {
        if (g->IsBBLineGump() && g->parent && g->parent->IsBBGump())
            static_cast<CBBGump*>(g->parent)->RemoveLine(static_cast<CBBLineGump*>(g));
        else if (worldHooks().deleteGump)
            worldHooks().deleteGump(g);
    };
    static int observer = -1;
    if (observer < 0)
        observer = addObjectGoneObserver([](CObj& o) {
            if (!o.IsDynamic()) return;
            auto& d = static_cast<CDynamicObj&>(o);
            CBBMsgGump::CloseViewsOf(d.serial);
            if (!d.IsContainer()) return;
            auto& c = static_cast<CContainerObj&>(d);
            if (c.contentsGump && c.contentsGump->IsBBGump()) {
                auto* board = static_cast<CBBGump*>(c.contentsGump);
                c.contentsGump = nullptr;
                board->Forget();
                delete board;
            }
        });
}
