/*
 * Keeps the view's scroll and underground clip as static state, and turns repaint requests into
 * calls on the world hooks or on the draw items themselves. The two helpers that search by graphic
 * share one walk over the draw table; one only invalidates what it meets, while the other takes
 * the matches off their lists and files them again.
 */
#include "world/drawmanager.h"

#include "base/report.h"
#include "world/drawitem.h"
#include "world/landtile.h"
#include "world/objects.h"
#include "world/world_hooks.h"

#include <vector>

int32_t DrawManager::scrollX = 0;
int32_t DrawManager::scrollY = 0;
bool DrawManager::undergroundClip = false;
int32_t DrawManager::clipHeight = 127;

void DrawManager::startup()
{
    ZQReport::message("DrawManager::startup: begin.\n");
    undergroundClip = false;
}

void DrawManager::DirtyRect(const Rect& viewRect)
{
    if (worldHooks().dirtyRect) worldHooks().dirtyRect(viewRect);
}

void DrawManager::InvalidateAll()
{
    if (worldHooks().invalidateAll) worldHooks().invalidateAll();
}

namespace {

template <class Visit>
void forEachListed(Visit visit)
{
    // nextDraw is read after visit returns, so a visitor must leave the links of its item alone.
    for (auto& row : DrawMapThingie::table)
        for (CDrawItem* cell : row)
            for (CDrawItem* p = cell; p; p = p->nextDraw) visit(p);
}

int landGraphicOf(const CDrawItem* item)
{
    if (item->IsStretchedLand()) return static_cast<const CStretchedLandTile*>(item)->landGraphic;
    return static_cast<const CLandTile*>(item)->landGraphic;
}

}  // namespace

void DrawManager::InvalidateLandGraphic(int id)
{
    forEachListed([id](CDrawItem* p) {
        if (p->IsLand() && p->inList && (landGraphicOf(p) & 0x7FFF) == (id & 0x7FFF)) p->Invalidate();
    });
}

// The objects are gathered first and re-filed afterwards: re-filing one during the walk could put
// it further down the walk (visited twice) or move another out of its way.
void DrawManager::RefreshGraphic(int id)
{
    std::vector<CObj*> found;
    forEachListed([&](CDrawItem* p) {
        if (!p->IsObject() || p->IsMobile() || !p->inList) return;
        CObj* obj = static_cast<CObj*>(p);
        // Only the low 14 bits of id count: 0x4005 finds objects showing graphic 5.
        if (obj->DisplayedGraphic() == (id & 0x3FFF)) found.push_back(obj);
    });
    for (CObj* obj : found) {
        obj->RemoveFromDrawList();
        obj->AddToDrawList();
    }
}
