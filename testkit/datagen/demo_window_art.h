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

// Where the things inside a container lie in its picture: the part of the container gump that its
// art fills, the backpack's bag (60), the chest's inside (73) and a trade window's offer box (82;
// another gump: the 200 by 200 pixels from its corner that the client takes for one it has no area
// for). The pictures are drawn round the areas the client lets things lie in, so a thing the
// server places within one shows inside the picture. A thing's place is its art's top left corner.
struct ContainerArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};
ContainerArea demoContainerArea(int32_t gump);
// The room a thing of the demo takes in a container: the lamp's height (48) and the width of the
// widest (the wooden chest, 30).
constexpr int kCarriedWidth = 30, kCarriedHeight = 48;

std::vector<int32_t> demoWindowArtIds();
// The picture of one of them; an empty picture for another id.
Picture demoWindowPicture(int32_t id);
// Appends every one of them to the gump art items.
void addDemoWindowArt(std::vector<Item>& gumps);

}  // namespace datagen
