// Decoding one 640 x 480 movie frame of each transform-coded kind, with its colour conversion into
// the frame (and, for scale, the two indexed kinds): microseconds per frame and the ratio to a plain
// memcpy of the frame's 16-bit pixels ("x_memcpy"). The intro plays 15 frames a second (66.7 ms a
// frame); "share_of_frame" is the part of that a decode takes.
#include "datagen/movie_writer.h"
#include "movie/movie_player.h"

#include "frame_timing.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 640;
constexpr int H = 480;
constexpr int N = W * H;
constexpr double kFrameMicros = 1e6 / 15;

using benchtiming::Clock;

double memcpyMicros()
{
    static double best = benchtiming::memcpyMicros(N);
    return best;
}

// A busy picture: gradients, a fine texture and hard-edged bars, so that most blocks carry many
// coefficients.
datagen::RgbPicture picture(int shift)
{
    datagen::RgbPicture p(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* c = p.at(x, y);
            double t = std::sin((x + shift) * 0.07) * std::cos(y * 0.05);
            c[0] = static_cast<uint8_t>(110 + 60 * t + (x % 64 < 8 ? 50 : 0));
            c[1] = static_cast<uint8_t>(90 + y / 8);
            c[2] = static_cast<uint8_t>(120 + 40 * std::sin((x + y) * 0.11));
        }
    return p;
}

datagen::IndexedPicture indexed(int shift)
{
    datagen::IndexedPicture p(W, H);
    for (int i = 0; i < 64; ++i) p.palette.push_back({static_cast<uint8_t>(4 * i), static_cast<uint8_t>(255 - 4 * i), 90});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) p.at(x, y) = static_cast<uint8_t>(((x + shift) / 16 + y / 12) % 64);
    return p;
}

struct Decoder {
    std::vector<uint16_t> screen = std::vector<uint16_t>(N);
    MovieFrontSurface front;
    MovieControl control;
    std::unique_ptr<MoviePlayer> player;
    Decoder()
    {
        front = MovieMemorySurface(screen.data(), W, H, true);
        control.front = &front;
        player = MovieCreatePlayer(control);
        VideoInitOutput(*player);
    }
    bool decode(int kind, const std::vector<uint8_t>& p) { return VideoDecodeFrame(*player, kind, p.data(), p.size()); }
};

void report(benchmark::State& state, double total, int64_t n, size_t payload)
{
    double perFrame = n ? total / static_cast<double>(n) : 0;
    state.counters["us_per_frame"] = perFrame;
    state.counters["x_memcpy"] = perFrame / memcpyMicros();
    state.counters["share_of_frame"] = perFrame / kFrameMicros;
    state.counters["payload_bytes"] = static_cast<double>(payload);
}

// kind 3 or 4 (second: the studio-range conversion), decoded again and again.
void BM_Decode(benchmark::State& state, int kind, bool second)
{
    Decoder d;
    datagen::RgbPicture p = picture(0);
    std::vector<uint8_t> payload;
    if (kind == 3) {
        payload = datagen::movieDctFrame(p, 90);
    } else {
        datagen::MotionFrameOptions o;
        o.quality = 90;
        o.noMotion = true;
        o.secondConversion = second;
        payload = datagen::movieMotionFrame(p, o);
    }
    if (!d.decode(kind, payload)) {
        state.SkipWithError("the frame did not decode");
        return;
    }
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        d.decode(kind, payload);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++n;
    }
    report(state, total, n, payload.size());
}
BENCHMARK_CAPTURE(BM_Decode, kind3, 3, false);
BENCHMARK_CAPTURE(BM_Decode, kind4, 4, false);
BENCHMARK_CAPTURE(BM_Decode, kind4_second_conversion, 4, true);

void BM_DecodeIndexed(benchmark::State& state, bool delta)
{
    Decoder d;
    datagen::IndexedPicture a = indexed(0), b = indexed(16);
    std::vector<uint8_t> key = datagen::movieKeyFrame(a), next = datagen::movieDeltaFrame(a, b, {{0, 0}, {16, 0}});
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (delta) {
            state.PauseTiming();
            d.decode(1, key);
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        d.decode(delta ? 2 : 1, delta ? next : key);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++n;
    }
    report(state, total, n, delta ? next.size() : key.size());
}
BENCHMARK_CAPTURE(BM_DecodeIndexed, key_frame, false);
BENCHMARK_CAPTURE(BM_DecodeIndexed, delta_frame, true);

}  // namespace

BENCHMARK_MAIN();
