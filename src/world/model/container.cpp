// CContainerObj, CCorpse and CMapObj: containers and their contents, the sprite bounds and band
// shift of corpses and mobiles, their insertion into and removal from the draw list with the bands
// below their ground line, and the pins of map items.
#include "world/model/objects.h"

#include "base/report.h"
#include "world/model/geometry.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <vector>

namespace {
void deleteGump(CGump*& gump)
{
    CGump* g = gump;
    gump = nullptr;
    if (g && worldHooks().deleteGump) worldHooks().deleteGump(g);
}
}  // namespace

// ---- CContainerObj

uint64_t CContainerObj::contentsChanges = 0;

CContainerObj::CContainerObj(uint32_t serialValue, int graphicValue, int increment, bool listed)
    : CDynamicObj(serialValue, graphicValue, increment, listed)
{
    ContentsChanged();
}

CContainerObj::~CContainerObj()
{
    AnnounceGone();
    if (!detached) RemoveFromWorld();
    if (inList) CDrawItem::RemoveFromDrawList();
    ReleaseBands();
    deleteGump(contentsGump);
    ReleaseChildren();
}

CDynamicObj* CContainerObj::FirstHeld() const
{
    if (contents) return contents;
    if (!IsMobile()) return nullptr;
    for (CDynamicObj* item : static_cast<const CMobile*>(this)->layers)
        if (item) return item;
    return nullptr;
}

void CContainerObj::ReleaseChildren()
{
    // The path from this container down to the one whose first held object holds nothing: that
    // object is released (its own release has nothing left to release), then the walk goes on.
    std::vector<CContainerObj*> path{this};
    while (!path.empty()) {
        CContainerObj* at = path.back();
        // This container's own worn items are its destructor's (it is no mobile any more here).
        CDynamicObj* child = at == this ? contents : at->FirstHeld();
        if (!child) {
            path.pop_back();
            continue;
        }
        if (child->IsContainer() && static_cast<CContainerObj*>(child)->FirstHeld()) {
            path.push_back(static_cast<CContainerObj*>(child));
            continue;
        }
        child->Release();
        if ((at == this ? contents : at->FirstHeld()) != child) continue;
        // A release that left it linked would loop for ever.
        ZQReport::error("CContainerObj::ReleaseChildren: a released object stayed in the contents.\n");
        at->ContentsChanged();
        if (at->contents == child) at->contents = nullptr;
        else
            for (CDynamicObj*& slot : static_cast<CMobile*>(at)->layers)
                if (slot == child) slot = nullptr;
    }
}

void CContainerObj::ReleaseBands()
{
    while (CBigMobComponent* band = bigMobComponents) {
        band->Release();
        if (bigMobComponents == band) bigMobComponents = nullptr;
    }
}

void CContainerObj::GroundPoint(int32_t& sx, int32_t& gy) const
{
    WorldPixel g = worldPixel(locX, locY, locZ);
    sx = g.x + 1;
    gy = g.y + 20;
}

void CContainerObj::CalcSpriteBounds()
{
    int32_t sx = 0, gy = 0;
    GroundPoint(sx, gy);
    groundLine = worldPixel(locX, locY, locZ).y + 20;
    Rect r{sx, gy, sx, gy};
    if (worldHooks().spriteBounds && !worldHooks().spriteBounds(*this, sx, gy, r)) r = Rect{sx, gy, sx, gy};
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    int32_t reach = right - sx + 22;
    bandShift = reach > 44 ? reach / 44 : 0;
}

void CContainerObj::InsertSprite(int cellX, int cellY, bool withBands)
{
    ReleaseBands();  // bands of an earlier placement (a purge takes the owner without them)
    priority = SortPriority();
    diagonal = locX + locY;
    columnKey = locX - locY + mapWidth;
    inList = 1;
    CalcBounds();
    int cx = cellX + bandShift, cy = cellY - bandShift;
    DrawMapThingie::InsertSorted(this, cx, cy, false);
    if (!IsHidden()) DirtyBounds();
    if (!withBands) return;
    int g = 1;
    for (int32_t t = groundLine; t < bottom && g <= kMaxBands; t += 44, ++g) {
        auto* band = new CBigMobComponent(cx + g, cy + g, t, std::min(bottom, t + 44), this);
        DrawMapThingie::InsertSorted(band, cx + g, cy + g, true);
        band->inList = 1;
        band->Invalidate();
    }
}

void CContainerObj::RemoveSprite(int cellX, int cellY, const char* mismatchWarning)
{
    ReleaseBands();
    UnlinkFromCell(cellX + bandShift, cellY - bandShift, mismatchWarning);
}

// ---- CCorpse

CCorpse::CCorpse(uint32_t serialValue, int graphicValue) : CContainerObj(serialValue, graphicValue, 0, true)
{
    lightByte = 0;
}

CCorpse::~CCorpse()
{
    AnnounceGone();
    if (!detached) RemoveFromWorld();
    if (inList) RemoveFromDrawList();
}

void CCorpse::AddToDrawList()
{
    if (inList) RemoveFromDrawList();
    InsertSprite(locX, locY, true);
}

void CCorpse::RemoveFromDrawList()
{
    RemoveSprite(locX, locY,
                 "CCorpse::RemoveFromDrawList: code would have asserted because "
                 "'DrawMapThingie::table[locY][locX] == this' evaluates to 0. repairing the cell heads.\n");
}

bool CCorpse::SetEquipmentSerial(int layerIndex, uint32_t itemSerial)
{
    if (layerIndex < 0 || layerIndex >= kCorpseLayers) {
        ZQReport::warning("CCorpse::SetEquipmentSerial: layer %d has no slot on a corpse; ignored.\n", layerIndex);
        return false;
    }
    equipment[layerIndex] = itemSerial;
    return true;
}

// ---- CMapObj

CMapObj::CMapObj(uint32_t serialValue, int graphicValue, int increment, bool listed)
    : CDynamicObj(serialValue, graphicValue, increment, listed)
{
}

CMapObj::~CMapObj()
{
    AnnounceGone();
    if (!detached) RemoveFromWorld();
    deleteGump(mapGump);
    FreePins();
}

void CMapObj::FreePins()
{
    while (Pin* p = pins) {
        pins = p->next;
        delete p;
    }
    pinCount = 0;
}

// Positions count from 0 and are taken as unsigned 8-bit values. An insert at or past the end
// appends; a move or removal of a pin that does not exist changes nothing.
int CMapObj::EditPins(int operation, int index, int x, int y)
{
    int at = static_cast<uint8_t>(index);
    int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    Pin** link = &pins;
    switch (operation) {
    case 1:
        while (*link) link = &(*link)->next;
        *link = new Pin{px, py, nullptr};
        return ++pinCount;
    case 2:
        for (int i = 0; i < at && *link; ++i) link = &(*link)->next;
        *link = new Pin{px, py, *link};
        return ++pinCount;
    case 3:
        for (int i = 0; i < at && *link; ++i) link = &(*link)->next;
        if (!*link) return 0;
        (*link)->x = px;
        (*link)->y = py;
        return 1;
    case 4:
        for (int i = 0; i < at && *link; ++i) link = &(*link)->next;
        if (*link) {
            Pin* gone = *link;
            *link = gone->next;
            delete gone;
            --pinCount;
        }
        return pinCount;
    case 5:
        FreePins();
        return 0;
    default:
        return operation - 1;
    }
}
