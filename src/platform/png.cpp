#include "platform/png.h"

#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace platform {

namespace {
void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    putBE32(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putBE32(out, static_cast<uint32_t>(crc));
}

// channels 3: RGB (colour type 2); 4: RGBA (colour type 6).
std::vector<uint8_t> encodePng(const uint8_t* rgb, int width, int height, int channels)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    if (width <= 0 || height <= 0 || !rgb) return {};

    std::vector<uint8_t> header;
    putBE32(header, static_cast<uint32_t>(width));
    putBE32(header, static_cast<uint32_t>(height));
    // 8 bits, RGB or RGBA, deflate, no filter method, no interlace
    header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
    putChunk(out, "IHDR", header);

    // Each row: filter type 0 (none), then its pixels.
    size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = rgb + rowBytes * static_cast<size_t>(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    packed.resize(packedSize);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& png, int width, int height, std::string* error)
{
    if (png.empty()) {
        if (error) *error = "cannot encode a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    std::FILE* f = openFile(path, "wb");
    if (!f) {
        if (error) *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = "cannot write '" + path + "'";
    return ok;
}

}  // namespace

std::vector<uint8_t> encodePngRgb(const uint8_t* rgb, int width, int height) { return encodePng(rgb, width, height, 3); }
std::vector<uint8_t> encodePngRgba(const uint8_t* rgba, int width, int height)
{
    return encodePng(rgba, width, height, 4);
}

bool writePngRgb(const std::string& path, const uint8_t* rgb, int width, int height, std::string* error)
{
    return writePng(path, encodePngRgb(rgb, width, height), width, height, error);
}

bool writePngRgba(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error)
{
    return writePng(path, encodePngRgba(rgba, width, height), width, height, error);
}

}  // namespace platform
