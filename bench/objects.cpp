// The world model under load, on the generated demo island at 800 x 600: a burst of 10,000 item
// messages (5,000 0x1A into the world, 5,000 0x25 into a chest) against a world without server
// objects, through the receive path and the handlers; the whole world frame with 2,000 and with
// 20,000 items in the world list around the player; and the placement preview's part of a frame
// (the demo hall placed and deleted again) among 8,000 items, the mouse resting on one tile and
// moving to a new tile every frame.
//
//   cmake --build build --target bench_objects && build/bench/bench_objects
#include "data/cdhdcache.h"
#include "datagen/demo.h"
#include "datagen/demo_world.h"
#include "gfx/graphic_manager.h"
#include "messages/message_handlers.h"
#include "net/message_catalogue.h"
#include "net/receive_path.h"
#include "shard/world_messages.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/player.h"
#include "world/scene/placement_preview.h"
#include "world/scene/world_script.h"

#include "support/world_managers.h"

#include "demo_island.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace w = datagen::demoworld;
constexpr int W = 800, H = 600;

void startIsland()
{
    static bool started = [] {
        benchisland::start("objects");
        InstallMessageHandlers();
        return true;
    }();
    (void)started;
}

// Items of the bench's own, spread over the 37 x 37 tiles around the player, kept at `count`.
std::vector<CDynamicObj*>& items()
{
    static std::vector<CDynamicObj*> all;
    return all;
}

void keepItems(size_t count)
{
    std::vector<CDynamicObj*>& all = items();
    while (all.size() > count) {
        all.back()->Release();
        all.pop_back();
    }
    while (all.size() < count) {
        const uint32_t i = static_cast<uint32_t>(all.size());
        CDynamicObj* o = NewDynamicObj(0x40400000 + i, (i & 1) ? w::kChest : w::kCoins, 0);
        if (!o) std::abort();
        o->AddToWorld(w::kStandX - 18 + static_cast<int>(i * 7 % 37), w::kStandY - 18 + static_cast<int>(i * 13 % 37), 0);
        all.push_back(o);
    }
}

void feed(const shard::Bytes& wire)
{
    class Sink : public PacketSink {
    public:
        void OnPacket(const PacketView& m) override { dispatchToHandler(m); }
    } sink;
    ReceivePath path;
    size_t at = 0;
    while (at < wire.size()) {
        const uint32_t taken = path.feed(wire.data() + at, static_cast<uint32_t>(wire.size() - at));
        path.ProcessInput(false, sink);
        if (taken == 0 && path.receivedCount() != 0) std::abort();  // the path holds what it cannot frame
        at += taken;
    }
}

void BM_MessageBurst10000(benchmark::State& state)
{
    startIsland();
    keepItems(0);
    constexpr uint32_t kChestSerial = 0x40300000, kWorldFirst = 0x40100000, kHeldFirst = 0x40200000;
    constexpr int kEach = 5000;
    shard::Bytes wire;
    auto add = [&](const shard::Bytes& m) { wire.insert(wire.end(), m.begin(), m.end()); };
    for (int i = 0; i < kEach; ++i) {
        shard::WorldItem item;
        item.serial = kWorldFirst + static_cast<uint32_t>(i);
        item.graphic = (i & 1) ? w::kChest : w::kCoins;
        item.x = static_cast<uint16_t>(w::kStandX - 16 + i * 7 % 33);
        item.y = static_cast<uint16_t>(w::kStandY - 16 + i * 13 % 33);
        add(shard::worldItem(item));
        shard::ContainedItem held;
        held.serial = kHeldFirst + static_cast<uint32_t>(i);
        held.graphic = w::kCoins;
        held.x = static_cast<uint16_t>(i % 100);
        held.y = static_cast<uint16_t>(i % 80);
        held.container = kChestSerial;
        add(shard::containerItem(held));
    }
    shard::WorldItem chest;
    chest.serial = kChestSerial;
    chest.graphic = w::kChest;
    chest.x = w::kStandX + 1;
    chest.y = w::kStandY;
    const shard::Bytes chestMessage = shard::worldItem(chest);
    const int before = CObjectManager::dynamicList.count();  // the player and the demo's own objects
    for (auto _ : state) {
        state.PauseTiming();
        feed(chestMessage);
        state.ResumeTiming();
        feed(wire);
        state.PauseTiming();
        if (CObjectManager::dynamicList.count() != before + 1 + 2 * kEach) std::abort();  // the chest and the burst
        CObjectManager::FindObject(kChestSerial)->Release();
        for (int i = 0; i < kEach; ++i)
            if (CDynamicObj* o = CObjectManager::FindObject(kWorldFirst + static_cast<uint32_t>(i))) o->Release();
        state.ResumeTiming();
    }
    state.counters["messages"] = 2 * kEach;
}
BENCHMARK(BM_MessageBurst10000)->Unit(benchmark::kMillisecond);

// The whole frame: the world pass and the light pass over the view, the land drawn before.
void BM_WorldFrame(benchmark::State& state)
{
    startIsland();
    keepItems(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        DrawManager::InvalidateAll();
        DrawManager::DrawDirtyRects();
    }
    state.counters["objects"] = static_cast<double>(CObjectManager::worldList.count());
}
BENCHMARK(BM_WorldFrame)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The preview's part of a frame: placed at the tile under the mouse, then deleted, as the frame's
// world pass does around its drawing. Argument 0: the mouse rests; 1: a new tile every frame.
void BM_PreviewFrame8000(benchmark::State& state)
{
    startIsland();
    keepItems(8000);
    PlacementPreview& preview = PlacementPreview::instance();
    if (!preview.LoadMulti(w::kHall, 0, 0, 0)) std::abort();
    int frame = 0;
    for (auto _ : state) {
        const int step = state.range(0) ? (frame++ & 1) : 0;
        preview.PlaceAt(w::kStandX + 2 + step, w::kStandY + 6);
        PlacementPreview::DeleteObjects();
    }
    state.counters["pieces"] = static_cast<double>(preview.entries().size());
    state.counters["objects"] = static_cast<double>(CObjectManager::worldList.count());
    preview.Clear();
}
BENCHMARK(BM_PreviewFrame8000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
