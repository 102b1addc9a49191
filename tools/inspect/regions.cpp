// zq-inspect regions: the region records the client read from "regions.mul", all of them or one.
#include "world_tables.h"

#include "world/model/regions.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] [ID]   the records of \"regions.mul\"";

// The id printed is the slot the caller asked for; it is not read from the record.
void print(int id, const RegionRecord& r)
{
    std::printf("%d name='%s' numbers=%d,%d,%d,%d,%d,%d second='%s' a=%u b=%u c=%u d=%u e=%u\n", id, r.name,
                r.numbers[0], r.numbers[1], r.numbers[2], r.numbers[3], r.numbers[4], r.numbers[5], r.secondName, r.a,
                r.b, r.c, r.d, r.e);
}

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "regions", folders)) return 2;
    // -1 stands for no ID given; a typed negative is refused below, so it cannot select the full
    // list by accident.
    long long id = -1;
    if (args.size() > 1 || (args.size() == 1 && (!parseInteger(args[0], id) || id < 0)))
        return badArguments("regions", "wants at most one ID");
    openWorldTables(folders);
    if (id >= 0) {
        const RegionRecord* r = RegionManager::get(static_cast<int>(id));
        if (r) print(static_cast<int>(id), *r);
        else std::printf("no region\n");
    } else {
        std::printf("regions=%d\n", RegionManager::count());
        // Walks every slot up to kMaxRegions, not just count() of them, and skips the null ones,
        // so a gap in the IDs does not hide later records.
        for (int i = 0; i < RegionManager::kMaxRegions; ++i)
            if (const RegionRecord* r = RegionManager::get(i)) print(i, *r);
    }
    closeWorldTables();
    return 0;
}

const ZqInspectVerb kVerb("regions", kUsage, run);

}  // namespace
