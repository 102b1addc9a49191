/*
 * Owns the land and item tile tables and moves them between memory and the tile data file. Loading
 * can be deferred: a flag marks it as pending, and the first reader, writer or patch to arrive
 * triggers it, after which the kept patches are laid over what the file gave. The order matters,
 * since a load running after a patch or an edit would overwrite it. The group setters change table
 * and file together and tell the drawing code what changed; the last function builds display names
 * from the loaded entries.
 */
#include "world/model/tiledata.h"

#include "base/bytes.h"
#include "base/report.h"
#include "data/filemanager.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"

#include <cstring>
#include <new>
#include <vector>

LandTileData* landTileData = nullptr;
ItemTileData* itemTileData = nullptr;

namespace {

// Set by CObjectManager::startup and cleared by the load: the tables are read from the file the
// first time anything asks for them (or just after the first frame), not before the main menu.
bool g_loadPending = false;

// Tables that already exist are kept with their contents, and new ones start zeroed. If memory
// runs out a pointer stays null, so each user has to test for it.
void allocateTables()
{
    if (!landTileData) landTileData = new (std::nothrow) LandTileData[kLandTileCount]();
    if (!itemTileData) itemTileData = new (std::nothrow) ItemTileData[kItemTileCount]();
    if (!landTileData || !itemTileData) ZQReport::error("CObjectManager::startup: cannot allocate the tile data.\n");
}

// The tables as a reader finds them: read from the file first while their load is pending.
inline void loadIfPending()
{
    if (g_loadPending) [[unlikely]]
        CObjectManager::LoadTileData();
}

constexpr const char* kTileDataFile = "tiledata.mul";

// Readers get these zeroed entries when a table does not exist, so a lookup always has something
// to refer to.
const LandTileData kNoLand{};
const ItemTileData kNoItem{};
// Writes made without a table land here. It is one entry shared by all ids, so nothing written to
// it belongs to a particular tile.
ItemTileData g_scratchItem;

class TileDataTables : public TileDataPatchTarget {
public:
    int landTileCount() const override { return kLandTileCount; }
    int itemTileCount() const override { return kItemTileCount; }
    void patchLandTile(int index, const LandTilePatch& entry) override
    {
        // This runs a pending load first, so that the file cannot later replace the patched entry.
        // An index outside the table is dropped.
        allocateTileData();
        if (landTileData && index >= 0 && index < kLandTileCount) landTileData[index] = entry;
    }
    void patchItemTile(int index, const ItemTilePatch& entry) override
    {
        allocateTileData();
        if (itemTileData && index >= 0 && index < kItemTileCount) itemTileData[index] = entry;
    }
};
TileDataTables g_tables;

void reportCannotOpen()
{
    ZQReport::error("CObjectManager::SetItemTileData: cannot open '%s'.\n", kTileDataFile);
}

// The setters get their records in host byte order.
uint16_t host16(const uint8_t* p)
{
    uint16_t v;
    // Copying bytes avoids a misaligned read: records are packed, so a field can begin at an odd
    // address.
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint32_t host32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void copyName(char* out, const uint8_t* in)
{
    // A name may fill all 20 bytes with no terminator, so the copy needs room for 21.
    std::memcpy(out, in, 20);
    out[20] = '\0';
}

// Writers of the file's little-endian fields.
void put8(std::FILE* f, uint8_t v) { FileManager::write(&v, 1, 1, f); }
void put16(std::FILE* f, uint16_t v)
{
    uint8_t b[2];
    writeLe16(b, v);
    FileManager::write(b, 1, 2, f);
}
void put32(std::FILE* f, uint32_t v)
{
    uint8_t b[4];
    writeLe32(b, static_cast<int32_t>(v));
    FileManager::write(b, 1, 4, f);
}
void putName(std::FILE* f, const char* name)
{
    char field[20] = {};
    // Bytes after the name are written as zeros, and a name of 20 characters goes out without a
    // terminator.
    std::memcpy(field, name, strnlen(name, sizeof field));
    FileManager::write(field, 1, sizeof field, f);
}

// Opens the file for update at a group's place and writes the group's header; null (reported)
// when it cannot be opened.
std::FILE* openGroupForUpdate(long offset, const uint8_t* data)
{
    // This mode needs the file to exist and keeps the rest of its contents. The position is left
    // just after the 4-byte header, so the caller must write all records in order without seeking,
    // and then close the file.
    std::FILE* f = FileManager::open(kTileDataFile, "r+b");
    if (!f) {
        reportCannotOpen();
        return nullptr;
    }
    FileManager::seek(f, offset, SEEK_SET);
    put32(f, host32(data));
    return f;
}

// Applies what the patch store kept for the tile tables before they were read, as it would have
// been applied had it come later, and takes the patch file's tile groups directly from then on.
void takeKeptPatches()
{
    VerdataPatchStore& store = verdataPatchStore();
    // The pending flag is already clear by now, so these calls reach the tables without starting
    // another load.
    for (const auto& [index, entry] : store.landTiles) g_tables.patchLandTile(index, entry);
    for (const auto& [index, entry] : store.itemTiles) g_tables.patchItemTile(index, entry);
    // Emptied so that a later load does not apply the same patches again.
    store.landTiles.clear();
    store.itemTiles.clear();
    VerdataTargets targets = verdataTargets();
    targets.tileData = &g_tables;
    setVerdataTargets(targets);
}

}  // namespace

const LandTileData& landTile(int id)
{
    loadIfPending();
    // The mask keeps any id, even a negative one, inside the table. It works only while the count
    // is a power of two; an id equal to the count then reads entry 0.
    return landTileData ? landTileData[id & (kLandTileCount - 1)] : kNoLand;
}
const ItemTileData& itemTile(int id)
{
    loadIfPending();
    return itemTileData ? itemTileData[id & (kItemTileCount - 1)] : kNoItem;
}
ItemTileData& itemTileForWrite(int id)
{
    loadIfPending();
    // Changes through this reference stay in memory; only SetItemTileData and SetLandTileData
    // write to the file.
    return itemTileData ? itemTileData[id & (kItemTileCount - 1)] : g_scratchItem;
}
LandTileData& landTileForWrite(int id)
{
    static LandTileData scratch;
    loadIfPending();
    return landTileData ? landTileData[id & (kLandTileCount - 1)] : scratch;
}

void allocateTileData()
{
    // Loading allocates as well. Either way a table can still be null afterwards, which the
    // callers check.
    if (g_loadPending) CObjectManager::LoadTileData();
    else allocateTables();
}

void freeTileData()
{
    // Cleared as well, so that a lookup after this does not bring the tables back; it gets the
    // fallback entries instead. References handed out earlier are no longer valid.
    g_loadPending = false;
    delete[] landTileData;
    delete[] itemTileData;
    landTileData = nullptr;
    itemTileData = nullptr;
}

void deferTileDataLoad() { g_loadPending = true; }
bool tileDataLoadPending() { return g_loadPending; }
void loadTileDataIfPending() { loadIfPending(); }

TileDataPatchTarget& tileDataPatchTarget() { return g_tables; }

int readTileSection(bool items, const uint8_t* bytes, size_t size)
{
    loadIfPending();  // a load that came later would overwrite what these bytes give
    if (!landTileData || !itemTileData) return 0;
    const size_t groupBytes = static_cast<size_t>(items ? kItemGroupBytes : kLandGroupBytes);
    const size_t recordSize = static_cast<size_t>(items ? kItemTileRecordSize : kLandTileRecordSize);
    int read = 0;
    for (int g = 0; g < kTileGroups; ++g) {
        size_t group = static_cast<size_t>(g) * groupBytes;
        for (int i = 0; i < kTileGroupEntries; ++i) {
            // Each group begins with a 4-byte header, which is skipped.
            size_t at = group + 4 + static_cast<size_t>(i) * recordSize;
            // The first record that is not there whole ends the section, and the entries from it
            // on keep what they held.
            if (at + recordSize > size) return read;
            if (items) itemTileData[g * kTileGroupEntries + i] = decodeItemTileRecord(bytes + at);
            else landTileData[g * kTileGroupEntries + i] = decodeLandTileRecord(bytes + at);
            ++read;
        }
    }
    return read;
}

int readTileData(const uint8_t* bytes, size_t size)
{
    int read = readTileSection(false, bytes, size);
    // This test also protects the subtraction below: with a short land section, size could be less
    // than the offset and the unsigned difference would wrap to a huge value.
    if (read < kLandTileCount) return read;
    // A whole land section ends exactly where the item section begins.
    return read + readTileSection(true, bytes + kItemSectionOffset, size - static_cast<size_t>(kItemSectionOffset));
}

bool CObjectManager::LoadTileData()
{
    // Must come first: readTileData and takeKeptPatches both check the flag and would otherwise
    // call back into this function without end.
    g_loadPending = false;
    allocateTables();
    std::FILE* f = FileManager::open(kTileDataFile, "rb");
    if (!f) {
        reportCannotOpen();
        // Patches apply even without the file, on top of whatever the tables hold.
        takeKeptPatches();
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(kTileDataFileBytes));
    // At most kTileDataFileBytes are read. A shorter file fills only the leading entries, and the
    // result is still true.
    size_t got = FileManager::read(bytes.data(), 1, bytes.size(), f);
    FileManager::close(f);
    readTileData(bytes.data(), got);
    takeKeptPatches();
    return true;
}

void CObjectManager::SetItemTileData(int group, const uint8_t* data)
{
    if (group < kItemGroupBase || group >= kItemGroupBase + kTileGroups || !data) {
        ZQReport::error("CObjectManager::SetItemTileData: group %d is not an item group; ignored.\n", group);
        return;
    }
    // Loads first if needed, so that the comparisons below see the file's values and a later load
    // cannot undo the edit.
    allocateTileData();
    if (!itemTileData) return;
    std::FILE* f = openGroupForUpdate(group * kItemGroupBytes - 180224, data);
    // Leaving before the loop keeps memory and file in step: without the file, the table is not
    // changed either.
    if (!f) return;
    bool rebuildLists = false;
    for (int i = 0; i < kTileGroupEntries; ++i) {
        const uint8_t* p = data + 4 + i * kItemTileRecordSize;
        int id = (group - kItemGroupBase) * kTileGroupEntries + i;
        ItemTileData& e = itemTileData[id];
        uint32_t flags = host32(p);
        uint16_t hue = host16(p + 12);
        // The exclusive or leaves the bits that differ, so the lists are rebuilt only when a light
        // or animation flag was switched on or off.
        if ((flags ^ e.flags) & (TileFlag::LightSource | TileFlag::Animated)) rebuildLists = true;
        // Compared before the entry is overwritten. A new weight, height or name alone does not
        // refresh the graphic.
        bool refile = flags != e.flags || hue != e.hue;
        e.flags = flags;
        e.weight = p[4];
        e.quality = p[5];
        e.amountAndKept = host32(p + 6);
        e.animation = host16(p + 10);
        e.hue = hue;
        e.lightImage = host16(p + 14);
        e.height = p[16];
        copyName(e.name, p + 17);
        // The writes follow the record's field order exactly, because nothing seeks between
        // records: one field missed would shift the rest of the group.
        put32(f, e.flags);
        put8(f, e.weight);
        put8(f, e.quality);
        put32(f, e.amountAndKept);
        put16(f, e.animation);
        put16(f, e.hue);
        put16(f, e.lightImage);
        put8(f, e.height);
        putName(f, e.name);
        if (refile) DrawManager::RefreshGraphic(id);
    }
    FileManager::close(f);
    // Done once after the loop, when the whole group has its new flags.
    if (rebuildLists) RebuildLightAndAnimatedLists();
}

void CObjectManager::SetLandTileData(int group, const uint8_t* data)
{
    if (group < 0 || group >= kTileGroups || !data) {
        ZQReport::error("CObjectManager::SetLandTileData: group %d is not a land group; ignored.\n", group);
        return;
    }
    allocateTileData();
    if (!landTileData) return;
    std::FILE* f = openGroupForUpdate(group * kLandGroupBytes, data);
    if (!f) return;
    for (int i = 0; i < kTileGroupEntries; ++i) {
        const uint8_t* p = data + 4 + i * kLandTileRecordSize;
        int id = group * kTileGroupEntries + i;
        LandTileData& e = landTileData[id];
        uint16_t texture = host16(p + 4);
        // Only a different texture invalidates the drawn land; new flags or a new name do not.
        bool changed = texture != e.texture;
        e.flags = host32(p);
        e.texture = texture;
        copyName(e.name, p + 6);
        put32(f, e.flags);
        put16(f, e.texture);
        putName(f, e.name);
        if (changed) DrawManager::InvalidateLandGraphic(id);
    }
    FileManager::close(f);
}

bool CObjectManager::IsContainerTile(int itemId) { return (itemTile(itemId).flags & TileFlag::Container) != 0; }
bool CObjectManager::IsMapTile(int itemId) { return (itemTile(itemId).flags & TileFlag::MapItem) != 0; }

// The article comes from the flags (singular only); a part between percent signs holds the plural
// ending and, after a slash, the singular one.
const char* CObjectManager::GetTileName(int itemId, bool plural)
{
    // The result lives in this one buffer, so it is valid until the next call and a caller that
    // keeps it must copy it.
    static char buffer[64];
    const ItemTileData& e = itemTile(itemId);
    size_t n = 0;
    auto put = [&](char c) {
        // One byte is held back for the terminator, so text beyond 63 characters is dropped.
        if (n + 1 < sizeof buffer) buffer[n++] = c;
    };
    auto putText = [&](const char* t) {
        while (*t) put(*t++);
    };
    if (!plural) {
        // The two flags together mean "the", and neither means no article.
        uint32_t article = e.flags & (TileFlag::ArticleA | TileFlag::ArticleAn);
        if (article == TileFlag::ArticleA) putText("a ");
        else if (article == TileFlag::ArticleAn) putText("an ");
        else if (article) putText("the ");
    }
    const char* name = e.name;
    size_t length = strnlen(name, 20);
    for (size_t i = 0; i < length; ++i) {
        if (name[i] != '%') {
            put(name[i]);
            continue;
        }
        // For "loa%ves/f%" the part before the slash is added in the plural, giving "loaves", and
        // the part after it in the singular, giving "loaf". Without a slash, "board%s%" gives
        // "boards" and "board".
        size_t j = i + 1;
        while (j < length && name[j] != '/' && name[j] != '%') {
            if (plural) put(name[j]);
            ++j;
        }
        if (j < length && name[j] == '/') {
            ++j;
            while (j < length && name[j] != '%') {
                if (!plural) put(name[j]);
                ++j;
            }
        }
        i = j;  // the closing percent sign (or the end)
    }
    buffer[n] = '\0';
    return buffer;
}
