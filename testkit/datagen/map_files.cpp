/*
 * Turns statics, multi records, textures and light images into the byte records of the game's data
 * files. Statics and lights come as an index and a data part: an index record holds the offset and
 * length of its block, so the offset is taken before the block is appended. Most functions return
 * their result in memory; writeStaticsFiles alone writes to disk.
 */
#include "datagen/map_files.h"

#include <algorithm>
#include <cmath>

namespace datagen {

// Seven bytes per entry: two for the id, one each for x, y and z, two for the hue.
std::vector<uint8_t> encodeStatics(const std::vector<StaticEntry>& statics)
{
    std::vector<uint8_t> out;
    for (const StaticEntry& s : statics) {
        putLe16(out, s.id);
        out.push_back(s.x);
        out.push_back(s.y);
        out.push_back(static_cast<uint8_t>(s.z));
        putLe16(out, s.hue);
    }
    return out;
}

bool writeStaticsFiles(const std::string& indexPath, const std::string& dataPath,
                       const std::map<int32_t, std::vector<StaticEntry>>& blocks, int32_t blockCount)
{
    std::map<int32_t, IndexRecord> records;
    std::vector<uint8_t> data;
    for (const auto& [block, statics] : blocks) {
        std::vector<uint8_t> bytes = encodeStatics(statics);
        // With two statics in block 3 and one in block 5, the records are offset 0, length 14 and
        // offset 14, length 7.
        records[block] = IndexRecord{static_cast<int32_t>(data.size()), static_cast<int32_t>(bytes.size()), 0};
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    if (data.empty()) data.assign(4, 0);  // an empty file cannot be mapped
    // The data file is written only after the index has succeeded.
    return writeSparseIndex(indexPath, blockCount, records) && writeFile(dataPath, data);
}

std::vector<uint8_t> encodeMulti(const std::vector<MultiEntry>& records)
{
    std::vector<uint8_t> out;
    for (const MultiEntry& r : records) {
        putLe16(out, r.id);
        putLe16(out, static_cast<uint16_t>(r.x));
        putLe16(out, static_cast<uint16_t>(r.y));
        putLe16(out, static_cast<uint16_t>(r.z));
        putLe32(out, static_cast<int32_t>(r.flags));
    }
    return out;
}

Item textureItem(int32_t id, const Texture& texture)
{
    Item item;
    item.number = id;
    item.extra = texture.side == 128 ? 1 : 0;
    for (uint16_t t : texture.texels) putLe16(item.bytes, t);
    return item;
}

LightImage roundLight(int radius, int peak)
{
    LightImage image;
    image.width = image.height = 2 * radius;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Measures from pixel centres, which makes the image symmetric. For radius 2 and peak
            // 30, the second row is 6, 19, 19, 6 and the corners are 0. The peak must fit a signed
            // byte.
            double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
            int v = d >= 1.0 ? 0 : static_cast<int>(std::lround(peak * (1.0 - d)));
            image.values.push_back(static_cast<int8_t>(v));
        }
    }
    return image;
}

LightFiles buildLights(const std::map<int, LightImage>& images)
{
    LightFiles f;
    // The index runs up to the highest id: images 0 and 2 give three records, the middle one a
    // gap. Ids must not be negative.
    int count = images.empty() ? 0 : images.rbegin()->first + 1;
    for (int id = 0; id < count; ++id) {
        auto it = images.find(id);
        if (it == images.end()) {
            // A gap still takes a full record, with offset -1, because a record is found by its
            // id.
            putLe32(f.index, -1);
            putLe32(f.index, 0);
            putLe16(f.index, 0);
            putLe16(f.index, 0);
            continue;
        }
        const LightImage& image = it->second;
        putLe32(f.index, static_cast<int32_t>(f.data.size()));
        putLe32(f.index, static_cast<int32_t>(image.values.size()));
        putLe16(f.index, static_cast<uint16_t>(image.width));
        putLe16(f.index, static_cast<uint16_t>(image.height));
        for (int8_t v : image.values) f.data.push_back(static_cast<uint8_t>(v));
    }
    return f;
}

}  // namespace datagen
