// Tile data: the land and item tables read from "tiledata.mul" (flags, heights, weights, names and
// the drawing and lighting values of every land tile and item graphic), and their patch target.
#pragma once

#include "data/verdata.h"

#include <cstddef>
#include <cstdint>

constexpr int kLandTileCount = 16384;
constexpr int kItemTileCount = 16384;
constexpr int kTileGroups = 512;  // per section
constexpr long kLandGroupBytes = 4 + kTileGroupEntries * kLandTileRecordSize;  // 836
constexpr long kItemGroupBytes = 4 + kTileGroupEntries * kItemTileRecordSize;  // 1188
constexpr long kItemSectionOffset = kTileGroups * kLandGroupBytes;            // 428032
constexpr long kTileDataFileBytes = kItemSectionOffset + kTileGroups * kItemGroupBytes;

// The entries keep the file's fields; names hold at most 20 characters and are always terminated.
using LandTileData = LandTilePatch;
using ItemTileData = ItemTilePatch;

// The tables: null before CObjectManager::startup and after its shutdown, and after the start-up
// until the file is read. CObjectManager::startup only marks the load pending: the main menu needs
// no tile data, so the file is read just after the first frame (kAfterFirstFrameSteps) or by the
// first routine below that needs it, whichever comes first. Code that reaches the pointers
// directly must call one of them (or loadTileDataIfPending) first.
extern LandTileData* landTileData;
extern ItemTileData* itemTileData;

// Entry `id` (taken modulo the table size), the file read first when its load is pending; a zero
// entry while the tables are not allocated.
const LandTileData& landTile(int id);
const ItemTileData& itemTile(int id);
// Writable entries for the tests and the placement preview (a scratch entry without tables).
ItemTileData& itemTileForWrite(int id);
LandTileData& landTileForWrite(int id);
inline uint16_t itemDefaultAmount(const ItemTileData& e) { return static_cast<uint16_t>(e.amountAndKept & 0xFFFF); }

// Allocates zeroed tables when missing (reading the file instead while its load is pending) / frees
// them, which also drops a pending load.
void allocateTileData();
void freeTileData();
// The load on first use: marked by CObjectManager::startup, done by loadTileDataIfPending (and by
// every reader above), dropped by CObjectManager::LoadTileData and freeTileData.
void deferTileDataLoad();
bool tileDataLoadPending();
void loadTileDataIfPending();
// Reads a whole "tiledata.mul" image: every complete record in the bytes is stored, the entries
// after the end stay as they were (read from the file first when its load is pending). Returns the
// number of records read.
int readTileData(const uint8_t* bytes, size_t size);
// Reads one section of the image (`size` bytes from the section's start): the land section, or the
// item section when `items`. Returns the number of records read.
int readTileSection(bool items, const uint8_t* bytes, size_t size);

// The patch target of the verdata tile data groups: the real tables. CObjectManager::LoadTileData
// makes it the target once it has read the file and applied (and dropped) what the patch store kept;
// until then the groups wait in the store.
TileDataPatchTarget& tileDataPatchTarget();
