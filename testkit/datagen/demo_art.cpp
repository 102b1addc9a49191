#include "datagen/demo_art.h"

#include "datagen/demo_controls.h"
#include "datagen/demo_html_art.h"
#include "datagen/demo_journal_art.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace datagen {

using namespace demoart;

namespace {

constexpr uint16_t kWood = rgb555(14, 8, 3);
constexpr uint16_t kWoodDark = rgb555(9, 5, 2);
constexpr uint16_t kIron = rgb555(16, 16, 16);  // grey: a partial hue recolours it
constexpr uint16_t kGold = rgb555(30, 24, 6);
constexpr uint16_t kGoldDark = rgb555(22, 16, 3);

Picture tree()
{
    Picture p(44, 80);
    p.fillRect(19, 44, 7, 36, kWoodDark);
    p.fillRect(20, 44, 3, 36, kWood);
    p.fillEllipse(22, 26, 20, 24, rgb555(3, 16, 4));
    p.fillEllipse(16, 20, 9, 9, rgb555(5, 21, 6));
    p.fillEllipse(28, 30, 7, 7, rgb555(4, 19, 5));
    return p;
}

// An isometric wall piece of grey stones with darker mortar.
Picture wall()
{
    Picture p(44, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 22; ++x) {
            int top = 11 - x / 2;  // the face rises towards its left end
            if (y < top || y > top + 52) continue;
            int row = (y - top) / 8;
            bool mortar = (y - top) % 8 == 0 || (x + (row % 2) * 5) % 10 == 0;
            uint16_t stone = mortar ? rgb555(9, 9, 9) : rgb555(20 - row % 3, 20 - row % 3, 20 - row % 3);
            p.set(x, y, stone);
            p.set(43 - x, y, mortar ? rgb555(7, 7, 7) : rgb555(15, 15, 15));
        }
    return p;
}

Picture chest()
{
    Picture p(30, 24);
    p.fillRect(1, 8, 28, 15, kWood);
    p.fillRect(1, 2, 28, 7, kWoodDark);  // the lid
    p.fillRect(0, 8, 30, 2, kIron);
    p.fillRect(6, 2, 3, 21, kIron);
    p.fillRect(21, 2, 3, 21, kIron);
    p.fillRect(13, 10, 4, 5, kGold);  // the lock
    return p;
}

Picture coins()
{
    Picture p(18, 12);
    p.fillEllipse(9, 7, 8, 4, kGoldDark);
    p.fillEllipse(8, 6, 6, 3, kGold);
    p.set(6, 5, rgb555(31, 31, 20));
    return p;
}

// Decorations: studs whose corners are transparent (holes in the frame where they sit).
Picture decoration(int k)
{
    bool wide = k == 11 || k == 12 || k == 17 || k == 18;
    Picture p(wide ? 14 : 8, wide ? 8 : 14);
    p.fillEllipse(p.width / 2, p.height / 2, p.width / 2 - 1, p.height / 2 - 1, kGold);
    p.set(p.width / 2, p.height / 2, kGoldDark);
    return p;
}

Picture button(bool pressed)
{
    Picture p(40, 20, pressed ? rgb555(10, 10, 14) : rgb555(14, 14, 20));
    for (int x = 0; x < 40; ++x) {
        p.set(x, 0, pressed ? rgb555(6, 6, 8) : rgb555(24, 24, 28));
        p.set(x, 19, pressed ? rgb555(24, 24, 28) : rgb555(6, 6, 8));
    }
    // "OK" in blocks.
    uint16_t ink = rgb555(31, 31, 31);
    p.fillRect(12, 6, 2, 8, ink), p.fillRect(18, 6, 2, 8, ink), p.fillRect(12, 6, 8, 2, ink), p.fillRect(12, 12, 8, 2, ink);
    p.fillRect(22, 6, 2, 8, ink), p.fillRect(24, 9, 2, 2, ink), p.fillRect(26, 6, 2, 3, ink), p.fillRect(26, 11, 2, 3, ink);
    return p;
}

Picture barPiece(int k)
{
    Picture p(k == 1 ? 10 : 8, 14, rgb555(6, 10, 22));
    for (int x = 0; x < p.width; ++x) p.set(x, 0, rgb555(20, 22, 31)), p.set(x, 13, rgb555(2, 3, 10));
    if (k == 0) p.fillRect(0, 0, 2, 14, rgb555(20, 22, 31));
    if (k == 2) p.fillRect(6, 0, 2, 14, rgb555(2, 3, 10));
    return p;
}

// A rounded end of a shaded bar: opaque inside the curve only.
Picture shadeEnd(bool left)
{
    Picture p(7, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 7; ++x) {
            int dx = left ? 7 - x : x + 1, dy = y < 7 ? 7 - y : y - 6;
            if (dx * dx + dy * dy <= 49) p.set(x, y, rgb555(31, 31, 31));
        }
    return p;
}

// A 640 x 480 screen background: rows shading from `top` to `bottom` (5-bit channels), with a few
// dots of `dot` scattered over it.
Picture screenBackground(const int top[3], const int bottom[3], uint16_t dot, int seed)
{
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        int c[3];
        for (int k = 0; k < 3; ++k) c[k] = top[k] + (bottom[k] - top[k]) * y / 479;
        p.fillRect(0, y, 640, 1, rgb555(c[0], c[1], c[2]));
    }
    unsigned state = static_cast<unsigned>(seed);
    for (int i = 0; i < 120; ++i) {
        state = state * 1103515245u + 12345u;
        int x = static_cast<int>((state >> 8) % 640);
        state = state * 1103515245u + 12345u;
        int y = static_cast<int>((state >> 8) % 480);
        p.set(x, y, dot);
    }
    return p;
}

}  // namespace

