#include "datagen/demo_mobiles.h"

#include "datagen/demo_paperdoll_art.h"
#include "datagen/demo_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datagen {

using namespace demomobiles;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The parts of the figure and what each worn animation draws of it.
enum class Part { Body, Tunic, Trousers, Hair, Cloak, Boots, Apron, Cap, Sword, Beard };

Part partOf(int body)
{
    switch (body) {
    case kTunicAnim: return Part::Tunic;
    case kTrousersAnim: return Part::Trousers;
    case kHairAnim: return Part::Hair;
    case kBeardAnim: return Part::Beard;
    case kCloakAnim: return Part::Cloak;
    case kBootsAnim: return Part::Boots;
    case demopaperdoll::kSwordAnim: return Part::Sword;
    default: return Part::Body;
    }
}

// A canvas in ground coordinates: x from the ground point's column, y up from it as negative rows.
struct Canvas {
    AnimFrameImage& image;
    int originX;  // picture column of x = 0
    int originY;  // picture row of y = 0
    void plot(int x, int y, int index) { image.set(originX + x, originY + y, index); }
    int at(int x, int y) const
    {
        int px = originX + x, py = originY + y;
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return -1;
        return image.at(px, py);
    }
};

// A frame box of w x h whose ground point lies at column w / 2 and `below` rows above its bottom
// edge (the box's centre y is -below).
Canvas makeCanvas(AnimFrameImage& image, int w, int h, int below)
{
    image = AnimFrameImage(w, h, static_cast<int16_t>(w / 2), static_cast<int16_t>(-below));
    return Canvas{image, w / 2, h - below};
}

// A thick segment from (x0, y0) to (x1, y1), `width` pixels across; shade(t) gives the index at
// fraction t along it.
template <class Shade>
void segment(Canvas& c, double x0, double y0, double x1, double y1, int width, Shade shade)
{
    int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)) - width / 2;
        int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        for (int k = 0; k < width; ++k) c.plot(x + k, y, shade(t, k));
    }
}

void ellipse(Canvas& c, int cx, int cy, int rx, int ry, int index, int shadeIndex)
{
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            long dx = x - cx, dy = y - cy;
            if (dx * dx * ry * ry + dy * dy * rx * rx <= static_cast<long>(rx) * rx * ry * ry)
                c.plot(x, y, dx > rx / 3 ? shadeIndex : index);
        }
}

int grey(double light) { return kGreyFirst + std::clamp(static_cast<int>(light * (kGreyLast - kGreyFirst + 1)), 0, kGreyLast - kGreyFirst); }

// ---- the human figure

struct Pose {
    int column = 0;          // 0 facing the viewer, 1 down-left, 2 left, 3 up-left, 4 away
    double legSwing = 0;     // stride, pixels at the foot
    double armSwing = 0;
    int bob = 0;             // pixels the whole figure rises
    bool mounted = false;
    bool war = false;
};

// A longsword held at the hand (hx, hy): its blade hangs down and outward (side -1 left, 1 right,
// or toward `face` when turned), or points up when the figure is at war; a leather grip and a dark
// cross guard at the hand.
void sword(Canvas& c, double hx, double hy, bool war, int side, int face)
{
    const double out = face != 0 ? face : side;
    const double bx = war ? out * 4 : out * 6, by = war ? -22 : 20;  // the blade's tip from the hand
    const double len = std::hypot(bx, by), ux = bx / len, uy = by / len;
    auto steel = [](double t, int k) { return grey(k == 0 ? 0.95 : 0.75 - 0.2 * t); };
    auto grip = [](double, int) { return kLeather; };
    auto guard = [](double, int) { return kLeatherDark; };
    segment(c, hx + ux * 2, hy + uy * 2, hx + bx, hy + by, 2, steel);
    segment(c, hx - ux * 4, hy - uy * 4, hx, hy, 2, grip);
    segment(c, hx + ux * 2 - uy * 3, hy + uy * 2 + ux * 3, hx + ux * 2 + uy * 3, hy + uy * 2 - ux * 3, 2, guard);
}

