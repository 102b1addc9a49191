// Fuzz target for gump art items: the input's first four bytes are the index record's size word
// (width << 16 | height, little-endian), the rest the item, served by the data cache. It is
// measured and checked as the client does, hit-tested, drawn into small targets at every side, and
// painted as a tiling, a frame and a bar.
#include "data_folder.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"

#include <cstdint>
#include <vector>

namespace {

volatile unsigned g_sink;
constexpr int32_t kId = 0x0456;

GumpBitmap* picture()
{
    static GumpBitmap* p = NewGumpBitmap(48, 40, "fuzz picture");
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    const std::string& dir = fuzzdata::installFolder("zq-fuzz-gump-art");
    int32_t extra = static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24));
    fuzzdata::serveAsPatch(dir, 12, kId, extra, data + 4, size - 4);

    unsigned sum = 0;
    int w = 0, h = 0;
    GumpArtGetSize(kId, &w, &h);
    for (int y = -1; y <= h && y < 200; ++y)
        for (int x = -1; x <= w && x < 200; ++x) sum += GumpArtHitTest(kId, x, y);

    GumpBitmap* p = picture();
    uint16_t* t = p->pixels();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{-w + 3, -h + 3}, std::pair{45, 37}, std::pair{-2, 20}})
        GumpArtDraw(CopySpan, kId, x, y, t, p->width, p->height);
    GumpArtDrawClipped(CopyWords, kId, Rect{5, 5, 30, 30}, 2, 3, t, p->width, p->height);
    TileGumpArt(kId, p);
    TileArtHorizontally(-3, 4, kId, p, Rect{0, 0, 40, 40});
    DrawGumpBackground(kId, p, false);
    DrawThreePieceBar(kId, p);
    ShadeThreePieceBar(2, 2, 40, kId, p);
    // The item as a strip's top, its only middle piece (cycled) and its bottom.
    DrawVerticalStrip(kId, 3, p, -2, 1);
    DrawVerticalStripClipped(kId - 1, 1, p, 3, 0, Rect{-5, 10, 30, 90});
    DrawVerticalStripClipped(kId - 2, 1, p, 0, -4, Rect{0, 0, 48, 40});
    sum += t[47] + t[48 * 39];
    g_sink = g_sink + sum;
    return 0;
}
