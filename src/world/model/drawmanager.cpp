#include "world/model/drawmanager.h"

#include "base/frame_load.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gfx/skip_draw_handler.h"
#include "gump/core/gump_manager.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "world/model/drawitem.h"
#include "world/model/landtile.h"
#include "world/model/light.h"
#include "world/model/mobileanim.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/transcircle.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

int32_t DrawManager::scrollX = 0;
int32_t DrawManager::scrollY = 0;
bool DrawManager::undergroundClip = false;
int32_t DrawManager::clipHeight = 127;
int32_t DrawManager::roofZ = DrawManager::kNoRoof;
int32_t DrawManager::rawRoofZ = DrawManager::kNoRoof;
bool DrawManager::foliageRecompute = false;
bool DrawManager::roofStale = false;
int32_t DrawManager::ringOffset = 0;

namespace {

struct FrameState {
    Rect dirty[DrawManager::kDirtyCapacity];
    int dirtyCount = 0;
    Rect present[DrawManager::kDirtyCapacity];
    int presentCount = 0;
    bool allInvalid = false;
    bool previewDeletion = false;
};

FrameState& frame()
{
    static FrameState f;
    return f;
}

// The back buffer as the frame render sees it: `pitch` pixels per row, `rows` rows, the view inside
// it. Without a buffer the list still works on a view of the gameplay size.
struct Ring {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    int rows = 0;
    int64_t total = 0;
    int viewW = 0;
    int viewH = 0;
};

Ring ring()
{
    Ring r;
    ScreenSurfaces& s = screenSurfaces();
    int gw = GraphicManager::getGameplayWindowPixelWidth(), gh = GraphicManager::getGameplayWindowPixelHeight();
    if (s.backBuffer && s.backBufferWidth > 0 && s.backBufferHeight > 0) {
        r.pixels = s.backBuffer;
        r.pitch = s.backBufferWidth;
        r.rows = s.backBufferHeight;
        r.viewW = std::min(gw, r.pitch);
        r.viewH = std::min(gh, r.rows);
    } else {
        r.pitch = r.viewW = gw;
        r.rows = r.viewH = gh;
    }
    r.total = static_cast<int64_t>(r.pitch) * r.rows;
    return r;
}

bool deathFadeRuns() { return GraphicManager::deathFadeStep() != 0; }

std::vector<Rect>& hiddenWorld() { return screenSurfaces().hiddenWorld; }

int64_t normalRing(int64_t v, int64_t total)
{
    if (total <= 0) return 0;
    v %= total;
    return v < 0 ? v + total : v;
}

// The index of view pixel (0, 0) for addressing a rectangle that lies on one side of the wrap: the
// ring offset, or the ring offset less the buffer size when the rectangle lies past the wrap.
ptrdiff_t originFor(const Rect& r, const Ring& g)
{
    int64_t wrap = g.total - DrawManager::ringOffset;
    int64_t start = static_cast<int64_t>(r.top) * g.pitch + r.left;
    return static_cast<ptrdiff_t>(start >= wrap ? DrawManager::ringOffset - g.total : DrawManager::ringOffset);
}

// The real InvalidateAll (the overflow of the list runs it too).
void invalidateWholeView()
{
    FrameState& f = frame();
    if (f.allInvalid || deathFadeRuns()) return;
    DrawManager::ringOffset = 0;
    f.dirtyCount = 0;
    Ring g = ring();
    Rect whole{0, 0, g.viewW, g.viewH};
    DirtyRect(&whole);
    f.allInvalid = true;
    ForgetKeptWorld();  // the windows left in the buffer go with the world under them (and under
                        // the hidden areas the whole view is drawn anew)
    if (g.pixels) std::memset(g.pixels, 0, static_cast<size_t>(g.total) * sizeof(uint16_t));
}

void addDisjoint(const Rect& q, int from);

// Adds q, which overlaps none of the listed rectangles before index `from`.
void addDisjoint(const Rect& q, int from)
{
    FrameState& f = frame();
    if (f.allInvalid) return;
    if (q.right <= q.left || q.bottom <= q.top) return;
    int limit = f.previewDeletion ? DrawManager::kPreviewDirtyLimit : DrawManager::kDirtyLimit;
    if (f.dirtyCount >= limit) {
        invalidateWholeView();
        return;
    }
    for (int i = from; i < f.dirtyCount; ++i) {
        const Rect e = f.dirty[i];
        if (!(q.left < e.right && e.left < q.right && e.top < q.bottom && q.top < e.bottom)) continue;
        // The parts of q outside e overlap nothing before e either.
        if (q.left < e.left) addDisjoint(Rect{q.left, std::max(q.top, e.top), e.left, std::min(q.bottom, e.bottom)}, i + 1);
        if (e.right < q.right)
            addDisjoint(Rect{e.right, std::max(q.top, e.top), q.right, std::min(q.bottom, e.bottom)}, i + 1);
        if (q.top < e.top) addDisjoint(Rect{q.left, q.top, q.right, e.top}, i + 1);
        if (e.bottom < q.bottom) addDisjoint(Rect{q.left, e.bottom, q.right, q.bottom}, i + 1);
        return;
    }
    if (f.allInvalid) return;
    f.dirty[f.dirtyCount++] = q;
}

// Clears to 0 the buffer pixels of view rectangle r for a ring start of `offset`.
void clearViewRect(const Ring& g, const Rect& r, int64_t offset)
{
    if (!g.pixels || r.right <= r.left || r.bottom <= r.top) return;
    for (int y = r.top; y < r.bottom; ++y) {
        int64_t start = normalRing(offset + static_cast<int64_t>(y) * g.pitch + r.left, g.total);
        int64_t n = r.right - r.left;
        int64_t first = std::min(n, g.total - start);  // a row may run past the buffer's end
        std::fill(g.pixels + start, g.pixels + start + first, uint16_t{0});
        if (first < n) std::fill(g.pixels, g.pixels + (n - first), uint16_t{0});
    }
}

// The strips a scroll by (dx, dy) brings into view: the vertical one first.
int scrollStrips(int dx, int dy, int w, int h, Rect out[2])
{
    int n = 0;
    int left = 0, right = w;
    if (dx > 0) {
        out[n++] = Rect{0, 0, std::min(dx, w), h};
        left = std::min(dx, w);
    } else if (dx < 0) {
        out[n++] = Rect{std::max(w + dx, 0), 0, w, h};
        right = std::max(w + dx, 0);
    }
    if (dy > 0) out[n++] = Rect{left, 0, right, std::min(dy, h)};
    else if (dy < 0) out[n++] = Rect{left, std::max(h + dy, 0), right, h};
    return n;
}

// View rectangle c (inside the view) in the pieces that each lie on one side of the ring's wrap,
// so that each is addressed from one origin; the count (1, 2 or 4).
int splitAtWrap(const Ring& g, const Rect& c, Rect out[4])
{
    int64_t wrap = g.total - DrawManager::ringOffset;
    int64_t s = static_cast<int64_t>(c.top) * g.pitch + c.left;
    int64_t e = static_cast<int64_t>(c.bottom - 1) * g.pitch + c.right - 1;
    if ((s < wrap) == (e < wrap)) {
        out[0] = c;
        return 1;
    }
    int cw = static_cast<int>(wrap % g.pitch), rw = static_cast<int>(wrap / g.pitch);
    if (c.left < cw && cw < c.right) {
        out[0] = {c.left, c.top, cw, rw + 1};
        out[1] = {cw, c.top, c.right, rw};
        out[2] = {cw, rw, c.right, c.bottom};
        out[3] = {c.left, rw + 1, cw, c.bottom};
        return 4;
    }
    int k = cw <= c.left ? rw : rw + 1;
    out[0] = {c.left, c.top, c.right, k};
    out[1] = {c.left, k, c.right, c.bottom};
    return 2;
}

// A rectangle is cut into at most this many pieces by the windows over it; one that would need
// more is drawn whole.
constexpr int kMaxShownPieces = 16;
// The most rectangles left out under windows at once; beyond it the world is drawn under them.
constexpr size_t kMaxHidden = 64;

// The view rectangles that opaque windows paint whole this frame (clipped to the view); none while
// the death fade darkens the world under them.
const std::vector<Rect>& windowCover(const Ring& g)
{
    static std::vector<Rect> cover, screen;
    cover.clear();
    if (!g.pixels || deathFadeRuns()) return cover;
    CGumpManager::OpaqueCovers(screen);
    const MainWindowState& w = mainWindowState();
    const Rect view{0, 0, g.viewW, g.viewH};
    for (const Rect& o : screen) {
        const Rect v = RectIntersection(
            Rect{o.left - w.viewOffsetX, o.top - w.viewOffsetY, o.right - w.viewOffsetX, o.bottom - w.viewOffsetY}, view);
        if (!v.empty()) cover.push_back(v);
    }
    return cover;
}

// r less the cover, into out; the count (0: all of r is covered), or -1 when it would take more
// than kMaxShownPieces.
int shownPieces(const Rect& r, const std::vector<Rect>& cover, Rect out[kMaxShownPieces])
{
    out[0] = r;
    int n = 1;
    for (const Rect& c : cover)
        if (n > 0) n = SubtractRect(out, n, c, kMaxShownPieces);
    return n;
}

// True when the cover hides all of r.
bool coveredWhole(const Rect& r, const std::vector<Rect>& cover)
{
    Rect pieces[kMaxShownPieces];
    return shownPieces(r, cover, pieces) == 0;
}

// Puts a tile flag back however the draw that needed it ends.
struct TileFlagGuard {
    ItemTileData& tile;
    uint32_t saved;
    ~TileFlagGuard() { tile.flags = saved; }
};

}  // namespace

