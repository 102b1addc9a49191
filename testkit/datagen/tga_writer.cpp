/*
 * Encodes an image into the bytes of a TGA file and converts 5-5-5 pictures into such images.
 * encodeTga writes the header and identification field, then walks the rows from last to first,
 * sending each through the packet encoder or straight to putPixel. Pixel values must already suit
 * the image's depth, which tgaFromPicture sees to.
 */
#include "datagen/tga_writer.h"

#include <algorithm>

namespace datagen {

namespace {

// Any depth other than 16 is written as three bytes.
void putPixel(std::vector<uint8_t>& out, uint32_t p, int depth)
{
    if (depth == 16) {
        putLe16(out, static_cast<uint16_t>(p));
        return;
    }
    out.push_back(static_cast<uint8_t>(p & 0xFF));          // blue
    out.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));   // green
    out.push_back(static_cast<uint8_t>((p >> 16) & 0xFF));  // red
}

// One row as packets: a stretch of 2 or more equal pixels is a repeat packet, anything else goes
// into raw packets; at most 128 pixels a packet.
void encodeRow(std::vector<uint8_t>& out, const uint32_t* row, int width, int depth)
{
    int x = 0;
    while (x < width) {
        // Capped at 128 because the packet byte has seven bits for the count less one; 300 equal
        // pixels become packets of 128, 128 and 44.
        int run = 1;
        while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            putPixel(out, row[x], depth);
            x += run;
            continue;
        }
        // The raw packet stops just before the next equal pair: A B C C gives a raw packet of A B,
        // then a repeat packet of two C.
        int n = 1;
        while (x + n < width && n < 128 && !(x + n + 1 < width && row[x + n] == row[x + n + 1])) ++n;
        out.push_back(static_cast<uint8_t>(n - 1));
        for (int i = 0; i < n; ++i) putPixel(out, row[x + i], depth);
        x += n;
    }
}

}  // namespace

std::vector<uint8_t> encodeTga(const TgaImage& image, const TgaOptions& options)
{
    std::vector<uint8_t> out;
    std::string id = options.idField.substr(0, 255);
    out.push_back(static_cast<uint8_t>(id.size()));
    out.push_back(options.colorMapType);
    // An explicit imageType changes this byte alone; the pixels are still encoded as runLength
    // says.
    out.push_back(options.imageType ? options.imageType : (options.runLength ? 10 : 2));
    out.insert(out.end(), 5, 0);  // colour map specification
    putLe16(out, 0);              // x origin
    putLe16(out, 0);              // y origin
    putLe16(out, static_cast<uint16_t>(image.width));
    putLe16(out, static_cast<uint16_t>(image.height));
    out.push_back(static_cast<uint8_t>(image.depth));
    out.push_back(0);  // descriptor: bottom-left origin
    out.insert(out.end(), id.begin(), id.end());
    // Pixels are stored top row first, so counting down matches the bottom-left origin declared
    // above.
    for (int y = image.height - 1; y >= 0; --y) {
        const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        if (options.runLength) {
            encodeRow(out, row, image.width, image.depth);
        } else {
            for (int x = 0; x < image.width; ++x) putPixel(out, row[x], image.depth);
        }
    }
    return out;
}

TgaImage tgaFromPicture(const Picture& picture, int depth)
{
    TgaImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.depth = depth;
    image.pixels.reserve(picture.pixels.size());
    // Repeats the top bits at the bottom so that the full range is reached: 31 becomes 248 | 7 =
    // 255, 16 becomes 132 and 0 stays 0.
    auto expand = [](int c) { return static_cast<uint32_t>((c << 3) | (c >> 2)); };
    for (uint16_t p : picture.pixels) {
        if (depth == 16) image.pixels.push_back(p);
        else image.pixels.push_back(expand((p >> 10) & 31) << 16 | expand((p >> 5) & 31) << 8 | expand(p & 31));
    }
    return image;
}

}  // namespace datagen
