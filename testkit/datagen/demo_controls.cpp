#include "datagen/demo_controls.h"

#include "datagen/text_stamp.h"
#include "datagen/tga_writer.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace datagen {

namespace {

constexpr int32_t kFirstCursor = 24659;
constexpr int32_t kLastCursor = 24697;
constexpr int kPeaceShift = 23;
constexpr uint16_t kMarker = rgb555(0, 31, 0);
constexpr double kPi = 3.14159265358979323846;

// The kind of a cursor art: 0-7 the directions, then the kinds 16-22 (the pointer has two arts).
int kindOf(int32_t art)
{
    int i = static_cast<int>(art - kFirstCursor);
    if (i >= kPeaceShift) i -= kPeaceShift;
    if (i < 8) return i;
    static const int kinds[] = {16, 17, 17, 18, 19, 20, 21, 22};
    return i < 16 ? kinds[i - 8] : 22 + (i - 15);  // 24675-24681 are spare arts without a kind
}

bool isPeace(int32_t art) { return art - kFirstCursor >= kPeaceShift; }

// Fills the inside of a shape (in coordinates relative to the centre (cx, cy)) with `fill` and its
// rim with `rim`.
template <class Inside>
void paintShape(Picture& p, double cx, double cy, uint16_t fill, uint16_t rim, Inside inside)
{
    for (int y = 1; y < p.height; ++y)
        for (int x = 1; x < p.width - 1; ++x) {
            if (!inside(x - cx, y - cy)) continue;
            bool edge = !inside(x - 1 - cx, y - cy) || !inside(x + 1 - cx, y - cy) || !inside(x - cx, y - 1 - cy) ||
                        !inside(x - cx, y + 1 - cy);
            p.set(x, y, edge ? rim : fill);
        }
}

// An arrow pointing up, its tip at (0, -11): a head and a shaft.
bool arrowUp(double x, double y)
{
    bool head = y >= -11 && y <= 0 && std::abs(x) <= (y + 11) * 0.7;
    bool shaft = y > 0 && y <= 10 && std::abs(x) <= 2.5;
    return head || shaft;
}

}  // namespace

CursorHotSpot demoCursorHotSpot(int32_t art)
{
    switch (kindOf(art)) {
    case 17: return {3, 3};  // the pointer's tip
    default: return {15, 15};
    }
}

Picture demoCursorPicture(int32_t art)
{
    if (art < kFirstCursor || art > kLastCursor) return Picture();
    using namespace democontrols;
    Picture p(kCursorSize, kCursorSize);
    const bool peace = isPeace(art);
    const uint16_t fill = peace ? rgb555(30, 24, 6) : rgb555(28, 6, 4);
    const uint16_t rim = peace ? rgb555(12, 8, 1) : rgb555(10, 1, 1);
    const int kind = kindOf(art);
    const double cx = 15, cy = 15;
    if (kind < 8) {
        double a = kind * kPi / 4;  // clockwise from straight up
        paintShape(p, cx, cy, fill, rim, [a](double x, double y) {
            // Turned back by the direction's angle, the point must lie in the upward arrow.
            double ux = x * std::cos(a) + y * std::sin(a);
            double uy = -x * std::sin(a) + y * std::cos(a);
            return arrowUp(ux, uy);
        });
    } else if (kind == 17) {
        paintShape(p, 3, 3, rgb555(31, 31, 31), rgb555(2, 2, 2), [](double x, double y) {
            bool head = x >= 0 && y >= 0 && y <= 16 && x <= y * 0.6;
            bool tail = y >= 10 && y <= 20 && x >= 3 + (y - 10) * 0.2 && x <= 6 + (y - 10) * 0.2;
            return head || tail;
        });
    } else if (kind == 19) {
        paintShape(p, cx, cy, fill, rim, [](double x, double y) {
            double r = std::sqrt(x * x + y * y);
            return (r >= 8 && r <= 11) || (std::abs(x) <= 1 && std::abs(y) <= 13) || (std::abs(y) <= 1 && std::abs(x) <= 13);
        });
    } else if (kind == 20) {
        paintShape(p, cx, cy, fill, rim, [](double x, double y) {
            return std::abs(y) <= 12 && std::abs(x) <= std::abs(y) * 0.8 + 1;
        });
    } else {
        int n = kind;
        paintShape(p, cx, cy, fill, rim, [n](double x, double y) { return std::abs(x) + std::abs(y) <= 6 + n % 6; });
    }
    CursorHotSpot hot = demoCursorHotSpot(art);
    p.set(hot.x, 0, kMarker);
    p.set(0, hot.y, kMarker);
    return p;
}

