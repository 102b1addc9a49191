// Mobiles on screen, on the demo install's figure and clothes over an 800 x 600 view: a full repaint
// of grass with 50 humans of 8 worn layers each, picking (GetItemAtScreenLoc) per mouse move over
// that scene, the drawing of 10 seated humans per frame, and the foliage recompute of the roof update
// with 300 foliage objects before the player. Each reports microseconds and its ratio to a plain
// memcpy of the frame ("x_memcpy").
//
//   cmake --build build --target bench_mobiles && build/bench/bench_mobiles
#include "base/report.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "datagen/demo.h"
#include "datagen/demo_art.h"
#include "datagen/demo_mobiles.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/landtile.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"

#include "demo_island.h"
#include "frame_timing.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

namespace dm = datagen::demomobiles;
using Clock = std::chrono::steady_clock;

constexpr int W = 800;
constexpr int H = 600;
constexpr int kX = 1500, kY = 1500;

double memcpyMicros()
{
    static double best = benchtiming::memcpyMicros(static_cast<size_t>(W) * H);
    return best;
}

// The demo install, the managers on it, a back buffer and the player at (kX, kY); once.
void setUpWorld()
{
    static bool done = false;
    if (done) return;
    done = true;
    const std::string& dir = benchisland::demoInstall("mobiles");
    ZQReport::start();
    FileManager::useInstallFolder(dir);
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    CObjectManager::startup();
    HueManager::startup();
    SkipDrawHandler::startup();
    GraphicManager::setGameplayWindowPixelWidthAndHeight(W, H);
    screenSurfaces().width = W;
    screenSurfaces().height = H;
    CreateBackBuffer();
    DrawManager::startup();
    DrawMapThingie::Clear();
    DrawMapThingie::Recentre(kX, kY);
    DrawManager::CentreOn(kX, kY, 0);
    CObjectManager::player = new CPlayerMobile(1, dm::kHumanBody, 0);
    CObjectManager::player->standing = 1;
    CObjectManager::player->AddToWorld(kX, kY, 0);
}

uint32_t g_serial = 0x40010000;

// Grass under the whole view (the land the scenes stand on).
void layLand()
{
    static bool laid = false;
    if (laid) return;
    laid = true;
    for (int y = kY - 24; y <= kY + 24; ++y)
        for (int x = kX - 24; x <= kX + 24; ++x) NewLandTile(datagen::demoart::kLandGrass, x, y, 0)->AddToDrawList();
}

// Every object but the player and the land goes.
void clearScene() { CObjectManager::DeleteAllButPlayer(); }

CMobile* villager(uint32_t serial, int x, int y, int direction)
{
    auto* m = new CMobile(serial, dm::kHumanBody, 0);
    m->lightByte = static_cast<uint8_t>(direction);
    m->standing = 1;
    m->AddToWorld(x, y, 0);
    return m;
}

// Eight worn layers of the demo's clothes (some animations on a second layer).
void dress(CMobile* m)
{
    const std::pair<int, int> worn[] = {{dm::kTunic, 5},    {dm::kTrousers, 4}, {dm::kHair, 11}, {dm::kCloak, 20},
                                        {dm::kBoots, 3},    {dm::kTunic, 13},   {dm::kCloak, 17}, {dm::kTrousers, 23}};
    for (auto [graphic, layer] : worn) {
        CDynamicObj* item = NewDynamicObj(g_serial++, graphic, 0);
        item->hue = static_cast<uint16_t>(10 + layer * 40);
        item->SetEquipLayer(m, layer);
    }
    m->AddToDrawList();
}

// 50 dressed humans in a grid around the player.
void fiftyHumans()
{
    for (int i = 0; i < 50; ++i) dress(villager(0x100 + static_cast<uint32_t>(i), kX - 6 + (i % 10) + i / 10, kY - 4 + i / 10 + (i % 3), i % 8));
}

template <class Work>
void timed(benchmark::State& state, double perIteration, Work work)
{
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        work();
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++n;
    }
    const double each = total / static_cast<double>(n) / perIteration;
    state.counters["us_each"] = each;
    state.counters["x_memcpy"] = each / memcpyMicros();
}

void BM_RepaintFiftyDressedHumans(benchmark::State& state)
{
    setUpWorld();
    layLand();
    fiftyHumans();
    timed(state, 1, [] {
        DrawManager::InvalidateAll();
        DrawManager::DrawDirtyRects();
    });
    clearScene();
}
BENCHMARK(BM_RepaintFiftyDressedHumans)->Unit(benchmark::kMicrosecond);

void BM_PickPerMouseMove(benchmark::State& state)
{
    setUpWorld();
    layLand();
    fiftyHumans();
    constexpr int kMoves = 400;
    int at = 0;
    timed(state, kMoves, [&] {
        for (int i = 0; i < kMoves; ++i, ++at) {
            int x = (at * 37) % W, y = (at * 53) % H;
            benchmark::DoNotOptimize(DrawMapThingie::GetItemAtScreenLoc(x, y, false));
        }
    });
    clearScene();
}
BENCHMARK(BM_PickPerMouseMove)->Unit(benchmark::kMicrosecond);

void BM_TenSeatedHumansPerFrame(benchmark::State& state)
{
    setUpWorld();
    layLand();
    std::vector<CMobile*> seated;
    for (int i = 0; i < 10; ++i) {
        int x = kX - 5 + i, y = kY - 3 + (i % 2) * 4;
        NewDynamicObj(g_serial++, dm::kChairFacing4, 0)->AddToWorld(x, y, 0);
        CMobile* m = villager(0x200 + static_cast<uint32_t>(i), x, y, 4);
        dress(m);
        seated.push_back(m);
    }
    const Rect view{0, 0, W, H};
    SkipDrawHandler::SetTarget(screenSurfaces().backBuffer, W);
    timed(state, 1, [&] {
        for (CMobile* m : seated) m->DrawClip(view);
    });
    SkipDrawHandler::SetTarget(nullptr, 0);
    state.counters["seated"] = static_cast<double>(std::count_if(seated.begin(), seated.end(), [](CMobile* m) { return m->IsSeated(); }));
    clearScene();
}
BENCHMARK(BM_TenSeatedHumansPerFrame)->Unit(benchmark::kMicrosecond);

void BM_FoliageRecomputeThreeHundred(benchmark::State& state)
{
    setUpWorld();
    layLand();
    // Tree parts of one graphic range in front of the player, raised so that they cover it.
    for (int g = 3397; g <= 3404; ++g) itemTileForWrite(g).flags |= TileFlag::Foliage;
    for (int i = 0; i < 300; ++i) {
        CDynamicObj* o = NewDynamicObj(g_serial++, 3397 + i % 8, 0);
        o->AddToWorld(kX + 1 + i % 3, kY + 1 + (i / 3) % 3, 10);
    }
    CPlayerMobile* p = CObjectManager::player;
    if (!p->inList) p->AddToDrawList();
    timed(state, 1, [] { DrawManager::UpdateRoof(); });
    int hiding = 0;
    for (CObj* o = CObjectManager::foliageList.head; o; o = o->foliageLinks.next) hiding += o->foliageCache != 0;
    state.counters["hiding"] = hiding;
    clearScene();
}
BENCHMARK(BM_FoliageRecomputeThreeHundred)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
