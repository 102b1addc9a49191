// The demo install's art for the vendor and map windows: the radar's two frames (5010, 5011), whose
// diamond inside holds the key colour the client paints the map into; the shop and bill windows of
// buying (2160, 2161) and selling (2162, 2163), the bill lines' plus and minus (55, 56) and the three
// pieces of the list's separator (57-59). Their sliders' thumb (2088) is the one the skills window
// shares (demo_skills.h).
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <vector>

namespace datagen {

namespace vendorart {
// The radar's key colour (5-5-5) and its two frames, square, with a rim this wide around the diamond.
constexpr uint16_t kRadarKey = 1057;
constexpr int kRadarSmall = 5010, kRadarLarge = 5011;
constexpr int kRadarSmallSide = 180, kRadarLargeSide = 260, kRadarRim = 5;
}  // namespace vendorart

std::vector<int32_t> demoVendorArtIds();
// The picture of one of them; an empty picture for another id.
Picture demoVendorPicture(int32_t id);
// Appends every one of them to the gump art items.
void addDemoVendorArt(std::vector<Item>& gumps);
// The tile data of a vendor's shop containers (graphic 11000, worn on layers 26 and 27).
void addDemoVendorTiles(std::map<int, ItemTileEntry>& items);

}  // namespace datagen
