// Land draw items: CLandTile (a flat 44 x 44 diamond of land art) and CStretchedLandTile (the land
// texture of "texidx.mul"/"texmaps.mul" stretched over four corner heights as two triangles shaded
// by their corner normals), with their pools, bounds, height queries, hidden tests and drawing: the
// diamond span tables and the two texture rasterisers.
#pragma once

#include "world/model/drawitem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLandTile : public CDrawItem {
public:
    void Init(int graphic, int x, int y, int z);

    void Release() override;
    void DrawClip(const Rect& clip) override;
    void CalcBounds() override;
    bool IsLand() const override { return true; }
    bool IsHidden() const override;

    int32_t landGraphic = 0;

protected:
    int32_t SortPriority() const override { return locZ - 1; }
};

struct LandTexture;
struct StretchedLandPixels;

class CStretchedLandTile : public CDrawItem {
public:
    ~CStretchedLandTile() override;

    // corners: z0 at (x, y), z1 at (x + 1, y), z2 at (x + 1, y + 1), z3 at (x, y + 1). The corner
    // shades come from the normals of the map cells around (MapManager::CornersOf).
    void Init(int graphic, int x, int y, int z, const int8_t corners[4]);

    void Release() override;
    void DrawClip(const Rect& clip) override;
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
    // Whether the tile shows at the world pixel (wx, wy): a pixel it drew there, or a point of the
    // triangles between its raised corners (those the underground clip leaves drawn); never for a
    // tile that faces away, which is not drawn. Picking tests this: a sloped tile's shape is no
    // 44 x 44 diamond at the top of its bounds.
    bool Covers(int32_t wx, int32_t wy) const;

    int32_t landGraphic = 0;
    int32_t vertexShade[4] = {5, 5, 5, 5};  // darkness 0-15 of each corner (flat ground: 5)
    int32_t triangle1[3] = {0, 1, 2};
    int32_t triangle2[3] = {2, 3, 0};
    int32_t highestCorner1 = 0;
    int32_t highestCorner2 = 0;
    int8_t cornerZ[4] = {};
    int32_t facesAway = 0;

private:
    // Draws the triangles with the vertex origin at view (X, Y), clipped: under the underground
    // clip only those whose highest corner is at or below the clip height.
    void DrawTriangles(const LandTexture& texture, int X, int Y, bool grey, bool underground, const Rect& r) const;
    // Draws the whole tile into `drawn`.
    void Capture(int textureId, const LandTexture& texture, bool grey);
    std::unique_ptr<StretchedLandPixels> drawn;  // made at the first draw, dropped at release

protected:
    int32_t SortPriority() const override { return GetTopZ() - 1; }
};

// The corner shades (darkness 0-15) of the map cells around (x, y): each corner's normal is the
// average of the normals of the four cells that share it, scaled to length 256, lit from
// (100, -30, 23). cellCorners(a, b, out) gives the four corner heights of cell (a, b).
void LandCornerShades(int x, int y, void (*cellCorners)(int a, int b, int8_t out[4]), int32_t shades[4]);

// True when |z1 - z3| >= |z0 - z2|: the diagonal z0-z2 is the flatter one (ties included) and the
// tile is split along it.
bool IsSplitAlongFirstDiagonal(const int8_t corners[4]);

// The diamond span tables, per row r of 0-43: drawn width, first drawn column, source offset of
// that pixel in the land art. The lower half is drawn one pixel narrower on each side than stored.
struct DiamondSpan {
    int width;
    int start;
    int offset;
};
void BuildDiamondSpans();
const DiamondSpan& DiamondSpanRow(int r);

// Copies the land diamond of land art `landId` with its top-left at view position (x, y), clipped,
// into the art blitter's target; the grey variant writes each pixel's grey.
void DrawLandArt(int landId, int x, int y, const Rect& clip);
void DrawLandArtGrey(int landId, int x, int y, const Rect& clip);

// A textured triangle's vertex: view position, texture corner (texel column u and row v) and shade
// (darkness 0-15).
struct TriangleVertex {
    int x = 0;
    int y = 0;
    int u = 0;
    int v = 0;
    int shade = 0;
};
// A texture's texels darkened by each level of the darken table, plain or through the grey
// table first: one plane per level, made when a row first needs it, so that a textured pixel is
// one look-up.
class ShadedTexels {
public:
    // The texels the planes are made of (count of them); forgets the planes made so far.
    void reset(const uint16_t* texels, size_t count);
    // The plane of darkness `level` (0-31).
    const uint16_t* plane(int level, bool grey)
    {
        const int slot = (grey ? 32 : 0) + level;
        if (m_built >> slot & 1) return m_planes[slot].get();
        return build(slot);
    }

private:
    const uint16_t* build(int slot);

    const uint16_t* m_texels = nullptr;
    size_t m_count = 0;
    uint64_t m_built = 0;
    // Each plane is written whole when it is built, so its room is taken without clearing it.
    std::unique_ptr<uint16_t[]> m_planes[64];
    size_t m_planeSizes[64] = {};
};

// A checked texture of "texmaps.mul": 64 x 64 (size index 0) or 128 x 128 (1) texels, with the
// planes the texture keeps (null for a texture of the caller's own: the rasteriser shades it then).
struct LandTexture {
    const uint16_t* texels = nullptr;
    int sizeIndex = 0;
    ShadedTexels* shades = nullptr;
};
// Texture `id` (below 4096), or false when it is missing, empty or damaged (its size must match
// the index record's extra: 0 for 64 x 64, 1 for 128 x 128).
bool GetLandTexture(int id, LandTexture& out);
// The scanline rasterisers (12-bit fixed point) into the art blitter's target, clipped.
void DrawTexturedTriangle(const LandTexture& texture, const TriangleVertex v[3], const Rect& clip);
void DrawTexturedTriangleGrey(const LandTexture& texture, const TriangleVertex v[3], const Rect& clip);

// Land tiles from their pools (blocks of 128); null when a block cannot be allocated.
CLandTile* NewLandTile(int graphic, int x, int y, int z);
CStretchedLandTile* NewStretchedLandTile(int graphic, int x, int y, int z, const int8_t corners[4]);

struct PoolCounts {
    int inUse = 0;
    int everAllocated = 0;
};
PoolCounts landTilePoolCounts();
PoolCounts stretchedLandTilePoolCounts();
