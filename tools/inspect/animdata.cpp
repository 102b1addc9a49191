// zq-inspect animdata: the animation record of an item graphic, and with --steps N the graphic an
// object of it shows after each of N animation updates (the object placed in the world alone).
#include "world_tables.h"

#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/objects.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] [--steps N] GRAPHIC   a record of \"animdata.mul\"";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "animdata", folders)) return 2;
    std::string stepsText = takeOption(args, "--steps", "0");
    long long graphic = 0, steps = 0;
    if (args.size() != 1 || !parseInteger(args[0], graphic) || graphic < 0 || graphic >= kAnimDataRecords)
        return badArguments("animdata", "wants a GRAPHIC of 0-16383");
    if (!parseInteger(stepsText, steps) || steps < 0 || steps > 10000)
        return badArguments("animdata", "--steps wants 0-10000");
    openWorldTables(folders);
    const AnimDataRecord& r = animDataRecord(static_cast<int>(graphic));
    std::printf("frames=%u current=%u interval=%u start=%u offsets=", r.frameCount, r.currentFrame, r.interval,
                r.startInterval);
    for (int i = 0; i < r.frameCount; ++i) std::printf("%s%d", i ? "," : "", r.frames[i]);
    std::printf("\n");
    if (steps > 0) {
        DrawMapThingie::Clear();
        CObj* obj = NewStaticObj(static_cast<int>(graphic));
        obj->AddToWorld(10, 10, 0);
        std::printf("shown=");
        for (long long i = 0; i < steps; ++i) {
            animCrap::Update();
            std::printf("%s%d", i ? "," : "", obj->DisplayedGraphic());
        }
        std::printf("\n");
        obj->Release();
    }
    closeWorldTables();
    return 0;
}

const ZqInspectVerb kVerb("animdata", kUsage, run);

}  // namespace
