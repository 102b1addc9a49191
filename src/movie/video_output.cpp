/*
 * Turns decoded colours into 15- or 16-bit pixels and carries finished frames to the front
 * surface. VideoInitOutput settles the pixel format and brightness and builds the tables that the
 * YUV conversions look up, so it has to run before any frame is decoded. VideoPrepareFrames then
 * supplies a current and a previous frame, in the player's own storage or the caller's buffers,
 * and VideoSwapBuffers exchanges their roles. VideoPresentFrame blits the current frame with the
 * scaling, centring and line options in the control's flags. With double width, colours travel as
 * 32-bit pairs, the left pixel in the low half.
 */
#include "movie/video_output.h"

#include "base/report.h"
#include "movie/movie_player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// Describes the given pixels as a surface without copying them, so they must outlive its use. The
// pitch counts pixels, not bytes.
MovieFrontSurface MovieMemorySurface(uint16_t* pixels, int width, int height, bool rgb565)
{
    MovieFrontSurface s;
    s.pixels = pixels;
    s.width = width;
    s.height = height;
    s.pitch = width;
    s.redMask = rgb565 ? 0xF800 : 0x7C00;
    s.greenMask = rgb565 ? 0x07E0 : 0x03E0;
    s.blueMask = 0x001F;
    s.bitsPerPixel = rgb565 ? 16 : 15;
    return s;
}

MoviePixelFormat VideoAnalyseMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    MoviePixelFormat f;
    // No masks at all means a surface of 8 bits per pixel, which VideoInitOutput turns down.
    if (redMask == 0 && greenMask == 0 && blueMask == 0) {
        f.bitsPerPixel = 8;
        return f;
    }
    f.redBits = std::popcount(redMask);
    f.greenBits = std::popcount(greenMask);
    f.blueBits = std::popcount(blueMask);
    // A mask of 0x07E0 gives 6 bits and shift 5. An empty mask is handled apart because
    // countr_zero would return 32 for it.
    f.redShift = redMask ? std::countr_zero(redMask) : 0;
    f.greenShift = greenMask ? std::countr_zero(greenMask) : 0;
    f.blueShift = blueMask ? std::countr_zero(blueMask) : 0;
    f.bitsPerPixel = f.redBits + f.greenBits + f.blueBits;
    return f;
}

namespace {

// A channel value of the 8-bit scale reduced to `bits`: rounded to the nearest step with halves away
// from zero, or truncated toward zero; limited to +-(2^bits - 1).
int64_t reduceChannel(int value, int bits, bool round)
{
    int drop = 8 - bits;
    int64_t limit = (int64_t{1} << bits) - 1;
    int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
    // Reducing 132 to 5 bits drops 3: rounded (132 + 4) >> 3 = 17, truncated 16. Rounding 255
    // would give 32, which the limit below brings back to 31. Working on the magnitude treats both
    // signs alike.
    int64_t reduced = drop <= 0 ? magnitude << -drop : (round ? (magnitude + (int64_t{1} << (drop - 1))) >> drop : magnitude >> drop);
    reduced = std::min(reduced, limit);
    return value < 0 ? -reduced : reduced;
}

// The first conversion's contributions of a 7-bit sample s (-64..63) on the 8-bit scale.
struct Channels {
    int red, green, blue;
};
Channels lumaValues(int s)
{
    // Spreads the samples -64 to 63 over 1 to 255.
    int y = 2 * s + 129;
    return {y, y, y};
}
// The factors carry 16 fraction bits, so 91881 stands for about 1.402; adding 32768 rounds before
// the shift.
int fixedRound(int64_t factor, int m) { return static_cast<int>((factor * m + 32768) >> 16); }
Channels cbValues(int s)
{
    // The odd multiplier makes the range symmetric: samples -64 to 63 become -127 to 127.
    int m = 2 * s + 1;
    return {0, fixedRound(-22550, m), fixedRound(116129, m)};
}
Channels crValues(int s)
{
    int m = 2 * s + 1;
    return {fixedRound(91881, m), fixedRound(-46799, m), 0};
}

int sampleOfIndex(int index) { return index >= 64 ? index - 128 : index; }  // 7-bit two's complement

}  // namespace

