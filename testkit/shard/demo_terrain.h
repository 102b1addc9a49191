// The ground of the demo island as the serving shard judges a player's steps on it: the land of the
// demo map, its statics, the pieces of the houses and the items the world fill puts there, with the
// tile data the demo install ships (all from the generator's tables, never from a file the client
// reads). A step goes onto a tile when the walker finds a surface there within its climb (2 units,
// more up a stair or sloped land) with 16 units of headroom under the next solid thing, the surface
// nearest its height winning; water, walls, trees, a chest and the island's edge stop it.
#pragma once

#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace shard {

class DemoTerrain {
public:
    // Something standing on a tile besides its land: a static, a house's piece, an item.
    struct Piece {
        uint16_t graphic = 0;
        int x = 0, y = 0, z = 0;
    };

    // The island with its statics and `placed` besides.
    explicit DemoTerrain(const std::vector<Piece>& placed);
    // The island as the world fill furnishes it: its two houses and the items it lays on the ground.
    static const DemoTerrain& furnishedIsland();

    // Whether a walker standing at (x, y, z) can step to the neighbouring tile in world direction
    // `direction` (0 north, counting clockwise; a diagonal also needs both tiles beside it), and the
    // height it then stands at.
    bool canStep(int x, int y, int z, int direction, int& newZ) const;

private:
    struct Solid {
        enum : uint16_t { Blocks = 1, Surface = 2, Climbable = 4 };
        uint16_t flags = 0;
        int bottom = 0, top = 0, height = 0;
        bool land = false;
        int toward[8] = {};  // land: its height toward each direction
    };
    std::vector<Solid> solidsAt(int x, int y) const;
    bool landAt(int x, int y, Solid& out) const;
    bool standAt(int x, int y, int z, int direction, int& newZ) const;

    std::map<int, datagen::LandTileEntry> m_land;
    std::map<int, datagen::ItemTileEntry> m_items;
    std::multimap<std::pair<int, int>, Piece> m_pieces;  // by tile
};

}  // namespace shard
