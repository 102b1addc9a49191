// Writers of the two overview-map files: the radar colours ("radarcol.mul", 65536 little-endian
// 5-5-5 colours: land tiles by tile number, statics and items by graphic + 0x4000) and the overview
// map ("mdoredap.rle": little-endian int32 columns and rows, then run bytes, bit 7 set marking
// (b & 0x7F) land pixels and clear skipping as many), with the demo island's contents of both.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

constexpr int kRadarColorCount = 0x10000;
constexpr int kRadarItemBase = 0x4000;

std::vector<uint8_t> encodeRadarColors(const std::vector<uint16_t>& colors);

// A land picture of columns x rows cells (true: land), row by row.
struct OverviewMap {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<bool> land;
};
// The runs cover the cells row after row and continue across row ends; each run holds at most 127.
std::vector<uint8_t> encodeOverviewMap(const OverviewMap& map);

// The demo's radar colours: its land tiles, its statics, its items and its characters' bodies.
std::vector<uint16_t> demoRadarColors();
// The demo's overview map: the world at one cell per 16 x 16 tiles (320 x 256), land where the
// island lies.
OverviewMap demoOverviewMap();

}  // namespace datagen
