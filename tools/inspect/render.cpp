// zq-inspect render --data DIR X Y Z --png OUT [--objects FILE] [--light L] [--colored] [--circle]
// [--size WxH] [--rain N]: the frame the client renders with the player standing at (X, Y, Z) of the
// install's map: land, statics, the objects and effects of a world script, the light pass and, with
// --rain, N rain drops (the weather message's count) after a few updates, drawn by the gump pass; an
// RGB PNG.
#include "world_tables.h"

#include "config/config.h"
#include "gump/core/gump_manager.h"
#include "platform/png.h"
#include "window/window_hooks.h"
#include "world/effects/effects.h"
#include "world/effects/sequence.h"
#include "world/model/drawmanager.h"
#include "world/model/light.h"
#include "world/model/player.h"
#include "world/scene/weather.h"
#include "world/scene/world_script.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "--data DIR X Y Z --png OUT [--objects FILE] [--light L] [--colored] [--circle] [--size WxH] [--rain N]   the "
    "world frame";

// The updates the drops fall before the frame is taken.
constexpr int kRainUpdates = 4;

// The weather message's rain of `count` drops, a few updates, and the gump pass over the frame
// (not presented, so the drops stay in the back buffer). Returns the number of drops.
int drawRain(int count, int width, int height)
{
    weatherHooks().systemText = [](const char*) {};
    windowHooks().ringScrollOffset = [] { return DrawManager::ringOffset; };
    WeatherManager::startup();
    WeatherManager::HandlePacket(WeatherManager::kRain, count, 0);
    for (int i = 0; i < kRainUpdates; ++i) WeatherManager::Update();
    int drops = WeatherManager::state().count;
    CGumpManager::DrawAllGumps(Rect{0, 0, width, height}, false);
    return drops;
}

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "render", folders)) return 2;
    std::string png = takeOption(args, "--png"), objects = takeOption(args, "--objects"),
                light = takeOption(args, "--light"), size = takeOption(args, "--size", "800x600"),
                rain = takeOption(args, "--rain");
    bool colored = takeFlag(args, "--colored"), circle = takeFlag(args, "--circle");
    long long x = 0, y = 0, z = 0, level = 0, rainCount = 0;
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
    if (!rain.empty() && (!parseInteger(rain, rainCount) || rainCount < 1 || rainCount > 255))
        return badArguments("render", "--rain wants a count, 1 to 255");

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
    int drops = rainCount > 0 ? drawRain(static_cast<int>(rainCount), w, h) : 0;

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
    else std::printf("render %lld,%lld,%lld %dx%d light=%d rects=%zu rain=%d\n", x, y, z, w, h,
                     thelightthingie::DarknessLevel(), DrawManager::PresentList().size(), drops);
    WeatherManager::shutdown();
    weatherHooks() = WeatherHooks{};
    close();
    return ok ? 0 : 2;
}

const ZqInspectVerb kVerb("render", kUsage, run);

}  // namespace
