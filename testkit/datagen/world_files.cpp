/*
 * Builds whole table files in memory and returns their bytes. The tile and animation builders
 * share appendGroups, which walks every record slot in file order and looks it up in a sparse map,
 * so the record count never depends on the map. Region files have no groups: buildRegions packs
 * records whose length follows the layout.
 */
#include "datagen/world_files.h"

namespace datagen {

namespace {
// Appends `groups` groups of N records each, record n of the file taken from `entries` (zero when
// missing), each group encoded by `encode` with header headerBase + its number.
template <class Entry, size_t N, class Encode>
void appendGroups(std::vector<uint8_t>& out, const std::map<int, Entry>& entries, int groups, uint32_t headerBase,
                  Encode encode)
{
    for (int g = 0; g < groups; ++g) {
        // Made anew for each group, so a missing record stays zero rather than repeating the
        // previous group's.
        std::array<Entry, N> group{};
        // With N = 32, key 33 fills slot 1 of group 1; keys outside 0 to groups * N - 1 are
        // silently left out.
        for (size_t i = 0; i < N; ++i)
            if (auto it = entries.find(g * static_cast<int>(N) + static_cast<int>(i)); it != entries.end())
                group[i] = it->second;
        std::vector<uint8_t> bytes = encode(group, headerBase + static_cast<uint32_t>(g));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}
}  // namespace

std::vector<uint8_t> buildTileData(const std::map<int, LandTileEntry>& land, const std::map<int, ItemTileEntry>& items)
{
    std::vector<uint8_t> out;
    appendGroups<LandTileEntry, 32>(out, land, 512, 0, encodeLandTileGroup);
    // Item keys start again at 0; only the headers run on, from 512 to 1023.
    appendGroups<ItemTileEntry, 32>(out, items, 512, 512, encodeItemTileGroup);
    return out;
}

std::vector<uint8_t> buildAnimData(const std::map<int, AnimDataEntry>& records)
{
    std::vector<uint8_t> out;
    appendGroups<AnimDataEntry, 8>(out, records, 2048, 0, encodeAnimDataGroup);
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
        // A Plain record ends here, after 40 + 2 + 12 + 4 = 58 bytes.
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
