#include "datagen/demo_journal_art.h"

#include "datagen/text_stamp.h"

namespace datagen {

namespace {

constexpr int kWidth = 300;  // the tip window is this rounded up to 304, where its slider and arrows sit
// The scroll is dark: the journal draws every line in the hue it was shown with (bright colours,
// which the world's lines need) or, for hue 0, in its font's own near-white, so on a light
// parchment the white, yellow and grey lines could not be read. The tips and the board's messages,
// which share the scroll, draw bright text on it too, and the tips' "Don't show again" its blue
// (hue 648): a near-black brown that leaves that blue a contrast of 3 to 1.
constexpr uint16_t kScroll = rgb555(4, 3, 2);
constexpr uint16_t kScrollEdge = rgb555(15, 13, 9);
constexpr uint16_t kScrollInk = rgb555(25, 22, 15);  // the rules, the ornament and the arrows on it
constexpr uint16_t kParchment = rgb555(27, 25, 19);  // the minimised journal's small sheet
constexpr uint16_t kWood = rgb555(14, 8, 3);
constexpr uint16_t kWoodLight = rgb555(20, 13, 6);
constexpr uint16_t kInk = rgb555(6, 4, 2);
constexpr uint16_t kFollow = rgb555(8, 18, 8);  // the follow toggle's face

// A piece of the scroll: its sheet between two wooden rods at the left and right edges.
Picture stripPiece(int height, bool top, bool bottom)
{
    Picture p(kWidth, height, kScroll);
    p.fillRect(0, 0, 12, height, kWood);
    p.fillRect(kWidth - 24, 0, 24, height, kWood);
    p.fillRect(3, 0, 3, height, kWoodLight);
    p.fillRect(kWidth - 20, 0, 3, height, kWoodLight);
    if (top) p.fillRect(12, 0, kWidth - 36, 3, kScrollEdge);
    if (bottom) p.fillRect(12, height - 3, kWidth - 36, 3, kScrollEdge);
    return p;
}

Picture arrow(bool up)
{
    Picture p(14, 14);
    for (int y = 0; y < 10; ++y) {
        int row = up ? y : 9 - y, half = row / 2 + 1;
        p.fillRect(7 - half, 2 + y, 2 * half, 1, kScrollInk);
    }
    return p;
}

Picture square(int w, int h, uint16_t fill, uint16_t rim)
{
    Picture p(w, h, fill);
    for (int x = 0; x < w; ++x) p.set(x, 0, rim), p.set(x, h - 1, rim);
    for (int y = 0; y < h; ++y) p.set(0, y, rim), p.set(w - 1, y, rim);
    return p;
}

// The minimise button on the scroll's top rod: a bar low in the square, as a window's "_".
Picture minimiseButton()
{
    Picture p = square(14, 14, kWoodLight, kInk);
    p.fillRect(3, 9, 8, 2, kParchment);
    return p;
}

// The follow toggle, shown while the journal is scrolled back: a press goes back to the newest line,
// so its face shows an arrow down onto a bar (the last line).
Picture followButton()
{
    Picture p = square(14, 14, kFollow, kInk);
    for (int y = 0; y < 5; ++y) p.fillRect(6, 2 + y, 2, 1, kParchment);  // the shaft
    for (int k = 0; k < 4; ++k) p.fillRect(3 + k, 7 + k, 8 - 2 * k, 1, kParchment);  // the head
    p.fillRect(3, 11, 8, 1, kParchment);  // the bar it points at
    return p;
}

// The minimised journal: a small sheet that names the window, which a double click opens again.
Picture minimisedJournal()
{
    Picture p = square(60, 30, kParchment, kWood);
    p.fillRect(1, 1, 58, 2, kWoodLight);  // the rod it hangs from
    stamp().centred(p, "Journal", kInk, 1);
    return p;
}

// The resize grip on the scroll's bottom rod (the window grows and shrinks in height): two grip
// lines across it.
Picture resizeButton(uint16_t fill)
{
    Picture p = square(14, 10, fill, kInk);
    p.fillRect(3, 3, 8, 1, kParchment);
    p.fillRect(3, 6, 8, 1, kParchment);
    return p;
}

}  // namespace

std::vector<int32_t> demoJournalArtIds()
{
    return {31, 2080, 2081, 2082, 2083, 2084, 2085, 2090, 2091, 2092, 2093, 2094, 2095, 2096};
}

Picture demoJournalPicture(int32_t id)
{
    switch (id) {
    case 31: return square(14, 16, kWoodLight, kWood);
    case 2080: return stripPiece(60, true, false);
    case 2081: return stripPiece(40, false, false);
    case 2082: {
        Picture p = stripPiece(40, false, false);
        // A fold, marked only beside the rods: a rule across the parchment would strike through
        // the lines of text that scroll over it.
        p.fillRect(12, 19, 6, 1, kScrollEdge);
        p.fillRect(kWidth - 30, 19, 6, 1, kScrollEdge);
        return p;
    }
    // The foot of the scroll is the bare sheet: the journal, the board's messages and the profile
    // have no control there, and a plate drawn in it read as an empty box to press. The tip
    // window's "Don't show again" tick stands on the sheet (its label's blue, hue 648, reads on it).
    case 2083: return stripPiece(40, false, true);
    case 2084: return arrow(true);
    case 2085: return arrow(false);
    case 2090: {
        Picture p(60, 12);
        p.fillRect(0, 5, 60, 2, kScrollInk);
        p.fillEllipse(30, 5, 5, 5, kScrollInk);
        return p;
    }
    case 2091: return Picture(220, 2, kScrollEdge);
    case 2092: return followButton();
    case 2093: return minimiseButton();
    case 2094: return resizeButton(kWoodLight);
    case 2095: return resizeButton(kWood);
    case 2096: return minimisedJournal();
    default: return Picture();
    }
}

}  // namespace datagen
