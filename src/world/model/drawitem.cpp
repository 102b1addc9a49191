/*
 * Keeps the items of the game view in lists sorted by priority, one per cell of a ring addressed
 * by map coordinates modulo 64. An item computes its sort keys, is linked by InsertSorted and
 * leaves through UnlinkFromCell, which reports its bounds dirty; a purge unlinks by hand and then
 * releases. Recentre moves the window and empties the cells about to be reused for new columns and
 * rows. Bands are filed like other items, but also hang in a chain on their owner and draw through
 * it.
 */
#include "world/model/drawitem.h"

#include "base/report.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <array>
#include <cstdlib>

CDrawItem* DrawMapThingie::table[DrawMapThingie::kSize][DrawMapThingie::kSize] = {};
int DrawMapThingie::baseX = 0;
int DrawMapThingie::baseY = 0;
// Far enough off the map that the first Recentre takes the PurgeAll branch: a corner of 0 gives a
// step of 128, well past 64.
int DrawMapThingie::lastX = -128;
int DrawMapThingie::lastY = -128;
uint64_t DrawMapThingie::landDepartures = 0;

bool CBigMobComponent::drawingBand = false;

namespace {

struct CellOrder {
    std::array<int16_t, DrawMapThingie::kCellOrderCapacity> offsets{};
    int count = 0;
};

// The window offsets (dx, dy) with -30 < dx - dy < 30 and 30 < dx + dy < 98, by dx + dy, then dx.
CellOrder buildCellOrder()
{
    CellOrder order;
    for (int sum = 0; sum <= 126; ++sum) {
        for (int dx = 0; dx < DrawMapThingie::kSize; ++dx) {
            int dy = sum - dx;
            if (dy < 0 || dy >= DrawMapThingie::kSize) continue;
            if (dx - dy <= -30 || dx - dy >= 30 || sum <= 30 || sum >= 98) continue;
            // For example dx 5, dy 26 has sum 31 and difference -21, so it is kept as 26 * 64 + 5
            // = 1669; the world pass splits it again with & 63 and >> 6.
            order.offsets[static_cast<size_t>(order.count++)] = static_cast<int16_t>(dy * 64 + dx);
        }
    }
    return order;
}

CellOrder& cellOrderStorage()
{
    // A function-local static is built on first use, so a caller running during static
    // initialisation still finds it filled.
    static CellOrder order = buildCellOrder();
    return order;
}
// Built before the start-up sequence runs.
[[maybe_unused]] const bool kCellOrderBuilt = (cellOrderStorage(), true);

// The mask also wraps negative coordinates (-1 gives 63), so a shifted cell just past the map edge
// still lands in the ring.
CDrawItem*& head(int cellX, int cellY) { return DrawMapThingie::table[cellY & 63][cellX & 63]; }

}  // namespace

// ---- CDrawItem

CDrawItem::CDrawItem() = default;

// Derived classes that file themselves elsewhere (shifted containers, stepping mobiles) take
// themselves out of the list before this runs, and release their bands.
CDrawItem::~CDrawItem()
{
    // The derived part is already destroyed here, so virtual calls made during this removal reach
    // the base versions.
    if (inList) CDrawItem::RemoveFromDrawList();
    left = top = right = bottom = 0;
    nextDraw = prevDraw = nullptr;
}

void CDrawItem::Release() { delete this; }

void CDrawItem::DrawClip(const Rect&) {}

void CDrawItem::CalcBounds() {}

int CDrawItem::GetZToward(int) const { return locZ; }

void CDrawItem::AddToDrawList() { InsertByGeneralRule(); }

void CDrawItem::RemoveFromDrawList()
{
    UnlinkFromCell(locX, locY,
                   "CDrawItem::RemoveFromDrawList(): code would have asserted because "
                   "'DrawMapThingie::table[locY][locX] == this' evaluates to 0. repairing the cell heads.\n");
}

void CDrawItem::DirtyBounds() const
{
    DrawManager::DirtyRect(Rect{left - DrawManager::scrollX, top - DrawManager::scrollY,
                                right - DrawManager::scrollX, bottom - DrawManager::scrollY});
}

void CDrawItem::Invalidate() const
{
    if (inList) DirtyBounds();
}

