// zq-inspect radar --data DIR X Y [--large] [--light N] --png OUT: the radar window's picture for a
// player standing at (X, Y), as the client makes it from "radarcol.mul", the map and its statics,
// turned into the window's art (5010, or 5011 with --large) and darkened by the light level N
// (0-31); the cell colours of the radar's middle row are printed too.
#include "picture.h"
#include "world_tables.h"

#include "gump/core/gump_manager.h"
#include "ingame/radar_gump.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] X Y [--large] [--light N] --png OUT   the radar's picture";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "radar", folders)) return 2;
    const bool large = takeFlag(args, "--large");
    long long light = 0, x = 0, y = 0;
    if (!parseInteger(takeOption(args, "--light", "0"), light) || light < 0 || light > 31)
        return badArguments("radar", "--light wants 0 to 31");
    const std::string png = takeOption(args, "--png", "");
    if (png.empty()) return badArguments("radar", "wants --png OUT");
    if (args.size() != 2 || !parseInteger(args[0], x) || !parseInteger(args[1], y) || x < 0 || y < 0 || x >= 6144 ||
        y >= 4096)
        return badArguments("radar", "wants X Y inside the map");
    openWorldView(folders, 640, 480);
    MapManager::mapX = static_cast<int32_t>(x);
    MapManager::mapY = static_cast<int32_t>(y);
    thelightthingie::globalLightLevel = static_cast<int32_t>(light);
    auto* radar = new CRadarGump(0, 0, large ? 5011 : 5010);
    const GumpBitmap* p = radar->rotated();
    int code = 0;
    if (!p) {
        std::printf("no radar art\n");
        code = 1;
    } else {
        const RadarImage& image = radar->image();
        std::printf("radar %dx%d cells from %d,%d, light %lld\n", image.width(), image.height(), image.originX(),
                    image.originY(), light);
        const int j = image.height() / 2;
        for (int i = 0; i < image.width(); i += 8)
            std::printf("  %d,%d 0x%04X\n", image.originX() + i, image.originY() + j, image.pixel(i, j));
        std::vector<uint16_t> pixels(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height);
        if (!writePicturePng(png, pixels, p->width, p->height)) code = 1;
    }
    delete radar;
    closeWorldView();
    return code;
}

const ZqInspectVerb kVerb("radar", kUsage, run);

}  // namespace
