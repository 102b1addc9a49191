// The demo install's art for the fighting-style window and the bulletin boards: the fighting-style
// window (2110) with its two style toggles (2111-2116), its buttons (2119-2130) and minimised
// picture (2131), the paperdoll's button that opens it (2132-2134); the board (2170), the message
// window's heading, reply, remove and post buttons (2179-2182), a list line's box and note (5401,
// 5411); the board item and the message items (static art and tile data). Labels are stamped with
// a system font.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <vector>

namespace datagen {

namespace demoboards {
constexpr uint16_t kBoard = 0x1E5E, kNote = 0x0EB0;
constexpr int32_t kStyleButtonArt = 2132;  // the paperdoll's: up, then down and mouse-over
}  // namespace demoboards

std::vector<int32_t> demoBoardGumpIds();
// The picture of one of them; an empty picture for another id.
Picture demoBoardPicture(int32_t id);
// Appends the gump art (skipping ids another window brought already) and the static art.
void addDemoBoardArt(std::vector<Item>& art, std::vector<Item>& gumps);
void addDemoBoardTiles(std::map<int, ItemTileEntry>& items);

}  // namespace datagen