// ---- the dirty list

void DirtyRect(const Rect* r)
{
    if (!r) {
        ZQReport::error("DirtyRect: r == 0\n");
        return;
    }
    FrameState& f = frame();
    if (f.allInvalid || deathFadeRuns()) return;
    Ring g = ring();
    if (r->left >= g.viewW || r->right <= 0 || r->top >= g.viewH || r->bottom <= 0) return;
    Rect c{std::max(r->left, 0), std::max(r->top, 0), std::min(r->right, g.viewW), std::min(r->bottom, g.viewH)};
    if (c.right <= c.left || c.bottom <= c.top) return;
    Rect pieces[4];
    const int n = splitAtWrap(g, c, pieces);
    for (int i = 0; i < n; ++i) DirtyRect_Internal(&pieces[i]);
}

void DirtyRect_Internal(const Rect* q)
{
    if (!q) {
        ZQReport::error("DirtyRect_Internal: r == 0\n");
        return;
    }
    Ring g = ring();
    if (q->left >= g.viewW || q->right <= 0 || q->top >= g.viewH || q->bottom <= 0) return;
    addDisjoint(*q, 0);
}

// ---- DrawManager

void DrawManager::startup()
{
    ZQReport::debug("DrawManager::startup: begin.\n");
    undergroundClip = false;
    roofZ = rawRoofZ = kNoRoof;
    roofStale = false;
    ringOffset = 0;
    FrameState& f = frame();
    f.dirtyCount = f.presentCount = 0;
    f.allInvalid = f.previewDeletion = false;
    BuildDiamondSpans();
    worldHooks().dirtyTransparencyCircle = [] { TransCircle::instance().Invalidate(); };
    InstallMobileAnimationHooks();
}

