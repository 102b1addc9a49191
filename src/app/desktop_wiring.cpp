// The drag gump, the desktop and the keyboard macros joined to the world model, the window
// procedure and the frame step.
#include "app/services.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "config/config.h"
#include "gump/desktop.h"
#include "gump/gump_manager.h"
#include "gump/macro_fields.h"
#include "gump/macros.h"
#include "window/window_hooks.h"
#include "world/drag_world.h"
#include "world/objectmanager.h"
#include "world/objects.h"

namespace {

constexpr int kBackpackLayer = 21;

// The number of container links from the object up to the player (the backpack 1), 0 when the
// object does not lie inside the player.
int depthInPlayer(const CObj* o)
{
    const CObj* player = CObjectManager::player;
    int depth = 0;
    for (const CDynamicObj* d = o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o) : nullptr; d && depth < 64;
         d = d->container) {
        if (d->container == player) return depth + 1;
        ++depth;
    }
    return 0;
}

}  // namespace

void wireDesktopAndMacros(Services& s)
{
    InstallWorldDragLinks();
    InstallMacroEditorFields();

    DesktopLinks& d = desktopLinks();
    d.playerSerial = [] { return CObjectManager::player ? CObjectManager::player->serial : 0u; };
    d.findObject = [](uint32_t serial, bool& inside) {
        CDynamicObj* o = CObjectManager::FindObject(serial);
        inside = o && depthInPlayer(o) > 0;
        return o != nullptr;
    };
    d.backpackSerial = [] {
        CPlayerMobile* p = CObjectManager::player;
        CDynamicObj* pack = p ? p->layers[kBackpackLayer] : nullptr;
        return pack ? pack->serial : 0u;
    };
    d.loadCharData = [] { theApp().LoadCharData(); };

    s.stepMacro = CApp::StepMacro;
    s.reopenNextContainer = CGumpManager::ReopenNextContainer;
    s.containerReopenSuspended = desktopRestoreDone;
    appHooks().loadMacros = CApp::LoadMacros;
    windowHooks().startMatchingMacro = StartMatchingMacro;
}
