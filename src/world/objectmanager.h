// CObjectManager: the world model's front door. Here: its start-up and shutdown, the tile data
// tables it owns (tiledata.cpp), the object lists, the player object, the count of mobiles, the
// death table and the lookup by serial.
#pragma once

#include "world/objectlist.h"
#include "world/objects.h"

#include <cstdint>
#include <vector>

struct DeathEntry {
    uint32_t corpseSerial = 0;
    uint32_t deadSerial = 0;  // with bit 31 set
    int32_t direction = 0;
    int32_t fallKind = 0;
};

class CObjectManager {
public:
    // Logs the start, empties every list, allocates and loads the tile data, clears the mobile count.
    static void startup();
    // Frees the tile data tables.
    static void shutdown();

    // ---- tile data (tiledata.cpp)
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

    // ---- the death table
    static int AddDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, int direction, int fallKind);
    static void RemoveDeathEntry(uint32_t corpseSerial, uint32_t deadSerial, bool keep);
    static CDynamicObj* GetDeathCorpse(uint32_t deadSerial);
    static bool IsInDeathTable(uint32_t corpseSerial, uint32_t deadSerial);
    static const std::vector<DeathEntry>& deathTable() { return s_deathTable; }

    // Rebuilds the animated and light-source lists from the world list (after tile flags changed).
    static void RebuildLightAndAnimatedLists();

    // ---- the lists
    static ObjectList<CObj, &CObj::worldLinks> worldList;
    static ObjectList<CDynamicObj, &CDynamicObj::dynLinks> dynamicList;
    static ObjectList<CMobile, &CMobile::mobileLinks> mobileList;
    static ObjectList<CObj, &CObj::lightLinks> lightList;
    static ObjectList<CObj, &CObj::foliageLinks> foliageList;
    static ObjectList<CObj, &CObj::animLinks> animatedList;
    static ObjectList<CObj, &CObj::multiLinks> multiList;
    static ObjectList<CPreviewObj, &CPreviewObj::previewLinks> previewList;

    static CPlayerMobile* player;
    static int mobileCount;

private:
    static std::vector<DeathEntry> s_deathTable;
};
