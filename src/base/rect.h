// Rect: a rectangle of 32-bit edges with right and bottom exclusive, and RectsIntersect, the overlap
// test the whole client uses (touching rectangles do not overlap).
#pragma once

#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline bool RectsIntersect(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