namespace {

// A nine-piece frame: corners of `corner` pixels, edges `corner` thick, a centre tile. The dark band
// ends `band` pixels in (by default 3 short of the corner's size); the rest is the centre's colour.
Picture framePiece(int k, int corner, uint16_t dark, uint16_t light, uint16_t centre, int band = -1)
{
    if (band < 0) band = corner - 3;
    const int column = k % 3, row = k / 3;
    const int w = column == 1 ? 24 : corner;
    const int h = row == 1 ? 24 : corner;
    Picture p(w, h, centre);
    if (k == 4) {
        for (int i = 0; i < w; ++i) p.set(i, (i * 7) % h, light);
        return p;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = corner;
            if (row == 0) d = std::min(d, y);
            if (row == 2) d = std::min(d, h - 1 - y);
            if (column == 0) d = std::min(d, x);
            if (column == 2) d = std::min(d, w - 1 - x);
            p.set(x, y, d < 2 ? light : (d < band ? dark : centre));
        }
    return p;
}

Picture pushButton(int w, int h, uint16_t face, uint16_t edge, bool pressed)
{
    Picture p(w, h, pressed ? edge : face);
    for (int x = 0; x < w; ++x) {
        p.set(x, 0, pressed ? face : rgb555(30, 30, 30));
        p.set(x, h - 1, rgb555(3, 3, 3));
    }
    for (int y = 0; y < h; ++y) {
        p.set(0, y, pressed ? face : rgb555(30, 30, 30));
        p.set(w - 1, y, rgb555(3, 3, 3));
    }
    return p;
}

constexpr uint16_t kLabelInk = rgb555(31, 31, 31);
constexpr uint16_t kLabelHalo = rgb555(2, 2, 2);

// A push button with its word on its face.
Picture wordButton(int w, int h, uint16_t face, uint16_t edge, bool pressed, const std::string& word)
{
    Picture p = pushButton(w, h, face, edge, pressed);
    labelButton(p, word, kLabelInk, kLabelHalo, pressed);
    return p;
}

// The symbol of the shard list's sort key k (0 time zone, 1 fullness, 2 ping), 12 x 12 from (x, y):
// a clock, a gauge of three rising bars and a lightning bolt. The list draws it beside the row that
// came first in that sort (arts 2360-2362), and the sort button carries it beside its word.
constexpr int kSortSymbolSize = 12;
void drawSortSymbol(Picture& p, int k, int x, int y)
{
    constexpr uint16_t kDark = rgb555(3, 3, 3), kFace = rgb555(31, 31, 28);
    if (k == 0) {
        p.fillEllipse(x + 6, y + 6, 5, 5, kDark);
        p.fillEllipse(x + 6, y + 6, 4, 4, kFace);
        p.fillRect(x + 6, y + 3, 1, 4, kDark);  // the hour hand, straight up
        p.fillRect(x + 6, y + 6, 3, 1, kDark);  // the minute hand, to the right
    } else if (k == 1) {
        for (int b = 0; b < 3; ++b) {
            const int h = 4 + 4 * b;
            p.fillRect(x + 4 * b, y + 12 - h, 4, h, kDark);
            p.fillRect(x + 4 * b + 1, y + 13 - h, 2, h - 2, b == 2 ? rgb555(28, 6, 4) : rgb555(6, 24, 6));
        }
    } else {
        static const char* const kBolt[kSortSymbolSize] = {
            "......XXXX..", ".....XYYX...", "....XYYX....", "...XYYX.....", "..XYYYXXXX..", ".XYYYYYYYX..",
            "..XXXXYYX...", "....XYYX....", "...XYYX.....", "..XYX.......", ".XYX........", ".XX.........",
        };
        for (int r = 0; r < kSortSymbolSize; ++r)
            for (int c = 0; c < kSortSymbolSize; ++c)
                if (kBolt[r][c] != '.') p.set(x + c, y + r, kBolt[r][c] == 'X' ? kDark : rgb555(31, 27, 4));
    }
}

Picture sortMarker(int k)
{
    Picture p(kSortSymbolSize, kSortSymbolSize);
    drawSortSymbol(p, k, 0, 0);
    return p;
}

// The front-end side buttons' words, by their first art (up; hovered and pressed follow).
const char* sideButtonWord(int32_t first)
{
    switch (first) {
    case 5507: return "Credits";
    case 5510: return "Intro";
    case 5513: return "Quit";
    case 5516: return "Web";
    case 5519: return "Account";
    case 5522: return "Join";
    case 5525: return "Help";
    default: return "";
    }
}

// A round button: opaque inside the circle only, so its hit test follows the circle.
Picture roundButton(int size, uint16_t face, uint16_t rim)
{
    Picture p(size, size);
    p.fillEllipse(size / 2, size / 2, size / 2 - 1, size / 2 - 1, rim);
    p.fillEllipse(size / 2, size / 2, size / 2 - 3, size / 2 - 3, face);
    return p;
}

constexpr uint16_t kBoxDark = rgb555(6, 5, 4);
constexpr uint16_t kBoxLight = rgb555(22, 20, 14);
constexpr uint16_t kBoxCentre = rgb555(3, 3, 3);
// The message boxes' and the options window's frame holds dark text on a light parchment.
constexpr uint16_t kBoxParchment = rgb555(25, 23, 17);

// The front-end screens' art: each side button a bar of its own colour (lighter while hovered,
// darker while pressed), the arrows and the list's buttons, the panel's frame and tile, the logo,
// the emblem, the check box and the password prompt.
Picture demoFrontEndPicture(int32_t id)
{
    if (id >= 5054 && id <= 5062) return framePiece(id - 5054, 16, rgb555(4, 6, 10), rgb555(16, 20, 28), rgb555(2, 3, 6));
    if (id >= 5507 && id <= 5527) {
        const int group = (id - 5507) / 3, look = (id - 5507) % 3;  // up, hover, down
        const uint16_t base = rgb555(6 + 3 * group, 20 - 2 * group, 8 + group);
        const uint16_t face = look == 1 ? rgb555(28, 28, 20) : base;
        // The buttons down the left edge stand at x 14: 40 pixels leave the screens' frames clear (the
        // profession screen's from x 80, the creation screen's panels from 82, the start-city map
        // from 57).
        return wordButton(id >= 5513 && id <= 5515 ? 80 : 40, 20, face, rgb555(3, 3, 3), look == 2,
                          sideButtonWord(5507 + group * 3));
    }
    // The character list's Delete (red) and New (green).
    if (id >= 5530 && id <= 5535) return wordButton(100, 24, id < 5533 ? rgb555(22, 6, 6) : rgb555(6, 22, 6),
                                                    rgb555(3, 3, 3), (id - 5530) % 3 == 2, id < 5533 ? "Delete" : "New");
    if (id >= 5537 && id <= 5542) {
        // The back arrow points left, the play arrow right.
        Picture p(22, 22);
        const bool right = id >= 5540;
        const uint16_t c = (id - 5537) % 3 == 1 ? rgb555(31, 31, 12) : rgb555(24, 18, 4);
        for (int y = 0; y < 22; ++y) {
            const int reach = 11 - std::abs(y - 11);
            for (int x = 0; x < 2 * reach; ++x) p.set(right ? x : 21 - x, y, c);
        }
        return p;
    }
    if (id >= 2363 && id <= 2371) {
        // The shard list's sort buttons after "Sort by:": time zone, fullness and ping (up,
        // pressed, hovered), 100 pixels of the 108 between their places.
        const int k = (id - 2363) / 3, look = (id - 2363) % 3;
        const char* const words[] = {"Time zone", "Fullness", "Ping"};
        Picture p = wordButton(100, 20, look == 2 ? rgb555(24, 22, 10) : rgb555(16, 14, 6), rgb555(3, 3, 1), look == 1,
                               words[k]);
        drawSortSymbol(p, k, 5 + (look == 1), 4 + (look == 1));
        return p;
    }
    if (id >= 2360 && id <= 2362) return sortMarker(id - 2360);
    switch (id) {
    case 5536: {
        Picture p(400, 40);
        p.fillRect(0, 8, 400, 24, rgb555(18, 14, 4));
        p.fillRect(4, 12, 392, 16, rgb555(28, 22, 8));
        return p;
    }
    // The frame of a profession button (a 70 x 62 icon at 9, 8; the buttons stand 79 pixels apart
    // from x 500, inside the profession screen's frame) and of its heading; the shard screen's
    // plate at (150, 390) under the pick button at (160, 400).
    case 1417: return pushButton(88, 79, rgb555(8, 8, 14), rgb555(2, 2, 4), false);
    case 5608:
    case 5609:
    case 5610: return pushButton(72, 16, id == 5609 ? rgb555(26, 24, 10) : rgb555(18, 16, 6), rgb555(3, 3, 1),
                                 id == 5610);  // the shard pick button
    case 1418: {
        Picture p(68, 60);
        p.fillEllipse(34, 30, 33, 29, rgb555(20, 4, 4));
        p.fillEllipse(34, 30, 20, 17, rgb555(30, 26, 10));
        return p;
    }
    case 210:
    case 211: {
        Picture p(16, 16, rgb555(24, 24, 24));
        p.fillRect(2, 2, 12, 12, rgb555(4, 4, 4));
        if (id == 211) p.fillRect(4, 4, 8, 8, rgb555(4, 28, 4));
        return p;
    }
    case 1140: {
        Picture p(340, 240, kBoxCentre);
        for (int x = 0; x < 340; ++x) p.set(x, 0, kBoxLight), p.set(x, 239, kBoxLight);
        for (int y = 0; y < 240; ++y) p.set(0, y, kBoxLight), p.set(339, y, kBoxLight);
        return p;
    }
    case 1141:
    case 1142:
    case 1143: return pushButton(200, 26, rgb555(2, 2, 2), id == 1141 ? rgb555(10, 10, 10) : rgb555(20, 20, 10), false);
    // The text query's and the password prompt's Cancel (red) and OK (green).
    case 1144:
    case 1145:
    case 1146: return wordButton(64, 22, rgb555(22, 6, 6), rgb555(5, 2, 2), id == 1145, "Cancel");
    case 1147:
    case 1148:
    case 1149: return wordButton(64, 22, rgb555(6, 20, 6), rgb555(2, 5, 2), id == 1148, "OK");
    default: return Picture();
    }
}

}  // namespace

