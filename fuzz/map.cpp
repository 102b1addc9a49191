// Fuzz target for the map and its statics: the first 196 bytes of the input are a block of
// "map0.mul", the rest the block's item of "statics0.mul" (both served as patches of the data
// cache). The player stands on the block (its first byte picks the cell and the area), the area is
// refreshed as the client does it (land tiles, statics, the underground clip), the world queries
// run over it, and the world is emptied again.
//
// The area's land tiles away from the block stay from one input to the next: every cell outside the
// block reads the same empty map, so the tiles made for it are the same for every input. Before
// the refresh, the tiles a refresh from an empty world would not find go: those outside the
// player's new area, and those that read the block (their own cell, a corner, or a cell of the
// neighbourhood the stretched rule looks at, up to two cells away). So the refresh makes them
// again and leaves the draw list as it leaves an empty world's; when the input moves the player
// to the other area, the refresh makes the whole area anew.
#include "data_folder.h"
#include "world_setup.h"

#include <cstdint>

namespace {
volatile unsigned g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string& dir = fuzzdata::installFolder("zq-fuzz-map", true);
    fuzzworld::startWorld();
    // The block of (1000, 1000) in the torus, or of (5400, 1000) in the area beyond it.
    const bool east = data[0] & 0x80;
    const int baseX = east ? 5400 : 1000, baseY = 1000;
    const int32_t block = (baseX >> 3) * 512 + (baseY >> 3);
    size_t mapBytes = size < 196 ? size : 196;
    fuzzdata::servePatches(dir, {{0, block, 0, data, mapBytes}, {2, block, 0, data + mapBytes, size - mapBytes}});

    static int lastArea = -1;
    int x = baseX + (data[0] & 7), y = baseY + ((data[0] >> 3) & 7);
    if (lastArea == static_cast<int>(east)) {
        // What a refresh from an empty world would not find: the tiles outside the player's new
        // area, and those that read the block.
        const int r = MapManager::kAreaRadius;
        for (auto& row : DrawMapThingie::table) {
            for (CDrawItem* cell : row) {
                if (!cell) continue;
                const int cx = cell->locX, cy = cell->locY;
                const bool outside = cx < x - r || cx > x + r || cy < y - r || cy > y + r;
                const bool readsBlock = cx >= baseX - 2 && cx <= baseX + 8 && cy >= baseY - 2 && cy <= baseY + 8;
                if (outside || readsBlock) DrawMapThingie::PurgeCell(cx, cy);
            }
        }
    }
    lastArea = east;

    CObjectManager::player->AddToWorld(x, y, static_cast<int8_t>(data[size - 1]));
    MapManager::SetPosition(x, y, static_cast<int8_t>(data[size - 1]), 0);
    unsigned sum = 0;
    for (int cy = baseY - 1; cy <= baseY + 8; ++cy) {
        for (int cx = baseX - 1; cx <= baseX + 8; ++cx) {
            const int8_t* c = MapManager::GetCornerZ(cx, cy);
            sum += static_cast<unsigned>(c[0] + c[1] + c[2] + c[3]) + static_cast<unsigned>(MapManager::GetLandGraphic(cx, cy));
            sum += static_cast<unsigned>(CObjectManager::GetSurfaceZ(cx, cy));
        }
    }
    sum += static_cast<unsigned>(MapManager::IsLineClear(baseX, baseY, 0, baseX + 7, baseY + 7, 10, 0x40));
    MapManager::MoveBy(1, 1, 0);
    DrawManager::UpdateRoof();
    g_sink = g_sink + sum;
    fuzzworld::emptyWorldButLand();
    return 0;
}
