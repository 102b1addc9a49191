/*
 * Builds PNG images in memory and writes finished ones to disk. The encoders for packed RGB and
 * RGBA pixels go through encodePacked, which gives encodePngRows a callback that copies one row at
 * a time; encodePngRows checks the arguments, compresses the rows and lays out the chunks. A
 * failed encoding travels as an empty vector, which writePng turns into an error, so the writers
 * can pass an encoder's result straight on.
 */
#include "platform/png.h"

#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace platform {

namespace {
// PNG stores its integers most significant byte first: 13 is appended as 00 00 00 0D.
void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size)
{
    putBE32(out, static_cast<uint32_t>(size));
    // The checksum covers the type and the data but not the length before them. An index is kept,
    // not a pointer, because the inserts may move the buffer.
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + size));
    putBE32(out, static_cast<uint32_t>(crc));
}

bool writePng(const std::string& path, const std::vector<uint8_t>& png, int width, int height, std::string* error)
{
    // Tested before the file is opened, so a failed encoding leaves an existing file at path as it
    // was.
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
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // fail to reach the disk only here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = "cannot write '" + path + "'";
    return ok;
}

}  // namespace

std::vector<uint8_t> encodePngRows(int width, int height, int channels, const std::function<void(int, uint8_t*)>& fillRow)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !fillRow) return {};
    std::vector<uint8_t> out(kSignature, kSignature + 8);

    uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    // 8 bits, RGB or RGBA, deflate, no filter method, no interlace
    header[8] = 8;
    // Colour type 6 is RGB with alpha, 2 is plain RGB.
    header[9] = static_cast<uint8_t>(channels == 4 ? 6 : 2);
    putChunk(out, "IHDR", header, sizeof header);

    // Each row: filter type 0 (none), then its pixels. The buffers are left uninitialised: every
    // byte of the rows is written, and deflate writes only the start of its output buffer, so the
    // untouched rest of it is never brought into memory.
    size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // One extra byte per row holds the filter type: 2x2 RGB has 6 pixel bytes a row, so 14 in all,
    // with the second row at offset 7.
    size_t rawSize = (rowBytes + 1) * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.get() + (rowBytes + 1) * static_cast<size_t>(y);
        row[0] = 0;
        fillRow(y, row + 1);
    }
    // Room for the worst case; compress2 then replaces packedSize with the length really used,
    // which becomes the IDAT size.
    uLongf packedSize = compressBound(static_cast<uLong>(rawSize));
    std::unique_ptr<uint8_t[]> packed(new uint8_t[packedSize]);
    if (compress2(packed.get(), &packedSize, raw.get(), static_cast<uLong>(rawSize), Z_BEST_SPEED) != Z_OK) return {};
    putChunk(out, "IDAT", packed.get(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

namespace {
std::vector<uint8_t> encodePacked(const uint8_t* pixels, int width, int height, int channels)
{
    if (!pixels) return {};
    // A negative width gives a meaningless value here, but encodePngRows refuses it before the
    // callback can use it.
    size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    return encodePngRows(width, height, channels, [&](int y, uint8_t* out) {
        std::memcpy(out, pixels + rowBytes * static_cast<size_t>(y), rowBytes);
    });
}
}  // namespace

std::vector<uint8_t> encodePngRgb(const uint8_t* rgb, int width, int height) { return encodePacked(rgb, width, height, 3); }
std::vector<uint8_t> encodePngRgba(const uint8_t* rgba, int width, int height)
{
    return encodePacked(rgba, width, height, 4);
}

// The width and height serve only the error text for an empty image.
bool writePngFile(const std::string& path, const std::vector<uint8_t>& png, int width, int height, std::string* error)
{
    return writePng(path, png, width, height, error);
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
