// Fuzz target for "tiledata.mul": the input (after its first byte) is read as the land section of
// the file, through the loader's whole-file reader (first byte even), or as the item section (odd),
// and then every name of the section it reached is built the way the client builds it, in the
// singular and the plural. The records are read from the input's own bytes, so that a read past
// its end is seen.
#include "world/model/objectmanager.h"
#include "world/model/tiledata.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
volatile unsigned g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // Once: zeroed tables and a whole zeroed file read through them, as the loader reads it.
    static const bool started = [] {
        allocateTileData();
        std::vector<uint8_t> zeroes(static_cast<size_t>(kTileDataFileBytes));
        return readTileData(zeroes.data(), zeroes.size()) == kLandTileCount + kItemTileCount;
    }();
    if (!started) __builtin_trap();
    const bool items = data[0] & 1;
    const size_t n = size - 1;
    if (items) readTileSection(true, data + 1, n);
    else readTileData(data + 1, n);
    unsigned sum = 0;
    int records = static_cast<int>(n / (items ? kItemTileRecordSize : kLandTileRecordSize)) + 1;
    for (int id = 0; id < records && id < kItemTileCount; ++id) {
        if (items) {
            sum += static_cast<unsigned>(std::strlen(CObjectManager::GetTileName(id, false)));
            sum += static_cast<unsigned>(std::strlen(CObjectManager::GetTileName(id, true)));
            sum += CObjectManager::IsContainerTile(id) + CObjectManager::IsMapTile(id);
        } else {
            sum += static_cast<unsigned>(std::strlen(landTile(id).name)) + landTile(id).texture;
        }
    }
    g_sink = g_sink + sum;
    return 0;
}
