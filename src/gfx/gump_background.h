// The painters that cover gump pictures with gump art: tiling, the nine-piece frame with its random
// decorations, the three-piece bar and the shaded bar. Missing pieces are skipped; nothing is drawn
// outside the picture.
#pragma once

#include "base/rect.h"
#include "gfx/pixels.h"

#include <cstdint>

// Covers the whole picture with copies of the art from its top-left corner.
void TileGumpArt(int32_t id, GumpBitmap* picture);
// Copies of the art side by side from (x, y) rightwards while x <= rect.right; the last ones are
// cut to the rectangle.
void TileArtHorizontally(int x, int y, int32_t id, GumpBitmap* picture, const Rect& rect);

// The nine-piece frame of gump arts base + 0 (top-left) ... base + 8 (bottom-right) over the whole
// picture: corners, tiled edges and a tiled centre. Unless noDecorations is set, up to four pairs of
// decorations (base + 11/12 top, 13/14 left, 15/16 right, 17/18 bottom) are placed at random where
// they fit; their transparent pixels punch see-through holes (0) into the frame. A pair whose
// second piece finds no place far enough from the first in 32 draws is left out.
void DrawGumpBackground(int32_t base, GumpBitmap* picture, bool noDecorations);
// The same frame inside the rectangle (x, y, width, height) of the picture.
void DrawGumpBackgroundRect(int x, int y, int width, int height, int32_t base, GumpBitmap* picture,
                            bool noDecorations);

// Gump arts base (left), base + 1 (middle, tiled) and base + 2 (right) along the picture's top;
// nothing unless all three exist.
void DrawThreePieceBar(int32_t base, GumpBitmap* picture);
// Lightens (ShadePixel) a bar-shaped area of `width` pixels from (x, y): the opaque pixels of gump
// art base (the left end) and base + 1 (the right end), and every pixel of the middle between them,
// for as many rows as the left end is high.
void ShadeThreePieceBar(int x, int y, int width, int32_t base, GumpBitmap* picture);

// A vertical strip down the picture: gump art base at (0, top), then base + 1 .. base + middleCount
// cycled one below the other (each centred when narrower than the top piece; the last one cut at
// the bottom piece), and base + middleCount + 1 at y = picture height - its height - bottomMargin
// - 1. All keyed.
void DrawVerticalStrip(int32_t base, int middleCount, GumpBitmap* picture, int top, int bottomMargin);