std::vector<int32_t> demoControlGumpIds()
{
    std::vector<int32_t> ids;
    for (int k = 0; k <= 8; ++k) ids.push_back(2600 + k);
    for (int k = 0; k <= 8; ++k) ids.push_back(5100 + k);
    for (int32_t id : {1150, 1151, 1152, 1155, 5050, 5051, 2070, 2071, 2072, 2073, 2074, 2075, 2076}) ids.push_back(id);
    // The hue window, its shade thumb and OK button; the snow flake's art and the art snow needs.
    for (int32_t id : {2310, 2117, 2118, 2311, 2312, 2313, 6000, 6001}) ids.push_back(id);
    // The front-end screens: the log-in panel's frame, logo and emblem, the side buttons, the
    // character list's buttons and arrows, the check box and the password prompt (its OK and the
    // delete box's are the demo's button art 1153-1154).
    for (int k = 0; k <= 8; ++k) ids.push_back(5054 + k);
    for (int32_t id = 5507; id <= 5542; ++id)
        if (id < 5528 || id > 5529) ids.push_back(id);
    for (int32_t id = 1140; id <= 1149; ++id) ids.push_back(id);
    for (int32_t id : {1417, 1418, 210, 211, 5608, 5609, 5610}) ids.push_back(id);
    for (int32_t id = 2360; id <= 2371; ++id) ids.push_back(id);
    return ids;
}

