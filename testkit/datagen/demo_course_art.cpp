#include "datagen/demo_course_art.h"

#include "datagen/demo_world.h"

#include <algorithm>

namespace datagen {

namespace {

using namespace demomap;

constexpr uint16_t kWood = rgb555(17, 11, 5), kWoodDark = rgb555(9, 5, 2), kWoodLight = rgb555(23, 16, 8);
constexpr uint16_t kSea = rgb555(6, 10, 18), kParchment = rgb555(27, 25, 19), kInk = rgb555(5, 3, 2);
constexpr uint16_t kPinRed = rgb555(28, 4, 3), kLit = rgb555(12, 28, 8);

// A piece of the frame: wood with a dark outer rim on the sides that face outwards; the centre is
// the sea the map's land is drawn on.
Picture framePiece(int index)
{
    const int col = index % 3, row = index / 3;
    const int w = col == 1 ? 8 : kFrameCorner, h = row == 1 ? 8 : kFrameCorner;
    if (index == 4) return Picture(w, h, kSea);
    Picture p(w, h, kWood);
    if (col == 0) p.fillRect(0, 0, 3, h, kWoodDark);
    if (col == 2) p.fillRect(w - 3, 0, 3, h, kWoodDark);
    if (row == 0) p.fillRect(0, 0, w, 3, kWoodDark);
    if (row == 2) p.fillRect(0, h - 3, w, 3, kWoodDark);
    // The inner bevel, along the sea's right and bottom edges only: the right side and the bottom
    // bar carry it, the lower right corner joins their two bands at its inner corner, and no corner
    // carries it across the bar it ends (a band through the top right or the lower left corner runs
    // over the frame's width as a light seam).
    if (index == 5) p.fillRect(0, 0, 2, h, kWoodLight);
    if (index == 7) p.fillRect(0, 0, w, 2, kWoodLight);
    if (index == 8) p.fillRect(0, 0, 2, 2, kWoodLight);
    return p;
}

// A small plate with a mark: the toggle's pen (lit when on) and the clear button's cross.
Picture plate(int w, int h, uint16_t mark, bool cross)
{
    Picture p(w, h, kParchment);
    p.fillRect(0, 0, w, 1, kInk);
    p.fillRect(0, h - 1, w, 1, kInk);
    p.fillRect(0, 0, 1, h, kInk);
    p.fillRect(w - 1, 0, 1, h, kInk);
    if (cross) {
        for (int i = 3; i < h - 3; ++i) {
            p.set(w / 2 - h / 2 + i, i, mark);
            p.set(w / 2 + h / 2 - i, i, mark);
        }
    } else {
        p.fillRect(4, h / 2 - 1, w - 8, 3, mark);
    }
    return p;
}

Picture pin()
{
    Picture p(kPinSide, kPinSide);
    p.fillEllipse(kPinSide / 2, kPinSide / 2, kPinSide / 2, kPinSide / 2, kInk);
    p.fillEllipse(kPinSide / 2, kPinSide / 2, kPinSide / 2 - 1, kPinSide / 2 - 1, kPinRed);
    return p;
}

// A compass rose in the corner of the map.
Picture compass()
{
    Picture p(15, 15);
    p.fillRect(7, 0, 1, 15, kInk);
    p.fillRect(0, 7, 15, 1, kInk);
    p.fillRect(6, 0, 3, 4, kPinRed);  // north
    return p;
}

// The painted map of the island: the frame's wood around a picture area where each tile of the
// island is 4 x 4 pixels in its land's colour (sea, beach, grass shaded by its height, stone,
// paths), the houses' roofs and the trees drawn over it, north at the top.
Picture islandMap()
{
    namespace w = demoworld;
    Picture p(kMapWindowWidth, kMapWindowHeight, kWood);
    p.fillRect(0, 0, p.width, 3, kWoodDark);
    p.fillRect(0, p.height - 3, p.width, 3, kWoodDark);
    p.fillRect(0, 0, 3, p.height, kWoodDark);
    p.fillRect(p.width - 3, 0, 3, p.height, kWoodDark);
    // The picture area's rim: dark above and left, the bevel's light below and right.
    p.fillRect(kMapLeft - 2, kMapTop - 2, kMapSide + 4, 2, kWoodDark);
    p.fillRect(kMapLeft - 2, kMapTop - 2, 2, kMapSide + 4, kWoodDark);
    p.fillRect(kMapLeft, kMapTop + kMapSide, kMapSide + 2, 2, kWoodLight);
    p.fillRect(kMapLeft + kMapSide, kMapTop, 2, kMapSide + 2, kWoodLight);
    auto tileColour = [](const MapCell& c, int x, int y) -> uint16_t {
        switch (c.tile) {
        case w::kSandTile: return rgb555(28, 25, 15);
        case w::kStoneTile: return rgb555(19, 19, 18);
        case w::kDirtTile: return rgb555(19, 13, 7);
        case w::kGrassTile: {
            const int lift = std::clamp<int>(c.z, 0, 14);  // the hills lighter towards their tops
            return rgb555(7 + lift / 2, 19 + lift / 3, 5 + lift / 3);
        }
        default: return (x + 2 * y) % 11 == 0 ? rgb555(11, 17, 25) : kSea;  // the sea, with a few waves
        }
    };
    for (int ty = 0; ty < kIslandSide; ++ty)
        for (int tx = 0; tx < kIslandSide; ++tx) {
            const int wx = kIslandX1 + tx, wy = kIslandY1 + ty;
            MapCell cell = demoMapCell(wx, wy);
            for (int dy = 0; dy < kIslandTilePixels; ++dy)
                for (int dx = 0; dx < kIslandTilePixels; ++dx) {
                    const int px = tx * kIslandTilePixels + dx, py = ty * kIslandTilePixels + dy;
                    p.set(kMapLeft + px, kMapTop + py, tileColour(cell, px, py));
                }
        }
    auto inside = [](int wx, int wy) { return wx >= kIslandX1 && wx < kIslandX2 && wy >= kIslandY1 && wy < kIslandY2; };
    auto fillTile = [&](int wx, int wy, uint16_t colour, int inset) {
        if (!inside(wx, wy)) return;
        const int px = kMapLeft + (wx - kIslandX1) * kIslandTilePixels, py = kMapTop + (wy - kIslandY1) * kIslandTilePixels;
        p.fillRect(px + inset, py + inset, kIslandTilePixels - 2 * inset, kIslandTilePixels - 2 * inset, colour);
    };
    // The houses: their pieces' tiles under the roof's colour (red the cottage, slate the hall).
    const struct {
        int multi, x, y;
        uint16_t roof;
    } houses[] = {{w::kCottage, w::kCottageX, w::kCottageY, rgb555(24, 6, 4)}, {w::kHall, w::kHallX, w::kHallY, rgb555(8, 11, 20)}};
    for (const auto& h : houses)
        for (const MultiEntry& e : demoMulti(h.multi)) fillTile(h.x + e.x, h.y + e.y, h.roof, 0);
    for (const auto& [tx, ty] : demoTreePositions()) fillTile(tx, ty, rgb555(3, 11, 3), 1);
    return p;
}

}  // namespace

std::vector<int32_t> demoCourseGumpIds()
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(kFrameBase + i);
    for (int id : {kToggleOff, kToggleOn, kClear, kPin, kOverview, kIslandMap}) ids.push_back(id);
    return ids;
}

