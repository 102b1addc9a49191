#include "world/model/light.h"

#include "base/bytes.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "data/mmf.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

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

constexpr int clampDarkness(int v) { return v < 0 ? 0 : v > thelightthingie::kMaxDarkness ? thelightthingie::kMaxDarkness : v; }
// A lift value as a table index: values from the file outside 0..31 are cut to it.
constexpr int liftIndex(int v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

// A light that reaches the rectangle being lit: its image's view rectangle and values, and its colour.
struct VisibleLight {
    Rect rect;
    Rect lit;  // the part of rect inside the rectangle being lit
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
        const Rect lit = RectIntersection(lr, r);
        out.push_back(
            VisibleLight{lr, lit, image.values, image.width, colored ? thelightthingie::ColorCode(o->graphic) : 0});
    }
}

// The channel losses of a coloured light of code `code` with lift value v.
constexpr void colorLoss(int code, int v, int& red, int& green, int& blue)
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

// The row loops below are plain loops that the compiler turns into lane operations. On x86-64 each
// is built three times, for AVX-512 (thirty-two pixels a step), for AVX2 (sixteen) and for the base
// instruction set (eight), and the program loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define ZQ_ROW_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define ZQ_ROW_CLONES
#endif

// Darkening a channel c by level L is darken table row L, column c: c * (32 - L) / 32, that is
// (c * k) >> 5 with k = 32 - L. With K = k << 10 that is the high half of a 16-bit product:
// high(c << 6, K) = c * k, and high(c << 1, K) = (c * k) >> 5. A pixel shifted left once holds red
// at bits 11-15, green at 6-10 and blue at 1-5, so
//   high(red << 11 | blue << 1, K) = (red * k) << 5 | (blue * k) >> 5  (blue's part stays below 32),
//   high(green << 6, K)            = green * k,
// and masking each keeps the darkened channels in place: two products darken all three channels by
// one level. K is at most 32 << 10, so every product fits 32 bits.
inline uint16_t highProduct(uint16_t a, uint16_t b) { return static_cast<uint16_t>((uint32_t{a} * b) >> 16); }
inline uint16_t factorOf(int level) { return static_cast<uint16_t>((32 - level) << 10); }

// Pixel p darkened by factor K in all three channels.
inline uint16_t darkenedBy(uint16_t p, uint16_t K)
{
    const uint16_t p2 = static_cast<uint16_t>(p << 1);
    return static_cast<uint16_t>((highProduct(static_cast<uint16_t>(p2 & 0xF83E), K) & 0x7C1F) |
                                 (highProduct(static_cast<uint16_t>(p2 & 0x07C0), K) & 0x03E0));
}
// Pixel p darkened per channel.
inline uint16_t darkenedBy(uint16_t p, uint16_t Kr, uint16_t Kg, uint16_t Kb)
{
    const uint16_t p2 = static_cast<uint16_t>(p << 1);
    return static_cast<uint16_t>((highProduct(static_cast<uint16_t>(p2 & 0xF800), Kr) & 0x7C00) |
                                 (highProduct(static_cast<uint16_t>(p2 & 0x07C0), Kg) & 0x03E0) |
                                 highProduct(static_cast<uint16_t>(p2 & 0x003E), Kb));
}
// A 5-5-5 pixel as 5-6-5: red and green one bit up, blue where it is.
inline uint16_t to565Form(uint16_t q) { return static_cast<uint16_t>(((q & 0x7FE0) << 1) | (q & 0x1F)); }
inline uint16_t shown(uint16_t q, bool to565) { return to565 ? to565Form(q) : q; }

// The row loops: templates on the pixel form so that they hold no branch, inlined into the
// functions below, which are the ones built for each instruction set (a function made for several
// sets cannot be a template itself).
#define ZQ_ROW_LOOP inline __attribute__((always_inline))
#define ZQ_ROW_STEP __attribute__((always_inline))