int DrawManager::viewWidth() { return ring().viewW; }
int DrawManager::viewHeight() { return ring().viewH; }

void DrawManager::DirtyRect(const Rect& viewRect)
{
    if (worldHooks().dirtyRect) worldHooks().dirtyRect(viewRect);
    else ::DirtyRect(&viewRect);
}

void DrawManager::InvalidateAll()
{
    if (worldHooks().invalidateAll) worldHooks().invalidateAll();
    else invalidateWholeView();
}

void DrawManager::ResetView()
{
    frame().allInvalid = false;
    InvalidateAll();
}

bool DrawManager::AllInvalid() { return frame().allInvalid; }
void DrawManager::ClearAllInvalid() { frame().allInvalid = false; }
void DrawManager::SetPreviewDeletion(bool on) { frame().previewDeletion = on; }

std::span<const Rect> DrawManager::PresentList()
{
    const FrameState& f = frame();
    return std::span<const Rect>(f.present, static_cast<size_t>(f.presentCount));
}

std::span<const Rect> DrawManager::DirtyList()
{
    const FrameState& f = frame();
    return std::span<const Rect>(f.dirty, static_cast<size_t>(f.dirtyCount));
}

void DrawManager::ScrollView(int dx, int dy)
{
    FrameState& f = frame();
    if (f.allInvalid) return;
    // The windows stand still on the screen while the ring moves under them: they go first.
    PutWorldBack();
    Ring g = ring();
    Rect strips[2];
    int n = scrollStrips(dx, dy, g.viewW, g.viewH, strips);
    int64_t moved = normalRing(static_cast<int64_t>(ringOffset) - dx - static_cast<int64_t>(dy) * g.pitch, g.total);
    for (int i = 0; i < n; ++i) clearViewRect(g, strips[i], moved);
    ringOffset = static_cast<int32_t>(moved);
    // A rectangle moved with the world, kept inside the view.
    const Rect view{0, 0, g.viewW, g.viewH};
    auto shifted = [&](const Rect& r) {
        return RectIntersection(Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, view);
    };
    for (int i = 0; i < f.dirtyCount; ++i) f.dirty[i] = shifted(f.dirty[i]);
    // What was left out under the windows moves with the world (the windows stand still).
    std::vector<Rect>& hidden = hiddenWorld();
    for (Rect& r : hidden) r = shifted(r);
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(), [](const Rect& r) { return r.empty(); }), hidden.end());
    for (int i = 0; i < n; ++i) ::DirtyRect(&strips[i]);
}

