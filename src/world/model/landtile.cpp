#include "world/model/landtile.h"

#include "base/bytes.h"
#include "base/report.h"
#include "data/cdhdcache.h"
#include "gfx/checked_items.h"
#include "gfx/graphic_manager.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/span_ops.h"
#include "gfx/spans.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/pool.h"
#include "world/model/tiledata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
DrawItemPool<CLandTile, 128> g_landPool;
DrawItemPool<CStretchedLandTile, 128> g_stretchedPool;
}  // namespace

void CLandTile::Init(int graphic, int x, int y, int z)
{
    landGraphic = graphic;
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = static_cast<int16_t>(z);
}

void CLandTile::Release()
{
    if (inList) RemoveFromDrawList();
    g_landPool.giveBack(this);
}

void CLandTile::CalcBounds()
{
    WorldPixel g = worldPixel(locX, locY, locZ);
    top = g.y;
    bottom = top + kLandSize;
    left = g.x - kHalfLand;
    right = left + kLandSize;
}

bool CLandTile::IsHidden() const
{
    return !inList || (DrawManager::undergroundClip && locZ > DrawManager::clipHeight);
}

bool IsSplitAlongFirstDiagonal(const int8_t c[4]) { return std::abs(c[1] - c[3]) >= std::abs(c[0] - c[2]); }

void CStretchedLandTile::Init(int graphic, int x, int y, int z, const int8_t corners[4])
{
    landGraphic = graphic;
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = static_cast<int16_t>(z);
    std::copy(corners, corners + 4, cornerZ);
    drawn.reset();
    facesAway = cornerZ[2] >= cornerZ[0] + 11;
    static const int32_t kFirst[2][3] = {{0, 1, 2}, {2, 3, 0}};
    static const int32_t kSecond[2][3] = {{0, 1, 3}, {1, 2, 3}};
    const auto& split = IsSplitAlongFirstDiagonal(cornerZ) ? kFirst : kSecond;
    std::copy(split[0], split[0] + 3, triangle1);
    std::copy(split[1], split[1] + 3, triangle2);
    auto highest = [this](const int32_t t[3]) {
        int32_t best = t[0];
        for (int i = 1; i < 3; ++i)
            if (cornerZ[t[i]] > cornerZ[best]) best = t[i];
        return best;
    };
    highestCorner1 = highest(triangle1);
    highestCorner2 = highest(triangle2);
    LandCornerShades(x, y, MapManager::CornersOf, vertexShade);
}

int CStretchedLandTile::GetTopZ() const
{
    if (IsSplitAlongFirstDiagonal(cornerZ)) return (cornerZ[0] + cornerZ[2]) >> 1;
    return (cornerZ[1] + cornerZ[3]) >> 1;
}

int CStretchedLandTile::GetBottomZ() const { return *std::min_element(cornerZ, cornerZ + 4); }

int CStretchedLandTile::GetZToward(int direction) const
{
    int d = direction & 7;
    int a = d >> 1, b = ((d >> 1) + 1) & 3;
    if (d & 1) return cornerZ[b];
    return (cornerZ[a] + cornerZ[b]) >> 1;
}

void CStretchedLandTile::CalcBounds()
{
    WorldPixel g = worldPixel(locX, locY, 0);
    left = g.x - kHalfLand;
    right = left + kLandSize;
    const int32_t d = g.y;
    const int32_t ys[4] = {d - 4 * cornerZ[0], d + 22 - 4 * cornerZ[1], d + 44 - 4 * cornerZ[2],
                           d + 22 - 4 * cornerZ[3]};
    top = *std::min_element(ys, ys + 4);
    bottom = *std::max_element(ys, ys + 4);
}

bool CStretchedLandTile::IsHidden() const
{
    if (!inList) return true;
    return DrawManager::undergroundClip && cornerZ[highestCorner1] > DrawManager::clipHeight &&
           cornerZ[highestCorner2] > DrawManager::clipHeight;
}

CLandTile* NewLandTile(int graphic, int x, int y, int z)
{
    CLandTile* tile = g_landPool.take();
    if (tile) tile->Init(graphic, x, y, z);
    return tile;
}

CStretchedLandTile* NewStretchedLandTile(int graphic, int x, int y, int z, const int8_t corners[4])
{
    CStretchedLandTile* tile = g_stretchedPool.take();
    if (tile) tile->Init(graphic, x, y, z, corners);
    return tile;
}

PoolCounts landTilePoolCounts() { return {g_landPool.inUse(), g_landPool.everAllocated()}; }
PoolCounts stretchedLandTilePoolCounts() { return {g_stretchedPool.inUse(), g_stretchedPool.everAllocated()}; }

// ---- corner shades

