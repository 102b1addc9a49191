// Effect pictures: the 16.16 sine and cosine tables, the grey level of a pixel
// that picks a hue colour, the bounds of a rectangle turned about its centre, and the rotated
// blitter (plain or hued, copied or blended) that draws turned static art.
#pragma once

#include "base/rect.h"

#include <cstdint>

class ArtItem;

constexpr int kAngleSteps = 256;  // angles are bytes (AngleFromRadians, geometry.h)

// sin and cos of angle a (256 steps a turn) in 16.16 fixed point, truncated.
int32_t SineOf(uint8_t angle);
int32_t CosineOf(uint8_t angle);
// The level 0-31 of a 5-5-5 pixel's brightness (0.30 red, 0.59 green, 0.11 blue) that indexes a
// hue's 32 colours in the hued rotated blit.
uint8_t PixelGreyLevel(uint16_t pixel);

// The size of the bounds of a width x height rectangle turned by `angle` about its centre (its four
// corners turned with the tables); the size itself for angle 0.
void RotatedSize(int width, int height, uint8_t angle, int& outWidth, int& outHeight);

// Draws static art turned by `angle` about its centre, the centre at target position (centreX,
// centreY) of SkipDrawHandler's target, into the part of the turned bounds inside `clip` (target
// coordinates, right and bottom exclusive). Every target pixel takes the art pixel its offset from
// the centre turns back to; transparent and outside pixels are left. With hueColors (32 colours)
// the art pixel is first replaced by the colour its grey level picks; a blend mode 1-15 mixes it
// into the target through that mode's table, 0 copies it. Each art row is decoded at most once per
// call. Nothing for null or land art.
void DrawRotatedArt(const ArtItem* item, uint8_t angle, int centreX, int centreY, const Rect& clip,
                    const uint16_t* hueColors, int blendMode);
