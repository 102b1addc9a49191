#include "world/model/mapmanager.h"

#include "appstate/app.h"
#include "base/bytes.h"
#include "base/report.h"
#include "data/cdhdcache.h"
#include "world/model/animdata.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/landtile.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

int32_t MapManager::mapX = 0;
int32_t MapManager::mapY = 0;
int32_t MapManager::mapZ = 0;
int32_t MapManager::area = -1;
MapManager::AreaBounds MapManager::areaBounds;
int32_t MapManager::windowBlockX = MapManager::kNoWindow;
int32_t MapManager::windowBlockY = MapManager::kNoWindow;
int32_t MapManager::loadedBlocks[MapManager::kLoadedBlocks];

namespace {

constexpr int kMapFile = 0;
constexpr int kStaticsIndexFile = 1;
constexpr int kStaticsDataFile = 2;
constexpr int kMapBlockBytes = 196;
constexpr int kStaticRecordBytes = 7;
constexpr int kEastOutsideGraphic = 580;
constexpr int kOutsideGraphic = 0x8001;

int8_t g_corners[4];
// The side the statics window was loaded for: the torus (true) or the area east of it.
bool g_windowWrapped = true;

// The last place whose area got every land tile (the centre, its side, and the ring's count of land
// departures then): while the player stays there and no land left the ring, each tile is still
// there, and a refresh (a rejected step, a repeated position) does not look for missing ones.
struct WholeLand {
    bool whole = false;
    int32_t x = 0, y = 0;
    bool wrapped = true;
    uint64_t departures = 0;
};
WholeLand g_wholeLand;
int g_landPasses = 0;

bool insideMap(int x, int y) { return x >= 0 && x < mapWidth && y >= 0 && y < mapHeight; }

int wrapInto(int v, int size)
{
    v %= size;
    return v < 0 ? v + size : v;
}

void forgetLoadedBlocks()
{
    for (int32_t& b : MapManager::loadedBlocks) b = -1;
}

bool playerInWorld()
{
    const CPlayerMobile* p = CObjectManager::player;
    return p && !p->detached;
}

// A static object at tile (x, y, z) from one statics record.
void addStatic(const MapManager::StaticRecord& r, int blockTileX, int blockTileY)
{
    // A record's cell lies inside its block; anything else is a damaged record.
    if (r.x > 7 || r.y > 7) {
        ZQReport::error("MapManager::RefreshStatics: a static at cell %d,%d of block %d,%d lies outside it; skipped.\n",
                        r.x, r.y, blockTileX >> 3, blockTileY >> 3);
        return;
    }
    int graphic = r.id < 0x4000 ? r.id : 1;
    CObj* obj = NewStaticObj(graphic);
    if (!obj) return;
    const ItemTileData& t = itemTile(obj->graphic);
    if (t.flags & TileFlag::LightSource) obj->lightByte = t.quality;
    obj->hue = r.hue;
    obj->AddToWorld(blockTileX + r.x, blockTileY + r.y, r.z);
}

// The block column a window column stands for in the file (wrapped in the torus), or -1.
int fileBlockColumn(int column, bool wrapped)
{
    if (wrapped) return wrapInto(column, MapManager::kWrapBlocksX);
    return column >= 0 && column < MapManager::kBlocksX ? column : -1;
}
int fileBlockRow(int row, bool wrapped)
{
    if (wrapped) return wrapInto(row, MapManager::kBlocksY);
    return row >= 0 && row < MapManager::kBlocksY ? row : -1;
}

// True when block `number` of the file is one of the window's blocks.
bool windowHoldsBlock(int number, int bx, int by, bool wrapped)
{
    int column = number / MapManager::kBlocksY, row = number % MapManager::kBlocksY;
    bool columnIn = false, rowIn = false;
    for (int i = 0; i < MapManager::kWindowBlocks; ++i) {
        columnIn = columnIn || fileBlockColumn(bx + i, wrapped) == column;
        rowIn = rowIn || fileBlockRow(by + i, wrapped) == row;
    }
    return columnIn && rowIn;
}

bool isLoaded(int number)
{
    for (int32_t b : MapManager::loadedBlocks)
        if (b == number) return true;
    return false;
}

void recordLoaded(int number)
{
    for (int32_t& b : MapManager::loadedBlocks) {
        if (b == -1) {
            b = number;
            return;
        }
    }
    ZQReport::warning("MapManager::RefreshStatics: no free slot for block %d.\n", number);
}

// The land item of cell (x, y) itself (not another position aliasing the same ring cell).
bool hasLandAt(int x, int y)
{
    for (CDrawItem* p = DrawMapThingie::table[y & 63][x & 63]; p; p = p->nextDraw)
        if (p->IsLand() && p->locX == static_cast<int16_t>(x) && p->locY == static_cast<int16_t>(y)) return true;
    return false;
}

// True when any of the 16 cells x - 1 .. x + 2 by y - 1 .. y + 2 of the file has a z other than
// z0; `outside` is set when one of them lies outside the map (the cells are not wrapped).
bool neighbourhoodUneven(int fileX, int fileY, bool wrapped, int z0, bool& outside)
{
    outside = false;
    bool uneven = false;
    for (int b = fileY - 1; b <= fileY + 2; ++b) {
        for (int a = fileX - 1; a <= fileX + 2; ++a) {
            int cx = a, cy = b;
            if (wrapped) {
                cx = wrapInto(a, MapManager::kWrapWidth);
                cy = wrapInto(b, MapManager::kWrapHeight);
            } else if (!insideMap(a, b)) {
                outside = true;
                return false;
            }
            uint16_t tile = 0;
            int8_t z = 0;
            MapManager::ReadMapCell(cx, cy, tile, z);
            if (z != z0) uneven = true;
        }
    }
    return uneven;
}

CDrawItem* makeTile(int x, int y, int graphic, const int8_t c[4], int fileX, int fileY, bool wrapped)
{
    int t = graphic & 0x7FFF;
    bool textured = landTile(t).texture != 0;
    bool stretched = false;
    if (textured) {
        if (c[0] != c[1] || c[0] != c[2] || c[0] != c[3]) {
            stretched = true;
        } else {
            bool outside = false;
            bool uneven = neighbourhoodUneven(fileX, fileY, wrapped, c[0], outside);
            stretched = !outside && uneven;
        }
    }
    CDrawItem* item = nullptr;
    if (stretched) item = NewStretchedLandTile(t, x, y, (c[0] + c[1] + c[2] + c[3]) >> 2, c);
    else item = NewLandTile(t, x, y, c[0]);
    if (item) item->AddToDrawList();
    return item;
}

}  // namespace