// Maps a row of n elements in place, W a step (W: 128 bytes of them), by step(i, out), which writes
// into out[0..W) what elements i..i + W - 1 become, reading only the row as it was there. The last W
// are worked out first, from the row as it was, and stored after the steps, so that no step needs a
// remainder loop: a row of 20 or 100 pixels (a light's span, the row beside it) stays in vector
// lanes, where a plain loop would do its last part one element at a time. A row shorter than W is
// mapped the same way W / 2 a step, down to single elements.
template <int W, class T, class Step>
ZQ_ROW_LOOP void mapRow(T* row, int n, Step step)
{
    if (n >= W) {
        T tail[W];
        step.template operator()<W>(n - W, tail);
        for (int i = 0; i + W <= n; i += W) step.template operator()<W>(i, row + i);
        std::memcpy(row + n - W, tail, sizeof tail);
    } else if constexpr (W > 4) {
        mapRow<W / 2>(row, n, step);
    } else {
        for (int i = 0; i < n; ++i) step.template operator()<1>(i, row + i);
    }
}
template <class T, class Step>
ZQ_ROW_LOOP void mapRow(T* row, int n, Step step)
{
    mapRow<static_cast<int>(128 / sizeof(T))>(row, n, step);
}

// One row of n pixels darkened by one level for all three channels.
template <bool To565>
ZQ_ROW_LOOP void darkenUniformLoop(uint16_t* px, int n, int level)
{
    if (level == 0) {
        // Darkness 0 keeps every channel: only the conversion to 5-6-5 is left.
        if (To565)
            mapRow(px, n, [&]<int W>(int i, uint16_t* out) ZQ_ROW_STEP {
                for (int k = 0; k < W; ++k) out[k] = to565Form(px[i + k]);
            });
        return;
    }
    const uint16_t K = factorOf(level);
    mapRow(px, n, [&]<int W>(int i, uint16_t* out) ZQ_ROW_STEP {
        for (int k = 0; k < W; ++k) out[k] = shown(darkenedBy(px[i + k], K), To565);
    });
}

// One row darkened per pixel by levels l (all three channels alike: the plain pass).
template <bool To565>
ZQ_ROW_LOOP void darkenPlainLoop(uint16_t* px, int n, const uint8_t* __restrict l)
{
    mapRow(px, n, [&]<int W>(int i, uint16_t* out) ZQ_ROW_STEP {
        for (int k = 0; k < W; ++k) out[k] = shown(darkenedBy(px[i + k], factorOf(l[i + k])), To565);
    });
}

// One row darkened per pixel and channel by levels lr, lg, lb (the coloured pass).
template <bool To565>
ZQ_ROW_LOOP void darkenColoredLoop(uint16_t* px, int n, const uint8_t* __restrict lr, const uint8_t* __restrict lg,
                                   const uint8_t* __restrict lb)
{
    mapRow(px, n, [&]<int W>(int i, uint16_t* out) ZQ_ROW_STEP {
        for (int k = 0; k < W; ++k)
            out[k] = shown(darkenedBy(px[i + k], factorOf(lr[i + k]), factorOf(lg[i + k]), factorOf(lb[i + k])), To565);
    });
}

ZQ_ROW_CLONES void darkenUniform555(uint16_t* px, int n, int level) { darkenUniformLoop<false>(px, n, level); }
ZQ_ROW_CLONES void darkenUniform565(uint16_t* px, int n, int level) { darkenUniformLoop<true>(px, n, level); }
ZQ_ROW_CLONES void darkenPlain555(uint16_t* px, int n, const uint8_t* l) { darkenPlainLoop<false>(px, n, l); }
ZQ_ROW_CLONES void darkenPlain565(uint16_t* px, int n, const uint8_t* l) { darkenPlainLoop<true>(px, n, l); }
ZQ_ROW_CLONES void darkenColored555(uint16_t* px, int n, const uint8_t* lr, const uint8_t* lg, const uint8_t* lb)
{
    darkenColoredLoop<false>(px, n, lr, lg, lb);
}
ZQ_ROW_CLONES void darkenColored565(uint16_t* px, int n, const uint8_t* lr, const uint8_t* lg, const uint8_t* lb)
{
    darkenColoredLoop<true>(px, n, lr, lg, lb);
}

