/*
 * Draws static art turned by a byte angle, using fixed-point tables that are built once on first
 * use. DrawRotatedArt gets the turned bounds from RotatedSize, cuts them to the clip and picks one
 * of four blitter variants. The blitter visits target pixels rather than art pixels, turning each
 * one back into the art, so the turned picture has no holes. Art rows are unpacked through a cache
 * that lives for one blit.
 */
#include "world/effects/effect_blit.h"

#include "gfx/pixels.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/span_ops.h"
#include "gfx/spans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kRadiansPerStep = 0.024543692606171875;  // 2 pi / 256

struct Tables {
    std::array<int32_t, kAngleSteps> sine{};
    std::array<int32_t, kAngleSteps> cosine{};
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables r;
        for (int i = 0; i < kAngleSteps; ++i) {
            // The cast cuts toward zero: step 32 is 46340.95 before the cast and is stored as
            // 46340.
            r.sine[static_cast<size_t>(i)] = static_cast<int32_t>(std::sin(i * kRadiansPerStep) * 65536.0);
            r.cosine[static_cast<size_t>(i)] = static_cast<int32_t>(std::cos(i * kRadiansPerStep) * 65536.0);
        }
        return r;
    }();
    return t;
}

const std::vector<uint8_t>& greyLevels()
{
    static const std::vector<uint8_t> levels = [] {
        std::vector<uint8_t> l(65536);
        for (int p = 0; p < 65536; ++p) {
            int r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            // The weights add up to 100, so white (31, 31, 31) gives 31 and pure green gives 31 *
            // 59 / 100 = 18.
            l[static_cast<size_t>(p)] = static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
        }
        return l;
    }();
    return levels;
}

// The art's rows decoded on first use: one row of pixels (0 where transparent) per art row.
class RowCache {
public:
    // Keeps a reference to the art, so the cache must not outlive it. The pixels start at 0, which
    // is why the gaps between runs read as transparent without being written.
    explicit RowCache(const ArtItem& item)
        : m_item(item), m_width(item.width()), m_pixels(static_cast<size_t>(item.width()) * item.height()),
          m_decoded(item.height(), 0)
    {
    }
    // The row must be within the art's height; nothing here checks it. The returned pointer stays
    // good for the life of the cache.
    const uint16_t* row(int r)
    {
        uint16_t* out = &m_pixels[static_cast<size_t>(r) * m_width];
        if (m_decoded[static_cast<size_t>(r)]) return out;
        m_decoded[static_cast<size_t>(r)] = 1;
        const uint16_t* p = m_item.row(r);
        int x = 0;
        // A row is a series of runs: a skip, a count, then that many pixels; a count of 0 ends it.
        // The words 2, 3, a, b, c fill columns 2 to 4. Pixels beyond the art's width are dropped.
        while (p[1] != 0) {
            x += p[0];
            const int count = p[1];
            for (int i = 0; i < count && x + i < m_width; ++i) out[x + i] = p[2 + i];
            x += count;
            p += 2 + count;
        }
        return out;
    }

private:
    const ArtItem& m_item;
    int m_width;
    std::vector<uint16_t> m_pixels;
    std::vector<uint8_t> m_decoded;
};

