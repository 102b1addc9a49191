/*
 * Turns the bytes of a TGA picture into 16-bit pixels in two steps. LoadTGA reads a bounded part
 * of the file into memory, and DecodeTga checks the header and unpacks the pixels into a buffer of
 * its own, which it copies to the caller only after the last row has succeeded. All reads after
 * the header go through Reader, so a file that stops early ends as Truncated at whichever read
 * first falls short.
 */
#include "gump/core/tga.h"

#include "base/report.h"
#include "data/filemanager.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kRunLengthTrueColour = 10;
constexpr uint16_t kNoTransparency = MakeColor16(8, 8, 8);

// Bytes read in order, never past the end.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool take(size_t n, const uint8_t*& out)
    {
        // Compares with what is left instead of adding n to pos, so a huge n cannot wrap round.
        // This needs pos <= size from the start, which DecodeTga ensures by having ReadTgaHeader
        // demand 18 bytes first.
        if (n > size - pos) return false;
        out = data + pos;
        pos += n;
        return true;
    }
};

uint16_t pixelOf(const uint8_t* p, int bytes)
{
    // Two-byte pixels are low byte first and keep all 16 bits; three-byte ones come as blue,
    // green, red.
    if (bytes == 2) return static_cast<uint16_t>(p[0] | (p[1] << 8));
    int b = p[0] >> 3, g = p[1] >> 3, r = p[2] >> 3;
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return 0;
    // For example, bytes 7, 7, 7 all shift down to 0 but were not black, so they become 1, the
    // darkest blue.
    if (r == 0 && g == 0 && b == 0) return 1;  // dark, but not transparent black
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

}  // namespace

bool ReadTgaHeader(const uint8_t* data, size_t size, TgaHeader& h)
{
    if (!data || size < kTgaHeaderBytes) return false;
    h.idLength = data[0];
    h.colorMapType = data[1];
    h.imageType = data[2];
    h.width = static_cast<uint16_t>(data[12] | (data[13] << 8));
    h.height = static_cast<uint16_t>(data[14] | (data[15] << 8));
    h.depth = data[16];
    h.descriptor = data[17];
    return true;
}

TgaResult DecodeTga(const uint8_t* data, size_t size, int width, int height, uint16_t* out)
{
    TgaHeader h;
    if (!ReadTgaHeader(data, size, h)) return TgaResult::Truncated;
    if (h.width != width || h.height != height) return TgaResult::SizeMismatch;
    // The size was compared first, so a picture of another size stays a quiet SizeMismatch even
    // when its format is one that would give Invalid.
    if (h.colorMapType != 0 || (h.imageType != kTrueColour && h.imageType != kRunLengthTrueColour) ||
        (h.depth != 24 && h.depth != 16))
        return TgaResult::Invalid;
    if (!out || width <= 0 || height <= 0) return TgaResult::SizeMismatch;

    const int bytes = h.depth / 8;
    Reader in{data, size, kTgaHeaderBytes};
    const uint8_t* skip = nullptr;
    // Steps over the identification field, 0 to 255 bytes long. No colour map has to be skipped,
    // as the type check above accepts only files without one.
    if (!in.take(h.idLength, skip)) return TgaResult::Truncated;
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int r = 0; r < height; ++r) {
        // The file's first row is the bottom one: with height 3, r = 0 fills row 2 and r = 2 fills
        // row 0.
        uint16_t* row = pixels.data() + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(width);
        const uint8_t* p = nullptr;
        if (h.imageType == kTrueColour) {
            if (!in.take(static_cast<size_t>(width) * static_cast<size_t>(bytes), p)) return TgaResult::Truncated;
            for (int x = 0; x < width; ++x) row[x] = pixelOf(p + x * bytes, bytes);
            continue;
        }
        // Packets until the row is full; pixels of a packet beyond the row's end are read and dropped.
        for (int x = 0; x < width;) {
            const uint8_t* head = nullptr;
            if (!in.take(1, head)) return TgaResult::Truncated;
            // The low seven bits hold the count less one, and the top bit tells a run from literal
            // pixels: 0x83 is one pixel repeated 4 times, 0x03 is 4 pixels in full.
            int n = (head[0] & 0x7F) + 1;
            if (head[0] & 0x80) {
                if (!in.take(static_cast<size_t>(bytes), p)) return TgaResult::Truncated;
                uint16_t v = pixelOf(p, bytes);
                // A run is cut at the row's end: with width 10, x = 8 and n = 4, two pixels are
                // written.
                int fits = std::min(n, width - x);
                std::fill(row + x, row + x + fits, v);
                x += fits;
            } else {
                // All n pixels are taken even if the row has room for fewer, or the next packet's
                // head would be read from the middle of pixel data.
                if (!in.take(static_cast<size_t>(n) * static_cast<size_t>(bytes), p)) return TgaResult::Truncated;
                for (int i = 0; i < n && x < width; ++i, ++x) row[x] = pixelOf(p + i * bytes, bytes);
            }
        }
    }
    for (uint16_t& v : pixels)
        if (v == 0) v = kNoTransparency;
    std::memcpy(out, pixels.data(), pixels.size() * sizeof(uint16_t));
    return TgaResult::Loaded;
}

int LoadTGA(const char* fileName, GumpBitmap* picture)
{
    if (!fileName || !picture) return 0;
    std::FILE* f = FileManager::open(fileName, "rb");
    if (!f) return 0;
    // At most what a picture of this size can take: its header, an identification field and one
    // packet header per pixel.
    const size_t cap = kTgaHeaderBytes + 255 + static_cast<size_t>(picture->width) * picture->height * 4;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    // A read may return less than asked for, so the loop goes on until it gets nothing or reaches
    // the cap. For a 100 x 50 picture the cap is 18 + 255 + 20000 = 20273 bytes, and anything
    // behind that is left unread.
    while (bytes.size() < cap) {
        size_t got = FileManager::read(chunk, 1, std::min(sizeof chunk, cap - bytes.size()), f);
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    FileManager::close(f);
    switch (DecodeTga(bytes.data(), bytes.size(), picture->width, picture->height, picture->pixels())) {
    case TgaResult::Loaded: return 1;
    case TgaResult::Invalid: ShowMessageBox("Invalid TGA file.", "Error", nullptr); return 0;
    case TgaResult::Truncated: ZQReport::error("LoadTGA: '%s' ends before its pixels do.\n", fileName); return 0;
    default: return 0;
    }
}
