// The demo install's art for the course window of a map item: the nine pieces of its frame
// (5170-5178), the editing toggle off and on (5016, 5017), the clear button (5018), the pin
// (5020), the corner mark drawn into the overview (5021) and the painted map of the island (5022);
// and the map item itself (graphic kMap, a map tile) with its static art.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"
#include "datagen/demo_world.h"

#include <cstdint>
#include <map>
#include <vector>

namespace datagen {

namespace demomap {
constexpr uint16_t kMap = 0x14EB;
constexpr int kFrameBase = 5170, kFrameCorner = 24;
constexpr int kToggleOff = 5016, kToggleOn = 5017, kClear = 5018, kPin = 5020, kOverview = 5021;
constexpr int kPinSide = 9;
// The land overview ("mdoredap.rle", art 5021) of 768 x 768 tiles around the island, one overview
// pixel per map pixel (192 x 192), the island in the middle.
constexpr int kWorldX1 = 672, kWorldY1 = 672, kWorldX2 = 1440, kWorldY2 = 1440, kMapSide = 192;
// What the demo's map item shows: a painted map of the island (gump art above 5021), its 48 x 48
// tiles around the village at 4 pixels a tile, in a 192 x 192 picture area at (24, 31) of a frame
// as large as the overview's window, so that the pins and the buttons stand where they would there.
constexpr int kIslandMap = 5022;
constexpr int kIslandTilePixels = 4, kIslandSide = kMapSide / kIslandTilePixels;
constexpr int kIslandX1 = demoworld::kCentreX - kIslandSide / 2, kIslandY1 = demoworld::kCentreY - kIslandSide / 2;
constexpr int kIslandX2 = kIslandX1 + kIslandSide, kIslandY2 = kIslandY1 + kIslandSide;
constexpr int kMapLeft = 24, kMapTop = 31, kMapWindowWidth = kMapSide + 44, kMapWindowHeight = kMapSide + 61;
}  // namespace demomap

std::vector<int32_t> demoCourseGumpIds();
// The picture of one of them; an empty picture for another id.
Picture demoCoursePicture(int32_t id);
// Appends the map item's static art and the window's gump art.
void addDemoCourseArt(std::vector<Item>& art, std::vector<Item>& gumps);
// The map item's tile data: a map tile.
void addDemoCourseTiles(std::map<int, ItemTileEntry>& items);

}  // namespace datagen
