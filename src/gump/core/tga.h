// LoadTGA: reads a TGA picture (true colour, uncompressed or run-length, 16 or 24 bits per pixel,
// rows bottom-up) into a 16-bit picture of the size the caller expects: the tutorial pictures.
#pragma once

#include "gfx/pixels.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kTgaHeaderBytes = 18;

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;  // not used: rows are always read bottom-up
};

enum class TgaResult {
    Loaded,
    SizeMismatch,  // the file's size is not the picture's
    Invalid,       // colour-mapped, another image type or another depth
    Truncated,     // the file ends inside its header or its pixels
};

// The 18-byte header; false when there are fewer bytes.
bool ReadTgaHeader(const uint8_t* data, size_t size, TgaHeader& header);
// Decodes the file's bytes into width x height pixels (top row first): 24-bit pixels become 5-5-5
// (a non-black pixel never becomes 0), 16-bit ones are kept as they stand, and then every 0 becomes
// 0x0421, so the picture has no transparent pixel. `out` is written only when Loaded.
TgaResult DecodeTga(const uint8_t* data, size_t size, int width, int height, uint16_t* out);

// Loads the file (found through the file manager) into the picture, whose width and height the
// caller has set: 1 when it was filled, else 0 with the picture untouched. A format the reader does
// not take shows the box "Invalid TGA file."; a missing file or one of another size returns 0
// quietly, so callers may probe for optional pictures.
int LoadTGA(const char* fileName, GumpBitmap* picture);