// The figure's part `part` in `pose`, drawn into c.
void drawFigure(Canvas& c, const Pose& p, Part part)
{
    const int col = p.column;
    const bool front = col == 0, back = col == 4, profile = col == 2, toward = col <= 1;
    const int tw = (front || back) ? 6 : profile ? 3 : 5;  // half the torso's width
    const int lift = p.bob;
    const int hipY = -28 - lift, shoulderY = -47 - lift;
    const int face = (front || back) ? 0 : -1;  // the side the figure turns to

    auto skin = [&](double, int k) { return k == 0 ? kSkinShade : kSkin; };
    auto cloth = [&](double t, int k) { return grey(0.35 + 0.4 * (1.0 - t) + 0.05 * k); };
    auto leather = [&](double, int k) { return k == 0 ? kLeatherDark : kLeather; };

    // The cloak hangs behind: whole from the back, at the edges from the front, at the back side
    // when turned.
    if (part == Part::Cloak) {
        for (int y = shoulderY - 1; y <= -12 - lift; ++y)
            for (int x = -tw - 3; x <= tw + 2; ++x) {
                bool show = back || (front && (x < -tw || x >= tw)) || (col == 1 && x >= tw - 1) ||
                            (profile && x >= 1) || (col == 3 && x >= -tw + 1);
                if (show) c.plot(x, y, grey(0.3 + 0.5 * (y - shoulderY) / 40.0));
            }
        return;
    }

    // Legs, far one first: hip, knee, ankle, toe.
    for (int i = 0; i < 2; ++i) {
        const double s = (i == 0 ? 1.0 : -1.0) * p.legSwing;
        double hx = (front || back) ? (i == 0 ? -3.5 : 2.5) : profile ? -0.5 : (i == 0 ? -2.5 : 1.5);
        double kx = hx, ky = -14 - lift, ax = hx, ay = -5 - lift, fx = hx + face * 2, fy = -1 - lift;
        if (p.mounted) {
            double out = (front || back) ? (i == 0 ? -5 : 5) : face * 7;
            kx = hx + out;
            ky = hipY + 4;
            ax = kx + ((front || back) ? out * 0.3 : 0);
            ay = ky + 10;
            fx = ax + face * 2;
            fy = ay + 2;
        } else if (profile) {
            kx += s * 0.5;
            ax += s;
            fx += s;
        } else {
            double raise = std::max(0.0, s) * ((front || back) ? 0.5 : 0.33);
            double sway = (front || back) ? 0 : s * 0.5;
            ky -= raise;
            ay -= raise;
            fy -= raise;
            kx += sway * 0.5;
            ax += sway;
            fx += sway;
        }
        const int w = profile ? 3 : 4;
        if (part == Part::Body) {
            segment(c, hx, hipY, kx, ky, w, skin);
            segment(c, kx, ky, ax, ay, w, skin);
            segment(c, ax, ay, fx, fy, w, skin);
        } else if (part == Part::Trousers) {
            segment(c, hx, hipY, kx, ky, w + 1, cloth);
            segment(c, kx, ky, ax, ay - 1, w + 1, cloth);
        } else if (part == Part::Boots) {
            // Grey leather (which a hue colours) with brown soles (which stay), as on the paperdoll.
            segment(c, ax, ay - 2, ax, ay, w + 1, cloth);
            segment(c, ax, ay, fx, fy, w + 1, leather);
        }
    }

    // The far arm (turned), the torso, the near arm. The sword is in the figure's right hand: the
    // arm on the left of the picture from the front, on the right from the back, the near one when
    // turned.
    auto arm = [&](double sx, double swing, bool swordHand) {
        double ex = sx + swing * 0.5, ey = shoulderY + 9;
        double hx = sx + swing, hy = shoulderY + 19;
        if (p.war) {
            hx = sx + face * 7 + (front ? (sx < 0 ? 3 : -3) : 0);
            hy = shoulderY + 8;
        }
        if (part == Part::Sword) {
            if (swordHand) sword(c, hx, hy, p.war, sx < 0 ? -1 : 1, face);
        } else if (part == Part::Body) {
            segment(c, sx, shoulderY, ex, ey, 3, skin);
            segment(c, ex, ey, hx, hy, 3, skin);
        } else if (part == Part::Tunic) {
            segment(c, sx, shoulderY, ex, ey, 4, cloth);
        }
    };
    const double swing = p.armSwing;
    if (!front && !back) arm(profile ? 1 : tw + 1, -swing, false);
    if (part == Part::Body || part == Part::Tunic) {
        for (int y = shoulderY - 1; y < hipY + (part == Part::Tunic ? 3 : 1); ++y)
            for (int x = -tw; x < tw; ++x) {
                if (part == Part::Body) c.plot(x, y, x >= tw - 2 ? kSkinShade : kSkin);
                else c.plot(x, y, grey(0.45 + 0.35 * (tw - std::abs(x + 0.5)) / tw));
            }
    }
    // The merchant's apron: a leather front from the chest to the knees, only its waist band from
    // behind.
    if (part == Part::Apron) {
        const int top = shoulderY + 6, bottom = -12 - lift;
        if (col == 3 || back) {
            for (int x = -tw; x < tw; ++x) c.plot(x, hipY - 2, kLeatherDark);
        } else {
            const int x0 = profile ? -tw - 1 : -tw, x1 = profile ? 0 : col == 1 ? tw - 1 : tw;
            for (int y = top; y <= bottom; ++y)
                for (int x = x0; x < x1; ++x)
                    c.plot(x, y, x == x0 || x == x1 - 1 || y == bottom || y == hipY - 2 ? kLeatherDark : kLeather);
        }
    }
    if (front || back) {
        arm(-tw - 2, swing, front);
        arm(tw + 1, -swing, back);
    } else {
        arm(profile ? -1 : -tw - 1, swing, true);
    }

    // Neck and head.
    const int headX = face, headY = shoulderY - 9;
    if (part == Part::Body) {
        for (int y = shoulderY - 4; y < shoulderY; ++y)
            for (int x = -1; x <= 1; ++x) c.plot(x + face, y, kSkin);
        ellipse(c, headX, headY, 5, 5, kSkin, kSkinShade);
        if (front) {
            c.plot(headX - 2, headY - 1, kEye);
            c.plot(headX + 2, headY - 1, kEye);
        } else if (col == 1) {
            c.plot(headX - 3, headY - 1, kEye);
            c.plot(headX, headY - 1, kEye);
        } else if (profile) {
            c.plot(headX - 3, headY - 1, kEye);
            c.plot(headX - 6, headY, kSkin);
        }
    } else if (part == Part::Cap) {
        // A flat leather cap over the crown, its brim a pixel wider.
        for (int y = headY - 7; y <= headY - 3; ++y)
            for (int x = headX - 6; x <= headX + 6; ++x) {
                long dx = x - headX, dy = y - headY;
                if (y == headY - 3 ? std::abs(dx) <= 6 : dx * dx + dy * dy <= 42) c.plot(x, y, y == headY - 3 ? kLeatherDark : kLeather);
            }
    } else if (part == Part::Hair) {
        for (int y = headY - 6; y <= headY + 3; ++y)
            for (int x = headX - 6; x <= headX + 6; ++x) {
                long dx = x - headX, dy = y - headY;
                if (dx * dx + dy * dy > 36) continue;
                bool show = y <= headY - 3 || back || (col == 3 && y <= headY + 1) ||
                            (!toward && !back && x >= headX) || (profile && x >= headX + 1);
                if (show) c.plot(x, y, grey(0.25 + 0.3 * (headY + 6 - y) / 10.0));
            }
    } else if (part == Part::Beard && !back) {
        // Chin and jaw below the mouth, on the side the face turns to.
        for (int y = headY + 2; y <= headY + 6; ++y)
            for (int x = headX - 4; x <= headX + 4; ++x) {
                long dx = x - headX, dy = y - (headY + 1);
                if (dx * dx + dy * dy > 25 || (profile && x > headX + 1)) continue;
                c.plot(x, y, grey(0.3));
            }
    }
}

