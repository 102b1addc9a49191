// A small PNG writer: 8-bit RGB and RGBA pictures compressed with zlib's deflate.
#pragma once

#include <cstdint>
#include <functional>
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

// Encodes width x height pixels of `channels` bytes (3: RGB, 4: RGBA) whose rows fillRow(y, out)
// writes (width x channels bytes each), without a copy of the whole picture beside the rows.
std::vector<uint8_t> encodePngRows(int width, int height, int channels, const std::function<void(int, uint8_t*)>& fillRow);
// Writes an encoded PNG file image to path; false with a reason.
bool writePngFile(const std::string& path, const std::vector<uint8_t>& png, int width, int height, std::string* error);

}  // namespace platform
