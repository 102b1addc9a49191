// Writers of the large data files: index + data file pairs (12-byte records of offset, length and
// extra), the fixed-record map file "map0.mul" (full size, sparse), and the patch file
// "verdata.mul" with the payloads of its group patches (tile data, animation data, hues, fonts).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace datagen {

// The 17 data files by file id; an index file's data file is the next one (1-2, 3-4, ... 15-16).
constexpr int kDataFileCount = 17;
extern const char* const kDataFileNames[kDataFileCount];
// Bytes of a fixed-size record of file id 0 and of the index files; -1 for the data files.
int dataFileRecordSize(int fileId);

void putLe16(std::vector<uint8_t>& out, uint16_t value);
void putLe32(std::vector<uint8_t>& out, int32_t value);
// `width` bytes: the name's first bytes, zero-padded (no terminator when the name fills them).
void putName(std::vector<uint8_t>& out, const std::string& name, size_t width);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// ---- index + data pairs

struct IndexRecord {
    int32_t offset = -1;  // negative: no item
    int32_t length = 0;
    int32_t extra = 0;
};

struct Item {
    int32_t number = 0;
    std::vector<uint8_t> bytes;
    int32_t extra = 0;
};

struct IndexedFile {
    std::vector<IndexRecord> records;  // record n describes item n
    std::vector<uint8_t> data;
};

// Lays the items out one after another in the data file, in the order given. The index gets
// max(recordCount, highest item number + 1) records; items not given get {-1, 0, 0}.
IndexedFile layOutItems(const std::vector<Item>& items, int32_t recordCount = 0);
// The item numbers that more than one of the items has, each once in the order of its second
// item (in the file the later item would replace the earlier).
std::vector<int32_t> repeatedItemNumbers(const std::vector<Item>& items);
std::vector<uint8_t> encodeIndex(const std::vector<IndexRecord>& records);
bool writeIndexedPair(const std::string& indexPath, const std::string& dataPath, const IndexedFile& file);

// An index file of `recordCount` records written as a sparse file: the records given are written,
// every other record is all zero bytes (offset 0, length 0: an empty item).
bool writeSparseIndex(const std::string& path, int32_t recordCount, const std::map<int32_t, IndexRecord>& records);

// ---- map0.mul

constexpr int32_t kMapBlocksX = 768;
constexpr int32_t kMapBlocksY = 512;
constexpr int32_t kMapBlockCount = kMapBlocksX * kMapBlocksY;
constexpr int32_t kMapBlockSize = 196;

struct MapCell {
    uint16_t tile = 0;
    int8_t z = 0;
};

struct MapBlock {
    uint32_t header = 0;
    std::array<MapCell, 64> cells{};  // cell (y & 7) * 8 + (x & 7)
};

// Block number of the block holding tile (x, y).
inline int32_t mapBlockNumber(int32_t x, int32_t y) { return (x >> 3) * kMapBlocksY + (y >> 3); }

std::vector<uint8_t> encodeMapBlock(const MapBlock& block);
// Writes a map file of blockCount 196-byte blocks as a sparse file; the blocks not given are zero.
bool writeMapFile(const std::string& path, const std::map<int32_t, MapBlock>& blocks,
                  int32_t blockCount = kMapBlockCount);

// ---- verdata.mul

struct VerdataPatch {
    int32_t fileId = 0;
    int32_t item = 0;  // for group patches the group number, for fonts the font number
    std::vector<uint8_t> data;
    int32_t extra = 0;
    // Written in place of the real offset or length (to make damaged files).
    std::optional<int32_t> offsetOverride;
    std::optional<int32_t> lengthOverride;
};

// The count, the 20-byte entries in the order given, then each entry's data.
std::vector<uint8_t> buildVerdata(const std::vector<VerdataPatch>& patches,
                                  std::optional<int32_t> countOverride = std::nullopt);

struct LandTileEntry {
    uint32_t flags = 0;
    uint16_t texture = 0;
    std::string name;  // at most 20 bytes are written
};

struct ItemTileEntry {
    uint32_t flags = 0;
    uint8_t weight = 0;
    uint8_t quality = 0;
    uint16_t amount = 0;
    uint16_t kept = 0;
    uint16_t animation = 0;
    uint16_t hue = 0;
    uint16_t lightImage = 0;
    uint8_t height = 0;
    std::string name;
};

struct AnimDataEntry {
    std::array<int8_t, 64> frames{};
    uint8_t startFrame = 0;
    uint8_t frameCount = 0;
    uint8_t interval = 0;
    uint8_t startInterval = 0;
};

struct HueEntry {
    std::array<uint16_t, 32> colors{};
    uint16_t startColor = 0;
    uint16_t endColor = 0;
    std::string name;  // 20 bytes are written, zero-padded
};

struct FontGlyph {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t descent = 0;
    std::vector<uint16_t> pixels;  // width x height
};

// Group payloads: a 4-byte group header, then the records.
std::vector<uint8_t> encodeLandTileGroup(const std::array<LandTileEntry, 32>& entries, uint32_t header = 0);
std::vector<uint8_t> encodeItemTileGroup(const std::array<ItemTileEntry, 32>& entries, uint32_t header = 0);
std::vector<uint8_t> encodeAnimDataGroup(const std::array<AnimDataEntry, 8>& entries, uint32_t header = 0);
std::vector<uint8_t> encodeHueGroup(const std::array<HueEntry, 8>& entries, uint32_t header = 0);
// A whole font: 224 glyphs (codes 32-255), each width, height, descent and the pixels; no header.
std::vector<uint8_t> encodeFont(const std::vector<FontGlyph>& glyphs);

}  // namespace datagen