void CDrawItem::InsertByGeneralRule()
{
    // Linking an item that is still listed would overwrite its links and break the old list.
    if (inList) RemoveFromDrawList();
    priority = SortPriority();
    diagonal = locX + locY;
    columnKey = locX - locY + 6144;
    int cx = locX, cy = locY;
    if (IsContainer()) {
        // The shift keeps x + y, so the item stays on its diagonal but is painted later in it:
        // with k = 2, cell (10, 20) becomes (12, 18).
        int k = static_cast<const CContainerObj*>(this)->bandShift;
        cx += k;
        cy -= k;
    }
    DrawMapThingie::InsertSorted(this, cx, cy, true);
    // Must precede the IsHidden test below, since the base version calls an unlisted item hidden
    // and the dirty report would be skipped.
    inList = 1;
    CalcBounds();
    if (!IsHidden()) DirtyBounds();
}

// The cell matters only for an item without a predecessor, which should be its cell's head; inside
// a list the neighbours' links are enough.
void CDrawItem::UnlinkFromCell(int cellX, int cellY, const char* mismatchWarning)
{
    // This count and the dirty report both read inList, so they come before it is cleared.
    if (inList && IsLand()) ++DrawMapThingie::landDepartures;
    if (!IsHidden() && inList) DirtyBounds();
    if (nextDraw) nextDraw->prevDraw = prevDraw;
    if (prevDraw) {
        prevDraw->nextDraw = nextDraw;
    } else {
        CDrawItem*& h = head(cellX, cellY);
        if (h == this) {
            h = nextDraw;
        } else if (inList) {
            // Filed in another cell than the one its position names now: find the cell it heads.
            ZQReport::warning("%s", mismatchWarning);
            for (auto& row : DrawMapThingie::table)
                for (CDrawItem*& cell : row)
                    if (cell == this) cell = nextDraw;
        }
    }
    inList = 0;
    nextDraw = nullptr;
    prevDraw = nullptr;
}

// ---- DrawMapThingie

void DrawMapThingie::BuildCellOrder() { cellOrderStorage() = buildCellOrder(); }

std::span<const int16_t> DrawMapThingie::cellOrder()
{
    const CellOrder& order = cellOrderStorage();
    return std::span<const int16_t>(order.offsets.data(), static_cast<size_t>(order.count));
}

void DrawMapThingie::Clear()
{
    // Only the heads are dropped: no item is released, and their links and inList stay as they
    // were.
    for (auto& row : table)
        for (CDrawItem*& cell : row) cell = nullptr;
    ++landDepartures;
    baseX = baseY = 0;
    lastX = lastY = -128;
}

// Equal priorities keep their order of insertion, except that land under the land rule stops
// before the first equal item that is not land. With priorities 0, 5, 10 listed, a new 5 goes
// after the old one. The item must be unlinked beforehand, and inList is left to the caller.
void DrawMapThingie::InsertSorted(CDrawItem* item, int cellX, int cellY, bool landRule)
{
    CDrawItem*& h = head(cellX, cellY);
    CDrawItem* after = nullptr;
    bool land = landRule && item->IsLand();
    for (CDrawItem* p = h; p; p = p->nextDraw) {
        if (p->priority > item->priority) break;
        if (land && p->priority == item->priority && !p->IsLand()) break;
        after = p;
    }
    if (after) {
        item->prevDraw = after;
        item->nextDraw = after->nextDraw;
        if (after->nextDraw) after->nextDraw->prevDraw = item;
        after->nextDraw = item;
    } else {
        item->prevDraw = nullptr;
        item->nextDraw = h;
        if (h) h->prevDraw = item;
        h = item;
    }
}

// The walk restarts from the head after every release: a release may take other items of the same
// cell with it (a mobile its bands, a multi its pieces), so no saved link is trusted across one.
void DrawMapThingie::PurgeCell(int x, int y)
{
    CDrawItem*& h = head(x, y);
    bool playerPurged = false;
    CDrawItem* player = nullptr;
    for (;;) {
        CDrawItem* victim = nullptr;
        for (CDrawItem* p = h; p; p = p->nextDraw) {
            if (p->IsDynamic() || p->IsLand()) {
                victim = p;
                break;
            }
        }
        if (!victim) break;
        if (victim->nextDraw) victim->nextDraw->prevDraw = victim->prevDraw;
        if (victim->prevDraw) victim->prevDraw->nextDraw = victim->nextDraw;
        else h = victim->nextDraw;
        victim->nextDraw = victim->prevDraw = nullptr;
        // Cleared before the release so that a destructor does not try to unlink the item a second
        // time.
        victim->inList = 0;
        // The unlinking above bypasses UnlinkFromCell, so departing land has to be counted here.
        if (victim->IsLand()) ++landDepartures;
        if (victim->IsPlayer()) {
            DrawManager::InvalidateAll();
            playerPurged = true;
            player = victim;
            // The player is unlinked but not released. Putting it back waits until the loop ends,
            // because in this cell it would be picked as a victim again and again.
            continue;
        }
        victim->Release();
    }
    if (playerPurged) player->AddToDrawList();
}

