// Timing helpers of the frame benchmarks: the best time of a plain memcpy of a frame's 16-bit
// pixels, the yardstick every frame benchmark reports its ratio to ("x_memcpy").
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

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
