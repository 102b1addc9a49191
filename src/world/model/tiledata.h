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

// The tables (null before CObjectManager::startup and after its shutdown).
extern LandTileData* landTileData;
extern ItemTileData* itemTileData;

// Entry `id` (taken modulo the table size); a zero entry while the tables are not allocated.
const LandTileData& landTile(int id);
const ItemTileData& itemTile(int id);
// Writable entry for the tests and the placement preview (a scratch entry without tables).
ItemTileData& itemTileForWrite(int id);
inline uint16_t itemDefaultAmount(const ItemTileData& e) { return static_cast<uint16_t>(e.amountAndKept & 0xFFFF); }

// Allocates zeroed tables (when missing) / frees them.
void allocateTileData();
void freeTileData();
// Reads a whole "tiledata.mul" image: every complete record in the bytes is stored, the entries
// after the end stay as they were. Returns the number of records read.
int readTileData(const uint8_t* bytes, size_t size);
// Reads one section of the image (`size` bytes from the section's start): the land section, or the
// item section when `items`. Returns the number of records read.
int readTileSection(bool items, const uint8_t* bytes, size_t size);

// The patch target of the verdata tile data groups: the real tables once they exist.
TileDataPatchTarget& tileDataPatchTarget();
