// CObjectManager: the world model's front door. The server's world messages create, move, contain,
// equip and delete every object through it; lookups by serial and by tile; the per-update movement
// of every object; the object lists, the player object, the death table, the texts a vanished
// object leaves for a moment, names, use and pick-up. The tile data tables it owns are tiledata.cpp.
#pragma once

#include "world/model/objectlist.h"
#include "world/model/objects.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DeathEntry {
    uint32_t corpseSerial = 0;
    uint32_t deadSerial = 0;  // with bit 31 set
    int32_t direction = 0;
    int32_t fallKind = 0;
};

// A text of an object that went away, kept for a few updates in case it comes back.
struct PendingText {
    uint32_t serial = 0;
    std::string text;
    uint16_t hue = 0;
    int font = 0;
    uint8_t age = 0;
    uint32_t timing[2] = {0, 0};  // the overhead text's two timing values
};

// The record of the last object picked up (for the drop and the bounce back).
struct LiftedItem {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
    int8_t increment = 0;
    uint32_t serial = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint8_t statusFlags = 0;
    uint32_t tileFlags = 0;
    CMobile* mobile = nullptr;  // the mobile that wore it, with its last layer 1..29 holding it
    int layer = 0;
    CContainerObj* container = nullptr;  // the container item it lay in
    // The mobile or container it came from went away while it was held (both links are cleared
    // then, by CObjectManager::ObjectGone), so it has nowhere to go back to.
    bool holderGone = false;
};

class CObjectManager {
public:
    // Logs the start, empties every list, marks the tile and animation data to be read on first
    // use (tiledata.h, animdata.h), clears the mobile count.
    static void startup();
    // Frees the tile data tables; a pending load of either table is dropped.
    static void shutdown();

    // ---- tile data (tiledata.cpp)
    // Allocates the tables and reads "tiledata.mul" into them, then applies the tile groups the
    // patch store kept and makes the tables the patch target (tiledata.h). False, reported, when the
    // file cannot be opened (the tables stay zero but for the patches).
    static bool LoadTileData();
    // Replace one group of 32 entries in the tables and in "tiledata.mul"; data is the 4-byte group
    // header and 32 records of the file's layout in host byte order, and must hold the whole group.
    static void SetItemTileData(int group, const uint8_t* data);  // group 512..1023
    static void SetLandTileData(int group, const uint8_t* data);  // group 0..511
    static bool IsContainerTile(int itemId);
    static bool IsMapTile(int itemId);
    // The name of an item graphic with its article (singular) or its plural ending; one static
    // buffer, valid until the next call.
    static const char* GetTileName(int itemId, bool plural);

    // ---- lookups
    // The player when the serial is the player's, else the first object of the dynamic list with it.
    static CDynamicObj* FindObject(uint32_t serial);
    // The object under a view point (the draw list's picking, worldHooks().objectAtScreenLoc), or null.
    static CObj* GetObjAtScreenLoc(int x, int y);
    // The object at tile (x, y) with z <= zValue < z + its height, searched from the world list's tail.
    static CObj* GetObjectAtTile(int x, int y, int zValue);
    // The highest top at a tile: the land's (0 under the underground clip) raised by every shown
    // object standing there.
    static int GetSurfaceZ(int x, int y);
    // GetSurfaceZ of every tile of the list, in its order, with one walk of the world list.
    static std::vector<int> GetSurfaceZs(const std::vector<std::pair<int, int>>& tiles);

