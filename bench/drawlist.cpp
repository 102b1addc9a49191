// The draw list's hot paths: re-filing a moving mobile in a full ring (every step and animation
// frame does it), one step of recentring with the new column refilled (every player step), and one
// animation update of 500 animated objects.
//
//   cmake --build build --target bench_drawlist && build/bench/bench_drawlist
#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/landtile.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"

#include <benchmark/benchmark.h>

namespace {

// One land tile and two items per cell (items, not map statics, so that the purge takes them along
// with the land: the statics leave with their map block, which is not the draw list's work).
uint32_t g_serial = 0x40000001;
void fillCell(int x, int y)
{
    NewLandTile(3, x, y, 0)->AddToDrawList();
    NewDynamicObj(g_serial++, 500, 0)->AddToWorld(x, y, 0);
    NewDynamicObj(g_serial++, 501, 0)->AddToWorld(x, y, 5);
}

void setUpTables()
{
    static bool done = false;
    if (done) return;
    done = true;
    allocateTileData();
    itemTileForWrite(500).height = 4;
    itemTileForWrite(501).flags = TileFlag::Background;
    itemTileForWrite(600).flags = TileFlag::Animated;
    AnimDataRecord& r = animDataRecordForWrite(600);
    r.frameCount = 4;
    r.interval = 1;
}

// The window around (cx, cy) filled: 4,096 cells of three items.
void fillWindow(int cx, int cy)
{
    DrawMapThingie::Clear();
    DrawMapThingie::Recentre(cx, cy);
    for (int y = cy - 32; y < cy + 32; ++y)
        for (int x = cx - 32; x < cx + 32; ++x) fillCell(x, y);
}

void emptyWorld()
{
    while (CObj* o = CObjectManager::worldList.head) o->Release();
    DrawMapThingie::PurgeAll();
}

void BM_RefileMobile(benchmark::State& state)
{
    setUpTables();
    fillWindow(1000, 1000);
    auto* m = new CMobile(5, 400, 0);
    m->AddToWorld(1000, 1000, 0);
    int step = 0;
    for (auto _ : state) {
        m->RemoveFromDrawList();
        m->locX = static_cast<int16_t>(990 + (step & 15));
        m->AddToDrawList();
        ++step;
    }
    delete m;
    emptyWorld();
}
BENCHMARK(BM_RefileMobile);

void BM_RecentreOneStep(benchmark::State& state)
{
    setUpTables();
    fillWindow(1000, 1000);
    int cx = 1000;
    for (auto _ : state) {
        ++cx;
        DrawMapThingie::Recentre(cx, 1000);
        for (int y = 1000 - 32; y < 1000 + 32; ++y) fillCell(cx + 31, y);
    }
    emptyWorld();
}
BENCHMARK(BM_RecentreOneStep);

void BM_AnimatedUpdate(benchmark::State& state)
{
    setUpTables();
    DrawMapThingie::Clear();
    for (int i = 0; i < 500; ++i) NewStaticObj(600)->AddToWorld(1000 + i % 25, 1000 + i / 25, 0);
    for (auto _ : state) animCrap::Update();
    emptyWorld();
}
BENCHMARK(BM_AnimatedUpdate);

}  // namespace

BENCHMARK_MAIN();
