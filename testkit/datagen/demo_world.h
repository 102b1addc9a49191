// The demo install's world: a small island of 64 x 64 tiles (water, a sand beach, grass, two hills
// of stretched land with stone tops, dirt paths, a slope), trees and lamp posts as statics, a
// campfire, stairs up onto a platform and a wall, two houses as multis, land textures, light images, and the objects a server would send there as a
// world script ("demo-world.txt").
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"
#include "datagen/map_files.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

namespace demoworld {
// The island: the 8 x 8 map blocks from (kOriginX, kOriginY), its centre.
constexpr int kOriginX = 1024, kOriginY = 1024, kSize = 64;
constexpr int kCentreX = kOriginX + 32, kCentreY = kOriginY + 32;
// Land tile ids (the demo's land art) and the textures of the textured ones.
constexpr uint16_t kWaterTile = 6, kSandTile = 4, kGrassTile = 3, kDirtTile = 1, kStoneTile = 5;
constexpr uint16_t kGrassTexture = 1, kDirtTexture = 2, kSandTexture = 3, kStoneTexture = 4;  // 4 is 128 x 128
// Item graphics of the statics and the multi pieces.
constexpr uint16_t kTree = 0x0CCA, kLamp = 0x0A22, kFire = 0x0DE3, kChest = 0x0E40, kCoins = 0x0EED;
constexpr uint16_t kWallAlongX = 0x0064, kWallAlongY = 0x0065, kFloor = 0x0519, kRedRoof = 0x05A0, kSlateRoof = 0x05A1;
constexpr int kFireFrames = 6;
// Tile heights: walls stand 15 high (60 pixels), roofs start on them.
constexpr int kWallHeight = 15;
// Light ids: the lamp's (its tile data quality byte), the fire's, and the held light of mobiles.
constexpr int kLampLight = 0, kFireLight = 1, kHeldLight = 2;
// The lamp's animation id when held: one of the gaits of an unarmed hand, so that a mobile holding
// it walks and runs as one with empty hands (the demo draws no picture for it).
constexpr uint16_t kLampAnim = 576;
// The multis: a cottage (multi 0) and a hall (multi 1), and where the world script puts them; a
// hut (multi 2) that a house deed places where the player likes.
constexpr int kCottage = 0, kHall = 1, kHut = 2;
constexpr int kCottageX = kCentreX - 6, kCottageY = kCentreY - 4;
constexpr int kHallX = kCentreX + 5, kHallY = kCentreY - 6;
// A lamp post (a static), the campfire (a static) and a lamp on the ground (an item of the script).
constexpr int kLampPostX = kCentreX - 2, kLampPostY = kCentreY + 1;
constexpr int kFireX = kCentreX + 2, kFireY = kCentreY + 4;
// Where a test stands the player: the village between the houses, on flat grass.
constexpr int kStandX = kCentreX, kStandY = kCentreY, kStandZ = 0;
// Things to walk on and into. A stair run climbs north from (kStairsX, kStairsY): piece k (0-3)
// stands at (kStairsX, kStairsY - k) at z 5k, 10 high (its top is half of that above it: a stair
// piece), and leads onto a platform, blocks 24 high at x kStairsX - 1 .. kStairsX + 1, y
// kPlatformY - 1 .. kPlatformY: from there the way down is a fall. A free-standing wall of three
// pieces stands at x kWallX, y kWallY .. kWallY + 2. East of the village the land slopes up 6 a
// tile from x kSlopeX to a flat stone top of z 18 (x kSlopeX + 2, kSlopeX + 3) over y kSlopeY0 ..
// kSlopeY1.
constexpr uint16_t kStairs = 0x0736, kPlatform = 0x0737;
constexpr int kStairsX = kCentreX, kStairsY = kCentreY - 3, kStairPieces = 4, kStairRise = 5;
constexpr int kPlatformY = kCentreY - 7, kPlatformHeight = 24;
constexpr int kWallX = kCentreX + 3, kWallY = kCentreY - 3;
constexpr int kSlopeX = kCentreX + 8, kSlopeY0 = kCentreY - 3, kSlopeY1 = kCentreY + 1, kSlopeRise = 6, kSlopeTopZ = 18;
}  // namespace demoworld

// The land of the island and the water around it, by block number.
std::map<int32_t, MapBlock> demoMapBlocks();
// The land cell (x, y) of the demo map (zero outside the island's blocks).
MapCell demoMapCell(int x, int y);
// The statics of the island, by block number.
std::map<int32_t, std::vector<StaticEntry>> demoStatics();
// The positions of the trees (statics).
std::vector<std::pair<int, int>> demoTreePositions();
// The records of multi n (0 the cottage, 1 the hall, 2 the hut), in file order.
std::vector<MultiEntry> demoMulti(int n);
// Texture id's texels.
Texture demoTexture(int id);
// The light images by id.
std::map<int, LightImage> demoLights();
// The art of the world's pieces (walls, floor, roofs, lamp, fire frames) and their pictures.
std::vector<Item> demoWorldArt();
Picture demoWorldPicture(int32_t artId);
// The tile data the world needs, merged into the demo's.
void addDemoWorldTiles(std::map<int, LandTileEntry>& land, std::map<int, ItemTileEntry>& items);
// The objects a server would send to a player at the village: the houses, a chest with coins, a
// lamp, and the villagers of demo_mobiles.h, as world script lines.
std::string demoWorldScript();

// Writes "map0.mul", "staidx0.mul"/"statics0.mul", "multi.idx"/"multi.mul", "texidx.mul"/
// "texmaps.mul", "lightidx.mul"/"light.mul" and "demo-world.txt" into dir.
bool writeDemoWorld(const std::string& dir, std::string* error);

}  // namespace datagen