// Falling: the standing figure turned by `turn` (0 to 1 of a quarter turn) about the feet, toward
// the right (side 1) or the left (-1).
void drawFallen(Canvas& c, Part part, int column, double turn, int side)
{
    AnimFrameImage standing;
    Canvas s = makeCanvas(standing, 40, 70, 0);
    drawFigure(s, Pose{column}, part);
    const double a = turn * kPi / 2 * side;
    for (int y = -70; y <= 0; ++y)
        for (int x = -40; x <= 40; ++x) {
            // Turn the output point back onto the standing figure (heights upward).
            double h = -y;
            double ux = x * std::cos(a) - h * std::sin(a);
            double uh = x * std::sin(a) + h * std::cos(a);
            int v = s.at(static_cast<int>(std::lround(ux)), -static_cast<int>(std::lround(uh)));
            if (v >= 0) c.plot(x, y, v);
        }
}

AnimFrameImage partFrame(Part part, int action, int column, int frame)
{
    AnimFrameImage image;
    if (action == 21 || action == 22) {
        Canvas c = makeCanvas(image, 84, 70, 0);
        drawFallen(c, part, column, std::min(1.0, frame / 5.0), action == 21 ? 1 : -1);
        return image;
    }
    Canvas c = makeCanvas(image, 40, 70, 0);
    Pose p;
    p.column = column;
    const double phase = 2 * kPi * frame / 10.0;
    switch (action) {
    case 0:
    case 1:
    case 15:
        p.legSwing = 5 * std::sin(phase);
        p.armSwing = action == 15 ? 0 : 3 * std::sin(phase);
        p.war = action == 15;
        break;
    case 2:
    case 3:
        p.legSwing = 8 * std::sin(phase);
        p.armSwing = 5 * std::sin(phase);
        p.bob = frame % 5 == 2 ? 2 : frame % 5 == 1 || frame % 5 == 3 ? 1 : 0;
        break;
    case 5: p.bob = frame % 5 == 2 ? 1 : 0; break;  // idle: a shrug
    case 6: p.armSwing = 2 * std::sin(phase); break;  // idle: a look around
    case 7: p.war = true; break;
    case 23:
    case 24:
    case 25:
        p.mounted = true;
        p.bob = action == 25 ? 0 : (frame % 2);
        break;
    default: break;
    }
    drawFigure(c, p, part);
    if (p.mounted) image.centreY = static_cast<int16_t>(kRiderRaise);
    return image;
}

