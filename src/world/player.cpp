/*
 * Creates and deletes the single player object and gives the application hooks onto it. Each hook
 * reads the player pointer when called, so they can be installed before the player exists and stay
 * valid after it is deleted.
 */
#include "world/player.h"

#include "appstate/app_hooks.h"
#include "world/highlight.h"
#include "world/objectmanager.h"

#include <new>

bool CreatePlayerObject()
{
    if (!CObjectManager::player) CObjectManager::player = new (std::nothrow) CPlayerMobile(0, 0, 0);
    return CObjectManager::player != nullptr;
}

void DeletePlayerObject()
{
    delete CObjectManager::player;  // its destructor clears the pointer
    CObjectManager::player = nullptr;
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
        // A player outside the lists only gets the flag.
        if (p->inList) p->AddToDrawList();
    };
    h.clearHighlightedMobiles = HighlightedMobileList::Clear;
}
