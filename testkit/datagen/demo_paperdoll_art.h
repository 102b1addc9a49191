// The demo install's art for the paperdoll and the status window: the paperdoll's backgrounds
// (2000 own, 2001 other, 2030 minimised), its profile scroll (2002), its labelled buttons (2006-2029,
// 2031-2033), the bodies (12 male, 13 female, drawn in greys so that a skin hue colours them) and the
// worn pictures of the demo clothes and the sword (50000 + their animations; 60000 + the tunic's for
// a female body), the widths 10 and 11 that place a new paperdoll, the status window (2050), the
// health bars (2051, 2052, 2055 at war) and their bars (2053 the well, 2054, 2056, 2057); with the
// static art of the sword and the clothes (for the item on the mouse and in a backpack) and the tile
// data of the sword and the player's backpack.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <vector>

namespace datagen {

namespace demopaperdoll {
constexpr uint16_t kSword = 0x13B9, kBackpack = 0x0E75;
constexpr int kSwordAnim = 505, kSwordLayer = 1, kBackpackAnim = 506, kBackpackLayer = 21;
// Where the backpack hangs on the figure (its picture's rectangle, in the figure's coordinates).
constexpr int kBackpackLeft = 138, kBackpackTop = 118, kBackpackWidth = 30, kBackpackHeight = 44;
constexpr int kFigureWidth = 170, kFigureHeight = 236;
}  // namespace demopaperdoll

std::vector<int32_t> demoPaperdollGumpIds();
// The picture of one of them; an empty picture for another id.
Picture demoPaperdollPicture(int32_t id);
// Appends the gump art (skipping ids another window brought already) and the static art.
void addDemoPaperdollArt(std::vector<Item>& art, std::vector<Item>& gumps);
// The sword's tile data, merged into the demo's.
void addDemoPaperdollTiles(std::map<int, ItemTileEntry>& items);

}  // namespace datagen
