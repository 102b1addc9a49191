#include "datagen/demo_village_art.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace datagen {

namespace {

namespace v = demovillage;

constexpr uint16_t kWood = rgb555(13, 8, 3), kWoodLight = rgb555(19, 12, 5), kWoodDark = rgb555(7, 4, 2);
constexpr uint16_t kBronze = rgb555(24, 16, 5), kBronzeLight = rgb555(29, 23, 10), kBronzeDark = rgb555(14, 9, 3);
constexpr uint16_t kIron = rgb555(8, 8, 9), kParchment = rgb555(28, 25, 18), kParchmentDark = rgb555(21, 17, 11);
constexpr uint16_t kRibbon = rgb555(22, 4, 4), kInkDark = rgb555(5, 4, 2);
constexpr int kSampleRate = 22048;
constexpr double kPi = 3.14159265358979323846;

// A grey of the ramp that hues colour (light 0 dark to 1 light).
uint16_t grey(double light)
{
    const int g = std::clamp(static_cast<int>(std::lround(8 + 20 * light)), 1, 31);
    return rgb555(g, g, g);
}

// The sign's board: planks in a darker frame, the grain running along them.
Picture board()
{
    Picture p(v::kSignWidth, v::kSignHeight, kWood);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if ((y + 1) % 28 == 0) p.set(x, y, kWoodDark);                        // between the planks
            else if ((x * 7 + y * 13) % 23 == 0 || (x + 3 * y) % 41 == 0) p.set(x, y, kWoodLight);  // the grain
        }
    for (int k = 0; k < 5; ++k) {
        p.fillRect(k, k, p.width - 2 * k, 1, kWoodDark);
        p.fillRect(k, p.height - 1 - k, p.width - 2 * k, 1, kWoodDark);
        p.fillRect(k, k, 1, p.height - 2 * k, kWoodDark);
        p.fillRect(p.width - 1 - k, k, 1, p.height - 2 * k, kWoodDark);
    }
    // The two rings it hangs from.
    for (int cx : {14, p.width - 15}) p.fillEllipse(cx, 8, 2, 2, kIron);
    return p;
}

// The sign as it stands on the street: a post with an arm and the board hanging from it.
Picture signArt()
{
    Picture p(44, 64);
    p.fillRect(6, 4, 4, 60, kWoodDark);   // the post
    p.fillRect(6, 6, 34, 3, kWoodDark);   // its arm
    p.fillRect(14, 9, 1, 5, kIron);
    p.fillRect(34, 9, 1, 5, kIron);
    p.fillRect(11, 14, 28, 18, kWood);
    p.fillRect(12, 15, 26, 16, kWoodLight);
    for (int x = 15; x < 35; x += 2) p.set(x, 22, kInkDark);  // a line of letters
    return p;
}

// The bell in its wooden frame.
Picture bellArt()
{
    Picture p(44, 70);
    p.fillRect(6, 10, 4, 60, kWoodDark);
    p.fillRect(34, 10, 4, 60, kWoodDark);
    p.fillRect(4, 6, 36, 5, kWood);
    p.fillRect(21, 11, 2, 4, kIron);
    for (int y = 15; y < 38; ++y) {
        const int half = 4 + (y - 15) * 7 / 23;
        for (int x = 22 - half; x < 22 + half; ++x) p.set(x, y, x < 22 - half / 2 ? kBronzeDark : x < 22 ? kBronze : kBronzeLight);
    }
    p.fillRect(11, 37, 22, 2, kBronzeDark);  // the lip
    p.fillEllipse(22, 41, 2, 2, kIron);      // the clapper
    return p;
}

// The tub: staves and two iron hoops round a liquid drawn in greys, which alone takes the hue.
Picture dyeTubArt()
{
    Picture p(40, 34);
    for (int y = 8; y < 34; ++y)
        for (int x = 2; x < 38; ++x) p.set(x, y, (x - 2) % 6 == 0 ? kWoodDark : kWood);
    p.fillRect(2, 14, 36, 2, kIron);
    p.fillRect(2, 27, 36, 2, kIron);
    p.fillEllipse(20, 8, 18, 6, kWoodDark);
    for (int y = 3; y <= 13; ++y)
        for (int x = 4; x <= 36; ++x) {
            long dx = x - 20, dy = y - 8;
            if (dx * dx * 25 + dy * dy * 256 <= 25 * 256) p.set(x, y, grey(0.55 + 0.35 * (8 - y) / 5.0 + ((x + y) % 7 == 0 ? 0.1 : 0)));
        }
    return p;
}

