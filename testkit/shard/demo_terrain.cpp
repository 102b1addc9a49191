/*
 * Decides whether a walker on the demo island can step to a neighbouring tile, and at what height
 * the step ends. The constructor loads the tile tables and files the map's statics and the placed
 * pieces by tile. From these, landAt and solidsAt describe one tile as a list of solids with their
 * heights and flags. On top of that, standAt weighs the tile being left against the one entered,
 * and canStep adds the rule for diagonals.
 */
#include "shard/demo_terrain.h"

#include "datagen/demo.h"
#include "datagen/demo_world.h"
#include "shard/world_fill.h"

#include <algorithm>
#include <cstdlib>

namespace shard {

namespace {

namespace w = datagen::demoworld;

// Directions run clockwise from (0, -1) with y growing downwards, so odd numbers are diagonals.
// The corner arithmetic in landAt and the neighbours in canStep rely on this order.
constexpr int kVectors[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
constexpr int kClimb = 2, kHeadroom = 16, kNothing = -128, kCeiling = 128;
constexpr uint32_t kLandImpassable = 0x40;
constexpr uint32_t kItemImpassable = 0x40, kItemSurface = 0x200, kItemClimbable = 0x400;

bool onIsland(int x, int y)
{
    return x >= w::kOriginX && y >= w::kOriginY && x < w::kOriginX + w::kSize && y < w::kOriginY + w::kSize;
}

// Land that nothing stands on or bumps into.
bool landIgnored(int tile) { return tile == 2 || (tile >= 430 && tile <= 437) || tile == 475; }

}  // namespace

DemoTerrain::DemoTerrain(const std::vector<Piece>& placed)
{
    datagen::demoTileTables(m_land, m_items);
    for (const auto& [block, statics] : datagen::demoStatics()) {
        // Blocks are numbered down each column first: were kMapBlocksY 512, block 1027 would begin
        // at x = 16, y = 24.
        const int bx = (block / datagen::kMapBlocksY) * 8, by = (block % datagen::kMapBlocksY) * 8;
        for (const datagen::StaticEntry& s : statics) {
            Piece p{s.id, bx + s.x, by + s.y, s.z};
            m_pieces.emplace(std::make_pair(p.x, p.y), p);
        }
    }
    for (const Piece& p : placed) m_pieces.emplace(std::make_pair(p.x, p.y), p);
}

const DemoTerrain& DemoTerrain::furnishedIsland()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const DemoTerrain island = [] {
        namespace f = demofill;
        std::vector<Piece> placed;
        auto house = [&](int multi, int x, int y) {
            for (const datagen::MultiEntry& e : datagen::demoMulti(multi))
                if (e.flags & 1) placed.push_back(Piece{e.id, x + e.x, y + e.y, e.z});
        };
        house(w::kCottage, w::kCottageX, w::kCottageY);
        house(w::kHall, w::kHallX, w::kHallY);
        placed.push_back(Piece{w::kChest, f::kChestX, f::kChestY, 0});
        placed.push_back(Piece{w::kCoins, f::kGroundCoinsX, f::kGroundCoinsY, 0});
        placed.push_back(Piece{w::kLamp, f::kGroundLampX, f::kGroundLampY, 0});
        return DemoTerrain(placed);
    }();
    return island;
}

bool DemoTerrain::landAt(int x, int y, Solid& out) const
{
    const datagen::MapCell cell = datagen::demoMapCell(x, y);
    if (landIgnored(cell.tile)) return false;
    auto entry = m_land.find(cell.tile);
    // A tile missing from the table counts as impassable: it still blocks but offers no surface.
    const bool impassable = entry == m_land.end() || (entry->second.flags & kLandImpassable);
    // Textured land follows its four corners; plain land lies flat at its own height.
    int c[4] = {cell.z, cell.z, cell.z, cell.z};
    // The corners go round clockwise from (x, y), so 0 and 2 are opposite, as are 1 and 3.
    if (entry != m_land.end() && entry->second.texture) {
        c[1] = datagen::demoMapCell(x + 1, y).z;
        c[2] = datagen::demoMapCell(x + 1, y + 1).z;
        c[3] = datagen::demoMapCell(x, y + 1).z;
    }
    out = Solid{};
    out.land = true;
    out.flags = impassable ? Solid::Blocks : Solid::Blocks | Solid::Surface | Solid::Climbable;
    // The middle follows the diagonal whose ends differ less. Corners 0, 10, 4, 2 differ by 4 and
    // 8, so the top is (0 + 4) >> 1 = 2. The shift rounds down below zero too: -3 becomes -2.
    out.top = std::abs(c[0] - c[2]) <= std::abs(c[1] - c[3]) ? (c[0] + c[2]) >> 1 : (c[1] + c[3]) >> 1;
    out.bottom = std::min({c[0], c[1], c[2], c[3]});
    out.height = out.top - out.bottom;
    // The height where a walker leaves the tile: direction 0 takes the mean of corners 0 and 1,
    // direction 1 takes corner 1 alone, and direction 7 wraps round to corner 0.
    for (int d = 0; d < 8; ++d)
        out.toward[d] = (d & 1) ? c[((d >> 1) + 1) & 3] : (c[d >> 1] + c[((d >> 1) + 1) & 3]) >> 1;
    return true;
}

std::vector<DemoTerrain::Solid> DemoTerrain::solidsAt(int x, int y) const
{
    std::vector<Solid> out;
    Solid land;
    if (landAt(x, y, land)) out.push_back(land);
    auto [from, to] = m_pieces.equal_range({x, y});
    for (auto it = from; it != to; ++it) {
        const Piece& p = it->second;
        auto tile = m_items.find(p.graphic);
        if (tile == m_items.end()) continue;
        const uint32_t f = tile->second.flags;
        Solid s;
        if (f & (kItemImpassable | kItemSurface)) s.flags = Solid::Blocks;
        // An impassable item only blocks, even when it is also flagged as a surface or climbable.
        if (!(f & kItemImpassable)) {
            if (f & kItemSurface) s.flags |= Solid::Surface;
            if (f & kItemClimbable) s.flags |= Solid::Climbable;
        }
        if (!s.flags) continue;
        s.bottom = p.z;
        s.height = tile->second.height;
        // A climbable item is stood on at half its height: at z 5 with height 10 its top is 10,
        // while bottom + height stays 15 for standAt.
        s.top = p.z + ((f & kItemClimbable) ? s.height / 2 : s.height);
        out.push_back(s);
    }
    return out;
}

// From height z on the tile behind (x, y), onto (x, y): the levels the walker starts from, then the
// reachable surface with headroom that lies nearest to its height.
bool DemoTerrain::standAt(int x, int y, int z, int direction, int& newZ) const
{
    if (!onIsland(x, y)) return false;
    int floor = kNothing, reach = z;
    for (const Solid& s : solidsAt(x - kVectors[direction][0], y - kVectors[direction][1])) {
        // Land at or below the walker counts by its height at the edge being crossed, so walking
        // up a slope raises both the floor and the reach.
        if (s.land && s.top <= z) {
            floor = std::max(floor, s.toward[direction]);
            reach = std::max(reach, s.toward[direction]);
            continue;
        }
        if ((s.flags & Solid::Blocks) && s.top <= z) floor = std::max(floor, s.top);
        // Standing on a climbable piece gives its full height as reach and its base as floor. With
        // base 0, height 10 and z 5, reach becomes 10, or 12 after kClimb, and the floor is at
        // most 0.
        if ((s.flags & Solid::Climbable) && s.top == z) {
            reach = std::max(reach, s.bottom + s.height);
            floor = std::min(floor, s.bottom);
        }
    }
    reach += kClimb;

    std::vector<Solid> here = solidsAt(x, y);
    // The scan below needs the solids from the lowest up; the stable sort keeps land ahead of an
    // item with equal bottom and height.
    std::stable_sort(here.begin(), here.end(), [](const Solid& a, const Solid& b) {
        return a.bottom != b.bottom ? a.bottom < b.bottom : a.height < b.height;
    });
    // Closes the open space above the last real solid. Without it, a tile holding nothing but
    // ground would never be tested for headroom.
    Solid ceiling;
    ceiling.flags = Solid::Blocks;
    ceiling.bottom = ceiling.top = ceiling.height = kCeiling;
    here.push_back(ceiling);

    z = std::max(z, floor);
    int best = 1000000, result = kNothing, highest = kNothing, level = floor;
    for (size_t i = 0; i < here.size(); ++i) {
        const Solid& e = here[i];
        if (!(e.flags & Solid::Blocks)) continue;
        // Each blocking solid ends a gap that starts at level. If the gap is high enough, the
        // solids below are tried from the top down: with ground at 0 and a floor piece at 20, the
        // gap is 20 and ground passes, since 0 is not above 20 - 16 = 4.
        if (e.bottom - level >= kHeadroom) {
            for (size_t j = i; j-- > 0;) {
                const Solid& s = here[j];
                if (!(s.flags & (Solid::Surface | Solid::Climbable))) continue;
                const int t = s.top;
                const bool reachable =
                    ((s.flags & Solid::Surface) && t <= reach) || ((s.flags & Solid::Climbable) && s.bottom <= reach);
                // A top under highest is covered by a solid already passed. A climbable piece
                // needs only its base within reach, so base 0 and top 5 will do for a reach of 2.
                if (t < highest || t > e.bottom - kHeadroom || !reachable) continue;
                // On equal distance the surface found first stays.
                if (std::abs(z - t) < best) {
                    best = std::abs(z - t);
                    result = t;
                }
            }
        }
        level = std::max(level, e.top);
        highest = std::max(highest, e.top);
    }
    if (result == kNothing) return false;
    newZ = result;
    return true;
}

bool DemoTerrain::canStep(int x, int y, int z, int direction, int& newZ) const
{
    // Only the low three bits choose the direction, which keeps the table index within 0 to 7.
    direction &= 7;
    const int tx = x + kVectors[direction][0], ty = y + kVectors[direction][1];
    if (!standAt(tx, ty, z, direction, newZ)) return false;
    if (!(direction & 1)) return true;
    // A diagonal step squeezes past no corner: both tiles beside it must take the walker too.
    int side = 0;
    // For direction 1 these are 0 and 2. Their heights go to side, so newZ keeps the height of the
    // diagonal tile; it is already set when a corner fails, so it counts only after a true return.
    for (int beside : {(direction + 7) & 7, (direction + 1) & 7})
        if (!standAt(x + kVectors[beside][0], y + kVectors[beside][1], z, beside, side)) return false;
    return true;
}

}  // namespace shard
