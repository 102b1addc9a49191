/*
 * Loads the patch table and answers lookups in it. LoadVersionFile (from a mapped file) or
 * LoadVersionBytes (from the caller's memory) sets the base and size in the shared g_table, then
 * readPatchTable walks the entries. Item patches are chained into hash buckets for findPatch,
 * while group patches are decoded and handed to their targets during the walk, so targets have to
 * be set before a load. Item bytes are not copied: patchData points into the loaded memory, which
 * must stay in place as long as the table is used.
 */
#include "data/verdata.h"

#include "base/bytes.h"
#include "base/report.h"
#include "data/cdhdcache.h"
#include "data/data_settings.h"
#include "data/filemanager.h"
#include "data/mmf.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Must stay a power of two, because the bucket is item & (kPatchBuckets - 1): item 5000 goes to
// bucket 904.
constexpr int kPatchBuckets = 1024;

// `file` owns the mapping that `base` points into; it is null when the bytes belong to the caller
// of LoadVersionBytes.
struct PatchTable {
    std::unique_ptr<CMMF> file;
    const uint8_t* base = nullptr;
    uint64_t size = 0;
    int32_t count = 0;
    std::vector<PatchEntry> entries;
    // Index in `entries` of the newest entry of each bucket, or -1 for an empty one. Static
    // storage starts these at 0, not -1, so clearTable has to run before the first entry is added.
    int32_t heads[kNumDataFiles][kPatchBuckets];
    bool loaded = false;
};
PatchTable g_table;
VerdataTargets g_targets;

TileDataPatchTarget& tileTarget() { return g_targets.tileData ? *g_targets.tileData : verdataPatchStore(); }
AnimDataPatchTarget& animTarget() { return g_targets.animData ? *g_targets.animData : verdataPatchStore(); }
HuePatchTarget& hueTarget() { return g_targets.hues ? *g_targets.hues : verdataPatchStore(); }
FontPatchTarget& fontTarget() { return g_targets.fonts ? *g_targets.fonts : verdataPatchStore(); }

// `out` needs n + 1 bytes: a 20-byte name that fills its field has no terminator of its own.
void copyName(char* out, const uint8_t* in, size_t n)
{
    std::memcpy(out, in, n);
    out[n] = '\0';
}

// Puts the entry at the front of its chain, so a later patch of the same item is found first. If
// items 5 and 1029 of one file are the first two entries, both fall in bucket 5: entry 0 gets next
// -1, entry 1 gets next 0, and the head becomes 1.
void addItemPatch(int32_t fileId, int32_t item, int32_t offset, int32_t length, int32_t extra)
{
    int32_t& head = g_table.heads[fileId][item & (kPatchBuckets - 1)];
    g_table.entries.push_back(PatchEntry{item, offset, length, extra, head});
    head = static_cast<int32_t>(g_table.entries.size() - 1);
}

// The layout of one kind of group: `entries` records of `recordSize` bytes after a 4-byte header.
struct GroupKind {
    const char* what;
    int entries;
    int recordSize;
};
constexpr GroupKind kLandGroup{"land tile", kTileGroupEntries, kLandTileRecordSize};
constexpr GroupKind kItemGroup{"item tile", kTileGroupEntries, kItemTileRecordSize};
constexpr GroupKind kAnimGroup{"animation data", kAnimDataGroupEntries, kAnimDataRecordSize};
constexpr GroupKind kHueGroup{"hue", kHueGroupEntries, kHueRecordSize};

// Hands each record of a group to `apply` (table index, record bytes) when the entry's data holds
// the whole group and the group's entries, from table index `first` on, lie inside the table;
// otherwise reports why the entry is skipped.
template <class Apply>
void forEachGroupRecord(const GroupKind& kind, int index, int32_t group, int64_t first, const uint8_t* data,
                        int32_t length, int tableSize, Apply apply)
{
    // For a land group this is 4 + 32 * 26 = 836 bytes, for a hue group 4 + 8 * 88 = 708.
    int64_t need = 4 + static_cast<int64_t>(kind.entries) * kind.recordSize;
    if (length < need) {
        ZQReport::error("LoadVersionFile(): entry %d: a %s group needs %lld bytes, the entry has %d; skipped.\n", index,
                        kind.what, static_cast<long long>(need), length);
        return;
    }
    // A group is taken whole or not at all. In a table of 3000 hues, group 374 covers 2992 to 2999
    // and passes, while group 375 would start at 3000 and is skipped.
    if (first < 0 || first + kind.entries > tableSize) {
        ZQReport::error("LoadVersionFile(): entry %d: %s group %d is outside the table of %d entries; skipped.\n",
                        index, kind.what, group, tableSize);
        return;
    }
    const uint8_t* p = data + 4;
    for (int i = 0; i < kind.entries; ++i, p += kind.recordSize) apply(static_cast<int>(first) + i, p);
}

}  // namespace

