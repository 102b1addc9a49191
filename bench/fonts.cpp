// Text: a screenful of journal text (24 entries of a sentence or two, wrapped at 380 pixels into an
// 800 x 600 back buffer) drawn and measured with a bitmap font (font 9 of the demo's "fonts.mul",
// hued and plain) and with UTF-16 font 0 of the demo, and the wrapping alone. Each reports the time
// per wrapped line ("per_line").
#include "demo_fonts.h"
#include "datagen/font_writer.h"
#include "gfx/font_manager.h"
#include "gfx/unicode_font.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The drawing, wrap-only and line-counting code share kWrap, and the bitmap side also shares
// kFont, so "per_line" divides by the line count of the same layout that was timed.
constexpr int W = 800, H = 600, kWrap = 380, kFont = 9;
const Rect kClip{0, 0, W, H};

// Builds the entries on the first call and keeps them. The fixed seed gives the same text in every
// run, so timings stay comparable.
const std::vector<std::string>& journal()
{
    static const std::vector<std::string> lines = [] {
        const char* words[] = {"the", "guard", "says:", "halt!", "who", "goes", "there?", "you", "see", "a",
                               "wandering", "merchant", "selling", "fine", "cloth", "and", "spices", "from",
                               "the", "southern", "isles,", "Orvane's", "harbour", "bells", "ring"};
        std::vector<std::string> out;
        unsigned seed = 7;
        for (int entry = 0; entry < 24; ++entry) {
            std::string s;
            // An entry has 8 to 21 words, the count taken from the generator's current state: the
            // first entry sees seed 7 and gets 8 + 7 = 15.
            int n = 8 + static_cast<int>(seed % 14);
            for (int w = 0; w < n; ++w) {
                seed = seed * 1103515245u + 12345u;
                if (!s.empty()) s += ' ';
                // The shift skips the generator's lowest bits, which repeat with short periods.
                s += words[(seed >> 8) % (sizeof words / sizeof words[0])];
            }
            out.push_back(s);
        }
        return out;
    }();
    return lines;
}

const std::vector<std::u16string>& journal16()
{
    static const std::vector<std::u16string> lines = [] {
        std::vector<std::u16string> out;
        // Each char widens to one UTF-16 unit, which is correct only while the words stay plain
        // ASCII.
        for (const std::string& s : journal()) out.emplace_back(s.begin(), s.end());
        return out;
    }();
    return lines;
}

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    const datagen::DemoFonts* fonts = benchfonts::useDemoFonts("bench_fonts");
    if (!fonts) return;
    // Static, so the bytes stay valid for the rest of the process whether or not the font manager
    // keeps pointers into them.
    static std::vector<uint8_t> bitmap = datagen::encodeFontsFile(fonts->bitmapFonts);
    FontManager::LoadFontsFromBytes(bitmap.data(), bitmap.size());
    // The Unicode calls below take no font number, so they depend on this selection.
    UnicodeSetFont(0);
}

// Derives the line count from heights: an entry 54 pixels high with "Ag" 18 high counts as 3
// lines. A zero height for "Ag" adds nothing instead of dividing by zero.
int bitmapLines()
{
    int lines = 0;
    for (const std::string& s : journal()) {
        int h = 0, w = 0, b = 0;
        FontManager::CalcInfoWrap(kFont, s.c_str(), kWrap, &w, &h, &b, 0);
        int one = 0;
        FontManager::GetStringExtent(kFont, "Ag", &w, &one, &b);
        lines += one ? h / one : 0;
    }
    return lines;
}

int unicodeLines()
{
    int lines = 0;
    for (const std::u16string& s : journal16()) {
        int w = 0, h = 0;
        UnicodeCalcInfo(s.c_str(), kWrap, &w, &h, nullptr);
        lines += h / kUnicodeLineHeight;
    }
    return lines;
}

void perLine(benchmark::State& state, int lines)
{
    // The flags multiply the count by the iterations, divide by the time and invert the result,
    // giving seconds per line: 60 lines over 1,000 iterations in 0.6 s come to 10 microseconds.
    state.counters["per_line"] =
        benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BitmapDrawWrapped(benchmark::State& state)
{
    setUp();
    std::vector<uint16_t> frame(static_cast<size_t>(W) * H, 0);
    TextTarget target(frame.data(), W, H);
    int hue = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The returned value advances y without limit, and the modulo brings each entry's top back
        // into rows 0 to 559: y = 575 draws at 15.
        int y = 4;
        for (const std::string& s : journal())
            y += FontManager::DrawstringBuf(10, y % (H - 40), kFont, hue, s.c_str(), kWrap, target, kClip, 0, 0, false);
        benchmark::DoNotOptimize(frame.data());
    }
    // Counted after the timed loop, so this extra measuring stays out of the result.
    perLine(state, bitmapLines());
}
BENCHMARK(BM_BitmapDrawWrapped)->Arg(0)->Arg(38);

void BM_BitmapWrapOnly(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        int total = 0;
        for (const std::string& s : journal()) {
            int w = 0, h = 0, b = 0;
            FontManager::CalcInfoWrap(kFont, s.c_str(), kWrap, &w, &h, &b, 0);
            total += h;
        }
        // Using the summed heights keeps the compiler from dropping the measuring as dead work.
        benchmark::DoNotOptimize(total);
    }
    perLine(state, bitmapLines());
}
BENCHMARK(BM_BitmapWrapOnly);

void BM_UnicodeDrawWrapped(benchmark::State& state)
{
    setUp();
    std::vector<uint16_t> frame(static_cast<size_t>(W) * H, 0);
    TextTarget target(frame.data(), W, H);
    for (auto _ : state) {
        int y = 4;
        for (const std::u16string& s : journal16()) {
            int w = 0, h = 0;
            // The height is needed to advance y, so the time of this benchmark includes a separate
            // measuring pass as well as the drawing.
            UnicodeCalcInfo(s.c_str(), kWrap, &w, &h, nullptr);
            UnicodeDrawTextWrapped(target, kWrap, s.c_str(), 10, y % (H - 60), 0x7FFF, kClip, false);
            y += h;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    perLine(state, unicodeLines());
}
BENCHMARK(BM_UnicodeDrawWrapped);

void BM_UnicodeWrapOnly(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        int total = 0;
        for (const std::u16string& s : journal16()) {
            int w = 0, h = 0;
            UnicodeCalcInfo(s.c_str(), kWrap, &w, &h, nullptr);
            total += h;
        }
        benchmark::DoNotOptimize(total);
    }
    perLine(state, unicodeLines());
}
BENCHMARK(BM_UnicodeWrapOnly);

}  // namespace

BENCHMARK_MAIN();
