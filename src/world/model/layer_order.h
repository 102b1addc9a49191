// The order in which a mobile's worn layers are drawn and the rule that hides a layer covered by
// another garment. The world's mobile drawing and the paperdoll window share them: the world draws
// by the direction the mobile faces, the paperdoll by one of its two tables (a few items carry their
// layer 19 over layer 13 instead of under it).
#pragma once

#include "world/model/objects.h"

constexpr int kLayerOrderPositions = 25;
constexpr int kRobeLayer = 22;
constexpr int kHidingRobe = 8270;  // worn on layer 22 it hides hair and beard too

// True when the item on `layer` is covered by another worn item: layers 3 and 4 by an item on 24,
// layer 11 by graphic 8270 on 22, layers 13 and 19 by any item on 22.
bool IsLayerHidden(int layer, CDynamicObj* const layers[kMobileLayers]);

// Layer number at position 0-24 of the world's draw order for direction d (position 0 is the mount);
// 0 for a position outside the order.
int LayerDrawOrder(int direction, int position);

// The paperdoll's two orders (position 0 drawn first). Table B puts layer 19 right after 24, under
// 13; table A puts it after 15.
enum class PaperdollOrder { A, B };
int PaperdollLayerOrder(PaperdollOrder table, int position);
// The table a paperdoll draws with: A when layer 13's item has animation 538 or layer 19's has 528.
PaperdollOrder PaperdollOrderFor(int layer13Animation, int layer19Animation);
