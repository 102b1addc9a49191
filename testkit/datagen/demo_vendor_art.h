// The demo install's art for the vendor and map windows: the radar's two frames (5010, 5011), whose
// diamond inside holds the key colour the client paints the map into.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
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

}  // namespace datagen