// The caller must supply all 26 bytes, as no length is passed: flags (4), texture (2), name (20).
LandTilePatch decodeLandTileRecord(const uint8_t* p)
{
    LandTilePatch e;
    e.flags = readLeU32(p);
    e.texture = readLe16(p + 4);
    copyName(e.name, p + 6, 20);
    return e;
}

// The fields are packed without padding, so they are read at byte offsets rather than through a
// struct; the name at 17 ends the 37 bytes.
ItemTilePatch decodeItemTileRecord(const uint8_t* p)
{
    ItemTilePatch e;
    e.flags = readLeU32(p);
    e.weight = p[4];
    e.quality = p[5];
    e.amountAndKept = readLeU32(p + 6);
    e.animation = readLe16(p + 10);
    e.hue = readLe16(p + 12);
    e.lightImage = readLe16(p + 14);
    e.height = p[16];
    copyName(e.name, p + 17, 20);
    return e;
}

AnimDataPatch decodeAnimDataRecord(const uint8_t* p)
{
    AnimDataPatch e;
    for (int f = 0; f < 64; ++f) e.frames[f] = static_cast<int8_t>(p[f]);
    // The count is limited first because the start frame is checked against the limited value. A
    // stored count of 70 with start 66 gives 64 and 0; a count of 0 makes the start 0 too.
    e.frameCount = p[65] > 64 ? 64 : p[65];
    e.startFrame = p[64] < e.frameCount ? p[64] : 0;
    e.interval = p[66];
    e.startInterval = p[67];
    return e;
}

namespace {

// Group numbers below 512 are land and the rest items: group 511 starts at land tile 16352, group
// 515 at item tile (515 - 512) * 32 = 96. A negative group takes the land branch and is refused
// there by the range check. The product is widened to 64 bits so that a huge group number cannot
// overflow into a valid index.
void patchTileGroup(int index, int32_t group, const uint8_t* data, int32_t length)
{
    TileDataPatchTarget& target = tileTarget();
    if (group < kItemGroupBase) {
        int64_t first = static_cast<int64_t>(group) * kTileGroupEntries;
        forEachGroupRecord(kLandGroup, index, group, first, data, length, target.landTileCount(),
                           [&](int at, const uint8_t* p) { target.patchLandTile(at, decodeLandTileRecord(p)); });
        return;
    }
    int64_t first = static_cast<int64_t>(group - kItemGroupBase) * kTileGroupEntries;
    forEachGroupRecord(kItemGroup, index, group, first, data, length, target.itemTileCount(),
                       [&](int at, const uint8_t* p) { target.patchItemTile(at, decodeItemTileRecord(p)); });
}

void patchAnimGroup(int index, int32_t group, const uint8_t* data, int32_t length)
{
    AnimDataPatchTarget& target = animTarget();
    int64_t first = static_cast<int64_t>(group) * kAnimDataGroupEntries;
    forEachGroupRecord(kAnimGroup, index, group, first, data, length, target.animDataCount(),
                       [&](int at, const uint8_t* p) { target.patchAnimData(at, decodeAnimDataRecord(p)); });
}

void patchHueGroup(int index, int32_t group, const uint8_t* data, int32_t length)
{
    HuePatchTarget& target = hueTarget();
    int64_t first = static_cast<int64_t>(group) * kHueGroupEntries;
    forEachGroupRecord(kHueGroup, index, group, first, data, length, target.hueCount(), [&](int at, const uint8_t* p) {
        HuePatch e;
        for (int c = 0; c < 32; ++c) e.colors[c] = readLe16(p + 2 * c);
        e.startColor = readLe16(p + 64);
        e.endColor = readLe16(p + 66);
        // Unlike the tile names, this field has no extra byte, so the terminator replaces the 20th
        // character and at most 19 remain.
        std::memcpy(e.name, p + 68, 20);
        e.name[19] = '\0';
        target.patchHue(at, e);
    });
}

// Glyphs vary in size, so the data is walked with a running offset: an 8 x 10 glyph takes 3 + 2 *
// 80 = 163 bytes, an empty one just 3. The font is built in a local patch and handed over at the
// end, so data that stops early leaves the target's font untouched.
void patchFont(int index, int32_t font, const uint8_t* data, int32_t length)
{
    FontPatchTarget& target = fontTarget();
    if (font < 0 || font >= target.fontCount()) {
        ZQReport::error("LoadVersionFile(): entry %d: font %d is outside the font table of %d; skipped.\n", index,
                        font, target.fontCount());
        return;
    }
    FontPatch patch;
    patch.glyphs.resize(kFontGlyphs);
    int64_t at = 0;
    for (FontGlyphPatch& g : patch.glyphs) {
        if (at + 3 > length) {
            ZQReport::error("LoadVersionFile(): entry %d: font %d ends inside a glyph header; skipped.\n", index, font);
            return;
        }
        g.width = data[at];
        g.height = data[at + 1];
        g.descent = data[at + 2];
        at += 3;
        int64_t pixels = static_cast<int64_t>(g.width) * g.height;
        // Checked before the resize and the reads below, which rely on all the pixels being inside
        // the entry.
        if (at + 2 * pixels > length) {
            ZQReport::error("LoadVersionFile(): entry %d: font %d ends inside a glyph's pixels; skipped.\n", index,
                            font);
            return;
        }
        g.pixels.resize(static_cast<size_t>(pixels));
        for (int64_t i = 0; i < pixels; ++i) g.pixels[static_cast<size_t>(i)] = readLe16(data + at + 2 * i);
        at += 2 * pixels;
    }
    target.replaceFont(font, patch);
}

// Releases the mapping, so pointers obtained from patchData or findPatch are invalid afterwards.
// Group patches already handed to their targets are not undone.
void clearTable()
{
    g_table.file.reset();
    g_table.base = nullptr;
    g_table.size = 0;
    g_table.count = 0;
    g_table.entries.clear();
    g_table.entries.shrink_to_fit();
    std::memset(g_table.heads, 0xFF, sizeof g_table.heads);  // every head -1
    g_table.loaded = false;
}

}  // namespace

