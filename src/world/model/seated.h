// Seated mobiles: the chair table, the seat test and facing, and the seated picture: the first frame
// of a standing animation composed with the worn equipment into a 64 x 128 buffer and bent into a
// seated pose through a pixel remap, for drawing, bounds and picking.
#pragma once

#include <cstdint>

struct ChairEntry {
    uint16_t graphic;
    uint8_t facingMask;  // 1 facing 0, 2 facing 2, 4 facing 4, 8 facing 6, 0x10 only while at rest
    int8_t dropToward;   // seat drop (pixels down) for facings 2 and 4
    int8_t dropAway;     // for facings 0 and 6
    uint8_t overlap;     // pixels of the chair drawn again over the sitter (0: none)
};

constexpr int kChairEntries = 71;
constexpr int kSeatWidth = 64;
constexpr int kSeatHeight = 128;
constexpr uint8_t kSeatAtRestOnly = 0x10;

// The first chair row of a graphic, or null.
const ChairEntry* FindChairEntry(int graphic);
// The chair the last seat test found (null before any).
const ChairEntry* CurrentChair();
// The facing a mobile facing `direction` takes on a chair with `mask`: the first of d, d + 1, d - 1,
// d + 2, d - 2, d + 3, d - 3 the mask allows, else d - 4 (all modulo 8).
int SeatFacingFor(int mask, int direction);
// The same on the current chair.
int ChooseSeatFacing(int direction);
// The output pixel (row, column) of the seated picture for a facing: the buffer index it takes.
int SeatRemap(int facing, int row, int column);