Picture demoControlGumpPicture(int32_t id)
{
    // The waiting box's frame: 44-pixel corners, the size the box's layout counts on (its text starts
    // at 44, 44 and fills the box's inside, its button stands on the bottom edge), a 14-pixel band.
    if (id >= 2600 && id <= 2608) return framePiece(id - 2600, 44, kBoxDark, kBoxLight, kBoxParchment, 14);
    if (id >= 5100 && id <= 5108) return framePiece(id - 5100, 12, rgb555(10, 2, 2), rgb555(24, 8, 8), rgb555(4, 1, 1));
    switch (id) {
    // The waiting box's and the delete box's Cancel.
    case 1150: return wordButton(64, 22, rgb555(10, 10, 18), rgb555(5, 5, 9), false, "Cancel");
    case 1151: return wordButton(64, 22, rgb555(14, 14, 24), rgb555(5, 5, 9), false, "Cancel");
    case 1152: return wordButton(64, 22, rgb555(10, 10, 18), rgb555(5, 5, 9), true, "Cancel");
    case 1155: return pushButton(40, 20, rgb555(14, 14, 20), rgb555(10, 10, 14), true);
    case 5050: return roundButton(20, rgb555(20, 16, 4), rgb555(8, 6, 1));
    case 5051: return roundButton(20, rgb555(12, 9, 2), rgb555(8, 6, 1));
    case 2070: {
        Picture p(180, 110, rgb555(24, 22, 16));
        for (int x = 0; x < 180; ++x) p.set(x, 0, kBoxDark), p.set(x, 109, kBoxDark);
        for (int y = 0; y < 110; ++y) p.set(0, y, kBoxDark), p.set(179, y, kBoxDark);
        return p;
    }
    // The yes/no box's No (red) and Yes (green).
    case 2071: return wordButton(40, 20, rgb555(24, 6, 6), rgb555(14, 3, 3), false, "No");
    case 2072: return wordButton(40, 20, rgb555(24, 6, 6), rgb555(14, 3, 3), true, "No");
    case 2073: return wordButton(40, 20, rgb555(30, 10, 10), rgb555(14, 3, 3), false, "No");
    case 2074: return wordButton(40, 20, rgb555(6, 22, 6), rgb555(3, 12, 3), false, "Yes");
    case 2075: return wordButton(40, 20, rgb555(6, 22, 6), rgb555(3, 12, 3), true, "Yes");
    case 2076: return wordButton(40, 20, rgb555(10, 28, 10), rgb555(3, 12, 3), false, "Yes");
    case 2310: {
        // The hue window: a panel whose swatch area (34, 34)-(193, 113) the client paints over, a
        // track for the shade thumb below it and room for the preview at the right.
        Picture p(262, 170, rgb555(18, 15, 10));
        for (int x = 0; x < 262; ++x) p.set(x, 0, kBoxDark), p.set(x, 169, kBoxDark);
        for (int y = 0; y < 170; ++y) p.set(0, y, kBoxDark), p.set(261, y, kBoxDark);
        p.fillRect(30, 30, 168, 88, kBoxDark);
        p.fillRect(26, 148, 172, 4, rgb555(8, 6, 4));
        return p;
    }
    case 2117: return pushButton(10, 16, rgb555(20, 20, 24), rgb555(8, 8, 10), false);
    case 2118: return pushButton(10, 16, rgb555(26, 26, 30), rgb555(8, 8, 10), false);
    case 2311: return wordButton(40, 22, rgb555(6, 20, 6), rgb555(3, 10, 3), false, "OK");
    case 2312: return wordButton(40, 22, rgb555(6, 20, 6), rgb555(3, 10, 3), true, "OK");
    case 2313: return wordButton(40, 22, rgb555(10, 26, 10), rgb555(3, 10, 3), false, "OK");
    case 6000: {
        // A snow flake: a white cross on blue corners, the size of a particle.
        Picture p(3, 3, rgb555(26, 28, 31));
        p.set(1, 1, rgb555(31, 31, 31));
        return p;
    }
    case 6001: return Picture(3, 3, rgb555(31, 31, 31));
    default: return demoFrontEndPicture(id);
    }
}

