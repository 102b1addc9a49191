#include "datagen/demo_vendor_art.h"

#include <cstdlib>

namespace datagen {

namespace {

using namespace vendorart;

constexpr uint16_t kBrass = rgb555(24, 19, 8), kBrassDark = rgb555(14, 10, 4);

// A square frame whose diamond (touching the middles of the sides) holds the key colour inside a
// brass rim; the corners outside the diamond are transparent.
Picture radarFrame(int side)
{
    Picture p(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int d = std::abs(2 * x + 1 - side) + std::abs(2 * y + 1 - side);  // twice the distance
            if (d > side) continue;
            if (d > side - 2 * kRadarRim) p.set(x, y, d > side - 2 ? kBrassDark : kBrass);
            else p.set(x, y, kRadarKey);
        }
    return p;
}

}  // namespace

std::vector<int32_t> demoVendorArtIds() { return {kRadarSmall, kRadarLarge}; }

Picture demoVendorPicture(int32_t id)
{
    switch (id) {
    case kRadarSmall: return radarFrame(kRadarSmallSide);
    case kRadarLarge: return radarFrame(kRadarLargeSide);
    default: break;
    }
    return Picture();
}

void addDemoVendorArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoVendorArtIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoVendorPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

}  // namespace datagen
