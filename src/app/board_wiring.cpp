// The fighting-style window joined to the client: a war-mode message that changed the style shows
// in the open window, and the window is written to the desktop (kind 7) and made from it.
#include "app/services.h"

#include "gump/desktop.h"
#include "gump/desktop_file.h"
#include "ingame/fighting_gump.h"
#include "messages/message_links.h"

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
}
