// The movie's transform-coded frames: 16 x 16 macro-blocks of YUV 4:2:0 in 8 x 8 DCT blocks. The
// first kind codes each macro-block on its own (flat fills, a 3-bit coefficient code); the second is
// intra coding with the MPEG-1 DC-size and run-level codes and a motion-copy bit per macro-block.
// Both dequantise with one table (the quantiser folded with the inverse AAN scale factors) and run a
// separable AAN inverse transform. Every code, run, copy and length is checked.
#pragma once

#include <cstddef>
#include <cstdint>

struct MovieFrame;
struct VideoColourTables;

// The inverse AAN scale factors: entry 8r + c = 8192 / (s(r) s(c)), rounded, s(0) = 1,
// s(k) = sqrt(2) cos(k pi / 16).
extern const int32_t kVideoAanInverse[64];

// Kind 3 or 4 dequantisation table for the quality byte.
void VideoBuildDequantTable(int kind, int quality, int32_t table[64]);

// The inverse transform of one block: coefficients at 8v + h (vertical, horizontal frequency),
// dequantised; samples at 8y + x, rounded down.
void VideoIdct(const int32_t coefficients[64], int32_t samples[64]);

struct VideoDctPicture {
    int width = 0;     // picture pixels (a multiple of 16)
    int height = 0;
    bool doubled = false;
    bool secondConversion = false;  // kind 4 flag bit 1
    bool noMotion = false;          // kind 4 flag bit 0
};

// Kind 3 from the coded data (after the 8-byte header); false (logged) when the data is refused.
bool VideoDecodeDctFrame(const uint8_t* data, size_t length, const VideoDctPicture& picture, const int32_t table[64],
                         const VideoColourTables& colours, MovieFrame& current);
// Kind 4; motion copies read the previous frame.
bool VideoDecodeMotionFrame(const uint8_t* data, size_t length, const VideoDctPicture& picture, const int32_t table[64],
                            const VideoColourTables& colours, MovieFrame& current, const MovieFrame& previous);
