// What the last frame step had to do, counted by the passes that do it: the gumps the gump passes
// drew, the draw items the world pass walked and the multi pieces the range update walked. A
// maintainer who asks why a frame was slow reads them beside its time; the tests bound them after a
// flood, where a time would rest on the machine. The frame step sets them to zero as it begins.
#pragma once

#include <cstdint>

struct FrameLoad {
    uint64_t gumpsDrawn = 0;         // top-level gumps and their children drawn, once per piece of the screen
    uint64_t drawItemsWalked = 0;    // items of the draw list the world pass looked at, once per rectangle
    uint64_t multiPiecesRanged = 0;  // multi pieces taken into or out of the player's range, or checked for it
};

FrameLoad& frameLoad();
