// Gump art: the run-length pictures of "gumpidx.mul"/"gumpart.mul" that every window is painted
// from, checked once when fetched; measuring, drawing (whole or clipped), hit-testing one item; and
// the blits of raw 16-bit pictures. Targets are pixel arrays with their width (the row length) and
// height; rectangles are right and bottom exclusive; everything is cut to the target.
#pragma once

#include "base/rect.h"
#include "gfx/spans.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Rows are expanded into a buffer of this many pixels: wider gump art is refused as damaged.
constexpr int kGumpArtRowBuffer = 1024;

// A checked gump art item: width and height from its index record, a row table of 32-bit offsets
// (in 32-bit words from the item's start) and per row 32-bit runs {pixel: low 16 bits, length: high
// 16 bits} whose positive lengths cover exactly the width.
class GumpArtItem {
public:
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Writes pixels [0, end) of row r into out (end at most the width).
    void expandRow(int r, uint16_t* out, int end) const;
    // Pixel x of row r, as stored.
    uint16_t pixel(int x, int r) const;
    // The runs of row r within columns [from, to) (to at most the width), left to right:
    // f(first column, count, pixel).
    template <class F>
    void forEachRun(int r, int from, int to, F f) const
    {
        const uint8_t* p = m_bytes + static_cast<size_t>(readRunWord(m_bytes + 4 * r)) * 4;
        int covered = 0;
        while (covered < to) {
            const uint32_t v = readRunWord(p);
            const int run = static_cast<int16_t>(v >> 16);
            p += 4;
            if (run <= 0) continue;
            const int start = covered;
            covered = std::min(covered + run, to);
            if (covered > from) {
                const int first = std::max(start, from);
                f(first, covered - first, static_cast<uint16_t>(v));
            }
        }
    }

    // CheckedItems' interface.
    bool check(int32_t id, const uint8_t* bytes, int32_t length, int32_t extra);
    void rebind(const uint8_t* bytes, int32_t) { m_bytes = bytes; }

private:
    // A little-endian 32-bit word of the item.
    static uint32_t readRunWord(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    const uint8_t* m_bytes = nullptr;
    int m_width = 0;
    int m_height = 0;
};

class GumpArt {
public:
    static constexpr int32_t kGumpArtIds = 0x10000;
    // Gump art `id`, or null when missing or damaged (reported once).
    static const GumpArtItem* Get(int32_t id);
    // Checks item `id` again at its next fetch.
    static void Forget(int32_t id);
    // Forgets every item (the data files were replaced).
    static void ForgetAll();
};

// The size of a gump art item; 0, 0 for a missing or damaged one.
void GumpArtGetSize(int32_t id, int* width, int* height);
// Its width alone, its height alone (0 for a missing or damaged item).
int GumpArtWidth(int32_t id);
int GumpArtHeight(int32_t id);
// Draws the item with its top-left at (x, y), cut to the target; when use565 is on, each target
// pixel written from a non-zero art pixel is converted to 5-6-5.
void GumpArtDraw(SpanCallback span, int32_t id, int x, int y, uint16_t* target, int targetWidth, int targetHeight);
// The same, cut to the rectangle as well.
void GumpArtDrawClipped(SpanCallback span, int32_t id, const Rect& rect, int x, int y, uint16_t* target,
                        int targetWidth, int targetHeight);
// The item's pixel at (x, y) (5-6-5 when use565 is on); 0 where transparent, outside the item or for
// a missing item.
uint16_t GumpArtHitTest(int32_t id, int x, int y);

// Copies a raw picture of sourceWidth x sourceHeight with its top-left at (x, y) row by row through
// the callback, cut to the target (and the rectangle). Pixels go as they stand: no 5-6-5 conversion.
void BitmapBlit(SpanCallback span, const uint16_t* source, int sourceWidth, int sourceHeight, int x, int y,
                uint16_t* target, int targetWidth, int targetHeight);
void BitmapBlitClipped(SpanCallback span, const uint16_t* source, const Rect& rect, int sourceWidth, int sourceHeight,
                       int x, int y, uint16_t* target, int targetWidth, int targetHeight);
