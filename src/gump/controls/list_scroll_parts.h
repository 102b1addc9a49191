// The scroll arrows, thumbs and push buttons that the choice lists and edit lists are built of:
// CButtonGump and CThumbGump, made and placed through these three functions so that the lists
// need not know the controls' constructors (an auto-repeat arrow fires on the press and, after 5
// updates, on every update while the mouse stays on it; the thumb drags along its track).
#pragma once

#include <cstdint>

class CGump;

enum class ListButtonKind { Push = 0, AutoRepeat = 2 };
// A button callback gets the button's parent.
using ListButtonCallback = void (*)(CGump* parent);

// A button (not yet linked) at (x, y) of its parent with its up, down and hover gump arts (0: none);
// its size is the up art's.
CGump* MakeListButton(int x, int y, ListButtonKind kind, ListButtonCallback callback, int32_t upArt, int32_t downArt,
                      int32_t hoverArt);
// A vertical thumb (not yet linked) at (x, y) of its parent that runs from y to trackEnd less its
// height; dragging it calls the parent's OnThumbDrag(position - top, range, thumb).
CGump* MakeListThumb(int x, int y, int trackEnd, int32_t art);
// Puts the thumb at top + index x (range + 1) / count, never beyond the end (count below 1: top).
void SetListThumbPosition(CGump* thumb, int index, int count);
