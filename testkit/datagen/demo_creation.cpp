#include "datagen/demo_creation.h"

#include "datagen/datafiles.h"
#include "datagen/demo_window_art.h"
#include "datagen/text_stamp.h"

#include <algorithm>

namespace datagen {

std::string professionText(const std::vector<ProfessionBlock>& blocks)
{
    std::string t;
    auto line = [&t](const std::string& s) { t += s + "\r\n"; };
    for (const ProfessionBlock& b : blocks) {
        line("Begin");
        line("\tName\t\"" + b.name + "\"");
        if (!b.trueName.empty()) line("\tTrueName\t\"" + b.trueName + "\"");
        line("\tDesc\t" + std::to_string(b.desc));
        if (b.topLevel) line("\tTopLevel\ttrue");
        line("\tGump\t" + std::to_string(b.gump));
        line(std::string("\tType\t") + (b.category ? "Category" : "Profession"));
        if (!b.children.empty()) {
            std::string c = "\tChildren\t";
            for (size_t i = 0; i < b.children.size(); ++i) c += (i ? ", \"" : "\"") + b.children[i] + "\"";
            line(c);
        }
        for (const auto& [name, value] : b.skills) line("\tSkill\t" + name + "\t" + std::to_string(value));
        if (b.str || b.dex || b.intel) {
            line("\tStat\tStr\t" + std::to_string(b.str));
            line("\tStat\tDex\t" + std::to_string(b.dex));
            line("\tStat\tInt\t" + std::to_string(b.intel));
        }
        line("End");
        for (const std::string& extra : b.after) line(extra);
        line("");
    }
    return t;
}

std::vector<ProfessionBlock> demoProfessions()
{
    // The file names skills by its own table; the demo's skills data names those numbers
    // differently (skill 1 is the demo's "Smithing", 14 "Masonry", 10 "Carpentry", ...).
    ProfessionBlock crafter{"Crafter", "Crafter", 0, 5571, true, true, {"Smith", "Weaver"}, {}, 0, 0, 0, {}};
    ProfessionBlock smith{"Smith", "Smith", 1, 5573, false, false, {}, {{"Anatomy", 50}, {"DetectHidden", 30}, {"Camping", 20}}, 35, 20, 10, {}};
    ProfessionBlock weaver{"Weaver", "Weaver", 2, 5575, false, false, {}, {{"Cooking", 50}, {"Peacemaking", 30}, {"Alchemy", 20}}, 15, 30, 20, {}};
    ProfessionBlock scholar{"Scholar", "Scholar", 3, 5577, false, true, {}, {{"Cartography", 50}, {"Inscription", 30}, {"EvaluateIntelligence", 20}}, 10, 15, 40, {}};
    return {crafter, smith, weaver, scholar};
}

std::vector<std::u16string> demoProfessionTexts()
{
    return {
        u"Free Choice", u"Crafter", u"Smith", u"Weaver", u"Scholar", u"",
        u"Choose what your character has learnt: a profession gives you its skills and strengths; the free "
        u"choice lets you set them yourself.",
        u"Set your strength, dexterity and intelligence, and pick three skills of your own.",
        u"Those who make things with their hands: the forge and the loom.",
        u"Strong arms and a keen eye for metal. Smiths begin with the hammer and the mason's trowel.",
        u"Quick fingers at the loom. Weavers begin with cloth, dyes and a little herb lore.",
        u"A head for maps and old books. Scholars begin where the others stop reading.",
    };
}

std::vector<std::u16string> demoCityTexts()
{
    // The map shows a city's text in a box on the light field that tooltips and the profession
    // descriptions use: the box's own dark letters read on it.
    return {
        u"The start cities of the island",
        u".END", u"Aldermoor lies where the heather meets the bog.", u"Only the free choice starts here.",
        u".END", u"Bracken, a village of farmers on the northern hills.",
        u".END", u"Cinderfall, the old mining town under the burnt ridge.",
        u".END", u"Dovecote, the harbour town: ships, gulls and the fish market.",
        u".END", u"Emberwick, where the road south crosses the river.",
        u".END", u"Fallowmere by the lake.",
        u".END", u"Greywater on the marsh.",
        u".END", u"Hollowden in the valley.",
        u".END", u"Ivyford at the old bridge.",
        u".END",
    };
}

std::vector<DemoStartCity> demoStartCities()
{
    return {
        {0, "Aldermoor", "The Moor Gate"}, {1, "Bracken", "The Hill Farms"}, {2, "Cinderfall", "The Mine Gate"},
        {3, "Dovecote", "The Harbour"},    {4, "Emberwick", "The Ford"},      {5, "Fallowmere", "The Lakeshore"},
        {6, "Greywater", "The Causeway"},  {7, "Hollowden", "The Valley"},    {8, "Ivyford", "The Bridge"},
    };
}

namespace {

constexpr uint16_t kDark = rgb555(5, 4, 3);
constexpr uint16_t kGold = rgb555(26, 21, 8);
constexpr uint16_t kParchment = rgb555(27, 25, 19);
constexpr uint16_t kInk = rgb555(6, 4, 2);

Picture box(int w, int h, uint16_t fill, uint16_t rim)
{
    Picture p(w, h, fill);
    for (int x = 0; x < w; ++x) p.set(x, 0, rim), p.set(x, h - 1, rim);
    for (int y = 0; y < h; ++y) p.set(0, y, rim), p.set(w - 1, y, rim);
    return p;
}

// The sex toggle: it names the sex the character has now.
Picture sexButton(uint16_t fill, bool female, bool pressed)
{
    Picture p = box(64, 24, fill, kGold);
    labelButton(p, female ? "Female" : "Male", rgb555(31, 31, 31), rgb555(2, 2, 2), pressed);
    return p;
}

// The plate over the creation screen's name field: "Name" in gold on the dark plate, 80 x 10, so
// that it ends above the typed name. The letters are drawn here (5 x 7 each), the generated fonts
// not being at hand for art.
Picture namePlate()
{
    Picture p = box(80, 10, rgb555(10, 8, 6), kGold);
    static const char* const kLetters[4][7] = {
        {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"},
        {".....", ".....", ".XXX.", "....X", ".XXXX", "X...X", ".XXXX"},
        {".....", ".....", "XX.X.", "X.X.X", "X.X.X", "X.X.X", "X.X.X"},
        {".....", ".....", ".XXX.", "X...X", "XXXXX", "X....", ".XXX."},
    };
    int x0 = 40 - (4 * 6 - 1) / 2;
    for (const auto& letter : kLetters) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (letter[y][x] == 'X') p.set(x0 + x, 1 + y, kGold);
        x0 += 6;
    }
    return p;
}

// An icon: a framed picture with a mark of its own colour, 70 x 62, so that at (9, 8) of its
// button's frame (art 1417, 88 x 79) it leaves a margin of 9 all round. Only the picture takes a
// click (the screen writes the profession's title beside it, where a click does nothing), so the
// picture carries the name on a plate across its foot.
constexpr int kIconWidth = 70, kIconHeight = 62;
constexpr int kPlateHeight = 15;
Picture icon(int seed, bool pressed, const std::string& name)
{
    Picture p = box(kIconWidth, kIconHeight, pressed ? rgb555(8, 8, 12) : rgb555(14, 14, 20), kGold);
    const uint16_t mark = rgb555(10 + (seed * 7) % 20, 8 + (seed * 11) % 20, 6 + (seed * 5) % 20);
    const int r = 15 - (pressed ? 2 : 0);
    p.fillEllipse(kIconWidth / 2, (kIconHeight - kPlateHeight) / 2 + 1, r, r, mark);
    Picture plate = box(kIconWidth - 4, kPlateHeight, pressed ? rgb555(22, 20, 15) : kParchment, kGold);
    labelButton(plate, name, kInk, pressed ? rgb555(22, 20, 15) : kParchment, pressed);
    for (int y = 0; y < plate.height; ++y)
        for (int x = 0; x < plate.width; ++x) p.set(2 + x, kIconHeight - 2 - kPlateHeight + y, plate.at(x, y));
    return p;
}

// The name an icon's plate shows: the demo profession whose picture it is (its pressed look is the
// next art), or, for the free choice's art 5504, which is also the heading while no profession is
// chosen, words that suit both.
std::string iconName(int32_t id)
{
    for (const ProfessionBlock& b : demoProfessions())
        if (id == b.gump || id == b.gump + 1) return b.name;
    return "Your choice";
}

// A grey figure of intensities, the way body and clothing art comes (hues recolour it): each piece
// a flat grey with a lit edge at the top intensity on its left, where the light falls, so that the
// brightest pixels of every part wear a hue's brightest colour.
constexpr int kLit = 31;
constexpr int kLitEdge = 3;
void litRect(Picture& p, int x, int y, int w, int h, int level)
{
    p.fillRect(x, y, w, h, rgb555(level, level, level));
    p.fillRect(x, y, std::min(kLitEdge, w), h, rgb555(kLit, kLit, kLit));
}

void litEllipse(Picture& p, int cx, int cy, int rx, int ry, int level)
{
    p.fillEllipse(cx, cy, rx, ry, rgb555(level, level, level));
    p.fillEllipse(cx - rx / 2, cy - ry / 3, std::max(rx / 4, 1), std::max(ry / 4, 1), rgb555(kLit, kLit, kLit));
}

Picture figurePart(int part, bool female)
{
    Picture p(90, 230);
    switch (part) {
    case 0:  // the body
        litEllipse(p, 45, 28, 14, 17, 24);
        litRect(p, 30, 44, 30, 80, 22);
        litRect(p, 18, 50, 12, 70, 20);
        litRect(p, 60, 50, 12, 70, 20);
        litRect(p, 31, 124, 12, 96, 21);
        litRect(p, 47, 124, 12, 96, 21);
        break;
    case 1:  // the underwear, which takes no hue
        p.fillRect(30, 112, 30, 16, rgb555(28, 28, 28));
        if (female) p.fillRect(30, 56, 30, 10, rgb555(28, 28, 28));
        break;
    case 2:  // pants or skirt
        if (female) litRect(p, 26, 110, 38, 70, 16);
        else litRect(p, 30, 110, 30, 104, 16), p.fillRect(44, 140, 2, 74, rgb555(8, 8, 8));
        break;
    case 3:  // the shirt
        litRect(p, 28, 46, 34, 68, 18);
        litRect(p, 18, 50, 12, 34, 18);
        litRect(p, 60, 50, 12, 34, 18);
        break;
    }
    return p;
}

Picture hairPart(int variant, bool beard)
{
    Picture p(90, 230);
    const int g = 14 + variant % 8;
    if (beard) {
        litEllipse(p, 45, 40, 8 + variant % 4, 5 + variant % 3, g);
    } else {
        litEllipse(p, 45, 16, 16, 8 + variant % 5, g);
        if (variant % 3 == 0) litRect(p, 31, 16, 6, 30 + variant, g);
        if (variant % 3 == 1) litRect(p, 53, 16, 6, 20 + variant, g);
    }
    return p;
}

// A start city's place on the map: a round pin (gold for the chosen city), so that it reads as a
// place and not as a box to press; a click picks a city by its name, which the map writes beside the pin.
Picture cityPin(bool chosen)
{
    Picture p(9, 9);
    p.fillEllipse(4, 4, 4, 4, kInk);
    p.fillEllipse(4, 4, 3, 3, chosen ? rgb555(31, 28, 6) : rgb555(20, 4, 4));
    p.set(2, 2, rgb555(31, 31, 28));  // a glint
    return p;
}

const int32_t kHairArts[] = {1870, 1871, 1873, 1874, 1875, 1876, 1877, 1879, 1880,
                             1836, 1839, 1840, 1841, 1842, 1843, 1844, 1845, 1846, 1847};

}  // namespace

std::vector<int> demoCreationHueEntries()
{
    std::vector<int> entries;
    for (int v = 1001; v <= 1057; ++v) entries.push_back(v);
    for (int v = 1101; v <= 1148; ++v) entries.push_back(v);
    // The clothes' rows: a row doubles the step m from the base e; past 1001 the row starts at
    // e + 101 instead, and the base goes up by one with m back at 100.
    int e = 1, m = 100;
    for (int row = 0; row < 50; ++row) {
        m *= 2;
        int start = e + m;
        if (start > 1001) {
            start = e + 101;
            ++e;
            m = 100;
        }
        for (int column = 0; column < 20; ++column) entries.push_back(std::min(start + 5 * column, 1001));
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

namespace {

// A ramp of a colour (5-bit components at its brightest) from a fifth of it up to all of it.
void rampInto(HueEntry& h, int r, int g, int b)
{
    const std::string name = h.name;
    h = rampHue(r, g, b, 6, name);
}

// The skin tones run from pale to dark brown and the hair colours through the natural ones (the
// wheel's hues there are blues and cyans, which no player would pick for a face).
void giveNaturalTones(std::vector<HueEntry>& hues)
{
    constexpr int kSkinFirst = 1001, kSkinLast = 1057, kHairFirst = 1101, kHairLast = 1148;
    for (int e = kSkinFirst; e <= kSkinLast && e < static_cast<int>(hues.size()); ++e) {
        const int t = e - kSkinFirst, n = kSkinLast - kSkinFirst;  // 0 the palest, n the darkest
        rampInto(hues[static_cast<size_t>(e)], 31 - 15 * t / n, 25 - 15 * t / n, 21 - 14 * t / n);
    }
    static const int kHair[][3] = {
        {29, 25, 14}, {26, 20, 9}, {21, 14, 7}, {15, 9, 5}, {10, 7, 4}, {8, 7, 7},
        {24, 11, 5}, {19, 8, 4}, {22, 22, 21}, {29, 29, 28}, {17, 16, 15}, {27, 17, 9},
    };
    // Each colour in four shades, so that no two cells of the grid look alike.
    for (int e = kHairFirst; e <= kHairLast && e < static_cast<int>(hues.size()); ++e) {
        const size_t k = static_cast<size_t>(e - kHairFirst);
        const int* c = kHair[k % std::size(kHair)];
        const int shade = 8 - static_cast<int>(k / std::size(kHair));  // eighths: 8, 7, 6, 5
        rampInto(hues[static_cast<size_t>(e)], c[0] * shade / 8, c[1] * shade / 8, c[2] * shade / 8);
    }
}

}  // namespace

void applyDemoCreationHues(std::vector<HueEntry>& hues)
{
    giveNaturalTones(hues);
    for (int entry : demoCreationHueEntries()) {
        if (entry < 0 || entry >= static_cast<int>(hues.size())) continue;
        HueEntry& h = hues[static_cast<size_t>(entry)];
        h.colors[0] = h.colors[31];
        h.startColor = h.colors[0];
    }
}

std::vector<int32_t> demoCreationGumpIds()
{
    std::vector<int32_t> ids = {1419, 4509, 4510, 5504, 5506, 5545, 5571, 5572, 5573, 5574, 5575, 5576, 5577,
                                5578, 1800, 1801, 1802, 1803, 1804, 1805, 1806, 1807, 1808, 1809, 1810, 1812, 1848,
                                1849, 1888, 1889, 1890, 1891, 1892, 5528, 1209, 1210};
    for (int32_t id : kHairArts) ids.push_back(id);
    for (int32_t id = 1881; id <= 1887; ++id) ids.push_back(id);
    for (int k = 0; k <= 8; ++k) ids.push_back(3600 + k);
    return ids;
}

Picture demoCreationGumpPicture(int32_t id)
{
    if (id >= 3600 && id <= 3608) {
        const int k = id - 3600, column = k % 3, row = k / 3;
        Picture p(column == 1 ? 16 : 10, row == 1 ? 16 : 10, rgb555(9, 7, 5));
        if (k != 4)
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    if ((row == 0 && y < 3) || (row == 2 && y >= p.height - 3) || (column == 0 && x < 3) ||
                        (column == 2 && x >= p.width - 3))
                        p.set(x, y, kGold);
        return p;
    }
    for (int32_t h : kHairArts)
        if (h == id) return hairPart(id - 1836, false);
    if (id >= 1881 && id <= 1887) return hairPart(id - 1881, true);
    switch (id) {
    case 1419: return box(350, 34, rgb555(10, 8, 6), kGold);
    case 4509:
    case 4510: {
        // The up button's hovered and pressed looks: its arrow (the quest pointer's 4506) lighter
        // and darker.
        Picture p = demoWindowPicture(4506);
        for (uint16_t& c : p.pixels)
            if (c) {
                auto step = [&](int v) { return std::clamp(v + (id == 4509 ? 6 : -6), 1, 31); };
                c = rgb555(step(c >> 10 & 31), step(c >> 5 & 31), step(c & 31));
            }
        return p;
    }
    case 5504: return icon(1, false, iconName(id));
    case 5506: return icon(1, true, iconName(id));
    case 5545: return Picture(kIconWidth, kIconHeight, kDark);  // the heading's click area, the icon's size
    case 5571: case 5573: case 5575: case 5577: return icon(id, false, iconName(id));
    case 5572: case 5574: case 5576: case 5578: return icon(id - 1, true, iconName(id));
    case 1800: return box(160, 300, rgb555(4, 4, 6), rgb555(12, 10, 6));
    // The name field (the screen's field at (250, 63), its letters from about y 74 to 85 under the
    // font's leading): the plate above it at (280, 53) says "Name"; the line under the text runs
    // from the left cap at (240, 73) over the body at (247, 73) to the right cap at (463, 73), its
    // rows 15 and 16 (y 88 and 89) below the letters.
    case 1801: return namePlate();
    case 1802: case 1804: {
        Picture p(4, 20);
        p.fillRect(1, 9, 2, 8, kGold);
        return p;
    }
    case 1803: {
        Picture p(216, 20);
        p.fillRect(0, 15, 216, 2, kGold);
        return p;
    }
    case 1805: return sexButton(rgb555(22, 8, 14), true, false);
    case 1806: return sexButton(rgb555(26, 12, 18), true, false);
    case 1807: return sexButton(rgb555(14, 4, 8), true, true);
    case 1808: return sexButton(rgb555(8, 10, 22), false, false);
    case 1809: return sexButton(rgb555(12, 14, 26), false, false);
    case 1810: return sexButton(rgb555(4, 6, 14), false, true);
    case 1889: return figurePart(0, false);
    case 1888: return figurePart(0, true);
    case 1890: return figurePart(1, false);
    case 1891: return figurePart(1, true);
    case 1848: return figurePart(2, false);
    case 1892: return figurePart(2, true);
    case 1849: return figurePart(3, false);
    case 1812: return figurePart(3, true);
    case 5528: {
        // The island: sea, land and a few roads.
        Picture p(390, 380, rgb555(3, 8, 18));
        p.fillEllipse(195, 190, 175, 170, rgb555(6, 16, 5));
        p.fillEllipse(150, 150, 80, 60, rgb555(9, 19, 6));
        p.fillRect(60, 188, 270, 3, rgb555(16, 12, 6));
        p.fillRect(193, 40, 3, 300, rgb555(16, 12, 6));
        return p;
    }
    case 1209: return cityPin(false);
    case 1210: return cityPin(true);
    default: return Picture(1, 1, kParchment);
    }
}

void addDemoCreationArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoCreationGumpIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoCreationGumpPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

}  // namespace datagen