AnimFrameImage humanFrame(int body, int action, int column, int frame)
{
    return partFrame(partOf(body), action, column, frame);
}

// The merchant: the figure's parts drawn over each other in one picture, as worn items would be.
AnimFrameImage vendorFrame(int action, int column, int frame)
{
    AnimFrameImage image = partFrame(Part::Body, action, column, frame);
    for (Part part : {Part::Trousers, Part::Boots, Part::Tunic, Part::Apron, Part::Hair, Part::Cap}) {
        const AnimFrameImage over = partFrame(part, action, column, frame);
        for (int y = 0; y < image.height && y < over.height; ++y)
            for (int x = 0; x < image.width && x < over.width; ++x)
                if (int v = over.at(x, y); v >= 0) image.set(x, y, v);
    }
    return image;
}

// ---- the horse

AnimFrameImage horseFrame(int action, int column, int frame)
{
    AnimFrameImage image;
    if (action == 8 || action == 12) {
        // Dying: the horse sinks and lies on its side.
        Canvas c = makeCanvas(image, 72, 60, 3);
        double t = std::min(1.0, frame / 5.0);
        int drop = static_cast<int>(std::lround(18 * t));
        int side = action == 8 ? 1 : -1;
        ellipse(c, side * static_cast<int>(6 * t), -30 + drop, 18, static_cast<int>(8 + 3 * t), kCoat, kCoatShade);
        segment(c, -14, -34 + drop, -22, -42 + drop + static_cast<int>(14 * t), 5, [](double, int) { return kMane; });
        for (int i = 0; i < 4; ++i) {
            double x = -12 + i * 8;
            segment(c, x, -24 + drop, x + side * 14 * t, 2 - 4 * t, 3, [](double, int) { return kCoatShade; });
        }
        return image;
    }
    Canvas c = makeCanvas(image, 64, 56, 3);
    const bool front = column == 0, back = column == 4, profile = column == 2;
    double stride = action == 0 ? 3 * std::sin(2 * kPi * frame / 5.0) : action == 1 ? 5 * std::sin(2 * kPi * frame / 5.0) : 0;
    auto coat = [](double, int) { return kCoat; };
    auto shade = [](double, int) { return kCoatShade; };
    auto leg = [&](double x, double swing, bool far) {
        segment(c, x, -24, x + swing, -1, far ? 2 : 3, far ? shade : coat);
        segment(c, x + swing, -1, x + swing, 2, far ? 2 : 3, [](double, int) { return kHoof; });
    };
    if (profile) {
        leg(-9, -stride, true);
        leg(12, stride, true);
        ellipse(c, 0, -30, 17, 8, kCoat, kCoatShade);
        leg(-12, stride, false);
        leg(9, -stride, false);
        segment(c, -14, -34, -20, -44, 5, coat);
        segment(c, -13, -38, -19, -47, 2, [](double, int) { return kMane; });
        ellipse(c, -23, -44, 5, 3, kCoat, kCoatShade);
        segment(c, 17, -34, 21, -20, 3, [](double, int) { return kMane; });
    } else if (front || back) {
        if (back) ellipse(c, 0, -42, 4, 4, kCoatShade, kCoatShade);
        leg(-5, 0, false);
        leg(4, 0, false);
        ellipse(c, 0, -30, 8, 9, kCoat, kCoatShade);
        if (front) {
            segment(c, 0, -36, 0, -42, 6, coat);
            ellipse(c, 0, -46, 4, 6, kCoat, kCoatShade);
            c.plot(-2, -48, kEye);
            c.plot(2, -48, kEye);
        } else {
            segment(c, 0, -32, 0, -16, 3, [](double, int) { return kMane; });
        }
        leg(-2, stride * 0.5, false);
        leg(2, -stride * 0.5, false);
    } else {
        const bool toward = column == 1;
        if (!toward) {
            segment(c, -8, -34, -12, -44, 5, shade);
            ellipse(c, -14, -46, 4, 3, kCoatShade, kCoatShade);
        }
        leg(-8, -stride * 0.7, true);
        leg(9, stride * 0.7, true);
        ellipse(c, 0, -30, 13, 8, kCoat, kCoatShade);
        leg(-10, stride * 0.7, false);
        leg(7, -stride * 0.7, false);
        if (toward) {
            segment(c, -9, -33, -14, -42, 5, coat);
            ellipse(c, -15, -44, 4, 4, kCoat, kCoatShade);
            c.plot(-16, -45, kEye);
        } else {
            segment(c, 11, -32, 14, -20, 3, [](double, int) { return kMane; });
        }
    }
    return image;
}

