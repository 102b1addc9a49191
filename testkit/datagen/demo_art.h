// The demo install's art: land diamonds in a few colours, a tree, a wall, a chest and a pile of
// coins as static art, and gump art for the studs that decorate a window frame (the frame's nine
// pieces, 2600-2608, are the control art's: demo_controls.h; the tile 3604 is the creation frame's
// centre, demo_creation.h), a button, a three-piece bar, the ends of a shaded bar, the tooltip box, two screen
// backgrounds and the journal window (demo_journal_art.h); with the hues, palette and animation
// speeds the demo ships.
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <vector>

namespace datagen {

namespace demoart {
// Land art ids (below 0x4000) and their colours.
constexpr int32_t kLandDark = 0, kLandDirt = 1, kLandGrass = 3, kLandSand = 4, kLandStone = 5, kLandWater = 6;
// Static art ids (0x4000 + the static graphic).
constexpr int32_t kTree = 0x4000 + 0x0CCA;
constexpr int32_t kWall = 0x4000 + 0x0080;
constexpr int32_t kChest = 0x4000 + 0x0E40;
constexpr int32_t kCoins = 0x4000 + 0x0EED;
// Gump art ids.
constexpr int32_t kFrameBase = 0x0A28;    // + 11..18 the decorations (+ 0..8, the frame, are the control art's)
constexpr int32_t kButton = 0x0481;       // + 1 pressed
constexpr int32_t kBarBase = 3100;        // left, middle, right (a sample three-piece bar)
constexpr int32_t kShadeBase = 3103;      // left end, right end
constexpr int32_t kCreditsBackground = 1280;  // 640 x 480: the credits roll's background
constexpr int32_t kFrontScreen = 5500;        // 640 x 480: the front screen's background
constexpr int32_t kTooltipFrame = 3000;   // + 0..8 the tooltip box's nine pieces, of fixed sizes
// The hue group the demo's "verdata.mul" replaces (hues 17-24) and the first colour of its ramps.
constexpr int32_t kPatchedHueGroup = 2;
}  // namespace demoart

struct DemoArt {
    std::vector<Item> art;   // "artidx.mul"/"art.mul"
    std::vector<Item> gumps; // "gumpidx.mul"/"gumpart.mul" (extra = the size)
};
const DemoArt& demoArt();

// The colour of each demo land tile.
uint16_t demoLandColour(int32_t landId);

// The pictures behind the demo's items, for tests that compare what the client draws.
Picture demoStaticPicture(int32_t artId);
Picture demoGumpPicture(int32_t gumpId);

// The hue group the demo's patch file carries: 8 entries named "Patched <n>".
std::array<HueEntry, 8> demoPatchedHues();

std::array<uint8_t, 768> demoPalette();
std::vector<std::array<uint8_t, 2>> demoAnimSpeeds();

}  // namespace datagen
