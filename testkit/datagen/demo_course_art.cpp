#include "datagen/demo_course_art.h"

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

}  // namespace

std::vector<int32_t> demoCourseGumpIds()
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(kFrameBase + i);
    for (int id : {kToggleOff, kToggleOn, kClear, kPin, kOverview}) ids.push_back(id);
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
