// The movie's video frames: the dispatcher that decodes a queued chunk by its kind into the current
// frame, and the two indexed-colour kinds: key frames of palette indexes packed with a byte-oriented
// LZ code, and delta frames of 4 x 4 blocks copied along motion vectors or taken from a block table.
// Every count, code, vector and command is checked against the payload and the picture; a frame that
// breaks one is refused with a logged error and leaves the pictures as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MoviePlayer;
struct MovieFrame;

// The largest picture side a frame may give.
constexpr int kMovieMaxPictureSide = 1024;

struct VideoIndexedState {
    uint8_t palette[256][3] = {};
    int paletteCount = 0;
    uint32_t converted[256] = {};
    int width = 0;
    int height = 0;
    bool haveKeyFrame = false;
    std::vector<uint8_t> current;   // width x height indexes, rounded up to 16
    std::vector<uint8_t> previous;
    std::vector<int32_t> rowOffsets;  // entry r = (r - height) x width, 2 x height entries
    std::vector<uint32_t> codes;      // one per 4 x 4 block
    std::vector<int32_t> vectors;     // dx, dy pairs
    std::vector<int32_t> vectorOffsets;
    std::vector<uint8_t> blocks;      // 16 indexes each
};

// Decodes one payload of a kind (1-4) into the current frame; false when it was refused or dropped.
bool VideoDecodeFrame(MoviePlayer& player, int kind, const uint8_t* payload, size_t length);
// Forgets every decoded picture (the next delta frame needs a key frame again).
void VideoResetDecoder(MoviePlayer& player);
// The same, keeping the room the pictures took, for a player that decodes stream after stream of
// the same size.
void VideoRestartDecoder(MoviePlayer& player);

// The LZ code: the unpacked size from the header, -1 when the header or (with unpack) a command
// leaves the source or the destination, or the data ends without its end command.
long VideoUnpackLz(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t capacity, bool unpack);
// count values of width bits (1 to 25), least significant bit first; false when the source is short.
bool VideoReadBitFields(uint32_t* destination, const uint8_t* source, size_t sourceLength, size_t count, int width);

// The kinds' own steps on the indexed state (the payload of a key frame: header, palette, LZ data).
// Brightness scales the palette. False (logged) for a refused frame.
bool VideoDecodeKeyFrame(VideoIndexedState& state, const uint8_t* payload, size_t length, int brightness);
bool VideoDecodeDeltaFrame(VideoIndexedState& state, const uint8_t* payload, size_t length);
// The current picture through the converted palette into the frame (doubled: each pixel twice).
void VideoOutputIndexedFrame(const VideoIndexedState& state, MovieFrame& destination, bool doubled);
