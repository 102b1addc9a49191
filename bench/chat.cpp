// Chat text boxes: adding 1,000 and 10,000 lines of talk to a wrapping box 300 x 200 (drawn after
// each line, as the chat pane is) with the demo's UTF-16 fonts. Each added line is measured alone
// and the drawing walks up only as far as the box shows, so the 10,000-line run reports "x_1k", its
// time over the 1,000-line run's in processor time, near 10 (at most 12 when adding stays linear).
#include "chat/chat_frame.h"
#include "chat/chat_text_box.h"
#include "demo_fonts.h"
#include "frame_timing.h"
#include "gump/core/gump_manager.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <string>
#include <vector>

namespace {

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    CGumpManager::startup();
    benchfonts::useDemoFonts("bench_chat");
}

class Window : public ChatFrameGump {
public:
    Window() : ChatFrameGump(0, 0, 320, 240) {}
};

const std::vector<std::u16string>& talk()
{
    static std::vector<std::u16string> lines;
    if (!lines.empty()) return lines;
    const char* words[] = {"Mira:", "the", "market", "opens", "at", "dawn", "and", "the", "ships", "come", "in",
                           "with", "cloth", "spices", "and", "news", "from", "the", "south"};
    unsigned seed = 7;
    for (int i = 0; i < 64; ++i) {
        std::string line;
        const int n = 4 + i % 23;
        for (int w = 0; w < n; ++w) {
            seed = seed * 1103515245u + 12345u;
            line += std::string(words[(seed >> 8) % (sizeof words / sizeof words[0])]) + ' ';
        }
        lines.emplace_back(line.begin(), line.end());
    }
    return lines;
}

// Adds `count` lines to a fresh box that keeps them all.
int addLines(int count)
{
    Window window;
    auto* box = new ChatTextBox(&window, true, false, 20000, 2, 0);
    box->SetRect(4, 4, 300, 200);
    const std::vector<std::u16string>& lines = talk();
    for (int i = 0; i < count; ++i) box->AddLine(lines[static_cast<size_t>(i) % lines.size()].c_str(), 0x7FE0, 0x3DE0, 0, 4, nullptr);
    return box->total;
}

double microsOf(int count)
{
    constexpr int kRounds = 20;
    benchmark::DoNotOptimize(addLines(count));
    const double t0 = benchtiming::cpuMicros();
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(addLines(count));
    return (benchtiming::cpuMicros() - t0) / kRounds;
}

void BM_AddLines(benchmark::State& state)
{
    setUp();
    const int count = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const double t0 = benchtiming::cpuMicros();
        benchmark::DoNotOptimize(addLines(count));
        total += benchtiming::cpuMicros() - t0;
    }
    if (count > 1000) state.counters["x_1k"] = total / static_cast<double>(state.iterations()) / microsOf(1000);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
