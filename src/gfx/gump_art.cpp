/*
 * Draws run-length pictures and raw 16-bit bitmaps onto a pixel target, cut to a rectangle and to
 * the target's edges. An item is fetched through a checking cache, its visible part is worked out,
 * and its rows are then painted in one of three ways: from a cached expansion, straight from the
 * runs, or through a row buffer and a callback. The code that walks runs has no bounds tests of
 * its own and relies on check() having accepted the item. Checked items and expansions are cached
 * separately, so forgetting an item has to reach both.
 */
#include "gfx/gump_art.h"

#include "base/bytes.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/checked_items.h"
#include "gfx/pixels.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kGumpIndexFile = 11;
constexpr int kGumpDataFile = 12;

CheckedItems<GumpArtItem>& gumpItems()
{
    static CheckedItems<GumpArtItem> items(kGumpIndexFile, kGumpDataFile, GumpArt::kGumpArtIds);
    return items;
}

// The visible part of a w x h picture drawn at (x, y): columns [cl, cr) and rows [rt, rb) of the
// picture, inside the rectangle and the target.
struct Visible {
    int cl, cr, rt, rb;
};

// Works in 64 bits so that sums such as x + w cannot overflow. A picture 100 wide at x = -30 on a
// target 640 wide gives columns 30 to 100; at x = 600 it gives 0 to 40. When nothing is visible
// the result is false and v is left untouched.
bool visiblePart(int w, int h, int x, int y, const Rect& rect, int targetWidth, int targetHeight, Visible& v)
{
    int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    int64_t right = std::min<int64_t>(rect.right, targetWidth), bottom = std::min<int64_t>(rect.bottom, targetHeight);
    if (x >= right || y >= bottom || static_cast<int64_t>(x) + w < left || static_cast<int64_t>(y) + h < top) return false;
    int64_t cl = std::max<int64_t>(left - x, 0), cr = std::min<int64_t>(w, right - x);
    int64_t rt = std::max<int64_t>(top - y, 0), rb = std::min<int64_t>(h, bottom - y);
    // Catches what the quick test above lets through, such as a picture that ends exactly at the
    // left edge, an empty rectangle or a picture of zero width.
    if (cl >= cr || rt >= rb) return false;
    v = Visible{static_cast<int>(cl), static_cast<int>(cr), static_cast<int>(rt), static_cast<int>(rb)};
    return true;
}

Rect wholeTarget(int targetWidth, int targetHeight) { return Rect{0, 0, targetWidth, targetHeight}; }

// The pixels of the small gump arts that windows draw colour-keyed frame after frame (buttons,
// frame pieces), expanded from their runs in the form they are drawn (5-6-5 with use565), so that
// each row is one keyed copy instead of a fill for every run. An art is expanded again when the data
// cache's content changed or it is forgotten; past the memory bound every expansion is dropped.
struct ExpandedArt {
    // The data cache's generation at the time of expansion; a different current value makes this
    // entry stale.
    uint64_t generation = 0;
    bool use565 = false;
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};
constexpr int64_t kMaxExpandedArtPixels = 256 * 256;
// Counted in pixels, so the bound is 1 MiB of 16-bit data, or eight arts of the largest size
// accepted above.
constexpr size_t kMaxExpandedPixels = 512 * 1024;

struct ExpandedArts {
    std::unordered_map<int32_t, ExpandedArt> arts;
    // The sum of the sizes of all stored pixel vectors. Adding or removing an entry has to adjust
    // it, or the memory bound is applied to a wrong total.
    size_t pixels = 0;
    void forget(int32_t id)
    {
        auto it = arts.find(id);
        if (it == arts.end()) return;
        pixels -= it->second.pixels.size();
        arts.erase(it);
    }
    void clear()
    {
        arts.clear();
        pixels = 0;
    }
};

ExpandedArts& expandedArts()
{
    static ExpandedArts arts;
    return arts;
}

