#include "datagen/demo_html_art.h"

#include "datagen/text_stamp.h"

#include <algorithm>

namespace datagen {

namespace {

constexpr uint16_t kInk = rgb555(4, 3, 2);
constexpr uint16_t kLight = rgb555(30, 29, 24);

// A nine-piece frame of 4-pixel edges around a light field (a box's text reads dark on it).
Picture boxPiece(int k, int edge, uint16_t rim, uint16_t field)
{
    const int column = k % 3, row = k / 3;
    const int w = column == 1 ? 16 : edge, h = row == 1 ? 16 : edge;
    Picture p(w, h, field);
    if (k == 4) return p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool onRim = (row == 0 && y < 2) || (row == 2 && y >= h - 2) || (column == 0 && x < 2) ||
                               (column == 2 && x >= w - 2);
            if (onRim) p.set(x, y, rim);
        }
    return p;
}

// A button face with a light top-left and dark bottom-right edge and its word in its middle; the
// pressed look swaps the edges, the hovered one is lighter.
Picture button(int w, int h, uint16_t face, int look, const char* word)
{
    Picture p(w, h, look == 2 ? rgb555(std::min(31, ((face >> 10) & 31) + 4), std::min(31, ((face >> 5) & 31) + 4),
                                       std::min(31, (face & 31) + 4))
                              : face);
    const uint16_t hi = look == 1 ? kInk : kLight, lo = look == 1 ? kLight : kInk;
    for (int x = 0; x < w; ++x) p.set(x, 0, hi), p.set(x, h - 1, lo);
    for (int y = 0; y < h; ++y) p.set(0, y, hi), p.set(w - 1, y, lo);
    if (word) {
        labelButton(p, word, kLight, kInk, look == 1);
        return p;
    }
    // No word: a hooked arrow back to the left (the mail's reply and the web page's pages seen
    // share the art), in the words' ink.
    const int s = look == 1 ? 1 : 0, cx = w / 2 + s, cy = h / 2 + s;
    for (int i = 0; i <= 4; ++i) p.fillRect(cx - 8 + i, cy + 2 - i, 1, 2 * i + 1, kLight);  // the head
    p.fillRect(cx - 4, cy + 1, 10, 3, kLight);                                            // the shaft
    p.fillRect(cx + 4, cy - 6, 3, 9, kLight);                                              // the hook up
    return p;
}

// The words of the mail windows' buttons 4002-4029, three arts (up, pressed, hovered) each: the
// list's card removal (and the address book's), forward, the address book, new, reply (a symbol:
// the web page window's button to the pages seen has the same art), delete the message, cancel
// (discard), OK (the address picked), edit (an address's description), send.
const char* const kButtonWords[] = {"Remove", "Forward", "Cards", "New", nullptr, "Delete", "Cancel", "OK", "Edit", "Send"};

}  // namespace

std::vector<int32_t> demoHtmlGumpIds()
{
    std::vector<int32_t> ids;
    for (int k = 0; k <= 8; ++k) ids.push_back(3000 + k);
    for (int k = 0; k <= 8; ++k) ids.push_back(3500 + k);
    for (int32_t id = 4000; id <= 4031; ++id) ids.push_back(id);
    return ids;
}

Picture demoHtmlGumpPicture(int32_t id)
{
    if (id >= 3000 && id <= 3008) return boxPiece(id - 3000, 4, rgb555(8, 6, 4), rgb555(30, 30, 26));
    // The message views' frame: a two-pixel rim (the looks screen also draws the top-left piece
    // alone under each colour panel's label, where a larger piece covered the label's first letter).
    if (id >= 3500 && id <= 3508) return boxPiece(id - 3500, 2, rgb555(10, 7, 4), rgb555(29, 28, 23));
    if (id == 4000 || id == 4001) {
        // The minimised window: a small letter, red-sealed while mail is unread.
        Picture p(60, 40, rgb555(26, 24, 18));
        for (int x = 0; x < 60; ++x) p.set(x, 0, kInk), p.set(x, 39, kInk);
        for (int y = 0; y < 40; ++y) p.set(0, y, kInk), p.set(59, y, kInk);
        for (int i = 1; i < 30; ++i) p.set(i, i * 2 / 3, kInk), p.set(59 - i, i * 2 / 3, kInk);
        if (id == 4000) p.fillEllipse(30, 26, 6, 6, rgb555(26, 3, 3));
        return p;
    }
    if (id >= 4002 && id <= 4031) {
        const int first = 4002 + (id - 4002) / 3 * 3;  // up, pressed, hovered
        const int look = id - first;
        return button(48, 20, rgb555(14, 16, 22), look, kButtonWords[(first - 4002) / 3]);
    }
    return Picture();
}

void addDemoHtmlArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoHtmlGumpIds()) {
        if (std::any_of(gumps.begin(), gumps.end(), [id](const Item& i) { return i.number == id; })) continue;
        GumpArtItemBytes g = encodeGumpArt(demoHtmlGumpPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

}  // namespace datagen
