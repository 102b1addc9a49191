// The standing and climbing rules: whether the player can step onto a tile from a height in a
// direction and at what height it then stands (Walk::CanStandAt), with the surface list of a tile
// and the standing levels of the tile a step starts from. They read the draw-list cells only.
#pragma once

#include <cstdint>

class CDrawItem;

// One solid thing at a tile as the height rules see it.
struct SurfaceEntry {
    enum : uint16_t {
        Blocks = 1,   // nothing passes through it
        Surface = 2,  // its top can be stood on
        Ramp = 4,     // its whole height can be climbed, from its bottom up to its top
    };
    uint16_t flags = 0;
    int16_t bottom = 0;
    int16_t top = 0;
    int16_t height = 0;
    const CDrawItem* item = nullptr;  // land, an object, or none (a mobile in the way, the ceiling)
};

// The surfaces of one tile: at most 256 collected entries, and room for the ceiling the standing
// rule appends after them.
struct SurfaceList {
    static constexpr int kMaxCollected = 256;
    SurfaceEntry entries[kMaxCollected + 1];
    int count = 0;
};

namespace Walk {

// Mode 1 (a ghost, bodies 402 and 403, or body 987) lets some things through; mode 0 is everyone
// else. The mode of the player's body as it stands now.
int SurfaceMode();

// The surfaces of tile (x, y): the land, the objects and the mobiles that really stand there (a
// draw-list cell also holds what lies 64 tiles away, which is left out). Allocation-free.
void CollectSurfaces(int x, int y, int mode, SurfaceList& out);

// The floor and the reach of the tile a step toward (x, y) in direction d starts from (the tile
// one step back), for a step that starts at height z. Reach includes the 2 units a step may climb.
void GetStandingLevels(int x, int y, int z, int direction, int mode, int& floor, int& reach);

// Orders surfaces by bottom, then by height, both ascending (stable: equal entries keep their order).
bool CompareSurfaces(const SurfaceEntry& a, const SurfaceEntry& b);

// True, with the height the player would stand at, when it can step onto (x, y) coming from height
// z in direction d.
bool CanStandAt(int x, int y, int z, int direction, int& newZ);

// True when the draw item at (itemX, itemY) stands on tile (x, y): the same tile, or below x 5120
// the same tile of the torus (the positions around the player may run past the seam).
bool SameTile(int itemX, int itemY, int x, int y);

}  // namespace Walk