// Unloading the patch table does not call this; stored group patches stay until they are cleared
// here or replaced.
void VerdataPatchStore::clear()
{
    landTiles.clear();
    itemTiles.clear();
    animData.clear();
    hues.clear();
    fonts.clear();
}

VerdataPatchStore& verdataPatchStore()
{
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static VerdataPatchStore store;
    return store;
}

// Copies the pointers, not the targets, so each target must outlive its registration. Patches
// delivered earlier are not sent again to a new target.
void setVerdataTargets(const VerdataTargets& targets) { g_targets = targets; }
const VerdataTargets& verdataTargets() { return g_targets; }

namespace {

// Reads the patch table of the file at g_table.base (g_table.size bytes), named `name` in reports.
void readPatchTable(const char* name)
{
    // Set before the checks, so a file too short for its count still counts as loaded, with an
    // empty table.
    g_table.loaded = true;
    if (g_table.size < 4) {
        ZQReport::error("LoadVersionFile(): '%s' is too short to hold its entry count.\n", name);
        return;
    }

    int32_t count = readLe32(g_table.base);
    // The size is at least 4 here, so the subtraction cannot wrap. A 104-byte file has room for
    // (104 - 4) / 20 = 5 entries; if it claims 9, 5 are read.
    uint64_t room = (g_table.size - 4) / kVerdataEntrySize;
    if (count < 0 || static_cast<uint64_t>(count) > room) {
        ZQReport::error("LoadVersionFile(): '%s' claims %d entries but holds only %llu; reading those.\n", name,
                        count, static_cast<unsigned long long>(room));
        count = count < 0 ? 0 : static_cast<int32_t>(room);
    }
    g_table.count = count;
    g_table.entries.reserve(static_cast<size_t>(count));

    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = g_table.base + 4 + static_cast<int64_t>(i) * kVerdataEntrySize;
        int32_t fileId = readLe32(e);
        int32_t item = readLe32(e + 4);
        int32_t offset = readLe32(e + 8);
        int32_t length = readLe32(e + 12);
        int32_t extra = readLe32(e + 16);

        bool wanted = (fileId >= 0 && fileId < kNumDataFiles) || (fileId >= kVerdataTileData && fileId <= kVerdataFont);
        if (!wanted) continue;  // other ids are not for this client
        // The sum is taken in 64 bits, since two large int32 values could overflow. Offsets count
        // from the start of the file, not from the end of the entry table.
        bool inside = offset >= 0 && length >= 0 &&
                      static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) <= g_table.size;

