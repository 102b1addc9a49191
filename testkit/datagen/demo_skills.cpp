#include "datagen/demo_skills.h"

#include "datagen/text_stamp.h"

#include <string>

namespace datagen {

namespace {

constexpr uint16_t kParchment = rgb555(27, 25, 19);
constexpr uint16_t kParchmentEdge = rgb555(20, 17, 11);
constexpr uint16_t kWood = rgb555(14, 8, 3);
constexpr uint16_t kWoodLight = rgb555(20, 13, 6);
constexpr uint16_t kInk = rgb555(6, 4, 2);
constexpr uint16_t kScrollInk = rgb555(25, 22, 15);
constexpr uint16_t kGem = rgb555(4, 12, 22);
constexpr uint16_t kGemLight = rgb555(10, 20, 31);
constexpr int kSkillsWidth = 345;

Picture framed(int w, int h, uint16_t fill, uint16_t edge)
{
    Picture p(w, h, fill);
    rim(p, edge);
    return p;
}

Picture labelled(int w, int h, const std::string& text, uint16_t fill, uint16_t edge, uint16_t ink)
{
    Picture p = edge ? framed(w, h, fill, edge) : Picture(w, h, fill);
    stamp().centred(p, text, ink);
    return p;
}

// The skills window's scroll: parchment between wooden rods, 345 pixels wide.
Picture stripPiece(int height, bool top, bool bottom)
{
    Picture p(kSkillsWidth, height, kParchment);
    p.fillRect(0, 0, 12, height, kWood);
    p.fillRect(kSkillsWidth - 24, 0, 24, height, kWood);
    p.fillRect(3, 0, 3, height, kWoodLight);
    p.fillRect(kSkillsWidth - 20, 0, 3, height, kWoodLight);
    if (top) p.fillRect(12, 0, kSkillsWidth - 36, 3, kParchmentEdge);
    if (bottom) p.fillRect(12, height - 3, kSkillsWidth - 36, 3, kParchmentEdge);
    return p;
}

// A small triangle pointing down (expanded) or right (collapsed).
Picture triangle(bool down)
{
    Picture p(14, 14);
    for (int i = 0; i < 5; ++i) {
        if (down) p.fillRect(3 + i, 4 + i, 9 - 2 * i, 1, kInk);
        else p.fillRect(5 + i, 2 + i, 1, 11 - 2 * i, kInk);
    }
    return p;
}

// The tip window's previous and next arrows, light on its dark scroll.
Picture sideArrow(bool right)
{
    Picture p(20, 14);
    for (int i = 0; i < 6; ++i) {
        const int x = right ? 6 + i : 13 - i;
        p.fillRect(x, 1 + i, 1, 12 - 2 * i, kScrollInk);
    }
    return p;
}

Picture gem(bool lit)
{
    Picture p(12, 12);
    p.fillEllipse(5, 5, 5, 5, lit ? kGemLight : kGem);
    p.fillEllipse(4, 4, 1, 1, kGemLight);
    return p;
}

Picture tick(bool on)
{
    Picture p = framed(14, 14, kParchment, kInk);
    if (on)
        for (int i = 0; i < 8; ++i) p.set(3 + i, 3 + i, kInk), p.set(10 - i, 3 + i, kInk), p.set(4 + i, 3 + i, kInk);
    return p;
}

Picture dividerEnd() { return Picture(10, 6, kParchmentEdge); }

}  // namespace

std::vector<int32_t> demoSkillsGumpIds()
{
    std::vector<int32_t> ids = {8000, 8001, 8002, 8003, 2086, 2087, 2088, 92, 93, 94, 95, 96, 97};
    for (int32_t id = 2100; id <= 2106; ++id) ids.push_back(id);
    for (int32_t id = 2506; id <= 2516; ++id) ids.push_back(id);
    return ids;
}

Picture demoSkillsGumpPicture(int32_t id)
{
    switch (id) {
    case 8000: return stripPiece(60, true, false);
    case 8001: return stripPiece(40, false, false);
    case 8002: {
        Picture p = stripPiece(40, false, false);
        // A fold, marked only beside the rods: a rule across the parchment would strike through
        // the skill lines that scroll over it.
        p.fillRect(12, 19, 6, 1, kParchmentEdge);
        p.fillRect(kSkillsWidth - 30, 19, 6, 1, kParchmentEdge);
        return p;
    }
    case 8003: return stripPiece(40, false, true);
    case 2086: return triangle(true);
    case 2087: return triangle(false);
    case 2088: return framed(14, 16, kWoodLight, kWood);
    case 2100: return labelled(100, 20, "Skills", 0, 0, kInk);
    case 2101: {
        Picture p(4, 2);
        p.fillRect(0, 0, 2, 2, kParchmentEdge);
        return p;
    }
    case 2102: {
        // "Total:" stands on the total's line, just left of the value (the window draws it at 30,
        // 66 above its bottom edge; the value at 110 left of the right edge with its letters' top
        // 42 above the bottom, so its baseline is 34 above it, 32 rows into this art), clear of the
        // New Group button below its left part.
        Picture p(200, 36);
        stamp().draw(p, "Total:", 200 - stamp().width("Total:"), 32, kInk);
        return p;
    }
    case 2103: return gem(false);
    case 2104: return gem(true);
    case 2105: return labelled(60, 30, "Skills", kParchment, kWood, kInk);
    case 2106: return labelled(80, 18, "New Group", kWoodLight, kInk, kInk);
    case 92:
    case 94:
    case 95:
    case 97: return dividerEnd();
    case 93: return Picture(8, 2, kParchmentEdge);
    case 96: return Picture(8, 1, kParchmentEdge);
    // The tip's and the notice's headings stand on the dark scroll of the journal art: light letters.
    case 2506: return labelled(60, 20, "Tip", 0, 0, kScrollInk);
    case 2507: return labelled(60, 30, "Tip", kParchment, kWood, kInk);
    case 2508: return sideArrow(false);
    case 2509: return sideArrow(true);
    case 2510: return tick(false);
    case 2511: return tick(true);
    case 2512:
    case 2513: return Picture();
    case 2514: return labelled(90, 20, "Notice", 0, 0, kScrollInk);
    case 2515: return labelled(60, 30, "Notice", kParchment, kWood, kInk);
    case 2516: return labelled(60, 30, "Profile", kParchment, kWood, kInk);
    default: return Picture();
    }
}

void addDemoSkillsArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoSkillsGumpIds()) {
        Picture p = demoSkillsGumpPicture(id);
        if (p.width == 0) continue;
        GumpArtItemBytes g = encodeGumpArt(p);
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

std::vector<uint8_t> skillGroupFile(uint32_t count, const std::vector<std::string>& names,
                                    const std::array<int32_t, 50>& groups)
{
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(count);
    for (const std::string& name : names) {
        for (size_t i = 0; i < 17; ++i) out.push_back(i < name.size() && i < 16 ? static_cast<uint8_t>(name[i]) : 0);
    }
    for (int32_t g : groups) put32(static_cast<uint32_t>(g));
    return out;
}

std::vector<uint8_t> demoSkillGroupFile()
{
    std::array<int32_t, 50> groups{};
    // Smithing, Tailoring, Carpentry, Weaving, Masonry, Whittling, Brewing, Bookbinding: crafts;
    // Fishing, Tracking, Stargazing, Beekeeping, Animal Lore, Dowsing: the wilds.
    for (int s : {1, 9, 10, 13, 14, 17, 19, 23}) groups[static_cast<size_t>(s)] = 1;
    for (int s : {2, 6, 12, 15, 20, 21}) groups[static_cast<size_t>(s)] = 2;
    return skillGroupFile(3, {"Crafts", "Wilds"}, groups);
}

}  // namespace datagen
