// OutlineText: the one-pixel dark rim drawn around text in a picture, shared by overhead texts,
// the speech line and tooltips.
#pragma once

#include <cstdint>

// For every pixel off the picture's border that is neither 0 nor the colour, each of its eight
// neighbours that is 0 becomes the colour. Rows are `width` pixels; nothing for a null picture.
void OutlineText(uint16_t* pixels, int width, int height, uint16_t colour);