void addDemoControlArt(std::vector<Item>& art, std::vector<Item>& gumps)
{
    for (int32_t id = kFirstCursor; id <= kLastCursor; ++id) art.push_back(Item{id, encodeStaticArt(demoCursorPicture(id)), 0});
    for (int32_t id : demoControlGumpIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoControlGumpPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

Picture demoTutorialPicture()
{
    using namespace democontrols;
    Picture p(kTutorialWidth, kTutorialHeight);
    for (int y = 0; y < kTutorialHeight; ++y)
        for (int x = 0; x < kTutorialWidth; ++x) {
            bool sky = y < 300;
            p.set(x, y, sky ? rgb555(4 + y / 30, 10 + y / 30, 24) : rgb555(4, 12 + (x / 40) % 3, 3));
        }
    p.fillEllipse(520, 90, 40, 40, rgb555(31, 28, 12));   // the sun
    p.fillRect(80, 220, 120, 80, rgb555(14, 9, 4));       // a house
    p.fillRect(120, 250, 30, 50, rgb555(6, 4, 2));        // its door
    p.fillRect(0, 0, kTutorialWidth, 2, 0);               // black keeps its place (it loads as 0x0421)
    return p;
}

bool writeDemoTutorial(const std::string& dir, std::string* error)
{
    std::filesystem::path folder = std::filesystem::path(dir) / "tutorial";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    TgaOptions options;
    options.runLength = true;
    options.idField = "demo tutorial";
    std::string path = (folder / "1gen.tga").string();
    if (writeFile(path, encodeTga(tgaFromPicture(demoTutorialPicture(), 24), options))) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

}  // namespace datagen
