#include "gfx/bitmap.h"

#include "base/memory.h"
#include "base/report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

GumpBitmap* NewGumpBitmap(int width, int height, const char* tag)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        ZQReport::error("NewGumpBitmap: cannot make a picture of %d x %d ('%s').\n", width, height, tag ? tag : "");
        return nullptr;
    }
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t bytes = GumpBitmap::kHeaderBytes + pixels * sizeof(uint16_t);
    // Zeroed by the allocator: a large picture's pages are made as it is painted and drawn, so that
    // a window much bigger than what it shows (a server's gump reaches 2048 pixels a side) costs
    // only the part that is used.
    auto* p = static_cast<GumpBitmap*>(MemoryManager::GetZeroedMem(static_cast<long>(bytes), tag));
    p->width = static_cast<uint16_t>(width);
    p->height = static_cast<uint16_t>(height);
    return p;
}

void FreeGumpBitmap(GumpBitmap* picture, const char* tag) { MemoryManager::FreeMem(picture, tag); }

void FillPixels(uint16_t* pixels, size_t count, uint16_t colour)
{
    if (!pixels || count == 0) return;
    if ((colour >> 8) == (colour & 0xFF)) {
        std::memset(pixels, colour & 0xFF, count * sizeof(uint16_t));
        return;
    }
    // One pixel, then what is set so far copied after itself, twice as much each time.
    pixels[0] = colour;
    for (size_t done = 1; done < count;) {
        const size_t n = std::min(done, count - done);
        std::memcpy(pixels + done, pixels, n * sizeof(uint16_t));
        done += n;
    }
}

int BitmapFillRect(int left, int top, int right, int bottom, uint16_t colour, GumpBitmap* picture)
{
    if (!picture) return 1;
    // Exactly the pixels asked for, cut to the picture (right and bottom included).
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture->width - 1);
    bottom = std::min(bottom, picture->height - 1);
    if (right < left || bottom < top) return 1;
    for (int y = top; y <= bottom; ++y) FillPixels(picture->row(y) + left, static_cast<size_t>(right - left + 1), colour);
    return 1;
}

namespace {

// The minor axis's step in 16.16 fixed point, truncated toward zero (0 for a straight line).
int64_t lineSlope(int x0, int y0, int x1, int y1)
{
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0), dy = std::abs(static_cast<int64_t>(y1) - y0);
    if (dx == 0 || dy == 0) return 0;
    if (dy < dx) return (static_cast<int64_t>(y1) - y0) * 65536 / dx;
    return (static_cast<int64_t>(x1) - x0) * 65536 / dy;
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Narrows [first, last] to the steps k where lo <= start + k * stride <= hi (stride may be 0).
void keepSteps(int64_t start, int64_t stride, int64_t lo, int64_t hi, LineSteps& s)
{
    if (stride == 0) {
        if (start < lo || start > hi) s.last = s.first - 1;
        return;
    }
    int64_t a = 0, b = 0;
    if (stride > 0) {
        a = ceilDiv(lo - start, stride);
        b = floorDiv(hi - start, stride);
    } else {
        a = ceilDiv(start - hi, -stride);
        b = floorDiv(start - lo, -stride);
    }
    s.first = std::max(s.first, a);
    s.last = std::min(s.last, b);
}

}  // namespace

