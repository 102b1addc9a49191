/*
 * Keeps the objects of the world: the lists they stand in, the index by serial, their making and
 * release as messages name them, and their movement. HandleMove, CreateInContainer and EquipItem
 * look an object up by serial, make it or change it, and put it on the map, in a container or on a
 * mobile. Items are placed at once, while a known mobile's new states are queued and played out
 * step by step when UpdateMovement runs. A death table ties dead mobiles to their corpses, and
 * pending texts wait by serial for an object made anew. startup comes before the rest, since it
 * empties these lists and arranges the loading of the tile and animation tables.
 */
#include "world/model/objectmanager.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/frame_load.h"
#include "base/report.h"
#include "data/verdata.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/message_box.h"
#include "world/model/animdata.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

// The lists run through link fields inside the objects, so one object can stand in several lists
// at once. Clearing a list only unlinks its members and frees none of them.
ObjectList<CObj, &CObj::worldLinks> CObjectManager::worldList;
DynamicObjectList CObjectManager::dynamicList;
ObjectList<CMobile, &CMobile::mobileLinks> CObjectManager::mobileList;
ObjectList<CObj, &CObj::lightLinks> CObjectManager::lightList;
ObjectList<CObj, &CObj::foliageLinks> CObjectManager::foliageList;
ObjectList<CObj, &CObj::animLinks> CObjectManager::animatedList;
ObjectList<CObj, &CObj::multiLinks> CObjectManager::multiList;
ObjectList<CPreviewObj, &CPreviewObj::previewLinks> CObjectManager::previewList;
CPlayerMobile* CObjectManager::player = nullptr;
int CObjectManager::mobileCount = 0;
uint32_t CObjectManager::loginSerial = 0;
uint32_t CObjectManager::combatantSerial = 0;
// A copy of the lifted object's values, since the object itself is released on lifting. Its mobile
// and container are plain pointers to the holder, which ObjectGone clears when that holder goes.
LiftedItem CObjectManager::liftedItem;
bool CObjectManager::itemHeld = false;
bool CObjectManager::containerContentsBatch = false;
CGump* CObjectManager::dragGump = nullptr;
uint32_t CObjectManager::lastUsedSerial = 0;
uint16_t CObjectManager::lastUsedGraphic = 0;
std::vector<DeathEntry> CObjectManager::s_deathTable;
// Set once the warning about a full death table has been given, and reset by startup.
bool CObjectManager::s_deathsBounded = false;
std::vector<PendingText> CObjectManager::s_pendingTexts;

void CObjectManager::startup()
{
    ZQReport::debug("CObjectManager::startup: begin.\n");
    worldList.clear();
    dynamicList.clear();
    mobileList.clear();
    lightList.clear();
    foliageList.clear();
    animatedList.clear();
    multiList.clear();
    MultiData::ResetList();
    previewList.clear();
    s_deathTable.clear();
    s_deathsBounded = false;
    s_pendingTexts.clear();
    itemHeld = false;
    liftedItem = LiftedItem{};
    containerContentsBatch = false;
    dragGump = nullptr;
    // Code that cannot call this class directly asks for surface heights through the hook.
    worldHooks().surfaceZ = GetSurfaceZ;
    // The tile and animation tables are read on first use or just after the first frame, whichever
    // comes first (the main menu needs neither); the verdata groups wait in the patch store until
    // each table is read and then land in it directly.
    deferTileDataLoad();
    deferAnimDataLoad();
    mobileCount = 0;
}

void CObjectManager::shutdown()
{
    // The patch targets that still point at the tile and animation tables are taken back before
    // those tables are freed, so that no later patch is written into them. A target set to
    // something else is left as it is.
    VerdataTargets targets = verdataTargets();
    if (targets.tileData == &tileDataPatchTarget()) targets.tileData = nullptr;
    if (targets.animData == &animDataPatchTarget()) targets.animData = nullptr;
    setVerdataTargets(targets);
    freeTileData();
    dropPendingAnimDataLoad();
}

CDynamicObj* CObjectManager::FindObject(uint32_t serial)
{
    // The player is compared first, so it is found even while it is not in the dynamic list, and
    // it wins over another object with the same serial.
    if (player && player->serial == serial) return player;
    return dynamicList.find(serial);
}

// ---- the dynamic list's index by serial

void DynamicObjectList::fileUnder(CDynamicObj* item)
{
    // The key is remembered apart from the serial itself, so that takeOut looks in the chain the
    // object was really filed in.
    item->indexedSerial = item->serial;
    // A serial not seen before gets an empty chain here, and first refers to its head inside the
    // map, so the write at the end also changes the map's entry.
    CDynamicObj*& first = m_bySerial[item->serial];
    // Newer members stand nearer the head: the chain runs from the latest put at the head.
    CDynamicObj** at = &first;
    while (*at && (*at)->listedAt > item->listedAt) at = &(*at)->sameSerialOlder;
    // An object refiled by reindex can belong in the middle: with 9 and 4 in the chain, a listedAt
    // of 6 passes 9, stops at 4 and gives 9, 6, 4. An object just pushed has the highest number
    // and goes first.
    item->sameSerialOlder = *at;
    *at = item;
}

// Works on the link that leads to the item, so the head of the chain and its middle are handled
// alike. The item must still carry the indexedSerial it was filed with.
void DynamicObjectList::takeOut(CDynamicObj* item)
{
    auto it = m_bySerial.find(item->indexedSerial);
    if (it == m_bySerial.end()) return;
    for (CDynamicObj** at = &it->second; *at; at = &(*at)->sameSerialOlder) {
        if (*at != item) continue;
        *at = item->sameSerialOlder;
        break;
    }
    item->sameSerialOlder = nullptr;
    // A serial with no members left loses its entry, so the map does not grow with serials that
    // are gone.
    if (!it->second) m_bySerial.erase(it);
}

// The plain list's pushFront calls its own unlink, which knows nothing of the index. A member
// pushed again must therefore leave its chain here first, or it would be filed twice.
void DynamicObjectList::pushFront(CDynamicObj* item)
{
    if (contains(item)) takeOut(item);
    ObjectList::pushFront(item);
    // A running number of the pushes: the higher it is, the nearer the object stands to the head.
    // fileUnder relies on it to keep each chain in list order.
    item->listedAt = ++m_pushes;
    fileUnder(item);
}

