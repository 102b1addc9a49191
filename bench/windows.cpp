// The in-game windows' frame cost on the demo island at 800 x 600: a whole frame (the world repainted
// and the gump pass) bare, and with the backpack window open holding 200 items and nothing changing,
// both timed in the same run, alternately and in processor time, with their ratio ("with_windows_ratio", at most 1.3 by
// the windows' rule); and the backpack window's redraw of all its items with 200 and with 2,000 of
// them, with their ratio ("growth_ratio", at most 12 for ten times the items). Later window issues
// open their windows in the same frame.
//
//   cmake --build build --target bench_windows && build/bench/bench_windows
#include "data/cdhdcache.h"
#include "datagen/demo.h"
#include "datagen/demo_world.h"
#include "gfx/graphic_manager.h"
#include "gump/gump_manager.h"
#include "ingame/container_gump.h"
#include "window/surfaces.h"
#include "world/drawitem.h"
#include "world/drawmanager.h"
#include "world/objectmanager.h"
#include "world/objects.h"
#include "world/player.h"
#include "world/world_script.h"

#include "support/world_managers.h"

#include "demo_island.h"
#include "frame_timing.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace benchframe;
namespace w = datagen::demoworld;

constexpr uint32_t kPack = 0x40007000;
constexpr int kBackpackArt = 60;

void startIsland() { benchisland::start("windows", true); }

// A backpack worn by nobody, holding `count` coin piles and lamps spread over its item area.
CContainerObj* backpackOf(int count)
{
    if (CDynamicObj* old = CObjectManager::FindObject(kPack)) old->Release();
    auto* pack = new CContainerObj(kPack, w::kChest, 0, true);
    pack->AddToWorld(w::kStandX, w::kStandY + 1, 0);
    for (int i = 0; i < count; ++i) {
        const int graphic = i % 2 ? w::kCoins : w::kLamp;
        CObjectManager::CreateInContainer(kPack + 1 + static_cast<uint32_t>(i), graphic, 0, 1 + i % 7, 44 + (i * 37) % 120,
                                          65 + (i * 53) % 80, kPack, static_cast<uint16_t>(i % 5 ? 0 : 0x21));
    }
    return pack;
}

double frameMicros()
{
    const double t0 = benchtiming::cpuMicros();
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();
    CGumpManager::DrawAllGumps(Rect{0, 0, W, H}, true);
    benchmark::ClobberMemory();
    return benchtiming::cpuMicros() - t0;
}

void BM_FrameWithBackpackOf200(benchmark::State& state)
{
    startIsland();
    CContainerObj* pack = backpackOf(200);
    auto* window = new CContainerGump(40, 40, nullptr, pack, kBackpackArt);
    CGumpManager::AddGump(window);
    double bare = 0, with = 0;
    int64_t n = 0;
    for (auto _ : state) {
        window->visible = 0;
        bare += frameMicros();
        window->visible = 1;
        with += frameMicros();
        ++n;
    }
    delete window;
    pack->Release();
    state.counters["bare_us"] = bare / static_cast<double>(n);
    state.counters["with_us"] = with / static_cast<double>(n);
    state.counters["with_windows_ratio"] = bare > 0 ? with / bare : 0;
}

void BM_BackpackRedrawGrowth(benchmark::State& state)
{
    startIsland();
    CContainerObj* small = backpackOf(200);
    auto* a = new CContainerGump(40, 40, nullptr, small, kBackpackArt);
    CGumpManager::AddGump(a);
    double base = 0, large = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const double t0 = benchtiming::cpuMicros();
        a->RedrawAll();
        benchmark::ClobberMemory();
        base += benchtiming::cpuMicros() - t0;
        ++n;
    }
    delete a;
    CContainerObj* big = backpackOf(2000);
    auto* b = new CContainerGump(40, 40, nullptr, big, kBackpackArt);
    CGumpManager::AddGump(b);
    for (int64_t i = 0; i < n; ++i) {
        const double t0 = benchtiming::cpuMicros();
        b->RedrawAll();
        benchmark::ClobberMemory();
        large += benchtiming::cpuMicros() - t0;
    }
    delete b;
    big->Release();
    state.counters["us_200"] = base / static_cast<double>(n);
    state.counters["us_2000"] = large / static_cast<double>(n);
    state.counters["growth_ratio"] = base > 0 ? large / base : 0;
}

BENCHMARK(BM_FrameWithBackpackOf200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackpackRedrawGrowth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