        if (fileId < kNumDataFiles) {
            if (item < 0) {
                ZQReport::error("LoadVersionFile(): entry %d: item %d of file %d is not an item number; skipped.\n",
                                i, item, fileId);
                continue;
            }
            int32_t recordSize = kDataFiles[fileId].recordSize;
            if (!inside) {
                ZQReport::error("LoadVersionFile(): entry %d (file %d, item %d): %d bytes at %d lie outside the patch "
                                "file; the item is unavailable.\n",
                                i, fileId, item, length, offset);
                // Stored with length 0 instead of being skipped, so that it hides any earlier
                // patch of the item: findPatch returns this entry and patchData gives null for it.
                addItemPatch(fileId, item, 0, 0, extra);
            } else if (length > 0 && recordSize > 0 && length < recordSize) {
                ZQReport::error("LoadVersionFile(): entry %d (file %d, record %d): %d bytes are short of a %d-byte "
                                "record; the record is unavailable.\n",
                                i, fileId, item, length, recordSize);
                addItemPatch(fileId, item, 0, 0, extra);
            } else {
                addItemPatch(fileId, item, offset, length, extra);
            }
            continue;
        }

        // Group patches have no "unavailable" form, so a damaged one is dropped and the target
        // keeps the values it has.
        if (!inside) {
            ZQReport::error("LoadVersionFile(): entry %d (file %d, group %d): %d bytes at %d lie outside the patch "
                            "file; skipped.\n",
                            i, fileId, item, length, offset);
            continue;
        }
        const uint8_t* data = g_table.base + offset;
        // Applied at once and in file order, so where two groups cover the same table entries the
        // later one wins.
        switch (fileId) {
        case kVerdataTileData: patchTileGroup(i, item, data, length); break;
        case kVerdataAnimData: patchAnimGroup(i, item, data, length); break;
        case kVerdataHues: patchHueGroup(i, item, data, length); break;
        case kVerdataFont: patchFont(i, item, data, length); break;
        default: break;
        }
    }
}

}  // namespace

void LoadVersionFile()
{
    ZQReport::debug("LoadVersionFile(): begin.\n");
    CDHDCache::noteContentChanged();
    if (!dataSettings().UseVerData) return;
    if (g_table.loaded) UnloadVersionFile();

    // The file manager finds the file (on any search path); the mapping uses the path it found.
    std::FILE* probe = FileManager::open("verdata.mul", "rb");
    // A missing patch file is no error: the table stays empty and findPatch returns null.
    if (!probe) return;
    FileManager::FileInfo info;
    bool known = FileManager::fileInfo("verdata.mul", info);
    // The stream served just to have the name looked up and recorded; the content is read through
    // the mapping.
    FileManager::close(probe);
    if (!known) return;

    // Needed even on the first load: with heads still 0, entry 0 would get itself as its next
    // entry, and a search for another item of that bucket would never end.
    clearTable();
    ZQReport::debug("LoadVersionFile(): mapping file '%s'.\n", info.actualName.c_str());
    g_table.file = std::make_unique<CMMF>(info.actualName.c_str());
    g_table.base = g_table.file->Open();
    // `loaded` is still false from clearTable, so lookups find nothing after a failed mapping.
    if (!g_table.base) {
        g_table.file.reset();
        return;
    }
    g_table.size = g_table.file->Size();
    readPatchTable(info.actualName.c_str());
}

void LoadVersionBytes(const uint8_t* bytes, uint64_t size)
{
    CDHDCache::noteContentChanged();
    if (!dataSettings().UseVerData) return;
    clearTable();
    // Null bytes leave the previous table cleared and nothing loaded.
    if (!bytes) return;
    g_table.base = bytes;
    g_table.size = size;
    readPatchTable("verdata.mul");
}

void UnloadVersionFile()
{
    clearTable();
    CDHDCache::noteContentChanged();
}

bool patchesLoaded() { return g_table.loaded; }

// Chains run from newest to oldest, so the first match is the patch in force. The item number is
// compared because different items share a bucket. The returned pointer is valid until the next
// load or unload.
const PatchEntry* findPatch(int fileId, int32_t item)
{
    if (!g_table.loaded || fileId < 0 || fileId >= kNumDataFiles) return nullptr;
    for (int32_t i = g_table.heads[fileId][item & (kPatchBuckets - 1)]; i >= 0;) {
        const PatchEntry& e = g_table.entries[static_cast<size_t>(i)];
        if (e.item == item) return &e;
        i = e.next;
    }
    return nullptr;
}

// Needs no range check, because readPatchTable stores either a range inside the file or a length
// of 0. The entry must come from the table now loaded, as its offset is applied to the current
// base.
const uint8_t* patchData(const PatchEntry& entry)
{
    if (!g_table.base || entry.length <= 0) return nullptr;
    return g_table.base + entry.offset;
}

// Includes removed or damaged items and older patches that a newer one hides; group patches are
// not counted.
int patchEntryCount() { return static_cast<int>(g_table.entries.size()); }
