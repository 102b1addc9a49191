// World pixel space: the one formula that turns a map cell (x, y) at height z into the world pixel
// of its ground point, and the sizes of the map and of a land diamond.
#pragma once

#include <cstdint>

// The map is mapWidth x mapHeight tiles.
constexpr int32_t mapWidth = 6144;
constexpr int32_t mapHeight = 4096;
// A land diamond is 44 x 44 pixels; a step along x or y moves 22 pixels on each screen axis.
constexpr int32_t kLandSize = 44;
constexpr int32_t kHalfLand = 22;

struct WorldPixel {
    int32_t x = 0;
    int32_t y = 0;
};

// The ground point of cell (x, y) at height z: x is the diamond's centre column, y its top row.
// Every bound, dirty rectangle and drawing position of the world starts from here.
constexpr WorldPixel worldPixel(int32_t x, int32_t y, int32_t z)
{
    return WorldPixel{(x - y + mapWidth) * kHalfLand, (x + y) * kHalfLand - z * 4};
}

// An angle in radians as a step angle of 256 to the full turn: times 128 and times 0.318317...
// (the reciprocal of 3.14152), truncated toward zero; atan2's results give -128 to 128.
inline int AngleFromRadians(double radians) { return static_cast<int>(radians * 128.0 * 0.31831724770174946); }