// Gives the sums before clamping, so they can leave 0 to 255: y = 63 with cr = 63 and cb = 0 gives
// red 255 + 178 = 433. The mask lets negative samples be passed as they are.
void VideoFirstConversionValues(int y, int cb, int cr, int rgb[3])
{
    Channels l = lumaValues(sampleOfIndex(y & 0x7F)), b = cbValues(sampleOfIndex(cb & 0x7F)),
             r = crValues(sampleOfIndex(cr & 0x7F));
    rgb[0] = l.red + b.red + r.red;
    rgb[1] = l.green + b.green + r.green;
    rgb[2] = l.blue + b.blue + r.blue;
}

// The low pixel is rounded and the high one truncated, so a doubled pixel can show two
// neighbouring shades. Red 132 in 5-6-5 gives 17 << 11 = 0x8800 below and 16 << 11 = 0x8000 above,
// together 0x80008800.
uint32_t VideoPackPixelPair(int red, int green, int blue, const MoviePixelFormat& f)
{
    int64_t low = (reduceChannel(red, f.redBits, true) << f.redShift) + (reduceChannel(green, f.greenBits, true) << f.greenShift) +
                  (reduceChannel(blue, f.blueBits, true) << f.blueShift);
    int64_t high = (reduceChannel(red, f.redBits, false) << f.redShift) +
                   (reduceChannel(green, f.greenBits, false) << f.greenShift) +
                   (reduceChannel(blue, f.blueBits, false) << f.blueShift);
    return static_cast<uint32_t>(static_cast<uint64_t>(low + high * 65536));
}

// Fills the tables of both conversions. Brightness and doubled affect only the second; the first
// always holds pairs and ignores the brightness.
void VideoBuildColourTables(VideoColourTables& t, const MoviePixelFormat& f, int brightness, bool doubled)
{
    // First conversion: the JFIF contributions of each sample, and the clamp of each channel.
    for (int i = 0; i < 128; ++i) {
        int s = sampleOfIndex(i);
        Channels y = lumaValues(s), b = cbValues(s), r = crValues(s);
        t.luma[i] = static_cast<int16_t>(y.red);
        t.cbGreen[i] = static_cast<int16_t>(b.green);
        t.cbBlue[i] = static_cast<int16_t>(b.blue);
        t.crRed[i] = static_cast<int16_t>(r.red);
        t.crGreen[i] = static_cast<int16_t>(r.green);
    }
    for (int i = 0; i < 768; ++i) {
        // The offset lets a negative channel sum index the table; entries on either side of the 0
        // to 255 range repeat its end values.
        int v = std::clamp(i - kClampOffset, 0, 255);
        t.clampRed[i] = VideoPackPixelPair(v, 0, 0, f);
        t.clampGreen[i] = VideoPackPixelPair(0, v, 0, f);
        t.clampBlue[i] = VideoPackPixelPair(0, 0, v, f);
    }

    // Second conversion: studio-range luma, scaled by the brightness.
    struct Channel {
        uint32_t* table;
        int bits;
        int shift;
    } channels[3] = {{t.red, f.redBits, f.redShift}, {t.green, f.greenBits, f.greenShift}, {t.blue, f.blueBits, f.blueShift}};
    for (int k = 0; k < 512; ++k) {
        // At brightness 100, entry 192 gives 1 and entry 301 gives 254, while entries up to 191
        // clamp to 0 and those from 302 to 255.
        int value = static_cast<int>((2 * k - 383) * 1.164);  // the integer part
        value = value * brightness / 100;
        value = std::clamp(value, 0, 255);
        for (const Channel& c : channels) {
            int drop = std::max(0, 8 - c.bits);
            uint32_t low = static_cast<uint32_t>(value >> drop) << c.shift;
            uint32_t high = 0;
            if (doubled) {
                // Here the high pixel is the rounded one: 175 in 5 bits gives 21 low and (175 + 4)
                // >> 3 = 22 high. The limit of 255 keeps the carry out of the next channel's bits.
                int up = std::min(255, value + (drop > 0 ? 1 << (drop - 1) : 0));
                high = static_cast<uint32_t>(up >> drop) << c.shift;
            }
            c.table[k] = low | high << 16;
        }
    }
    for (int c = -128; c < 128; ++c) {
        int i = c & 0xFF;
        // These are moves of the table index, so the 1.164 already inside the channel tables is
        // divided out. Negative samples sit at c & 0xFF, so -1 is entry 255.
        t.crToRed[i] = static_cast<int32_t>(c * 1.596 / 1.164);
        t.cbToBlue[i] = static_cast<int32_t>(c * 2.018 / 1.164);
        t.cbToGreen[i] = static_cast<int32_t>(c * 0.391 / 1.164);
        t.crToGreen[i] = static_cast<int32_t>(c * -0.813 / 1.164);
    }
}