// The target's rows: pixel (x, y) is pixels[origin + y * pitch + x] (the origin alone may lie outside
// the buffer).
struct TargetRows {
    uint16_t* pixels;
    ptrdiff_t origin;
    ptrdiff_t pitch;
    uint16_t* row(int x, int y) const { return pixels + (origin + y * pitch + x); }
};
TargetRows targetRows() { return {SkipDrawHandler::target(), SkipDrawHandler::targetOrigin(), SkipDrawHandler::targetPitch()}; }

// n pixels darkened by one level.
void darkenRowUniform(uint16_t* px, int n, int level, bool to565)
{
    if (n <= 0) return;
    if (to565) darkenUniform565(px, n, level);
    else darkenUniform555(px, n, level);
}

// Lowers each darkness of d by the loss of each lift value v (one row), never below 0 nor above
// 31 (a value from the file may be negative and darken). The loss is the value itself or one of
// the coloured pass's strengths of it; the strength tables are read as the lines they are made of,
// so that the row stays one vector loop:
//   S1(i) = max(0, (i - 6) >> 1, i - 11, 2i - 35), S2(i) = max(0, i - 15, 2i - 34), S3(i) = max(0, i - 23),
// with i the value cut to 0..31.
enum class Loss : uint8_t { None, Value, HalfValue, S1, S2, HalfS2, S3 };

// The arithmetic stays in 8 bits (every step fits) so that a row is one byte-lane loop.
template <Loss kind>
constexpr int8_t lossOf(int8_t v)
{
    using B = int8_t;
    const B i = std::min<B>(std::max<B>(v, 0), 31);
    switch (kind) {
    case Loss::None: return 0;
    case Loss::Value: return v;
    case Loss::HalfValue: return static_cast<B>(v >> 1);
    case Loss::S1:
        return std::max<B>(std::max<B>(0, static_cast<B>((i - 6) >> 1)),
                           std::max<B>(static_cast<B>(i - 11), static_cast<B>(2 * i - 35)));
    case Loss::S2: return std::max<B>(0, std::max<B>(static_cast<B>(i - 15), static_cast<B>(2 * i - 34)));
    case Loss::HalfS2:
        return static_cast<B>(std::max<B>(0, std::max<B>(static_cast<B>(i - 15), static_cast<B>(2 * i - 34))) >> 1);
    case Loss::S3: return std::max<B>(0, static_cast<B>(i - 23));
    }
    return 0;
}

// d - loss cut to 0..31: the darkness is at most 31, so a loss below -32 gives 31 as -32 does, and
// with the loss at -32 or more the difference fits a signed byte.
constexpr uint8_t liftedBy(uint8_t d, int8_t loss)
{
    using B = int8_t;
    const B a = static_cast<B>(static_cast<B>(d) - std::max<B>(loss, -32));
    return static_cast<uint8_t>(std::min<B>(std::max<B>(a, 0), thelightthingie::kMaxDarkness));
}
template <Loss kind>
constexpr uint8_t lifted(uint8_t d, int8_t v)
{
    return liftedBy(d, lossOf<kind>(v));
}

template <Loss kind>
ZQ_ROW_LOOP void liftLoop(uint8_t* d, const int8_t* __restrict v, int n)
{
    mapRow(d, n, [&]<int W>(int i, uint8_t* out) ZQ_ROW_STEP {
        for (int k = 0; k < W; ++k) out[k] = lifted<kind>(d[i + k], v[i + k]);
    });
}

ZQ_ROW_CLONES void liftByValue(uint8_t* d, const int8_t* v, int n) { liftLoop<Loss::Value>(d, v, n); }
ZQ_ROW_CLONES void liftByHalfValue(uint8_t* d, const int8_t* v, int n) { liftLoop<Loss::HalfValue>(d, v, n); }
ZQ_ROW_CLONES void liftByS1(uint8_t* d, const int8_t* v, int n) { liftLoop<Loss::S1>(d, v, n); }
ZQ_ROW_CLONES void liftByS2(uint8_t* d, const int8_t* v, int n) { liftLoop<Loss::S2>(d, v, n); }
ZQ_ROW_CLONES void liftByHalfS2(uint8_t* d, const int8_t* v, int n) { liftLoop<Loss::HalfS2>(d, v, n); }
ZQ_ROW_CLONES void liftByS3(uint8_t* d, const int8_t* v, int n) { liftLoop<Loss::S3>(d, v, n); }