void DrawMapThingie::PurgeAll()
{
    // An empty cell has nothing to purge: most of the ring is empty away from the player.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (table[y][x]) PurgeCell(x, y);
}

void DrawMapThingie::Recentre(int centreX, int centreY)
{
    int nx = centreX - 32, ny = centreY - 32;
    int lx = lastX, ly = lastY;
    if (nx == lx && ny == ly) return;
    // Across the map's wrap the old corner is moved by a whole map size, so the step stays short:
    // from 5080 to -10, lx becomes -40 and dx is 30 rather than -5090. Both sizes are multiples of
    // 64, so the ring cells meant stay the same.
    if (lx + 32 < 5120) {
        if (lx >= 5056 && nx < 0) lx -= 5120;
        if (lx < 0 && nx > 5056) lx += 5120;
        if (ly >= 4032 && ny < 0) ly -= 4096;
        if (ly < 0 && ny > 4032) ly += 4096;
    }
    int dx = nx - lx, dy = ny - ly;
    if (std::abs(dx) >= kSize || std::abs(dy) >= kSize) {
        PurgeAll();
    } else {
        // Moving from 100 to 103 purges columns 100 to 102, whose ring cells will next hold 164 to
        // 166. Moving back purges the same cells, which then hold 164 to 166, so one range serves
        // both directions.
        for (int c = std::min(lx, nx); c < std::max(lx, nx); ++c)
            for (int row = 0; row < kSize; ++row) PurgeCell(c, row);
        for (int r = std::min(ly, ny); r < std::max(ly, ny); ++r)
            for (int col = 0; col < kSize; ++col) PurgeCell(col, r);
    }
    lastX = nx;
    lastY = ny;
    baseX = nx & 63;
    baseY = ny & 63;
}

CDrawItem* DrawMapThingie::GetLastInCell(int x, int y)
{
    CDrawItem* p = head(x, y);
    while (p && p->nextDraw) p = p->nextDraw;
    return p;
}

// ---- CBigMobComponent

CBigMobComponent::CBigMobComponent(int x, int y, int32_t top_, int32_t bottom_, CContainerObj* owner_)
    : bandTop(top_), bandBottom(bottom_), owner(owner_)
{
    if (!owner) {
        ZQReport::fatal("CBigMobComponent::CBigMobComponent: myOwner == NULL\n");
        return;
    }
    // The band's position is the cell it is filed in, not its owner's, which lets the base removal
    // find it again.
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = owner->locZ;
    left = owner->left;
    right = owner->right;
    top = bandTop;
    bottom = bandBottom;
    columnKey = owner->columnKey;
    priority = owner->priority;
    diagonal = locX + locY;
    // New bands go in at the chain's head, so the owner points to the newest one.
    nextMobComp = owner->bigMobComponents;
    if (nextMobComp) nextMobComp->prevMobComp = this;
    owner->bigMobComponents = this;
}

CBigMobComponent::~CBigMobComponent()
{
    // Leaves the draw list first, then the owner's chain. Moving the owner's head on is what lets
    // the loop in ReleaseBands reach its end.
    if (inList) CDrawItem::RemoveFromDrawList();
    if (nextMobComp) nextMobComp->prevMobComp = prevMobComp;
    if (prevMobComp) prevMobComp->nextMobComp = nextMobComp;
    else if (owner && owner->bigMobComponents == this) owner->bigMobComponents = nextMobComp;
    nextMobComp = prevMobComp = nullptr;
}

void CBigMobComponent::Release() { delete this; }

// The world pass asks this before DrawClip, which relies on the owner being there.
bool CBigMobComponent::IsHidden() const { return !inList || !owner || owner->IsHidden(); }

void CBigMobComponent::DrawClip(const Rect& clip)
{
    Rect r = clip;
    // Band edges are world pixels and the clip is in view pixels: a band from 1000 to 1044 with
    // scrollY 900 limits the owner's drawing to rows 100 to 144.
    r.top = std::max(r.top, bandTop - DrawManager::scrollY);
    r.bottom = std::min(r.bottom, bandBottom - DrawManager::scrollY);
    drawingBand = true;
    owner->DrawClip(r);
    drawingBand = false;
}
