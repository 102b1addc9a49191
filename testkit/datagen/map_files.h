// Writers of the world's map formats beside "map0.mul": the statics of a block ("statics0.mul" items
// found through "staidx0.mul"), multis ("multi.mul" items), land textures ("texmaps.mul" items whose
// index extra is the size) and light images ("lightidx.mul"/"light.mul").
#pragma once

#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

// One static of a block: 7 bytes {u16 item id, u8 x, u8 y (in the block), s8 z, u16 hue}.
struct StaticEntry {
    uint16_t id = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    int8_t z = 0;
    uint16_t hue = 0;
};
std::vector<uint8_t> encodeStatics(const std::vector<StaticEntry>& statics);
// "staidx0.mul" (one record per map block, sparse) and "statics0.mul" for the blocks given.
bool writeStaticsFiles(const std::string& indexPath, const std::string& dataPath,
                       const std::map<int32_t, std::vector<StaticEntry>>& blocks, int32_t blockCount = kMapBlockCount);

// One record of a multi: 12 bytes {u16 item id, s16 x, y, z offsets, u32 flags (1: visible)}.
struct MultiEntry {
    uint16_t id = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint32_t flags = 1;
};
std::vector<uint8_t> encodeMulti(const std::vector<MultiEntry>& records);

// A texture item: side x side 5-5-5 texels row by row (side 64 or 128); its extra is 0 for 64 and
// 1 for 128.
struct Texture {
    int side = 64;
    std::vector<uint16_t> texels;
};
Item textureItem(int32_t id, const Texture& texture);

// A light image: width x height signed lift values row by row.
struct LightImage {
    int width = 0;
    int height = 0;
    std::vector<int8_t> values;
};
// A round light: the lift falls from `peak` at the centre to 0 at `radius` (width = height = 2 radius).
LightImage roundLight(int radius, int peak);
// "lightidx.mul" (12-byte records {s32 offset, s32 length, u16 width, u16 height}, one per id up to
// the highest given; ids not given have offset -1) and "light.mul" (the images one after another).
struct LightFiles {
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};
LightFiles buildLights(const std::map<int, LightImage>& images);

}  // namespace datagen
