// Fuzz target for static and land art items: the input is one art item (its first byte picks land
// art below 0x4000 or static art from it, the rest are the item's bytes), served by the data cache.
// It is fetched and checked as the client fetches it, then hit-tested everywhere and drawn whole,
// clipped on every side and through hue and blend callbacks into targets sized for it.
#include "data_folder.h"
#include "gfx/skip_draw_handler.h"

#include <cstdint>
#include <vector>

namespace {

volatile unsigned g_sink;

// Targets are allocated once; an item larger than this is only drawn clipped into a corner of it.
constexpr int kMaxPixels = 1 << 20;
std::vector<uint16_t>& targetPixels()
{
    static std::vector<uint16_t> pixels(kMaxPixels);
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;  // an empty patch is a removed item: nothing to test
    const std::string& dir = fuzzdata::installFolder("zq-fuzz-static-art");
    int32_t id = (data[0] & 1) ? 5 : 0x4123;
    fuzzdata::serveAsPatch(dir, 4, id, 0, data + 1, size - 1);

    const ArtItem* item = SkipDrawHandler::GetArt(id);
    unsigned sum = 0;
    if (item && !item->isLand()) {
        int w = item->width(), h = item->height();
        for (int y = -1; y <= h && y < 300; ++y)
            for (int x = -1; x <= w && x < 300; ++x) sum += SkipDrawHandler::GetPixel(item, x, y);

        std::vector<uint16_t>& t = targetPixels();
        int pitch = w + 8;
        if (static_cast<int64_t>(pitch) * (h + 8) <= kMaxPixels) {
            // The item at (4, 4) of a target 8 pixels larger, whole and clipped on each side.
            SkipDrawHandler::SetTarget(t.data(), pitch);
            SkipDrawHandler::Draw(CopySpan, item, 4, 4);
            SetSpanHue(7);
            SkipDrawHandler::SetBlendMode(3);
            const Rect clips[] = {{6, 0, pitch, h + 8}, {0, 0, 4 + w / 2, h + 8}, {0, 5, pitch, h + 8},
                                  {0, 0, pitch, 4 + h / 2}, {5, 5, 4 + w - 1, 4 + h - 1}};
            SpanCallback spans[] = {HueSpan, PartialHueKeyedSpan, BlendSpan, TranslucentSpan, CensorBloodSpan};
            for (int i = 0; i < 5; ++i) SkipDrawHandler::DrawClipped(spans[i], item, clips[i], 4, 4);
        } else {
            // Too large to draw whole: its corners clipped into a 64 x 64 target.
            SkipDrawHandler::SetTarget(t.data(), 64);
            SkipDrawHandler::DrawClipped(CopySpan, item, Rect{0, 0, 64, 64}, 0, 0);
            SkipDrawHandler::DrawClipped(CopyWords, item, Rect{0, 0, 64, 64}, 64 - w, 64 - h);
        }
        sum += t[5];
    } else if (item) {
        for (int r = 0; r < kLandArtSize; ++r) {
            LandArtRow row = landArtRow(r);
            for (int c = 0; c < row.width; ++c) sum += item->landPixels()[row.offset + c];
        }
    }
    g_sink = g_sink + sum;
    return 0;
}
