// The weather at its largest: 70 rain particles over the 800 x 600 game area. BM_WeatherUpdate
// times the update alone (spawning, moving, respawning); BM_WeatherFrame the update and the gump
// pass that draws the drops over the ring back buffer, beside BM_EmptyGumpPass, the same pass with
// nothing to draw. Each reports microseconds per frame and its ratio to a memcpy of the frame.
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "window/surfaces.h"
#include "world/scene/weather.h"

#include "frame_timing.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace benchframe;

void start(int particles)
{
    CGumpManager::startup();
    screenSurfaces().width = W;
    screenSurfaces().height = H;
    CreateBackBuffer();
    GraphicManager::setGameplayWindowPixelWidthAndHeight(W, H);
    weatherHooks().systemText = [](const char*) {};
    WeatherManager::startup();
    if (particles > 0) WeatherManager::HandlePacket(WeatherManager::kRain, particles, 0);
}

void stop(benchmark::State& state, double total, int64_t n)
{
    state.counters["particles"] = WeatherManager::state().count;
    state.counters["us_per_frame"] = total / static_cast<double>(n);
    state.counters["x_memcpy"] = total / static_cast<double>(n) / memcpyMicros();
    WeatherManager::shutdown();
    CGumpManager::shutdown();
    weatherHooks() = WeatherHooks{};
}

void run(benchmark::State& state, int particles, bool update, bool draw)
{
    start(particles);
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // The server's message every 300 frames keeps the weather from thinning out (it only
        // restarts the age: the count is already the wanted one).
        if (particles > 0 && n % 300 == 0) WeatherManager::HandlePacket(WeatherManager::kRain, particles, 0);
        auto t0 = Clock::now();
        if (update) WeatherManager::Update();
        if (draw) CGumpManager::DrawAllGumps(Rect{0, 0, W, H}, true);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++n;
    }
    stop(state, total, n);
}

void BM_WeatherUpdate(benchmark::State& state) { run(state, WeatherManager::kMaxParticles, true, false); }
void BM_WeatherFrame(benchmark::State& state) { run(state, WeatherManager::kMaxParticles, true, true); }
void BM_EmptyGumpPass(benchmark::State& state) { run(state, 0, false, true); }

BENCHMARK(BM_WeatherUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyGumpPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
