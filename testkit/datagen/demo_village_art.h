// The demo install's art for the village's own things: the bell by the hall, the sign on the hall
// and the board its words are shown on (gump art 68, whose text rectangle the client knows), the dye
// tub by the cottage (its liquid grey, so that a hue shows on it alone), the house deed in the
// backpack and the stick the dog fetches (static art and tile data); the bell's ring and the rain's
// sound; and the hut a deed places (multi 2, in demo_world.h).
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"
#include "datagen/sound_writer.h"

#include <cstdint>
#include <map>
#include <vector>

namespace datagen {

namespace demovillage {
constexpr uint16_t kBell = 0x1C12, kSign = 0x0BD2, kDyeTub = 0x0FA9, kDeed = 0x14F0, kStick = 0x0F90;
// The sign's board: gump art 68, whose words the client writes from (20, 10) to (170, 100).
constexpr int32_t kSignArt = 68;
constexpr int kSignWidth = 192, kSignHeight = 112;
// The bell's ring and the rain (an ambient sound that loops).
constexpr int kBellSound = 256, kRainSound = 16;
}  // namespace demovillage

// The picture of the sign's board (the gump art).
Picture demoSignBoard();
// Appends the sign's board (unless another part brought gump 68) and the things' static art.
void addDemoVillageArt(std::vector<Item>& art, std::vector<Item>& gumps);
void addDemoVillageTiles(std::map<int, ItemTileEntry>& items);
void addDemoVillageSounds(std::vector<SoundItem>& sounds);

}  // namespace datagen
