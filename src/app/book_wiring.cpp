// The books, the spellbook and its spell icons joined to the client: a book's window closes when
// its book leaves the world; a spellbook's window redraws its pages when its spells change and
// closes with its book; the drag gump drops scrolls into the spellbook shown; the desktop writes
// and restores spellbooks (kind 5) and spell icons (kind 8); the macros name spells by the table.
#include "app/services.h"

#include "gump/core/drag_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "gump/desktop/macros.h"
#include "ingame/book_gump.h"
#include "ingame/spell_table.h"
#include "ingame/spellbook_gump.h"
#include "messages/message_links.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

namespace {

CSpellbookGump* spellbookOf(const CContainerObj& c)
{
    CGump* g = c.contentsGump;
    return g && g->IsSpellbookGump() ? static_cast<CSpellbookGump*>(g) : nullptr;
}

CSpellbookGump* asSpellbook(CGump* g) { return g && g->IsSpellbookGump() ? static_cast<CSpellbookGump*>(g) : nullptr; }

// How deep the window's book lies inside the player (DepthInPlayer), 0 when it does not.
int depthInPlayer(CGump* g)
{
    CSpellbookGump* w = asSpellbook(g);
    return DepthInPlayer(w ? w->book() : nullptr);
}

void wireSpellbookRedraws()
{
    // The container windows' hooks are set first (wireContainerWindows); a spellbook's window takes
    // what they pass over.
    MessageLinks& ml = messageLinks();
    auto redrawContainer = ml.redrawContainerWindow;
    ml.redrawContainerWindow = [redrawContainer](CContainerObj& c) {
        if (CSpellbookGump* b = spellbookOf(c)) b->RedrawPages();
        else if (redrawContainer) redrawContainer(c);
    };
    WorldHooks& wh = worldHooks();
    auto added = wh.contentAdded;
    wh.contentAdded = [added](CContainerObj& c, CDynamicObj& item) {
        if (CSpellbookGump* b = spellbookOf(c)) {
            // A whole contents message redraws once, at its end.
            if (!CObjectManager::containerContentsBatch) b->RedrawPages();
        } else if (added) {
            added(c, item);
        }
    };
    auto left = wh.contentLeft;
    wh.contentLeft = [left](CContainerObj& c, const CDynamicObj& item) {
        if (CSpellbookGump* b = spellbookOf(c)) {
            if (!CObjectManager::containerContentsBatch) b->RedrawPages();
        } else if (left) {
            left(c, item);
        }
    };
}

void wireSpellbookDesktop()
{
    DesktopKindHandler book;
    book.save = [](CGump* g, DesktopRecord& r) {
        CSpellbookGump* b = asSpellbook(g);
        if (!b || !b->book()) return false;
        r.x = g->minimized ? g->normalX : g->x;
        r.y = g->minimized ? g->normalY : g->y;
        r.minimized = g->minimized ? 1 : 0;
        r.page = static_cast<uint8_t>(b->pair());
        r.serial = b->book()->serial;
        return true;
    };
    book.depthInPlayer = depthInPlayer;
    RegisterDesktopKind(DSK_SPELLBOOK, std::move(book));

    DesktopKindHandler icon;
    icon.save = [](CGump* g, DesktopRecord& r) {
        if (!g || !g->IsSpellIconGump()) return false;
        r.x = g->x;
        r.y = g->y;
        r.spell = static_cast<uint8_t>(static_cast<CSpellIconGump*>(g)->spell() + 1);
        return true;
    };
    // The desktop has checked the number (1-64).
    icon.restore = [](const DesktopRecord& r) {
        if (r.spell < 1 || r.spell > kSpellCount) return;
        CGumpManager::AddGump(new CSpellIconGump(r.x, r.y, r.spell - 1));
    };
    RegisterDesktopKind(DSK_SPELLICON, std::move(icon));
}

}  // namespace

void wireBookWindows()
{
    static int observer = -1;
    if (observer < 0)
        observer = addObjectGoneObserver([](CObj& o) {
            if (!o.IsDynamic()) return;
            const uint32_t serial = static_cast<CDynamicObj&>(o).serial;
            while (CBookGump* b = CBookGump::OfBook(serial)) {
                b->Forget();
                delete b;
            }
            if (!o.IsContainer()) return;
            // The gump manager may have forgotten the window's owner already: the link is cut here.
            auto& c = static_cast<CContainerObj&>(o);
            if (CSpellbookGump* s = spellbookOf(c)) {
                c.contentsGump = nullptr;
                s->Forget();
                delete s;
            }
        });

    wireSpellbookRedraws();
    wireSpellbookDesktop();
    dragLinks().spellbookSerial = [](CGump* g) -> uint32_t {
        CSpellbookGump* b = asSpellbook(g);
        return b && b->book() ? b->book()->serial : 0u;
    };
    macroLinks().loadSpellNames = [] {
        std::vector<std::string>& names = macroSpellNames();
        names.clear();
        for (const SpellEntry& e : spellTable().spells) names.push_back(e.text);
    };
}
