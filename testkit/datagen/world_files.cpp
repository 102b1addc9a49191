#include "datagen/world_files.h"

namespace datagen {

std::vector<uint8_t> buildTileData(const std::map<int, LandTileEntry>& land, const std::map<int, ItemTileEntry>& items)
{
    std::vector<uint8_t> out;
    for (int g = 0; g < 512; ++g) {
        std::array<LandTileEntry, 32> group{};
        for (int i = 0; i < 32; ++i)
            if (auto it = land.find(g * 32 + i); it != land.end()) group[static_cast<size_t>(i)] = it->second;
        std::vector<uint8_t> bytes = encodeLandTileGroup(group, static_cast<uint32_t>(g));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    for (int g = 0; g < 512; ++g) {
        std::array<ItemTileEntry, 32> group{};
        for (int i = 0; i < 32; ++i)
            if (auto it = items.find(g * 32 + i); it != items.end()) group[static_cast<size_t>(i)] = it->second;
        std::vector<uint8_t> bytes = encodeItemTileGroup(group, static_cast<uint32_t>(512 + g));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<uint8_t> buildAnimData(const std::map<int, AnimDataEntry>& records)
{
    std::vector<uint8_t> out;
    for (int g = 0; g < 2048; ++g) {
        std::array<AnimDataEntry, 8> group{};
        for (int i = 0; i < 8; ++i)
            if (auto it = records.find(g * 8 + i); it != records.end()) group[static_cast<size_t>(i)] = it->second;
        std::vector<uint8_t> bytes = encodeAnimDataGroup(group, static_cast<uint32_t>(g));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<uint8_t> buildRegions(RegionLayout layout, const std::vector<RegionEntry>& regions, uint16_t extendedWord)
{
    std::vector<uint8_t> out;
    if (layout == RegionLayout::Named) putLe16(out, 0xFACE);
    if (layout == RegionLayout::Extended) putLe16(out, extendedWord);
    for (const RegionEntry& r : regions) {
        putName(out, r.name, 40);
        putLe16(out, r.id);
        for (int16_t n : r.numbers) putLe16(out, static_cast<uint16_t>(n));
        putLe32(out, static_cast<int32_t>(r.value));
        if (layout == RegionLayout::Plain) continue;
        putName(out, r.secondName, 40);
        putLe16(out, r.a);
        putLe16(out, r.b);
        if (layout == RegionLayout::Extended) putLe16(out, r.c);
        out.push_back(r.d);
        if (layout == RegionLayout::Extended) putLe16(out, r.e);
    }
    return out;
}

}  // namespace datagen
