// Pixels and pictures: the 5-5-5 pixel form every picture holds, its 5-6-5 output form, the blend
// masks, and GumpBitmap, the picture (width, height, pixels) that gump frames, glyphs, cursors and
// composed pictures share.
#pragma once

#include "window/surfaces.h"

#include <cstddef>
#include <cstdint>

// Pixels are 16 bits: bit 15 clear, red in bits 10-14, green in 5-9, blue in 0-4. The value 0 is
// transparent in every colour-keyed blit, so routines that must produce a visible dark pixel set
// bit 0. Colours are composed with these shifts and blended with these masks whatever "use565" says.
constexpr int kRedShift = 10;
constexpr int kGreenShift = 5;
constexpr uint16_t kBlendMask1 = 0x7BDE;  // each channel without its lowest bit
constexpr uint16_t kBlendMask2 = 0x739C;  // each channel without its two lowest bits
constexpr uint16_t kHalfMask = 0x3DEF;    // kBlendMask1 >> 1

// The 5-5-5 pixel of 8-bit red, green and blue.
constexpr uint16_t MakeColor16(int r, int g, int b)
{
    return static_cast<uint16_t>(((r >> 3) << kRedShift) | ((g >> 3) << kGreenShift) | (b >> 3));
}

constexpr int RedOf(uint16_t p) { return (p >> kRedShift) & 31; }
constexpr int GreenOf(uint16_t p) { return (p >> kGreenShift) & 31; }
constexpr int BlueOf(uint16_t p) { return p & 31; }

// Red, green and blue equal (and bit 15 clear): the pixels a partial hue recolours.
constexpr bool IsGreyPixel(uint16_t p) { return (p >> 5) == (p & 0x3FF); }

// Half way to the light grey (30, 30, 30): the shading of lines and bars.
constexpr uint16_t ShadePixel(uint16_t p) { return static_cast<uint16_t>(((p >> 1) & kHalfMask) + kHalfMask); }

// The 5-6-5 form of a 5-5-5 pixel is window/surfaces.h's Pixel555To565: red to bits 11-15, green to
// bits 6-10 with bit 5 clear, blue unchanged. Paths that draw stored art, gump art or glyphs into a
// shown picture convert every pixel they wrote from a non-zero source pixel when use565 is on; raw
// picture copies and the span callbacks write pixels as they stand.

// A picture: a 16-bit width (also its row length), a 16-bit height, then width x height pixels row
// by row, top row first, in one block of memory. Make one with NewGumpBitmap.
struct GumpBitmap {
    uint16_t width;
    uint16_t height;

    uint16_t* pixels() { return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(this) + kHeaderBytes); }
    const uint16_t* pixels() const
    {
        return reinterpret_cast<const uint16_t*>(reinterpret_cast<const unsigned char*>(this) + kHeaderBytes);
    }
    uint16_t* row(int y) { return pixels() + static_cast<size_t>(y) * width; }

    static constexpr size_t kHeaderBytes = 4;
};
static_assert(sizeof(GumpBitmap) == GumpBitmap::kHeaderBytes);

// A cleared picture of width x height from the memory manager under `tag`; null (with an error
// report) for a size outside 1-65535.
GumpBitmap* NewGumpBitmap(int width, int height, const char* tag);
// Frees a picture of NewGumpBitmap (null is ignored); `tag` is the one it was made with.
void FreeGumpBitmap(GumpBitmap* picture, const char* tag);
