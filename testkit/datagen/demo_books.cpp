/*
 * Produces the demo's book, spellbook and picker art, its tile data and its spell texts from fixed
 * numbers and small formulas, so the output is the same on each run. demoBookGumpIds lists the
 * gumps, demoBookGumpPicture draws one id with the helpers above it, and addDemoBookArt encodes
 * each result and appends it to the caller's lists. The id list and the drawing function must be
 * kept in step by hand, since an id without a picture yields an empty one. The spell table is
 * built once and shared, and demoSpellTexts flattens it.
 */
#include "datagen/demo_books.h"

#include "datagen/text_stamp.h"

#include <algorithm>

namespace datagen {

namespace {

// Channels run from 0 to 31. The darker tone of a cover colour serves as its rim and spine.
constexpr uint16_t kLeather = rgb555(14, 5, 3), kLeatherDark = rgb555(8, 3, 2), kPage = rgb555(28, 26, 20),
                   kPageShade = rgb555(23, 21, 15), kInk = rgb555(6, 4, 2), kGold = rgb555(28, 22, 6),
                   kBlue = rgb555(6, 8, 20), kBlueDark = rgb555(3, 4, 12), kRibbon = rgb555(24, 4, 6),
                   kStone = rgb555(12, 12, 13), kStoneLight = rgb555(20, 20, 21), kTick = rgb555(4, 20, 4);

Picture framed(int w, int h, uint16_t fill, uint16_t rim, int thickness)
{
    // The picture starts as solid rim and the fill is painted over it, so w and h must each exceed
    // twice the thickness for a face to remain.
    Picture p(w, h, rim);
    p.fillRect(thickness, thickness, w - 2 * thickness, h - 2 * thickness, fill);
    return p;
}

// Two facing pages on a leather cover, the spine between them.
Picture openBook(int w, int h, uint16_t cover, uint16_t coverDark, int spine)
{
    // Painted from back to front: edge, cover, pages, spine. With w 410 and spine 209 the left
    // page covers x 10 to 206, the right one 211 to 399, and the spine strip the four columns
    // between.
    Picture p(w, h, coverDark);
    p.fillRect(2, 2, w - 4, h - 4, cover);
    p.fillRect(10, 8, spine - 12, h - 16, kPage);
    p.fillRect(spine + 2, 8, w - spine - 12, h - 16, kPage);
    p.fillRect(spine - 2, 6, 4, h - 12, coverDark);
    for (int y = 12; y < h - 12; y += 4) p.set(spine - 4, y, kPageShade), p.set(spine + 3, y, kPageShade);
    return p;
}

// A turned-down page corner: a triangle in the top-left (left) or top-right (right) of its square.
Picture corner(int size, bool right)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Mirroring x lets one test serve both corners. At size 30 the top row is 30 pixels
            // long and the bottom row one; where fx + y is 28 or 29 the slanted edge is ink.
            const int fx = right ? size - 1 - x : x;
            if (fx + y < size) p.set(x, y, fx + y >= size - 2 ? kInk : kPageShade);
        }
    return p;
}

Picture pushButton(int w, int h, uint16_t face, uint16_t rim, bool down)
{
    Picture p = framed(w, h, face, rim, 2);
    // The pressed look thickens the top rim from two rows to four.
    if (down) p.fillRect(2, 2, w - 4, 2, rim);
    return p;
}

// The string picker's answer buttons: a green OK and a red Cancel, each with its word on its face
// (the face alone, a bare green or red bar, said nothing of which answers and which withdraws).
Picture pickerButton(bool ok, bool down)
{
    Picture p = ok ? pushButton(64, 22, rgb555(6, 20, 6), rgb555(2, 6, 2), down)
                   : pushButton(64, 22, rgb555(22, 6, 6), rgb555(6, 2, 2), down);
    labelButton(p, ok ? "OK" : "Cancel", rgb555(31, 31, 31), rgb555(2, 2, 2), down);
    return p;
}

// Spell icon n: a disc in its circle's colour with a rune of bars that tells the spells of a circle apart.
Picture spellIcon(int n)
{
    const int circle = n / 8, within = n % 8;
    Picture p(40, 40, rgb555(3, 3, 5));
    // The factors keep each channel below 32 for the eight circles: circle 0 gives (8, 28, 6) and
    // circle 7 gives (29, 7, 15).
    const uint16_t colour = rgb555(8 + circle * 3, 28 - circle * 3, 6 + (circle * 7) % 20);
    p.fillEllipse(20, 20, 17, 17, colour);
    p.fillEllipse(20, 20, 12, 12, rgb555(4, 4, 8));
    // Draws within + 1 bars, alternately high and low; the eighth ends at x 32, still inside the
    // disc's box.
    for (int k = 0; k <= within; ++k) p.fillRect(10 + k * 3, 14 + (k % 2) * 4, 2, 8, rgb555(31, 31, 24));
    return p;
}

