#include "world/light.h"

#include "base/bytes.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "data/mmf.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "world/drawitem.h"
#include "world/drawmanager.h"
#include "world/geometry.h"
#include "world/objectmanager.h"
#include "world/objects.h"
#include "world/world_hooks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

int32_t thelightthingie::globalLightLevel = 0;

namespace {

struct LightFiles {
    std::unique_ptr<CMMF> index;
    std::unique_ptr<CMMF> data;
    const uint8_t* indexBytes = nullptr;
    size_t indexSize = 0;
    const uint8_t* dataBytes = nullptr;
    size_t dataSize = 0;
};
LightFiles& files()
{
    static LightFiles f;
    return f;
}

// The strength tables of the coloured pass, indexed by a lift value 0..31.
constexpr std::array<uint8_t, 32> kS1 = {0, 0, 0, 0, 0, 0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,
                                         5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27};
constexpr std::array<uint8_t, 32> kS2 = {0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                         1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
constexpr std::array<uint8_t, 32> kS3 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

struct CodeRange {
    int first;
    int last;
    int code;
};
constexpr CodeRange kColorRanges[] = {
    {4012, 4012, 30},   {2555, 2580, 30},   {4017, 4017, 60},   {6522, 6569, 60},   {6571, 6582, 60},
    {5703, 5703, 61},   {6217, 6224, 61},   {6227, 6234, 61},   {6587, 6587, 40},   {7979, 7979, 40},
    {3633, 3635, 40},   {2581, 2601, 666},  {2842, 2847, 666},  {2848, 2853, 666},  {2854, 2856, 666},
    {3553, 3562, 31},   {4846, 4941, 31},   {12394, 12955, 31}, {13371, 13420, 31}, {13639, 13644, 31},
    {14732, 14751, 31}, {15911, 15930, 31}, {7885, 7887, 1},    {7888, 7890, 1},    {14612, 14633, 1},
    {15874, 15883, 1},  {8148, 8148, 2},    {3948, 3948, 2},    {3629, 3632, 62},   {3676, 3690, 6},
    {14662, 14692, 6},  {14695, 14714, 6},
};

std::array<std::array<uint32_t, 1024>, 3>& shiftTables()
{
    static std::array<std::array<uint32_t, 1024>, 3> t{};
    return t;
}

int clampDarkness(int v) { return v < 0 ? 0 : v > thelightthingie::kMaxDarkness ? thelightthingie::kMaxDarkness : v; }
// A lift value as a table index: values from the file outside 0..31 are cut to it.
int liftIndex(int v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

// A light that reaches the rectangle being lit: its image's view rectangle and values, and its colour.
struct VisibleLight {
    Rect rect;
    const int8_t* values;
    int width;
    int code;
};

// True when the cell in front of the owner (x + 1, y + 1) holds something tall enough to shade it.
bool occluded(const CObj& owner)
{
    int x = owner.locX + 1, y = owner.locY + 1;
    for (const CDrawItem* p = DrawMapThingie::table[y & 63][x & 63]; p; p = p->nextDraw) {
        if (p->locZ <= owner.locZ + 4 || p->IsMobile() || p->IsBigMobComponent() || p->IsHidden()) continue;
        if (p->IsLand() || !(p->GetTileFlags() & 0x4)) return true;
    }
    return false;
}

// The lights of the list that shine into r.
void gatherLights(const Rect& r, bool colored, std::vector<VisibleLight>& out)
{
    out.clear();
    for (CObj* o = CObjectManager::lightList.head; o; o = o->lightLinks.next) {
        const CObj* owner = nullptr;
        int id = 0;
        thelightthingie::LightOwner(*o, colored, owner, id);
        if (!owner || owner->IsHidden() || !owner->inList || id >= thelightthingie::kLightIds) continue;
        thelightthingie::LightImage image;
        if (!thelightthingie::GetImage(id, image)) continue;
        if (occluded(*owner)) continue;
        Rect lr = thelightthingie::LightRect(*owner, image);
        if (!RectsIntersect(lr, r)) continue;
        out.push_back(VisibleLight{lr, image.values, image.width, colored ? thelightthingie::ColorCode(o->graphic) : 0});
    }
}

// The channel losses of a coloured light of code `code` with lift value v.
void colorLoss(int code, int v, int& red, int& green, int& blue)
{
    int i = liftIndex(v);
    red = green = blue = 0;
    switch (code) {
    case 1: green = kS2[static_cast<size_t>(i)]; break;
    case 2: red = green = v >> 1, blue = v; break;
    case 6: red = kS3[static_cast<size_t>(i)], blue = kS2[static_cast<size_t>(i)]; break;
    case 30: red = v, green = v >> 1; break;
    case 31: red = kS2[static_cast<size_t>(i)], green = kS2[static_cast<size_t>(i)] >> 1; break;
    case 40: red = v; break;
    case 60: red = green = kS2[static_cast<size_t>(i)]; break;
    case 61: red = green = kS1[static_cast<size_t>(i)]; break;
    case 62: red = green = blue = kS1[static_cast<size_t>(i)]; break;
    default: red = green = blue = v; break;
    }
}

// Darkening a channel c by level L is darken table row L, column c: c * (32 - L) / 32, which is
// (c * (32 - L)) >> 5. The rows below are written with that product so that the compiler can work
// on many pixels at once; the results are the table's.

// Eight pixels (or eight darkness levels) in one vector: plain C++ on GCC's and Clang's vector types,
// which the compilers turn into the machine's 16-bit lane operations.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Levels = uint8_t __attribute__((vector_size(8)));
constexpr int kLanes = 8;

inline Lanes loadLanes(const uint16_t* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storeLanes(uint16_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
inline Lanes loadLevels(const uint8_t* d)
{
    Levels v;
    std::memcpy(&v, d, sizeof v);
    return __builtin_convertvector(v, Lanes);
}

// Pixels p darkened by the factors k = 32 - level of each lane (the same form for one pixel).
template <class T>
inline T darkenLanes(T p, T kr, T kg, T kb, bool to565)
{
    T r = (((p >> 10) & 31) * kr) >> 5, g = (((p >> 5) & 31) * kg) >> 5, b = ((p & 31) * kb) >> 5;
    return to565 ? static_cast<T>((r << 11) | (g << 6) | b) : static_cast<T>((r << 10) | (g << 5) | b);
}

// One row of n pixels darkened by one level for all three channels.
void darkenRowUniform(uint16_t* px, int n, int level, bool to565)
{
    if (level == 0) {
        // Darkness 0 keeps every channel: only the conversion to 5-6-5 is left (red and green
        // one bit up, blue where it is), which is two masks and a shift per pixel.
        if (!to565) return;
        int i = 0;
        for (; i + kLanes <= n; i += kLanes) {
            Lanes p = loadLanes(px + i);
            storeLanes(px + i, ((p & 0x7FE0) << 1) | (p & 0x1F));
        }
        for (; i < n; ++i) px[i] = static_cast<uint16_t>(((px[i] & 0x7FE0) << 1) | (px[i] & 0x1F));
        return;
    }
    const uint16_t k = static_cast<uint16_t>(32 - level);
    const Lanes kv = Lanes{} + k;
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) storeLanes(px + i, darkenLanes(loadLanes(px + i), kv, kv, kv, to565));
    for (; i < n; ++i) px[i] = static_cast<uint16_t>(darkenLanes<uint32_t>(px[i], k, k, k, to565));
}

// One row darkened per pixel and channel: levels lr, lg, lb (the same array for the plain pass).
void darkenRow(uint16_t* px, int n, const uint8_t* lr, const uint8_t* lg, const uint8_t* lb, bool to565)
{
    const Lanes thirtyTwo = Lanes{} + 32;
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        storeLanes(px + i, darkenLanes(loadLanes(px + i), thirtyTwo - loadLevels(lr + i), thirtyTwo - loadLevels(lg + i),
                                       thirtyTwo - loadLevels(lb + i), to565));
    for (; i < n; ++i)
        px[i] = static_cast<uint16_t>(darkenLanes<uint32_t>(px[i], 32u - lr[i], 32u - lg[i], 32u - lb[i], to565));
}

void darkenBlockUniform(const Rect& b, int level, bool to565)
{
    for (int y = b.top; y < b.bottom; ++y) darkenRowUniform(SkipDrawHandler::targetPixel(b.left, y), b.right - b.left, level, to565);
}

// Lowers each darkness of d by the lift values v (one row), never below 0 nor above 31; eight at a
// time in 16-bit lanes (a value from the file may be negative and darken).
using Wide = int16_t __attribute__((vector_size(16)));
using Darkness8 = uint8_t __attribute__((vector_size(8)));
using Lift8 = int8_t __attribute__((vector_size(8)));
void liftRow(uint8_t* d, const int8_t* v, int n)
{
    const Wide top = Wide{} + thelightthingie::kMaxDarkness;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        Darkness8 dv;
        Lift8 vv;
        std::memcpy(&dv, d + x, 8);
        std::memcpy(&vv, v + x, 8);
        Wide a = __builtin_convertvector(dv, Wide) - __builtin_convertvector(vv, Wide);
        a &= ~(a < 0);  // below 0: 0
        Wide over = a > top;
        a = (a & ~over) | (top & over);  // above 31: 31
        dv = __builtin_convertvector(a, Darkness8);
        std::memcpy(d + x, &dv, 8);
    }
    for (; x < n; ++x) d[x] = static_cast<uint8_t>(clampDarkness(d[x] - v[x]));
}

// Lowers each darkness of d by loss[value] (one row), clamped as liftRow does.
void liftRowBy(uint8_t* d, const int8_t* v, int n, const int8_t* loss)
{
    for (int x = 0; x < n; ++x) d[x] = static_cast<uint8_t>(clampDarkness(d[x] - loss[static_cast<uint8_t>(v[x])]));
}

// The loss of each channel of a colour code by lift value (indexed by the stored byte), made from
// colorLoss once per code; a channel whose loss is the value itself is lifted sixteen at a time,
// one that loses nothing is skipped.
struct ChannelLosses {
    int8_t loss[3][256];
    bool any[3];
    bool identity[3];
};

const ChannelLosses& lossesFor(int code)
{
    static constexpr int kCodes[] = {1, 2, 6, 30, 31, 40, 60, 61, 62, 666};
    static const std::array<ChannelLosses, std::size(kCodes)> tables = [] {
        std::array<ChannelLosses, std::size(kCodes)> t{};
        for (size_t k = 0; k < std::size(kCodes); ++k) {
            ChannelLosses& c = t[k];
            for (int ch = 0; ch < 3; ++ch) c.identity[ch] = true;
            for (int b = 0; b < 256; ++b) {
                const int v = static_cast<int8_t>(b);
                int loss[3];
                colorLoss(kCodes[k], v, loss[0], loss[1], loss[2]);
                for (int ch = 0; ch < 3; ++ch) {
                    c.loss[ch][b] = static_cast<int8_t>(loss[ch]);
                    c.any[ch] = c.any[ch] || loss[ch] != 0;
                    c.identity[ch] = c.identity[ch] && loss[ch] == v;
                }
            }
        }
        return t;
    }();
    for (size_t k = 0; k + 1 < std::size(kCodes); ++k)
        if (kCodes[k] == code) return tables[k];
    return tables[std::size(kCodes) - 1];  // every other code loses the value on all three
}

// Runs `apply` on each block of 64 x 48 pixels of r, left to right, bands top to bottom.
template <class Apply>
void forEachBlock(const Rect& r, Apply apply)
{
    for (int top = r.top; top < r.bottom; top += thelightthingie::kBlockHeight) {
        int bottom = std::min(top + thelightthingie::kBlockHeight, r.bottom);
        for (int left = r.left; left < r.right; left += thelightthingie::kBlockWidth)
            apply(Rect{left, top, std::min(left + thelightthingie::kBlockWidth, r.right), bottom});
    }
}

std::vector<VisibleLight>& scratchLights()
{
    static std::vector<VisibleLight> lights;
    return lights;
}

}  // namespace

// ---- the darken tables

void BuildDarkenTables()
{
    const uint8_t* dark = DarkenTable();
    auto& t = shiftTables();
    for (int i = 0; i < 1024; ++i) {
        t[0][static_cast<size_t>(i)] = dark[i];
        t[1][static_cast<size_t>(i)] = static_cast<uint32_t>(dark[i]) << 5;
        t[2][static_cast<size_t>(i)] = static_cast<uint32_t>(dark[i]) << 10;
    }
}

const uint32_t* DarkenShiftTable(int channel) { return shiftTables()[static_cast<size_t>(std::clamp(channel, 0, 2))].data(); }

// ---- start-up and the images

void thelightthingie::startup()
{
    ZQReport::message("thelightthingie::startup:\n");
    BuildDarkenTables();
    LightFiles& f = files();
    f.index = std::make_unique<CMMF>(FileManager::findInInstallFolders("lightidx.mul").c_str());
    f.data = std::make_unique<CMMF>(FileManager::findInInstallFolders("light.mul").c_str());
    f.indexBytes = f.index->Open();
    f.indexSize = f.indexBytes ? f.index->Size() : 0;
    f.dataBytes = f.data->Open();
    f.dataSize = f.dataBytes ? f.data->Size() : 0;
    if (!f.indexBytes || !f.dataBytes) ZQReport::warning("thelightthingie::startup: no light images: nothing gives light.\n");
    WorldHooks& h = worldHooks();
    h.invalidateLightArea = InvalidateLight;
    h.adjustGlobalLight = AdjustGlobalLight;
}

void thelightthingie::shutdown() { ZQReport::message("thelightthingie::shutdown:\n"); }

void thelightthingie::UseImages(const uint8_t* index, size_t indexSize, const uint8_t* data, size_t dataSize)
{
    LightFiles& f = files();
    f.indexBytes = index;
    f.indexSize = index ? indexSize : 0;
    f.dataBytes = data;
    f.dataSize = data ? dataSize : 0;
}

bool thelightthingie::GetImage(int id, LightImage& out)
{
    out = LightImage{};
    const LightFiles& f = files();
    if (id < 0 || id >= kLightIds || !f.indexBytes || !f.dataBytes) return false;
    size_t at = static_cast<size_t>(id) * kIndexRecordBytes;
    if (at + kIndexRecordBytes > f.indexSize) return false;
    const uint8_t* record = f.indexBytes + at;
    int64_t offset = readLe32(record), length = readLe32(record + 4);
    int w = readLe16(record + 8), h = readLe16(record + 10);
    int64_t need = static_cast<int64_t>(w) * h;
    if (offset < 0 || w == 0 || h == 0 || need > length || static_cast<uint64_t>(offset + need) > f.dataSize) return false;
    out.values = reinterpret_cast<const int8_t*>(f.dataBytes + offset);
    out.width = w;
    out.height = h;
    return true;
}

int thelightthingie::ColorCode(int graphic)
{
    for (const CodeRange& r : kColorRanges)
        if (graphic >= r.first && graphic <= r.last) return r.code;
    return 666;
}

// ---- levels

void thelightthingie::SetGlobalLightLevel(int level)
{
    if (level == globalLightLevel) return;
    globalLightLevel = level;
    if (worldHooks().refreshRadar) worldHooks().refreshRadar();
    DrawManager::InvalidateAll();
}

void thelightthingie::AdjustGlobalLight(int delta) { globalLightLevel += delta; }

int thelightthingie::DarknessLevel()
{
    const CPlayerMobile* p = CObjectManager::player;
    if (p && p->IsGhost()) return 0;
    int personal = p ? p->personalLight : 0;
    return clampDarkness(globalLightLevel - personal);
}

// ---- owners, rectangles, invalidation

void thelightthingie::LightOwner(const CObj& o, bool colored, const CObj*& owner, int& id)
{
    const CContainerObj* holder = o.IsDynamic() ? static_cast<const CDynamicObj&>(o).container : nullptr;
    if (holder) {
        owner = holder;
        id = o.GetHeldLightImage();
    } else {
        owner = &o;
        id = o.lightByte;
    }
    if (colored && IsFixedLightGraphic(o.graphic)) id = 2;
}

Rect thelightthingie::LightRect(const CObj& owner, const LightImage& image)
{
    WorldPixel g = worldPixel(owner.locX, owner.locY, owner.locZ);
    int32_t sx = 0, sy = 0;
    if (owner.IsMobile()) {
        const CMobile& m = static_cast<const CMobile&>(owner);
        g = worldPixel(owner.locX, owner.locY, m.ShownZ());  // the light goes where the picture is
        int32_t ox = m.pixelOffsetX, oy = m.pixelOffsetY;
        if (owner.IsPlayer()) {
            // The player's picture moves by its step offsets, added.
            ox = oy = 0;
            if (worldHooks().playerStepOffset) worldHooks().playerStepOffset(ox, oy);
            ox = -ox;
            oy = -oy;
        }
        sx = g.x + 1 - ox - DrawManager::scrollX;
        sy = g.y + 20 - oy - DrawManager::scrollY;
    } else {
        sx = g.x - DrawManager::scrollX;
        sy = g.y + 43 - DrawManager::scrollY;
    }
    int32_t left = sx - image.width / 2, top = sy - image.height / 2 - 22;
    return Rect{left, top, left + image.width, top + image.height};
}

// Both ids are dirtied: the coloured pass draws some graphics with light 2, and a switch of the
// option between frames must not leave the other pass's light behind.
void thelightthingie::InvalidateLight(const CObj& o)
{
    for (bool colored : {false, true}) {
        const CObj* owner = nullptr;
        int id = 0;
        LightOwner(o, colored, owner, id);
        LightImage image;
        if (!owner || !GetImage(id, image)) continue;
        DrawManager::DirtyRect(LightRect(*owner, image));
    }
}

// ---- the passes

void thelightthingie::ApplyLight(const Rect& r)
{
    std::vector<VisibleLight>& lights = scratchLights();
    gatherLights(r, false, lights);
    const int base = DarknessLevel();
    const bool to565 = config().use565;
    uint8_t dark[kBlockWidth * kBlockHeight];
    forEachBlock(r, [&](const Rect& b) {
        const int w = b.right - b.left, h = b.bottom - b.top;
        bool lit = false;
        for (const VisibleLight& l : lights) {
            if (!RectsIntersect(l.rect, b)) continue;
            if (!lit) std::fill(dark, dark + w * h, static_cast<uint8_t>(base));
            lit = true;
            int x0 = std::max(l.rect.left, b.left), x1 = std::min(l.rect.right, b.right);
            int y0 = std::max(l.rect.top, b.top), y1 = std::min(l.rect.bottom, b.bottom);
            for (int y = y0; y < y1; ++y)
                liftRow(dark + (y - b.top) * w + (x0 - b.left),
                        l.values + static_cast<ptrdiff_t>(y - l.rect.top) * l.width + (x0 - l.rect.left), x1 - x0);
        }
        if (!lit) {
            // One darkness for the whole block: nothing to do unless it darkens or converts.
            if (base != 0 || to565) darkenBlockUniform(b, base, to565);
            return;
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* d = dark + y * w;
            darkenRow(SkipDrawHandler::targetPixel(b.left, b.top + y), w, d, d, d, to565);
        }
    });
}

void thelightthingie::ApplyColoredLight(const Rect& r)
{
    std::vector<VisibleLight>& lights = scratchLights();
    gatherLights(r, true, lights);
    const int base = DarknessLevel();
    const bool to565 = config().use565;
    // The red, green and blue darkness of each pixel of the block, one plane each.
    constexpr int kPlane = kBlockWidth * kBlockHeight;
    uint8_t dark[kPlane * 3];
    forEachBlock(r, [&](const Rect& b) {
        const int w = b.right - b.left, h = b.bottom - b.top;
        bool lit = false;
        for (const VisibleLight& l : lights) {
            if (!RectsIntersect(l.rect, b)) continue;
            if (!lit) std::fill(dark, dark + kPlane * 3, static_cast<uint8_t>(base));
            lit = true;
            int x0 = std::max(l.rect.left, b.left), x1 = std::min(l.rect.right, b.right);
            int y0 = std::max(l.rect.top, b.top), y1 = std::min(l.rect.bottom, b.bottom);
            const ChannelLosses& losses = lossesFor(l.code);
            for (int ch = 0; ch < 3; ++ch) {
                if (!losses.any[ch]) continue;
                uint8_t* plane = dark + ch * kPlane;
                for (int y = y0; y < y1; ++y) {
                    const int8_t* v = l.values + static_cast<ptrdiff_t>(y - l.rect.top) * l.width + (x0 - l.rect.left);
                    uint8_t* d = plane + (y - b.top) * w + (x0 - b.left);
                    if (losses.identity[ch]) liftRow(d, v, x1 - x0);
                    else liftRowBy(d, v, x1 - x0, losses.loss[ch]);
                }
            }
        }
        if (!lit) {
            if (base != 0 || to565) darkenBlockUniform(b, base, to565);
            return;
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* d = dark + y * w;
            darkenRow(SkipDrawHandler::targetPixel(b.left, b.top + y), w, d, d + kPlane, d + 2 * kPlane, to565);
        }
    });
}
