// Writers of the world's table files: "tiledata.mul" (land and item tile data), "animdata.mul"
// (frame offsets of animated art) and "regions.mul" (named regions, in any of its three layouts).
#pragma once

#include "datagen/datafiles.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

// The whole file: 512 land groups of 32 records, then 512 item groups of 32 records; entries not
// given are zero. Group headers are the group number.
std::vector<uint8_t> buildTileData(const std::map<int, LandTileEntry>& land, const std::map<int, ItemTileEntry>& items);
// The whole file: 2048 groups of 8 records; records not given are zero.
std::vector<uint8_t> buildAnimData(const std::map<int, AnimDataEntry>& records);

enum class RegionLayout {
    Plain,     // no leading word: 58-byte records from offset 0
    Named,     // leading word 0xFACE: 103-byte records
    Extended,  // leading word above 0xFACE: 107-byte records
};

struct RegionEntry {
    std::string name;  // 40 bytes are written, zero-padded
    uint16_t id = 0;
    std::array<int16_t, 6> numbers{};
    uint32_t value = 0;
    std::string secondName;
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;  // Extended only
    uint8_t d = 0;
    uint16_t e = 0;  // Extended only
};

// The leading word (none for Plain), then the records one after another.
std::vector<uint8_t> buildRegions(RegionLayout layout, const std::vector<RegionEntry>& regions,
                                  uint16_t extendedWord = 0xFACF);

}  // namespace datagen
