// The world on screen, on the generated demo island at 800 x 600, all as ratios to a memcpy of the
// frame where they paint ("x_memcpy"): a full repaint (world pass and light pass; the land tiles
// drawn before, as in play) and the world pass alone; one walking step (the ring scrolled, its
// strips repainted); 256 overlapping dirty rectangles into the disjoint list; the light pass with 20
// and 50 lights, plain and coloured; and the object manager's per-update movement of 100 walking
// mobiles among 2000 items.
//
//   cmake --build build --target bench_world && build/bench/bench_world
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "datagen/demo.h"
#include "datagen/demo_world.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"
#include "world/model/player.h"
#include "world/model/tiledata.h"
#include "world/scene/world_script.h"

#include "support/world_managers.h"

#include "demo_island.h"
#include "frame_timing.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace benchframe;
namespace w = datagen::demoworld;

// The demo install in a scratch folder, the client's managers on it, the player in the village.
void startIsland() { benchisland::start("world"); }

void BM_FullRepaint(benchmark::State& state)
{
    startIsland();
    timed(state, [] {
        DrawManager::InvalidateAll();
        DrawManager::DrawDirtyRects();
    });
}
BENCHMARK(BM_FullRepaint);

// The world pass alone (no light pass) over the whole view.
void BM_WorldPass(benchmark::State& state)
{
    startIsland();
    timed(state, [] { DrawManager::DrawWorldRect(Rect{0, 0, W, H}); });
}
BENCHMARK(BM_WorldPass);

// One step of the player to the east and back: the view slides 22 pixels each way and the strips
// that come into view are repainted.
void BM_WalkingStep(benchmark::State& state)
{
    startIsland();
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();
    int sign = 1;
    timed(state, [&] {
        DrawManager::scrollX += 22 * sign;
        DrawManager::scrollY += 22 * sign;
        DrawManager::ScrollView(-22 * sign, -22 * sign);
        DrawManager::DrawDirtyRects();
        sign = -sign;
    });
}
BENCHMARK(BM_WalkingStep);

// 256 random overlapping rectangles of 20 to 100 pixels reported one after another. They cut one
// another into more than 256 disjoint pieces: with the list's own limit the 257th piece turns into a
// whole-view invalidation (argument 0); with the room of the preview's deletion (1024, argument 1)
// every piece is listed, which is the cost of the disjoint insertion itself.
void BM_OverlappingDirtyRects(benchmark::State& state)
{
    startIsland();
    const bool room = state.range(0) != 0;
    std::mt19937 rng(5);
    std::vector<Rect> rects;
    for (int i = 0; i < 256; ++i) {
        int x = static_cast<int>(rng() % 700), y = static_cast<int>(rng() % 500);
        rects.push_back(Rect{x, y, x + 20 + static_cast<int>(rng() % 80), y + 20 + static_cast<int>(rng() % 80)});
    }
    size_t listed = 0;
    bool overflowed = false;
    for (auto _ : state) {
        DrawManager::SetPreviewDeletion(room);
        for (const Rect& r : rects) DirtyRect(&r);
        listed = DrawManager::DirtyList().size();
        overflowed = DrawManager::AllInvalid();
        benchmark::DoNotOptimize(listed);
        state.PauseTiming();
        DrawManager::startup();  // an empty list for the next round, without painting
        state.ResumeTiming();
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["whole_view"] = overflowed ? 1 : 0;
}
BENCHMARK(BM_OverlappingDirtyRects)->Arg(0)->Arg(1);

// The light pass over the whole view with `lights` lamps around the player, at darkness 15.
void BM_LightPass(benchmark::State& state)
{
    startIsland();
    const int lights = static_cast<int>(state.range(0));
    const bool colored = state.range(1) != 0;
    std::vector<CObj*> lamps;
    for (int i = 0; i < lights; ++i) {
        CObj* o = NewStaticObj(w::kLamp);
        o->lightByte = static_cast<uint8_t>(i % 3);
        o->AddToWorld(w::kStandX - 8 + (i * 7) % 17, w::kStandY - 8 + (i * 5) % 17, 0);
        lamps.push_back(o);
    }
    thelightthingie::SetGlobalLightLevel(15);
    ScreenSurfaces& s = screenSurfaces();
    SkipDrawHandler::SetTarget(s.backBuffer, s.backBufferWidth, DrawManager::ringOffset);
    const Rect view{0, 0, W, H};
    timed(state, [&] {
        if (colored) thelightthingie::ApplyColoredLight(view);
        else thelightthingie::ApplyLight(view);
    });
    for (CObj* o : lamps) o->Release();
    thelightthingie::SetGlobalLightLevel(0);
}
BENCHMARK(BM_LightPass)->Args({20, 0})->Args({50, 0})->Args({20, 1})->Args({50, 1});

// 100 mobiles walking to and fro among 2000 items, one movement update per iteration.
void BM_UpdateMovement(benchmark::State& state)
{
    startIsland();
    const int cx = w::kStandX, cy = w::kStandY;
    for (int i = 0; i < 2000; ++i)
        CObjectManager::HandleMove(0x40100000u + static_cast<uint32_t>(i), w::kCoins, 0, 1, cx - 16 + i % 33,
                                   cy - 16 + (i / 33) % 33, 0, 0, 0, 0);
    auto walk = [&](int round) {
        for (int m = 0; m < 100; ++m) {
            int x = cx - 15 + (m % 10) * 3, y = cy - 15 + (m / 10) * 3;
            for (int k = 1; k <= 4; ++k) {
                int step = (round + k) % 2;
                CObjectManager::HandleMove(static_cast<uint32_t>(0x100 + m), 400, 0, 1, x + step, y, 0, step ? 2 : 6, 0, 0);
            }
        }
    };
    walk(0);
    int n = 0;
    for (auto _ : state) {
        CObjectManager::UpdateMovement();
        if (++n % 16 == 0) {
            state.PauseTiming();
            walk(n);
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(CObjectManager::dynamicList.count());
}
BENCHMARK(BM_UpdateMovement);

}  // namespace

BENCHMARK_MAIN();
