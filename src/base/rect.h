// Rect: a rectangle of 32-bit edges, right and bottom exclusive, and the overlap test used throughout.
#pragma once

#include <algorithm>
#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// True when the rectangles share a pixel; touching rectangles do not overlap.
inline bool RectsIntersect(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The part of a that lies in b; empty (possibly with right < left or bottom < top) when they share
// no pixel.
inline Rect RectIntersection(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// pieces[0, count) less `cut`, in place, each piece cut into at most four that lie outside it; the
// new count (0: `cut` covers them all), or -1, with the pieces as they were, when the result would
// take more than `capacity` (at most 16) pieces.
inline int SubtractRect(Rect* pieces, int count, const Rect& cut, int capacity)
{
    constexpr int kMost = 16;
    capacity = std::min(capacity, kMost);
    // A cut that meets no piece leaves them as they are; the drawing passes ask that most often.
    const auto meetsCut = [&](const Rect& p) { return RectsIntersect(p, cut); };
    if (count <= capacity && std::none_of(pieces, pieces + count, meetsCut)) return count;
    Rect out[kMost];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Rect& p = pieces[i];
        if (!RectsIntersect(p, cut)) {
            if (n == capacity) return -1;
            out[n++] = p;
            continue;
        }
        const int32_t top = std::max(p.top, cut.top), bottom = std::min(p.bottom, cut.bottom);
        const Rect parts[4] = {{p.left, p.top, p.right, top},
                               {p.left, bottom, p.right, p.bottom},
                               {p.left, top, std::max(p.left, cut.left), bottom},
                               {std::min(p.right, cut.right), top, p.right, bottom}};
        for (const Rect& q : parts) {
            if (q.empty()) continue;
            if (n == capacity) return -1;
            out[n++] = q;
        }
    }
    std::copy(out, out + n, pieces);
    return n;
}