Picture demoCoursePicture(int32_t id)
{
    if (id >= kFrameBase && id < kFrameBase + 9) return framePiece(id - kFrameBase);
    switch (id) {
    case kToggleOff: return plate(40, 14, kWoodDark, false);
    case kToggleOn: return plate(44, 14, kLit, false);
    case kClear: return plate(30, 14, kPinRed, true);
    case kPin: return pin();
    case kOverview: return compass();
    case kIslandMap: return islandMap();
    default: break;
    }
    return Picture();
}

void addDemoCourseArt(std::vector<Item>& art, std::vector<Item>& gumps)
{
    Picture scroll(20, 16, kParchment);
    scroll.fillRect(0, 0, 20, 2, kWood);
    scroll.fillRect(0, 14, 20, 2, kWood);
    scroll.fillRect(5, 5, 8, 5, kSea);
    scroll.fillRect(8, 6, 3, 2, kPinRed);
    art.push_back(Item{0x4000 + kMap, encodeStaticArt(scroll), 0});
    for (int32_t id : demoCourseGumpIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoCoursePicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

void addDemoCourseTiles(std::map<int, ItemTileEntry>& items)
{
    ItemTileEntry e;
    e.flags = 0x100000 | 0x4000;  // a map
    e.height = 1;
    e.name = "map";
    e.weight = 1;
    e.amount = 1;
    items[kMap] = e;
}

}  // namespace datagen
