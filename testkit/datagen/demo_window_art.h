// The demo install's art for the in-game windows of containers, trades, piles, the quest pointer
// and the health bars: a backpack (60) with its minimised picture (80), a chest (73), the trade
// window (2150) with its offer boxes (82), the amount picker (2140-2142; its thumb is the controls' 2117-2118), the
// pointer's eight arrows (4500-4507; 4506, which the profession screen's up button shows, carries the
// words "Up a level" beside its arrow) and the bar and its fill (4200, 4201), drawn here as leather,
// wood and parchment.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <vector>

namespace datagen {

std::vector<int32_t> demoWindowArtIds();
// The picture of one of them; an empty picture for another id.
Picture demoWindowPicture(int32_t id);
// Appends every one of them to the gump art items.
void addDemoWindowArt(std::vector<Item>& gumps);

}  // namespace datagen
