// Reading the PNG files the client and its tools write (8-bit RGB or RGBA, no interlace), so that
// tests can look at the pixels of a screenshot or an inspected picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct RgbImage {
    int width = 0;
    int height = 0;
    int channels = 3;          // 3: RGB; 4: RGBA (alpha last)
    std::vector<uint8_t> rgb;  // `channels` bytes a pixel, rows packed

    const uint8_t* at(int x, int y) const
    {
        return &rgb[(static_cast<size_t>(y) * width + x) * static_cast<size_t>(channels)];
    }
};

// Decodes a PNG file; false with a reason for anything it cannot read (also a bad checksum).
bool readPng(const std::string& path, RgbImage& out, std::string* error);

}  // namespace testkit