void VideoYuvToRgb16(const VideoColourTables& t, const int32_t* luma, const int32_t* cb, const int32_t* cr,
                     uint16_t* destination)
{
    // Each chroma sample serves two neighbouring pixels; only the low half of the pair is kept.
    for (int i = 0; i < 16; ++i) destination[i] = static_cast<uint16_t>(VideoFirstConversion(t, luma[i], cb[i >> 1], cr[i >> 1]));
}

void VideoYuvToRgb32(const VideoColourTables& t, const int32_t* luma, const int32_t* cb, const int32_t* cr,
                     uint16_t* destination)
{
    // Writes 32 pixels for 16 luma samples.
    for (int i = 0; i < 16; ++i) {
        uint32_t w = VideoFirstConversion(t, luma[i], cb[i >> 1], cr[i >> 1]);
        destination[2 * i] = static_cast<uint16_t>(w);
        destination[2 * i + 1] = static_cast<uint16_t>(w >> 16);
    }
}

uint32_t VideoSecondConversion(const VideoColourTables& t, int32_t y, int32_t cb, int32_t cr)
{
    auto at = [](int64_t index) { return static_cast<size_t>(std::clamp<int64_t>(index, 0, 511)); };
    int64_t base = int64_t{y} + kSecondConversionOffset;
    uint32_t r = t.red[at(base + t.crToRed[cr & 0xFF])];
    // cbToGreen holds positive factors and is subtracted, crToGreen holds negative ones and is
    // added, so both chroma samples pull green down as they rise.
    uint32_t g = t.green[at(base + t.crToGreen[cr & 0xFF] - t.cbToGreen[cb & 0xFF])];
    uint32_t b = t.blue[at(base + t.cbToBlue[cb & 0xFF])];
    return r | g | b;
}

// Keeps the top bits of each channel: (255, 128, 0) in 5-6-5 is 0xF800 | 0x0400 = 0xFC00, or
// 0xFC00FC00 when doubled.
void VideoConvertPalette(const uint8_t palette[256][3], const MoviePixelFormat& f, bool doubled, uint32_t converted[256])
{
    auto channel = [](uint8_t v, int bits, int shift) {
        return bits >= 8 ? static_cast<uint32_t>(v) << shift : static_cast<uint32_t>(v >> (8 - bits)) << shift;
    };
    for (int i = 0; i < 256; ++i) {
        uint32_t p = channel(palette[i][0], f.redBits, f.redShift) | channel(palette[i][1], f.greenBits, f.greenShift) |
                     channel(palette[i][2], f.blueBits, f.blueShift);
        p &= 0xFFFF;
        converted[i] = doubled ? p | p << 16 : p;
    }
}

