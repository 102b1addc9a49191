// zq-inspect render --data DIR X Y Z --png OUT [--objects FILE] [--light L] [--colored] [--circle]
// [--size WxH]: the frame the client renders with the player standing at (X, Y, Z) of the install's
// map: land, statics, the objects and effects of a world script, the light pass, written as an RGB
// PNG.
#include "world_tables.h"

#include "config/config.h"
#include "platform/png.h"
#include "world/drawmanager.h"
#include "world/effects.h"
#include "world/light.h"
#include "world/player.h"
#include "world/sequence.h"
#include "world/world_script.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "--data DIR X Y Z --png OUT [--objects FILE] [--light L] [--colored] [--circle] [--size WxH]   the world frame";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "render", folders)) return 2;
    std::string png = takeOption(args, "--png"), objects = takeOption(args, "--objects"),
                light = takeOption(args, "--light"), size = takeOption(args, "--size", "800x600");
    bool colored = takeFlag(args, "--colored"), circle = takeFlag(args, "--circle");
    long long x = 0, y = 0, z = 0, level = 0;
    int w = 0, h = 0;
    char extra = 0;
    if (png.empty()) return badArguments("render", "--png OUT is required");
    if (args.size() != 3 || !parseInteger(args[0], x) || !parseInteger(args[1], y) || !parseInteger(args[2], z) ||
        x < 0 || x >= 6144 || y < 0 || y >= 4096 || z < -128 || z > 127)
        return badArguments("render", "wants X Y Z inside the map");
    if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || !((w == 640 && h == 480) || (w == 800 && h == 600)))
        return badArguments("render", "--size wants 640x480 or 800x600");
    if (!light.empty() && (!parseInteger(light, level) || level < -128 || level > 127))
        return badArguments("render", "--light wants a level, 0 (day) to 31 (night)");

    config().ColoredLighting = colored;
    config().UseCircleTrans = circle;
    openWorldView(folders, w, h);
    PlacePlayerAt(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), 400);
    EffectManager::Install();  // a script's effects, those on mobiles too, are drawn
    auto close = [] {
        EffectManager::CloseEffects();
        CSequence::DeleteAll();
        closeWorldView();
    };
    if (!objects.empty() && !RunWorldScript(objects)) {
        close();
        return 2;
    }
    if (!light.empty()) thelightthingie::SetGlobalLightLevel(static_cast<int>(level));
    DrawManager::UpdateRoof();
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();

    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w) * h * 3);
    auto channel = [](int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            uint16_t p = DrawManager::ViewPixel(column, row);
            rgb.push_back(channel((p >> 10) & 31));
            rgb.push_back(channel((p >> 5) & 31));
            rgb.push_back(channel(p & 31));
        }
    }
    std::string error;
    bool ok = platform::writePngRgb(png, rgb.data(), w, h, &error);
    if (!ok) std::fprintf(stderr, "zq-inspect render: %s\n", error.c_str());
    else std::printf("render %lld,%lld,%lld %dx%d light=%d rects=%zu\n", x, y, z, w, h, thelightthingie::DarknessLevel(),
                     DrawManager::PresentList().size());
    close();
    return ok ? 0 : 2;
}

const ZqInspectVerb kVerb("render", kUsage, run);

}  // namespace
