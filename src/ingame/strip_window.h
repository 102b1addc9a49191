// What the skills, profile and tips windows share: the picture of the current look (the window, or
// its minimised picture) drawn colour-keyed with the children only while not minimised, its hit
// test, the resize with the thumb track's move, and the one mapping of a thumb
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

// Which children a window shows in its current look (the paperdoll and the status window show
// their minimise corner only while full, their restore corner only while minimised).
using ShownChild = bool (*)(const CGump& window, CGump& child);
// The current picture drawn as DrawStripWindow draws it; then, last child first, the children
// `shown` lets through, clipped to the picture. Without a picture, or with it outside rect,
// nothing is drawn. The walk survives a child that goes while drawing.
void DrawCurrentPicture(CGump& window, const Rect& rect, ShownChild shown);
// On a non-transparent pixel of the current picture.
bool CurrentPictureHit(const CGump& window, int x, int y);

// The thumb's column moves by dx and its track's end by dTrackEnd; it stays on its track.
void MoveThumbTrack(CThumbGump* thumb, int dx, int dTrackEnd);

// A resize to w x h (each kept within 1 .. 4096, the width rounded up to a multiple of 8 when
// `roundWidth`): the slider's track follows the bottom edge, and the right edge too when
// `sliderFollowsWidth`; other children in the right or lower half follow the change; frame 0 is
// made anew, its pitch the width rounded up to a multiple of 8. The window redraws itself after.
void ResizeStripWindow(CGump& window, int w, int h, bool roundWidth, CThumbGump* slider, bool sliderFollowsWidth);

// The list index a thumb at `position` of `range` stands for, of `count` entries: 0 when there is
// no entry or no range, else position x count / range within 0 .. count - 1.
int IndexFromThumb(int position, int range, int count);
