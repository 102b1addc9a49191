// The patch file "verdata.mul": newer versions of single items of the 17 cached data files (the
// patch table the data cache consults first) and whole groups of tile data, animation data, hues
// and fonts, which go to the tables' owners through the patch-target interfaces below.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// File ids of the group patches.
constexpr int kVerdataTileData = 30;
constexpr int kVerdataAnimData = 31;
constexpr int kVerdataHues = 32;
constexpr int kVerdataFont = 33;

constexpr int kVerdataEntrySize = 20;
constexpr int kLandTileRecordSize = 26;
constexpr int kItemTileRecordSize = 37;
constexpr int kAnimDataRecordSize = 68;
constexpr int kHueRecordSize = 88;
constexpr int kTileGroupEntries = 32;
constexpr int kAnimDataGroupEntries = 8;
constexpr int kHueGroupEntries = 8;
constexpr int kFontGlyphs = 224;
constexpr int kItemGroupBase = 512;  // tile data groups from here on are item groups

// One land tile entry of a tile data group, as the tile data loader stores it.
struct LandTilePatch {
    uint32_t flags = 0;
    uint16_t texture = 0;
    char name[21] = {};  // at most 20 characters, always terminated
};

// One item tile entry of a tile data group.
struct ItemTilePatch {
    uint32_t flags = 0;
    uint8_t weight = 0;
    uint8_t quality = 0;
    uint32_t amountAndKept = 0;  // default amount (low 16 bits) and the kept word (high 16 bits)
    uint16_t animation = 0;
    uint16_t hue = 0;
    uint16_t lightImage = 0;
    uint8_t height = 0;
    char name[21] = {};
};

// One animation data entry.
struct AnimDataPatch {
    int8_t frames[64] = {};
    uint8_t startFrame = 0;
    uint8_t frameCount = 0;  // at most 64
    // (startFrame is below frameCount, or 0 when the count is 0)
    uint8_t interval = 0;
    uint8_t startInterval = 0;
};

// The decoders of one little-endian record of each layout, shared by the patch loader and the
// tables' own file loaders: a land tile record (26 bytes), an item tile record (37 bytes) and an
// animation data record (68 bytes). Names are always terminated. An animation record's frame count
// is cut to the 64 offsets a record has, and its current frame kept below the count (0 for none).
LandTilePatch decodeLandTileRecord(const uint8_t* p);
ItemTilePatch decodeItemTileRecord(const uint8_t* p);
AnimDataPatch decodeAnimDataRecord(const uint8_t* p);

// One hue entry.
struct HuePatch {
    uint16_t colors[32] = {};
    uint16_t startColor = 0;
    uint16_t endColor = 0;
    char name[20] = {};  // the last byte is always 0
};

struct FontGlyphPatch {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t descent = 0;
    std::vector<uint16_t> pixels;  // width x height, row by row
};

// A whole font: the glyphs of the character codes 32-255.
struct FontPatch {
    std::vector<FontGlyphPatch> glyphs;
};

// The owners of the patched tables implement these. Entries outside count() are never handed over.
class TileDataPatchTarget {
public:
    virtual ~TileDataPatchTarget() = default;
    virtual int landTileCount() const = 0;
    virtual int itemTileCount() const = 0;
    virtual void patchLandTile(int index, const LandTilePatch& entry) = 0;
    virtual void patchItemTile(int index, const ItemTilePatch& entry) = 0;
};

class AnimDataPatchTarget {
public:
    virtual ~AnimDataPatchTarget() = default;
    virtual int animDataCount() const = 0;
    virtual void patchAnimData(int index, const AnimDataPatch& entry) = 0;
};

class HuePatchTarget {
public:
    virtual ~HuePatchTarget() = default;
    virtual int hueCount() const = 0;
    virtual void patchHue(int index, const HuePatch& entry) = 0;
};

class FontPatchTarget {
public:
    virtual ~FontPatchTarget() = default;
    virtual int fontCount() const = 0;
    // Destroys font `font` when present and puts the patched one in its place.
    virtual void replaceFont(int font, const FontPatch& patch) = 0;
};

// Keeps every group patch it is given, by table index (a later patch of an entry replaces the
// earlier one). It stands in for the tables' owners until they take over their interface, and a
// table's loader can apply what it holds.
class VerdataPatchStore : public TileDataPatchTarget,
                          public AnimDataPatchTarget,
                          public HuePatchTarget,
                          public FontPatchTarget {
public:
    static constexpr int kLandTiles = 16384;
    static constexpr int kItemTiles = 16384;
    static constexpr int kAnimData = 16384;
    static constexpr int kHues = 3000;
    static constexpr int kFonts = 25;

    int landTileCount() const override { return kLandTiles; }
    int itemTileCount() const override { return kItemTiles; }
    void patchLandTile(int index, const LandTilePatch& entry) override { landTiles[index] = entry; }
    void patchItemTile(int index, const ItemTilePatch& entry) override { itemTiles[index] = entry; }
    int animDataCount() const override { return kAnimData; }
    void patchAnimData(int index, const AnimDataPatch& entry) override { animData[index] = entry; }
    int hueCount() const override { return kHues; }
    void patchHue(int index, const HuePatch& entry) override { hues[index] = entry; }
    int fontCount() const override { return kFonts; }
    void replaceFont(int font, const FontPatch& patch) override { fonts[font] = patch; }

    void clear();

    std::map<int, LandTilePatch> landTiles;
    std::map<int, ItemTilePatch> itemTiles;
    std::map<int, AnimDataPatch> animData;
    std::map<int, HuePatch> hues;
    std::map<int, FontPatch> fonts;
};

// The process's store, the default target of every group patch.
VerdataPatchStore& verdataPatchStore();

// Where the group patches go; a null member sends that table's patches to verdataPatchStore().
struct VerdataTargets {
    TileDataPatchTarget* tileData = nullptr;
    AnimDataPatchTarget* animData = nullptr;
    HuePatchTarget* hues = nullptr;
    FontPatchTarget* fonts = nullptr;
};
void setVerdataTargets(const VerdataTargets& targets);
// The targets as set, so that one owner can take its table over without clearing the others'.
const VerdataTargets& verdataTargets();

// One item patch of the patch table: the item's bytes are `length` bytes at `offset` of the
// patch file. A length of 0 marks the item removed (also an entry whose data was damaged).
struct PatchEntry {
    int32_t item;
    int32_t offset;
    int32_t length;
    int32_t extra;
    int32_t next;  // the next entry of the same bucket, -1 at the end
};

// Reads the patch file once at start-up (after CDHDCache::Init).
void LoadVersionFile();
// Reads a patch file held in memory the way LoadVersionFile reads the mapped file, in place of any
// table loaded: the `size` bytes at `bytes` stay the caller's and must outlive the table (until
// the next load or UnloadVersionFile). Serving patches from memory spares the writing and mapping
// of a file for every set of patches.
void LoadVersionBytes(const uint8_t* bytes, uint64_t size);
// Frees the patch table and unmaps the patch file (the data cache's shutdown does this).
void UnloadVersionFile();

// True while a patch table is loaded.
bool patchesLoaded();
// The newest patch of item `item` of data file `fileId` (0-16), or null.
const PatchEntry* findPatch(int fileId, int32_t item);
// The bytes of a patch (null for a removed item).
const uint8_t* patchData(const PatchEntry& entry);
// Item patches in the table.
int patchEntryCount();
