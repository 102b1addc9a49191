// The gump drawing pass over an 800 x 600 ring back buffer: twelve colour-keyed windows of 200 x 150
// saved under, drawn and put back, with the ring start at 0 (one piece) and inside a row (four
// pieces). Nothing is presented (no gump DC), so the figure is the pass's own work. Each reports
// microseconds per pass and its ratio to a plain memcpy of the frame ("x_memcpy").
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include "frame_timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace benchframe;

class Window : public CGump {
public:
    Window(int x, int y) : CGump(x, y, nullptr, nullptr, 1, 200, 150)
    {
        frames[0].picture = NewGumpBitmap(pitch, height, "frame pBMP");
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                frames[0].picture->row(j)[i] = ((i / 8 + j / 8) % 5 == 0) ? 0 : static_cast<uint16_t>(0x0421 * (j % 31));
    }
};

void gumpPass(benchmark::State& state, int32_t ring)
{
    CGumpManager::startup();
    screenSurfaces().width = W;
    screenSurfaces().height = H;
    CreateBackBuffer();
    windowHooks().ringScrollOffset = [ring] { return ring; };
    for (int i = 0; i < 12; ++i) CGumpManager::AddGump(new Window((i % 4) * 190 + 5, (i / 4) * 180 + 20));
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        CGumpManager::DrawAllGumps(Rect{0, 0, W, H}, true);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++n;
    }
    state.counters["us_per_pass"] = total / static_cast<double>(n);
    state.counters["x_memcpy"] = total / static_cast<double>(n) / memcpyMicros();
    CGumpManager::shutdown();
    windowHooks() = WindowHooks{};
}

void BM_GumpPassOnePiece(benchmark::State& state) { gumpPass(state, 0); }
void BM_GumpPassFourPieces(benchmark::State& state) { gumpPass(state, N - (W * 300 + 417)); }

BENCHMARK(BM_GumpPassOnePiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GumpPassFourPieces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