namespace {

// True when a hidden rectangle holds all of r: a part that is dirtied frame after frame under a
// window (a mobile's steps) is recorded once.
bool alreadyHidden(const Rect& r)
{
    for (const Rect& m : hiddenWorld())
        if (m.left <= r.left && m.top <= r.top && r.right <= m.right && r.bottom <= m.bottom) return true;
    return false;
}

// Lights the rectangles the world pass drew.
void lightRects(const Rect* rects, int n)
{
    const bool colored = config().ColoredLighting;
    for (int i = 0; i < n; ++i) {
        if (colored) thelightthingie::ApplyColoredLight(rects[i]);
        else thelightthingie::ApplyLight(rects[i]);
    }
}

// The hidden rectangles that the cover no longer hides whole go back on the dirty list; the
// others stay hidden.
void dirtyUncovered(const std::vector<Rect>& cover)
{
    if (hiddenWorld().empty()) return;
    std::vector<Rect> was;
    was.swap(hiddenWorld());
    for (const Rect& m : was) {
        if (coveredWhole(m, cover)) hiddenWorld().push_back(m);
        else ::DirtyRect(&m);
    }
}

}  // namespace

void DrawManager::DrawDirtyRects()
{
    // Things came or went since the roof was last found: find it again before the world pass (a
    // change invalidates the whole view, which this pass then paints).
    if (roofStale) UpdateRoof();
    // The world is drawn over the world alone, never over the windows the last frame left.
    PutWorldBack();
    WorldHooks& h = worldHooks();
    bool preview = h.previewActive && h.previewActive();
    if (preview && h.placePreview) h.placePreview();

    FrameState& f = frame();
    Ring g = ring();
    // What opaque windows will paint over is left out (and drawn once they no longer hide it).
    const std::vector<Rect>& cover = windowCover(g);
    if (!deathFadeRuns()) dirtyUncovered(cover);
    const bool cleared = f.allInvalid;
    for (int i = 0; i < f.dirtyCount; ++i) {
        const Rect& d = f.dirty[i];
        Rect r{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, g.viewW), std::min(d.bottom, g.viewH)};
        if (r.right <= r.left || r.bottom <= r.top || !g.pixels) continue;
        Rect pieces[kMaxShownPieces];
        int n = shownPieces(r, cover, pieces);
        size_t hides = 0;
        for (const Rect& c : cover) hides += RectsIntersect(r, c) ? 1 : 0;
        if (n < 0 || hiddenWorld().size() + hides > kMaxHidden) {
            pieces[0] = r;  // drawn whole: too many pieces, or too much left out already
            n = 1;
        } else if (hides > 0) {
            for (const Rect& c : cover) {
                const Rect under = RectIntersection(r, c);
                if (!under.empty() && !alreadyHidden(under)) hiddenWorld().push_back(under);
            }
        }
        // After a whole-view invalidation the buffer was cleared already this frame.
        drawWorldRects(pieces, n, !cleared);
        lightRects(pieces, n);
    }
    SkipDrawHandler::SetTarget(nullptr, 0);
    std::copy(f.dirty, f.dirty + f.dirtyCount, f.present);
    f.presentCount = f.dirtyCount;
    f.allInvalid = false;
    f.dirtyCount = 0;

    if (preview) {
        f.previewDeletion = true;
        if (h.deletePreviewObjects) h.deletePreviewObjects();
        f.previewDeletion = false;
        // The preview's objects live only within this pass; their coming and going is no change
        // of the roof.
        roofStale = false;
    }
}