// The order is the spell order, eight names to a circle. demoSpells indexes this without a bounds
// check, so it must hold at least kSpellCount names.
const char* const kNames[64] = {
    "Spark",     "Mend",       "Chill",      "Glow",       "Sway",      "Nudge",      "Hush",       "Ward",
    "Thornskin", "Quench",     "Gust",       "Bind",       "Lull",      "Kindle",     "Sift",       "Brace",
    "Frostbite", "Swiftfoot",  "Mirror",     "Stonehide",  "Veil",      "Beacon",     "Tangle",     "Drain",
    "Hailstorm", "Rootgrasp",  "Greater Mend", "Shroud",   "Echo",      "Lantern",    "Rift",       "Warden",
    "Emberfall", "Starlight",  "Mist Walk",  "Silence",    "Riptide",   "Barkskin",   "Shatter",    "Gloom",
    "Skyfire",   "Deep Sleep", "Farsight",   "Ironwill",   "Undertow",  "Moonpath",   "Wither",     "Aegis",
    "Tempest",   "Phantom",    "Glacier",    "Sunburst",   "Earthquake", "Wildgrowth", "Nightfall", "Sanctum",
    "Cataclysm", "Starfall",   "Rebirth",    "Void Gate",  "Worldroot", "Eclipse",    "Maelstrom",  "Dawn"};
// The sixteen first letters differ, so a spell's initials are enough to tell its syllables apart.
const char* const kSyllables[16] = {"Kal", "Vor", "Esh", "Lun", "Tir", "Oma", "Zel", "Rus",
                                    "Bey", "Qua", "Nim", "Sol", "Dra", "Fen", "Gal", "Hot"};

}  // namespace