uint16_t demoLandColour(int32_t landId)
{
    switch (landId) {
    case kLandDirt: return rgb555(15, 10, 5);
    case kLandGrass: return rgb555(5, 18, 4);
    case kLandSand: return rgb555(27, 24, 14);
    case kLandStone: return rgb555(14, 14, 14);
    case kLandWater: return rgb555(3, 8, 24);
    default: return rgb555(4, 4, 4);
    }
}

Picture demoStaticPicture(int32_t artId)
{
    switch (artId) {
    case kTree: return tree();
    case kWall: return wall();
    case kChest: return chest();
    case kCoins: return coins();
    default: return demoCursorPicture(artId);
    }
}

namespace {
// The box of art 3000-3008, each piece of the size the tooltip's layout expects (corners 4 x 4, top
// and bottom 245 x 4, sides 4 x 244, centre 240 x 240): a light field inside a dark outline and a
// mid rim. Four kinds of text are drawn on it: the tooltips' white letters with their dark outline,
// the profession description's black, the log-in fields' and list rows' hued letters, and the
// skill list's rows; all of them read on a light field, where dark text on a dark one did not.
Picture tooltipPiece(int k)
{
    constexpr uint16_t kInside = rgb555(27, 27, 24);
    constexpr uint16_t kRim = rgb555(16, 15, 12);
    constexpr uint16_t kOuter = rgb555(4, 3, 2);
    const int column = k % 3, row = k / 3;
    const int w = column == 1 ? (row == 1 ? 240 : 245) : 4;
    const int h = row == 1 ? (column == 1 ? 240 : 244) : 4;
    Picture p(w, h, kInside);
    // Rows (or columns) 0 and 1 of an outer edge are its dark outline and its mid rim.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int fromOutside = 4;
            if (row == 0) fromOutside = std::min(fromOutside, y);
            if (row == 2) fromOutside = std::min(fromOutside, h - 1 - y);
            if (column == 0) fromOutside = std::min(fromOutside, x);
            if (column == 2) fromOutside = std::min(fromOutside, w - 1 - x);
            if (fromOutside == 0) p.set(x, y, kOuter);
            else if (fromOutside == 1) p.set(x, y, kRim);
        }
    return p;
}
}  // namespace