// ---- the dog

// The dog: the horse's outline at a little over half its size, in the dog's fur; it has the horse's
// actions, and its idle actions are the stand.
AnimFrameImage dogFrame(int action, int column, int frame)
{
    const int drawn = action == 9 || action == 10 ? 2 : action;
    const AnimFrameImage big = horseFrame(drawn, column, drawn == 2 ? 0 : frame);
    constexpr int kNum = 5, kDen = 9;
    AnimFrameImage image(big.width * kNum / kDen, big.height * kNum / kDen,
                         static_cast<int16_t>(big.centreX * kNum / kDen), static_cast<int16_t>(big.centreY * kNum / kDen));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int v = big.at(x * kDen / kNum, y * kDen / kNum);
            if (v < 0) continue;
            image.set(x, y, v == kCoat ? kFur : v == kCoatShade || v == kMane ? kFurShade : v);
        }
    return image;
}

// ---- the chairs

void chairInto(Picture& p, bool backOnRight)
{
    const uint16_t wood = rgb555(17, 10, 5), dark = rgb555(11, 6, 3), light = rgb555(21, 14, 8);
    // The seat: a small diamond around (22, 36), its legs below, the back above one upper edge.
    for (int y = 30; y <= 42; ++y) {
        int half = 12 - std::abs(y - 36) * 2;
        for (int x = 22 - half; x <= 22 + half; ++x) p.set(x, y, y < 36 ? light : wood);
    }
    for (int x : {10, 20, 24, 34})
        for (int y = 37; y < 52; ++y)
            if ((x == 10 || x == 34) ? y < 47 : true) p.set(x, y, dark);
    for (int i = 0; i <= 12; ++i) {
        int x = backOnRight ? 22 + i : 22 - i;
        int y = 30 + i / 2;
        for (int h = 0; h < 22; ++h) p.set(x, y - h, h == 21 || i == 0 || i == 12 ? dark : wood);
    }
}

}  // namespace

