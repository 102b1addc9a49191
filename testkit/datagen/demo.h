// The demo install: a small folder of data files, in the client's formats, that the client starts on.
#pragma once

#include "datagen/datafiles.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// What the demo holds, for tests that read it back.
struct DemoContents {
    std::vector<std::string> skillNames;  // skills 0.. as the data file holds them (before patches);
                                          // an empty name is an item the data lacks
    std::string patchedSkill0;            // the name "verdata.mul" gives skill 0
    int mapBlockX = 0;                    // the island's first block, in tiles (demo_world.h)
    int mapBlockY = 0;
    // The world tables: an item graphic animated through "animdata.mul" with its frame count, and
    // the regions of "regions.mul" (ids and names).
    int animatedGraphic = 0;
    int animatedFrames = 0;
    std::vector<std::pair<int, std::string>> regions;
    // An item whose tile data "verdata.mul" replaces, and the name the patch gives it.
    int patchedItem = 0;
    std::string patchedItemName;
};
const DemoContents& demoContents();
// Whether the demo's skills data marks the skill as one the player uses directly (the skills window
// gives it a use gem): all but every third skill (2, 5, 8, ...).
bool demoSkillUsable(size_t skill);

// The land and item tile data of "tiledata.mul" (before the patch of "verdata.mul"), by id.
void demoTileTables(std::map<int, LandTileEntry>& land, std::map<int, ItemTileEntry>& items);

// The demo's static art and gump art items, every part's together, in the order the install writes
// them (of two items with one number the later is written).
void demoArtItems(std::vector<Item>& art, std::vector<Item>& gumps);

// Writes the demo install into `dir` (created when missing): the 17 data files of the data-file
// table (with the art of demo_art.h and the island of demo_world.h), "lightidx.mul"/"light.mul",
// the island's world script "demo-world.txt", the mobiles' "anim.idx"/"anim.mul", "hues.mul", "palette.mul", "animinfo.mul",
// "tiledata.mul", "animdata.mul", "regions.mul", the fonts of demo_fonts.h ("fonts.mul",
// "unifont.mul", "unifont1.mul", "unifont2.mul"), "verdata.mul" (a skill item, a hue group, a
// tile-data group and a font), "zq.cfg", "login.cfg", the serving test shard's accounts
// ("shard-accounts.txt"), the language files, the demo sounds and songs,
// the intro movie, "credits.dat", the first tutorial picture
// ("tutorial/1gen.tga"), the HTML pages of demo_pages.h ("html/") and the network key file
// "zqkeys.dat". False with a reason when a
// file cannot be written.
bool writeDemoInstall(const std::string& dir, std::string* error = nullptr);

}  // namespace datagen