void MapManager::startup()
{
    ZQReport::debug("MapManager::startup: begin.\n");
    mapX = mapY = mapZ = 0;
    windowBlockX = windowBlockY = kNoWindow;
    forgetLoadedBlocks();
    area = -1;
}

void MapManager::Reset()
{
    windowBlockX = windowBlockY = kNoWindow;
    area = -1;
    forgetLoadedBlocks();
    DrawMapThingie::PurgeAll();
}

void MapManager::SetPosition(int x, int y, int z, int areaValue)
{
    DrawManager::InvalidateAll();
    if (x != -1) {
        mapX = x;
        mapY = y;
        mapZ = z;
    }
    if (areaValue != area) area = areaValue;
    if (x == -1 || !playerInWorld()) return;
    RefreshArea();
    if (worldHooks().closeEffects) worldHooks().closeEffects();
}

void MapManager::MoveBy(int dx, int dy, int z)
{
    bool wraps = mapX < kWrapWidth;
    mapX += dx;
    mapY += dy;
    mapZ = z;
    if (wraps) {
        if (mapX > kWrapWidth - 1) {
            mapX -= kWrapWidth;
            ShiftWorld(-kWrapWidth, 0);
        }
        if (mapX < 0) {
            mapX += kWrapWidth;
            ShiftWorld(kWrapWidth, 0);
        }
        if (mapY > kWrapHeight - 1) {
            mapY -= kWrapHeight;
            ShiftWorld(0, -kWrapHeight);
        }
        if (mapY < 0) {
            mapY += kWrapHeight;
            ShiftWorld(0, kWrapHeight);
        }
    }
    if (playerInWorld()) RefreshArea();
}

int MapManager::landPasses() { return g_landPasses; }

