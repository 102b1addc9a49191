#include "datagen/demo_window_art.h"

#include "datagen/text_stamp.h"

#include <cmath>

namespace datagen {

namespace {

constexpr uint16_t kLeather = rgb555(16, 9, 4), kLeatherDark = rgb555(10, 5, 2), kStitch = rgb555(24, 18, 10);
constexpr uint16_t kWood = rgb555(14, 8, 3), kWoodLight = rgb555(20, 13, 6), kIron = rgb555(9, 9, 10);
constexpr uint16_t kParchment = rgb555(27, 25, 19), kParchmentEdge = rgb555(20, 17, 11), kInk = rgb555(6, 4, 2);
constexpr uint16_t kOffer = rgb555(22, 20, 15);

Picture framed(int w, int h, uint16_t fill, uint16_t rim, int thickness)
{
    Picture p(w, h, rim);
    p.fillRect(thickness, thickness, w - 2 * thickness, h - 2 * thickness, fill);
    return p;
}

// The backpack: a rounded leather bag whose lower right corner holds the minimise strap.
Picture backpack()
{
    Picture p(230, 190);
    p.fillEllipse(115, 100, 112, 88, kLeatherDark);
    p.fillEllipse(115, 100, 106, 82, kLeather);
    for (int x = 40; x < 190; x += 6) p.set(x, 60, kStitch), p.set(x, 164, kStitch);
    p.fillRect(103, 161, 21, 20, kLeatherDark);  // the strap (the minimise button)
    p.fillRect(107, 165, 13, 12, kStitch);
    return p;
}

Picture chest()
{
    Picture p = framed(180, 190, kWood, kIron, 4);
    p.fillRect(4, 90, 172, 8, kIron);
    p.fillRect(14, 100, 152, 82, kWoodLight);
    p.fillRect(84, 70, 12, 18, kIron);  // the lock
    return p;
}

Picture stackPicker()
{
    Picture p = framed(170, 66, kParchment, kParchmentEdge, 3);
    p.fillRect(28, 22, 120, 3, kInk);   // the slider's track
    p.fillRect(24, 38, 70, 20, rgb555(31, 30, 26));  // the amount's field
    return p;
}

Picture button(bool down)
{
    Picture p = framed(40, 20, down ? kWoodLight : kWood, kIron, 2);
    // "OK" in blocks
    p.fillRect(10, 6, 8, 8, kParchment);
    p.fillRect(12, 8, 4, 4, down ? kWoodLight : kWood);
    p.fillRect(22, 6, 2, 8, kParchment);
    p.fillRect(24, 9, 2, 2, kParchment);
    p.fillRect(26, 6, 2, 3, kParchment);
    p.fillRect(26, 11, 2, 3, kParchment);
    return p;
}

Picture tradeWindow()
{
    Picture p = framed(320, 190, kParchment, kWood, 5);
    p.fillRect(158, 10, 3, 170, kParchmentEdge);  // between the two sides
    return p;
}

// A grey bar (hued by the client): the frame, and its fill.
Picture bar(bool fill)
{
    Picture p(36, 7);
    if (fill) {
        p.fillRect(1, 1, 34, 5, rgb555(26, 26, 26));
    } else {
        p.fillRect(0, 0, 36, 7, rgb555(12, 12, 12));
        p.fillRect(1, 1, 34, 5, rgb555(5, 5, 5));
    }
    return p;
}

// Arrow k of the quest pointer. The client shows art 4500 + k for the map directions (k - 1) * 32
// to k * 32 - 1 of 256 from the player to the place (k 0: 224 to 255), 0 being the map's north and
// growing clockwise. The map's north lies 45 degrees (32 of 256) clockwise of straight up on the
// screen (a step north goes up and right), so art 4500 + k stands for the screen directions k * 32
// to k * 32 + 31 clockwise from straight up, and points at their middle, k * 32 + 16.
Picture arrow(int k)
{
    Picture p(25, 25);
    const double center = k * 32.0 + 16.0;
    const double a = center / 256.0 * 2.0 * 3.14159265358979;
    const double dx = std::sin(a), dy = -std::cos(a);
    const uint16_t gold = rgb555(28, 22, 4), dark = rgb555(10, 6, 1);
    for (int t = -10; t <= 10; ++t)
        for (int w = -1; w <= 1; ++w) p.set(12 + static_cast<int>(std::lround(dx * t - dy * w)), 12 + static_cast<int>(std::lround(dy * t + dx * w)), dark);
    for (int t = 0; t <= 7; ++t)
        for (int w = -(7 - t); w <= 7 - t; ++w)
            p.set(12 + static_cast<int>(std::lround(dx * (4 + t) - dy * w)), 12 + static_cast<int>(std::lround(dy * (4 + t) + dx * w)), gold);
    return p;
}

// Arrow 6 (up and to the left) is also the profession screen's button that goes up a level of the
// profession tree, which shows the art whole: right of the arrow the art says so in words. The
// quest pointer's picture has the size of art 4500, the arrow's square, so it shows the arrow alone.
Picture upLevelArrow()
{
    static constexpr const char* kWords = "Up a level";
    const Picture a = arrow(6);
    Picture p(a.width + 4 + stamp().width(kWords) + 2, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) p.set(x, y, a.at(x, y));
    stamp().draw(p, kWords, a.width + 4, a.height / 2 + 4, kInk);
    return p;
}

}  // namespace

ContainerArea demoContainerArea(int32_t gump)
{
    switch (gump) {
    case 60: return {44, 65, 186, 159};   // within the bag's leather (the ellipse round (115, 100))
    case 73: return {18, 105, 162, 178};  // the chest's light inside
    case 82: return {0, 0, 110, 62};      // the whole offer box
    default: return {0, 0, 200, 200};     // what the client takes for a gump it has no area for
    }
}

std::vector<int32_t> demoWindowArtIds()
{
    std::vector<int32_t> ids = {60, 73, 80, 82, 2140, 2141, 2142, 2150, 4200, 4201};
    for (int32_t id = 4500; id <= 4507; ++id) ids.push_back(id);
    return ids;
}

Picture demoWindowPicture(int32_t id)
{
    switch (id) {
    case 60: return backpack();
    case 73: return chest();
    case 80: {
        Picture p(60, 40);
        p.fillEllipse(30, 20, 28, 18, kLeatherDark);
        p.fillEllipse(30, 20, 25, 15, kLeather);
        return p;
    }
    case 82: return framed(110, 62, kOffer, kParchmentEdge, 1);
    case 2140: return stackPicker();
    case 2141:
    case 2142: return button(id == 2142);
    case 2150: return tradeWindow();
    case 4200:
    case 4201: return bar(id == 4201);
    default: break;
    }
    if (id == 4506) return upLevelArrow();
    if (id >= 4500 && id <= 4507) return arrow(id - 4500);
    return Picture();
}

void addDemoWindowArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoWindowArtIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoWindowPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

}  // namespace datagen