const std::vector<DemoSpell>& demoSpells()
{
    // The lambda runs on the first call only; later calls return the same vector.
    static const std::vector<DemoSpell> spells = [] {
        std::vector<DemoSpell> out;
        for (int i = 0; i < demobooks::kSpellCount; ++i) {
            DemoSpell s;
            std::string words;
            const int count = 2 + i % 3;
            for (int k = 0; k < count; ++k) {
                // Steps of 5 modulo 16 repeat no syllable within the two to four words. Index 3
                // starts at 21 % 16 = 5, then takes 10, which gives "Glow (Oma Nim)" and the
                // initials "O N".
                const char* w = kSyllables[(i * 7 + k * 5) % 16];
                if (k) words += ' ', s.initials += ' ';
                words += w;
                s.initials += w[0];
            }
            s.text = std::string(kNames[i]) + " (" + words + ")";
            // Adds one to four different digits from 1 to 8. Index 3 gives the remainders 1, 6, 3,
            // 0 and so "2741".
            for (int k = 0; k <= i % 4; ++k) s.reagents += static_cast<char>('1' + (i * 3 + k * 5) % 8);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return spells;
}

std::vector<std::u16string> demoSpellTexts()
{
    std::vector<std::u16string> texts;
    // Turns each char into one char16_t without decoding, which is correct only while the table
    // stays plain ASCII.
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    for (const DemoSpell& s : demoSpells()) {
        texts.push_back(wide(s.text));
        texts.push_back(wide(s.initials));
        texts.push_back(wide(s.reagents));
    }
    return texts;
}

std::vector<int32_t> demoBookGumpIds()
{
    std::vector<int32_t> ids = {510, 511, 512, 2320, 5002, 5003, 5042, 5043, 5200, 5201};
    // 2233 has no case in demoBookGumpPicture, so listing it would encode an empty picture.
    for (int32_t id = 2220; id <= 2236; ++id)
        if (id != 2233) ids.push_back(id);
    for (int n = 0; n < demobooks::kSpellCount; ++n) ids.push_back(2240 + n);
    return ids;
}

Picture demoBookGumpPicture(int32_t id)
{
    if (id >= 2240 && id < 2240 + demobooks::kSpellCount) return spellIcon(id - 2240);
    if (id >= 2225 && id <= 2232) {
        // The circle buttons: a gem with as many dots as its circle.
        Picture p(24, 14, kGold);
        p.fillRect(1, 1, 22, 12, kBlueDark);
        // Four dots to a row, 5 pixels apart: 2225 gets one dot, 2232 two full rows.
        for (int k = 0; k <= id - 2225; ++k) p.fillRect(3 + (k % 4) * 5, 3 + (k / 4) * 5, 3, 3, kGold);
        return p;
    }
    switch (id) {
    case 510: return openBook(410, 236, kLeather, kLeatherDark, 209);
    case 511: return corner(30, false);
    case 512: return corner(30, true);
    case 2220: return openBook(370, 200, kBlue, kBlueDark, 204);
    case 2221:
    case 2222: return Picture(12, 8, kRibbon);
    case 2223:
    case 2224: {
        Picture p(12, 20, kRibbon);
        p.fillRect(4, 16, 4, 4, 0);  // the ribbon's notch
        return p;
    }
    case 2234: {
        Picture p = framed(44, 56, kBlue, kBlueDark, 3);
        p.fillRect(8, 20, 28, 4, kGold);
        return p;
    }
    case 2235: return corner(24, false);
    case 2236: return corner(24, true);
    case 2320: {
        // The object picker: a stone slab with the strip's well, the label's line and two arrows.
        Picture p = framed(296, 128, kStone, kStoneLight, 3);
        p.fillRect(38, 45, 222, 48, rgb555(2, 2, 2));
        p.fillRect(37, 101, 222, 20, rgb555(8, 8, 9));
        // Each step adds a column two pixels taller, centred on row 70; the ninth spans y 62 to
        // 78.
        for (int k = 0; k < 9; ++k) {
            p.fillRect(31 - k, 70 - k, 1, 2 * k + 1, kStoneLight);   // the left arrow
            p.fillRect(264 + k, 70 - k, 1, 2 * k + 1, kStoneLight);  // the right arrow
        }
        return p;
    }
    case 5002:
    case 5003: {
        Picture p = framed(16, 16, kPage, kInk, 1);
        if (id == 5003) p.fillRect(4, 4, 8, 8, kTick);
        return p;
    }
    case 5042:
    case 5043: return pickerButton(true, id == 5043);
    case 5200:
    case 5201: return pickerButton(false, id == 5201);
    default: return Picture();
    }
}

void addDemoBookArt(std::vector<Item>& art, std::vector<Item>& gumps)
{
    Picture book(18, 22, kLeatherDark);
    book.fillRect(2, 2, 14, 18, kLeather);
    book.fillRect(4, 4, 3, 14, kPage);
    Picture spellbook(18, 22, kBlueDark);
    spellbook.fillRect(2, 2, 14, 18, kBlue);
    spellbook.fillRect(7, 8, 6, 6, kGold);
    // A table seen from the corner: its top a flat diamond, its front edges and two legs below.
    Picture table(44, 34);
    for (int y = 0; y < 22; ++y) {
        // The half width grows by 2 a row from 1 to 21 at row 10, then mirrors from row 11, so the
        // widest run is 42 of the 44 pixels.
        const int half = y < 11 ? 2 * y + 1 : 2 * (21 - y) + 1;
        table.fillRect(22 - half, y, 2 * half, 1, y == 0 || y == 21 ? kLeatherDark : rgb555(19, 12, 6));
    }
    // Drawn after the top because the edges cover its rows 11 to 14; the legs then run from row 15
    // to the last row, 33.
    table.fillRect(0, 11, 22, 4, kLeatherDark);
    table.fillRect(22, 11, 22, 4, rgb555(12, 7, 3));
    for (int lx : {2, 20, 40}) table.fillRect(lx, 15, 3, 19, kLeatherDark);
    // Item art is filed 0x4000 above the item's graphic, so the table's 0x0B3F becomes 0x4B3F.
    art.push_back(Item{0x4000 + demobooks::kTable, encodeStaticArt(table), 0});
    art.push_back(Item{0x4000 + demobooks::kBook, encodeStaticArt(book), 0});
    art.push_back(Item{0x4000 + demobooks::kSpellbook, encodeStaticArt(spellbook), 0});
    for (int32_t id : demoBookGumpIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoBookGumpPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

void addDemoBookTiles(std::map<int, ItemTileEntry>& items)
{
    auto item = [&](int id, uint32_t flags, const std::string& name) {
        ItemTileEntry e;
        e.flags = flags;
        e.height = 1;
        e.name = name;
        e.weight = 3;
        e.amount = 1;
        // Replaces the whole entry, so the table's own height and weight must be set after its
        // call.
        items[id] = e;
    };
    item(demobooks::kBook, 0x4000, "book");
    item(demobooks::kTable, 0x200 | 0x40 | 0x4000, "table");
    items[demobooks::kTable].height = demobooks::kTableHeight;
    items[demobooks::kTable].weight = 255;
    item(demobooks::kSpellbook, 0x200000 | 0x4000, "spellbook");
}

}  // namespace datagen
