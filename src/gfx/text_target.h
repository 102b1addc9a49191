// TextTarget: the picture text is drawn into (pixels, row length, rows), made from a GumpBitmap or
// from a raw pixel array such as the back buffer.
#pragma once

#include "gfx/pixels.h"

#include <cstdint>

struct TextTarget {
    uint16_t* pixels = nullptr;
    int width = 0;   // pixels per row
    int height = 0;  // rows

    TextTarget() = default;
    TextTarget(uint16_t* p, int w, int h) : pixels(p), width(w), height(h) {}
    // A picture (null: nothing is drawn).
    TextTarget(GumpBitmap* picture)  // NOLINT(google-explicit-constructor): a picture is a target
        : pixels(picture ? picture->pixels() : nullptr), width(picture ? picture->width : 0),
          height(picture ? picture->height : 0)
    {
    }

    bool valid() const { return pixels && width > 0 && height > 0; }
};
