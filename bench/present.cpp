// Presenting a full 800 x 600 frame: the two pixel copies alone, and PresentFrame on the headless
// backend and on SDL's dummy video driver, windowed (5-5-5 to the surface) and full screen (5-5-5
// converted to 5-6-5). Each reports microseconds per frame and its ratio to a plain memcpy of the
// frame ("x_memcpy").
#include "config/config.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/system.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include "frame_timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace benchframe;

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint16_t> a = pattern(), b(N);
    timed(state, [&] {
        std::memcpy(b.data(), a.data(), N * sizeof(uint16_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_Memcpy);

// The ring copy of the full-screen path from an offset in the middle of the ring, onto a surface
// whose rows are wider than the screen's.
template <bool convert>
void BM_CopyRing(benchmark::State& state)
{
    std::vector<uint16_t> ring = pattern();
    const int pitch = W + 32;
    std::vector<uint16_t> surface(static_cast<size_t>(pitch) * H);
    const int d = N / 3 + 17;
    timed(state, [&] {
        if (convert) {
            CopyPixels565(surface.data(), ring.data(), 0, d, pitch, N - d, W);
            CopyPixels565(surface.data(), ring.data(), N - d, 0, pitch, d, W);
        } else {
            CopyPixels(surface.data(), ring.data(), 0, d, pitch, N - d, W);
            CopyPixels(surface.data(), ring.data(), N - d, 0, pitch, d, W);
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_CopyRing<false>)->Name("BM_CopyPixels");
BENCHMARK(BM_CopyRing<true>)->Name("BM_CopyPixels565");

// The client's main window at 800 x 600 on a backend, windowed or full screen.
class Client {
public:
    Client(platform::BackendKind backend, bool fullScreen)
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        platform::InitOptions opts;
        opts.backend = backend;
        opts.headlessDesktop = {1024, 768, 32};
        m_ok = platform::init(opts, nullptr);
        if (!m_ok) return;
        WindowHooks& h = windowHooks();
        h.gameplaySize = [](int& w, int& hh) {
            w = W;
            hh = H;
        };
        h.isInGame = [] { return true; };
        ClientConfig& s = config();
        s.AllowWindowResize = false;
        s.CursorTimer = false;
        s.PageFlip = false;  // vsync would measure the screen's refresh, not the copy
        s.GamePlayWindowSize = "800x600";
        m_ok = CreateMainWindow();
        pump();
        if (m_ok && fullScreen) SetFullScreen();
        pump();
        ScreenSurfaces& surfaces = screenSurfaces();
        m_ok = m_ok && surfaces.backBuffer && surfaces.backBufferWidth == W && surfaces.backBufferHeight == H;
        if (m_ok) {
            std::vector<uint16_t> p = pattern();
            std::copy(p.begin(), p.end(), surfaces.backBuffer);
            windowHooks().ringScrollOffset = [] { return N / 3 + 17; };
        }
    }
    ~Client()
    {
        if (mainWindowState().fullScreen) SetWindowedMode();
        platform::shutdown();
    }
    bool ok() const { return m_ok; }

private:
    static void pump()
    {
        platform::Event e;
        while (platform::pollEvent(e))
            if (e.kind != platform::EventKind::Quit) MainWindowProc(e);
    }
    bool m_ok = false;
};

void presentOn(benchmark::State& state, platform::BackendKind backend, bool fullScreen)
{
    Client client(backend, fullScreen);
    if (!client.ok()) {
        state.SkipWithError("no 800 x 600 window");
        return;
    }
    timed(state, [] { PresentFrame(); });
}

void BM_PresentHeadlessWindowed(benchmark::State& s) { presentOn(s, platform::BackendKind::Headless, false); }
void BM_PresentHeadlessFullScreen565(benchmark::State& s) { presentOn(s, platform::BackendKind::Headless, true); }
void BM_PresentDummyWindowed(benchmark::State& s) { presentOn(s, platform::BackendKind::Sdl, false); }
void BM_PresentDummyFullScreen565(benchmark::State& s) { presentOn(s, platform::BackendKind::Sdl, true); }
BENCHMARK(BM_PresentHeadlessWindowed);
BENCHMARK(BM_PresentHeadlessFullScreen565);
BENCHMARK(BM_PresentDummyWindowed);
BENCHMARK(BM_PresentDummyFullScreen565);

}  // namespace

BENCHMARK_MAIN();
