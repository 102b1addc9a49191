/*
 * Encodes game data records as little-endian bytes and writes them as whole files, index and data
 * pairs, or sparse files. The encoders build byte vectors from the put helpers, and nothing
 * reaches the disk until a write function is called. Laying out items fixes offsets as the data
 * grows, so the index and data it returns must be written together. The sparse writers share one
 * routine, which sizes the file first and then fills in the pieces keyed by byte offset.
 */
#include "datagen/datafiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace datagen {

// The position in this table is the file id, and callers pick paths by it, so the order must not
// change.
const char* const kDataFileNames[kDataFileCount] = {
    "map0.mul",    "staidx0.mul", "statics0.mul", "artidx.mul",  "art.mul",      "anim.idx",
    "anim.mul",    "soundidx.mul", "sound.mul",   "texidx.mul",  "texmaps.mul",  "gumpidx.mul",
    "gumpart.mul", "multi.idx",   "multi.mul",    "skills.idx",  "skills.mul",
};

int dataFileRecordSize(int fileId)
{
    if (fileId == 0) return kMapBlockSize;
    // Odd ids are the index files: 5 (anim.idx) gives 12, while 6 (anim.mul) falls through to -1,
    // as do ids outside the table.
    if (fileId > 0 && fileId < kDataFileCount && fileId % 2 == 1) return 12;
    return -1;
}