void LandCornerShades(int x, int y, void (*cellCorners)(int a, int b, int8_t out[4]), int32_t shades[4])
{
    struct Normal {
        int32_t x = 0, y = 0, z = 0;
    };
    Normal cell[3][3];
    for (int b = 0; b < 3; ++b) {
        for (int a = 0; a < 3; ++a) {
            int8_t c[4] = {};
            cellCorners(x - 1 + a, y - 1 + b, c);
            cell[b][a] = Normal{88 * (c[3] - c[1]), 88 * (c[0] - c[2]), 968};
        }
    }
    // The four cells that share each corner, as (row, column) of the 3 x 3 block around the tile.
    static const int kShared[4][4][2] = {{{0, 0}, {0, 1}, {1, 0}, {1, 1}},
                                         {{0, 1}, {0, 2}, {1, 1}, {1, 2}},
                                         {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
                                         {{1, 0}, {1, 1}, {2, 0}, {2, 1}}};
    for (int corner = 0; corner < 4; ++corner) {
        Normal n;
        for (const auto& rc : kShared[corner]) {
            const Normal& c = cell[rc[0]][rc[1]];
            n.x += c.x;
            n.y += c.y;
            n.z += c.z;
        }
        n.x >>= 2;
        n.y >>= 2;
        n.z >>= 2;
        double length = std::sqrt(static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y +
                                  static_cast<double>(n.z) * n.z);
        int32_t sx = static_cast<int32_t>(n.x * 256.0 / length);
        int32_t sy = static_cast<int32_t>(n.y * 256.0 / length);
        int32_t sz = static_cast<int32_t>(n.z * 256.0 / length);
        int32_t shade = (100 * sx - 30 * sy + 23 * sz) / 1000;
        shades[corner] = std::clamp(shade, 0, 15);
    }
}

// ---- the diamond spans and land art

namespace {

std::array<DiamondSpan, kLandSize>& diamondSpans()
{
    static std::array<DiamondSpan, kLandSize> spans{};
    return spans;
}

// Row r of the land diamond: its width, its first column and where its pixels start in the art.
constexpr DiamondSpan diamondSpanOf(int r)
{
    if (r < 22) return DiamondSpan{2 * r + 2, 21 - r, r * (r + 1)};
    const int k = r - 22;  // the full rows 22 .. r - 1 hold 44, 42, ... pixels
    return DiamondSpan{2 * (43 - r), r - 21, 506 + 44 * k - k * (k - 1) + 1};
}

[[maybe_unused]] const bool kSpansBuilt = (BuildDiamondSpans(), true);

// Copies a short row (1 to 50 pixels): eight pixels at a time, the last eight overlapping the ones
// before them, rather than through a general copy's start-up; below eight, two overlapping moves of
// four or of two pixels, with no loop whose count changes from row to row.
inline void copyShortRow(uint16_t* out, const uint16_t* in, int n)
{
    if (n < 8) {
        if (n >= 4) {
            std::memcpy(out, in, 8);
            std::memcpy(out + n - 4, in + n - 4, 8);
        } else if (n >= 2) {
            std::memcpy(out, in, 4);
            std::memcpy(out + n - 2, in + n - 2, 4);
        } else if (n == 1) {
            out[0] = in[0];
        }
        return;
    }
    for (int c = 0; c < n - 8; c += 8) std::memcpy(out + c, in + c, 16);
    std::memcpy(out + n - 8, in + n - 8, 16);
}

// Row R of a whole diamond copied: its width is a constant, so the copy is a fixed run of moves.
template <int R>
inline void copyDiamondRow(uint16_t* rowStart, const uint16_t* art)
{
    constexpr DiamondSpan s = diamondSpanOf(R);
    if constexpr (s.width > 0) std::memcpy(rowStart + s.start, art + s.offset, static_cast<size_t>(s.width) * sizeof(uint16_t));
}

// A diamond that lies wholly inside the clip: every row's width is known beforehand, so its 44 rows
// are copied as straight-line moves, with no test of a width on any row.
template <size_t... R>
inline void copyWholeDiamond(uint16_t* topLeft, ptrdiff_t pitch, const uint16_t* art, std::index_sequence<R...>)
{
    (copyDiamondRow<static_cast<int>(R)>(topLeft + static_cast<ptrdiff_t>(R) * pitch, art), ...);
}

template <class CopyRow>
void copyLandArt(int landId, int x, int y, const Rect& clip, CopyRow pixel, bool plainCopy = false)
{
    const ArtItem* item = landId >= 0 && landId < kFirstStaticArt ? SkipDrawHandler::GetArt(landId) : nullptr;
    if (!item || !item->isLand() || !SkipDrawHandler::target()) return;
    const uint16_t* art = item->landPixels();
    // The target's pixel (x, y) is target[origin + y * pitch + x]; the origin alone may lie outside it.
    uint16_t* const target = SkipDrawHandler::target();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin();
    const int pitch = SkipDrawHandler::targetPitch();
    if (plainCopy && x >= clip.left && x + kLandSize <= clip.right && y >= clip.top && y + kLandSize <= clip.bottom) {
        copyWholeDiamond(target + (origin + static_cast<ptrdiff_t>(y) * pitch + x), pitch, art,
                         std::make_index_sequence<kLandSize>{});
        return;
    }
    const int d = std::max(clip.left - x, 0), f = std::min(clip.right - x, kLandSize);
    const int firstRow = std::max(clip.top - y, 0), endRow = std::min(clip.bottom - y, kLandSize);
    for (int r = firstRow; r < endRow; ++r) {
        const DiamondSpan& s = diamondSpans()[static_cast<size_t>(r)];
        int from = std::max(s.start, d), to = std::min(s.start + s.width, f);
        if (from >= to) continue;
        uint16_t* out = target + (origin + static_cast<ptrdiff_t>(y + r) * pitch + x + from);
        const uint16_t* source = art + s.offset + (from - s.start);
        pixel(out, source, to - from);
    }
}

}  // namespace

void BuildDiamondSpans()
{
    auto& spans = diamondSpans();
    for (int r = 0; r < kLandSize; ++r) spans[static_cast<size_t>(r)] = diamondSpanOf(r);
}

const DiamondSpan& DiamondSpanRow(int r) { return diamondSpans()[static_cast<size_t>(std::clamp(r, 0, kLandSize - 1))]; }

void DrawLandArt(int landId, int x, int y, const Rect& clip)
{
    // A lambda rather than the function itself, so that the row copy is inlined into the walk.
    copyLandArt(
        landId, x, y, clip, [](uint16_t* out, const uint16_t* in, int n) { copyShortRow(out, in, n); }, true);
}

void DrawLandArtGrey(int landId, int x, int y, const Rect& clip)
{
    const uint16_t* grey = GraphicManager::GreyTable();
    copyLandArt(landId, x, y, clip, [grey](uint16_t* out, const uint16_t* in, int n) {
        for (int c = 0; c < n; ++c) out[c] = grey[in[c] & 0x7FFF];
    });
}

// ---- textures

namespace {

constexpr int kTextureIndexFile = 9;
constexpr int kTextureDataFile = 10;
constexpr int kTextureIds = 4096;

// A texture item checked against its index record: the extra names the size, and the item must
// hold all its texels. Its shaded planes are made when it is first drawn.
struct TextureItem {
    std::vector<uint16_t> texels;
    int sizeIndex = 0;
    mutable std::unique_ptr<ShadedTexels> shades;  // made at the first draw

    bool check(int32_t id, const uint8_t* bytes, int32_t length, int32_t extra)
    {
        if (extra != 0 && extra != 1) {
            ZQReport::error("GetLandTexture: texture %d has the size %d, not 0 or 1. treated as missing.\n", id, extra);
            return false;
        }
        int side = 64 << extra;
        if (length < side * side * 2) {
            ZQReport::error("GetLandTexture: texture %d holds %d bytes, fewer than %d x %d texels. treated as missing.\n",
                            id, length, side, side);
            return false;
        }
        sizeIndex = extra;
        rebind(bytes, length);
        return true;
    }
    void rebind(const uint8_t* bytes, int32_t)
    {
        size_t n = static_cast<size_t>(64 << sizeIndex) * static_cast<size_t>(64 << sizeIndex);
        texels.resize(n);
        for (size_t i = 0; i < n; ++i) texels[i] = readLe16(bytes + 2 * i);
        if (shades) shades->reset(texels.data(), texels.size());
    }
};

CheckedItems<TextureItem>& textures()
{
    static CheckedItems<TextureItem> items(kTextureIndexFile, kTextureDataFile, kTextureIds);
    return items;
}

// One edge of the rasteriser: x, u, v and shade in 12-bit fixed point with their steps per row.
struct Edge {
    int32_t x = 0, u = 0, v = 0, shade = 0;
    int32_t dx = 0, du = 0, dv = 0, dshade = 0;
    void step()
    {
        x += dx;
        u += du;
        v += dv;
        shade += dshade;
    }
};

int32_t edgeStep(int32_t from, int32_t to, int32_t rows) { return static_cast<int32_t>((static_cast<int64_t>(to) - from) * 4096 / rows); }

// The edge from a to b (b.y > a.y); the left edge runs one pixel left of its vertices.
Edge makeEdge(const TriangleVertex& a, const TriangleVertex& b, bool leftEdge)
{
    Edge e;
    int32_t off = leftEdge ? 1 : 0;
    int32_t rows = b.y - a.y;
    e.x = (a.x - off) * 4096;
    e.u = a.u * 4096;
    e.v = a.v * 4096;
    e.shade = a.shade * 4096;
    e.dx = edgeStep(a.x - off, b.x - off, rows);
    e.du = edgeStep(a.u, b.u, rows);
    e.dv = edgeStep(a.v, b.v, rows);
    e.dshade = edgeStep(a.shade, b.shade, rows);
    return e;
}

// What every row of one triangle shares: the texture's shaded planes and the target.
struct Raster {
    ShadedTexels* shades;
    int side;
    int shift;
    uint16_t* target;
    int pitch;
    ptrdiff_t origin;
};

// 4096 / w for the row widths w of up to a few diagonals, kept in a table: the steps along a row
// divide by its width on every row.
int32_t rowReciprocal(int32_t w)
{
    static const std::array<int32_t, 4097> table = [] {
        std::array<int32_t, 4097> t{};
        for (int i = 1; i <= 4096; ++i) t[static_cast<size_t>(i)] = 4096 / i;
        return t;
    }();
    return w <= 4096 ? table[static_cast<size_t>(w)] : 4096 / w;
}

template <bool Grey>
void drawRow(const Raster& t, int y, const Edge& l, const Edge& r, const Rect& clip)
{
    if (y < clip.top || y >= clip.bottom) return;
    int L = l.x >> 12, R = r.x >> 12;
    if (R < L) return;  // crossed edges: nothing to fill (and no division by zero)
    int32_t k = rowReciprocal(R - L + 1);
    int32_t su = static_cast<int32_t>((static_cast<int64_t>(r.u) - l.u) * k >> 12);
    int32_t sv = static_cast<int32_t>((static_cast<int64_t>(r.v) - l.v) * k >> 12);
    int32_t ss = static_cast<int32_t>((static_cast<int64_t>(r.shade) - l.shade) * k >> 12);
    int32_t u = l.u, v = l.v, shade = l.shade;
    if (L < clip.left) {
        int skip = clip.left - L;
        u += su * skip;
        v += sv * skip;
        shade += ss * skip;
        L = clip.left;
    }
    int end = Grey ? std::min(R + 1, clip.right) : std::min(R, clip.right);
    if (L >= end) return;
    uint16_t* out = t.target + (t.origin + static_cast<ptrdiff_t>(y) * t.pitch + L);
    const int n = end - L;
    const int shift = t.shift;
    // The values move linearly along the row: when both ends lie inside the texture and the shade
    // range, no pixel between them needs its own checks.
    const int64_t lastU = u + static_cast<int64_t>(su) * (n - 1), lastV = v + static_cast<int64_t>(sv) * (n - 1),
                  lastS = shade + static_cast<int64_t>(ss) * (n - 1);
    const int64_t limit = static_cast<int64_t>(t.side) << 12;
    auto inside = [](int64_t a, int64_t b, int64_t hi) { return a >= 0 && b >= 0 && a < hi && b < hi; };
    if (inside(u, lastU, limit) && inside(v, lastV, limit) && inside(shade, lastS, 32 << 12)) {
        const int first = shade >> 12, last = static_cast<int>(lastS >> 12);
        if (first == last) {
            const uint16_t* plane = t.shades->plane(first, Grey);
            for (int i = 0; i < n; ++i, u += su, v += sv) out[i] = plane[((v >> 12) << shift) + (u >> 12)];
            return;
        }
        const uint16_t* planes[32];
        for (int level = std::min(first, last); level <= std::max(first, last); ++level)
            planes[level] = t.shades->plane(level, Grey);
        for (int i = 0; i < n; ++i, u += su, v += sv, shade += ss)
            out[i] = planes[shade >> 12][((v >> 12) << shift) + (u >> 12)];
        return;
    }
    for (int i = 0; i < n; ++i, u += su, v += sv, shade += ss) {
        // Stepping may run a little past the texture's edge: the texel is kept inside it.
        int tu = std::clamp(u >> 12, 0, t.side - 1), tv = std::clamp(v >> 12, 0, t.side - 1);
        out[i] = t.shades->plane(std::clamp(shade >> 12, 0, 31), Grey)[(tv << shift) + tu];
    }
}

template <bool Grey>
void rasterise(const LandTexture& t, const TriangleVertex vs[3], const Rect& clip)
{
    if (!t.texels || !SkipDrawHandler::target()) return;
    const int side = 64 << t.sizeIndex;
    ShadedTexels* shades = t.shades;
    if (!shades) {
        // A texture of the caller's own: planes of its texels as they are now, for this triangle.
        static ShadedTexels scratch;
        scratch.reset(t.texels, static_cast<size_t>(side) * static_cast<size_t>(side));
        shades = &scratch;
    }
    const Raster raster{shades, side, 6 + t.sizeIndex, SkipDrawHandler::target(), SkipDrawHandler::targetPitch(),
                        SkipDrawHandler::targetOrigin()};
    int ti = 0, bi = 0;
    for (int i = 1; i < 3; ++i) {
        if (vs[i].y < vs[ti].y) ti = i;
        if (vs[i].y > vs[bi].y) bi = i;
    }
    if (vs[bi].y - vs[ti].y < 1) return;
    int mi = 3 - ti - bi;
    const TriangleVertex &T = vs[ti], &B = vs[bi], &M = vs[mi];

    Edge left, right;
    bool leftEndsAtM = false, rightEndsAtM = false;
    if (M.y > T.y) {
        bool mRight;
        if (T.x == B.x && T.x < M.x) mRight = true;
        else if (T.x != B.x && T.x == M.x && T.x >= B.x) mRight = true;
        else if (T.x != B.x && T.x != M.x && M.y == B.y && B.x < M.x) mRight = true;
        else if (T.x == B.x || T.x == M.x || M.y == B.y) mRight = false;
        else mRight = ((B.x - T.x) * 4096) / (B.y - T.y) < ((M.x - T.x) * 4096) / (M.y - T.y);
        if (mRight) {
            right = makeEdge(T, M, false);
            left = makeEdge(T, B, true);
            rightEndsAtM = true;
        } else {
            left = makeEdge(T, M, true);
            right = makeEdge(T, B, false);
            leftEndsAtM = true;
        }
    } else {
        const TriangleVertex& a = T.x < M.x ? T : M;
        const TriangleVertex& b = T.x < M.x ? M : T;
        left = makeEdge(a, B, true);
        right = makeEdge(b, B, false);
    }
    for (int y = T.y; y <= M.y; ++y) {
        drawRow<Grey>(raster, y, left, right, clip);
        left.step();
        right.step();
    }
    if (B.y == M.y) return;
    if (leftEndsAtM) {
        left = makeEdge(M, B, true);
        left.step();
    }
    if (rightEndsAtM) {
        right = makeEdge(M, B, false);
        right.step();
    }
    for (int y = M.y + 1; y <= B.y; ++y) {
        drawRow<Grey>(raster, y, left, right, clip);
        left.step();
        right.step();
    }
}

}  // namespace

void ShadedTexels::reset(const uint16_t* texels, size_t count)
{
    m_texels = texels;
    m_count = count;
    m_built = 0;
}

const uint16_t* ShadedTexels::build(int slot)
{
    const bool grey = slot >= 32;
    if (m_planeSizes[slot] != m_count) {
        m_planes[slot].reset(new uint16_t[m_count]);
        m_planeSizes[slot] = m_count;
    }
    uint16_t* p = m_planes[slot].get();
    const uint8_t* dark = DarkenTable() + (slot & 31) * 32;
    const uint16_t* greyOf = GraphicManager::GreyTable();
    for (size_t i = 0; i < m_count; ++i) {
        uint16_t texel = m_texels[i] & 0x7FFF;
        if (grey) texel = greyOf[texel];
        p[i] = static_cast<uint16_t>((dark[(texel >> 10) & 31] << 10) | (dark[(texel >> 5) & 31] << 5) | dark[texel & 31]);
    }
    m_built |= uint64_t{1} << slot;
    return p;
}

bool GetLandTexture(int id, LandTexture& out)
{
    out = LandTexture{};
    if (id <= 0 || id >= kTextureIds) return false;
    const TextureItem* item = textures().get(id);
    if (!item) return false;
    if (!item->shades) {
        item->shades = std::make_unique<ShadedTexels>();
        item->shades->reset(item->texels.data(), item->texels.size());
    }
    out.texels = item->texels.data();
    out.sizeIndex = item->sizeIndex;
    out.shades = item->shades.get();
    return true;
}

void DrawTexturedTriangle(const LandTexture& texture, const TriangleVertex v[3], const Rect& clip)
{
    rasterise<false>(texture, v, clip);
}

void DrawTexturedTriangleGrey(const LandTexture& texture, const TriangleVertex v[3], const Rect& clip)
{
    rasterise<true>(texture, v, clip);
}

// ---- drawing the tiles

namespace {
bool playerIsGhost() { return CObjectManager::player && CObjectManager::player->IsGhost(); }
}  // namespace

void CLandTile::DrawClip(const Rect& r)
{
    if (landGraphic == 2) return;
    int x = left - DrawManager::scrollX, y = top - DrawManager::scrollY;
    if (playerIsGhost()) DrawLandArtGrey(landGraphic, x, y, r);
    else DrawLandArt(landGraphic, x, y, r);
}

// What a stretched tile drew when it was last drawn whole: its pixels row by row as spans, relative
// to its vertex origin (its left edge and the ground line of its top corner), and what they were
// drawn from (texture, grey, corners and shades; the split follows from the corners). The
// rasteriser's output only moves with the origin, and a clip only selects pixels of it, so a tile
// drawn again is copied from here.
//
// A repaint reads a few hundred of these, each once, so they are laid out for the memory: one
// block per tile, the header in one cache line, then the runs of the whole-tile copy and the
// pixels, which it reads in order, and last the spans that only a clipped tile reads.
struct StretchedLandPixels {
    struct Span {
        int16_t x, y, count;
        int32_t at;
    };

    uint64_t generation = 0;
    // The spans as the whole-tile copy reads them, for a target of `rowsPitch` pixels a row: each
    // span's offset from the vertex origin's pixel, where its pixels start, and its count. No
    // multiplication per span.
    ptrdiff_t rowsPitch = 0;
    int32_t textureId = 0;
    int32_t vertexShade[4] = {};
    int32_t spanCount = 0;
    int32_t pixelCount = 0;
    int16_t left = 0, right = 0;    // the columns the spans cover, [left, right)
    int16_t firstY = 0, lastY = 0;  // the rows of the first and the last span
    int8_t cornerZ[4] = {};
    bool grey = false;

    spanops::CopyRun* rows() { return reinterpret_cast<spanops::CopyRun*>(bytes() + kHeader); }
    const spanops::CopyRun* rows() const { return const_cast<StretchedLandPixels*>(this)->rows(); }
    uint16_t* pixels() { return reinterpret_cast<uint16_t*>(bytes() + pixelsAt(spanCount)); }
    const uint16_t* pixels() const { return const_cast<StretchedLandPixels*>(this)->pixels(); }
    Span* spans() { return reinterpret_cast<Span*>(bytes() + spansAt(spanCount, pixelCount)); }
    const Span* spans() const { return const_cast<StretchedLandPixels*>(this)->spans(); }

    // Whether a pixel was drawn at (x, y) from the vertex origin.
    bool holds(int x, int y) const
    {
        if (spanCount == 0 || y < firstY || y > lastY || x < left || x >= right) return false;
        for (const Span& s : std::span(spans(), static_cast<size_t>(spanCount))) {
            if (s.y > y) break;
            if (s.y == y && s.x <= x && x < s.x + s.count) return true;
        }
        return false;
    }

    bool drawnFrom(int texture, bool isGrey, const int8_t corners[4], const int32_t shades[4]) const
    {
        return textureId == texture && generation == CDHDCache::generation() && grey == isGrey &&
               std::equal(corners, corners + 4, cornerZ) && std::equal(shades, shades + 4, vertexShade);
    }

    void buildRows(ptrdiff_t pitch)
    {
        spanops::CopyRun* r = rows();
        const Span* s = spans();
        for (int32_t i = 0; i < spanCount; ++i) r[i] = {static_cast<int32_t>(s[i].y * pitch + s[i].x), s[i].at, s[i].count};
        rowsPitch = pitch;
    }

    // A block for `spanCount` spans of `pixelCount` pixels in all, its header filled but for what
    // the tile was drawn from.
    static std::unique_ptr<StretchedLandPixels> make(const std::vector<Span>& spans, const std::vector<uint16_t>& pixels)
    {
        const size_t n = spans.size(), m = pixels.size();
        void* block = ::operator new(spansAt(static_cast<int32_t>(n), static_cast<int32_t>(m)) + n * sizeof(Span),
                                     std::align_val_t{kHeader});
        std::unique_ptr<StretchedLandPixels> d(new (block) StretchedLandPixels);
        d->spanCount = static_cast<int32_t>(n);
        d->pixelCount = static_cast<int32_t>(m);
        std::copy(spans.begin(), spans.end(), d->spans());
        std::copy(pixels.begin(), pixels.end(), d->pixels());
        return d;
    }
    void operator delete(StretchedLandPixels* p, std::destroying_delete_t)
    {
        p->~StretchedLandPixels();
        ::operator delete(static_cast<void*>(p), std::align_val_t{kHeader});
    }

private:
    static constexpr size_t kHeader = 64;  // a cache line
    static size_t pixelsAt(int32_t spanCount) { return kHeader + static_cast<size_t>(spanCount) * sizeof(spanops::CopyRun); }
    static size_t spansAt(int32_t spanCount, int32_t pixelCount)
    {
        const size_t end = pixelsAt(spanCount) + static_cast<size_t>(pixelCount) * sizeof(uint16_t);
        return (end + alignof(Span) - 1) / alignof(Span) * alignof(Span);
    }
    std::byte* bytes() { return reinterpret_cast<std::byte*>(this); }
};
static_assert(sizeof(StretchedLandPixels) <= 64 && std::is_trivially_destructible_v<StretchedLandPixels>);

CStretchedLandTile::~CStretchedLandTile() = default;

namespace {

// Whether (x, y) lies in the triangle a, b, c or on its edges, whichever way round it is wound.
bool inTriangle(const int32_t a[2], const int32_t b[2], const int32_t c[2], int32_t x, int32_t y)
{
    auto side = [x, y](const int32_t p[2], const int32_t q[2]) {
        return static_cast<int64_t>(q[0] - p[0]) * (y - p[1]) - static_cast<int64_t>(q[1] - p[1]) * (x - p[0]);
    };
    const int64_t s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return !((s1 < 0 || s2 < 0 || s3 < 0) && (s1 > 0 || s2 > 0 || s3 > 0));
}

}  // namespace

bool CStretchedLandTile::Covers(int32_t wx, int32_t wy) const
{
    if (facesAway) return false;  // drawn as nothing
    const int32_t X = left, Y = (locX + locY) * kHalfLand;
    // What it drew there when last drawn whole (the rasteriser's own edges)...
    if (!DrawManager::undergroundClip && drawn && drawn->holds(wx - X, wy - Y)) return true;
    // ... or its triangles with the corners where the map's heights put them. These are shared
    // exactly with the tiles around, so a hill leaves no sliver between its tiles that none of them
    // covers (the rasteriser's corners lie a pixel or two off them, differently for each tile that
    // meets there); under the underground clip only the triangles drawn.
    const int32_t corner[4][2] = {{X + kHalfLand, Y - 4 * cornerZ[0]},
                                  {X + 2 * kHalfLand, Y + kHalfLand - 4 * cornerZ[1]},
                                  {X + kHalfLand, Y + 2 * kHalfLand - 4 * cornerZ[2]},
                                  {X, Y + kHalfLand - 4 * cornerZ[3]}};
    auto on = [&](const int32_t t[3], int32_t highest) {
        if (DrawManager::undergroundClip && cornerZ[highest] > DrawManager::clipHeight) return false;
        return inTriangle(corner[t[0]], corner[t[1]], corner[t[2]], wx, wy);
    };
    return on(triangle1, highestCorner1) || on(triangle2, highestCorner2);
}

void CStretchedLandTile::Release()
{
    drawn.reset();
    if (inList) RemoveFromDrawList();
    g_stretchedPool.giveBack(this);
}

void CStretchedLandTile::DrawTriangles(const LandTexture& texture, int X, int Y, bool grey, bool underground,
                                       const Rect& r) const
{
    const int last = (64 << texture.sizeIndex) - 1;
    const int corners[4][2] = {{0, 0}, {last, 0}, {last, last}, {0, last}};
    TriangleVertex v[4] = {{X + 22, Y - 4 * cornerZ[0] - 1, 0, 0, 0},
                           {X + 46, Y - 4 * cornerZ[1] + 22, 0, 0, 0},
                           {X + 23, Y - 4 * cornerZ[2] + 45, 0, 0, 0},
                           {X, Y - 4 * cornerZ[3] + 22, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i].u = corners[i][0];
        v[i].v = corners[i][1];
        v[i].shade = vertexShade[i];
    }
    auto triangle = [&](const int32_t t[3]) {
        const TriangleVertex tri[3] = {v[t[0]], v[t[1]], v[t[2]]};
        if (grey) DrawTexturedTriangleGrey(texture, tri, r);
        else DrawTexturedTriangle(texture, tri, r);
    };
    if (underground) {
        if (cornerZ[highestCorner1] <= DrawManager::clipHeight) triangle(triangle1);
        if (cornerZ[highestCorner2] <= DrawManager::clipHeight) triangle(triangle2);
        return;
    }
    if (cornerZ[0] == cornerZ[1] && cornerZ[1] == cornerZ[2] && cornerZ[3] - cornerZ[0] > 20) {
        triangle(triangle1);
        v[0].x += 1;
        triangle(triangle2);
        return;
    }
    triangle(triangle1);
    triangle(triangle2);
}

void CStretchedLandTile::Capture(int textureId, const LandTexture& texture, bool grey)
{
    // Every pixel the triangles can write, with the origin at (0, 0): rows from the highest vertex to
    // the lowest, columns from one left of the west vertex to the east one (moved one right at most).
    const int ys[4] = {-4 * cornerZ[0] - 1, -4 * cornerZ[1] + 22, -4 * cornerZ[2] + 45, -4 * cornerZ[3] + 22};
    const int top = *std::min_element(ys, ys + 4) - 1, bottom = *std::max_element(ys, ys + 4) + 2;
    const int x0 = -2, x1 = 50, width = x1 - x0;
    // No texel shades to a pixel with bit 15 set: it marks what the triangles left alone.
    constexpr uint16_t kUnwritten = 0x8000;
    static std::vector<uint16_t> canvas;
    canvas.assign(static_cast<size_t>(width) * static_cast<size_t>(bottom - top), kUnwritten);
    uint16_t* const target = SkipDrawHandler::target();
    const int pitch = SkipDrawHandler::targetPitch();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin();
    SkipDrawHandler::SetTarget(canvas.data(), width, -static_cast<ptrdiff_t>(top) * width - x0);
    DrawTriangles(texture, 0, 0, grey, false, Rect{x0, top, x1, bottom});
    SkipDrawHandler::SetTarget(target, pitch, origin);

    static std::vector<StretchedLandPixels::Span> spans;
    static std::vector<uint16_t> pixels;
    spans.clear();
    pixels.clear();
    int left = 0, right = 0;
    for (int y = top; y < bottom; ++y) {
        const uint16_t* row = canvas.data() + static_cast<size_t>(y - top) * width;
        for (int x = 0; x < width;) {
            if (row[x] == kUnwritten) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && row[end] != kUnwritten) ++end;
            spans.push_back({static_cast<int16_t>(x + x0), static_cast<int16_t>(y), static_cast<int16_t>(end - x),
                             static_cast<int32_t>(pixels.size())});
            pixels.insert(pixels.end(), row + x, row + end);
            if (spans.size() == 1) left = x + x0, right = end + x0;
            left = std::min(left, x + x0);
            right = std::max(right, end + x0);
            x = end;
        }
    }
    drawn = StretchedLandPixels::make(spans, pixels);
    StretchedLandPixels& d = *drawn;
    d.textureId = textureId;
    d.generation = CDHDCache::generation();
    d.grey = grey;
    for (int i = 0; i < 4; ++i) {
        d.cornerZ[i] = cornerZ[i];
        d.vertexShade[i] = vertexShade[i];
    }
    d.left = static_cast<int16_t>(left);
    d.right = static_cast<int16_t>(right);
    if (!spans.empty()) {
        d.firstY = spans.front().y;
        d.lastY = spans.back().y;
    }
}

