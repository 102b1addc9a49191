/*
 * Answers two separate questions about worn layers: which layer comes at a given draw position,
 * read from fixed tables, and whether another garment covers a layer. The order lookups never
 * consult IsLayerHidden, so a caller must combine the two.
 */
#include "world/model/layer_order.h"

namespace {

constexpr int kOrderBack[kLayerOrderPositions] = {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23,
                                                   17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20};
constexpr int kOrderSide[kLayerOrderPositions] = {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23,
                                                   17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2};
// Same sequence as kOrderBack except that 20 moves from the last position to position 1, so the
// layers after it paint over it.
constexpr int kOrderFront[kLayerOrderPositions] = {25, 20, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7,
                                                    23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21};

constexpr int kPaperdollA[kLayerOrderPositions] = {20, 5, 4, 3, 24, 13, 17, 8, 9, 14, 15, 19, 7,
                                                    23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};
constexpr int kPaperdollB[kLayerOrderPositions] = {20, 5, 4, 3, 24, 19, 13, 17, 8, 9, 14, 15, 7,
                                                    23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 25};

}  // namespace

bool IsLayerHidden(int layer, CDynamicObj* const layers[kMobileLayers])
{
    switch (layer) {
    case 3:
    case 4: return layers[24] != nullptr;
    // The null test must come first, since layer 22 may be empty.
    case 11: return layers[kRobeLayer] && layers[kRobeLayer]->graphic == kHidingRobe;
    case 13:
    case 19: return layers[kRobeLayer] != nullptr;
    default: return false;
    }
}

int LayerDrawOrder(int direction, int position)
{
    // No table contains 0, so it cannot be mistaken for a layer.
    if (position < 0 || position >= kLayerOrderPositions) return 0;
    // The mask drops higher bits: 0x83 gives 3 and picks kOrderFront.
    switch (direction & 7) {
    case 0:
    case 6:
    case 7: return kOrderBack[position];
    case 3: return kOrderFront[position];
    default: return kOrderSide[position];
    }
}

int PaperdollLayerOrder(PaperdollOrder table, int position)
{
    if (position < 0 || position >= kLayerOrderPositions) return 0;
    return table == PaperdollOrder::A ? kPaperdollA[position] : kPaperdollB[position];
}

PaperdollOrder PaperdollOrderFor(int layer13Animation, int layer19Animation)
{
    // Either animation alone selects A.
    return layer13Animation == 538 || layer19Animation == 528 ? PaperdollOrder::A : PaperdollOrder::B;
}
