// Writer of TGA pictures as the client's tutorial pictures use them: an 18-byte header (an
// identification field length, no colour map, image type 2 for raw or 10 for run-length true
// colour, the width and height, 16 or 24 bits per pixel), the identification field, then the rows
// from the bottom of the picture up; 24-bit pixels are stored blue, green, red, 16-bit ones as
// little-endian words; a run-length packet never crosses a row's end.
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// A picture as the file holds it: 0xRRGGBB per pixel for 24 bits, the 16-bit value for 16 bits;
// pixels row by row, top row first.
struct TgaImage {
    int width = 0;
    int height = 0;
    int depth = 24;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct TgaOptions {
    bool runLength = false;  // image type 10, else 2
    std::string idField;     // at most 255 bytes are written
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;   // when not 0: written in place of 2 or 10 (to make refused files)
};

std::vector<uint8_t> encodeTga(const TgaImage& image, const TgaOptions& options = {});

// A 5-5-5 picture as a 24-bit image (each channel c as (c << 3) | (c >> 2)) or a 16-bit one (the
// values as they stand).
TgaImage tgaFromPicture(const Picture& picture, int depth);

}  // namespace datagen
