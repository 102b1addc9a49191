// zq-inspect tiledata: one land or item entry of the tile data as the client holds it (after the
// patch file), with the item's names as the client builds them.
#include "world_tables.h"

#include "world/model/objectmanager.h"
#include "world/model/tiledata.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] land|item ID   one entry of \"tiledata.mul\"";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "tiledata", folders)) return 2;
    long long id = 0;
    if (args.size() != 2 || (args[0] != "land" && args[0] != "item") || !parseInteger(args[1], id) || id < 0 ||
        id >= kItemTileCount)
        return badArguments("tiledata", "wants land or item and an ID of 0-16383");
    openWorldTables(folders);
    int n = static_cast<int>(id);
    if (args[0] == "land") {
        const LandTileData& e = landTile(n);
        std::printf("flags=0x%08x texture=%u name='%s'\n", e.flags, e.texture, e.name);
    } else {
        const ItemTileData& e = itemTile(n);
        std::printf("flags=0x%08x weight=%u quality=%u amount=%u kept=%u animation=%u hue=%u light=%u height=%u "
                    "name='%s'\n",
                    e.flags, e.weight, e.quality, e.amountAndKept & 0xFFFF, e.amountAndKept >> 16, e.animation, e.hue,
                    e.lightImage, e.height, e.name);
        std::printf("singular='%s'\n", CObjectManager::GetTileName(n, false));
        std::printf("plural='%s'\n", CObjectManager::GetTileName(n, true));
    }
    closeWorldTables();
    return 0;
}

const ZqInspectVerb kVerb("tiledata", kUsage, run);

}  // namespace
