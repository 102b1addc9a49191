// The frame tables of the gump classes that name their own allocations: made with `count` empty
// frames under the class's tag, and freed (each picture under its tag, then the table) by the class's
// destructor, before the CGump destructor runs.
#pragma once

#include "gump/core/gump.h"

#include <initializer_list>

// A table of `count` empty frames; the count is 0 (and the table null) when the memory manager
// refuses it.
void MakeFrameTable(CGump* gump, int count, const char* tableTag);
void FreeFrameTable(CGump* gump, std::initializer_list<const char*> pictureTags, const char* tableTag);
// The gump takes the size of a gump art (0 x 0 for a missing one) as its width, height and pitch.
void SizeToGumpArt(CGump* gump, int32_t art);
// A picture of width x height under the tag, or null for an empty size.
GumpBitmap* NewFramePicture(int width, int height, const char* tag);
