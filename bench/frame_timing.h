// Timing helpers of the frame benchmarks: the best time of a plain memcpy of a frame's 16-bit
// pixels, the yardstick every frame benchmark reports its ratio to ("x_memcpy"), and (benchframe)
// the game's 800 x 600 frame with a test pattern and a timed loop reporting that ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

// Processor time of this process in microseconds: on a loaded machine it counts the benchmark's own
// work, where the wall clock also counts the time other programs held the cores.
inline double cpuMicros() { return 1e6 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Microseconds of one memcpy of `pixels` 16-bit pixels (the best of many runs), for each size once.
inline double memcpyMicros(size_t pixels)
{
    std::vector<uint16_t> a(pixels), b(pixels);
    for (size_t i = 0; i < pixels; ++i) a[i] = static_cast<uint16_t>((i * 2654435761u) >> 17) & 0x7FFF;
    double best = 1e9;
    for (int i = 0; i < 300; ++i) {
        auto t0 = Clock::now();
        std::memcpy(b.data(), a.data(), pixels * sizeof(uint16_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace benchtiming

// The frame benchmarks at the game's 800 x 600: a test pattern and a timed loop that reports
// microseconds per frame and their ratio to the memcpy of one frame.
namespace benchframe {

constexpr int W = 800;
constexpr int H = 600;
constexpr int N = W * H;

using Clock = benchtiming::Clock;

inline std::vector<uint16_t> pattern()
{
    std::vector<uint16_t> v(N);
    for (int i = 0; i < N; ++i) v[i] = static_cast<uint16_t>((i * 2654435761u) >> 17) & 0x7FFF;
    return v;
}

inline double memcpyMicros()
{
    static double best = benchtiming::memcpyMicros(N);
    return best;
}

template <class Body>
void timed(benchmark::State& state, Body body)
{
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        body();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++n;
    }
    double perFrame = n ? total / static_cast<double>(n) : 0;
    state.counters["us_per_frame"] = perFrame;
    state.counters["x_memcpy"] = perFrame / memcpyMicros();
    state.SetBytesProcessed(n * N * 2);
}

}  // namespace benchframe
