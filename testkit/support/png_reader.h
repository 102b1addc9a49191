// Reading the PNG files the client writes (8-bit RGB, no interlace), so that tests can look at
// the pixels of a screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows packed

    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Decodes a PNG file; false with a reason for anything it cannot read (also a bad checksum).
bool readPng(const std::string& path, RgbImage& out, std::string* error);

}  // namespace testkit
