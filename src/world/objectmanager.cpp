/*
 * Holds the client's record of what exists in the world: lists threaded through the objects, one
 * player pointer and a table pairing corpses with the dead they came from. startup() empties the
 * lists and table and loads tile data before objects are added. FindObject() resolves serials for
 * the other methods, so the death table stores serials instead of pointers and copes with either
 * object having gone. The light and animated lists are derived from the world list and can be
 * rebuilt from it.
 */
#include "world/objectmanager.h"

#include "base/report.h"
#include "data/verdata.h"
#include "world/animdata.h"
#include "world/tiledata.h"
#include "world/world_hooks.h"

ObjectList<CObj, &CObj::worldLinks> CObjectManager::worldList;
ObjectList<CDynamicObj, &CDynamicObj::dynLinks> CObjectManager::dynamicList;
ObjectList<CMobile, &CMobile::mobileLinks> CObjectManager::mobileList;
ObjectList<CObj, &CObj::lightLinks> CObjectManager::lightList;
ObjectList<CObj, &CObj::foliageLinks> CObjectManager::foliageList;
ObjectList<CObj, &CObj::animLinks> CObjectManager::animatedList;
ObjectList<CObj, &CObj::multiLinks> CObjectManager::multiList;
ObjectList<CPreviewObj, &CPreviewObj::previewLinks> CObjectManager::previewList;
CPlayerMobile* CObjectManager::player = nullptr;
int CObjectManager::mobileCount = 0;
std::vector<DeathEntry> CObjectManager::s_deathTable;

void CObjectManager::startup()
{
    ZQReport::message("CObjectManager::startup: begin.\n");
    worldList.clear();
    dynamicList.clear();
    mobileList.clear();
    lightList.clear();
    foliageList.clear();
    animatedList.clear();
    multiList.clear();
    previewList.clear();
    s_deathTable.clear();
    // The tables must exist before their patch targets are taken and before LoadTileData() fills
    // them.
    allocateTileData();
    // The verdata groups of tile data and animation data land in the real tables from now on.
    VerdataTargets targets = verdataTargets();
    targets.tileData = &tileDataPatchTarget();
    targets.animData = &animDataPatchTarget();
    setVerdataTargets(targets);
    LoadTileData();
    mobileCount = 0;
}

void CObjectManager::shutdown()
{
    // The target is withdrawn before the tables are freed, so later verdata patches cannot write
    // into released memory. A target set by someone else stays.
    VerdataTargets targets = verdataTargets();
    if (targets.tileData == &tileDataPatchTarget()) targets.tileData = nullptr;
    setVerdataTargets(targets);
    freeTileData();
}

CDynamicObj* CObjectManager::FindObject(uint32_t serial)
{
    if (player && player->serial == serial) return player;
    for (CDynamicObj* o = dynamicList.head; o; o = o->dynLinks.next)
        if (o->serial == serial) return o;
    return nullptr;
}

// A corpse has at most one entry; a second call for the same corpse leaves the first entry's
// direction and fall kind unchanged.
int CObjectManager::AddDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, int direction, int fallKind)
{
    for (size_t i = 0; i < s_deathTable.size(); ++i)
        if (s_deathTable[i].corpseSerial == corpseSerial) return static_cast<int>(i);
    s_deathTable.push_back(DeathEntry{corpseSerial, deadSerial, direction, fallKind});
    return static_cast<int>(s_deathTable.size());
}

void CObjectManager::RemoveDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, bool keep)
{
    for (size_t i = 0; i < s_deathTable.size();) {
        // The entry is copied because erase() destroys it. After an erase the index stays put, as
        // the next entry has moved into this slot.
        DeathEntry e = s_deathTable[i];
        if (e.corpseSerial != corpseSerial && e.deadSerial != deadSerial) {
            ++i;
            continue;
        }
        s_deathTable.erase(s_deathTable.begin() + static_cast<long>(i));
        if (CDynamicObj* corpse = FindObject(e.corpseSerial)) {
            // The corpse takes its direction in the low three bits, and bit 7 when the fall kind
            // is 0: direction 3 gives 0x83 with kind 0 and 0x03 with another.
            corpse->lightByte = static_cast<uint8_t>((e.direction & 7) | (e.fallKind == 0 ? 0x80 : 0));
            if (corpse->inList) corpse->AddToDrawList();
        }
        if (!keep) {
            // The player object is exempt, since it lives until DeletePlayerObject().
            if (CDynamicObj* dead = FindObject(e.deadSerial); dead && dead != player) dead->Release();
        }
    }
}

// Null also when the entry exists but no listed object has the corpse's serial.
CDynamicObj* CObjectManager::GetDeathCorpse(uint32_t deadSerial)
{
    for (const DeathEntry& e : s_deathTable)
        if (e.deadSerial == deadSerial) return FindObject(e.corpseSerial);
    return nullptr;
}

bool CObjectManager::IsInDeathTable(uint32_t corpseSerial, uint32_t deadSerial)
{
    for (const DeathEntry& e : s_deathTable)
        if (e.corpseSerial == corpseSerial || e.deadSerial == deadSerial) return true;
    return false;
}

void CObjectManager::RebuildLightAndAnimatedLists()
{
    // Old lights are invalidated as they leave and current ones as they join, so areas lit before
    // or after the change are both recomputed.
    while (CObj* o = lightList.head) {
        lightList.unlink(o);
        o->inLightList = 0;
        if (worldHooks().invalidateLightArea) worldHooks().invalidateLightArea(*o);
    }
    animatedList.clear();
    for (CObj* o = worldList.head; o; o = o->worldLinks.next) {
        if (o->GetTileFlags() & TileFlag::Animated) animatedList.pushFront(o);
        if (o->IsLightSource()) {
            lightList.pushFront(o);
            o->inLightList = 1;
            if (worldHooks().invalidateLightArea) worldHooks().invalidateLightArea(*o);
        }
    }
}
