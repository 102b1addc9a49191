// The demo install's mobiles: "anim.idx"/"anim.mul" with a human-shaped figure of our own drawing
// (walk, run, stand and its two idle actions, war, death, riding and sitting, a bow and a wave, in
// the five stored directions), a horse that walks, runs, stands, idles, dies and serves as a mount, a dog that does
// the same but for the riding, a merchant (the figure dressed, in a body of its own), and worn
// equipment drawn to fit the figure (tunic, trousers, hair, cloak, boots, and the longsword in its
// right hand); the tile data of the worn items, the mount item and two chairs, the chairs' art,
// and the world script lines that put mobiles on the island: standing, walking and running in
// place, riding, and sitting.
#pragma once

#include "datagen/anim_writer.h"
#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

namespace demomobiles {
constexpr int kHumanBody = 400;
constexpr int kHorseBody = 200;
constexpr int kDogBody = 217;
// The vendor: the figure dressed as a merchant (tunic, trousers, boots, a leather apron and cap), in
// one body of its own.
constexpr int kVendorBody = 405;
// Worn animation bodies and the layers their items go on.
constexpr int kTunicAnim = 500, kTrousersAnim = 501, kHairAnim = 502, kCloakAnim = 503, kBootsAnim = 504;
constexpr int kTunicLayer = 5, kTrousersLayer = 4, kHairLayer = 11, kCloakLayer = 20, kBootsLayer = 3, kMountLayer = 25;
// A character made on the creation screens: the female figure (the male's shape), every hair style
// the screens offer (all drawn as the one hair figure) and every facial hair style (one beard).
constexpr int kFemaleBody = 401, kBeardAnim = 507, kFacialHairLayer = 16;
constexpr uint16_t kHairStyles[] = {8251, 8252, 8253, 8260, 8261, 8262, 8263, 8264, 8265, 8266};
constexpr uint16_t kFacialHairStyles[] = {8254, 8255, 8256, 8257, 8267, 8268, 8269};
// Item graphics of the worn items, the horse to ride and the chairs.
constexpr uint16_t kTunic = 0x1F7B, kTrousers = 0x152E, kHair = 0x203B, kCloak = 0x1515, kBoots = 0x170B;
constexpr uint16_t kHorseMount = 0x3EA2;
constexpr uint16_t kChairFacing2 = 2894, kChairFacing4 = 2895;
// The palette indexes the figure's groups use: skin, its shade, eyes; a grey ramp (clothes, which
// hues colour whole); leather; the horse's coat, its shade, its mane and hooves; the dog's fur and
// its shade.
constexpr int kSkin = 1, kSkinShade = 2, kEye = 3, kGreyFirst = 8, kGreyLast = 15, kLeather = 16, kLeatherDark = 17;
constexpr int kCoat = 20, kCoatShade = 21, kMane = 22, kHoof = 23;
constexpr int kFur = 24, kFurShade = 25;
// Where the mounted figure sits: its frames are drawn this many pixels higher.
constexpr int kRiderRaise = 10;
}  // namespace demomobiles

// The palette every demo group shares.
std::array<uint16_t, 256> demoAnimPalette();
// One demo animation: the actions each body has and how many frames each holds.
struct DemoAction {
    int action;
    int frames;
};
std::vector<DemoAction> demoActions(int body);
// Frame `frame` of the demo body or worn animation `body` doing `action` in stored direction
// column `column` (0-4), as a picture of palette indexes.
AnimFrameImage demoAnimFrame(int body, int action, int column, int frame);
// Every group of the demo's "anim.idx"/"anim.mul".
std::vector<Item> demoAnimItems();

// The tile data of the worn items, the mount and the chairs, merged into the demo's.
void addDemoMobileTiles(std::map<int, ItemTileEntry>& items);
// The chairs' art (static art ids 0x4000 + graphic) and their pictures.
std::vector<Item> demoMobileArt();
Picture demoChairPicture(int graphic);
// World script lines: the mobiles of the village (relative to the island's centre), their
// clothes, the chairs and the animations that keep some walking and running in place.
std::string demoMobilesScript();

}  // namespace datagen