// Takes the format from the front surface, or with caller buffers from the control, falling back
// to 5-5-5 when none is given there. Both frame pointers are cleared, so the next
// VideoPrepareFrames has to set the frames up.
bool VideoInitOutput(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    c.currentFrame = nullptr;
    c.previousFrame = nullptr;
    VideoOutput& out = player.output;
    MoviePixelFormat f;
    if (!(c.flags & movieflag::CallerBuffers)) {
        if (!c.front || !c.front->pixels || c.front->width <= 0 || c.front->height <= 0) {
            ZQReport::error("VideoInitOutput: the movie has no front surface to present on.\n");
            return false;
        }
        player.frontWidth = c.front->width;
        player.frontHeight = c.front->height;
        f = VideoAnalyseMasks(c.front->redMask, c.front->greenMask, c.front->blueMask);
    } else if (c.format.redBits + c.format.greenBits + c.format.blueBits > 0) {
        f = c.format;
        f.bitsPerPixel = f.redBits + f.greenBits + f.blueBits;
    } else {
        f = VideoAnalyseMasks(0x7C00, 0x03E0, 0x001F);
    }
    // The tables keep each pixel in 16 bits, so every channel must end at or below bit 16; 8-bit
    // and 24-bit formats fail here.
    bool fits = f.bitsPerPixel == 15 || f.bitsPerPixel == 16;
    fits = fits && f.redBits <= 8 && f.greenBits <= 8 && f.blueBits <= 8 && f.redShift + f.redBits <= 16 &&
           f.greenShift + f.greenBits <= 16 && f.blueShift + f.blueBits <= 16;
    if (!fits) {
        ZQReport::error("VideoInitOutput: cannot present on a surface of %d bits per pixel; the movie plays without pictures.\n",
                        f.bitsPerPixel);
        return false;
    }
    c.format = f;
    if (!(c.flags & movieflag::CallerBrightness)) c.brightness = 100;
    c.brightness = std::clamp(c.brightness, 0, 1000);
    out.format = f;
    VideoBuildColourTables(out.tables, f, c.brightness, (c.flags & movieflag::DoubleWidth) != 0);
    out.ready = true;
    return true;
}

// Frees the player's own storage; caller buffers are only forgotten. The control's pointers are
// cleared too, since they refer to the frames emptied here.
void VideoReleaseOutput(MoviePlayer& player)
{
    VideoOutput& out = player.output;
    if (!out.ready) return;
    for (int i = 0; i < 2; ++i) {
        std::vector<uint16_t>().swap(out.storage[i]);
        out.frames[i] = MovieFrame{};
    }
    player.control->currentFrame = nullptr;
    player.control->previousFrame = nullptr;
    VideoResetDecoder(player);
    out.ready = false;
}

bool VideoPrepareFrames(MoviePlayer& player, int width, int height)
{
    MovieControl& c = *player.control;
    VideoOutput& out = player.output;
    bool doubled = (c.flags & movieflag::DoubleWidth) != 0;
    int frameWidth = doubled ? 2 * width : width;
    // An unchanged size keeps both frames with their content and their swapped roles, which motion
    // copies from the previous frame depend on.
    if (c.currentFrame && c.previousFrame && c.currentFrame->width == frameWidth && c.currentFrame->height == height &&
        c.previousFrame->width == frameWidth && c.previousFrame->height == height)
        return true;
    size_t pixels = static_cast<size_t>(frameWidth) * static_cast<size_t>(height);
    if (c.flags & movieflag::CallerBuffers) {
        if (!c.currentBuffer || !c.previousBuffer || pixels > c.bufferPixels) {
            ZQReport::error("VideoPrepareFrames: a %d x %d frame does not fit the caller's buffers of %zu pixels.\n",
                            width, height, c.bufferPixels);
            return false;
        }
        out.frames[0] = MovieFrame{c.currentBuffer, frameWidth, height, frameWidth};
        out.frames[1] = MovieFrame{c.previousBuffer, frameWidth, height, frameWidth};
    } else {
        // A picture of another size makes both frames anew (the previous one starts black).
        for (int i = 0; i < 2; ++i) {
            out.storage[i].assign(pixels, 0);
            out.frames[i] = MovieFrame{out.storage[i].data(), frameWidth, height, frameWidth};
        }
    }
    c.currentFrame = &out.frames[0];
    c.previousFrame = &out.frames[1];
    return true;
}

// Exchanges pointers, not pixels. The caller's buffer pointers move along, so that frames rebuilt
// for another size start from the same roles.
void VideoSwapBuffers(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    std::swap(c.currentFrame, c.previousFrame);
    if (c.flags & movieflag::CallerBuffers) std::swap(c.currentBuffer, c.previousBuffer);
}

