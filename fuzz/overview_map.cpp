// Fuzz target for the course window's overview file ("mdoredap.rle", ingame/course_gump.h): bytes
// 0-11 pick the world rectangle and the map's size, the rest is the file. Whatever the file claims,
// a decoded grid has the map's size, its densest count is 1-255 and no cell exceeds it.
#include "ingame/course_gump.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12) return 0;
    auto word = [&](int i) { return static_cast<int>(data[2 * i] << 8 | data[2 * i + 1]); };
    // Map sides up to 1100 cross the cap on either side.
    const int mapWidth = word(4) % 1100, mapHeight = word(5) % 1100;
    OverviewDensity d;
    if (!d.Decode(data + 12, size - 12, word(0), word(1), word(2), word(3), mapWidth, mapHeight)) {
        if (!d.cells.empty()) std::abort();
        return 0;
    }
    if (mapWidth < 1 || mapHeight < 1 || mapWidth > OverviewDensity::kMaxSide || mapHeight > OverviewDensity::kMaxSide)
        std::abort();
    if (d.cells.size() != static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight)) std::abort();
    if (d.highest < 1 || d.highest > 255) std::abort();
    for (uint8_t c : d.cells)
        if (c > d.highest) std::abort();
    return 0;
}
