// The demo install's books, spellbook and pickers: the book item, the spellbook item and a table
// (static art and tile data), the book window's art (510-512), the spellbook's pages, corners, circle buttons,
// bookmark, minimised picture and its 64 spell icons (2220-2236, 2240-2303; its divider is the
// skills window's dotted leader, 2101), the
// object picker (2320) and the string picker's ticks and buttons (5002, 5003, 5042, 5043, 5200,
// 5201), and the invented spell table of the "spells" language section.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

namespace demobooks {
constexpr uint16_t kBook = 0x0FF0, kSpellbook = 0x0EFA;
constexpr int kSpellCount = 64;
// A table (a surface kTableHeight high, for the book in the hall) and the graphic of the spells a
// spellbook holds (never drawn: a spell is its amount).
constexpr uint16_t kTable = 0x0B3F, kSpellScroll = 0x1F2D;
constexpr int kTableHeight = 6;
}  // namespace demobooks

// One spell of the table: "Name (Words of power)", the initials of its words, its reagent digits.
struct DemoSpell {
    std::string text;
    std::string initials;
    std::string reagents;
};
// The 64 spells, in spell order (spell number 1 first).
const std::vector<DemoSpell>& demoSpells();
// The texts of the "spells" section: three per spell (text, initials, reagents).
std::vector<std::u16string> demoSpellTexts();

std::vector<int32_t> demoBookGumpIds();
Picture demoBookGumpPicture(int32_t id);
void addDemoBookArt(std::vector<Item>& art, std::vector<Item>& gumps);
void addDemoBookTiles(std::map<int, ItemTileEntry>& items);

}  // namespace datagen