// Every listed item is gathered first and re-filed afterwards: re-filing during the walk of a cell
// could visit an item twice. Bands are not gathered: their owner's re-filing makes them anew.
void MapManager::ShiftWorld(int dx, int dy)
{
    DrawManager::InvalidateAll();
    std::vector<CDrawItem*> items;
    for (auto& row : DrawMapThingie::table)
        for (CDrawItem* cell : row)
            for (CDrawItem* p = cell; p; p = p->nextDraw)
                if (!p->IsBigMobComponent()) items.push_back(p);
    auto shift16 = [](int16_t& v, int d) { v = static_cast<int16_t>(v + d); };
    for (CDrawItem* p : items) {
        p->RemoveFromDrawList();
        shift16(p->locX, dx);
        shift16(p->locY, dy);
        if (p->IsMobile()) {
            // The positions a mobile still walks through are in the same frame as its own.
            CMobile* m = static_cast<CMobile*>(p);
            shift16(m->stepStartX, dx);
            shift16(m->stepStartY, dy);
            for (int i = 0; i < m->moveQueueCount && i < 4; ++i) {
                shift16(m->moveQueue[i].x, dx);
                shift16(m->moveQueue[i].y, dy);
            }
        }
    }
    for (CDrawItem* p : items) p->AddToDrawList();
    // Multi pieces out of range are in no cell; they move with the world all the same.
    for (CObj* o = CObjectManager::multiList.head; o; o = o->multiLinks.next) {
        if (!o->detached || o->inList) continue;
        shift16(o->locX, dx);
        shift16(o->locY, dy);
    }
}

// The torus and the area east of it share the ring of cells, and near the seam their coordinates
// too: seen from the torus' east edge its west edge lies at x 5120 and beyond, where the east area
// lies. Nothing made for one side (land, statics, what stands on them) belongs to the other, so a
// move from one to the other (a server's teleport) starts from an empty ring, as a far teleport does.
void MapManager::RefreshArea()
{
    bool wrapped = mapX < kWrapWidth;
    if (windowBlockX != kNoWindow && g_windowWrapped != wrapped) {
        // The statics first: the purge's releases of multis take their pieces from the world list.
        for (CObj* o = CObjectManager::worldList.head; o;) {
            CObj* next = o->worldLinks.next;
            if (!o->IsDynamic() && !o->IsMultiComponent()) o->Release();
            o = next;
        }
        windowBlockX = windowBlockY = kNoWindow;
        forgetLoadedBlocks();
        DrawMapThingie::PurgeAll();
    }
    DrawMapThingie::Recentre(mapX, mapY);
    RefreshStatics();
    const WholeLand& w = g_wholeLand;
    if (!w.whole || w.x != mapX || w.y != mapY || w.wrapped != wrapped || w.departures != DrawMapThingie::landDepartures) {
        ++g_landPasses;
        const uint64_t departures = DrawMapThingie::landDepartures;
        bool made = true;
        for (int y = mapY - kAreaRadius; y <= mapY + kAreaRadius; ++y) {
            for (int x = mapX - kAreaRadius; x <= mapX + kAreaRadius; ++x) {
                if (hasLandAt(x, y)) continue;
                if (!(wrapped ? MakeLandTile(x, y) : MakeEastLandTile(x, y))) made = false;
            }
        }
        g_wholeLand = WholeLand{made && departures == DrawMapThingie::landDepartures, mapX, mapY, wrapped, departures};
    }
    if (worldHooks().refreshRadar) worldHooks().refreshRadar();

    int landZ = 0;
    for (CDrawItem* p = DrawMapThingie::table[mapY & 63][mapX & 63]; p; p = p->nextDraw) {
        if (p->IsLand()) {
            landZ = p->locZ;
            break;
        }
    }
    int level = mapZ + 16;
    if (landZ > level) {
        if (!DrawManager::undergroundClip) {
            CApp::ClearScrolledBuffer();
            DrawManager::undergroundClip = true;
            DrawManager::clipHeight = level;
            DrawManager::InvalidateAll();
        } else if (DrawManager::clipHeight != level) {
            DrawManager::clipHeight = level;
            DrawManager::InvalidateAll();
        }
    } else if (DrawManager::undergroundClip) {
        DrawManager::undergroundClip = false;
        DrawManager::InvalidateAll();
    }
}

