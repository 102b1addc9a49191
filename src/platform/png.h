// A small PNG writer: 8-bit RGB and RGBA pictures compressed with zlib's deflate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Encodes width x height RGB pixels (3 bytes each, rows packed) as a PNG file image.
std::vector<uint8_t> encodePngRgb(const uint8_t* rgb, int width, int height);

// Writes the PNG to path; false with a reason when the file cannot be written.
bool writePngRgb(const std::string& path, const uint8_t* rgb, int width, int height, std::string* error);

// The same for RGBA pixels (4 bytes each, alpha last, 0 fully transparent).
std::vector<uint8_t> encodePngRgba(const uint8_t* rgba, int width, int height);
bool writePngRgba(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error);

}  // namespace platform
