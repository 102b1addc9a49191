// Minimising gumps: the grid of minimised slots along the screen's left side (with
// AutoArrangeMinimized), which gump holds which slot, and the bodies of CGump::Minimize and
// CGump::Restore.
#pragma once

class CGump;

constexpr int kMinimizedSlotStart = 16;
constexpr int kMinimizedSlotStepX = 96;
constexpr int kMinimizedSlotStepY = 64;

// The first free slot (columns left to right, each top to bottom), taken for `holder`; false when
// the screen has none free.
bool FindFreeMinimizedSlot(int& x, int& y, const CGump* holder = nullptr);
// Frees the first occupied slot at (x, y); an absent slot changes nothing.
void FreeMinimizedSlot(int x, int y);
// Frees the slot the gump occupies, and no other gump's: a gump whose slot another took after it
// was restored frees nothing.
void FreeMinimizedSlotOf(const CGump* holder);
bool MinimizedSlotTaken(int x, int y);
int MinimizedSlotCount();
int MinimizedSlotCapacity();
void ClearMinimizedSlots();

// The minimised look at the minimised position (a grid slot when arranging); the position is kept
// for Restore. Restore puts the gump back and frees its slot, remembering where it lay minimised.
void MinimizeGump(CGump* gump);
void RestoreGump(CGump* gump);