LineSteps ClipLineSteps(int x0, int y0, int x1, int y1, int width, int height)
{
    LineSteps s;
    if (width <= 0 || height <= 0) return s;
    const int64_t w = width, h = height;
    if (x0 == x1) {
        s.first = 0;
        s.last = std::abs(static_cast<int64_t>(y1) - y0);
        keepSteps(x0, 0, 0, w - 1, s);
        keepSteps(std::min(y0, y1), 1, 0, h - 1, s);
        return s;
    }
    if (y0 == y1) {
        s.first = 0;
        s.last = std::abs(static_cast<int64_t>(x1) - x0);
        keepSteps(y0, 0, 0, h - 1, s);
        keepSteps(std::min(x0, x1), 1, 0, w - 1, s);
        return s;
    }
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0), dy = std::abs(static_cast<int64_t>(y1) - y0);
    const int64_t slope = lineSlope(x0, y0, x1, y1);
    // The minor coordinate at step k is (start * 65536 + k * slope) >> 16: inside while the sum
    // lies in [0, size * 65536 - 1].
    if (dy < dx) {
        s.first = 0;
        s.last = dx;
        keepSteps(x0, x1 > x0 ? 1 : -1, 0, w - 1, s);
        keepSteps(static_cast<int64_t>(y0) * 65536, slope, 0, h * 65536 - 1, s);
    } else {
        s.first = 0;
        s.last = dy;
        keepSteps(y0, y1 > y0 ? 1 : -1, 0, h - 1, s);
        keepSteps(static_cast<int64_t>(x0) * 65536, slope, 0, w * 65536 - 1, s);
    }
    if (s.first > s.last) s = LineSteps{};
    return s;
}

namespace {

// Calls at(x, y) for every point of the line that lies in a width x height picture, and for no
// other, walking only the steps between the first and the last such point; see BitmapDrawLine.
template <class At>
void walkLine(int x0, int y0, int x1, int y1, int width, int height, At at)
{
    const LineSteps steps = ClipLineSteps(x0, y0, x1, y1, width, height);
    if (steps.first > steps.last) return;
    if (x0 == x1) {
        const int from = std::min(y0, y1);
        for (int64_t k = steps.first; k <= steps.last; ++k) at(x0, static_cast<int>(from + k));
        return;
    }
    if (y0 == y1) {
        const int from = std::min(x0, x1);
        for (int64_t k = steps.first; k <= steps.last; ++k) at(static_cast<int>(from + k), y0);
        return;
    }
    const bool xMajor = std::abs(static_cast<int64_t>(y1) - y0) < std::abs(static_cast<int64_t>(x1) - x0);
    const int64_t slope = lineSlope(x0, y0, x1, y1);
    if (xMajor) {
        const int step = x1 > x0 ? 1 : -1;
        for (int64_t k = steps.first; k <= steps.last; ++k)
            at(static_cast<int>(x0 + k * step), static_cast<int>((static_cast<int64_t>(y0) * 65536 + k * slope) >> 16));
    } else {
        const int step = y1 > y0 ? 1 : -1;
        for (int64_t k = steps.first; k <= steps.last; ++k)
            at(static_cast<int>((static_cast<int64_t>(x0) * 65536 + k * slope) >> 16), static_cast<int>(y0 + k * step));
    }
}

bool inside(const GumpBitmap* p, int x, int y) { return x >= 0 && y >= 0 && x < p->width && y < p->height; }

}  // namespace

int BitmapDrawLine(int x0, int y0, int x1, int y1, uint16_t colour, GumpBitmap* picture)
{
    if (!picture) return 1;
    walkLine(x0, y0, x1, y1, picture->width, picture->height, [&](int x, int y) {
        if (inside(picture, x, y)) picture->row(y)[x] = colour;
    });
    return 1;
}

int BitmapShadeLine(int x0, int y0, int x1, int y1, GumpBitmap* picture)
{
    if (!picture) return 1;
    walkLine(x0, y0, x1, y1, picture->width, picture->height, [&](int x, int y) {
        if (inside(picture, x, y)) picture->row(y)[x] = ShadePixel(picture->row(y)[x]);
    });
    return 1;
}

int BitmapCopyLine(int x0, int y0, int x1, int y1, GumpBitmap* target, const GumpBitmap* source)
{
    if (!target || !source) return 1;
    if (source->width != target->width) {
        ZQReport::warning("BitmapCopyLine: the source is %d pixels wide, the target %d. nothing copied.\n",
                          source->width, target->width);
        return 1;
    }
    walkLine(x0, y0, x1, y1, target->width, target->height, [&](int x, int y) {
        if (inside(target, x, y) && inside(source, x, y))
            target->row(y)[x] = source->pixels()[static_cast<size_t>(y) * source->width + x];
    });
    return 1;
}
