#include "datagen/demo_board_art.h"

#include "datagen/text_stamp.h"

#include <set>
#include <string>

namespace datagen {

namespace {

constexpr uint16_t kWood = rgb555(13, 8, 3), kWoodLight = rgb555(19, 12, 5), kRim = rgb555(6, 4, 2);
constexpr uint16_t kCork = rgb555(22, 15, 8), kCorkDot = rgb555(18, 11, 5), kPaper = rgb555(28, 27, 22);
constexpr uint16_t kPaperEdge = rgb555(20, 18, 12), kInk = rgb555(5, 4, 2), kWhite = rgb555(31, 31, 28);
constexpr uint16_t kSteel = rgb555(16, 17, 19), kSteelDark = rgb555(8, 9, 11), kRed = rgb555(22, 4, 3);
constexpr uint16_t kGreen = rgb555(5, 18, 6);

// A labelled button: 0 up, 1 down, 2 mouse over. Its word is written in the largest label size that
// keeps it inside the face (labelButton), so a narrow button still holds its whole word.
Picture button(int w, const char* label, int look)
{
    Picture p(w, 22, look == 1 ? kWood : look == 2 ? kWoodLight : rgb555(16, 10, 4));
    rim(p, kRim);
    labelButton(p, label, look == 1 ? rgb555(24, 22, 16) : kWhite, kRim, look == 1);
    return p;
}

// The message window's buttons stand on its sheet: Reply and Post at x 37, Remove at x 235, which
// leaves Remove the 41 pixels up to the scroll's right rod (the sheet ends 24 pixels short of the
// window's 300: demo_journal_art.cpp).
constexpr int kReplyWidth = 60, kRemoveWidth = 40, kPostWidth = 60;

// A style toggle: a box, ticked when on, and its label.
Picture toggle(const char* label, int look)
{
    Picture p(62, 22, look == 2 ? rgb555(24, 22, 16) : kPaper);
    rim(p, kRim);
    p.fillRect(4, 5, 12, 12, kRim);
    p.fillRect(5, 6, 10, 10, kWhite);
    if (look == 1) p.fillRect(7, 8, 6, 6, kGreen);
    stamp().draw(p, label, 19, 15, kInk);
    return p;
}

Picture fightingWindow()
{
    Picture p(290, 208, kPaper);
    rim(p, kPaperEdge);
    p.fillRect(1, 1, 288, 2, kPaperEdge);
    stamp().draw(p, "Fighting style", 20, 38, kInk);
    p.fillRect(254, 20, 24, 25, kWood);  // the minimise corner
    p.fillRect(259, 31, 14, 3, kPaper);
    Stamp small(10);
    for (int k = 0; k < 2; ++k) {
        const int y = k == 0 ? 107 : 150;
        small.draw(p, k == 0 ? "First value" : "Second value", 92, y - 5, kInk);
        p.fillRect(92, y + 6, 105, 3, kPaperEdge);  // the track
        for (int i = 0; i < 6; ++i) {
            p.fillRect(84 + i, y + 7 - i, 1, 2 * i + 1, kInk);   // the left arrow, its tip at the left
            p.fillRect(205 - i, y + 7 - i, 1, 2 * i + 1, kInk);  // the right arrow
        }
    }
    return p;
}

Picture minimisedStyle()
{
    Picture p(60, 22, kPaper);
    rim(p, kRim);
    stamp().centred(p, "Style", kInk);
    return p;
}

// The board: a wooden frame round cork, a sheet of paper for the list, the scroll column and the
// pinned note that is the post button.
Picture board()
{
    Picture p(390, 345, kWood);
    rim(p, kRim);
    p.fillRect(8, 8, 374, 329, kCork);
    for (int y = 12; y < 334; y += 7)
        for (int x = 12 + (y % 14 == 0 ? 3 : 0); x < 380; x += 9) p.set(x, y, kCorkDot);
    p.fillRect(150, 32, 180, 30, kPaper);  // the name's plate
    p.fillRect(104, 140, 274, 196, kPaperEdge);
    p.fillRect(107, 157, 249, 169, kPaper);  // the list
    p.fillRect(356, 144, 19, 191, kSteelDark);
    p.fillRect(360, 160, 11, 158, kSteel);  // the thumb's track
    for (int i = 0; i < 5; ++i) {
        p.fillRect(365 - i, 146 + i, 2 * i + 1, 1, kWhite);
        p.fillRect(365 - i, 332 - i, 2 * i + 1, 1, kWhite);
    }
    // The pinned note.
    p.fillRect(21, 171, 72, 80, kPaper);
    p.fillEllipse(57, 176, 3, 3, kRed);
    for (int y = 200; y < 244; y += 8) p.fillRect(28, y, 58, 1, kPaperEdge);
    stamp().draw(p, "Post", 39, 194, kInk);
    return p;
}

Picture heading()
{
    Picture p(96, 20, kPaper);
    stamp().centred(p, "New message", kInk);
    return p;
}

Picture lineNote()
{
    Picture p(14, 14, kPaper);
    rim(p, kInk);
    for (int y = 4; y < 12; y += 3) p.fillRect(3, y, 8, 1, kInk);
    return p;
}

struct Labelled {
    int32_t art;
    int width;
    const char* label;
};
constexpr Labelled kButtons[] = {{2119, 56, "Close"}, {2122, 56, "Apply"},  {2125, 56, "Default"},
                                 {2128, 56, "OK"},    {2132, 60, "Style"}};

}  // namespace

std::vector<int32_t> demoBoardGumpIds()
{
    std::vector<int32_t> ids = {2110, 2111, 2112, 2113, 2114, 2115, 2116, 2131, 2170, 2179, 2180, 2181, 2182, 5401, 5411};
    for (const Labelled& b : kButtons) ids.insert(ids.end(), {b.art, b.art + 1, b.art + 2});
    return ids;
}

Picture demoBoardPicture(int32_t id)
{
    switch (id) {
    case 2110: return fightingWindow();
    case 2111:
    case 2112:
    case 2113: return toggle("Adjust", id - 2111);
    case 2114:
    case 2115:
    case 2116: return toggle("Fixed", id - 2114);
    case 2131: return minimisedStyle();
    case 2170: return board();
    case 2179: return heading();
    case 2180: return button(kReplyWidth, "Reply", 0);
    case 2181: return button(kRemoveWidth, "Remove", 0);
    case 2182: return button(kPostWidth, "Post", 0);
    case 5401: return Picture(16, 16, kPaper);
    case 5411: return lineNote();
    default: break;
    }
    for (const Labelled& b : kButtons)
        if (id >= b.art && id <= b.art + 2) return button(b.width, b.label, id - b.art);
    return Picture();
}

void addDemoBoardArt(std::vector<Item>& art, std::vector<Item>& gumps)
{
    std::set<int32_t> used;
    for (const Item& g : gumps) used.insert(g.number);
    for (int32_t id : demoBoardGumpIds()) {
        if (used.count(id)) continue;
        GumpArtItemBytes g = encodeGumpArt(demoBoardPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
    // The board on its post, as it stands in the world, and a message note (never drawn: it lies
    // inside the board).
    Picture b(44, 56);
    b.fillRect(19, 34, 6, 22, kWood);
    b.fillRect(2, 2, 40, 34, kWood);
    b.fillRect(5, 5, 34, 28, kCork);
    b.fillRect(9, 9, 10, 8, kPaper);
    b.fillRect(23, 12, 12, 9, kPaper);
    b.fillRect(11, 20, 9, 9, kPaper);
    art.push_back(Item{0x4000 + demoboards::kBoard, encodeStaticArt(b), 0});
    Picture n(12, 12, kPaper);
    rim(n, kInk);
    art.push_back(Item{0x4000 + demoboards::kNote, encodeStaticArt(n), 0});
}

void addDemoBoardTiles(std::map<int, ItemTileEntry>& items)
{
    auto item = [&](int id, uint32_t flags, int height, const std::string& name) {
        ItemTileEntry e;
        e.flags = flags;
        e.height = static_cast<uint8_t>(height);
        e.name = name;
        e.weight = 255;
        e.amount = 1;
        items[id] = e;
    };
    item(demoboards::kBoard, 0x200000 | 0x4000, 12, "bulletin board");  // a container
    item(demoboards::kNote, 0x4000, 0, "message");
}

}  // namespace datagen
