// The skills window joined to the client: the skill groups file is read with the desktop and
// written with it, the macro, the desktop and world entry set or clear the window's pending flag,
// and the main skills window is written to the desktop (kind 4) and restored from it.
#include "app/services.h"

#include "gump/core/gump_links.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "gump/desktop/macros.h"
#include "ingame/skill_gump.h"
#include "ingame/skill_tables.h"
#include "messages/login_messages.h"

void wireSkillsWindow()
{
    gumpLinks().loadSkillGroups = LoadSkillGroups;
    desktopLinks().saveSkillGroups = [] { SaveSkillGroups(); };
    macroLinks().setSkillGumpPending = [] { SetSkillGumpPending(true); };
    loginScreenLinks().setSkillGumpPending = [](int pending) { SetSkillGumpPending(pending != 0); };
    DesktopKindHandler h;
    h.save = [](CGump* g, DesktopRecord& r) {
        if (!g || g != mainSkillGump()) return false;
        r.x = g->x;
        r.y = g->y;
        r.minimized = g->minimized ? 1 : 0;
        r.width = g->width;
        r.height = g->height;
        return true;
    };
    // The desktop asked for the skills list; the list that answers opens the window.
    h.restore = [](const DesktopRecord&) { SetSkillGumpPending(true); };
    RegisterDesktopKind(DSK_SKILLS, std::move(h));
}
