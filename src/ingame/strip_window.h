// What the skills, profile and tips windows share: the picture of the current look (the window, or
// its minimised picture) drawn colour-keyed with the children only while not minimised, its hit
// test, the thumb track's move on a resize, and the one mapping of a thumb
// position to a list index. (The sizes of gump art are gfx/gump_art.h's GumpArtWidth/Height.)
#pragma once

#include "base/rect.h"
#include "gfx/gump_art.h"

#include <cstdint>

class CGump;
class CThumbGump;

// Frame 1 while minimised, else frame 0, at the window's screen place, clipped to rect; then the
// children unless minimised.
void DrawStripWindow(CGump& window, const Rect& rect);
// Inside the current picture's rectangle (a non-transparent pixel when keyed); then the children
// (not while minimised).
bool StripWindowHit(CGump& window, int x, int y, bool pixelTest);

// The thumb's column moves by dx and its track's end by dTrackEnd; it stays on its track.
void MoveThumbTrack(CThumbGump* thumb, int dx, int dTrackEnd);

// The list index a thumb at `position` of `range` stands for, of `count` entries: 0 when there is
// no entry or no range, else position x count / range within 0 .. count - 1.
int IndexFromThumb(int position, int range, int count);