// Below x 5120 the window's block columns wrap at 640 and its rows at 512, and the statics are put
// at the unwrapped positions of the window, so that the blocks beyond the seam lie where the player
// sees them (and never the blocks of the area east of 5120).
void MapManager::RefreshStatics()
{
    int bx = (mapX - kAreaRadius) >> 3;
    int by = (mapY - kAreaRadius) >> 3;
    if (bx == windowBlockX && by == windowBlockY) return;
    bool wrapped = mapX < kWrapWidth;

    // The statics outside the new window go (the walk takes the next object before a release).
    for (CObj* o = CObjectManager::worldList.head; o;) {
        CObj* next = o->worldLinks.next;
        if (!o->IsDynamic() && !o->IsMultiComponent()) {
            int ox = o->locX >> 3, oy = o->locY >> 3;
            if (ox < bx || ox >= bx + kWindowBlocks || oy < by || oy >= by + kWindowBlocks) o->Release();
        }
        o = next;
    }
    for (int32_t& b : loadedBlocks)
        if (b != -1 && !windowHoldsBlock(b, bx, by, wrapped)) b = -1;

    for (int row = by; row < by + kWindowBlocks; ++row) {
        int fileRow = fileBlockRow(row, wrapped);
        if (fileRow < 0) continue;
        for (int column = bx; column < bx + kWindowBlocks; ++column) {
            int fileColumn = fileBlockColumn(column, wrapped);
            if (fileColumn < 0) continue;
            int number = fileColumn * kBlocksY + fileRow;
            if (isLoaded(number)) continue;
            for (const StaticRecord& r : ReadStaticsBlock(number)) addStatic(r, column * 8, row * 8);
            recordLoaded(number);
        }
    }
    windowBlockX = bx;
    windowBlockY = by;
    g_windowWrapped = wrapped;
}

std::vector<MapManager::StaticRecord> MapManager::ReadStaticsBlock(int number)
{
    std::vector<StaticRecord> out;
    if (number < 0 || number >= kBlocksX * kBlocksY || !CDHDCache::isInitialised()) return out;
    int32_t length = 0, extra = 0;
    const uint8_t* bytes = CDHDCache::GetCacheItem(kStaticsIndexFile, kStaticsDataFile, number, &length, &extra);
    if (!bytes || length <= 0) return out;
    for (int32_t at = 0; at + kStaticRecordBytes <= length; at += kStaticRecordBytes) {
        const uint8_t* p = bytes + at;
        out.push_back(StaticRecord{readLe16(p), p[2], p[3], static_cast<int8_t>(p[4]), readLe16(p + 5)});
    }
    return out;
}

int MapManager::Distance(Point16 a, Point16 b)
{
    bool aEast = a.x >= kWrapWidth, bEast = b.x >= kWrapWidth;
    if (aEast != bEast) return kFarAway;
    int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (!aEast) {
        dx = std::min(dx, kWrapWidth - dx);
        dy = std::min(dy, kWrapHeight - dy);
    }
    return std::max(dx, dy);
}

