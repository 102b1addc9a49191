// The yardstick of the frame benchmarks: the time of one memcpy of an 800 x 600 frame of 16-bit
// pixels (the best of many runs), and the pixel pattern those benchmarks copy.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchframe {

constexpr int W = 800;
constexpr int H = 600;
constexpr int N = W * H;

inline std::vector<uint16_t> pattern()
{
    std::vector<uint16_t> v(N);
    for (int i = 0; i < N; ++i) v[i] = static_cast<uint16_t>((i * 2654435761u) >> 17) & 0x7FFF;
    return v;
}

// In microseconds.
inline double memcpyMicros()
{
    static double best = [] {
        using Clock = std::chrono::steady_clock;
        std::vector<uint16_t> a = pattern(), b(N);
        double m = 1e9;
        for (int i = 0; i < 300; ++i) {
            auto t0 = Clock::now();
            std::memcpy(b.data(), a.data(), N * sizeof(uint16_t));
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            m = std::min(m, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        return m;
    }();
    return best;
}

}  // namespace benchframe
