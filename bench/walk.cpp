// Walking's hot paths: a pathfinding search that expands its 500 nodes in an open field and in a
// maze (it runs once per click or server request), and the per-update walk animation of a player
// that keeps walking (every frame step runs it), with the allocations it makes per update, which
// must be none.
//
//   cmake --build build --target bench_walk && build/bench/bench_walk
#include "../testkit/support/flat_world.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"
#include "world/move/pathfind.h"
#include "world/move/standing.h"
#include "world/move/walk.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

// Every allocation of the process is counted, so that the walk update can show it makes none. The
// replacements pair malloc with free, which gcc cannot see through once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kX = 1000, kY = 1000;
constexpr int kWall = 1100;

// The flat world of the test kit around (kX, kY), with walls to build mazes of.
void setUpWorld()
{
    static bool done = false;
    if (done) return;
    done = true;
    testkit::standInFlatWorld(kX, kY);
    itemTileForWrite(kWall).flags = TileFlag::Blocks;
    itemTileForWrite(kWall).height = 20;
}

void removeWalls()
{
    for (CObj* o = CObjectManager::worldList.head; o;) {
        CObj* next = o->worldLinks.next;
        if (!o->IsDynamic()) o->Release();
        o = next;
    }
}
void wall(int x, int y) { NewStaticObj(kWall)->AddToWorld(x, y, 0); }

// The goal is walled in, so every search expands its whole limit.
void walledGoal(int gx, int gy)
{
    for (int d = 0; d < 8; ++d) wall(gx + Walk::kTileVectors[d][0], gy + Walk::kTileVectors[d][1]);
}

void search(benchmark::State& state, int gx, int gy)
{
    for (auto _ : state) {
        PathNode* goal = PathManager::FindPath(kX, kY, 0, gx, gy, 0, PathManager::kClickNodes, 0);
        benchmark::DoNotOptimize(goal);
    }
    state.counters["nodes"] = PathManager::expandedCount();
    PathManager::ReleaseNodes();
}

void BM_PathOpenField500(benchmark::State& state)
{
    setUpWorld();
    walledGoal(kX + 12, kY + 5);
    search(state, kX + 12, kY + 5);
    removeWalls();
}
BENCHMARK(BM_PathOpenField500)->Unit(benchmark::kMillisecond);

void BM_PathMaze500(benchmark::State& state)
{
    setUpWorld();
    // Walls every other column with one gap, the gaps alternating at the top and the bottom: the
    // way east zigzags the whole height of the maze.
    for (int c = 0; c < 8; ++c) {
        int x = kX + 1 + 2 * c, gap = c % 2 ? kY - 7 : kY + 7;
        for (int y = kY - 7; y <= kY + 7; ++y)
            if (y != gap) wall(x, y);
    }
    walledGoal(kX + 17, kY);
    search(state, kX + 17, kY);
    removeWalls();
}
BENCHMARK(BM_PathMaze500)->Unit(benchmark::kMillisecond);

void BM_WalkUpdate(benchmark::State& state)
{
    setUpWorld();
    Walk::State& s = Walk::state();
    int direction = 3;  // east, then west at the end of the run
    long allocations = 0, updates = 0;
    int steps = 0;
    for (auto _ : state) {
        if (s.queued == 0) {
            state.PauseTiming();
            if (++steps % 8 == 0) direction = direction == 3 ? 7 : 3;
            Walk::SendStep(direction, 0, true);
            Walk::OnStepAck(s.queue[s.queued - 1].sequence);
            state.ResumeTiming();
        }
        long before = g_allocations.load(std::memory_order_relaxed);
        Walk::Update();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++updates;
    }
    state.counters["allocs_per_update"] = updates ? static_cast<double>(allocations) / updates : 0;
}
BENCHMARK(BM_WalkUpdate);

}  // namespace

BENCHMARK_MAIN();