void DynamicObjectList::unlink(CDynamicObj* item)
{
    // Membership is read from the link fields, so it has to be tested before the plain list's
    // unlink clears them.
    if (!contains(item)) return;
    takeOut(item);
    ObjectList::unlink(item);
}

void DynamicObjectList::clear()
{
    // This unlinks the members through the plain list only. The chains are still whole afterwards
    // and are taken apart below, so that no object keeps a link to another one that may be freed.
    ObjectList::clear();
    for (auto& [serial, first] : m_bySerial) {
        for (CDynamicObj* o = first; o;) {
            // The next object is read before the link to it is cleared.
            CDynamicObj* older = o->sameSerialOlder;
            o->sameSerialOlder = nullptr;
            o = older;
        }
    }
    m_bySerial.clear();
}

CDynamicObj* DynamicObjectList::find(uint32_t serial) const
{
    auto it = m_bySerial.find(serial);
    // The first of the chain is the member nearest the head, so the answer is the one a walk of
    // the list would give.
    return it == m_bySerial.end() ? nullptr : it->second;
}

void DynamicObjectList::reindex(CDynamicObj* item, uint32_t serial)
{
    // An object outside the list has no place in the index, so only its serial is set.
    if (!contains(item)) {
        item->serial = serial;
        return;
    }
    // The object leaves the old chain before its serial changes and enters the new one after. Its
    // listedAt stays, so among equal serials it takes the place that its position in the list
    // calls for.
    takeOut(item);
    item->serial = serial;
    fileUnder(item);
}

void CDynamicObj::SetSerial(uint32_t serialValue) { CObjectManager::dynamicList.reindex(this, serialValue); }

int CObjectManager::AddDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, int direction, int fallKind)
{
    // A corpse has one entry at most: a second message for it leaves the first one's dead mobile,
    // direction and fall as they were.
    for (size_t i = 0; i < s_deathTable.size(); ++i)
        if (s_deathTable[i].corpseSerial == corpseSerial) return static_cast<int>(i);
    // A bounded number of deaths wait for their corpses: the oldest ends as its corpse's arrival
    // would end it (the corpse, when it is there, takes the fall; the dead mobile goes). The mobile
    // dying now is its caller's, which goes on with it: an earlier death of its own is passed over
    // for the next oldest, and ends with the mobile kept only when the table holds nothing else.
    while (s_deathTable.size() >= static_cast<size_t>(kMostDeaths)) {
        if (!s_deathsBounded)
            ZQReport::warning("AddDeathEntry: %d deaths wait for their corpses; the oldest ends for each new one (said "
                              "once).\n",
                              kMostDeaths);
        s_deathsBounded = true;
        auto other = std::find_if(s_deathTable.begin(), s_deathTable.end(),
                                  [deadSerial](const DeathEntry& e) { return e.deadSerial != deadSerial; });
        const bool dyingOnly = other == s_deathTable.end();
        // A copy, not a reference: RemoveDeathEntry erases from the table, and a reference into
        // the vector would not survive that.
        const DeathEntry oldest = dyingOnly ? s_deathTable.front() : *other;
        RemoveDeathEntry(oldest.corpseSerial, oldest.deadSerial, dyingOnly);
    }
    s_deathTable.push_back(DeathEntry{corpseSerial, deadSerial, direction, fallKind});
    return static_cast<int>(s_deathTable.size());
}

// Ends each entry that matches either serial, so a caller that knows only one of them can pass it
// twice. With keep set, the dead mobile is left for the caller to deal with.
void CObjectManager::RemoveDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, bool keep)
{
    for (size_t i = 0; i < s_deathTable.size();) {
        // Copied because the entry is erased before its values are used. After the erase the index
        // stays where it is, as the next entry has moved into its place.
        DeathEntry e = s_deathTable[i];
        if (e.corpseSerial != corpseSerial && e.deadSerial != deadSerial) {
            ++i;
            continue;
        }
        s_deathTable.erase(s_deathTable.begin() + static_cast<long>(i));
        if (CDynamicObj* corpse = FindObject(e.corpseSerial)) {
            // The low three bits take the direction and the top bit marks a fall kind of 0:
            // direction 3 becomes 0x83 with fall kind 0, and 0x03 with another kind.
            corpse->lightByte = static_cast<uint8_t>((e.direction & 7) | (e.fallKind == 0 ? 0x80 : 0));
            // A corpse already shown is filed again, now with its new direction byte.
            if (corpse->inList) corpse->AddToDrawList();
        }
        if (!keep) {
            // Either object may be unknown by now, so each is looked up by serial. The player is
            // never released here, even when it is the one that died.
            if (CDynamicObj* dead = FindObject(e.deadSerial); dead && dead != player) dead->Release();
        }
    }
}

// Null means either that no death of this mobile is waiting or that its corpse has not arrived
// yet; IsInDeathTable tells the two apart.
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

// The lifted item remembers its holder by pointer. When that holder goes, both pointers are
// cleared and holderGone records that there was one, so nothing follows a pointer to a freed
// object. A null holder matches nothing, since obj is a real object.
void CObjectManager::ObjectGone(CObj& obj)
{
    CObj* mobile = liftedItem.mobile;
    CObj* container = liftedItem.container;
    if (&obj != mobile && &obj != container) return;
    liftedItem.mobile = nullptr;
    liftedItem.container = nullptr;
    liftedItem.holderGone = true;
}