namespace {
// One destination row from one source row, clipped to the front surface; stretched (nearest pixel)
// when the widths differ.
void blitRow(const uint16_t* source, int sourceWidth, uint16_t* destinationRow, int x, int destinationWidth,
             int frontWidth)
{
    // With x = -10, a width of 320 and a front of 300, from is 10 and to is 310, which fills
    // exactly the 300 visible pixels.
    int from = std::max(0, -x);
    int to = std::min(destinationWidth, frontWidth - x);
    if (from >= to || sourceWidth <= 0) return;
    if (sourceWidth == destinationWidth) {
        std::memcpy(destinationRow + x + from, source + from, static_cast<size_t>(to - from) * sizeof(uint16_t));
        return;
    }
    for (int i = from; i < to; ++i)
        destinationRow[x + i] = source[static_cast<int64_t>(i) * sourceWidth / destinationWidth];
}
}  // namespace

// Works out the picture's size and place on the front surface, then maps each output row to a
// source row. Sizes are given for the undoubled picture, and the presented ones need not match the
// decoded ones.
void VideoBlitFrame(const MovieFrame& frame, const MovieControl& c, MovieFrontSurface& front)
{
    if (!frame.pixels || !front.pixels || frame.width <= 0 || frame.height <= 0) return;
    bool doubled = (c.flags & movieflag::DoubleWidth) != 0;
    int sourceWidth = std::min(frame.width, doubled ? 2 * c.pictureWidth : c.pictureWidth);
    int sourceHeight = std::min(frame.height, c.pictureHeight);
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    int width = (c.flags & movieflag::PresentWidth) ? c.presentedWidth : c.pictureWidth;
    int height = (c.flags & movieflag::PresentHeight) ? c.presentedHeight : c.pictureHeight;
    if (width <= 0 || height <= 0 || width > 4 * kMovieMaxPictureSide || height > 4 * kMovieMaxPictureSide) return;
    if (doubled) width *= 2;
    bool rowsTwice = (c.flags & (movieflag::LineDouble | movieflag::Interlace)) != 0;
    int screenRows = rowsTwice ? 2 * height : height;

    int x = 0, y = 0;
    // A picture larger than the surface gets a negative start and is cropped on both sides; the
    // offsets below add to the centring.
    if (c.flags & movieflag::CentreX) x = (front.width - width) / 2;
    if (c.flags & movieflag::CentreY) y = (front.height - screenRows) / 2;
    if (c.flags & movieflag::OffsetX) x += c.xOffset;
    if (c.flags & movieflag::OffsetY) y += c.yOffset;

    auto sourceRow = [&](int row) {
        // Nearest row: 240 source rows shown at height 480 take row 101 from 101 * 240 / 480 = 50.
        int r = static_cast<int>(static_cast<int64_t>(row) * sourceHeight / height);
        return frame.pixels + static_cast<size_t>(r) * static_cast<size_t>(frame.pitch);
    };
    auto put = [&](const uint16_t* from, int screenRow) {
        if (screenRow < 0 || screenRow >= front.height) return;
        blitRow(from, sourceWidth, front.pixels + static_cast<size_t>(screenRow) * static_cast<size_t>(front.pitch), x,
                width, front.width);
    };
    for (int row = 0; row < height; ++row) {
        const uint16_t* from = sourceRow(row);
        // Interlace wins when LineDouble is set as well.
        if (c.flags & movieflag::Interlace) {
            put(from, y + 2 * row);  // the rows between are not drawn
        } else if (c.flags & movieflag::LineDouble) {
            put(from, y + 2 * row);
            put(from, y + 2 * row + 1);
        } else {
            put(from, y + row);
        }
    }
}

void VideoPresentFrame(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    // The caller owns the buffers in this mode and nothing is drawn for it.
    if (c.flags & movieflag::CallerBuffers) return;
    if (!c.front || !c.currentFrame) return;
    VideoBlitFrame(*c.currentFrame, c, *c.front);
    if (c.front->present) c.front->present();
}
