// The in-game windows' frame cost on the demo island at 800 x 600: a whole frame (the world repainted
// and the gump pass) bare, and with the backpack window open holding 200 items and nothing changing,
// both timed in the same run, in blocks of consecutive frames and in processor time, with their
// ratio ("with_windows_ratio", at most 1.3 by the windows' rule); and the backpack window's redraw
// of all its items with 200 and with 2,000 of them, with their ratio ("growth_ratio", at most 12 for
// ten times the items); a frame with the usual windows open (a backpack of 30 items, the paperdoll,
// the status and skills windows, a book and the chat window, and with argument 1 the options window
// too) against the bare frame in the same way ("with_windows_ratio", at most 1.3; the first frame
// after the windows appear on its own, "first_with_us"); and a line added to the journal while its
// window is open, the line's cost over the bare frame's ("journal_line_per_frame", a small fraction).
//
//   cmake --build build --target bench_windows && build/bench/bench_windows
#include "chat/chat_window.h"
#include "data/cdhdcache.h"
#include "datagen/demo.h"
#include "datagen/demo_world.h"
#include "gfx/graphic_manager.h"
#include "gfx/font_manager.h"
#include "gfx/skill_names.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_gump.h"
#include "gump/text/text_manager.h"
#include "ingame/book_gump.h"
#include "ingame/container_gump.h"
#include "ingame/options_gump.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/skill_gump.h"
#include "ingame/status_gump.h"
#include "language/language.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/player.h"
#include "world/scene/world_script.h"

#include "support/world_managers.h"

#include "demo_island.h"
#include "frame_timing.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace benchframe;
namespace w = datagen::demoworld;

constexpr uint32_t kPack = 0x40007000;
constexpr int kBackpackArt = 60;

// The island with the gump manager, and the fonts, skill names and language texts that the windows
// draw with.
void startIsland()
{
    static const bool started = [] {
        benchisland::start("windows", true);
        FontManager::startup();
        LanguageManager::startup();
        LoadSkillNames();
        return true;
    }();
    (void)started;
}

// A backpack worn by nobody, holding `count` coin piles and lamps spread over its item area.
CContainerObj* backpackOf(int count)
{
    if (CDynamicObj* old = CObjectManager::FindObject(kPack)) old->Release();
    auto* pack = new CContainerObj(kPack, w::kChest, 0, true);
    pack->AddToWorld(w::kStandX, w::kStandY + 1, 0);
    for (int i = 0; i < count; ++i) {
        const int graphic = i % 2 ? w::kCoins : w::kLamp;
        CObjectManager::CreateInContainer(kPack + 1 + static_cast<uint32_t>(i), graphic, 0, 1 + i % 7, 44 + (i * 37) % 120,
                                          65 + (i * 53) % 80, kPack, static_cast<uint16_t>(i % 5 ? 0 : 0x21));
    }
    return pack;
}

// One frame in processor time: the whole view repainted (the world changing everywhere, under the
// windows too), then the gump pass with its present.
double frameMicros()
{
    const double t0 = benchtiming::cpuMicros();
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();
    CGumpManager::DrawAllGumps(Rect{0, 0, W, H}, true);
    benchmark::ClobberMemory();
    return benchtiming::cpuMicros() - t0;
}

// A player keeps the windows open frame after frame while the world changes under them, so the
// windows' cost is that of the frames after the first: each iteration times a block of
// consecutive bare frames and then a block of consecutive frames with the windows shown, so that
// both blocks see the same machine. The first frame of each block (the one right after the windows
// were hidden or shown) is left out of both means; the first frame with the windows shown is
// reported on its own ("first_with_us").
constexpr int kBlock = 8;

template <class Show>
void compareFrames(benchmark::State& state, Show show)
{
    double bare = 0, with = 0, first = 0;
    int64_t n = 0;
    for (auto _ : state) {
        show(false);
        frameMicros();
        for (int i = 1; i < kBlock; ++i) bare += frameMicros();
        show(true);
        first += frameMicros();
        for (int i = 1; i < kBlock; ++i) with += frameMicros();
        ++n;
    }
    const double frames = static_cast<double>(n) * (kBlock - 1);
    state.counters["bare_us"] = bare / frames;
    state.counters["with_us"] = with / frames;
    state.counters["first_with_us"] = first / static_cast<double>(n);
    state.counters["with_windows_ratio"] = bare > 0 ? with / bare : 0;
}

