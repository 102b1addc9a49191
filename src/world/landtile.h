// Land draw items: CLandTile (a flat 44 x 44 diamond of land art) and CStretchedLandTile (the land
// texture stretched over four corner heights), with their pools. Their bounds, height queries and
// hidden tests are here; their drawing joins with the land renderer.
#pragma once

#include "world/drawitem.h"

#include <cstdint>

class CLandTile : public CDrawItem {
public:
    void Init(int graphic, int x, int y, int z);

    void Release() override;
    void CalcBounds() override;
    bool IsLand() const override { return true; }
    bool IsHidden() const override;

    int32_t landGraphic = 0;

protected:
    int32_t SortPriority() const override { return locZ - 1; }
};

class CStretchedLandTile : public CDrawItem {
public:
    // corners: z0 at (x, y), z1 at (x + 1, y), z2 at (x + 1, y + 1), z3 at (x, y + 1).
    void Init(int graphic, int x, int y, int z, const int8_t corners[4]);

    void Release() override;
    void CalcBounds() override;
    bool IsLand() const override { return true; }
    bool IsStretchedLand() const override { return true; }
    bool IsHidden() const override;
    // The average of the two corners on the split diagonal.
    int GetTopZ() const override;
    // The least corner.
    int GetBottomZ() const override;
    // Odd d: corner (d >> 1) + 1; even d: the average of corners d >> 1 and (d >> 1) + 1 (mod 4).
    int GetZToward(int direction) const override;

    int32_t landGraphic = 0;
    int32_t vertexShade[4] = {5, 5, 5, 5};  // darkness 0-15 of each corner (flat ground: 5)
    int32_t triangle1[3] = {0, 1, 2};
    int32_t triangle2[3] = {2, 3, 0};
    int32_t highestCorner1 = 0;
    int32_t highestCorner2 = 0;
    int8_t cornerZ[4] = {};
    int32_t facesAway = 0;

protected:
    int32_t SortPriority() const override { return GetTopZ() - 1; }
};

// True when |z1 - z3| >= |z0 - z2|: the diagonal z0-z2 is the flatter one (ties included) and the
// tile is split along it.
bool IsSplitAlongFirstDiagonal(const int8_t corners[4]);

// Land tiles from their pools (blocks of 128); null when a block cannot be allocated.
CLandTile* NewLandTile(int graphic, int x, int y, int z);
CStretchedLandTile* NewStretchedLandTile(int graphic, int x, int y, int z, const int8_t corners[4]);

struct PoolCounts {
    int inUse = 0;
    int everAllocated = 0;
};
PoolCounts landTilePoolCounts();
PoolCounts stretchedLandTilePoolCounts();
