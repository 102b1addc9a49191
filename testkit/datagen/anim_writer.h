// Writer of the animation format of "anim.idx"/"anim.mul": a group is a palette of 256 5-5-5
// colours, a 32-bit frame count and one 32-bit offset per frame (from the end of the palette; 0 for
// a missing frame); a frame is its centre (x, y, signed 16-bit), its width and height, then runs of
// palette indexes, each behind a 32-bit header (count in bits 0-11, the row and column offsets from
// the ground point as signed 10-bit numbers in bits 12-21 and 22-31), closed by 0x7FFF7FFF.
#pragma once

#include "datagen/datafiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace datagen {

constexpr uint32_t kAnimEndMarker = 0x7FFF7FFF;

// A frame as a picture of palette indexes (-1 transparent). Pixel (px, py) of the picture lands
// at (x - centreX + px, y - centreY - height + py) of a frame drawn at ground point (x, y).
struct AnimFrameImage {
    int16_t centreX = 0;
    int16_t centreY = 0;
    int width = 0;
    int height = 0;
    std::vector<int16_t> pixels;

    AnimFrameImage() = default;
    AnimFrameImage(int w, int h, int16_t cx, int16_t cy)
        : centreX(cx), centreY(cy), width(w), height(h), pixels(static_cast<size_t>(w) * h, -1)
    {
    }
    int16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, int index)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = static_cast<int16_t>(index);
    }
};

// One run as written: offsets from the ground point and its palette indexes.
struct AnimRunBytes {
    int dx = 0;
    int dy = 0;
    std::vector<uint8_t> pixels;
};

struct AnimGroupImage {
    std::array<uint16_t, 256> palette{};
    std::vector<std::optional<AnimFrameImage>> frames;  // nullopt: a missing frame (offset 0)
};

uint32_t animRunHeader(int dx, int dy, int count);
// A frame's bytes from its runs (each row's stretches of pixels, left to right, rows top down).
std::vector<uint8_t> encodeAnimFrame(const AnimFrameImage& frame);
// A frame's bytes from runs given as they are; `endMarker` false leaves the closing header out.
std::vector<uint8_t> encodeAnimFrameRuns(int16_t centreX, int16_t centreY, uint16_t width, uint16_t height,
                                         const std::vector<AnimRunBytes>& runs, bool endMarker = true);
// A group from encoded frames (empty: missing).
std::vector<uint8_t> encodeAnimGroupFrames(const std::array<uint16_t, 256>& palette,
                                           const std::vector<std::vector<uint8_t>>& frames);
std::vector<uint8_t> encodeAnimGroup(const AnimGroupImage& group);

// The item number of "anim.idx" that holds body, action and stored direction column (0-4): bodies
// below 200 keep 22 actions, 200-399 13, from 400 on 35, each action five directions.
int32_t animItemNumber(int body, int action, int directionColumn);

}  // namespace datagen
