/*
 * Rims text in place, in one pass over the inner pixels.
 */
#include "gfx/outline_text.h"

#include <cstddef>

void OutlineText(uint16_t* pixels, int width, int height, uint16_t colour)
{
    if (!pixels || width < 3 || height < 3) return;
    auto at = [&](int x, int y) -> uint16_t& { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; };
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            uint16_t p = at(x, y);
            // Rim pixels written earlier in the pass already hold the colour; skipping them keeps
            // the rim one pixel wide.
            if (p == 0 || p == colour) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (at(x + dx, y + dy) == 0) at(x + dx, y + dy) = colour;
        }
}
