// The standard tables of the movie's codings, shared by the player and the movie writer of the test
// kit: the IMA ADPCM step and index tables, the XA prediction filters (scaled to 1/256), the zig-zag
// order of 8 x 8 coefficients and the default intra quantiser matrix of MPEG-1.
#pragma once

#include <cstdint>

namespace moviecodec {

constexpr int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                               25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                               88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                               307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                               1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                               3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                               12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The change of the step index by a nibble's three magnitude bits (the sign bit does not count).
constexpr int kImaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Coefficients of the most recent sample and of the one before it, for filters 0 to 3.
constexpr int kXaPrevious[4] = {0, 240, 460, 392};
constexpr int kXaBefore[4] = {0, 0, -208, -220};

// Entry k is 8v + h of the k-th coefficient in zig-zag order over (v, h).
constexpr uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Row by row.
constexpr uint8_t kIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83,
};

}  // namespace moviecodec