std::array<uint16_t, 256> demoAnimPalette()
{
    std::array<uint16_t, 256> pal{};
    for (size_t i = 0; i < pal.size(); ++i) pal[i] = rgb555(31, 0, 31);  // unused entries stand out
    pal[kSkin] = rgb555(26, 19, 15);
    pal[kSkinShade] = rgb555(21, 14, 11);
    pal[kEye] = rgb555(4, 3, 6);
    for (int g = kGreyFirst; g <= kGreyLast; ++g) {
        int level = 6 + (g - kGreyFirst) * 3;
        pal[static_cast<size_t>(g)] = rgb555(level, level, level);
    }
    pal[kLeather] = rgb555(15, 9, 5);
    pal[kLeatherDark] = rgb555(10, 6, 3);
    pal[kCoat] = rgb555(19, 12, 6);
    pal[kCoatShade] = rgb555(14, 8, 4);
    pal[kMane] = rgb555(7, 4, 2);
    pal[kHoof] = rgb555(5, 5, 6);
    pal[kFur] = rgb555(22, 19, 14);
    pal[kFurShade] = rgb555(15, 12, 8);
    return pal;
}

std::vector<DemoAction> demoActions(int body)
{
    // Walk, run, stand, the two idle actions a standing mobile plays now and then, the two deaths.
    if (body == kHorseBody || body == kDogBody) return {{0, 5}, {1, 5}, {2, 1}, {8, 6}, {9, 5}, {10, 3}, {12, 6}};
    // Walk and run (also armed), stand, the two idle actions, war, dying, riding.
    return {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 1}, {5, 5}, {6, 5}, {7, 1},
            {15, 10}, {21, 6}, {22, 6}, {23, 5}, {24, 5}, {25, 1}};
}

AnimFrameImage demoAnimFrame(int body, int action, int column, int frame)
{
    if (body == kHorseBody) return horseFrame(action, column, frame);
    if (body == kDogBody) return dogFrame(action, column, frame);
    if (body == kVendorBody) return vendorFrame(action, column, frame);
    return humanFrame(body, action, column, frame);
}

std::vector<Item> demoAnimItems()
{
    std::vector<Item> items;
    for (int body : {kHorseBody, kDogBody, kHumanBody, kFemaleBody, kVendorBody, kTunicAnim, kTrousersAnim, kHairAnim,
                     kBeardAnim, kCloakAnim, kBootsAnim, demopaperdoll::kSwordAnim}) {
        for (const DemoAction& a : demoActions(body)) {
            for (int column = 0; column < 5; ++column) {
                AnimGroupImage g;
                g.palette = demoAnimPalette();
                for (int f = 0; f < a.frames; ++f) g.frames.emplace_back(demoAnimFrame(body, a.action, column, f));
                items.push_back(Item{animItemNumber(body, a.action, column), encodeAnimGroup(g), 0});
            }
        }
    }
    return items;
}

void addDemoMobileTiles(std::map<int, ItemTileEntry>& items)
{
    auto worn = [&](uint16_t id, int layer, int anim, uint32_t flags, const std::string& name) {
        ItemTileEntry e;
        e.flags = flags | 0x400000 | 0x4000;  // wearable, "a"
        e.quality = static_cast<uint8_t>(layer);
        e.animation = static_cast<uint16_t>(anim);
        e.weight = 2;
        e.amount = 1;
        e.name = name;
        items[id] = e;
    };
    worn(kTunic, kTunicLayer, kTunicAnim, 0, "tunic");
    worn(kTrousers, kTrousersLayer, kTrousersAnim, 0, "pair of trousers");
    for (uint16_t style : kHairStyles) worn(style, kHairLayer, kHairAnim, 0, "hair");
    for (uint16_t style : kFacialHairStyles) worn(style, kFacialHairLayer, kBeardAnim, 0, "facial hair");
    worn(kCloak, kCloakLayer, kCloakAnim, 0, "cloak");
    worn(kBoots, kBootsLayer, kBootsAnim, 0x40000, "pair of boots");  // only their grey parts take a hue
    worn(kHorseMount, kMountLayer, kHorseBody, 0, "horse");
    for (uint16_t chair : {kChairFacing2, kChairFacing4}) {
        ItemTileEntry e;
        e.flags = 0x4000;
        e.height = 3;
        e.weight = 20;
        e.amount = 1;
        e.name = "chair";
        items[chair] = e;
    }
}

