// MapManager: the player's confirmed map position and everything that comes from "map0.mul" and
// "staidx0.mul"/"statics0.mul": the land tiles of the 37 x 37 square around the player, the statics
// of a 6 x 6 block window, the shift of the world at the map seam, the land, height and distance
// queries, line of sight and the underground clip.
#pragma once

#include <cstdint>
#include <vector>

class CDrawItem;

class MapManager {
public:
    // World geometry. Columns below kWrapWidth form a torus (x wraps at 5120, y at 4096); the
    // columns 5120..6143 are a separate area that does not wrap. Nothing crosses between the two.
    static constexpr int32_t kWrapWidth = 5120;
    static constexpr int32_t kWrapHeight = 4096;
    static constexpr int32_t kBlocksX = 768;
    static constexpr int32_t kBlocksY = 512;
    static constexpr int32_t kWrapBlocksX = kWrapWidth / 8;  // 640
    static constexpr int32_t kAreaRadius = 18;               // land tiles within 18 of the player
    static constexpr int kWindowBlocks = 6;                  // the statics window is 6 x 6 blocks
    static constexpr int kLoadedBlocks = kWindowBlocks * kWindowBlocks;
    static constexpr int32_t kNoWindow = -9999;
    static constexpr int kFarAway = 9999;  // the distance between the two areas

    // The confirmed position of the player: where the server last put it, plus the acknowledged steps.
    static int32_t mapX;
    static int32_t mapY;
    static int32_t mapZ;
    // The area value given with each absolute position; only remembered.
    static int32_t area;
    // The bounds of the area the server named at world entry and area change (tiles).
    struct AreaBounds {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    static AreaBounds areaBounds;
    // The statics window's corner in blocks (kNoWindow when none is loaded) and the loaded blocks
    // (block numbers, -1 for a free slot).
    static int32_t windowBlockX;
    static int32_t windowBlockY;
    static int32_t loadedBlocks[kLoadedBlocks];

    static void startup();
    // Forgets the window, the area value and the loaded blocks and purges the whole draw list.
    static void Reset();
    // Absolute placement (x = -1: only the area value is taken); refreshes the area unless the
    // player is not in the world.
    static void SetPosition(int x, int y, int z, int areaValue);
    // One acknowledged step of the confirmed position, with the wrap at the seam.
    static void MoveBy(int dx, int dy, int z);
    // Recentres the ring on the position and makes its statics and the land tiles it lacks; a
    // position on the other side of x 5120 than the window's first empties the ring and the statics
    // window.
    static void RefreshArea();
    static void RefreshStatics();
    // How many refreshes looked for missing land tiles in the area. A refresh at the place whose area
    // was made whole last, with no land item gone from the ring since, finds every tile there and
    // does not look (DrawMapThingie::landDepartures).
    static int landPasses();
    // Moves every listed item (and every detached multi piece) by (dx, dy) tiles and re-files it.
    static void ShiftWorld(int dx, int dy);

    struct Point16 {
        int16_t x = 0;
        int16_t y = 0;
    };
    static int Distance(Point16 a, Point16 b);
    static int DistanceTo(Point16 a, int x, int y);

    // The z of the corners (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1); all 0 outside the map.
    // Below x 5120 the corners wrap at 5120 x 4096; in the area beyond, a corner outside it reads
    // 0. The result lives until the next call.
    static const int8_t* GetCornerZ(int x, int y);
    // The land tile id of a cell after the season substitution; 0x8001 outside the map.
    static int GetLandGraphic(int x, int y);
    // 1 when no world object strictly between the two points (on the stepped line) has tile flags
    // in `mask`, else 0.
    static int IsLineClear(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, uint32_t mask);

    // The land draw item of cell (x, y), made and added to the draw list: the wrapped rule (the
    // position below x 5120) and the east rule. Null when the pool is out of memory.
    static CDrawItem* MakeLandTile(int x, int y);
    static CDrawItem* MakeEastLandTile(int x, int y);

    // One record of "statics0.mul".
    struct StaticRecord {
        uint16_t id = 0;
        uint8_t x = 0;  // within the block (0..7)
        uint8_t y = 0;
        int8_t z = 0;
        uint16_t hue = 0;
    };
    // The statics of block `number` of the file, every whole 7-byte record (none for a block
    // without an item or outside the map).
    static std::vector<StaticRecord> ReadStaticsBlock(int number);

    // The map cell (x, y) of the file (x 0..6143, y 0..4095): false outside the map or when its
    // block cannot be read.
    static bool ReadMapCell(int x, int y, uint16_t& tile, int8_t& z);
    // The cell of the file that a cell of the world around the player stands for: while the player
    // is below x 5120 the coordinates are wrapped into the torus, else they are taken as they are.
    static void LookupCell(int x, int y, int& fileX, int& fileY);
    // The four corner heights of a world cell as land drawing reads them (through LookupCell).
    static void CornersOf(int x, int y, int8_t out[4]);
};