template <bool Hued, bool Blended>
void rotatedBlit(const ArtItem& item, uint8_t angle, int centreX, int centreY, const Rect& area,
                 const uint16_t* hue, const uint16_t* blend)
{
    const int w = item.width(), h = item.height();
    const int64_t s = SineOf(angle), c = CosineOf(angle);
    // Art pixel (u, v) of target offset (dx, dy) from the centre: the offset turned back by the
    // angle, in 16.16, plus the art's centre.
    const int64_t halfW = static_cast<int64_t>(w) << 15, halfH = static_cast<int64_t>(h) << 15;
    RowCache rows(item);
    const uint8_t* grey = Hued ? greyLevels().data() : nullptr;
    for (int y = area.top; y < area.bottom; ++y) {
        const int64_t dy = y - centreY, dx0 = area.left - centreX;
        uint16_t* out = SkipDrawHandler::targetPixel(area.left, y);
        // Along a target row the art position moves by (cos, -sin) per pixel.
        int64_t uf = dx0 * c + dy * s + halfW, vf = dy * c - dx0 * s + halfH;
        for (int x = area.left; x < area.right; ++x, ++out, uf += c, vf -= s) {
            // The shift rounds down, so a position half a pixel left of the art becomes -1 and is
            // skipped instead of reading column 0.
            const int64_t u = uf >> 16, v = vf >> 16;
            if (u < 0 || v < 0 || u >= w || v >= h) continue;
            uint16_t p = rows.row(static_cast<int>(v))[u];
            if (p == 0) continue;
            if constexpr (Hued) p = hue[grey[p]];
            if constexpr (Blended) p = spanops::tableBlend(blend, *out, p);
            *out = p;
        }
    }
}

}  // namespace

int32_t SineOf(uint8_t angle) { return tables().sine[angle]; }
int32_t CosineOf(uint8_t angle) { return tables().cosine[angle]; }
uint8_t PixelGreyLevel(uint16_t pixel) { return greyLevels()[pixel]; }

void RotatedSize(int width, int height, uint8_t angle, int& outWidth, int& outHeight)
{
    if (angle == 0) {
        outWidth = width;
        outHeight = height;
        return;
    }
    const int64_t s = SineOf(angle), c = CosineOf(angle);
    int64_t maxX = 0, maxY = 0;
    // Half sizes are rounded up by one so the bounds do not cut the edge: 44 x 44 at angle 64
    // gives 23 each way, so 47 x 47.
    const int64_t hw = width / 2 + 1, hh = height / 2 + 1;
    for (int corner = 0; corner < 4; ++corner) {
        const int64_t x = corner & 1 ? hw : -hw, y = corner & 2 ? hh : -hh;
        maxX = std::max(maxX, std::abs((x * c - y * s) >> 16));
        maxY = std::max(maxY, std::abs((x * s + y * c) >> 16));
    }
    outWidth = static_cast<int>(maxX * 2 + 1);
    outHeight = static_cast<int>(maxY * 2 + 1);
}

void DrawRotatedArt(const ArtItem* item, uint8_t angle, int centreX, int centreY, const Rect& clip,
                    const uint16_t* hueColors, int blendMode)
{
    if (!item || item->isLand() || item->width() == 0 || item->height() == 0 || !SkipDrawHandler::target()) return;
    int bw = 0, bh = 0;
    RotatedSize(item->width(), item->height(), angle, bw, bh);
    // Cutting to the clip is the only limit on what gets written, so the clip must lie inside the
    // target.
    Rect area{centreX - bw / 2, centreY - bh / 2, centreX - bw / 2 + bw, centreY - bh / 2 + bh};
    area.left = std::max(area.left, clip.left);
    area.top = std::max(area.top, clip.top);
    area.right = std::min(area.right, clip.right);
    area.bottom = std::min(area.bottom, clip.bottom);
    if (area.left >= area.right || area.top >= area.bottom) return;
    const uint16_t* blend = BlendTable(blendMode & 15);
    const bool blended = (blendMode & 15) != 0;
    // Hue and blend are template arguments, which keeps both tests out of the pixel loop.
    if (hueColors) {
        if (blended) rotatedBlit<true, true>(*item, angle, centreX, centreY, area, hueColors, blend);
        else rotatedBlit<true, false>(*item, angle, centreX, centreY, area, hueColors, blend);
    } else {
        if (blended) rotatedBlit<false, true>(*item, angle, centreX, centreY, area, nullptr, blend);
        else rotatedBlit<false, false>(*item, angle, centreX, centreY, area, nullptr, blend);
    }
}