int MapManager::DistanceTo(Point16 a, int x, int y)
{
    return Distance(a, Point16{static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

bool MapManager::ReadMapCell(int x, int y, uint16_t& tile, int8_t& z)
{
    tile = 0;
    z = 0;
    if (!insideMap(x, y) || !CDHDCache::isInitialised()) return false;
    const uint8_t* block = CDHDCache::GetIndexRecord(kMapFile, (x >> 3) * kBlocksY + (y >> 3));
    if (!block) return false;
    int at = 4 + 3 * ((y & 7) * 8 + (x & 7));
    static_assert(4 + 3 * 63 + 3 <= kMapBlockBytes);
    tile = readLe16(block + at);
    z = static_cast<int8_t>(block[at + 2]);
    return true;
}

const int8_t* MapManager::GetCornerZ(int x, int y)
{
    g_corners[0] = g_corners[1] = g_corners[2] = g_corners[3] = 0;
    if (!insideMap(x, y)) return g_corners;
    static const int kOffsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if ((x & 7) != 7 && (y & 7) != 7 && insideMap(x + 1, y + 1)) {
        // All four corners lie in the cell's own block (no wrap, no edge between them): one fetch.
        if (!CDHDCache::isInitialised()) return g_corners;
        const uint8_t* block = CDHDCache::GetIndexRecord(kMapFile, (x >> 3) * kBlocksY + (y >> 3));
        if (!block) return g_corners;
        for (int i = 0; i < 4; ++i)
            g_corners[i] = static_cast<int8_t>(block[4 + 3 * (((y + kOffsets[i][1]) & 7) * 8 + ((x + kOffsets[i][0]) & 7)) + 2]);
        return g_corners;
    }
    bool west = x < kWrapWidth;
    for (int i = 0; i < 4; ++i) {
        int cx = x + kOffsets[i][0], cy = y + kOffsets[i][1];
        if (west) {
            cx = wrapInto(cx, kWrapWidth);
            cy = wrapInto(cy, kWrapHeight);
        } else if (cx >= mapWidth || cy >= mapHeight) {
            continue;  // beyond the east area's edge: 0
        }
        uint16_t tile = 0;
        ReadMapCell(cx, cy, tile, g_corners[i]);
    }
    return g_corners;
}

int MapManager::GetLandGraphic(int x, int y)
{
    uint16_t tile = 0;
    int8_t z = 0;
    if (!insideMap(x, y)) return kOutsideGraphic;
    ReadMapCell(x, y, tile, z);
    return SeasonLandGraphic(tile);
}

void MapManager::LookupCell(int x, int y, int& fileX, int& fileY)
{
    if (mapX < kWrapWidth) {
        fileX = wrapInto(x, kWrapWidth);
        fileY = wrapInto(y, kWrapHeight);
    } else {
        fileX = x;
        fileY = y;
    }
}

void MapManager::CornersOf(int x, int y, int8_t out[4])
{
    int fx = 0, fy = 0;
    LookupCell(x, y, fx, fy);
    const int8_t* c = GetCornerZ(fx, fy);
    std::copy(c, c + 4, out);
}

CDrawItem* MapManager::MakeLandTile(int x, int y)
{
    int wx = x, wy = y;
    if (wx >= kWrapWidth) wx -= kWrapWidth;
    else if (wx < 0) wx += kWrapWidth;
    if (wy >= kWrapHeight) wy -= kWrapHeight;
    else if (wy < 0) wy += kWrapHeight;
    int graphic = GetLandGraphic(wx, wy);
    int8_t c[4];
    const int8_t* corners = GetCornerZ(wx, wy);
    std::copy(corners, corners + 4, c);
    return makeTile(x, y, graphic, c, wx, wy, true);
}

CDrawItem* MapManager::MakeEastLandTile(int x, int y)
{
    int graphic = kEastOutsideGraphic;
    if (x >= kWrapWidth && x < mapWidth && y >= 0 && y < mapHeight) graphic = GetLandGraphic(x, y);
    int8_t c[4];
    const int8_t* corners = GetCornerZ(x, y);
    std::copy(corners, corners + 4, c);
    return makeTile(x, y, graphic, c, x, y, false);
}

int MapManager::IsLineClear(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, uint32_t mask)
{
    int dx = toX - fromX, dy = toY - fromY, dz = toZ - fromZ;
    if (dx == 0 && dy == 0) return 1;
    int n = std::max(std::abs(dx), std::abs(dy));
    int64_t sx = static_cast<int64_t>(dx) * 65536 / n;
    int64_t sy = static_cast<int64_t>(dy) * 65536 / n;
    int64_t sz = static_cast<int64_t>(dz) * 65536 / n;
    int64_t x = static_cast<int64_t>(fromX) * 65536, y = static_cast<int64_t>(fromY) * 65536,
            z = static_cast<int64_t>(fromZ) * 65536;
    for (int i = 1; i < n; ++i) {
        x += sx;
        y += sy;
        z += sz;
        CObj* o = CObjectManager::GetObjectAtTile(static_cast<int>(x >> 16), static_cast<int>(y >> 16),
                                                   static_cast<int>(z >> 16));
        if (o && (o->GetTileFlags() & mask) != 0) return 0;
    }
    return 1;
}
