// zq-inspect map --data DIR X Y [--size N]: the map cells of the N x N square from (X, Y) as the
// client reads them from "map0.mul" (land tile, height, the four corner heights, the land draw item
// the client makes of it) and the statics "staidx0.mul"/"statics0.mul" put on each cell.
#include "world_tables.h"

#include "world/model/drawitem.h"
#include "world/model/landtile.h"
#include "world/model/mapmanager.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] X Y [--size N]   map cells and their statics";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "map", folders)) return 2;
    long long x = 0, y = 0, size = 1;
    if (!parseInteger(takeOption(args, "--size", "1"), size) || size < 1 || size > 64)
        return badArguments("map", "--size wants 1 to 64");
    if (args.size() != 2 || !parseInteger(args[0], x) || !parseInteger(args[1], y) || x < 0 || y < 0 || x >= 6144 ||
        y >= 4096)
        return badArguments("map", "wants X Y inside the map");
    openWorldTables(folders);
    MapManager::startup();
    MapManager::mapX = static_cast<int32_t>(x);  // the rule for the land items is the position's
    for (long long cy = y; cy < y + size && cy < 4096; ++cy) {
        for (long long cx = x; cx < x + size && cx < 6144; ++cx) {
            int px = static_cast<int>(cx), py = static_cast<int>(cy);
            uint16_t tile = 0;
            int8_t z = 0;
            bool read = MapManager::ReadMapCell(px, py, tile, z);
            int8_t c[4] = {};
            MapManager::CornersOf(px, py, c);
            std::printf("%d,%d block=%d land=%u z=%d corners=%d,%d,%d,%d", px, py, (px >> 3) * 512 + (py >> 3), tile, z,
                        c[0], c[1], c[2], c[3]);
            if (!read) std::printf(" (no block)");
            CDrawItem* item = px < MapManager::kWrapWidth ? MapManager::MakeLandTile(px, py) : MapManager::MakeEastLandTile(px, py);
            if (item && item->IsStretchedLand()) {
                const auto* s = static_cast<const CStretchedLandTile*>(item);
                std::printf(" stretched shades=%d,%d,%d,%d", s->vertexShade[0], s->vertexShade[1], s->vertexShade[2],
                            s->vertexShade[3]);
            } else if (item) {
                std::printf(" flat");
            }
            if (item) item->Release();
            std::printf("\n");
            for (const MapManager::StaticRecord& r : MapManager::ReadStaticsBlock((px >> 3) * 512 + (py >> 3)))
                if (r.x == (px & 7) && r.y == (py & 7))
                    std::printf("  static 0x%04X z=%d hue=%u\n", r.id, r.z, r.hue);
        }
    }
    closeWorldTables();
    return 0;
}

const ZqInspectVerb kVerb("map", kUsage, run);

}  // namespace