void liftRow(uint8_t* d, const int8_t* v, int n, Loss kind)
{
    switch (kind) {
    case Loss::None: return;
    case Loss::Value: liftByValue(d, v, n); return;
    case Loss::HalfValue: liftByHalfValue(d, v, n); return;
    case Loss::S1: liftByS1(d, v, n); return;
    case Loss::S2: liftByS2(d, v, n); return;
    case Loss::HalfS2: liftByHalfS2(d, v, n); return;
    case Loss::S3: liftByS3(d, v, n); return;
    }
}

// The losses of the red, green and blue darkness under a light of colour code `code`.
struct ChannelLosses {
    Loss channel[3];
};

constexpr ChannelLosses lossesFor(int code)
{
    using L = Loss;
    switch (code) {
    case 1: return {{L::None, L::S2, L::None}};
    case 2: return {{L::HalfValue, L::HalfValue, L::Value}};
    case 6: return {{L::S3, L::None, L::S2}};
    case 30: return {{L::Value, L::HalfValue, L::None}};
    case 31: return {{L::S2, L::HalfS2, L::None}};
    case 40: return {{L::Value, L::None, L::None}};
    case 60: return {{L::S2, L::S2, L::None}};
    case 61: return {{L::S1, L::S1, L::None}};
    case 62: return {{L::S1, L::S1, L::S1}};
    default: return {{L::Value, L::Value, L::Value}};  // white light
    }
}

// The loss kinds give what colorLoss reads from the strength tables, for every code and every
// stored byte, and the byte-lane cut gives clampDarkness(d - loss) for every darkness and loss:
// checked when this file is compiled.
constexpr int lossByKind(Loss kind, int8_t v)
{
    switch (kind) {
    case Loss::None: return lossOf<Loss::None>(v);
    case Loss::Value: return lossOf<Loss::Value>(v);
    case Loss::HalfValue: return lossOf<Loss::HalfValue>(v);
    case Loss::S1: return lossOf<Loss::S1>(v);
    case Loss::S2: return lossOf<Loss::S2>(v);
    case Loss::HalfS2: return lossOf<Loss::HalfS2>(v);
    case Loss::S3: return lossOf<Loss::S3>(v);
    }
    return -1000;
}
constexpr bool lossKindsMatchTheTables()
{
    for (int code : {1, 2, 6, 30, 31, 40, 60, 61, 62, 666}) {
        const ChannelLosses c = lossesFor(code);
        for (int v = -128; v < 128; ++v) {
            int loss[3] = {};
            colorLoss(code, v, loss[0], loss[1], loss[2]);
            for (int ch = 0; ch < 3; ++ch)
                if (lossByKind(c.channel[ch], static_cast<int8_t>(v)) != loss[ch]) return false;
        }
    }
    for (int d = 0; d <= thelightthingie::kMaxDarkness; ++d)
        for (int loss = -128; loss < 128; ++loss)
            if (liftedBy(static_cast<uint8_t>(d), static_cast<int8_t>(loss)) != clampDarkness(d - loss)) return false;
    return true;
}
static_assert(lossKindsMatchTheTables(), "a loss kind differs from its strength table");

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
    ZQReport::debug("thelightthingie::startup:\n");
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

void thelightthingie::shutdown() { ZQReport::debug("thelightthingie::shutdown:\n"); }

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

