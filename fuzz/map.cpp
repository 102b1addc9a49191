// Fuzz target for the map and its statics: the first 196 bytes of the input are a block of
// "map0.mul", the rest the block's item of "statics0.mul" (both served as patches of the data
// cache). The player stands on the block (its first byte picks the cell and the area), the area is
// refreshed as the client does it (land tiles, statics, the underground clip), the world queries
// run over it, and the world is emptied again.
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

    int x = baseX + (data[0] & 7), y = baseY + ((data[0] >> 3) & 7);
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
    fuzzworld::emptyWorld();
    return 0;
}