Picture demoGumpPicture(int32_t id)
{
    if (id >= kTooltipFrame && id <= kTooltipFrame + 8) return tooltipPiece(id - kTooltipFrame);
    if (id >= kFrameBase + 11 && id <= kFrameBase + 18) return decoration(id - kFrameBase);
    if (id == kButton || id == kButton + 1) return button(id == kButton + 1);
    if (id >= kBarBase && id <= kBarBase + 2) return barPiece(id - kBarBase);
    if (id == kShadeBase || id == kShadeBase + 1) return shadeEnd(id == kShadeBase);
    if (id == kCreditsBackground) {
        const int top[3] = {1, 1, 6}, bottom[3] = {4, 2, 12};
        return screenBackground(top, bottom, rgb555(24, 24, 28), 1280);
    }
    if (id == kFrontScreen) {
        const int top[3] = {3, 8, 5}, bottom[3] = {1, 3, 2};
        return screenBackground(top, bottom, rgb555(20, 26, 18), 5500);
    }
    if (Picture p = demoJournalPicture(id); p.width > 0) return p;
    return demoControlGumpPicture(id);
}

const DemoArt& demoArt()
{
    static const DemoArt art = [] {
        DemoArt a;
        for (int32_t land : {kLandDark, kLandDirt, kLandGrass, kLandSand, kLandStone, kLandWater})
            a.art.push_back(Item{land, encodeLandArt(landDiamond(demoLandColour(land))), 0});
        for (int32_t id : {kTree, kWall, kChest, kCoins}) a.art.push_back(Item{id, encodeStaticArt(demoStaticPicture(id)), 0});
        std::vector<int32_t> gumps;
        for (int k = 11; k <= 18; ++k) gumps.push_back(kFrameBase + k);
        for (int k = 0; k <= 8; ++k) gumps.push_back(kTooltipFrame + k);
        for (int32_t id : {kButton, kButton + 1, kBarBase, kBarBase + 1, kBarBase + 2, kShadeBase,
                           kShadeBase + 1, kCreditsBackground, kFrontScreen})
            gumps.push_back(id);
        for (int32_t id : demoJournalArtIds()) gumps.push_back(id);
        for (int32_t id : gumps) {
            GumpArtItemBytes g = encodeGumpArt(demoGumpPicture(id));
            a.gumps.push_back(Item{id, g.bytes, g.extra});
        }
        addDemoControlArt(a.art, a.gumps);  // the cursors, the waiting box, the death menu, the yes/no box
        addDemoHtmlArt(a.gumps);            // last: the HTML windows' art that no other window brought
        return a;
    }();
    return art;
}

std::array<HueEntry, 8> demoPatchedHues()
{
    std::array<HueEntry, 8> group{};
    for (int i = 0; i < 8; ++i) {
        HueEntry& e = group[static_cast<size_t>(i)];
        for (int k = 0; k < 32; ++k) e.colors[static_cast<size_t>(k)] = rgb555(k, 31 - k, i * 4);
        e.startColor = e.colors[0];
        e.endColor = e.colors[31];
        e.name = "Patched " + std::to_string(kPatchedHueGroup * 8 + i + 1);
    }
    return group;
}

std::array<uint8_t, 768> demoPalette()
{
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        p[static_cast<size_t>(i * 3)] = static_cast<uint8_t>(i);
        p[static_cast<size_t>(i * 3 + 1)] = static_cast<uint8_t>(255 - i);
        p[static_cast<size_t>(i * 3 + 2)] = static_cast<uint8_t>((i * 3) & 0xFF);
    }
    return p;
}

std::vector<std::array<uint8_t, 2>> demoAnimSpeeds()
{
    std::vector<std::array<uint8_t, 2>> s;
    for (int body = 0; body < 1000; ++body)
        s.push_back({static_cast<uint8_t>(4 + body % 3), static_cast<uint8_t>(2 + body % 2)});
    return s;
}

}  // namespace datagen
