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
    auto* p = static_cast<GumpBitmap*>(MemoryManager::GetMem(static_cast<long>(bytes), tag));
    p->width = static_cast<uint16_t>(width);
    p->height = static_cast<uint16_t>(height);
    std::memset(p->pixels(), 0, pixels * sizeof(uint16_t));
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

// Calls at(x, y) for every point of the line; see BitmapDrawLine.
template <class At>
void walkLine(int x0, int y0, int x1, int y1, At at)
{
    if (x0 == x1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) at(x0, y);
        return;
    }
    if (y0 == y1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) at(x, y0);
        return;
    }
    int64_t dx = std::abs(static_cast<int64_t>(x1) - x0);
    int64_t dy = std::abs(static_cast<int64_t>(y1) - y0);
    if (dy < dx) {
        int64_t slope = (static_cast<int64_t>(y1 - y0) * 65536) / dx;  // truncated toward zero
        int64_t acc = static_cast<int64_t>(y0) * 65536;
        int step = x1 > x0 ? 1 : -1;
        at(x0, y0);
        for (int x = x0; x != x1;) {
            x += step;
            acc += slope;
            at(x, static_cast<int>(acc >> 16));  // toward minus infinity
        }
    } else {
        int64_t slope = (static_cast<int64_t>(x1 - x0) * 65536) / dy;
        int64_t acc = static_cast<int64_t>(x0) * 65536;
        int step = y1 > y0 ? 1 : -1;
        at(x0, y0);
        for (int y = y0; y != y1;) {
            y += step;
            acc += slope;
            at(static_cast<int>(acc >> 16), y);
        }
    }
}

bool inside(const GumpBitmap* p, int x, int y) { return x >= 0 && y >= 0 && x < p->width && y < p->height; }

}  // namespace

int BitmapDrawLine(int x0, int y0, int x1, int y1, uint16_t colour, GumpBitmap* picture)
{
    if (!picture) return 1;
    walkLine(x0, y0, x1, y1, [&](int x, int y) {
        if (inside(picture, x, y)) picture->row(y)[x] = colour;
    });
    return 1;
}

int BitmapShadeLine(int x0, int y0, int x1, int y1, GumpBitmap* picture)
{
    if (!picture) return 1;
    walkLine(x0, y0, x1, y1, [&](int x, int y) {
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
    walkLine(x0, y0, x1, y1, [&](int x, int y) {
        if (inside(target, x, y) && inside(source, x, y))
            target->row(y)[x] = source->pixels()[static_cast<size_t>(y) * source->width + x];
    });
    return 1;
}