// Needed when tile flags or light sources may have changed for objects already in the world: both
// lists are emptied and filled again from the world list.
void CObjectManager::RebuildLightAndAnimatedLists()
{
    while (CObj* o = lightList.head) {
        // Lights are taken out one by one, because each has its own flag to reset and the area it
        // lit has to be drawn anew. The animated list keeps no such flag here and is simply
        // cleared.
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

// ---- lookups

CObj* CObjectManager::GetObjAtScreenLoc(int x, int y)
{
    return worldHooks().objectAtScreenLoc ? worldHooks().objectAtScreenLoc(x, y) : nullptr;
}

CObj* CObjectManager::GetObjectAtTile(int x, int y, int zValue)
{
    // Walks from the tail, so among several objects that cover the height, the one nearest the
    // tail is returned.
    for (CObj* o = worldList.tail; o; o = o->worldLinks.prev) {
        if (o->locX != x || o->locY != y) continue;
        // The top is not part of the object: one at 10 with height 5 covers 10 to 14, and one of
        // height 0 covers nothing.
        if (o->locZ <= zValue && zValue < o->locZ + o->GetHeight()) return o;
    }
    return nullptr;
}

namespace {

// The land's part of a surface height: 0 under the underground clip.
int landTop(int x, int y)
{
    if (DrawManager::undergroundClip) return 0;
    int8_t c[4] = {};
    MapManager::CornersOf(x, y, c);
    // The mean of two of the four corner heights, rounded down: 5 and 8 give 6, -5 and 0 give -3.
    return (c[1] + c[3]) >> 1;
}

// A top of -127, as two corners of -127 give when no object stands higher, is reported as 0.
int surfaceOf(int top) { return top == -127 ? 0 : top; }

}  // namespace

// Starts at the land and is raised by each visible object on the tile: land at 5 and an object at
// 0 with height 20 give 20. Hidden objects do not count, so the answer changes with the roof and
// underground clips.
int CObjectManager::GetSurfaceZ(int x, int y)
{
    int top = landTop(x, y);
    for (CObj* o = worldList.head; o; o = o->worldLinks.next) {
        if (o->locX != x || o->locY != y || o->IsHidden()) continue;
        top = std::max(top, o->locZ + o->GetHeight());
    }
    return surfaceOf(top);
}

// Gives for each tile what GetSurfaceZ would, but with a single walk of the world list for the
// whole batch. The results stand in the order of the tiles asked for.
std::vector<int> CObjectManager::GetSurfaceZs(const std::vector<std::pair<int, int>>& tiles)
{
    // Both coordinates go through 32 bits without sign, so a negative y cannot spill into the half
    // that holds x: (1, -1) becomes 0x00000001FFFFFFFF.
    auto key = [](int x, int y) { return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y); };
    std::unordered_map<uint64_t, int> tops;
    tops.reserve(tiles.size());
    // A tile named twice keeps one entry, and both of its places in the result read it.
    for (auto [x, y] : tiles) tops.emplace(key(x, y), landTop(x, y));
    for (CObj* o = worldList.head; o; o = o->worldLinks.next) {
        auto it = tops.find(key(o->locX, o->locY));
        if (it == tops.end() || o->IsHidden()) continue;
        it->second = std::max(it->second, o->locZ + o->GetHeight());
    }
    std::vector<int> out;
    out.reserve(tiles.size());
    for (auto [x, y] : tiles) out.push_back(surfaceOf(tops[key(x, y)]));
    return out;
}

// ---- range and reach

namespace {

// The object whose position an item's range is measured at: its outermost container.
const CObj& outermost(const CObj& o)
{
    // Climbs from container to container, and an item worn by a mobile ends at the wearer. The
    // climb ends only because nothing holds itself, which is why CreateInContainer and EquipItem
    // refuse such messages.
    const CObj* at = &o;
    while (at->IsDynamic() && static_cast<const CDynamicObj*>(at)->container)
        at = static_cast<const CDynamicObj*>(at)->container;
    return *at;
}

}  // namespace

// The range is a square around the player's map position. A mobile is measured where its queued
// moves end, not where it is drawn now, and an item where its outermost container stands.
bool CObj::IsWithinRange(int n) const
{
    if (IsPlayer()) return true;
    int x = locX, y = locY;
    if (IsMobile()) {
        const CMobile* m = static_cast<const CMobile*>(this);
        if (m->moveQueueCount > 0) {
            // The count is held to 4, so the entry read is never past index 3.
            const MoveQueueEntry& last = m->moveQueue[std::min(m->moveQueueCount, 4) - 1];
            x = last.x;
            y = last.y;
        }
    } else {
        const CObj& at = outermost(*this);
        x = at.locX;
        y = at.locY;
        if (IsDynamic()) {
            // A multi reaches beyond its own place, so its extent widens the range: with n 18 and
            // an extent of 10 it counts as near up to 28 tiles away.
            if (const MultiData* multi = static_cast<const CDynamicObj*>(this)->multi) n += multi->extent;
        }
    }
    // Each axis is compared by itself, so an object 3 away on both axes is still within a range of
    // 3.
    return std::abs(x - MapManager::mapX) <= n && std::abs(y - MapManager::mapY) <= n;
}

bool CObj::IsInReach() const
{
    const CPlayerMobile* p = CObjectManager::player;
    if (!p || !IsWithinRange(3)) return false;
    const CObj& at = outermost(*this);
    // The line runs from the outermost container to a point 12 above the player's own height, and
    // an object with the Blocks flag on the way puts the item out of reach.
    return MapManager::IsLineClear(at.locX, at.locY, at.locZ, p->locX, p->locY, p->locZ + 12, TileFlag::Blocks) != 0;
}

void CObj::ShowName()
{
    // An object that already shows a text is passed over, so asking again does not stack the same
    // name.
    if (IsDynamic() || texts) return;
    // A longer name is cut to 63 characters by snprintf.
    char text[64];
    if (IsPile()) std::snprintf(text, sizeof text, "%u %s", amount, CObjectManager::GetTileName(DisplayedGraphic(), true));
    else std::snprintf(text, sizeof text, "%s", CObjectManager::GetTileName(DisplayedGraphic(), false));
    if (worldHooks().barkPrefixYouSee) worldHooks().barkPrefixYouSee();
    AddText(text, 995, 3, nullptr, 0);
}

// ---- the server's world messages

CDynamicObj* CObjectManager::MakeObject(uint32_t serial, int graphic, int increment)
{
    // The serial alone decides between mobile and item. Each new here gives null when memory runs
    // out, and the callers test for it.
    if (!(serial & kItemSerialBit)) return new (std::nothrow) CMobile(serial, graphic, increment);
    // The mask keeps the table index between 0 and 0x3FFF whatever graphic the message carries.
    uint32_t flags = itemTile(graphic & 0x3FFF).flags;
    // Tested before the flags, so this graphic becomes a corpse whatever its tile data says. A map
    // is likewise tested before a container.
    if (graphic == 8198) return new (std::nothrow) CCorpse(serial, graphic);
    if (flags & TileFlag::MapItem) return new (std::nothrow) CMapObj(serial, graphic, increment, true);
    if (flags & TileFlag::Container) return new (std::nothrow) CContainerObj(serial, graphic, increment, true);
    return NewDynamicObj(serial, graphic, increment);
}

namespace {

// A mobile's state as a queue entry: its position, direction byte (with the run bit), body, hue and
// flags.
MoveQueueEntry stateOf(const CMobile& m)
{
    MoveQueueEntry e;
    e.x = m.locX;
    e.y = m.locY;
    e.z = m.locZ;
    // The same form as the direction byte HandleMove queues, so the two can be compared: direction
    // 2 while running is 0x82.
    e.direction = static_cast<uint8_t>((m.lightByte & 0x7F) | (m.running ? 0x80 : 0));
    e.body = m.graphic;
    e.hue = m.hue;
    e.statusFlags = m.statusFlags;
    return e;
}

bool sameState(const MoveQueueEntry& a, const MoveQueueEntry& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.direction == b.direction && a.body == b.body &&
           a.hue == b.hue && a.statusFlags == b.statusFlags;
}

}  // namespace

// Returns the object, or null when it could not be made or was released again for being out of
// range, so a caller must not go on with a pointer it held before.
CDynamicObj* CObjectManager::HandleMove(uint32_t serial, int graphic, int increment, int amount, int x, int y, int z,
                                        int direction, uint16_t hue, uint8_t statusFlags)
{
    // Positions beyond the seam are taken on the player's side of it.
    if (MapManager::mapX < MapManager::kWrapWidth) {
        // Without this shift an object a few tiles away across the seam would measure as thousands
        // of tiles off and be released by the range test at the end.
        if (MapManager::mapX < 18 && x > 5102) x -= MapManager::kWrapWidth;
        if (MapManager::mapX >= 5102 && x <= 18) x += MapManager::kWrapWidth;
        if (MapManager::mapY < 18 && y > 4078) y -= MapManager::kWrapHeight;
        if (MapManager::mapY >= 4078 && y <= 18) y += MapManager::kWrapHeight;
    }
    int multiId = -1;
    // Graphics from 0x4000 up name a multi: 0x4064 is multi 100. The item itself then gets graphic
    // 1, which CObj::DrawClip does not draw.
    if (graphic >= 0x4000) {
        multiId = graphic - 0x4000;
        graphic = 1;
    }
    hue = NormalizeHue(hue);
    const bool isItem = (serial & kItemSerialBit) != 0;

    bool isNew = false;
    CDynamicObj* obj = FindObject(serial);
    if (obj) {
        // A known item leaves the world before its place and look change, and is added again
        // further down. One that has a multi is left to PlaceMultiItem, and a mobile stays where
        // it is and walks.
        if (!obj->IsMobile() && !obj->multi) obj->RemoveFromWorld();
    } else {
        obj = MakeObject(serial, graphic, increment);
        if (!obj) return nullptr;
        isNew = true;
        if (!obj->IsMobile()) {
            obj->lightByte = static_cast<uint8_t>(direction);
            obj->hue = hue;
            obj->amount = static_cast<uint16_t>(amount);
            obj->SetStatusFlags(statusFlags);
        } else {
            // A new mobile has no earlier place to walk from, so it is put at the message's
            // position at once instead of going through the queue.
            CMobile* m = static_cast<CMobile*>(obj);
            m->running = (direction & 0x80) ? 1 : 0;
            m->lightByte = static_cast<uint8_t>(direction & 0x7F);
            m->pixelOffsetX = m->pixelOffsetY = 0;
            m->hue = hue;
            m->drawZ = z;
            m->AddToWorld(x, y, z);
            m->SetStatusFlags(statusFlags);
            m->standing = 0;
        }
    }

    if (obj->IsMobile()) {
        CMobile* m = static_cast<CMobile*>(obj);
        // Set even when the message changes nothing, so each message puts off both standing still
        // and idle animations.
        m->lastMoveTime = theApp().frameTick();
        // Four moves are already waiting, so the mobile has fallen behind. The queue is dropped
        // and the mobile jumps to the newest state.
        if (m->moveQueueCount >= 4) {
            bool listed = m->inList != 0;
            // The draw list files objects by their cell, so the mobile has to leave it under the
            // old position before that changes.
            if (listed) m->RemoveFromDrawList();
            m->locX = static_cast<int16_t>(x);
            m->locY = static_cast<int16_t>(y);
            m->locZ = static_cast<int16_t>(z);
            m->SetLook(graphic & 0x3FFF, hue);
            m->lightByte = static_cast<uint8_t>(direction & 0x7F);
            // One more update is left to count down, which lets stepUpdate bring the pixel offset
            // to 0 and file the mobile anew.
            m->stepFramesLeft = 1;
            m->moveQueueCount = 0;
            m->SetStatusFlags(statusFlags);
            m->standing = 0;
            if (listed) m->AddToDrawList();
        } else {
            if (m->standing) {
                m->standing = 0;
                if (m->inList) m->AddToDrawList();
            }
            MoveQueueEntry next;
            next.x = static_cast<int16_t>(x);
            next.y = static_cast<int16_t>(y);
            next.z = static_cast<int16_t>(z);
            next.direction = static_cast<uint8_t>(direction);
            next.body = static_cast<uint16_t>(graphic);
            next.hue = hue;
            next.statusFlags = statusFlags;
            // Compared with the last state the mobile will reach, not with the one it shows now. A
            // message repeated while moves are waiting therefore queues nothing.
            const MoveQueueEntry last = m->moveQueueCount > 0 ? m->moveQueue[m->moveQueueCount - 1] : stateOf(*m);
            if (!sameState(next, last)) m->moveQueue[m->moveQueueCount++] = next;
        }
        CPlayerMobile* p = player;
        // The range test measures from the last queued position, and the walk is asked for to that
        // same place, so the player heads for where the mobile is going.
        if (p && p != m && p->following && p->followSerial == m->serial && !m->IsWithinRange(3)) {
            int tx = m->locX, ty = m->locY;
            if (m->moveQueueCount > 0) {
                tx = m->moveQueue[m->moveQueueCount - 1].x;
                ty = m->moveQueue[m->moveQueueCount - 1].y;
            }
            if (!worldHooks().followTo || !worldHooks().followTo(tx, ty)) {
                if (appHooks().addSystemText) appHooks().addSystemText("Can't get there (follow)");
                return m;
            }
        }
    } else if (isItem) {
        obj->graphicIncrement = static_cast<int8_t>(increment);
        obj->lightByte = static_cast<uint8_t>(direction);
        obj->amount = static_cast<uint16_t>(amount);
        obj->SetStatusFlags(statusFlags);
        obj->hue = hue;
        if (multiId < 0) {
            obj->SetGraphic(graphic);
            obj->AddToWorld(x, y, z);
        } else {
            PlaceMultiItem(obj, x, y, z, multiId);
        }
    }
    // Only an object made just now takes back saved texts; a known one still has its own.
    if (isNew) RestoreTexts(*obj);
    // The player passes this test always. Multi pieces are left out because UpdateMovement moves
    // them in and out of range itself.
    if (!obj->IsWithinRange(18) && !obj->IsMultiComponent()) {
        obj->Release();
        return nullptr;
    }
    return obj;
}

CDynamicObj* CObjectManager::FindContainer(uint32_t containerSerial)
{
    // Both the player's present serial and the one from login name the player, even while it is
    // not in the dynamic list.
    if (player && (containerSerial == player->serial || containerSerial == loginSerial)) return player;
    return dynamicList.find(containerSerial);
}

// The refusals for the holder, the depth and a loop come before the existing object is released,
// so a message refused there leaves the world as it was.
CDynamicObj* CObjectManager::CreateInContainer(uint32_t serial, int graphic, int increment, int amount, int x, int y,
                                               uint32_t containerSerial, uint16_t hue)
{
    CDynamicObj* holder = FindContainer(containerSerial);
    if (!holder || !holder->IsContainer()) return nullptr;
    CContainerObj* container = static_cast<CContainerObj*>(holder);
    // Bounds how deep objects can be held: the holder's own depth plus one for the new item.
    if (container->NestingDepth() + 1 > kMaxNesting) {
        ZQReport::error("CObjectManager::CreateInContainer: 0x%08X would be held more than %d deep (container "
                        "0x%08X); ignored.\n",
                        serial, kMaxNesting, containerSerial);
        return nullptr;
    }

    if (CDynamicObj* existing = FindObject(serial)) {
        // The object the message names must never take its own container with it.
        if (existing == container || existing == player || container->IsInside(existing)) {
            ZQReport::error("CObjectManager::CreateInContainer: 0x%08X would hold itself (container 0x%08X); "
                            "ignored.\n",
                            serial, containerSerial);
            return nullptr;
        }
        // The old object goes with what it holds, and a fresh one is made from the message.
        // EquipItem, by contrast, keeps a known item and moves it.
        existing->Release();
    }
    CDynamicObj* obj = MakeObject(serial, graphic, increment);
    if (!obj) return nullptr;
    obj->hue = NormalizeHue(hue);
    obj->amount = static_cast<uint16_t>(amount);
    obj->AddToContainer(container, x, y, 0);
    return obj;
}

CDynamicObj* CObjectManager::EquipItem(uint32_t serial, int graphic, int increment, CMobile& mobile, int layer,
                                       uint16_t hue, bool takeGraphic)
{
    // Layer 0 is not for wearing, and the upper bound keeps the layer inside the mobile's array. A
    // serial without the item bit would name a mobile.
    if (layer < 1 || layer >= kMobileLayers || !(serial & kItemSerialBit)) {
        ZQReport::error("CObjectManager::EquipItem: 0x%08X cannot be worn on layer %d; ignored.\n", serial, layer);
        return nullptr;
    }
    CDynamicObj* item = FindObject(serial);
    if (item) {
        // The object named must be an item, and never one the wearer is inside of.
        if (item->IsMobile() || mobile.IsInside(item)) {
            ZQReport::error("CObjectManager::EquipItem: 0x%08X would take its own wearer 0x%08X; ignored.\n", serial,
                            mobile.serial);
            return nullptr;
        }
    }
    // A known item brings its contents along, so the levels inside it count too: a wearer at depth
    // 0 and a bag with two levels in it make 3.
    if (mobile.NestingDepth() + 1 + (item ? item->HeldLevels() : 0) > kMaxNesting) {
        ZQReport::error("CObjectManager::EquipItem: 0x%08X would be held more than %d deep on 0x%08X; ignored.\n",
                        serial, kMaxNesting, mobile.serial);
        return nullptr;
    }
    if (item) {
        item->RemoveFromWorld();
        // Without takeGraphic a known item keeps the look it has, and only its hue and place
        // change.
        if (takeGraphic) {
            item->SetGraphic(graphic);
            item->graphicIncrement = static_cast<int8_t>(increment);
        }
    } else {
        if (IsContainerTile(graphic & 0x3FFF)) item = new (std::nothrow) CContainerObj(serial, graphic, increment, true);
        else item = NewDynamicObj(serial, graphic, increment);
        if (!item) return nullptr;
    }
    item->hue = NormalizeHue(hue);
    item->SetEquipLayer(&mobile, layer);
    return item;
}

// Works in order through what the player holds, the world list, the multi pieces and the remaining
// dynamic objects. The loops that read a list's head end only because Release takes the object off
// that list, so a change to Release has to keep this.
void CObjectManager::DeleteAllButPlayer()
{
    CPlayerMobile* p = player;
    // The player leaves the world but stays an object, and the loops below step over it.
    if (p && !p->detached) p->RemoveFromWorld();
    if (p) {
        // Everything the player holds leaves with the world: every layer, the bank and vendor layers
        // too, and what was sent into the player's own serial.
        for (int i = 0; i < kMobileLayers; ++i)
            if (CDynamicObj* item = p->layers[i]) item->Release();
        p->ReleaseChildren();
    }
    // Every multi keeps its pieces: the walk below releases them as ordinary world objects.
    for (CDynamicObj* o = dynamicList.head; o; o = o->dynLinks.next) MultiData::SetKeep(o->multi, true);
    // Each release may take others with it: the walk starts again at the first object that is left.
    for (;;) {
        CObj* victim = worldList.head;
        while (victim && victim == p) victim = victim->worldLinks.next;
        if (!victim) break;
        victim->Release();
    }
    // Pieces out of range were in no world list; they go too, or they would come back later.
    while (CObj* piece = multiList.head) piece->Release();
    // So does every server object left outside the world (held by nothing), which nothing else
    // would free.
    for (;;) {
        CDynamicObj* left = dynamicList.head;
        while (left && left == p) left = left->dynLinks.next;
        if (!left) break;
        left->Release();
    }
}

// ---- pending texts

void CObjectManager::SaveTexts(CObj& obj)
{
    // Texts are kept by serial, and only dynamic objects have one to be found by again.
    if (!obj.IsDynamic() || !worldHooks().readBark) return;
    uint32_t serial = static_cast<CDynamicObj&>(obj).serial;
    // Goes from the newest text to the oldest, so the newest is stored first. RestoreTexts reads
    // the store backward for this reason.
    for (ObjText* t = obj.texts; t; t = t->older) {
        PendingText p;
        p.serial = serial;
        if (!t->bark || !worldHooks().readBark(t->bark, p.text, p.hue, p.font, p.timing)) continue;
        s_pendingTexts.push_back(std::move(p));
    }
}

void CObjectManager::RestoreTexts(CObj& obj)
{
    if (!obj.IsDynamic() || s_pendingTexts.empty()) return;
    uint32_t serial = static_cast<CDynamicObj&>(obj).serial;
    WorldHooks& h = worldHooks();
    // Backward, so the oldest text is added first and the newest last, as they first appeared. An
    // erase at i also leaves the lower indexes valid.
    for (size_t i = s_pendingTexts.size(); i-- > 0;) {
        if (s_pendingTexts[i].serial != serial) continue;
        PendingText p = std::move(s_pendingTexts[i]);
        s_pendingTexts.erase(s_pendingTexts.begin() + static_cast<long>(i));
        if (h.suppressBarkJournal) h.suppressBarkJournal(true);
        obj.AddText(p.text.c_str(), p.hue, p.font, nullptr, 0);
        if (h.suppressBarkJournal) h.suppressBarkJournal(false);
        // The text just added is the object's first. It gets its saved timing back, so it does not
        // start its time on screen over again.
        if (obj.texts && obj.texts->bark && h.setBarkTiming) h.setBarkTiming(obj.texts->bark, p.timing);
    }
}

void CObjectManager::AgePendingTexts()
{
    // The age goes up with each call and the text is dropped when it reaches 5: one that starts at
    // 0 outlasts four calls and goes on the fifth.
    std::erase_if(s_pendingTexts, [](PendingText& p) { return ++p.age >= 5; });
}

// ---- player actions

void CObjectManager::UseObject(CObj* obj)
{
    if (!obj || !obj->IsDynamic()) return;
    CDynamicObj* d = static_cast<CDynamicObj*>(obj);
    // Remembered before anything is sent, so the last used object is known whichever way the use
    // goes on.
    lastUsedSerial = d->serial;
    lastUsedGraphic = d->graphic;
    auto sendUse = [d] {
        CClientSock* sock = currentConnection();
        if (!sock) return;
        PacketStorage<kUseObjectLength> message;
        BuildUseObject(message, d->serial);
        sock->SendPacket(message);
    };
    if (d->IsMapObj()) {
        // A map whose gump is already open is only brought to the front. The server is asked just
        // when the hook is absent or finds none.
        if (!worldHooks().bringMapGumpToFront || !worldHooks().bringMapGumpToFront(*static_cast<CMapObj*>(d))) sendUse();
        return;
    }
    switch (d->graphic) {
    // These graphics send no use message here: they start a targeted command with a number from 0
    // to 2 and the object's serial. Graphic 3827, for one, starts it with 1.
    case 899:
    case 3831:
    case 3832: CApp::StartTargetedCommand("scroll", 2, static_cast<int>(d->serial)); return;
    case 3827:
    case 3828: CApp::StartTargetedCommand("scroll", 1, static_cast<int>(d->serial)); return;
    case 3829:
    case 3830:
    case 3833: CApp::StartTargetedCommand("scroll", 0, static_cast<int>(d->serial)); return;
    default: sendUse(); return;
    }
}

void CObjectManager::GetObject(CObj* obj, int amount)
{
    if (!obj || !obj->IsDynamic() || !obj->IsInReach()) return;
    CDynamicObj* d = static_cast<CDynamicObj*>(obj);
    WorldHooks& h = worldHooks();
    // An amount of 0 means that none was chosen. For a pile of two or more the picker is opened
    // and nothing is lifted in this call.
    if (amount == 0 && d->amount >= 2 && (d->GetTileFlags() & TileFlag::Stackable)) {
        if (!h.openAmountPicker || !h.openAmountPicker(*d))
            ZQReport::warning("CObjectManager::GetObject: Prevented client crash by testing for return value from "
                              "'(CStackGump*)CGumpManager::OpenGump(pObj, 49, NULL, FALSE);'. It is NULL! Returning "
                              "from function.\n");
        return;
    }
    // The values are copied out because the object is released below. From there on the copy
    // serves the message and the drag gump, and d must not be read.
    LiftedItem l;
    l.x = d->locX;
    l.y = d->locY;
    l.z = d->locZ;
    l.graphic = d->graphic;
    l.increment = d->graphicIncrement;
    l.serial = d->serial;
    l.hue = NormalizeHue(d->hue);
    // With no amount given, the whole of it is taken.
    l.amount = static_cast<uint16_t>(amount ? amount : d->amount);
    l.statusFlags = d->statusFlags;
    l.tileFlags = d->GetTileFlags();
    if (CContainerObj* holder = d->container) {
        if (holder->IsMobile()) {
            l.mobile = static_cast<CMobile*>(holder);
            // Finds the layer the item is worn on by looking for the object itself. Layer 0 is not
            // searched, in keeping with EquipItem.
            for (int i = 1; i < kMobileLayers; ++i)
                if (l.mobile->layers[i] == d) l.layer = i;
        } else {
            l.container = holder;
        }
    }
    liftedItem = l;
    d->Release();
    // The object under the mouse may be the one just released, so it is forgotten before anything
    // reads it.
    if (h.clearMouseOverObject) h.clearMouseOverObject();
    itemHeld = true;
    if (CClientSock* sock = currentConnection()) {
        PacketStorage<kPickUpItemLength> message;
        BuildPickUpItem(message, l.serial, l.amount);
        sock->SendPacket(message);
    }
    if (h.createDragGump) dragGump = h.createDragGump(liftedItem);
}

// ---- movement per update

namespace {

// A body that keeps moving while it stands (and a human holding a light in its second hand).
bool keepsIdleFrames(const CMobile& m)
{
    int body = m.graphic;
    if (body == 13 || body == 15 || body == 16 || body == 574) return true;
    const CDynamicObj* hand = m.layers[2];
    return body >= 400 && hand && hand->IsLightSource();
}

void idleFrameStep(CMobile& m)
{
    if (!keepsIdleFrames(m)) return;
    // The player's frame is advanced by its own hook where there is one; other mobiles count up
    // here.
    if (m.IsPlayer() && worldHooks().advancePlayerWalkFrame) worldHooks().advancePlayerWalkFrame();
    else m.walkFrame += 1;
    if (m.inList) m.AddToDrawList();
}

void idleAnimationChance(CMobile& m)
{
    // In a crowd of more than 20 mobiles nobody plays idle animations.
    if (m.mounted || CObjectManager::mobileCount > 20) return;
    if (theApp().frameTick() - m.lastMoveTime < 15001) return;
    // The bound grows with the number of mobiles, 160 for 10 and 200 for 20, so each one plays
    // more rarely in company. Only 0 and 1 go on, and the same number then picks between the two
    // animations of the body.
    int r = CApp::Random(4 * CObjectManager::mobileCount + 120);
    if (r > 1) return;
    int body = m.graphic;
    struct Play {
        int action, frames;
        bool reverse;
    };
    Play p{};
    // The tests run from single bodies to wider ranges, so their order matters: 5 and 21 would
    // otherwise fall under those below 150. A body of 250 plays action 9 over 5 frames for r 1,
    // and action 10 over 3 frames for r 0.
    if (body == 5) p = {17, 5, false};
    else if (body == 21) p = r == 1 ? Play{17, 5, true} : Play{18, 5, true};
    else if (body < 150) p = r == 1 ? Play{17, 5, false} : Play{18, 5, false};
    else if (body < 200) p = r == 1 ? Play{3, 15, false} : Play{4, 20, false};
    else if (body < 400) p = r == 1 ? Play{9, 5, false} : Play{10, 3, false};
    else p = r == 1 ? Play{5, 5, true} : Play{6, 5, false};
    m.Animate(p.action, p.frames, 0, 1, false, p.reverse);
}

void combatFacing(CPlayerMobile& p)
{
    WorldHooks& h = worldHooks();
    if (!h.canTurnForCombat || !h.canTurnForCombat() || !h.turnPlayer) return;
    CDynamicObj* foe = CObjectManager::FindObject(CObjectManager::combatantSerial);
    if (!foe || !foe->IsMobile()) return;
    // Only the sign of each difference counts, so a foe at +5, -2 gives (1, -1), which is
    // direction 1.
    auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    int sx = sign(foe->locX - p.locX), sy = sign(foe->locY - p.locY);
    static const int kVectors[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    // Direction 7 is what remains when 0 to 6 do not match, as for (-1, -1), so the loop does not
    // test it.
    int direction = 7;
    for (int d = 0; d < 7; ++d) {
        if (kVectors[d][0] == sx && kVectors[d][1] == sy) {
            direction = d;
            break;
        }
    }
    // The hook counts directions from 1, so direction 0 is passed as 1. A player already facing
    // that way is not turned again.
    if (direction != p.Direction()) h.turnPlayer(direction + 1);
}

bool g_movesPerTileBoxShown = false;

// One update of a mobile other than the player.
void stepUpdate(CMobile& m)
{
    const uint32_t tick = theApp().frameTick();
    // Remembers that the mobile was taken out of the draw list, so the end of the update files it
    // again once, at its new place.
    bool removed = false;
    if (m.stepFramesLeft > 0 || m.moveQueueCount > 0) {
        m.lastMoveTime = tick;
        if (m.inList) {
            // Called before the move, for the light at the old place; the call at the end does the
            // same for the new one.
            m.InvalidateLights();
            m.RemoveFromDrawList();
            removed = true;
        }
        if (m.animating) {
            // Actions from 128 up are deaths. This is read before StopAnimation ends the animation
            // it describes.
            bool death = m.animAction >= 128;
            m.StopAnimation();
            if (death) {
                // The end of a death animation: the entry goes and the mobile is released, once.
                CObjectManager::RemoveDeathEntry(m.serial, m.serial, true);
                // RemoveDeathEntry was told to keep the mobile, so this is its one release.
                // Nothing may touch m afterwards, hence the return.
                m.Release();
                return;
            }
        }
        m.walkFrame += 1;
    } else if (m.standing) {
        if (!m.warMode && !m.animating) idleAnimationChance(m);
        idleFrameStep(m);
    } else if (tick - m.lastMoveTime > 2000 || m.graphic == 80 || m.graphic == 81) {
        // Reached when no move has come for more than 2000 ticks, or at once for bodies 80 and 81:
        // the mobile changes to standing and is filed anew in that pose.
        if (m.inList) {
            m.RemoveFromDrawList();
            removed = true;
        }
        m.standing = 1;
        m.walkFrame = 3;
    }

    bool countedDown = false;
    // The countdown comes before the queue is looked at, so the update that finishes one step also
    // begins the next, and a walk has no pause between tiles.
    if (m.stepFramesLeft > 0) {
        --m.stepFramesLeft;
        countedDown = true;
    }
    if (m.stepFramesLeft == 0 && m.moveQueueCount > 0) {
        // A copy, since the queue is moved down by one entry below.
        const MoveQueueEntry e = m.moveQueue[0];
        int drop = m.locZ - e.z;
        m.lightByte = static_cast<uint8_t>(e.direction & 0x7F);
        // Going from 30 to 5 is a drop of 25 and counts as a fall, while a drop of 21 is an
        // ordinary step.
        m.falling = drop >= 22 ? 1 : 0;
        if (m.falling) m.fallHeight = drop;
        m.running = (e.direction & 0x80) ? 1 : 0;
        m.SetLook(e.body & 0x3FFF, e.hue);
        m.stepStartX = m.locX;
        m.stepStartY = m.locY;
        m.stepStartZ = m.locZ;
        int dx = e.x - m.locX, dy = e.y - m.locY;
        m.locX = e.x;
        m.locY = e.y;
        m.locZ = e.z;
        m.SetStatusFlags(e.statusFlags);
        // A step to a neighbouring tile is spread over MovesPerTile updates, this one included. A
        // longer jump, or a change of look or direction alone, leaves the count at 0 and shows at
        // once.
        if (std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) m.stepFramesLeft = m.MovesPerTile() - 1;
        for (int i = 1; i < m.moveQueueCount; ++i) m.moveQueue[i - 1] = m.moveQueue[i];
        --m.moveQueueCount;
    }

    if (m.stepFramesLeft == 0) {
        m.pixelOffsetX = m.pixelOffsetY = 0;
    } else {
        int k = m.stepFramesLeft, n = m.MovesPerTile();
        if (n == 0) {
            if (!g_movesPerTileBoxShown) {
                g_movesPerTileBoxShown = true;
                platform::messageBox("MovesPerTile()==0", "UpdateMovement:", platform::MessageBoxIcon::Error);
            }
            // Keeps the divisions below from dividing by zero; the message box appears once per
            // run.
            n = 1;
        }
        // The pixels of a whole step for each direction, scaled by the share of it still to go.
        // With 4 moves per tile, direction 2 gives 66 / 4 = 16 on both axes, then 11, 5 and 0.
        static const int kScreen[8][2] = {{22, -22}, {44, 0}, {22, 22}, {0, 44}, {-22, 22}, {-44, 0}, {-22, -22}, {0, -44}};
        const int* v = kScreen[m.Direction()];
        m.pixelOffsetX = v[0] * k / n;
        m.pixelOffsetY = v[1] * k / n;
    }

    if (removed) {
        // The draw height is worked out at the new place before the mobile is filed there.
        m.UpdateDrawZ();
        m.AddToDrawList();
        if (countedDown) m.InvalidateLights();
    }
    if (countedDown && worldHooks().barksFollowOwner) worldHooks().barksFollowOwner(m);
}

}  // namespace

// One update of the world's movement: multi pieces are brought in or out of range, then the player
// and the other dynamic objects are handled, and the animations follow once positions are settled.
void CObjectManager::UpdateMovement()
{
    // Multi pieces enter and leave the range only when the player's place changes or a multi is
    // placed: a still player among far multis costs no walk of their pieces.
    static int s_rangeX = -1, s_rangeY = -1;
    if (MultiData::rangeStale() || s_rangeX != MapManager::mapX || s_rangeY != MapManager::mapY) {
        // Marked as checked before the walk, and the player's place is noted with it, so the next
        // update does no walk unless one of them changes again.
        MultiData::RangeChecked();
        s_rangeX = MapManager::mapX;
        s_rangeY = MapManager::mapY;
        FrameLoad& load = frameLoad();
        for (CObj* o = multiList.head; o;) {
            ++load.multiPiecesRanged;
            CObj* next = o->multiLinks.next;
            bool near = o->IsWithinRange(MultiData::kPieceRange);
            // A piece out of range leaves the world but stays in the multi list, with its place
            // kept, so it can be put back from there when the player returns.
            if (near && o->detached) o->AddToWorld(o->locX, o->locY, o->locZ);
            else if (!near && !o->detached) o->RemoveFromWorld();
            o = next;
        }
    }

    // The next object is taken before each one is handled; objects held in containers are passed
    // over (a release takes them with their container, and nothing moves them here).
    auto nextInWorld = [](CDynamicObj* from) {
        CDynamicObj* n = from ? from->dynLinks.next : nullptr;
        while (n && n->container) n = n->dynLinks.next;
        return n;
    };
    CDynamicObj* o = dynamicList.head;
    while (o && o->container) o = o->dynLinks.next;
    while (o) {
        // Taken first, because both the release below and stepUpdate can end the present object.
        CDynamicObj* next = nextInWorld(o);
        if (!o->detached && !o->IsWithinRange(18)) {
            // What has gone out of range is dropped here, and the player never is. A multi gets
            // its extent added to the 18 by IsWithinRange.
            o->Release();
        } else if (o->IsPlayer()) {
            CPlayerMobile* p = static_cast<CPlayerMobile*>(o);
            p->RefileOnceDrawable();
            // The player's steps are not played here: a standing player only gets idle frames, and
            // either a chance idle animation or, in war mode, a turn toward the foe.
            if (!p->detached && p->standing) {
                idleFrameStep(*p);
                if (!p->warMode) {
                    if (!p->animating) idleAnimationChance(*p);
                } else {
                    combatFacing(*p);
                }
            }
        } else if (o->IsMobile()) {
            static_cast<CMobile*>(o)->RefileOnceDrawable();
            // The mobile may be released in here at the end of its death, so o is not read again
            // after this call.
            stepUpdate(*static_cast<CMobile*>(o));
        }
        o = next;
    }
    animCrap::Update();
}
