/*
 * Decides whether the player can step onto a tile and at what height it ends up. CanStandAt first
 * has GetStandingLevels measure the tile the step comes from, giving a floor and a reach. It then
 * collects the target tile's surfaces, sorts them from the bottom up, and looks for a gap at least
 * 16 units high above a surface within reach. Both passes read the live draw-list cells through
 * CollectSurfaces into lists on the stack, so nothing is remembered between calls. The player's
 * body and stamina also affect the result.
 */
#include "world/move/standing.h"

#include "world/model/drawitem.h"
#include "world/model/landtile.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDirectionVectors[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Land that the rules pass over, as if it were not there.
bool ignoredLand(int graphic) { return graphic == 2 || (graphic >= 430 && graphic <= 437) || graphic == 475; }

// Item graphics that a ghost walks through.
bool ghostPassableGraphic(int graphic)
{
    return graphic == 1682 || graphic == 1781 || graphic == 1782 || graphic == 2118 || graphic == 2163;
}

int landGraphicOf(const CDrawItem& land)
{
    if (land.IsStretchedLand()) return static_cast<const CStretchedLandTile&>(land).landGraphic;
    return static_cast<const CLandTile&>(land).landGraphic;
}

// Saturates instead of wrapping, so a height of 40000 is stored as 32767 and still sorts above
// everything lower.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// False means the list is full and the entry was dropped. The one slot beyond kMaxCollected stays
// free for the ceiling that CanStandAt appends without a check.
bool add(SurfaceList& out, uint16_t flags, int bottom, int top, int height, const CDrawItem* item)
{
    if (out.count >= SurfaceList::kMaxCollected) return false;
    out.entries[out.count++] = SurfaceEntry{flags, clamp16(bottom), clamp16(top), clamp16(height), item};
    return true;
}

// The rule's flags of an object from its tile flags (0: the object is not a surface at all).
uint16_t objectFlags(const CObj& o, int mode)
{
    uint32_t t = o.GetTileFlags();
    uint16_t f = 0;
    // A standable object blocks too: its body stops a step, while its top can carry one. An object
    // with the Blocks tile flag gets neither Surface nor Ramp below, so it is purely an obstacle.
    if (t & (TileFlag::Blocks | TileFlag::Surface)) f |= SurfaceEntry::Blocks;
    if (!(t & TileFlag::Blocks)) {
        if (t & TileFlag::Surface) f |= SurfaceEntry::Surface;
        if (t & TileFlag::StairLike) f |= SurfaceEntry::Ramp;
    }
    if (mode == 1) {
        bool passable = ghostPassableGraphic(o.DisplayedGraphic()) || (t & TileFlag::GhostPassable) ||
                        (o.IsDynamic() && o.IsMovable());
        // Just the Blocks bit goes; a ghost can still stand on the object if Surface or Ramp was
        // set.
        if (passable) f &= static_cast<uint16_t>(~SurfaceEntry::Blocks);
    }
    return f;
}

}  // namespace

