// SkipDrawHandler: the art items of "artidx.mul"/"art.mul" (land diamonds below 0x4000, run-length
// static art from 0x4000), checked once when fetched, their pixel hit test, and the run-length
// blitter that hands each visible run of a static art item to a span callback.
#pragma once

#include "base/rect.h"
#include "gfx/span_ops.h"
#include "gfx/spans.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kFirstStaticArt = 0x4000;
constexpr int kLandArtSize = 44;       // a land diamond is 44 x 44 pixels
constexpr int kLandArtPixels = 1012;  // of which these are stored

// The stored layout of a land diamond: row r (0-43) holds `width` pixels from column `start`, the
// first of them at pixel `offset` of the item. Rows 0-21 hold 2, 4, ... 44 pixels, rows 22-43 44,
// 42, ... 2.
struct LandArtRow {
    int start;
    int width;
    int offset;
};
LandArtRow landArtRow(int r);

// A checked art item. Static art: width, height and per row a list of runs {skip, count, count
// pixels}, every run inside the width and the item. Land art: 1012 pixels in the diamond layout.
class ArtItem {
public:
    uint16_t width() const { return m_width; }
    uint16_t height() const { return m_height; }
    bool isLand() const { return m_land; }
    // Land art: the 1012 stored pixels.
    const uint16_t* landPixels() const { return m_land ? m_words : nullptr; }
    // Static art: the first run header of row r ({skip, count, pixels...}, count 0 ends the row).
    const uint16_t* row(int r) const { return m_words + 4 + m_height + m_words[4 + r]; }
    // Some run holds a pixel 0 (which keyed callbacks skip).
    bool hasZeroInRuns() const { return m_zeroInRuns; }
    // The item as 16-bit words (the runs' pixels are words of it).
    const uint16_t* words() const { return m_words; }

    // Static art: every run of every row in one list, for an unclipped draw into a target whose rows
    // are `pitch` pixels apart: the run's offset from the item's top-left pixel, the word index of
    // its first pixel and its count. Made at the first such draw and again when the row length
    // changes, so that a draw walks no run headers and finds no row.
    using Run = spanops::CopyRun;
    const std::vector<Run>& runsFor(int pitch) const;

    // CheckedItems' interface.
    bool check(int32_t id, const uint8_t* bytes, int32_t length, int32_t extra);
    void rebind(const uint8_t* bytes, int32_t length);

private:
    void bindWords(const uint8_t* bytes, int32_t length);

    const uint16_t* m_words = nullptr;  // the item as 16-bit words in the machine's order
    int32_t m_wordCount = 0;
    std::unique_ptr<uint16_t[]> m_copy;  // when the item's bytes cannot be read as words in place
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    bool m_land = false;
    bool m_zeroInRuns = false;
    mutable std::vector<Run> m_runs;
    mutable int m_runsPitch = 0;
    mutable bool m_runsMade = false;
};

class SkipDrawHandler {
public:
    static constexpr int32_t kArtIds = 0x10000;

    static void startup();

    // Art item `id` from the data cache, checked; null when it is missing or damaged (a damaged item
    // is reported once). Valid until the next fetch from the data cache.
    static const ArtItem* GetArt(int32_t id);
    // Checks item `id` again at its next fetch (after an art update rewrote it).
    static void ForgetArt(int32_t id);

    // The pixel at (x, y) of a static art item, relative to its top-left: 0 where transparent,
    // outside the item, for land art and for null.
    static uint16_t GetPixel(const ArtItem* item, int x, int y);

    // The target of Draw and DrawClipped: 16-bit pixels with rows `pitch` pixels apart, target
    // position (x, y) being pixel pixels[origin + y * pitch + x]. The origin lets a caller address a
    // window of a larger buffer (the back buffer's ring) whose (0, 0) lies outside the buffer; only
    // pixels that are really written are ever formed as pointers.
    static void SetTarget(uint16_t* pixels, int pitch, ptrdiff_t origin = 0);
    static uint16_t* target();
    static int targetPitch();
    static ptrdiff_t targetOrigin();
    // The pixel at target position (x, y); the position must lie inside the target's buffer.
    static uint16_t* targetPixel(int x, int y) { return target() + (targetOrigin() + static_cast<ptrdiff_t>(y) * targetPitch() + x); }

    // Draws a static art item with its top-left at (x, y) of the target, unclipped: the caller
    // keeps the item's rectangle inside the target. Nothing for null or land art.
    static void Draw(SpanCallback span, const ArtItem* item, int x, int y);
    // Draws the part of a static art item inside `clip` (target coordinates, right and bottom
    // exclusive).
    static void DrawClipped(SpanCallback span, const ArtItem* item, const Rect& clip, int x, int y);

    // Clips exactly as DrawClipped does and hands each visible span, with the target position (x, y)
    // of its first pixel, to `visit` (the circle of transparency blends by that position).
    using SpanVisitor = void (*)(void* context, int x, int y, uint16_t* target, const uint16_t* source, int count);
    static void DrawClippedVisit(SpanVisitor visit, void* context, const ArtItem* item, const Rect& clip, int x, int y);

    // True when the low four bits of the draw flags are 0 (no blend mode).
    static bool IsPlainMode(uint32_t flags) { return (flags & 15) == 0; }
    // Selects the blend table of the flags' low four bits (8-15 act as 1).
    static void SetBlendMode(uint32_t flags);
};

// Art `id & 0x7FFF`, or art 0 when that is missing.
const ArtItem* GetArtItem(int32_t id);