    // ---- the server's world messages
    // Creates or updates a world object: an item (serial bit 30), a multi item (graphic 0x4000 and
    // up), a mobile (its new position queued); an object left beyond 18 tiles is released. Returns
    // the object, or null when there is none afterwards.
    static CDynamicObj* HandleMove(uint32_t serial, int graphic, int increment, int amount, int x, int y, int z,
                                   int direction, uint16_t hue, uint8_t statusFlags);
    // Creates an object inside the container with containerSerial at (x, y). Refused (null) when
    // there is no such container, and when the new serial is the container's own, the player's or
    // that of an object the container is inside (it would release what holds the new object).
    static CDynamicObj* CreateInContainer(uint32_t serial, int graphic, int increment, int amount, int x, int y,
                                          uint32_t containerSerial, uint16_t hue);
    // The object a container serial names: the player also by the serial announced at log-in.
    static CDynamicObj* FindContainer(uint32_t containerSerial);
    // Puts item `serial` on `mobile`'s layer as the equipment messages do: an existing item leaves
    // where it is (and takes the graphic's low 14 bits and the increment when takeGraphic), a new one
    // is made (a container for container tiles, else a pooled item); the hue is normalised. The caller
    // takes the mobile off the draw list and puts it back around the change. Refused (null, reported)
    // for a layer outside 1..29, a serial without the item bit, and an existing object that is a
    // mobile or holds the mobile.
    static CDynamicObj* EquipItem(uint32_t serial, int graphic, int increment, CMobile& mobile, int layer,
                                  uint16_t hue, bool takeGraphic);
    // Makes an object of the kind its serial and graphic ask for (mobile, corpse, map item,
    // container or plain item), not yet placed; null when it cannot be allocated.
    static CDynamicObj* MakeObject(uint32_t serial, int graphic, int increment);
    // The world is left: everything but the player is released (multi pieces too).
    static void DeleteAllButPlayer();

    // ---- per update
    // The movement of every object: multi pieces into and out of range, range releases, mobile
    // steps and their pixel offsets, idle frames and animations, the player's combat facing, then
    // the animated art.
    static void UpdateMovement();

    // ---- pending texts
    static void SaveTexts(CObj& obj);
    static void RestoreTexts(CObj& obj);
    static void AgePendingTexts();
    static const std::vector<PendingText>& pendingTexts() { return s_pendingTexts; }

    // ---- player actions
    static void UseObject(CObj* obj);
    // Picks an object up (amount 0: all of it, or the amount picker for a stackable pile).
    static void GetObject(CObj* obj, int amount);

    // ---- the death table
    static int AddDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, int direction, int fallKind);
    static void RemoveDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, bool keep);
    static CDynamicObj* GetDeathCorpse(uint32_t deadSerial);
    static bool IsInDeathTable(uint32_t corpseSerial, uint32_t deadSerial);
    static const std::vector<DeathEntry>& deathTable() { return s_deathTable; }

    // The world's references to an object that goes away are dropped (called by objectGone): the
    // holder of the lifted item.
    static void ObjectGone(CObj& obj);

    // Rebuilds the animated and light-source lists from the world list (after tile flags changed).
    static void RebuildLightAndAnimatedLists();

    // ---- the lists
    static ObjectList<CObj, &CObj::worldLinks> worldList;
    static DynamicObjectList dynamicList;
    // The multi items the world keeps (a new one past them releases the one placed longest ago),
    // and the deaths that wait for their corpses (the oldest is ended as a corpse's arrival would).
    static constexpr int kMostMultis = 400;
    static constexpr int kMostDeaths = 64;
    static ObjectList<CMobile, &CMobile::mobileLinks> mobileList;
    static ObjectList<CObj, &CObj::lightLinks> lightList;
    static ObjectList<CObj, &CObj::foliageLinks> foliageList;
    static ObjectList<CObj, &CObj::animLinks> animatedList;
    static ObjectList<CObj, &CObj::multiLinks> multiList;
    static ObjectList<CPreviewObj, &CPreviewObj::previewLinks> previewList;

    static CPlayerMobile* player;
    static int mobileCount;
    // The serial the server announced for the player at log-in.
    static uint32_t loginSerial;
    // The serial of the player's combatant (the server's fight message).
    static uint32_t combatantSerial;
    // The last object picked up, whether it is held, and the drag gump that shows it.
    static LiftedItem liftedItem;
    static bool itemHeld;
    static CGump* dragGump;
    // Set while a container's contents message is applied: container windows skip the redraw of
    // each item then, and redraw once at its end.
    static bool containerContentsBatch;
    // The last object used (for macros).
    static uint32_t lastUsedSerial;
    static uint16_t lastUsedGraphic;

private:
    static std::vector<DeathEntry> s_deathTable;
    static bool s_deathsBounded;  // the bound on the death table ended one and said so
    static std::vector<PendingText> s_pendingTexts;
};
