// The radar's frame cost while the player walks on the demo island at 800 x 600: a whole frame (the
// world repainted and the gump pass) bare, and with the radar open taking its frame update and
// blink, both timed in the same run, alternately and in processor time, with their ratio
// ("radar_ratio"). The player steps one tile every third frame (76 ms frames, a tile about every
// 230 ms, walking pace), east and back over 16 tiles. The radar rebuilds its picture at most every
// 500 ms and only when the player moved, and a rebuild reads from the map only the cells the move
// uncovered: "cells_per_refresh" against the picture's "cells".
//
//   cmake --build build --target bench_radar && build/bench/bench_radar
#include "gump/core/gump_manager.h"
#include "ingame/radar_gump.h"
#include "platform/clock.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"

#include "demo_island.h"
#include "frame_timing.h"

#include <benchmark/benchmark.h>

namespace {

using namespace benchframe;
namespace w = datagen::demoworld;

constexpr int kFrameMs = 76;
constexpr int kFramesPerStep = 3;
constexpr int kWalkTiles = 16;

double frameMicros(CRadarGump* radar)
{
    const double t0 = benchtiming::cpuMicros();
    if (radar) {
        radar->Update();
        radar->BlinkPlayer();
    }
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();
    CGumpManager::DrawAllGumps(Rect{0, 0, W, H}, true);
    benchmark::ClobberMemory();
    return benchtiming::cpuMicros() - t0;
}

void BM_WalkingFrameWithRadar(benchmark::State& state)
{
    benchisland::start("radar", true);
    static platform::ManualClock clock(100000);
    platform::setClock(&clock);
    auto* radar = new CRadarGump(W - 200, 0, 5010);
    CGumpManager::AddGump(radar);
    const int refreshesBefore = radar->refreshes();
    double bare = 0, with = 0;
    int64_t n = 0, cellsRead = 0;
    int step = 0, direction = 1, frame = 0;
    for (auto _ : state) {
        clock.advance(kFrameMs);
        if (++frame % kFramesPerStep == 0) {
            step += direction;
            if (step == kWalkTiles || step == 0) direction = -direction;
            MapManager::mapX = w::kStandX + step;
        }
        const int before = radar->refreshes();
        radar->visible = 0;
        bare += frameMicros(nullptr);
        radar->visible = 1;
        with += frameMicros(radar);
        if (radar->refreshes() != before) cellsRead += radar->image().cellsRead();
        ++n;
    }
    const int refreshes = radar->refreshes() - refreshesBefore;
    state.counters["bare_us"] = bare / static_cast<double>(n);
    state.counters["with_us"] = with / static_cast<double>(n);
    state.counters["radar_ratio"] = bare > 0 ? with / bare : 0;
    state.counters["refreshes_per_100_frames"] = 100.0 * refreshes / static_cast<double>(n);
    state.counters["cells_per_refresh"] = refreshes ? static_cast<double>(cellsRead) / refreshes : 0;
    state.counters["cells"] = static_cast<double>(radar->image().width()) * radar->image().height();
    delete radar;
    MapManager::mapX = w::kStandX;
    platform::setClock(nullptr);
}

BENCHMARK(BM_WalkingFrameWithRadar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
