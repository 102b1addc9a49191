// The demo install's character creation: "prof.txt" (a few invented professions), the "professn"
// and "citytext" texts, and the gump art the profession screen, the creation screen (bodies,
// clothes, hair and their previews) and the start-city map draw (the profession list's up button
// shows the quest pointer's arrow 4506, demo_window_art.h, and lights and darkens here). A writer of "prof.txt" records
// for the tests and the fuzzer's seeds.
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// One Begin ... End block of "prof.txt" as the writer lays it out.
struct ProfessionBlock {
    std::string name, trueName;
    int desc = 0, gump = 0;
    bool category = false, topLevel = false;
    std::vector<std::string> children;
    std::vector<std::pair<std::string, int>> skills;  // the file's skill names and values
    int str = 0, dex = 0, intel = 0;                    // written when any is set
    // Lines written after the block's End, outside any block: key lines there go on filling the
    // record, and each "End" among them appends it again.
    std::vector<std::string> after;
};
// The blocks as the file's text, lines ended by CR LF.
std::string professionText(const std::vector<ProfessionBlock>& blocks);
// The demo's professions: a category "Crafter" of "Smith" and "Weaver", and "Scholar".
std::vector<ProfessionBlock> demoProfessions();

// The "professn" texts: the titles (entry 0 the free choice, entry desc + 1 a profession's), an
// empty entry, the overview, then the descriptions in the titles' order.
std::vector<std::u16string> demoProfessionTexts();
// The "citytext" texts: a heading and, after each ".END", one start city's description.
std::vector<std::u16string> demoCityTexts();
// The demo's start cities as the shard lists them (value, city, area): as many as the map has.
struct DemoStartCity {
    uint8_t value;
    const char* city;
    const char* area;
};
std::vector<DemoStartCity> demoStartCities();

// The hue table entries (hue number - 1) the creation screen's colour grids offer: the skin tones
// 1001-1057, the hair and facial-hair colours 1101-1148, and the clothes' 50 rows of 20, each row
// from its start in steps of 5 (the starts 201, 401, 801, 102, 202, 402, 802, 103, ...) up to 1001.
std::vector<int> demoCreationHueEntries();
// Gives the skin tones (pale to dark brown) and the hair colours (blond to black, red, grey) natural
// ramps, and the entries the grids offer their brightest colour as their first, the one the creation
// screen's swatches show, so that a swatch shows the colour the figure's lit edges wear (the
// figure's grey levels go through the ramp's other colours, which keep their shades).
void applyDemoCreationHues(std::vector<HueEntry>& hues);

std::vector<int32_t> demoCreationGumpIds();
Picture demoCreationGumpPicture(int32_t id);
void addDemoCreationArt(std::vector<Item>& gumps);

}  // namespace datagen