Picture demoChairPicture(int graphic)
{
    Picture p(44, 54);
    chairInto(p, graphic == kChairFacing4);
    return p;
}

std::vector<Item> demoMobileArt()
{
    std::vector<Item> art;
    for (uint16_t chair : {kChairFacing2, kChairFacing4})
        art.push_back(Item{0x4000 + chair, encodeStaticArt(demoChairPicture(chair)), 0});
    return art;
}

std::string demoMobilesScript()
{
    namespace w = demoworld;
    std::string s = "# The villagers: standing, walking and running in place, riding, sitting.\n";
    char line[160];
    auto add = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        s += line;
    };
    auto at = [](int d, int base) { return base + d; };
    auto dress = [&](unsigned serial, int tunicHue, int trousersHue, int hairHue, bool cloak) {
        add("equip 0x%08X 0x%04X 0x%08X %d hue=%d\n", 0x40000300u + serial * 8, kTunic, serial, kTunicLayer, tunicHue);
        add("equip 0x%08X 0x%04X 0x%08X %d hue=%d\n", 0x40000301u + serial * 8, kTrousers, serial, kTrousersLayer, trousersHue);
        add("equip 0x%08X 0x%04X 0x%08X %d hue=%d\n", 0x40000302u + serial * 8, kHair, serial, kHairLayer, hairHue);
        add("equip 0x%08X 0x%04X 0x%08X %d hue=%d\n", 0x40000303u + serial * 8, kBoots, serial, kBootsLayer, 0);
        if (cloak) add("equip 0x%08X 0x%04X 0x%08X %d hue=%d\n", 0x40000304u + serial * 8, kCloak, serial, kCloakLayer, 38);
    };
    auto mobile = [&](unsigned serial, int dx, int dy, int dir, int body = kHumanBody) {
        add("mobile 0x%08X %d %d %d 0 dir=%d\n", serial, body, at(dx, w::kCentreX), at(dy, w::kCentreY), dir);
    };
    // Standing: one facing the viewer, one in a cloak facing away.
    mobile(0x201, -2, -1, 3);
    dress(0x201, 33, 88, 1102, false);
    mobile(0x202, -3, 0, 7);
    dress(0x202, 140, 700, 46, true);
    // Walking and running in place: explicit animations that repeat without end.
    mobile(0x203, 1, -2, 2);
    dress(0x203, 6, 401, 1133, false);
    add("animate 0x%08X 0 10 delay=1 repeat=0\n", 0x203u);
    mobile(0x204, -5, 2, 6);
    dress(0x204, 1150, 88, 1102, true);
    add("animate 0x%08X 2 10 delay=0 repeat=0\n", 0x204u);
    // A rider on a horse, and a horse standing.
    mobile(0x205, 3, -2, 4);
    dress(0x205, 90, 350, 46, false);
    add("equip 0x%08X 0x%04X 0x%08X %d\n", 0x40000400u, kHorseMount, 0x205u, kMountLayer);
    mobile(0x206, 5, 2, 5, kHorseBody);
    // Two chairs and their sitters.
    add("item 0x%08X 0x%04X %d %d 0\n", 0x40000410u, kChairFacing4, at(-4, w::kCentreX), at(1, w::kCentreY));
    mobile(0x207, -4, 1, 4);
    dress(0x207, 1172, 88, 1102, false);
    add("item 0x%08X 0x%04X %d %d 0\n", 0x40000411u, kChairFacing2, at(-1, w::kCentreX), at(-4, w::kCentreY));
    mobile(0x208, -1, -4, 2);
    dress(0x208, 23, 350, 46, true);
    return s;
}

}  // namespace datagen
