// Fuzz target for "tiledata.mul": the input is laid over the land section (first byte even) or the
// item section (odd), read as the loader reads the file, and then every name of the section is
// built the way the client builds it, in the singular and the plural.
#include "world/objectmanager.h"
#include "world/tiledata.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
volatile unsigned g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static std::vector<uint8_t> file(static_cast<size_t>(kTileDataFileBytes));
    allocateTileData();
    bool items = data[0] & 1;
    size_t start = items ? static_cast<size_t>(kItemSectionOffset) : 0;
    size_t n = std::min(size - 1, file.size() - start);
    std::memcpy(file.data() + start, data + 1, n);
    readTileData(file.data(), start + n);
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
    std::memset(file.data() + start, 0, n);
    g_sink = g_sink + sum;
    return 0;
}
