/*
 * Keeps a process-wide list of occupied screen positions for minimised gumps and switches a gump
 * between its normal and minimised position. Minimising claims a free grid position, or claims the
 * gump's earlier one again, then swaps the coordinates. Restoring swaps them back and gives up the
 * claim, while the gump still remembers the slot.
 */
#include "gump/core/minimize.h"

#include "config/config.h"
#include "gump/core/gump.h"
#include "window/surfaces.h"

#include <vector>

namespace {

struct Slot {
    int x;
    int y;
    const CGump* holder;
};

constexpr size_t kSlotGrowth = 8;

std::vector<Slot>& slots()
{
    static std::vector<Slot> s;
    return s;
}

// The occupied slot at (x, y), or null.
Slot* findSlot(int x, int y)
{
    for (Slot& s : slots())
        if (s.x == x && s.y == y) return &s;
    return nullptr;
}

void take(int x, int y, const CGump* holder)
{
    std::vector<Slot>& v = slots();
    // Capacity grows in small steps instead of the vector's own growth, and MinimizedSlotCapacity
    // reports it.
    if (v.size() == v.capacity()) v.reserve(v.capacity() + kSlotGrowth);
    v.push_back(Slot{x, y, holder});
}

void eraseAt(size_t i)
{
    std::vector<Slot>& v = slots();
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

bool FindFreeMinimizedSlot(int& x, int& y, const CGump* holder)
{
    const int sw = screenSurfaces().width, sh = screenSurfaces().height;
    if (sw - 112 <= kMinimizedSlotStart) return false;
    // Fills each column downwards before moving right. On a 640 x 480 screen, sx stays below 528
    // and sy below 400.
    for (int sx = kMinimizedSlotStart; sx < sw - 112; sx += kMinimizedSlotStepX) {
        for (int sy = kMinimizedSlotStart; sy < sh - 80; sy += kMinimizedSlotStepY) {
            if (findSlot(sx, sy)) continue;
            take(sx, sy, holder);
            x = sx;
            y = sy;
            return true;
        }
    }
    return false;
}

void FreeMinimizedSlot(int x, int y)
{
    std::vector<Slot>& v = slots();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].x == x && v[i].y == y) {
            eraseAt(i);
            return;
        }
    }
}

// Matching by holder, not position, keeps a gump from freeing a slot that has since passed to
// another. The pointer is only compared, never dereferenced.
void FreeMinimizedSlotOf(const CGump* holder)
{
    if (!holder) return;
    std::vector<Slot>& v = slots();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].holder == holder) {
            eraseAt(i);
            return;
        }
    }
}

bool MinimizedSlotTaken(int x, int y) { return findSlot(x, y) != nullptr; }
int MinimizedSlotCount() { return static_cast<int>(slots().size()); }
int MinimizedSlotCapacity() { return static_cast<int>(slots().capacity()); }
// Swapping with an empty vector also releases the capacity, which clear() would keep.
void ClearMinimizedSlots() { std::vector<Slot>().swap(slots()); }

void MinimizeGump(CGump* g)
{
    if (!g) return;
    // Slot (0, 0) means the gump has none yet.
    bool holdsSlot = g->slotX != 0 || g->slotY != 0;
    if (!holdsSlot && config().AutoArrangeMinimized) {
        int sx = 0, sy = 0;
        if (FindFreeMinimizedSlot(sx, sy, g)) {
            g->slotX = g->minimizedX = sx;
            g->slotY = g->minimizedY = sy;
        }
    } else if (holdsSlot && !findSlot(g->slotX, g->slotY)) {
        // Minimised again onto its old slot: it holds it once more while nobody else does.
        take(g->slotX, g->slotY, g);
    }
    // Expects a gump that is not minimised, since its current position becomes the one to restore.
    g->normalX = g->x;
    g->normalY = g->y;
    g->minimized = 1;
    g->x = g->minimizedX;
    g->y = g->minimizedY;
}

void RestoreGump(CGump* g)
{
    if (!g) return;
    // Saved before x and y are overwritten, so a minimised gump that was moved reappears where it
    // was left.
    g->minimizedX = g->x;
    g->minimizedY = g->y;
    g->minimized = 0;
    g->x = g->normalX;
    g->y = g->normalY;
    // The gump keeps slotX and slotY, so that its next minimise goes back to the same place.
    if (g->slotX != 0 || g->slotY != 0) FreeMinimizedSlotOf(g);
}
