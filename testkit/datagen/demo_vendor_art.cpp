#include "datagen/demo_vendor_art.h"

#include "datagen/text_stamp.h"

#include <cstdlib>

namespace datagen {

namespace {

using namespace vendorart;

constexpr uint16_t kBrass = rgb555(24, 19, 8), kBrassDark = rgb555(14, 10, 4);

// A square frame whose diamond (touching the middles of the sides) holds the key colour inside a
// brass rim; the corners outside the diamond are transparent.
Picture radarFrame(int side)
{
    Picture p(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int d = std::abs(2 * x + 1 - side) + std::abs(2 * y + 1 - side);  // twice the distance
            if (d > side) continue;
            if (d > side - 2 * kRadarRim) p.set(x, y, d > side - 2 ? kBrassDark : kBrass);
            else p.set(x, y, kRadarKey);
        }
    return p;
}

constexpr uint16_t kPaper = rgb555(27, 25, 19), kPaperEdge = rgb555(19, 15, 9), kInk = rgb555(6, 4, 2);
constexpr uint16_t kField = rgb555(30, 29, 24), kSeal = rgb555(22, 5, 4);

Picture framed(int w, int h, uint16_t fill, uint16_t rim, int thickness)
{
    Picture p(w, h, rim);
    p.fillRect(thickness, thickness, w - 2 * thickness, h - 2 * thickness, fill);
    return p;
}

// A word or two of the window's own, in ink, ending at `right` (its baseline given).
void wordsEndingAt(Picture& p, Stamp& s, const char* words, int right, int baseline)
{
    s.draw(p, words, right - s.width(words), baseline, kInk);
}

// The goods list: parchment with its heading (the client draws no vendor's name there: which of
// buying and selling the window is for), the list's field (30, 58)-(228, 236) and the slider's
// groove.
Picture shopWindow(bool sell)
{
    Picture p = framed(262, 250, kPaper, kPaperEdge, 4);
    p.fillRect(30, 58, 199, 179, kField);
    p.fillRect(238, 48, 12, 160, kPaperEdge);
    p.fillRect(234, 48, 18, 14, kInk);   // up
    p.fillRect(234, 192, 18, 14, kInk);  // down
    Stamp heading(13);
    heading.draw(p, sell ? "Sell to the vendor" : "Buy from the vendor", 30, 34, kInk);
    p.fillRect(30, 40, 170, 2, sell ? kSeal : kInk);  // the heading's stroke
    return p;
}

// The bill: its heading, its lines (32, 66)-(228, 156), the total field (the client writes the
// total at (70, 171) when buying, (188, 172) when selling) and, when buying, the gold field (the
// player's gold at (188, 171)), each with its word before it; the signing line, on which the client
// writes the player's name from (74, 194), with the accept seal at (34, 196) and the words that say
// a press on it signs, and the clear mark (a cross) at (207, 200). It stands at (170, 214) of its
// shop, over the bottom right of the shop's list (to 228, 236): its top left corner is open, so that
// the list's last rows and their amounts show through.
Picture billWindow(bool sell)
{
    Picture p = framed(262, 228, kPaper, kPaperEdge, 4);
    constexpr int kOpenWidth = 62, kOpenHeight = 26, kRim = 4;
    p.fillRect(0, 0, kOpenWidth, kOpenHeight, 0);
    p.fillRect(0, kOpenHeight, kOpenWidth + kRim, kRim, kPaperEdge);
    p.fillRect(kOpenWidth, 0, kRim, kOpenHeight + kRim, kPaperEdge);
    stamp().draw(p, sell ? "Your sale" : "Your bill", 80, 52, kInk);
    p.fillRect(32, 66, 197, 91, kField);
    p.fillRect(238, 50, 12, 120, kPaperEdge);
    p.fillRect(232, 50, 20, 13, kInk);
    p.fillRect(232, 158, 20, 13, kInk);
    constexpr int kFieldsBaseline = 181;
    if (sell) {
        p.fillRect(184, 170, 50, 14, kField);
        wordsEndingAt(p, stamp(), "Total", 180, kFieldsBaseline);
    } else {
        p.fillRect(66, 170, 50, 14, kField);
        wordsEndingAt(p, stamp(), "Total", 62, kFieldsBaseline);
        p.fillRect(184, 170, 50, 14, kField);
        wordsEndingAt(p, stamp(), "Your gold", 180, kFieldsBaseline);
    }
    p.fillRect(70, 212, 130, 1, kInk);
    p.fillEllipse(44, 207, 10, 10, kSeal);
    Stamp small(10);
    small.draw(p, "Press the seal to sign", 70, 223, kInk);
    p.fillRect(207, 200, 17, 16, kInk);
    p.fillRect(210, 203, 11, 10, kField);
    for (int k = 0; k < 8; ++k) {  // the cross that clears the bill
        p.set(211 + k, 204 + k, kInk), p.set(212 + k, 204 + k, kInk);
        p.set(218 - k, 204 + k, kInk), p.set(219 - k, 204 + k, kInk);
    }
    wordsEndingAt(p, small, "Clear", 226, 198);
    return p;
}

Picture rowButton(bool plus)
{
    Picture p = framed(16, 16, kField, kInk, 1);
    p.fillRect(3, 7, 10, 2, kInk);
    if (plus) p.fillRect(7, 3, 2, 10, kInk);
    return p;
}

}  // namespace

std::vector<int32_t> demoVendorArtIds() { return {kRadarSmall, kRadarLarge, 2160, 2161, 2162, 2163, 55, 56, 57, 58, 59}; }

Picture demoVendorPicture(int32_t id)
{
    switch (id) {
    case kRadarSmall: return radarFrame(kRadarSmallSide);
    case kRadarLarge: return radarFrame(kRadarLargeSide);
    case 2160: return shopWindow(false);
    case 2161: return billWindow(false);
    case 2162: return shopWindow(true);
    case 2163: return billWindow(true);
    case 55: return rowButton(true);
    case 56: return rowButton(false);
    case 57: return framed(6, 3, kPaperEdge, kInk, 1);
    case 58: return Picture(8, 3, kPaperEdge);
    case 59: return framed(6, 3, kPaperEdge, kInk, 1);
    default: break;
    }
    return Picture();
}

void addDemoVendorArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoVendorArtIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoVendorPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

void addDemoVendorTiles(std::map<int, ItemTileEntry>& items)
{
    ItemTileEntry e;
    e.flags = 0x200000;  // a container
    e.name = "shop container";
    e.amount = 1;
    items[11000] = e;
}

}  // namespace datagen
