// Draw items and the draw list: CDrawItem, the base of everything drawn in the game view, the bands
// of tall sprites (CBigMobComponent) and DrawMapThingie, the 64 x 64 ring of sorted cell lists around
// the player with its cell order, insertion, removal, purge and recentring.
#pragma once

#include "base/memory.h"
#include "base/rect.h"

#include <cstdint>
#include <span>

class CContainerObj;

class CDrawItem : public ValidatedObject {
public:
    CDrawItem();
    CDrawItem(const CDrawItem&) = delete;
    CDrawItem& operator=(const CDrawItem&) = delete;

    // The virtual operations, in their slot order.
    virtual ~CDrawItem();
    virtual void Release();                  // give the item back to its owner (base: delete it)
    virtual void DrawClip(const Rect& clip);  // draw clipped to a rectangle in view coordinates
    virtual void CalcBounds();
    virtual void AddToDrawList();            // (re)insert and dirty the bounds; no removal needed first
    virtual void RemoveFromDrawList();       // unlink and dirty the bounds
    virtual bool IsObject() const { return false; }
    virtual bool IsLand() const { return false; }
    virtual bool IsStretchedLand() const { return false; }
    virtual bool IsMobile() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsDynamic() const { return true; }
    virtual bool IsContainer() const { return false; }
    virtual bool IsEffect() const { return false; }
    virtual bool IsBigMobComponent() const { return false; }
    virtual bool IsHidden() const { return !inList; }
    virtual uint32_t GetTileFlags() const { return 0; }
    virtual int GetTopZ() const { return locZ; }
    virtual int GetBottomZ() const { return locZ; }
    virtual int GetZToward(int direction) const;
    virtual void RemoveFromWorld() {}

    // While in a list: reports the bounds minus the view scroll as dirty.
    void Invalidate() const;
    // The bounds as a rectangle (world pixels).
    Rect bounds() const { return Rect{left, top, right, bottom}; }

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CDrawItem* nextDraw = nullptr;
    CDrawItem* prevDraw = nullptr;
    int32_t inList = 0;
    int16_t locX = 0;
    int16_t locY = 0;
    int16_t locZ = 0;
    int32_t columnKey = 0;
    int32_t diagonal = 0;
    int32_t priority = 0;

    // The link of a pool's free list while the item waits there (see pool.h).
    CDrawItem* poolNext = nullptr;

protected:
    // The sort key of the general insertion rule (base: z).
    virtual int32_t SortPriority() const { return locZ; }
    // The general insertion: the class's priority, the cell (x, y) or (x + k, y - k) for containers,
    // the walk with the land rule, then the bounds and the dirty report.
    void InsertByGeneralRule();
    // The base removal, with the head cell (cx, cy) and the text of the mismatch warning.
    void UnlinkFromCell(int cellX, int cellY, const char* mismatchWarning);
    // Reports the bounds minus the view scroll as dirty (whether listed or not).
    void DirtyBounds() const;
};

// One 44-pixel horizontal band of a corpse or mobile sprite that hangs below its owner's ground
// line; filed in the cell where it overlaps that cell's ground, so that it is painted after it.
class CBigMobComponent : public CDrawItem {
public:
    CBigMobComponent(int x, int y, int32_t bandTop, int32_t bandBottom, CContainerObj* owner);
    ~CBigMobComponent() override;

    void Release() override;
    void DrawClip(const Rect& clip) override;
    void CalcBounds() override {}
    bool IsBigMobComponent() const override { return true; }
    bool IsHidden() const override;

    // Raised while a band draws its owner, whose drawing then leaves the clip below the ground line.
    static bool drawingBand;

    int32_t bandTop = 0;
    int32_t bandBottom = 0;
    CContainerObj* owner = nullptr;
    CBigMobComponent* nextMobComp = nullptr;  // toward the older bands
    CBigMobComponent* prevMobComp = nullptr;  // toward the chain head
};

// The ring of cell lists around the player.
class DrawMapThingie {
public:
    static constexpr int kSize = 64;
    static constexpr int kCellOrderCapacity = 2048;
    static constexpr int kCellOrderCells = 1977;

    // Cell heads, indexed [y & 63][x & 63] by absolute map coordinates.
    static CDrawItem* table[kSize][kSize];
    static int baseX;  // the window's top-left corner modulo 64
    static int baseY;
    static int lastX;  // the last window corner (absolute), -128 after a clear
    static int lastY;
    // Counts every land item that left a cell (unlinked, purged, or the ring cleared): while it
    // stays, every land item the ring held is still there (MapManager::RefreshArea).
    static uint64_t landDepartures;

    // The cell order: window offsets dy * 64 + dx, painted first to last.
    static void BuildCellOrder();
    static std::span<const int16_t> cellOrder();

    static void Clear();
    // Unlinks (without dirtying) and releases every dynamic or land item of cell (x & 63, y & 63);
    // the player is put back. Statics and preview objects stay.
    static void PurgeCell(int x, int y);
    static void PurgeAll();
    // Moves the window so that its corner is (centreX - 32, centreY - 32) and purges the cells that
    // left it.
    static void Recentre(int centreX, int centreY);
    // The tail (last painted) item of cell (x & 63, y & 63), or null.
    static CDrawItem* GetLastInCell(int x, int y);

    // Picking (picking.cpp). The item drawn on top at view point (x, y): the cells are searched in
    // the reverse of the paint order, each from its tail; land (unless objectsOnly) is hit inside its
    // diamond, a corpse or mobile where its frames have a pixel, any other object where its art has
    // one. Null when nothing is hit.
    static CDrawItem* GetItemAtScreenLoc(int x, int y, bool objectsOnly);
    // The land item drawn at view point (x, y) (the topmost, as a click's pick finds it), else the
    // one whose bounds hold the point with its bounds' centre nearest (Manhattan distance below
    // 9999; the first found wins a tie), or null. On flat land the two agree.
    static CDrawItem* GetLandAtScreenLoc(int x, int y);

    // Walks cell (x & 63, y & 63) from its head, inserting `item` after the last item that does not
    // sort after it (with landRule: equal priorities put land before the others).
    static void InsertSorted(CDrawItem* item, int cellX, int cellY, bool landRule);
};
