// The drag gump, the desktop and the keyboard macros joined to the world model, the window
// procedure and the frame step.
#include "app/services.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "config/config.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/macro_fields.h"
#include "gump/desktop/macros.h"
#include "window/window_hooks.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/scene/drag_world.h"

namespace {

constexpr int kBackpackLayer = 21;

}  // namespace

int DepthInPlayer(const CObj* o)
{
    // Follows the container links upwards and counts them: an item the player holds directly gives
    // 1, an item in a bag the player holds gives 2. A null object or one that is not dynamic gives
    // 0.
    const CObj* player = CObjectManager::player;
    int depth = 0;
    // The limit of 64 steps ends the walk even if containers were linked in a circle.
    for (const CDynamicObj* d = o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o) : nullptr; d && depth < 64;
         d = d->container) {
        if (d->container == player) return depth + 1;
        ++depth;
    }
    return 0;
}

void wireDesktopAndMacros(Services& s)
{
    InstallWorldDragLinks();
    InstallMacroEditorFields();

    DesktopLinks& d = desktopLinks();
    d.playerSerial = [] { return CObjectManager::player ? CObjectManager::player->serial : 0u; };
    d.findObject = [](uint32_t serial, bool& inside) {
        CDynamicObj* o = CObjectManager::FindObject(serial);
        // Set for an unknown serial too, so the caller gets a definite false along with the false
        // result.
        inside = o && DepthInPlayer(o) > 0;
        return o != nullptr;
    };
    d.backpackSerial = [] {
        CPlayerMobile* p = CObjectManager::player;
        // No player and an empty layer both end as serial 0.
        CDynamicObj* pack = p ? p->layers[kBackpackLayer] : nullptr;
        return pack ? pack->serial : 0u;
    };
    d.loadCharData = [] { theApp().LoadCharData(); };

    s.stepMacro = CApp::StepMacro;
    s.reopenNextContainer = CGumpManager::ReopenNextContainer;
    s.containerReopenSuspended = desktopRestoreDone;
    // CApp::startup() calls this hook only if it is set, so the wiring has to run before it for
    // macros to be loaded at start.
    appHooks().loadMacros = CApp::LoadMacros;
    windowHooks().startMatchingMacro = StartMatchingMacro;
}
