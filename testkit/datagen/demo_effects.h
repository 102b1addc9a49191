// The demo install's effect art: a missile (a flame that points up, animated through
// "animdata.mul"), the two explosions that arrivals make (frame ranges from the tile data quality),
// a spark whose four frames follow by quality, and the ten lightning bolts of gump art.
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <map>
#include <vector>

namespace datagen {

namespace demoeffects {
constexpr int kMissile = 0x36E4;        // + 0..3 its frames, animated by the animation data
constexpr int kMissileFrames = 4;
constexpr int kMissileInterval = 1;
constexpr int kSpark = 0x3709;          // + 0..3, by the tile data quality
constexpr int kSparkFrames = 4;
constexpr int kLocationExplosion = 14001;  // + 0..4
constexpr int kLocationExplosionFrames = 5;
constexpr int kObjectExplosion = 14027;    // + 0..2
constexpr int kObjectExplosionFrames = 3;
constexpr int kLightning = 20000;          // gump art + 0..9
constexpr int kLightningFrames = 10;
}  // namespace demoeffects

// The art of an effect graphic (its picture as drawn), empty for others.
Picture demoEffectPicture(int graphic);
std::vector<Item> demoEffectArt();       // static art items (graphic + 0x4000)
std::vector<Item> demoEffectGumpArt();   // the lightning bolts
void addDemoEffectTiles(std::map<int, ItemTileEntry>& items);
void addDemoEffectAnimData(std::map<int, AnimDataEntry>& records);

}  // namespace datagen