// Both passes walk the rectangle row by row. A row's darkness starts at the block level and each
// light that covers the row lifts its part, in the order of the light list; only the span from the
// first lit pixel to the last holds a darkness per pixel, the rest of the row is darkened by the
// one level. (The result of a pixel depends only on the lights that cover it, taken in list order,
// so the rows give what any walk in blocks gives.)
namespace {

// The span of row y that the lights cover, [from, to); empty when none does.
void litSpan(const std::vector<VisibleLight>& lights, int y, int& from, int& to)
{
    for (const VisibleLight& l : lights) {
        if (y < l.lit.top || y >= l.lit.bottom) continue;
        from = std::min(from, l.lit.left);
        to = std::max(to, l.lit.right);
    }
}

// Row y of light l from its first lit column.
const int8_t* lightRow(const VisibleLight& l, int y)
{
    return l.values + static_cast<ptrdiff_t>(y - l.rect.top) * l.width + (l.lit.left - l.rect.left);
}

template <class Darken>
void darkenOutside(uint16_t* row, const Rect& r, int from, int to, int base, bool to565, Darken lit)
{
    if (from >= to) {
        if (base != 0 || to565) darkenRowUniform(row, r.right - r.left, base, to565);
        return;
    }
    if (base != 0 || to565) {
        darkenRowUniform(row, from - r.left, base, to565);
        darkenRowUniform(row + (to - r.left), r.right - to, base, to565);
    }
    lit(row + (from - r.left), to - from);
}

std::vector<uint8_t>& scratchDarkness(size_t n)
{
    static std::vector<uint8_t> d;
    if (d.size() < n) d.resize(n);
    return d;
}

}  // namespace

void thelightthingie::ApplyLight(const Rect& r)
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    std::vector<VisibleLight>& lights = scratchLights();
    gatherLights(r, false, lights);
    const int base = DarknessLevel();
    const bool to565 = config().use565;
    const TargetRows t = targetRows();
    const int w = r.right - r.left;
    uint8_t* const dark = scratchDarkness(static_cast<size_t>(w)).data() - r.left;  // indexed by view x
    for (int y = r.top; y < r.bottom; ++y) {
        int from = r.right, to = r.left;
        litSpan(lights, y, from, to);
        if (from < to) {
            std::memset(dark + from, base, static_cast<size_t>(to - from));
            for (const VisibleLight& l : lights)
                if (y >= l.lit.top && y < l.lit.bottom)
                    liftByValue(dark + l.lit.left, lightRow(l, y), l.lit.right - l.lit.left);
        }
        darkenOutside(t.row(r.left, y), r, from, to, base, to565, [&](uint16_t* px, int n) {
            if (to565) darkenPlain565(px, n, dark + from);
            else darkenPlain555(px, n, dark + from);
        });
    }
}

void thelightthingie::ApplyColoredLight(const Rect& r)
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    std::vector<VisibleLight>& lights = scratchLights();
    gatherLights(r, true, lights);
    const int base = DarknessLevel();
    const bool to565 = config().use565;
    const TargetRows t = targetRows();
    // The red, green and blue darkness of the row, one plane each.
    const int w = r.right - r.left;
    uint8_t* const planes = scratchDarkness(static_cast<size_t>(3 * w)).data();
    uint8_t* const dark[3] = {planes - r.left, planes + w - r.left, planes + 2 * w - r.left};
    for (int y = r.top; y < r.bottom; ++y) {
        int from = r.right, to = r.left;
        litSpan(lights, y, from, to);
        if (from < to) {
            for (uint8_t* d : dark) std::memset(d + from, base, static_cast<size_t>(to - from));
            for (const VisibleLight& l : lights) {
                if (y < l.lit.top || y >= l.lit.bottom) continue;
                const ChannelLosses losses = lossesFor(l.code);
                for (int ch = 0; ch < 3; ++ch)
                    liftRow(dark[ch] + l.lit.left, lightRow(l, y), l.lit.right - l.lit.left, losses.channel[ch]);
            }
        }
        darkenOutside(t.row(r.left, y), r, from, to, base, to565, [&](uint16_t* px, int n) {
            if (to565) darkenColored565(px, n, dark[0] + from, dark[1] + from, dark[2] + from);
            else darkenColored555(px, n, dark[0] + from, dark[1] + from, dark[2] + from);
        });
    }
}
