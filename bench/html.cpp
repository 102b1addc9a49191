// HTML documents: the parse, the layout (lines broken, every character measured) and the two
// together of a 64 KB and a 640 KB body of paragraphs with bold text and links, laid out 400
// pixels wide with the demo's UTF-16 fonts into a box-sized picture; and a box that only scrolls
// (the kept lines drawn again). The 640 KB runs report "x_64k": their time over the 64 KB body's,
// in processor time, which stays near 10 when parse and layout are linear.
#include "demo_fonts.h"
#include "html/html_document.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 400, kHeight = 300;

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    benchfonts::useDemoFonts("bench_html");
}

// A body of `kb` kilobytes: paragraphs of about 4 KB of words with a bold stretch and a link each
// (well below the run and link limits at 640 KB, so all of it is laid out).
const std::u16string& body(int kb)
{
    static std::u16string bodies[2];
    std::u16string& b = bodies[kb > 64 ? 1 : 0];
    if (!b.empty()) return b;
    const char* words[] = {"the", "harbour", "bells", "ring", "over", "the", "bay", "and", "merchants", "sell",
                           "cloth", "from", "the", "southern", "isles", "while", "guards", "watch"};
    unsigned seed = 11;
    auto word = [&] {
        seed = seed * 1103515245u + 12345u;
        return std::string(words[(seed >> 8) % (sizeof words / sizeof words[0])]);
    };
    std::string text = "<BODY TEXT=BLACK LEFTMARGIN=4 RIGHTMARGIN=4>";
    const size_t target = static_cast<size_t>(kb) * 1024;
    while (text.size() < target) {
        std::string p = "<P>";
        while (p.size() < 1800) p += word() + ' ';
        p += "<B>" + word() + ' ' + word() + "</B> ";
        while (p.size() < 3400) p += word() + ' ';
        p += "<A HREF=\"http://www.orvane.example/" + word() + ".htm\">" + word() + "</A> ";
        while (p.size() < 4000) p += word() + ' ';
        text += p + "</P>";
    }
    text.resize(target);
    b.assign(text.begin(), text.end());
    return b;
}

std::vector<uint16_t>& picture()
{
    static std::vector<uint16_t> p(static_cast<size_t>(kWidth) * kHeight);
    return p;
}

// One parse and one full layout of the body.
int parseAndLayout(const std::u16string& text)
{
    HTMLDocument doc(text.c_str(), 0);
    return doc.Layout(picture().data(), kWidth, kHeight, nullptr, 0, -1, -1, true);
}

// Processor time in microseconds: the ratio is taken from it, so that other work on a shared
// machine does not tilt it.
double cpuMicros() { return 1e6 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The mean processor time of one parse and layout of the body.
double microsOf(const std::u16string& text)
{
    constexpr int kRounds = 100;
    benchmark::DoNotOptimize(parseAndLayout(text));
    double t0 = cpuMicros();
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(parseAndLayout(text));
    return (cpuMicros() - t0) / kRounds;
}

void BM_Parse(benchmark::State& state)
{
    setUp();
    const std::u16string& text = body(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        HTMLDocument doc(text.c_str(), 0);
        benchmark::DoNotOptimize(doc.runCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Parse)->Arg(64)->Arg(640)->Unit(benchmark::kMillisecond);

// The layout alone: a margin that changes every time makes each call break the lines again.
void BM_Layout(benchmark::State& state)
{
    setUp();
    const std::u16string& text = body(static_cast<int>(state.range(0)));
    HTMLDocument doc(text.c_str(), 0);
    int turn = 0;
    for (auto _ : state) {
        doc.leftMargin = 4 + (turn++ & 1);
        benchmark::DoNotOptimize(doc.Layout(picture().data(), kWidth, kHeight, nullptr, 0, -1, -1, true));
    }
    state.counters["measures"] = doc.measureCount();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Layout)->Arg(64)->Arg(640)->Unit(benchmark::kMillisecond);

void BM_ParseAndLayout(benchmark::State& state)
{
    setUp();
    const int kb = static_cast<int>(state.range(0));
    const std::u16string& text = body(kb);
    double total = 0;
    for (auto _ : state) {
        double t0 = cpuMicros();
        benchmark::DoNotOptimize(parseAndLayout(text));
        total += cpuMicros() - t0;
    }
    if (kb > 64) state.counters["x_64k"] = total / static_cast<double>(state.iterations()) / microsOf(body(64));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndLayout)->Arg(64)->Arg(640)->Unit(benchmark::kMillisecond);

// A box that only scrolls: each layout draws the kept lines at another offset.
void BM_ScrollOnly(benchmark::State& state)
{
    setUp();
    const std::u16string& text = body(640);
    HTMLDocument doc(text.c_str(), 0);
    int height = doc.Layout(picture().data(), kWidth, kHeight, nullptr, 0, -1, -1, true);
    int offset = 0;
    for (auto _ : state) {
        offset = (offset + 18 * 37) % std::max(1, height - kHeight);
        benchmark::DoNotOptimize(doc.Layout(picture().data(), kWidth, kHeight, nullptr, offset, -1, -1, true));
    }
    state.counters["measures"] = doc.measureCount();
}
BENCHMARK(BM_ScrollOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
