// Fuzz target for the animation groups of "anim.mul": the input is one group (its palette, frame
// count, offsets and frames), served by the data cache. It is fetched and checked as the client
// fetches it, then every frame it keeps is measured, drawn mirrored and not, clipped on each side,
// through each kind of hue word, as a shadow, and hit-tested over and around its bounds.
#include "data_folder.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/animgroup.h"
#include "world/model/drawmanager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

volatile unsigned g_sink;

constexpr int kSide = 96;
constexpr int kMaxFrames = 16;
constexpr int kRunsHitTested = 24;

// The install folder with a hue table of plain ramps, so that every kind of hue word draws.
const std::string& folder()
{
    static const std::string dir = [] {
        const std::string& d = fuzzdata::installFolder("zq-fuzz-anim-group");
        std::vector<uint8_t> hues(375 * (4 + 8 * 88), 0);
        for (size_t i = 0; i < hues.size(); ++i) hues[i] = static_cast<uint8_t>(i * 7);
        fuzzdata::writeFile(d + "/hues.mul", hues.data(), hues.size());
        HueManager::startup();
        return d;
    }();
    return dir;
}

std::vector<uint16_t>& targetPixels()
{
    static std::vector<uint16_t> pixels(kSide * kSide);
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;  // an empty patch is a removed item: nothing to test
    const std::string& dir = folder();
    const int32_t index = 35020;
    fuzzdata::serveAsPatch(dir, kAnimDataFile, index, 0, data, size);

    const AnimGroup* group = GetAnimGroup(index);
    unsigned sum = 0;
    if (group) {
        std::vector<uint16_t>& t = targetPixels();
        std::fill(t.begin(), t.end(), uint16_t{0x4210});
        SkipDrawHandler::SetTarget(t.data(), kSide);
        DrawManager::scrollX = DrawManager::scrollY = 0;
        const Rect clips[] = {{0, 0, kSide, kSide}, {40, 0, kSide, kSide}, {0, 0, 50, kSide}, {0, 30, kSide, kSide},
                              {0, 0, kSide, 60}};
        const uint16_t hues[] = {0, 5, 0x8005, 0x4005, 0xC005};
        const int32_t frames = std::min(group->frameCount(), kMaxFrames);
        for (int32_t n = 0; n < frames; ++n) {
            AnimFrame f;
            if (!group->frame(n, f)) continue;
            for (int m = 0; m < 2; ++m) {
                const bool mirror = m == 1;
                Rect b = AnimFrameBounds(f, 48, 70, mirror);
                sum += static_cast<unsigned>(b.right - b.left + b.bottom - b.top);
                for (int i = 0; i < 5; ++i) DrawAnimFrame(mirror, hues[i], 48, 70, clips[i], f);
                DrawAnimShadow(mirror, 48, 70, clips[n % 5], f);
                // Points over and around the frame's bounds: columns through its edges and across
                // it, on the rows above it and the rows of its first runs, and the pixels at and
                // beside both ends of those runs; and one point below it. A test walks the runs up
                // to its row, so the rows stay within the first runs.
                int xs[12];
                int nx = 0;
                xs[nx++] = b.left - 2;
                xs[nx++] = b.left;
                const int step = std::max(1, (b.right - b.left) / 8);
                for (int v = b.left + step; v < b.right - 1 && nx < 10; v += step) xs[nx++] = v;
                xs[nx++] = b.right - 1;
                xs[nx++] = b.right + 1;
                const auto test = [&](int x, int y) { sum += AnimFrameHitTest(x, y, mirror, 48, 70, f) ? 1u : 0u; };
                for (int i = 0; i < nx; ++i) {
                    test(xs[i], b.top - 2);
                    test(xs[i], b.top);
                }
                test(48, b.bottom + 1);
                AnimRunReader reader(f);
                AnimRun run;
                int lastRow = INT32_MIN;
                for (int r = 0; r < kRunsHitTested && reader.next(run); ++r) {
                    const int row = 70 + run.dy;
                    const int first = mirror ? 48 - run.dx - run.count : 48 + run.dx;
                    for (int x : {first - 1, first, first + run.count - 1, first + run.count}) test(x, row);
                    if (row != lastRow && r < 8)
                        for (int i = 0; i < nx; ++i) test(xs[i], row);
                    lastRow = row;
                }
            }
        }
        sum += t[kSide * 40 + 48];
        SkipDrawHandler::SetTarget(nullptr, 0);
    }
    g_sink = g_sink + sum;
    return 0;
}
