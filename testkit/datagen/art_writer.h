// Writers of the art formats: static art (run-length rows of skips and runs), land art (the 44 x 44
// diamond's 1012 pixels), gump art (32-bit row offsets and runs of one pixel value), "hues.mul",
// "palette.mul" and "animinfo.mul"; and Picture, a plain 16-bit 5-5-5 picture with a few drawing
// helpers for making art.
#pragma once

#include "datagen/datafiles.h"

#include <array>
#include <cstdint>
#include <vector>

namespace datagen {

constexpr uint16_t rgb555(int r, int g, int b)
{
    return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}

// width x height 5-5-5 pixels, 0 transparent.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint16_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, uint16_t p)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = p;
    }
    void fillRect(int x, int y, int w, int h, uint16_t p)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, p);
    }
    void fillEllipse(int cx, int cy, int rx, int ry, uint16_t p)
    {
        for (int j = cy - ry; j <= cy + ry; ++j)
            for (int i = cx - rx; i <= cx + rx; ++i) {
                long dx = i - cx, dy = j - cy;
                if (dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<long>(rx) * rx * ry * ry) set(i, j, p);
            }
    }
};

// ---- static art (art ids from 0x4000)

// One run of a static art row: `skip` transparent pixels after the previous run (or the row's left
// edge), then the pixels (which may hold 0).
struct ArtRun {
    uint16_t skip = 0;
    std::vector<uint16_t> pixels;
};

// The item: header word (the byte count of the rows), width, height, the row table (offsets in
// 16-bit words from the table's end), then each row's runs closed by a run header of count 0.
std::vector<uint8_t> encodeStaticArtRuns(int width, int height, const std::vector<std::vector<ArtRun>>& rows);
// The item of a picture: each stretch of non-zero pixels of a row becomes one run.
std::vector<uint8_t> encodeStaticArt(const Picture& picture);

// ---- land art (art ids below 0x4000)

// The 1012 pixels of the diamond of a 44 x 44 picture: rows 0-21 hold 2, 4, ... 44 pixels centred
// (starting at column 21 - row), rows 22-43 hold 44, 42, ... 2 (starting at column row - 22).
std::vector<uint8_t> encodeLandArt(const Picture& picture);
// A 44 x 44 picture whose diamond is `colour`, with a lighter rim along its upper edges.
Picture landDiamond(uint16_t colour);

// ---- gump art

// A gump art item and the index record's extra (width << 16 | height): 4-byte row offsets in 32-bit
// words from the item's start, then per row runs {pixel | length << 16} covering the width.
struct GumpArtItemBytes {
    std::vector<uint8_t> bytes;
    int32_t extra = 0;
};
GumpArtItemBytes encodeGumpArt(const Picture& picture);

// ---- hues.mul, palette.mul, animinfo.mul

// 375 groups: a 4-byte header (0) and 8 entries of 88 bytes; entries not given are zero.
std::vector<uint8_t> encodeHues(const std::vector<HueEntry>& entries);
// Hue entry i of the generator's standard table: a ramp from a dark shade of a colour (8/31 of it)
// to the colour, which walks round the colour wheel with i (a few numbers the client shows with a
// meaning have colours of their own), named "Hue <i + 1>".
HueEntry standardHue(int i);
// A ramp of 32 colours climbing from `lowest`/31 of the colour (5-bit channels r, g, b) to the colour.
HueEntry rampHue(int r, int g, int b, int lowest, const std::string& name);
std::vector<HueEntry> standardHues();

std::vector<uint8_t> encodePalette(const std::array<uint8_t, 768>& rgb);
// 1000 entries {walk frames, run frames}.
std::vector<uint8_t> encodeAnimInfo(const std::vector<std::array<uint8_t, 2>>& speeds);

}  // namespace datagen
