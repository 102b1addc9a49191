// The row walk of run-length static art, shared by the blitter (skip_draw_handler.cpp) and the
// wide walks of span_wide.cpp, which set their tables up once per item instead of once per run.
#pragma once

#include "gfx/skip_draw_handler.h"
#include "gfx/span_ops.h"

#include <cstddef>
#include <cstdint>

namespace artrows {

// Where a walk writes: the item's column c of row firstRow + k is pixel target[rowIndex + k * pitch
// + c]. Clipped walks keep to the item's columns [cl, cr).
struct Walk {
    uint16_t* target;
    int pitch;
    ptrdiff_t rowIndex;
    int firstRow, endRow;
    int cl = 0, cr = 0;
};

// Hands the runs of the walk's rows to op(t, s, n). Clipped, the walk of a row ends at the first run
// right of the columns. Indexes stay integers until a pixel that is written is addressed, so an item
// reaching left of the buffer's start never forms a pointer outside it.
template <bool Clipped, class Op>
inline void walk(Op op, const ArtItem& item, const Walk& w)
{
    ptrdiff_t rowIndex = w.rowIndex;
    for (int r = w.firstRow; r < w.endRow; ++r, rowIndex += w.pitch) {
        const uint16_t* p = item.row(r);
        int c = 0;
        for (;;) {
            int count = p[1];
            if (count == 0) break;
            c += p[0];
            if constexpr (Clipped) {
                if (c >= w.cr) break;
                int end = c + count;
                if (end > w.cl) {
                    int from = c < w.cl ? w.cl : c;
                    int to = end > w.cr ? w.cr : end;
                    op(w.target + (rowIndex + from), p + 2 + (from - c), to - from);
                }
            } else {
                op(w.target + (rowIndex + c), p + 2, count);
            }
            c += count;
            p += 2 + count;
        }
    }
}

// The ops that have a wide walk.
template <class Op>
constexpr bool kWide = false;
template <bool K>
constexpr bool kWide<spanops::Hue<K>> = true;
template <bool K>
constexpr bool kWide<spanops::PartialHue<K>> = true;
template <bool K>
constexpr bool kWide<spanops::Translucent<K>> = true;

// Walks the item with op's pixels many at a time; false (nothing drawn) where the processor lacks the
// instructions, and the caller walks with the op itself.
template <bool Clipped, class Op>
bool wideWalk(const Op& op, const ArtItem& item, const Walk& w);

}  // namespace artrows