void BM_FrameWithBackpackOf200(benchmark::State& state)
{
    startIsland();
    CContainerObj* pack = backpackOf(200);
    auto* window = new CContainerGump(40, 40, nullptr, pack, kBackpackArt);
    CGumpManager::AddGump(window);
    compareFrames(state, [&](bool on) { window->visible = on ? 1 : 0; });
    delete window;
    pack->Release();
}

// A full re-render of a backpack's picture with 200 items and with 2,000: the growth should stay near
// the items' ratio (10), not above it. The redraw only marks the picture; asking for it renders.
void BM_BackpackRedrawGrowth(benchmark::State& state)
{
    startIsland();
    CContainerObj* small = backpackOf(200);
    auto* a = new CContainerGump(40, 40, nullptr, small, kBackpackArt);
    CGumpManager::AddGump(a);
    double base = 0, large = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const double t0 = benchtiming::cpuMicros();
        a->RedrawAll();
        benchmark::DoNotOptimize(a->picture());  // the mark renders when the picture is asked for
        benchmark::ClobberMemory();
        base += benchtiming::cpuMicros() - t0;
        ++n;
    }
    delete a;
    CContainerObj* big = backpackOf(2000);
    auto* b = new CContainerGump(40, 40, nullptr, big, kBackpackArt);
    CGumpManager::AddGump(b);
    for (int64_t i = 0; i < n; ++i) {
        const double t0 = benchtiming::cpuMicros();
        b->RedrawAll();
        benchmark::DoNotOptimize(b->picture());
        benchmark::ClobberMemory();
        large += benchtiming::cpuMicros() - t0;
    }
    delete b;
    big->Release();
    state.counters["us_200"] = base / static_cast<double>(n);
    state.counters["us_2000"] = large / static_cast<double>(n);
    state.counters["growth_ratio"] = base > 0 ? large / base : 0;
}

// The windows a player usually keeps open, each where it opens by itself; with `options` the options
// window over them.
std::vector<CGump*> openUsualWindows(bool options)
{
    std::vector<CGump*> windows;
    auto open = [&](CGump* g) {
        CGumpManager::AddGump(g);
        windows.push_back(g);
    };
    CContainerObj* pack = backpackOf(30);
    open(new CContainerGump(40, 300, nullptr, pack, kBackpackArt));
    CPlayerMobile& player = *CObjectManager::player;
    open(new CPaperdollGump(W - 262, 0, player, "Mira the Bold", false));
    open(new CStatusGump(player, false));
    open(new CSkillGump(100, 100));
    auto* book = new CBookGump(300, 250, CBookGump::kBookArt, nullptr, "Of ships", "Mira", 4, true, false);
    for (int page = 1; page <= 4; ++page)
        book->TakePage(page, {"The ships come in", "with cloth, spices", "and news from", "the south."});
    open(book);
    windows.push_back(new ChatGump(0, 380, 400, 220, u"Mira"));  // it links itself
    if (options) open(OptionsGump::Create());
    return windows;
}

void BM_FrameWithUsualWindows(benchmark::State& state)
{
    startIsland();
    std::vector<CGump*> windows = openUsualWindows(state.range(0) != 0);
    compareFrames(state, [&](bool on) {
        for (CGump* g : windows) g->visible = on ? 1 : 0;
    });
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) delete *it;
    if (CDynamicObj* pack = CObjectManager::FindObject(kPack)) pack->Release();
}

// A journal of 100 lines shown in its window; each iteration adds one more line (the oldest goes),
// timed in processor time against a bare frame.
void BM_JournalLineWhileOpen(benchmark::State& state)
{
    startIsland();
    const char* words[] = {"Mira says: the market opens at dawn", "You see: a pile of coins",
                           "The guard says: halt! Who goes there? State thy business in the village or be gone",
                           "You put the lamp into your backpack."};
    for (int i = 0; i < TextManager::kMaxJournal; ++i) TextManager::AddJournalText(words[i % 4], 0x3B2);
    auto* journal = new CTextGump(420, 60);
    CGumpManager::AddGump(journal);
    double line = 0, bare = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const double t0 = benchtiming::cpuMicros();
        TextManager::AddJournalText(words[n % 4], 0x3B2);
        benchmark::ClobberMemory();
        line += benchtiming::cpuMicros() - t0;
        journal->visible = 0;
        bare += frameMicros();
        journal->visible = 1;
        ++n;
    }
    delete journal;
    state.counters["line_us"] = line / static_cast<double>(n);
    state.counters["bare_us"] = bare / static_cast<double>(n);
    state.counters["journal_line_per_frame"] = bare > 0 ? line / bare : 0;
}

BENCHMARK(BM_FrameWithBackpackOf200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithUsualWindows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalLineWhileOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackpackRedrawGrowth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