// The deed: a rolled parchment tied with a red ribbon.
Picture deedArt()
{
    Picture p(28, 16);
    p.fillRect(2, 4, 24, 9, kParchment);
    p.fillRect(2, 4, 24, 1, kParchmentDark);
    p.fillRect(2, 12, 24, 1, kParchmentDark);
    p.fillEllipse(3, 8, 2, 4, kParchmentDark);
    p.fillEllipse(25, 8, 2, 4, kParchmentDark);
    p.fillRect(13, 3, 3, 11, kRibbon);
    return p;
}

Picture stickArt()
{
    Picture p(18, 8);
    for (int x = 1; x < 17; ++x) {
        p.set(x, 5 - x / 4, kWood);
        p.set(x, 6 - x / 4, kWoodDark);
    }
    return p;
}

// A struck bell: partials of a bell's spectrum dying away, the higher ones first.
std::vector<int16_t> bellSamples()
{
    const int n = kSampleRate * 3 / 2;
    std::vector<int16_t> out(static_cast<size_t>(n));
    const double base = 523.25;
    const double partials[][3] = {{0.5, 0.5, 1.2}, {1.0, 1.0, 2.0}, {1.2, 0.6, 2.8}, {1.5, 0.4, 3.5}, {2.0, 0.35, 4.5}, {2.7, 0.2, 6.0}};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double s = 0;
        for (const auto& p : partials) s += p[1] * std::sin(2 * kPi * base * p[0] * t) * std::exp(-p[2] * t);
        const double attack = std::min(1.0, t * 400);
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(s * attack * 7000, -32767.0, 32767.0));
    }
    return out;
}

// Rain: soft noise, smoothed, with a patter of drops; two seconds that loop.
std::vector<int16_t> rainSamples()
{
    const int n = kSampleRate * 2;
    std::vector<int16_t> out(static_cast<size_t>(n));
    uint32_t x = 2024;
    double smooth = 0;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const double white = (static_cast<double>(x >> 16) - 32768.0) / 32768.0;
        smooth += (white - smooth) * 0.35;
        double s = smooth * 3500;
        const int drop = i % 1711;
        if (drop < 200) s += white * 5000 * (1.0 - drop / 200.0);
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(s, -32767.0, 32767.0));
    }
    return out;
}

}  // namespace

Picture demoSignBoard() { return board(); }

void addDemoVillageArt(std::vector<Item>& art, std::vector<Item>& gumps)
{
    std::set<int32_t> used;
    for (const Item& g : gumps) used.insert(g.number);
    if (!used.count(v::kSignArt)) {
        GumpArtItemBytes g = encodeGumpArt(board());
        gumps.push_back(Item{v::kSignArt, g.bytes, g.extra});
    }
    const std::pair<uint16_t, Picture> pictures[] = {{v::kSign, signArt()}, {v::kBell, bellArt()}, {v::kDyeTub, dyeTubArt()},
                                                     {v::kDeed, deedArt()}, {v::kStick, stickArt()}};
    for (const auto& [graphic, picture] : pictures) art.push_back(Item{0x4000 + graphic, encodeStaticArt(picture), 0});
}

void addDemoVillageTiles(std::map<int, ItemTileEntry>& items)
{
    auto item = [&](int id, uint32_t flags, int height, const std::string& name, int weight) {
        ItemTileEntry e;
        e.flags = flags | 0x4000;  // "a ..."
        e.height = static_cast<uint8_t>(height);
        e.name = name;
        e.weight = static_cast<uint8_t>(weight);
        e.amount = 1;
        items[id] = e;
    };
    item(v::kSign, 0, 20, "sign", 255);
    item(v::kBell, 0x40, 18, "bell", 255);
    item(v::kDyeTub, 0x40 | 0x40000, 5, "dye tub", 255);  // only the grey liquid takes a hue
    item(v::kDeed, 0, 0, "house deed", 1);
    item(v::kStick, 0, 0, "stick", 1);
}

void addDemoVillageSounds(std::vector<SoundItem>& sounds)
{
    sounds.push_back({v::kBellSound, "bell", bellSamples()});
    sounds.push_back({v::kRainSound, "aaaenvir_rain01", rainSamples()});
}

}  // namespace datagen
