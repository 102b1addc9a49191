// Script lines and screen points for driving the whole client in the demo world: clicks, double
// clicks and drags at screen points; the point where the client's own picking finds an object or a
// land tile; the lines that open the player's backpack from its paperdoll, and a point on a thing
// inside it. The in-game windows' fixture (window_fixture.h) and the served world's tests use them.
#pragma once

#include "datagen/demo_paperdoll_art.h"
#include "gfx/gump_art.h"
#include "gfx/skip_draw_handler.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "window/surfaces.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {

// Script lines. Times are milliseconds into the loop.
inline std::string at(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
inline std::string moveTo(int t, int x, int y) { return std::to_string(t) + " move" + at(x, y); }
// A press and release 50 ms apart.
inline std::string clickAt(int t, int x, int y)
{
    return moveTo(t, x, y) + std::to_string(t + 10) + " ldown" + at(x, y) + std::to_string(t + 60) + " lup" + at(x, y);
}
// Two clicks within the double-click time.
inline std::string doubleClickAt(int t, int x, int y) { return clickAt(t, x, y) + clickAt(t + 100, x, y); }
// A press at one point, moves in steps of at most 8 pixels to another, and the release there.
inline std::string dragFromTo(int t, int x0, int y0, int x1, int y1)
{
    std::string s = moveTo(t, x0, y0) + std::to_string(t + 10) + " ldown" + at(x0, y0);
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 8 + 1;
    for (int i = 1; i <= steps; ++i)
        s += moveTo(t + 10 + 30 * i, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    // Held still at the end for a few updates, so the last move is taken before the release.
    return s + std::to_string(t + 160 + 30 * steps) + " lup" + at(x1, y1);
}
inline std::string rightClickAt(int t, int x, int y)
{
    return moveTo(t, x, y) + std::to_string(t + 10) + " rdown" + at(x, y) + std::to_string(t + 60) + " rup" + at(x, y);
}
inline std::string screenshotAt(int t, const std::string& path) { return std::to_string(t) + " screenshot " + path + "\n"; }

// The screen point of a point of a window (its own coordinates).
inline void gumpPoint(const CGump* g, int gx, int gy, int& sx, int& sy)
{
    sx = gx;
    sy = gy;
    g->GumpToScreenCoords(sx, sy);
}

// A client point where the picking finds the object, well inside it: of the points that hit it, one
// whose square of neighbours that also hit is widest (up to 4 pixels each way, so that the next
// frame of an idle or walking action still covers it), and of those the one nearest the middle of
// its bounds. The middle itself can lie off the figure, on its shadow or beside a held weapon.
inline bool pointOn(const CObj* o, int& sx, int& sy)
{
    if (!o || o->right <= o->left || o->bottom <= o->top) return false;
    const int w = o->right - o->left, h = o->bottom - o->top;
    std::vector<uint8_t> hit(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            hit[static_cast<size_t>(y) * w + x] = CObjectManager::GetObjAtScreenLoc(o->left + x - DrawManager::scrollX,
                                                                                     o->top + y - DrawManager::scrollY) == o;
    auto hits = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && hit[static_cast<size_t>(y) * w + x]; };
    const int mx = w / 2, my = h / 2;
    int bestDepth = -1, bx = 0, by = 0;
    long bestDistance = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!hits(x, y)) continue;
            int depth = 0;
            for (bool whole = true; whole && depth < 4;) {
                const int r = depth + 1;
                for (int k = -r; k <= r && whole; ++k)
                    whole = hits(x + k, y - r) && hits(x + k, y + r) && hits(x - r, y + k) && hits(x + r, y + k);
                if (whole) ++depth;
            }
            const long d = static_cast<long>(x - mx) * (x - mx) + static_cast<long>(y - my) * (y - my);
            if (depth > bestDepth || (depth == bestDepth && d < bestDistance)) {
                bestDepth = depth, bestDistance = d, bx = x, by = y;
            }
        }
    if (bestDepth < 0) return false;
    int ox = 0, oy = 0;
    CGumpManager::GameViewOffset(ox, oy);
    sx = o->left + bx - DrawManager::scrollX + ox;
    sy = o->top + by - DrawManager::scrollY + oy;
    return true;
}

// A pixel of a static art item that is not transparent, the one nearest its middle.
inline bool opaquePixelNearMiddle(const ArtItem* a, int& px, int& py)
{
    long best = -1;
    for (int y = 0; a && y < a->height(); ++y)
        for (int x = 0; x < a->width(); ++x) {
            long d = static_cast<long>(2 * x - a->width()) * (2 * x - a->width()) +
                     static_cast<long>(2 * y - a->height()) * (2 * y - a->height());
            if (SkipDrawHandler::GetPixel(a, x, y) == 0 || (best >= 0 && d >= best)) continue;
            best = d;
            px = x;
            py = y;
        }
    return best >= 0;
}

// A screen point well inside the land tile (x, y), as the client's own picking finds it: the middle
// of the points that fall on it.
inline bool pointOnTile(int x, int y, int& sx, int& sy)
{
    long sumX = 0, sumY = 0, n = 0;
    const ScreenSurfaces& s = screenSurfaces();
    for (int py = 0; py < s.height; py += 4)
        for (int px = 0; px < s.width; px += 4) {
            int mx = 0, my = 0;
            if (MouseManager::GetTileUnderMouse(px, py, mx, my) && mx == x && my == y) {
                sumX += px;
                sumY += py;
                ++n;
            }
        }
    if (!n) return false;
    sx = static_cast<int>(sumX / n);
    sy = static_cast<int>(sumY / n);
    return true;
}

// The script lines that open the paperdoll (a double click on the player at `t`), the backpack on
// it (a double click on its backpack 700 ms later) and close the paperdoll again (a right click),
// so that it hides none of the world; where the backpack's window then stands. Empty when the
// player is not on the screen. What waits for the paperdoll before the click on it is the caller's.
inline std::string openBackpackLines(int t, int& packX, int& packY)
{
    int px = 0, py = 0;
    if (!pointOn(CObjectManager::player, px, py)) return {};
    namespace dp = datagen::demopaperdoll;
    const int dollX = screenSurfaces().width - GumpArtWidth(10);
    const int bagX = dollX + 8 + dp::kBackpackLeft + dp::kBackpackWidth / 2;
    const int bagY = 19 + dp::kBackpackTop + dp::kBackpackHeight / 2;
    packX = CGumpManager::cascadeX() + 16;
    packY = CGumpManager::cascadeY() + 16;
    return doubleClickAt(t, px, py) + doubleClickAt(t + 700, bagX, bagY) + rightClickAt(t + 1500, dollX + 20, 8);
}

// A point on the art of a thing inside the backpack's window standing at (packX, packY).
inline std::pair<int, int> pointInBackpack(int packX, int packY, uint32_t serial)
{
    const CDynamicObj* o = CObjectManager::FindObject(serial);
    int ax = 0, ay = 0;
    if (o) opaquePixelNearMiddle(SkipDrawHandler::GetArt(o->ShownArt()), ax, ay);
    return {packX + (o ? o->locX : 0) + ax, packY + (o ? o->locY : 0) + ay};
}

}  // namespace windowtest