namespace {

// Draws and lights the hidden rectangles that `keep` does not want kept hidden, whole.
template <class Keep>
void drawHidden(Keep keep)
{
    if (hiddenWorld().empty()) return;
    Ring g = ring();
    std::vector<Rect> was;
    was.swap(hiddenWorld());
    for (const Rect& m : was) {
        if (keep(m)) {
            hiddenWorld().push_back(m);
            continue;
        }
        if (!g.pixels) continue;
        Rect pieces[4];
        const int n = splitAtWrap(g, m, pieces);
        for (int i = 0; i < n; ++i) DrawManager::DrawWorldRect(pieces[i]);
        lightRects(pieces, n);
    }
    SkipDrawHandler::SetTarget(nullptr, 0);
}

}  // namespace

void DrawManager::ShowUncoveredWorld()
{
    if (hiddenWorld().empty() || deathFadeRuns()) return;
    const std::vector<Rect>& cover = windowCover(ring());
    drawHidden([&](const Rect& m) { return coveredWhole(m, cover); });
}

void DrawManager::ShowHiddenWorld()
{
    drawHidden([](const Rect&) { return false; });
}

void DrawManager::DrawWorldRect(const Rect& r)
{
    PutWorldBack();
    drawWorldRect(r, true);
}

// Every rectangle is cleared first (unless the caller knows it is): pixels no item covers (a map
// edge, land that is never drawn) would otherwise keep what was there before and be darkened again
// by the light pass.
void DrawManager::drawWorldRects(const Rect* rects, int n, bool clear)
{
    Ring g = ring();
    if (!g.pixels || n <= 0) return;
    struct Piece {
        Rect r;
        ptrdiff_t origin;
        int32_t L, T, R, B;  // in world pixels
    };
    Piece pieces[kMaxShownPieces];
    n = std::min(n, kMaxShownPieces);
    for (int i = 0; i < n; ++i) {
        const Rect& r = rects[i];
        pieces[i] = Piece{r, originFor(r, g), r.left + scrollX, r.top + scrollY, r.right + scrollX, r.bottom + scrollY};
        if (!clear) continue;
        SkipDrawHandler::SetTarget(g.pixels, g.pitch, pieces[i].origin);
        for (int y = r.top; y < r.bottom; ++y)
            std::fill_n(SkipDrawHandler::targetPixel(r.left, y), r.right - r.left, uint16_t{0});
    }
    if (n == 1) SkipDrawHandler::SetTarget(g.pixels, g.pitch, pieces[0].origin);

    const std::span<const int16_t> order = DrawMapThingie::cellOrder();
    auto cellHead = [](int16_t offset) {
        const int tx = (DrawMapThingie::baseX + (offset & 63)) & 63, ty = (DrawMapThingie::baseY + (offset >> 6)) & 63;
        return DrawMapThingie::table[ty][tx];
    };
    // The walk is a chain of cache misses (each item is first read here): the head of the cell a
    // few places on and the item after the one drawn are asked for ahead.
    constexpr size_t kAhead = 4;
    uint64_t walked = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + kAhead < order.size())
            if (const CDrawItem* ahead = cellHead(order[k + kAhead])) __builtin_prefetch(ahead);
        CDrawItem* const first = cellHead(order[k]);
        for (CDrawItem* p = first; p; p = p->nextDraw) {
            ++walked;
            if (p->nextDraw) __builtin_prefetch(p->nextDraw);
            for (int i = 0; i < n; ++i) {
                const Piece& c = pieces[i];
                if (c.B < p->top || c.T > p->bottom || c.R < p->left || c.L > p->right) continue;
                if (n > 1) SkipDrawHandler::SetTarget(g.pixels, g.pitch, c.origin);
                if (!p->IsHidden()) {
                    p->DrawClip(c.r);
                    continue;
                }
                if (!p->IsObject()) break;
                CObj* o = static_cast<CObj*>(p);
                if (!(itemTile(o->graphic).flags & TileFlag::Foliage)) break;
                // A hidden foliage object is still drawn, translucent.
                ItemTileData& shown = itemTileForWrite(o->DisplayedGraphic());
                TileFlagGuard guard{shown, shown.flags};
                shown.flags |= TileFlag::Translucent;
                o->DrawClip(c.r);
            }
        }
    }
    frameLoad().drawItemsWalked += walked;
}

