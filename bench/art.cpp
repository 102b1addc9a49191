// Drawing static art: 300 run-length sprites of the sizes the world shows (items, walls, trees,
// large trees) into an 800 x 600 back buffer with the client's blitter, plain (keyed copy), hued and
// clipped, against SDL2's run-length colour-key blit (SDL_SetColorKey with SDL_RLEACCEL, then
// SDL_BlitSurface) of the same pictures at the same places. Each of ours reports microseconds per
// frame and "ratio_to_sdl": its time over SDL's for the same frame (below 1: faster than SDL).
#include "datagen/art_writer.h"
#include "gfx/skip_draw_handler.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int W = 800;
constexpr int H = 600;
constexpr int kSprites = 300;
const Rect kClip{100, 80, 700, 520};

using Clock = std::chrono::steady_clock;
using datagen::rgb555;

uint32_t g_seed = 12345;
int rnd(int n)
{
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<int>((g_seed >> 8) % static_cast<uint32_t>(n));
}

// A sprite of one of four kinds, with transparent gaps as real art has.
datagen::Picture sprite(int i)
{
    int kind = i % 10;
    if (kind < 4) {  // an item: a box with a rounded lid
        datagen::Picture p(20 + rnd(20), 16 + rnd(16));
        p.fillRect(1, p.height / 3, p.width - 2, p.height - p.height / 3, rgb555(14 + rnd(8), 8, 3));
        p.fillEllipse(p.width / 2, p.height / 3, p.width / 2 - 1, p.height / 3, rgb555(20, 16, 16));
        return p;
    }
    if (kind < 7) {  // a wall: two isometric faces
        datagen::Picture p(44, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 22; ++x)
                if (y >= 11 - x / 2 && y <= 63 - x / 2) {
                    p.set(x, y, rgb555(18, 18, 18 + (y & 3)));
                    p.set(43 - x, y, rgb555(12, 12, 12 + (x & 3)));
                }
        return p;
    }
    int w = kind < 9 ? 44 + rnd(30) : 88 + rnd(20), h = kind < 9 ? 80 + rnd(20) : 120 + rnd(10);
    datagen::Picture p(w, h);  // a tree: a trunk and a crown of leaves with holes
    p.fillRect(w / 2 - 3, h / 2, 7, h / 2, rgb555(9, 5, 2));
    p.fillEllipse(w / 2, h / 3, w / 2 - 1, h / 3, rgb555(3, 16, 4));
    for (int k = 0; k < w * h / 60; ++k) p.set(rnd(w), rnd(h * 2 / 3), 0);
    return p;
}

struct Sprite {
    std::vector<uint8_t> bytes;
    ArtItem item;
    SDL_Surface* surface = nullptr;
    int x = 0, y = 0;    // inside the buffer
    int cx = 0, cy = 0;  // anywhere around the clip rectangle
    std::vector<uint16_t> pixels;
};

struct Scene {
    std::vector<Sprite> sprites;
    std::vector<uint16_t> buffer;
    SDL_Surface* target = nullptr;

    Scene() : sprites(kSprites), buffer(static_cast<size_t>(W) * H, 0)
    {
        for (int i = 0; i < kSprites; ++i) {
            Sprite& s = sprites[static_cast<size_t>(i)];
            datagen::Picture p = sprite(i);
            s.bytes = datagen::encodeStaticArt(p);
            if (!s.item.check(0x4000 + i, s.bytes.data(), static_cast<int32_t>(s.bytes.size()), 0)) std::abort();
            s.pixels = p.pixels;
            s.surface = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), p.width, p.height, 16, p.width * 2,
                                                           SDL_PIXELFORMAT_RGB555);
            SDL_SetColorKey(s.surface, SDL_TRUE | SDL_RLEACCEL, 0);
            s.x = rnd(W - p.width);
            s.y = rnd(H - p.height);
            s.cx = kClip.left - p.width / 2 + rnd(kClip.right - kClip.left);
            s.cy = kClip.top - p.height / 2 + rnd(kClip.bottom - kClip.top);
        }
        target = SDL_CreateRGBSurfaceWithFormatFrom(buffer.data(), W, H, 16, W * 2, SDL_PIXELFORMAT_RGB555);
        SkipDrawHandler::SetTarget(buffer.data(), W);
        sdlFrame(false);  // SDL encodes its runs at the first blit
    }

    void ourFrame(SpanCallback span, bool clipped)
    {
        for (Sprite& s : sprites) {
            if (clipped)
                SkipDrawHandler::DrawClipped(span, &s.item, kClip, s.cx, s.cy);
            else
                SkipDrawHandler::Draw(span, &s.item, s.x, s.y);
        }
        benchmark::ClobberMemory();
    }
    void sdlFrame(bool clipped)
    {
        SDL_Rect clip{kClip.left, kClip.top, kClip.right - kClip.left, kClip.bottom - kClip.top};
        SDL_SetClipRect(target, clipped ? &clip : nullptr);
        for (Sprite& s : sprites) {
            SDL_Rect at{clipped ? s.cx : s.x, clipped ? s.cy : s.y, 0, 0};
            SDL_BlitSurface(s.surface, nullptr, target, &at);
        }
        benchmark::ClobberMemory();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

template <class Frame>
double micros(Frame frame)
{
    auto t0 = Clock::now();
    frame();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void compare(benchmark::State& state, SpanCallback span, bool clipped)
{
    Scene& sc = scene();
    SetSpanHue(20);
    for (auto _ : state) sc.ourFrame(span, clipped);
    // The best of many frames of each, taken in turns so that both see the same machine.
    double ours = 1e18, sdl = 1e18;
    for (int r = 0; r < 300; ++r) {
        ours = std::min(ours, micros([&] { sc.ourFrame(span, clipped); }));
        sdl = std::min(sdl, micros([&] { sc.sdlFrame(clipped); }));
    }
    state.counters["us_per_frame"] = ours;
    state.counters["sdl_us_per_frame"] = sdl;
    state.counters["ratio_to_sdl"] = ours / sdl;
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_ArtPlain(benchmark::State& state) { compare(state, CopySpan, false); }
void BM_ArtHued(benchmark::State& state) { compare(state, HueKeyedSpan, false); }
void BM_ArtClipped(benchmark::State& state) { compare(state, CopySpan, true); }
void BM_ArtHuedClipped(benchmark::State& state) { compare(state, HueKeyedSpan, true); }
void BM_ArtTranslucent(benchmark::State& state) { compare(state, TranslucentKeyedSpan, false); }

void BM_SdlRleBlit(benchmark::State& state)
{
    Scene& sc = scene();
    for (auto _ : state) sc.sdlFrame(state.range(0) != 0);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK(BM_ArtPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtHued)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtClipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtHuedClipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtTranslucent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRleBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
