#include "datagen/demo_paperdoll_art.h"

#include "datagen/demo_mobiles.h"
#include "datagen/text_stamp.h"

#include <set>
#include <string>

namespace datagen {

namespace {

namespace dm = demomobiles;
using namespace demopaperdoll;

constexpr uint16_t kParchment = rgb555(27, 25, 19), kParchmentEdge = rgb555(18, 14, 8), kWell = rgb555(23, 21, 15);
constexpr uint16_t kLeather = rgb555(16, 9, 4), kLeatherLight = rgb555(21, 13, 6), kRim = rgb555(8, 5, 2);
constexpr uint16_t kWhite = rgb555(31, 31, 28), kInk = rgb555(6, 4, 2);

constexpr uint16_t grey(int level) { return rgb555(level, level, level); }
// The garments' greys: the middle of the greys their worn animations are drawn in.
constexpr uint16_t kTunicGrey = grey(19), kTrousersGrey = grey(16), kHairGrey = grey(11), kCloakGrey = grey(17);

// The minimise corner of a window (the window's own button lies over it without art): leather
// with a light bar low in it, as a window's "_".
void minimiseCorner(Picture& p, int x, int y, int w, int h)
{
    p.fillRect(x, y, w, h, kLeather);
    p.fillRect(x + 5, y + h - 8, w - 10, 3, kParchment);
}

// ---- the paperdoll's window

// Tall enough that the name (13 rows from y 264) stands above the bottom 22 rows, which the
// paperdoll keeps clear of it.
constexpr int kDollWidth = 250, kDollHeight = 300;

Picture background(bool own)
{
    Picture p(kDollWidth, kDollHeight, kParchment);
    rim(p, kParchmentEdge);
    p.fillRect(8, 19, kFigureWidth, kFigureHeight, kWell);  // where the figure stands
    p.fillRect(36, 258, 150, 22, kWell);                     // the name's strip
    if (own) minimiseCorner(p, 223, 258, 23, 23);
    return p;
}

struct Button {
    int32_t art;
    const char* label;
};
constexpr Button kButtons[] = {{2006, "Options"}, {2009, "Log Out"}, {2012, "Journal"}, {2015, "Skills"},
                               {2018, "Chat"},    {2021, "Peace"},   {2024, "War"},     {2027, "Status"},
                               {2031, "Help"}};

Picture button(const char* label, int look)  // 0 up, 1 down, 2 mouse over
{
    Picture p(60, 22, look == 1 ? kLeather : look == 2 ? kLeatherLight : rgb555(16, 10, 5));
    rim(p, kRim);
    stamp().centred(p, label, look == 1 ? rgb555(24, 22, 16) : kWhite);
    return p;
}

Picture scroll()
{
    Picture p(22, 26);
    p.fillRect(3, 2, 16, 22, kParchment);
    p.fillRect(0, 0, 22, 4, kParchmentEdge);
    p.fillRect(0, 22, 22, 4, kParchmentEdge);
    for (int y = 8; y < 20; y += 4) p.fillRect(6, y, 10, 1, kInk);
    return p;
}

Picture minimised()
{
    Picture p(80, 22, kParchment);
    rim(p, kParchmentEdge);
    stamp().centred(p, "Paperdoll", kInk);
    return p;
}

// ---- the figure and what it wears (each the figure's size, drawn at the same place)

Picture body(bool female)
{
    Picture p(kFigureWidth, kFigureHeight);
    const uint16_t skin = grey(22), shade = grey(17);
    p.fillEllipse(85, 30, 17, 21, skin);  // head
    p.fillRect(79, 48, 13, 12, shade);    // neck
    p.fillRect(female ? 60 : 56, 58, female ? 51 : 59, 84, skin);  // torso
    p.fillRect(40, 62, 16, 88, skin);     // arms
    p.fillRect(115, 62, 16, 88, skin);
    p.fillEllipse(47, 156, 8, 8, shade);  // hands
    p.fillEllipse(123, 156, 8, 8, shade);
    p.fillRect(60, 140, 23, 82, skin);    // legs
    p.fillRect(87, 140, 23, 82, skin);
    p.fillRect(57, 222, 27, 12, shade);   // feet
    p.fillRect(86, 222, 27, 12, shade);
    p.set(79, 28, grey(4)), p.set(91, 28, grey(4));  // eyes
    return p;
}

Picture worn(int animation, bool female)
{
    Picture p(kFigureWidth, kFigureHeight);
    switch (animation) {
    // The garments are grey, as their worn animations in the world are, so that an item's hue
    // colours it alike on the paperdoll and in the world.
    case dm::kTunicAnim: {
        const uint16_t c = kTunicGrey, d = grey(13);
        p.fillRect(female ? 57 : 52, 56, female ? 57 : 67, 90, c);
        p.fillRect(36, 60, 22, 52, c);
        p.fillRect(113, 60, 22, 52, c);
        p.fillRect(52, 140, 67, 4, d);  // the hem
        break;
    }
    case dm::kTrousersAnim:
        p.fillRect(58, 138, 54, 30, kTrousersGrey);
        p.fillRect(58, 168, 26, 52, kTrousersGrey);
        p.fillRect(86, 168, 26, 52, kTrousersGrey);
        break;
    case dm::kHairAnim:
        p.fillEllipse(85, 14, 19, 9, kHairGrey);
        p.fillRect(67, 12, 6, female ? 44 : 18, kHairGrey);
        p.fillRect(97, 12, 6, female ? 44 : 18, kHairGrey);
        break;
    case dm::kCloakAnim:
        p.fillRect(28, 52, 114, 150, kCloakGrey);
        p.fillRect(28, 198, 114, 4, grey(12));
        break;
    case dm::kBootsAnim:
        // Grey leather (which a hue colours) with brown soles (which stay).
        p.fillRect(56, 198, 29, 30, grey(14));
        p.fillRect(85, 198, 29, 30, grey(14));
        p.fillRect(54, 228, 31, 6, kLeather);
        p.fillRect(85, 228, 31, 6, kLeather);
        break;
    case kBackpackAnim:
        p.fillRect(kBackpackLeft, kBackpackTop, kBackpackWidth, kBackpackHeight, kLeather);
        p.fillRect(kBackpackLeft + 3, kBackpackTop + 8, kBackpackWidth - 6, 3, kLeatherLight);
        break;
    case kSwordAnim:
        p.fillRect(127, 56, 5, 100, rgb555(24, 25, 27));  // the blade
        p.fillRect(116, 156, 27, 5, rgb555(20, 16, 4));   // the guard
        p.fillRect(127, 161, 5, 14, kLeather);            // the grip
        break;
    default: break;
    }
    return p;
}

// ---- the status window and the health bars

Picture statusWindow()
{
    Picture p(272, 140, kParchment);
    rim(p, kParchmentEdge);
    Stamp small(10);
    auto label = [&](const char* text, int x, int y) { small.draw(p, text, x, y + 9, kInk); };
    label("Name", 14, 43);
    label("Str", 14, 62);
    label("Dex", 14, 74);
    label("Int", 14, 86);
    label("Sex", 14, 98);
    label("AR", 14, 110);
    label("Hits", 128, 62);
    label("Mana", 128, 74);
    label("Stam", 128, 86);
    label("Gold", 128, 98);
    label("Wt", 128, 110);
    minimiseCorner(p, 240, 112, 24, 25);
    return p;
}

Picture healthBar(bool own, bool war)
{
    Picture p(150, own ? 54 : 54, war ? rgb555(22, 12, 10) : kParchment);
    rim(p, kParchmentEdge);
    // The bars' wells: three for the player, one for another mobile. The player's three bars look
    // alike (one fill art serves them all), so their names stand left of them, as the game's own
    // art paints them.
    for (int y : own ? std::vector<int>{12, 25, 38} : std::vector<int>{38}) p.fillRect(33, y - 1, 111, 13, kParchmentEdge);
    if (own) {
        static Stamp small(9);
        const char* const names[] = {"Hits", "Mana", "Stam"};
        for (int i = 0; i < 3; ++i) small.draw(p, names[i], 4, 12 + 13 * i + 9, war ? kWhite : kInk);
    }
    return p;
}

// A bar of the health bars, 109 x 11: the empty well (2053), the fill of hit points, mana and
// stamina (2054), the poisoned fill (2056) and the fill of a mobile that cannot move (2057).
Picture barPicture(uint16_t colour, uint16_t light)
{
    Picture p(109, 11, colour);
    p.fillRect(0, 1, 109, 3, light);
    return p;
}

}  // namespace

std::vector<int32_t> demoPaperdollGumpIds()
{
    std::vector<int32_t> ids = {10, 11, 12, 13, 2000, 2001, 2002, 2030, 2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057};
    for (const Button& b : kButtons) ids.insert(ids.end(), {b.art, b.art + 1, b.art + 2});
    for (int a : {dm::kTunicAnim, dm::kTrousersAnim, dm::kHairAnim, dm::kCloakAnim, dm::kBootsAnim, kSwordAnim, kBackpackAnim})
        ids.push_back(50000 + a);
    ids.push_back(60000 + dm::kTunicAnim);
    ids.push_back(60000 + dm::kHairAnim);
    return ids;
}

Picture demoPaperdollPicture(int32_t id)
{
    switch (id) {
    case 10:
    case 11: return Picture(kDollWidth, 1, kParchmentEdge);  // their width places a new paperdoll
    case 12: return body(false);
    case 13: return body(true);
    case 2000: return background(true);
    case 2001: return background(false);
    case 2002: return scroll();
    case 2030: return minimised();
    case 2050: return statusWindow();
    case 2051: return healthBar(true, false);
    case 2052: return healthBar(false, false);
    case 2053: return barPicture(rgb555(5, 4, 3), rgb555(7, 6, 5));
    case 2054: return barPicture(rgb555(4, 10, 26), rgb555(10, 16, 30));
    case 2055: return healthBar(true, true);
    case 2056: return barPicture(rgb555(4, 22, 6), rgb555(10, 28, 12));
    case 2057: return barPicture(rgb555(26, 24, 4), rgb555(30, 29, 12));
    default: break;
    }
    for (const Button& b : kButtons)
        if (id >= b.art && id <= b.art + 2) return button(b.label, id - b.art);
    if (id >= 60000) return worn(id - 60000, true);
    if (id >= 50000) return worn(id - 50000, false);
    return Picture();
}

void addDemoPaperdollArt(std::vector<Item>& art, std::vector<Item>& gumps)
{
    std::set<int32_t> used;
    for (const Item& g : gumps) used.insert(g.number);
    for (int32_t id : demoPaperdollGumpIds()) {
        if (used.count(id)) continue;
        GumpArtItemBytes g = encodeGumpArt(demoPaperdollPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
    // The items as they lie in a backpack or hang on the mouse: small pictures of their colours.
    struct Small {
        uint16_t graphic;
        uint16_t colour;
    };
    for (Small s : {Small{kSword, rgb555(24, 25, 27)}, Small{dm::kTunic, kTunicGrey},
                    Small{dm::kTrousers, kTrousersGrey}, Small{dm::kCloak, kCloakGrey},
                    Small{dm::kBoots, grey(14)}}) {
        const int32_t id = 0x4000 + s.graphic;
        bool present = false;
        for (const Item& a : art) present = present || a.number == id;
        if (present) continue;
        Picture p(24, 24);
        if (s.graphic == kSword) {
            for (int i = 2; i < 20; ++i) p.fillRect(i, 21 - i, 3, 3, s.colour);
            p.fillRect(2, 16, 8, 3, kLeather);
        } else {
            p.fillRect(3, 3, 18, 18, s.colour);
            rim(p, kRim);
        }
        art.push_back(Item{id, encodeStaticArt(p), 0});
    }
}

void addDemoPaperdollTiles(std::map<int, ItemTileEntry>& items)
{
    ItemTileEntry e;
    e.flags = 0x400000 | 0x4000;  // wearable, "a"
    e.quality = static_cast<uint8_t>(kSwordLayer);
    e.animation = static_cast<uint16_t>(kSwordAnim);
    e.weight = 6;
    e.amount = 1;
    e.name = "longsword";
    items[kSword] = e;
    ItemTileEntry pack;
    pack.flags = 0x400000 | 0x200000 | 0x4000;  // wearable, a container, "a"
    pack.quality = static_cast<uint8_t>(kBackpackLayer);
    pack.animation = static_cast<uint16_t>(kBackpackAnim);
    pack.weight = 3;
    pack.amount = 1;
    pack.name = "backpack";
    items[kBackpack] = pack;
}

}  // namespace datagen