// Returns the cached expansion, making it first if needed, or null for an empty or too large art,
// which the caller then draws another way. The pointer stays good until the entry is forgotten or
// the cache cleared, which a later call for another id may do, so use it at once.
const ExpandedArt* expandedArt(int32_t id, const GumpArtItem& item, bool use565)
{
    const int w = item.width(), h = item.height();
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (w <= 0 || h <= 0 || static_cast<int64_t>(n) > kMaxExpandedArtPixels) return nullptr;
    ExpandedArts& cache = expandedArts();
    const uint64_t generation = CDHDCache::generation();
    auto it = cache.arts.find(id);
    if (it != cache.arts.end()) {
        const ExpandedArt& e = it->second;
        if (e.generation == generation && e.use565 == use565 && e.width == w && e.height == h) return &e;
        // Removing the stale entry here takes its pixels off the total before the bound is tested
        // and the new size is added.
        cache.forget(id);
    }
    // Everything goes at once instead of the oldest entries. One art has at most 65536 pixels, so
    // it fits after the clear.
    if (cache.pixels + n > kMaxExpandedPixels) cache.clear();
    ExpandedArt e{generation, use565, w, h, std::vector<uint16_t>(n)};
    for (int r = 0; r < h; ++r) {
        uint16_t* row = e.pixels.data() + static_cast<size_t>(r) * w;
        item.expandRow(r, row, w);
        // Zero pixels are skipped because 0 marks transparency for the keyed copy.
        if (use565)
            for (int i = 0; i < w; ++i)
                if (row[i]) row[i] = Pixel555To565(row[i]);
    }
    cache.pixels += n;
    return &(cache.arts[id] = std::move(e));
}

uint16_t* pixelAt(uint16_t* target, int targetWidth, int64_t x, int64_t y)
{
    return target + static_cast<ptrdiff_t>(y * targetWidth + x);
}

// The two plain copy callbacks are recognised by address and get faster paths that should paint
// the same pixels; any other callback receives whole row pieces from the buffer at the end.
void drawGumpArt(SpanCallback span, int32_t id, const Rect& rect, int x, int y, uint16_t* target, int targetWidth,
                 int targetHeight)
{
    const GumpArtItem* item = GumpArt::Get(id);
    if (!item || !target || !span) return;
    Visible v;
    if (!visiblePart(item->width(), item->height(), x, y, rect, targetWidth, targetHeight, v)) return;
    bool convert = config().use565;
    if (span == CopySpan || span == CopyWords) {
        if (const ExpandedArt* e = expandedArt(id, *item, convert)) {
            // The expanded rows hold 0 where the runs are transparent: the keyed copy skips them,
            // the unkeyed one writes them, as the runs would.
            const int n = v.cr - v.cl;
            for (int r = v.rt; r < v.rb; ++r) {
                uint16_t* to = pixelAt(target, targetWidth, static_cast<int64_t>(x) + v.cl, static_cast<int64_t>(y) + r);
                const uint16_t* from = e->pixels.data() + static_cast<size_t>(r) * e->width + v.cl;
                if (span == CopySpan) CopySpan(to, from, n);
                else std::copy(from, from + n, to);
            }
            return;
        }
        // The plain copies straight from the runs: each run's colour is filled in, a transparent run
        // skipped by the keyed copy (and written by the unkeyed one); the same pixels as expanding
        // the row and copying it.
        const bool keyed = span == CopySpan;
        for (int r = v.rt; r < v.rb; ++r) {
            uint16_t* to = pixelAt(target, targetWidth, static_cast<int64_t>(x) + v.cl, static_cast<int64_t>(y) + r);
            item->forEachRun(r, v.cl, v.cr, [&](int from, int count, uint16_t colour) {
                if (colour == 0 && keyed) return;
                // The pointer already stands at column v.cl, so that is taken off the run's
                // column: with v.cl = 10, a run of 5 from column 12 fills to + 2 up to, but not
                // including, to + 7.
                std::fill(to + (from - v.cl), to + (from - v.cl) + count,
                          convert && colour ? Pixel555To565(colour) : colour);
            });
        }
        return;
    }
    // Large enough for any row, since check() refuses items wider than this buffer.
    uint16_t row[kGumpArtRowBuffer];
    int n = v.cr - v.cl;
    for (int r = v.rt; r < v.rb; ++r) {
        // Expansion begins at column 0 even when the left part is hidden, because runs can only be
        // found by walking the row from its start.
        item->expandRow(r, row, v.cr);
        uint16_t* to = pixelAt(target, targetWidth, static_cast<int64_t>(x) + v.cl, static_cast<int64_t>(y) + r);
        span(to, row + v.cl, n);
        // Conversion follows the callback, which therefore sees the art colours as stored.
        // Positions where the art is 0 are passed over, so a background already in 5-6-5 is not
        // converted a second time.
        if (convert)
            for (int i = 0; i < n; ++i)
                if (row[v.cl + i]) to[i] = Pixel555To565(to[i]);
    }
}