void putLe16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putLe32(std::vector<uint8_t>& out, int32_t value)
{
    // Going through unsigned makes the shifts plain bit moves for negative values; -1 comes out as
    // four FF bytes.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putName(std::vector<uint8_t>& out, const std::string& name, size_t width)
{
    for (size_t i = 0; i < width; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

namespace {

// Writes `bytes` at `offset` of an open file stream.
bool writeAt(std::fstream& f, uint64_t offset, const std::vector<uint8_t>& bytes)
{
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// Creates the file with `size` bytes of holes, then writes the pieces given.
bool writeSparse(const std::string& path, uint64_t size, const std::map<uint64_t, std::vector<uint8_t>>& pieces)
{
    {
        // resize_file needs an existing file, and truncating drops old content, so every byte not
        // written later reads as zero. The inner scope closes the stream before the resize.
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        if (!create) return false;
    }
    std::error_code ec;
    std::filesystem::resize_file(path, size, ec);
    if (ec) return false;
    // Opening for both reading and writing keeps the size just set; opening for output alone would
    // cut the file back to nothing.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!f) return false;
    for (const auto& [offset, bytes] : pieces)
        if (!writeAt(f, offset, bytes)) return false;
    // Pushes buffered bytes out now, so that a failed write shows in the state returned.
    f.flush();
    return static_cast<bool>(f);
}
}  // namespace

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

IndexedFile layOutItems(const std::vector<Item>& items, int32_t recordCount)
{
    IndexedFile f;
    int32_t count = recordCount;
    // recordCount is a minimum: with 49 asked for and 23 the highest item number, 49 records
    // result; an item 60 would raise that to 61.
    for (const Item& item : items) count = std::max(count, item.number + 1);
    f.records.assign(static_cast<size_t>(count), IndexRecord{});
    for (const Item& item : items) {
        IndexRecord& r = f.records[static_cast<size_t>(item.number)];
        // The offset is taken before the bytes are appended: items of 10 and 6 bytes get offsets 0
        // and 10. When a number repeats, the later item takes over the record, and the earlier
        // bytes stay in the data with no record pointing at them.
        r.offset = static_cast<int32_t>(f.data.size());
        r.length = static_cast<int32_t>(item.bytes.size());
        r.extra = item.extra;
        f.data.insert(f.data.end(), item.bytes.begin(), item.bytes.end());
    }
    return f;
}

std::vector<int32_t> repeatedItemNumbers(const std::vector<Item>& items)
{
    std::set<int32_t> seen, repeated;
    std::vector<int32_t> out;
    // The first set spots a number met before, the second lets it be reported once: 5, 7, 5, 5
    // gives just 5.
    for (const Item& item : items)
        if (!seen.insert(item.number).second && repeated.insert(item.number).second) out.push_back(item.number);
    return out;
}

std::vector<uint8_t> encodeIndex(const std::vector<IndexRecord>& records)
{
    std::vector<uint8_t> out;
    out.reserve(records.size() * 12);
    for (const IndexRecord& r : records) {
        putLe32(out, r.offset);
        putLe32(out, r.length);
        putLe32(out, r.extra);
    }
    return out;
}

bool writeIndexedPair(const std::string& indexPath, const std::string& dataPath, const IndexedFile& file)
{
    // The index goes first, and if it fails the data file is not touched.
    return writeFile(indexPath, encodeIndex(file.records)) && writeFile(dataPath, file.data);
}

bool writeSparseIndex(const std::string& path, int32_t recordCount, const std::map<int32_t, IndexRecord>& records)
{
    std::map<uint64_t, std::vector<uint8_t>> pieces;
    for (const auto& [n, r] : records)
        if (n >= 0 && n < recordCount) pieces[static_cast<uint64_t>(n) * 12] = encodeIndex({r});
    return writeSparse(path, static_cast<uint64_t>(recordCount) * 12, pieces);
}

std::vector<uint8_t> encodeMapBlock(const MapBlock& block)
{
    std::vector<uint8_t> out;
    out.reserve(kMapBlockSize);
    putLe32(out, static_cast<int32_t>(block.header));
    // The header's 4 bytes and 64 cells of 3 bytes make the 196 of kMapBlockSize, on which the
    // block offsets in writeMapFile rest.
    for (const MapCell& c : block.cells) {
        putLe16(out, c.tile);
        out.push_back(static_cast<uint8_t>(c.z));
    }
    return out;
}

bool writeMapFile(const std::string& path, const std::map<int32_t, MapBlock>& blocks, int32_t blockCount)
{
    std::map<uint64_t, std::vector<uint8_t>> pieces;
    for (const auto& [n, b] : blocks)
        if (n >= 0 && n < blockCount) pieces[static_cast<uint64_t>(n) * kMapBlockSize] = encodeMapBlock(b);
    return writeSparse(path, static_cast<uint64_t>(blockCount) * kMapBlockSize, pieces);
}

std::vector<uint8_t> buildVerdata(const std::vector<VerdataPatch>& patches, std::optional<int32_t> countOverride)
{
    std::vector<uint8_t> out;
    putLe32(out, countOverride.value_or(static_cast<int32_t>(patches.size())));
    // Data begins after the count and the whole entry table: two patches put the first payload at
    // 44. The table is sized by the real patches even when countOverride writes another count.
    int32_t dataAt = 4 + 20 * static_cast<int32_t>(patches.size());
    for (const VerdataPatch& p : patches) {
        putLe32(out, p.fileId);
        putLe32(out, p.item);
        putLe32(out, p.offsetOverride.value_or(dataAt));
        putLe32(out, p.lengthOverride.value_or(static_cast<int32_t>(p.data.size())));
        putLe32(out, p.extra);
        // Advances by the real payload size, not an override, so one altered entry leaves the
        // offsets of those after it correct. A 10-byte first payload at 44 puts the second at 54.
        dataAt += static_cast<int32_t>(p.data.size());
    }
    for (const VerdataPatch& p : patches) out.insert(out.end(), p.data.begin(), p.data.end());
    return out;
}

std::vector<uint8_t> encodeLandTileGroup(const std::array<LandTileEntry, 32>& entries, uint32_t header)
{
    std::vector<uint8_t> out;
    putLe32(out, static_cast<int32_t>(header));
    // Each entry takes 26 bytes, so a group is 4 + 32 * 26 = 836 bytes.
    for (const LandTileEntry& e : entries) {
        putLe32(out, static_cast<int32_t>(e.flags));
        putLe16(out, e.texture);
        putName(out, e.name, 20);
    }
    return out;
}

std::vector<uint8_t> encodeItemTileGroup(const std::array<ItemTileEntry, 32>& entries, uint32_t header)
{
    std::vector<uint8_t> out;
    putLe32(out, static_cast<int32_t>(header));
    // Fields go out one by one in file order, 37 bytes an entry without padding, which makes a
    // group 1188 bytes. Reordering these calls changes the format.
    for (const ItemTileEntry& e : entries) {
        putLe32(out, static_cast<int32_t>(e.flags));
        out.push_back(e.weight);
        out.push_back(e.quality);
        putLe16(out, e.amount);
        putLe16(out, e.kept);
        putLe16(out, e.animation);
        putLe16(out, e.hue);
        putLe16(out, e.lightImage);
        out.push_back(e.height);
        putName(out, e.name, 20);
    }
    return out;
}

std::vector<uint8_t> encodeAnimDataGroup(const std::array<AnimDataEntry, 8>& entries, uint32_t header)
{
    std::vector<uint8_t> out;
    putLe32(out, static_cast<int32_t>(header));
    for (const AnimDataEntry& e : entries) {
        // Frames are signed; the cast keeps the bit pattern, so -1 is stored as FF.
        for (int8_t f : e.frames) out.push_back(static_cast<uint8_t>(f));
        out.push_back(e.startFrame);
        out.push_back(e.frameCount);
        out.push_back(e.interval);
        out.push_back(e.startInterval);
    }
    return out;
}

std::vector<uint8_t> encodeHueGroup(const std::array<HueEntry, 8>& entries, uint32_t header)
{
    std::vector<uint8_t> out;
    putLe32(out, static_cast<int32_t>(header));
    // 32 colours, two end colours and the name make 88 bytes an entry, 708 for the group.
    for (const HueEntry& e : entries) {
        for (uint16_t c : e.colors) putLe16(out, c);
        putLe16(out, e.startColor);
        putLe16(out, e.endColor);
        putName(out, e.name, 20);
    }
    return out;
}

std::vector<uint8_t> encodeFont(const std::vector<FontGlyph>& glyphs)
{
    std::vector<uint8_t> out;
    for (const FontGlyph& g : glyphs) {
        out.push_back(g.width);
        out.push_back(g.height);
        out.push_back(g.descent);
        // Width and height decide how many pixels are written, since no length is stored: missing
        // ones become 0 and surplus ones are ignored. A 3 x 2 glyph always takes 3 + 12 = 15
        // bytes.
        for (size_t i = 0; i < static_cast<size_t>(g.width) * g.height; ++i)
            putLe16(out, i < g.pixels.size() ? g.pixels[i] : 0);
    }
    return out;
}

}  // namespace datagen
