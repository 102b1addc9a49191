// zq-inspect multi --data DIR ID: multi ID of "multi.idx"/"multi.mul" as the client builds it for a
// multi item: the item's graphic (the first record), every visible piece with its offsets, and the
// extent its range widens by; "no multi" for a missing one.
#include "world_tables.h"

#include "world/model/multi.h"
#include "world/model/objects.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] ID   the pieces of a multi";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "multi", folders)) return 2;
    long long id = 0;
    if (args.size() != 1 || !parseInteger(args[0], id) || id < 0 || id > 0xBFFF)
        return badArguments("multi", "wants one multi ID, 0 to 0xBFFF");
    openWorldTables(folders);
    CDynamicObj* item = NewDynamicObj(kItemSerialBit | 1, 1, 0);
    int code = 0;
    if (!item || !LoadItemMulti(static_cast<int>(id), item)) {
        std::printf("no multi\n");
        code = 1;
    } else {
        const MultiData* m = item->multi;
        std::printf("multi %lld graphic=0x%04X pieces=%d extent=%d\n", id, item->graphic, m->PieceCount(), m->extent);
        for (const MultiData::Node* n = m->first; n; n = n->next)
            std::printf("  0x%04X %d,%d,%d\n", n->piece->graphic, n->x, n->y, n->z);
    }
    if (item) item->Release();
    closeWorldTables();
    return code;
}

const ZqInspectVerb kVerb("multi", kUsage, run);

}  // namespace