void blit(SpanCallback span, const uint16_t* source, const Rect& rect, int sourceWidth, int sourceHeight, int x, int y,
          uint16_t* target, int targetWidth, int targetHeight)
{
    if (!source || !target || !span || sourceWidth <= 0 || sourceHeight <= 0) return;
    Visible v;
    if (!visiblePart(sourceWidth, sourceHeight, x, y, rect, targetWidth, targetHeight, v)) return;
    for (int r = v.rt; r < v.rb; ++r)
        span(pixelAt(target, targetWidth, static_cast<int64_t>(x) + v.cl, static_cast<int64_t>(y) + r),
             source + static_cast<ptrdiff_t>(r) * sourceWidth + v.cl, v.cr - v.cl);
}

}  // namespace

// Walks the runs of the whole item once so that later drawing can read them without tests. The
// size is packed in extra, width in the high half: 0x00640032 means 100 x 50. The casts to
// unsigned keep a width with its top bit set from becoming negative.
bool GumpArtItem::check(int32_t id, const uint8_t* bytes, int32_t length, int32_t extra)
{
    m_bytes = bytes;
    m_width = static_cast<int>(static_cast<uint32_t>(extra) >> 16);
    m_height = static_cast<int>(static_cast<uint32_t>(extra) & 0xFFFF);
    auto damaged = [&](const char* why, int row) {
        ZQReport::error("GumpArt: gump art 0x%X (%d x %d, %d bytes) is damaged: %s (row %d). treated as missing.\n",
                        static_cast<unsigned>(id), m_width, m_height, length, why, row);
        return false;
    };
    if (m_width > kGumpArtRowBuffer) return damaged("wider than the row buffer", -1);
    // Needs four bytes per row, which also makes the table reads in the loop below stay inside the
    // item.
    if (static_cast<int64_t>(m_height) * 4 > length) return damaged("the row table runs past the item", -1);
    for (int r = 0; r < m_height; ++r) {
        // Offsets count 32-bit words; multiplying in 64 bits keeps a huge offset from wrapping
        // round to a small one that would pass the test below.
        int64_t at = static_cast<int64_t>(readLeU32(bytes + 4 * r)) * 4;
        int covered = 0;
        while (covered < m_width) {
            if (at + 4 > length) return damaged("a run lies outside the item", r);
            int run = static_cast<int16_t>(readLeU32(bytes + at) >> 16);
            // Zero and negative lengths cover nothing but still move on by one word, so the loop
            // ends at the item's end at the latest. For width 44, runs of 10, 24 and 10 pass,
            // while 10, 24 and 12 reach 46 and are refused.
            if (run > 0) covered += run;
            if (covered > m_width) return damaged("the runs pass the right edge", r);
            at += 4;
        }
    }
    return true;
}

