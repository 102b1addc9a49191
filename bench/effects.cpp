// Rotated effects: 20 turned 64 x 64 static art effects per frame (a flame with transparent gaps, so
// rows hold several runs) into an 800 x 600 back buffer through the client's rotated blitter, plain
// and hued with an additive blend, against the same turn sampled pixel by pixel by searching the
// art's runs (the way the blit works without its row decoding). Microseconds per frame.
#include "datagen/art_writer.h"
#include "gfx/skip_draw_handler.h"
#include "world/effects/effect_blit.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int W = 800;
constexpr int H = 600;
constexpr int kEffects = 20;
constexpr int kSize = 64;
using datagen::rgb555;

struct Fixture {
    std::vector<uint16_t> target = std::vector<uint16_t>(static_cast<size_t>(W) * H, rgb555(6, 8, 4));
    std::vector<uint8_t> bytes;
    ArtItem item;
    uint16_t ramp[32];
    Fixture()
    {
        datagen::Picture p(kSize, kSize);
        p.fillEllipse(32, 40, 26, 22, rgb555(28, 10, 2));
        p.fillEllipse(32, 44, 16, 14, rgb555(31, 22, 6));
        for (int y = 0; y < kSize; y += 5)
            for (int x = (y * 7) % 11; x < kSize; x += 11) p.fillRect(x, y, 3, 2, 0);  // sparks and gaps
        p.fillRect(30, 0, 4, 20, rgb555(31, 28, 12));
        bytes = datagen::encodeStaticArt(p);
        item.check(0x4001, bytes.data(), static_cast<int32_t>(bytes.size()), 0);
        for (int k = 0; k < 32; ++k) ramp[k] = rgb555(k, k / 2, 31 - k);
        SkipDrawHandler::SetTarget(target.data(), W);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void place(int i, int& cx, int& cy, uint8_t& angle)
{
    cx = 60 + (i % 5) * 160;
    cy = 60 + (i / 5) * 140;
    angle = static_cast<uint8_t>(13 + i * 37);
}

void BM_RotatedEffects(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool hued = state.range(0) != 0;
    const Rect clip{0, 0, W, H};
    for (auto _ : state) {
        for (int i = 0; i < kEffects; ++i) {
            int cx = 0, cy = 0;
            uint8_t angle = 0;
            place(i, cx, cy, angle);
            DrawRotatedArt(&f.item, angle, cx, cy, clip, hued ? f.ramp : nullptr, hued ? 2 : 0);
        }
        benchmark::DoNotOptimize(f.target.data());
    }
    state.SetLabel(hued ? "hued, additive blend" : "plain copy");
}
BENCHMARK(BM_RotatedEffects)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same turned pictures, every target pixel's art pixel found by searching its row's runs.
void BM_RotatedEffectsSearchingRuns(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int i = 0; i < kEffects; ++i) {
            int cx = 0, cy = 0;
            uint8_t angle = 0;
            place(i, cx, cy, angle);
            int bw = 0, bh = 0;
            RotatedSize(kSize, kSize, angle, bw, bh);
            const int64_t s = SineOf(angle), c = CosineOf(angle);
            for (int y = cy - bh / 2; y < cy - bh / 2 + bh; ++y)
                for (int x = cx - bw / 2; x < cx - bw / 2 + bw; ++x) {
                    const int64_t dx = x - cx, dy = y - cy;
                    const int u = static_cast<int>((dx * c + dy * s + (int64_t{kSize} << 15)) >> 16);
                    const int v = static_cast<int>((dy * c - dx * s + (int64_t{kSize} << 15)) >> 16);
                    if (uint16_t p = SkipDrawHandler::GetPixel(&f.item, u, v)) f.target[static_cast<size_t>(y) * W + x] = p;
                }
        }
        benchmark::DoNotOptimize(f.target.data());
    }
}
BENCHMARK(BM_RotatedEffectsSearchingRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
