// Picking: which draw item lies under a point of the game view (the mouse's cursor and clicks), and
// which land tile.
#include "world/model/drawitem.h"

#include "config/config.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/drawmanager.h"
#include "world/model/landtile.h"
#include "world/model/mobdraw.h"
#include "world/model/objects.h"
#include "world/model/transcircle.h"

#include <cstdlib>

namespace {

// The land diamond inside 44 x 44 bounds, at (u, v) from their top-left corner.
bool inDiamond(int32_t u, int32_t v) { return 20 < u + v && u + v < 66 && 20 < v - u + 43 && v - u + 43 < 66; }

bool artHit(const CObj& o, int32_t u, int32_t v)
{
    if (o.graphic == 1 || (o.graphic >= 8600 && o.graphic <= 8610)) return false;
    const int art = o.ShownArt();
    const ArtItem* item = art >= 0 ? SkipDrawHandler::GetArt(art) : nullptr;
    if (!item || item->isLand()) return inDiamond(u, v);
    if (SkipDrawHandler::GetPixel(item, u, v)) return true;
    return o.IsPile() && SkipDrawHandler::GetPixel(item, u - 5, v - 5);
}

bool hit(CDrawItem* p, int32_t wx, int32_t wy, bool objectsOnly)
{
    const int32_t u = wx - p->left, v = wy - p->top;
    if (p->IsLand()) {
        if (objectsOnly || (DrawManager::undergroundClip && p->locZ > DrawManager::clipHeight)) return false;
        // A sloped tile is drawn as two triangles between its raised corners, not as the diamond.
        if (p->IsStretchedLand()) return static_cast<const CStretchedLandTile*>(p)->Covers(wx, wy);
        return inDiamond(u, v);
    }
    if (!p->IsObject()) return false;
    const CObj& o = *static_cast<CObj*>(p);
    if (config().UseCircleTrans && TransCircle::instance().Covers(o)) return false;
    if (o.IsCorpse()) return CorpseHitTest(static_cast<const CCorpse&>(o), wx, wy);
    if (o.IsMobile()) return MobileHitTest(static_cast<const CMobile&>(o), wx, wy);
    return artHit(o, u, v);
}

template <class Visit>
void cellsTopmostFirst(Visit visit)
{
    std::span<const int16_t> order = DrawMapThingie::cellOrder();
    for (size_t i = order.size(); i-- > 0;) {
        int dx = order[i] & 63, dy = order[i] >> 6;
        CDrawItem* p = DrawMapThingie::table[(DrawMapThingie::baseY + dy) & 63][(DrawMapThingie::baseX + dx) & 63];
        while (p && p->nextDraw) p = p->nextDraw;
        for (; p; p = p->prevDraw)
            if (visit(p)) return;
    }
}

bool holds(const CDrawItem* p, int32_t wx, int32_t wy)
{
    return p->left <= wx && wx < p->right && p->top <= wy && wy < p->bottom;
}

}  // namespace

CDrawItem* DrawMapThingie::GetItemAtScreenLoc(int x, int y, bool objectsOnly)
{
    const int32_t wx = x + DrawManager::scrollX, wy = y + DrawManager::scrollY;
    CDrawItem* found = nullptr;
    cellsTopmostFirst([&](CDrawItem* p) {
        if (!holds(p, wx, wy) || p->IsHidden() || p->IsBigMobComponent() || p->IsEffect()) return false;
        if (!hit(p, wx, wy, objectsOnly)) return false;
        found = p;
        return true;
    });
    return found;
}

CDrawItem* DrawMapThingie::GetLandAtScreenLoc(int x, int y)
{
    const int32_t wx = x + DrawManager::scrollX, wy = y + DrawManager::scrollY;
    // The land tile drawn at the point, the topmost where tiles overlap: what a click there picks,
    // so the placement preview stands where the click will place it. On flat land that is the tile
    // whose bounds' centre is nearest; on a slope a tile's box is not where its shape is drawn.
    // Where no tile is drawn (a seam, the clipped ground of the underground view), the nearest.
    CDrawItem* drawn = nullptr;
    CDrawItem* found = nullptr;
    int32_t nearest = 9999;
    cellsTopmostFirst([&](CDrawItem* p) {
        if (!p->IsLand() || !holds(p, wx, wy)) return false;
        if (hit(p, wx, wy, false)) {
            drawn = p;
            return true;
        }
        int32_t d = std::abs((p->left + p->right) / 2 - wx) + std::abs((p->top + p->bottom) / 2 - wy);
        if (d < nearest) {
            nearest = d;
            found = p;
        }
        return false;
    });
    return drawn ? drawn : found;
}
