/*
 * Sets up the two kinds of land draw item, works out their screen bounds and heights, and tells
 * when the underground clip hides them. A tile is taken from its pool and filled by Init, which
 * computes neither bounds nor list links; Release hands it back. For stretched land, Init derives
 * the split and the highest corners from the four heights, and the hidden test reads those stored
 * corners, so new heights need a new Init.
 */
#include "world/landtile.h"

#include "world/drawmanager.h"
#include "world/geometry.h"
#include "world/pool.h"

#include <algorithm>
#include <cstdlib>

namespace {
DrawItemPool<CLandTile, 128> g_landPool;
DrawItemPool<CStretchedLandTile, 128> g_stretchedPool;
}  // namespace

void CLandTile::Init(int graphic, int x, int y, int z)
{
    landGraphic = graphic;
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = static_cast<int16_t>(z);
}

void CLandTile::Release()
{
    // Unlinked first, so that the draw list never holds a tile the pool may hand out again.
    if (inList) RemoveFromDrawList();
    g_landPool.giveBack(this);
}

void CLandTile::CalcBounds()
{
    WorldPixel g = worldPixel(locX, locY, locZ);
    top = g.y;
    bottom = top + kLandSize;
    left = g.x - kHalfLand;
    right = left + kLandSize;
}

bool CLandTile::IsHidden() const
{
    return !inList || (DrawManager::undergroundClip && locZ > DrawManager::clipHeight);
}

bool IsSplitAlongFirstDiagonal(const int8_t c[4]) { return std::abs(c[1] - c[3]) >= std::abs(c[0] - c[2]); }

void CStretchedLandTile::Init(int graphic, int x, int y, int z, const int8_t corners[4])
{
    landGraphic = graphic;
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = static_cast<int16_t>(z);
    std::copy(corners, corners + 4, cornerZ);
    // A height unit is 4 pixels and corner 2 lies 44 pixels below corner 0 on flat ground, so a
    // rise of 11 (4 * 11 = 44) brings it level with corner 0 on screen.
    facesAway = cornerZ[2] >= cornerZ[0] + 11;
    static const int32_t kFirst[2][3] = {{0, 1, 2}, {2, 3, 0}};
    static const int32_t kSecond[2][3] = {{0, 1, 3}, {1, 2, 3}};
    const auto& split = IsSplitAlongFirstDiagonal(cornerZ) ? kFirst : kSecond;
    std::copy(split[0], split[0] + 3, triangle1);
    std::copy(split[1], split[1] + 3, triangle2);
    // On equal heights the corner listed first in the triangle is kept.
    auto highest = [this](const int32_t t[3]) {
        int32_t best = t[0];
        for (int i = 1; i < 3; ++i)
            if (cornerZ[t[i]] > cornerZ[best]) best = t[i];
        return best;
    };
    highestCorner1 = highest(triangle1);
    highestCorner2 = highest(triangle2);
    std::fill(vertexShade, vertexShade + 4, 5);
}

void CStretchedLandTile::Release()
{
    if (inList) RemoveFromDrawList();
    g_stretchedPool.giveBack(this);
}

int CStretchedLandTile::GetTopZ() const
{
    // The shift rounds down, also below zero: heights -1 and -2 give -2.
    if (IsSplitAlongFirstDiagonal(cornerZ)) return (cornerZ[0] + cornerZ[2]) >> 1;
    return (cornerZ[1] + cornerZ[3]) >> 1;
}

int CStretchedLandTile::GetBottomZ() const { return *std::min_element(cornerZ, cornerZ + 4); }

int CStretchedLandTile::GetZToward(int direction) const
{
    int d = direction & 7;
    // The mask wraps past the last corner: direction 7 gives a = 3, b = 0 and so returns corner 0.
    int a = d >> 1, b = ((d >> 1) + 1) & 3;
    if (d & 1) return cornerZ[b];
    return (cornerZ[a] + cornerZ[b]) >> 1;
}

void CStretchedLandTile::CalcBounds()
{
    // Taken at height 0 because each corner subtracts its own height below; locZ plays no part.
    WorldPixel g = worldPixel(locX, locY, 0);
    left = g.x - kHalfLand;
    right = left + kLandSize;
    const int32_t d = g.y;
    const int32_t ys[4] = {d - 4 * cornerZ[0], d + 22 - 4 * cornerZ[1], d + 44 - 4 * cornerZ[2],
                           d + 22 - 4 * cornerZ[3]};
    top = *std::min_element(ys, ys + 4);
    bottom = *std::max_element(ys, ys + 4);
}

bool CStretchedLandTile::IsHidden() const
{
    if (!inList) return true;
    // Both triangles must reach above the clip height; if one lies wholly at or below it, the
    // whole tile stays visible.
    return DrawManager::undergroundClip && cornerZ[highestCorner1] > DrawManager::clipHeight &&
           cornerZ[highestCorner2] > DrawManager::clipHeight;
}

CLandTile* NewLandTile(int graphic, int x, int y, int z)
{
    CLandTile* tile = g_landPool.take();
    if (tile) tile->Init(graphic, x, y, z);
    return tile;
}

CStretchedLandTile* NewStretchedLandTile(int graphic, int x, int y, int z, const int8_t corners[4])
{
    CStretchedLandTile* tile = g_stretchedPool.take();
    if (tile) tile->Init(graphic, x, y, z, corners);
    return tile;
}

PoolCounts landTilePoolCounts() { return {g_landPool.inUse(), g_landPool.everAllocated()}; }
PoolCounts stretchedLandTilePoolCounts() { return {g_stretchedPool.inUse(), g_stretchedPool.everAllocated()}; }
