// The line and rectangle helpers that work on raw pictures: fill, one-colour line, shaded line and
// copied line. Each stays inside the picture it is given.
#pragma once

#include "gfx/pixels.h"

#include <cstddef>
#include <cstdint>

// Sets `count` pixels from `pixels` on to `colour`: the same pixels as a loop, done by the C
// library's block fill and copy.
void FillPixels(uint16_t* pixels, size_t count, uint16_t colour);

// Fills the rectangle with corners (left, top) and (right, bottom), both included, cut to the
// picture; nothing when right < left or bottom < top. Returns 1.
int BitmapFillRect(int left, int top, int right, int bottom, uint16_t colour, GumpBitmap* picture);

// A line from (x0, y0) through the column (or row) of (x1, y1), both end points included: a
// vertical or horizontal line walks every pixel between; otherwise the longer axis steps one pixel at
// a time and the other follows in 16.16 fixed point, its slope truncated toward zero. Points outside
// the picture are skipped. Each returns 1.
int BitmapDrawLine(int x0, int y0, int x1, int y1, uint16_t colour, GumpBitmap* picture);
// Lightens each pixel p along the line to ShadePixel(p) (each channel c to c / 2 + 15).
int BitmapShadeLine(int x0, int y0, int x1, int y1, GumpBitmap* picture);
// Copies the pixels along the line from `source` into `target` at the same places. The source must
// have the target's width; points outside either picture are skipped.
int BitmapCopyLine(int x0, int y0, int x1, int y1, GumpBitmap* target, const GumpBitmap* source);
// The steps of a line (0 for its first point, counted along the longer axis; for a straight
// line from its lower end) whose points lie in a width x height picture: those from `first` to
// `last`, none when last < first. The line functions walk only these, so a line far longer than the
// picture costs what its visible part does.
struct LineSteps {
    int64_t first = 0;
    int64_t last = -1;
};
LineSteps ClipLineSteps(int x0, int y0, int x1, int y1, int width, int height);
