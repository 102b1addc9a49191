// Fuzz target for the course window's overview file ("mdoredap.rle", ingame/course_gump.h): bytes
// 0-11 pick the world rectangle and the map's size, the rest is the file. Whatever the file claims,
// a decoded grid has the map's size, its densest count is 1-255 and no cell exceeds it.
//
// One grid serves every input: each decode starts from what the last one left (a grid of up to
// 1024 x 1024 cells, its storage kept), so a decode must clear all of it, and the memory is not made
// again per input.
#include "ingame/course_gump.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Whether any of the cells exceeds the densest count. Only the target's own check: it is left out
// of the coverage feedback (and kept out of line, where that holds), which would cost a traced
// compare per cell of a million-cell grid.
#if defined(__clang__)
__attribute__((no_sanitize("coverage"), noinline))
#endif
bool anyAbove(const uint8_t* cells, size_t count, int highest)
{
    for (size_t i = 0; i < count; ++i)
        if (cells[i] > highest) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12) return 0;
    auto word = [&](int i) { return static_cast<int>(data[2 * i] << 8 | data[2 * i + 1]); };
    // Map sides up to 1100 cross the cap on either side.
    const int mapWidth = word(4) % 1100, mapHeight = word(5) % 1100;
    static OverviewDensity d;
    if (!d.Decode(data + 12, size - 12, word(0), word(1), word(2), word(3), mapWidth, mapHeight)) {
        if (!d.cells.empty() || d.width != 0 || d.height != 0) std::abort();
        return 0;
    }
    if (mapWidth < 1 || mapHeight < 1 || mapWidth > OverviewDensity::kMaxSide || mapHeight > OverviewDensity::kMaxSide)
        std::abort();
    if (d.width != mapWidth || d.height != mapHeight) std::abort();
    if (d.cells.size() != static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight)) std::abort();
    if (d.highest < 1 || d.highest > 255) std::abort();
    if (anyAbove(d.cells.data(), d.cells.size(), d.highest)) std::abort();
    return 0;
}