void CStretchedLandTile::DrawClip(const Rect& r)
{
    if (facesAway || landGraphic == 2) return;
    const int textureId = landTile(landGraphic).texture;
    if (textureId == 0 || textureId >= kTextureIds || !SkipDrawHandler::target()) return;

    const int X = left - DrawManager::scrollX, Y = (locX + locY) * kHalfLand - DrawManager::scrollY;
    const bool grey = playerIsGhost();
    // While the data cache's generation stays, a texture number gives the same texels: pixels
    // captured from it with the same corners and shades are the pixels to draw, and the texture is
    // looked up only to capture them anew.
    const bool kept = drawn && drawn->drawnFrom(textureId, grey, cornerZ, vertexShade);
    if (DrawManager::undergroundClip || !kept) {
        LandTexture texture;
        if (!GetLandTexture(textureId, texture)) return;
        if (DrawManager::undergroundClip) {
            DrawTriangles(texture, X, Y, grey, true, r);
            return;
        }
        Capture(textureId, texture, grey);
    }
    StretchedLandPixels& d = *drawn;
    if (d.spanCount == 0) return;
    // The target's pixel (x, y) is target[origin + y * pitch + x]; the origin alone may lie outside it.
    uint16_t* const target = SkipDrawHandler::target();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin(), pitch = SkipDrawHandler::targetPitch();
    const uint16_t* const pixels = d.pixels();
    if (X + d.left >= r.left && X + d.right <= r.right && Y + d.firstY >= r.top && Y + d.lastY < r.bottom) {
        // The whole tile lies inside the clip (most tiles of a repaint): its rows as they are.
        const ptrdiff_t at = origin + static_cast<ptrdiff_t>(Y) * pitch + X;
        if (d.rowsPitch != pitch) d.buildRows(pitch);
        spanops::wide::copyRuns(target, at, pixels, d.rows(), static_cast<size_t>(d.spanCount));
        return;
    }
    // Cut by the clip: the spans' visible parts, a batch at a time.
    spanops::CopyRun batch[64];
    size_t n = 0;
    for (const StretchedLandPixels::Span& s : std::span(d.spans(), static_cast<size_t>(d.spanCount))) {
        const int y = Y + s.y;
        if (y < r.top) continue;
        if (y >= r.bottom) break;
        const int from = std::max(X + s.x, r.left), to = std::min(X + s.x + s.count, r.right);
        if (from >= to) continue;
        batch[n++] = {static_cast<int32_t>(y * pitch + from), s.at + (from - X - s.x), to - from};
        if (n == std::size(batch)) {
            spanops::wide::copyRuns(target, origin, pixels, batch, n);
            n = 0;
        }
    }
    spanops::wide::copyRuns(target, origin, pixels, batch, n);
}