void GumpArtItem::expandRow(int r, uint16_t* out, int end) const
{
    const uint8_t* p = m_bytes + static_cast<size_t>(readLeU32(m_bytes + 4 * r)) * 4;
    int covered = 0;
    while (covered < end) {
        uint32_t v = readLeU32(p);
        int run = static_cast<int16_t>(v >> 16);
        p += 4;
        if (run <= 0) continue;
        // Cuts the last run at end: with runs of 10 and 24 and end = 15, the second fills columns
        // 10 to 14.
        int stop = std::min(covered + run, end);
        std::fill(out + covered, out + stop, static_cast<uint16_t>(v));
        covered = stop;
    }
}

// Needs x from 0 to width - 1; for a larger x the loop would walk on past the row's runs.
uint16_t GumpArtItem::pixel(int x, int r) const
{
    const uint8_t* p = m_bytes + static_cast<size_t>(readLeU32(m_bytes + 4 * r)) * 4;
    int covered = 0;
    for (;;) {
        uint32_t v = readLeU32(p);
        int run = static_cast<int16_t>(v >> 16);
        p += 4;
        if (run <= 0) continue;
        covered += run;
        // The first run whose end lies beyond x holds the pixel. With runs of 10 and 24, x = 9
        // falls in the first and x = 10 in the second.
        if (covered > x) return static_cast<uint16_t>(v);
    }
}

const GumpArtItem* GumpArt::Get(int32_t id) { return gumpItems().get(id); }
void GumpArt::Forget(int32_t id)
{
    gumpItems().forget(id);
    // Without this, an expansion with the same generation, format and size would still be drawn
    // with the old pixels.
    expandedArts().forget(id);
}
void GumpArt::ForgetAll()
{
    gumpItems().clear();
    expandedArts().clear();
}

void GumpArtGetSize(int32_t id, int* width, int* height)
{
    const GumpArtItem* item = GumpArt::Get(id);
    // Either pointer may be null, which lets the width and height functions ask for one value.
    if (width) *width = item ? item->width() : 0;
    if (height) *height = item ? item->height() : 0;
}

int GumpArtWidth(int32_t id)
{
    int w = 0;
    GumpArtGetSize(id, &w, nullptr);
    return w;
}

int GumpArtHeight(int32_t id)
{
    int h = 0;
    GumpArtGetSize(id, nullptr, &h);
    return h;
}

void GumpArtDraw(SpanCallback span, int32_t id, int x, int y, uint16_t* target, int targetWidth, int targetHeight)
{
    drawGumpArt(span, id, wholeTarget(targetWidth, targetHeight), x, y, target, targetWidth, targetHeight);
}

void GumpArtDrawClipped(SpanCallback span, int32_t id, const Rect& rect, int x, int y, uint16_t* target,
                        int targetWidth, int targetHeight)
{
    drawGumpArt(span, id, rect, x, y, target, targetWidth, targetHeight);
}

uint16_t GumpArtHitTest(int32_t id, int x, int y)
{
    const GumpArtItem* item = GumpArt::Get(id);
    // These bounds are what pixel() depends on, so they have to be tested before it is called.
    if (!item || x < 0 || y < 0 || x >= item->width() || y >= item->height()) return 0;
    uint16_t p = item->pixel(x, y);
    return config().use565 ? Pixel555To565(p) : p;
}

void BitmapBlit(SpanCallback span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
                uint16_t* target, int targetWidth, int targetHeight)
{
    blit(span, source, wholeTarget(targetWidth, targetHeight), sourceWidth, sourceHeight, x, y, target, targetWidth,
         targetHeight);
}

void BitmapBlitClipped(SpanCallback span, const uint16_t* source, const Rect& rect, int sourceWidth, int sourceHeight,
                       int x, int y, uint16_t* target, int targetWidth, int targetHeight)
{
    blit(span, source, rect, sourceWidth, sourceHeight, x, y, target, targetWidth, targetHeight);
}
