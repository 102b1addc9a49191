/*
 * Turns a PNG file into packed pixel rows in three stages: it walks the chunks and checks their
 * checksums, inflates the joined picture data with zlib, then undoes each row's filter. Every
 * failure leaves through one helper that stores the reason, and the output may be partly filled by
 * then, so it counts only after a true result.
 */
#include "support/png_reader.h"

#include "support/files.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace testkit {

namespace {
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

bool fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// Picks whichever of left (a), above (b) and above left (c) lies nearest to a + b - c, with ties
// going to a, then b. For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the
// result is 20.
uint8_t paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}
}  // namespace

bool readPng(const std::string& path, RgbImage& out, std::string* error)
{
    std::vector<uint8_t> f = readBinaryFile(path);
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (f.size() < 8 || std::memcmp(f.data(), kSig, 8) != 0) return fail(error, "not a PNG file");
    size_t at = 8;
    std::vector<uint8_t> packed;
    bool header = false, end = false;
    while (!end) {
        // Length, type and checksum take 4 bytes each; having these 12 present keeps the
        // subtraction in the next check from wrapping.
        if (at + 12 > f.size()) return fail(error, "truncated chunk");
        uint32_t len = be32(&f[at]);
        if (len > f.size() - at - 12) return fail(error, "chunk longer than the file");
        const uint8_t* type = &f[at + 4];
        const uint8_t* data = &f[at + 8];
        uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + len);
        if (crc != be32(data + len)) return fail(error, "bad chunk checksum");
        if (!std::memcmp(type, "IHDR", 4)) {
            if (len != 13) return fail(error, "bad header");
            out.width = static_cast<int>(be32(data));
            out.height = static_cast<int>(be32(data + 4));
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
                return fail(error, "not 8-bit RGB or RGBA without interlace");
            out.channels = data[9] == 6 ? 4 : 3;
            header = true;
        } else if (!std::memcmp(type, "IDAT", 4)) {
            // The picture may be split over several chunks, which together form one zlib stream,
            // so they are joined before inflating.
            packed.insert(packed.end(), data, data + len);
        } else if (!std::memcmp(type, "IEND", 4)) {
            end = true;
        }
        at += 12 + len;
    }
    if (!header || out.width <= 0 || out.height <= 0) return fail(error, "no header");
    const size_t bpp = static_cast<size_t>(out.channels);
    size_t row = static_cast<size_t>(out.width) * bpp;
    // Each row is preceded by its filter byte: an RGB picture 2 wide has 6 pixel bytes but 7 raw
    // bytes a row.
    std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(out.height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size())
        return fail(error, "bad picture data");
    out.rgb.assign(row * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        uint8_t filter = raw[y * (row + 1)];
        const uint8_t* in = &raw[y * (row + 1) + 1];
        uint8_t* cur = &out.rgb[y * row];
        const uint8_t* prev = y > 0 ? &out.rgb[(y - 1) * row] : nullptr;
        for (size_t i = 0; i < row; ++i) {
            // Neighbours come from bytes already decoded, so rows must run downwards and bytes
            // left to right. Stepping back bpp bytes stays in the same colour channel; outside the
            // picture a neighbour counts as 0.
            int a = i >= bpp ? cur[i - bpp] : 0, b = prev ? prev[i] : 0, c = (prev && i >= bpp) ? prev[i - bpp] : 0;
            switch (filter) {
            case 0: cur[i] = in[i]; break;
            // The sum is kept modulo 256, so 250 + 10 gives 4.
            case 1: cur[i] = static_cast<uint8_t>(in[i] + a); break;
            case 2: cur[i] = static_cast<uint8_t>(in[i] + b); break;
            case 3: cur[i] = static_cast<uint8_t>(in[i] + (a + b) / 2); break;
            case 4: cur[i] = static_cast<uint8_t>(in[i] + paeth(a, b, c)); break;
            default: return fail(error, "bad row filter");
            }
        }
    }
    return true;
}

}  // namespace testkit