namespace Walk {

int SurfaceMode()
{
    const CPlayerMobile* p = CObjectManager::player;
    if (!p) return 0;
    int body = p->graphic;
    return body == 402 || body == 403 || body == 987 ? 1 : 0;
}

bool SameTile(int itemX, int itemY, int x, int y)
{
    int dx = itemX - x, dy = itemY - y;
    if (dx == 0 && dy == 0) return true;
    // The player's map position decides whether wrapping applies, not the arguments. With a wrap
    // width of 5120, an item at x 5119 matches x -1, since the difference of 5120 leaves no
    // remainder.
    if (MapManager::mapX >= MapManager::kWrapWidth) return false;
    return dx % MapManager::kWrapWidth == 0 && dy % MapManager::kWrapHeight == 0;
}

void CollectSurfaces(int x, int y, int mode, SurfaceList& out)
{
    out.count = 0;
    int walked = 0;
    // The limit counts items walked, including skipped ones, so it bounds the walk as well as the
    // list.
    for (CDrawItem* p = DrawMapThingie::GetLastInCell(x, y); p && walked < SurfaceList::kMaxCollected;
         p = p->prevDraw, ++walked) {
        if (p->IsEffect() || p->IsBigMobComponent() || !SameTile(p->locX, p->locY, x, y)) continue;
        if (p->IsLand()) {
            if (ignoredLand(landGraphicOf(*p))) continue;
            uint16_t flags = (landTile(landGraphicOf(*p)).flags & TileFlag::Blocks)
                                 ? uint16_t{SurfaceEntry::Blocks}
                                 : uint16_t{SurfaceEntry::Blocks | SurfaceEntry::Surface | SurfaceEntry::Ramp};
            int bottom = p->GetBottomZ(), top = p->GetTopZ();
            add(out, flags, bottom, top, top - bottom, p);
            continue;
        }
        if (!p->IsObject() || p->IsMobile()) continue;
        const CObj& o = *static_cast<const CObj*>(p);
        uint16_t flags = objectFlags(o, mode);
        if (flags == 0) continue;
        add(out, flags, o.locZ, o.GetTopZ(), o.GetHeight(), p);
    }
    // Mobiles in the way: filed by their step in another cell at times, so looked up by position.
    if (mode != 0) return;
    const CPlayerMobile* player = CObjectManager::player;
    if (player && player->attributes[2][0] == player->attributes[2][1]) return;  // full stamina pushes through
    for (const CMobile* m = CObjectManager::mobileList.head; m; m = m->mobileLinks.next) {
        if (m == player || m->detached || m->container || !SameTile(m->locX, m->locY, x, y)) continue;
        // A mobile is a 16-unit obstacle whose top cannot be stood on. Its null item keeps
        // GetStandingLevels from treating it as land.
        if (!add(out, SurfaceEntry::Blocks, m->locZ, m->locZ + 16, 16, nullptr)) break;
    }
}

void GetStandingLevels(int x, int y, int z, int direction, int mode, int& floor, int& reach)
{
    const int* v = kDirectionVectors[direction & 7];
    SurfaceList source;
    CollectSurfaces(x - v[0], y - v[1], mode, source);
    floor = -128;
    reach = z;
    for (int i = 0; i < source.count; ++i) {
        const SurfaceEntry& e = source.entries[i];
        // Sloped land counts with its height on the side the step leaves by, not with its top.
        if (e.item && e.item->IsLand() && e.top <= z) {
            int toward = e.item->GetZToward(direction & 7);
            floor = std::max(floor, toward);
            reach = std::max(reach, toward);
            continue;
        }
        if ((e.flags & SurfaceEntry::Blocks) && e.top <= z) floor = std::max<int>(floor, e.top);
        // Standing on a ramp opens its whole height: with bottom 0, top 5, height 10 and z 5,
        // reach becomes 10 (12 after the final 2) and the floor drops to 0.
        if ((e.flags & SurfaceEntry::Ramp) && e.top == z) {
            reach = std::max(reach, e.bottom + e.height);
            floor = std::min<int>(floor, e.bottom);
        }
    }
    reach += 2;
}

bool CompareSurfaces(const SurfaceEntry& a, const SurfaceEntry& b)
{
    if (a.bottom != b.bottom) return a.bottom < b.bottom;
    return a.height < b.height;
}

bool CanStandAt(int x, int y, int z, int direction, int& newZ)
{
    const int mode = SurfaceMode();
    int floor = 0, reach = 0;
    GetStandingLevels(x, y, z, direction, mode, floor, reach);

    SurfaceList list;
    CollectSurfaces(x, y, mode, list);
    // An insertion sort: stable, in place, and the lists are short.
    for (int i = 1; i < list.count; ++i) {
        SurfaceEntry e = list.entries[i];
        int j = i;
        while (j > 0 && CompareSurfaces(e, list.entries[j - 1])) {
            list.entries[j] = list.entries[j - 1];
            --j;
        }
        list.entries[j] = e;
    }
    // Gaps are tested beneath blocking entries, so without this one an open tile would never be
    // examined.
    list.entries[list.count++] = SurfaceEntry{SurfaceEntry::Blocks, 128, 128, 128, nullptr};  // the ceiling

    z = std::max(z, floor);
    int best = 1000000, result = -128, highest = -128, f = floor;
    for (int i = 0; i < list.count; ++i) {
        const SurfaceEntry& e = list.entries[i];
        if (!(e.flags & SurfaceEntry::Blocks)) continue;
        // f is the highest blocking top so far, starting at the floor. Sorting by bottom is what
        // makes this difference the free space under e.
        if (e.bottom - f >= 16) {
            for (int k = i - 1; k >= 0; --k) {
                const SurfaceEntry& s = list.entries[k];
                if (!(s.flags & (SurfaceEntry::Surface | SurfaceEntry::Ramp))) continue;
                int t = s.top;
                // The top must not lie below a blocker already passed, and 16 units must fit
                // between it and e. Ground at 0 under a plain surface with top 6 is rejected here;
                // the surface itself then fails if reach is 2, so the step is refused.
                if (t < highest || t > e.bottom - 16) continue;
                bool reachable = ((s.flags & SurfaceEntry::Surface) && t <= reach) ||
                                 ((s.flags & SurfaceEntry::Ramp) && s.bottom <= reach);
                if (!reachable) continue;
                // The height closest to the starting height wins; on a tie the one found first
                // stays.
                if (std::abs(z - t) < best) {
                    best = std::abs(z - t);
                    result = t;
                }
            }
        }
        f = std::max<int>(f, e.top);
        highest = std::max<int>(highest, e.top);
    }
    // -128 marks that no place was found; newZ is then left untouched.
    if (result == -128) return false;
    newZ = result;
    return true;
}

}  // namespace Walk