uint16_t DrawManager::ViewPixel(int x, int y)
{
    PutWorldBack();  // the world's pixel, not a window's
    for (const Rect& m : hiddenWorld())
        if (x >= m.left && x < m.right && y >= m.top && y < m.bottom) {
            ShowHiddenWorld();
            break;
        }
    Ring g = ring();
    if (!g.pixels || x < 0 || y < 0 || x >= g.viewW || y >= g.viewH) return 0;
    return g.pixels[normalRing(static_cast<int64_t>(ringOffset) + static_cast<int64_t>(y) * g.pitch + x, g.total)];
}

void DrawManager::CentreOn(int x, int y, int z)
{
    int halfW = GraphicManager::getGameplayWindowHalfWidth(), halfH = GraphicManager::getGameplayWindowHalfHeight();
    scrollX = (x - y + 6144) * 22 - (halfW - 1);
    scrollY = (x + y) * 22 - z * 4 - (halfH - 23);
}

// ---- the roof

namespace {
bool g_visited[64][64];
}

void DrawManager::UpdateRoof()
{
    int oldRoof = roofZ, oldRaw = rawRoofZ;
    roofStale = false;
    roofZ = rawRoofZ = kNoRoof;
    CPlayerMobile* player = CObjectManager::player;
    if (!player || !player->inList) return;
    const int px = player->locX, py = player->locY, pz = player->locZ;

    for (CDrawItem* p = DrawMapThingie::table[py & 63][px & 63]; p; p = p->nextDraw) {
        if (p->IsLand() || p->IsMobile() || p->locZ <= pz + 14 || p->locZ >= roofZ) continue;
        uint32_t flags = p->GetTileFlags();
        if (flags & (TileFlag::Foliage | 0x4)) continue;
        if ((flags & TileFlag::Roof) && !(flags & TileFlag::Surface)) continue;
        roofZ = p->locZ;
    }
    rawRoofZ = roofZ;
    for (CDrawItem* p = DrawMapThingie::table[(py + 1) & 63][(px + 1) & 63]; p; p = p->nextDraw) {
        if (p->IsLand() || p->IsMobile() || p->locZ <= pz + 14 || p->locZ >= roofZ) continue;
        uint32_t flags = p->GetTileFlags();
        if ((flags & (TileFlag::Surface | 0x4)) || !(flags & TileFlag::Roof)) continue;
        roofZ = p->locZ;
        std::memset(g_visited, 0, sizeof g_visited);
        rawRoofZ = RoofFloodFill(p->locZ, p->locX, p->locY, p->locZ);
    }

    foliageRecompute = true;
    for (CObj* o = CObjectManager::foliageList.head; o; o = o->foliageLinks.next) {
        if (!o->inList) continue;
        bool cached = o->foliageCache != 0;
        if (cached != o->IsHidden()) o->Invalidate();
    }
    foliageRecompute = false;

    roofZ = std::max(rawRoofZ, pz + 16);
    if (roofZ != oldRoof || rawRoofZ != oldRaw) InvalidateAll();
}

int DrawManager::RoofFloodFill(int lowest, int x, int y, int z)
{
    bool& seen = g_visited[y & 63][x & 63];
    if (seen) return lowest;
    seen = true;
    for (CDrawItem* p = DrawMapThingie::table[y & 63][x & 63]; p; p = p->nextDraw) {
        if (!p->IsObject() || p->IsMobile()) continue;
        if (!(p->GetTileFlags() & TileFlag::Roof)) continue;
        int iz = p->locZ;
        if (iz - z > 6 || z - iz > 6) continue;
        int r = RoofFloodFill(std::min(lowest, iz), x - 1, y, iz);
        r = RoofFloodFill(r, x + 1, y, iz);
        r = RoofFloodFill(r, x, y - 1, iz);
        return RoofFloodFill(r, x, y + 1, iz);
    }
    return lowest;
}

// ---- re-filing helpers

namespace {

template <class Visit>
void forEachListed(Visit visit)
{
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
        if (obj->DisplayedGraphic() == (id & 0x3FFF)) found.push_back(obj);
    });
    for (CObj* obj : found) {
        obj->RemoveFromDrawList();
        obj->AddToDrawList();
    }
}
