/*
 * Keeps one player object behind CObjectManager::player and gives the application hooks that reach
 * it. Creation has to come before placement, which returns false without a player. The state hooks
 * look the pointer up at each call, so they follow a player deleted and made again.
 */
#include "world/model/player.h"

#include "appstate/app_hooks.h"
#include "config/config.h"
#include "world/model/highlight.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/transcircle.h"

#include <new>

bool CreatePlayerObject()
{
    // A repeated call keeps the existing player and still returns true; a failed allocation leaves
    // null, hence false.
    if (!CObjectManager::player) CObjectManager::player = new (std::nothrow) CPlayerMobile(0, 0, 0);
    return CObjectManager::player != nullptr;
}

void DeletePlayerObject()
{
    // Deleting null does nothing, so a second call is harmless.
    delete CObjectManager::player;  // its destructor clears the pointer
    CObjectManager::player = nullptr;
}

bool PlacePlayerAt(int x, int y, int z, int body)
{
    CPlayerMobile* p = CObjectManager::player;
    // Leaves before the map position or view changes.
    if (!p) return false;
    p->SetGraphic(body);
    p->standing = 1;
    p->AddToWorld(x, y, z);
    MapManager::SetPosition(x, y, z, 0);
    DrawManager::CentreOn(x, y, z);
    DrawManager::UpdateRoof();
    // The circle's default centre follows the view's size.
    if (!config().CircleTransPosGiven)
        TransCircle::instance().SetCenter(DrawManager::viewWidth() / 2, DrawManager::viewHeight() / 2);
    DrawManager::InvalidateAll();
    return true;
}

void installWorldAppHooks(AppHooks& h)
{
    h.createPlayer = CreatePlayerObject;
    h.deletePlayer = DeletePlayerObject;
    h.playerIsGhost = [] { return CObjectManager::player && CObjectManager::player->IsGhost(); };
    h.playerWarFlag = [] { return CObjectManager::player && CObjectManager::player->warMode != 0; };
    h.setPlayerWarFlag = [](bool war) {
        CPlayerMobile* p = CObjectManager::player;
        if (!p) return;
        p->warMode = war ? 1 : 0;
        // A player outside the lists gets just the flag and is not linked in here.
        if (p->inList) p->AddToDrawList();
    };
    h.clearHighlightedMobiles = HighlightedMobileList::Clear;
}
