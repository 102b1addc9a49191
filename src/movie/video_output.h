// The output end of the movie codec: the front surface's pixel form (from its masks), the colour
// tables built once per movie (the JFIF-style first conversion of packed pixel pairs, the studio-range
// second conversion), the palette conversion of indexed frames, the two frame surfaces, and the
// presentation with centring, offsets, line doubling, interlace and stretching.
#pragma once

#include "movie/movie.h"

#include <cstdint>
#include <vector>

struct MoviePlayer;

// The bit count and shift of each mask; bits per pixel is their sum (8 when all masks are 0: a
// palette surface).
MoviePixelFormat VideoAnalyseMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// Offsets of the second conversion's channel tables: one for all three channels, so that grey input
// gives grey (Y + 250 + chroma offset indexes the 512-entry tables).
constexpr int kSecondConversionOffset = 250;

// The channels of a pixel are clamped to their range: a sum outside it never spills into the next
// channel (or, with doubled pixels, into the other pixel of the pair).
constexpr int kClampOffset = 256;  // the clamp tables take a channel value from -256 to 511

struct VideoColourTables {
    // First conversion: the contributions of a 7-bit sample (s & 0x7F) on the 8-bit scale.
    int16_t luma[128];
    int16_t cbGreen[128];
    int16_t cbBlue[128];
    int16_t crRed[128];
    int16_t crGreen[128];
    // A channel value (+ kClampOffset) clamped to 0..255 and packed as a pair word of that channel:
    // the low half rounded to the nearest step, the high half truncated.
    uint32_t clampRed[768];
    uint32_t clampGreen[768];
    uint32_t clampBlue[768];
    // Second conversion: channel values positioned in the pixel (low half; high half with doubled
    // pixels) and the chroma offsets in table entries, indexed by the sample's low byte.
    uint32_t red[512];
    uint32_t green[512];
    uint32_t blue[512];
    int32_t crToRed[256];
    int32_t cbToBlue[256];
    int32_t cbToGreen[256];
    int32_t crToGreen[256];
};

// A pixel of 8-bit-scale channel values in the format: the low half rounded to the nearest step
// (halves away from zero), the high half truncated toward zero, each channel limited to
// +-(2^bits - 1) and in two's complement with its borrow carried into the next higher one.
uint32_t VideoPackPixelPair(int red, int green, int blue, const MoviePixelFormat& format);
void VideoBuildColourTables(VideoColourTables& tables, const MoviePixelFormat& format, int brightness, bool doubled);

// First conversion of one row of 16 pixels: chroma sample i serves pixels 2i and 2i + 1. The 16-bit
// form writes 16 pixels, the doubled form 32 (each pixel twice).
void VideoYuvToRgb16(const VideoColourTables& tables, const int32_t* luma, const int32_t* cb, const int32_t* cr,
                     uint16_t* destination);
void VideoYuvToRgb32(const VideoColourTables& tables, const int32_t* luma, const int32_t* cb, const int32_t* cr,
                     uint16_t* destination);
inline uint32_t VideoFirstConversion(const VideoColourTables& t, int32_t y, int32_t cb, int32_t cr)
{
    int l = t.luma[y & 0x7F] + kClampOffset;
    int b = cb & 0x7F, r = cr & 0x7F;
    return t.clampRed[l + t.crRed[r]] | t.clampGreen[l + t.cbGreen[b] + t.crGreen[r]] | t.clampBlue[l + t.cbBlue[b]];
}
// The first conversion's red, green and blue of 7-bit samples on the 8-bit scale, before they are
// reduced to the channel widths.
void VideoFirstConversionValues(int y, int cb, int cr, int rgb[3]);
// Second conversion of one pixel (the pair word, as the first conversion's); table indexes are
// clamped to 0..511.
uint32_t VideoSecondConversion(const VideoColourTables& tables, int32_t y, int32_t cb, int32_t cr);

// The 256 palette colours as pixels of the format (twice in the word with doubled pixels).
void VideoConvertPalette(const uint8_t palette[256][3], const MoviePixelFormat& format, bool doubled,
                         uint32_t converted[256]);

struct VideoOutput {
    bool ready = false;
    MoviePixelFormat format;
    VideoColourTables tables;
    std::vector<uint16_t> storage[2];
    MovieFrame frames[2];
};

// At PlayMovie: the front surface's form, brightness and tables; false (logged) for a front surface
// this player cannot write (anything but 15 and 16 bits per pixel).
bool VideoInitOutput(MoviePlayer& player);
void VideoReleaseOutput(MoviePlayer& player);
// The current and previous frames for a picture of width x height (twice as wide with doubled
// pixels): made on first use and made again when the size changes; with caller buffers, false when
// the picture does not fit them.
bool VideoPrepareFrames(MoviePlayer& player, int width, int height);
void VideoSwapBuffers(MoviePlayer& player);
void VideoPresentFrame(MoviePlayer& player);

// The presentation itself: the frame onto the front surface by the flags (picture size, presented
// size and offsets from the control record), clipped to the surface.
void VideoBlitFrame(const MovieFrame& frame, const MovieControl& control, MovieFrontSurface& front);
