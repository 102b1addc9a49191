#include "gfx/spans.h"

#include "config/config.h"
#include "gfx/hue.h"
#include "gfx/pixels.h"

#include <array>
#include <cstring>

namespace {

using BlendTables = std::array<std::array<uint16_t, 1024>, 8>;

int blendChannel(int mode, int d, int s)
{
    auto cap = [](int v) { return v > 31 ? 31 : v; };
    switch (mode) {
    case 1: return (d * s) >> 5;
    case 2: return cap(d + s);
    case 3: return cap(d + s + ((d * s) >> 5));
    case 4: return cap(((d + s) >> 1) + ((d * s) >> 5));
    case 5: return cap(((d + s) >> 2) + ((d * s) >> 5));
    case 6: return d - s > 0 ? d - s : 0;
    case 7: return s - d > 0 ? s - d : 0;
    default: return 0;
    }
}

const BlendTables& blendTables()
{
    static const BlendTables tables = [] {
        BlendTables t{};
        for (int mode = 0; mode < 8; ++mode)
            for (int d = 0; d < 32; ++d)
                for (int s = 0; s < 32; ++s)
                    t[static_cast<size_t>(mode)][static_cast<size_t>(d * 32 + s)] =
                        static_cast<uint16_t>(blendChannel(mode, d, s));
        return t;
    }();
    return tables;
}

const std::array<uint16_t, kHueColors>& greyRamp()
{
    static const std::array<uint16_t, kHueColors> ramp = [] {
        std::array<uint16_t, kHueColors> r{};
        for (int k = 0; k < kHueColors; ++k) r[static_cast<size_t>(k)] = static_cast<uint16_t>((k << 10) | (k << 5) | k);
        r[0] = 1;  // no colour of a ramp is transparent
        return r;
    }();
    return ramp;
}

const uint16_t* g_hue = nullptr;
const uint16_t* g_blend = nullptr;

inline const uint16_t* hue() { return g_hue ? g_hue : greyRamp().data(); }
inline const uint16_t* blend() { return g_blend ? g_blend : blendTables()[0].data(); }

inline uint16_t hueOfRed(const uint16_t* h, uint16_t s) { return h[(s >> 10) & 31]; }
inline uint16_t hueOfGreen(const uint16_t* h, uint16_t s) { return h[(s >> 5) & 31]; }

inline uint16_t tableBlend(const uint16_t* t, uint16_t d, uint16_t c)
{
    int r = t[RedOf(d) * 32 + RedOf(c)];
    int g = t[GreenOf(d) * 32 + GreenOf(c)];
    int b = t[BlueOf(d) * 32 + BlueOf(c)];
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

// About three quarters of s and a quarter of d; never the transparent 0.
inline uint16_t translucent(uint16_t d, uint16_t s)
{
    int v = ((((d & kBlendMask2) + (s & kBlendMask2)) >> 1) + (s & kBlendMask1)) >> 1;
    return static_cast<uint16_t>(v | 1);
}

// Every pixel through op(d, s).
template <class Op>
inline void eachPixel(uint16_t* t, const uint16_t* s, int count, Op op)
{
    for (int i = 0; i < count; ++i) t[i] = op(t[i], s[i]);
}

// Pixels whose source is not 0 through op(d, s).
template <class Op>
inline void eachOpaquePixel(uint16_t* t, const uint16_t* s, int count, Op op)
{
    for (int i = 0; i < count; ++i)
        if (s[i]) t[i] = op(t[i], s[i]);
}

}  // namespace

void CopyWords(uint16_t* target, const uint16_t* source, int count)
{
    if (count > 0) std::memmove(target, source, static_cast<size_t>(count) * sizeof(uint16_t));
}

void CopySpan(uint16_t* target, const uint16_t* source, int count)
{
    // Written so that the compiler can turn it into vector selects: every target pixel is read and
    // written back, unchanged where the source is 0.
    for (int i = 0; i < count; ++i) {
        uint16_t s = source[i];
        uint16_t d = target[i];
        target[i] = s ? s : d;
    }
}

void HueByGreenSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachPixel(target, source, count, [h](uint16_t, uint16_t s) { return hueOfGreen(h, s); });
}

void HueByGreenBlendSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    const uint16_t* t = blend();
    eachPixel(target, source, count, [h, t](uint16_t d, uint16_t s) { return tableBlend(t, d, hueOfGreen(h, s)); });
}

void BlendSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* t = blend();
    eachPixel(target, source, count, [t](uint16_t d, uint16_t s) { return tableBlend(t, d, s); });
}

void HueSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachPixel(target, source, count, [h](uint16_t, uint16_t s) { return hueOfRed(h, s); });
}

void CensorBloodSpan(uint16_t* target, const uint16_t* source, int count)
{
    uint16_t k = static_cast<uint16_t>(config().CensoredBloodColor & 0x7FFF);
    int kr = RedOf(k), kg = GreenOf(k), kb = BlueOf(k);
    eachPixel(target, source, count, [=](uint16_t, uint16_t s) {
        int r = RedOf(s);
        if (r <= GreenOf(s) + BlueOf(s)) return s;
        // Darker blood, darker censor colour: each channel scaled by (R + 1) / 32.
        return static_cast<uint16_t>(((kr * (r + 1) / 32) << 10) | ((kg * (r + 1) / 32) << 5) | (kb * (r + 1) / 32));
    });
}

void PartialHueSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachPixel(target, source, count, [h](uint16_t, uint16_t s) { return IsGreyPixel(s) ? hueOfRed(h, s) : s; });
}

void TranslucentSpan(uint16_t* target, const uint16_t* source, int count)
{
    eachPixel(target, source, count, [](uint16_t d, uint16_t s) { return translucent(d, s); });
}

void FaintSpan(uint16_t* target, const uint16_t* source, int count)
{
    eachPixel(target, source, count, [](uint16_t d, uint16_t s) { return translucent(s, d); });
}

void HueTranslucentSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachPixel(target, source, count, [h](uint16_t d, uint16_t s) { return translucent(d, hueOfRed(h, s)); });
}

void PartialHueTranslucentSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachPixel(target, source, count,
              [h](uint16_t d, uint16_t s) { return IsGreyPixel(s) ? translucent(d, hueOfRed(h, s)) : s; });
}

void TranslucentKeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    eachOpaquePixel(target, source, count, [](uint16_t d, uint16_t s) { return translucent(d, s); });
}

void HalfBlendKeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    eachOpaquePixel(target, source, count, [](uint16_t d, uint16_t s) {
        return static_cast<uint16_t>((((d & kBlendMask1) + (s & kBlendMask1)) >> 1) | 1);
    });
}

void HueKeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachOpaquePixel(target, source, count, [h](uint16_t, uint16_t s) { return hueOfRed(h, s); });
}

void PartialHueKeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachOpaquePixel(target, source, count, [h](uint16_t, uint16_t s) { return IsGreyPixel(s) ? hueOfRed(h, s) : s; });
}

void HueTranslucentKeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachOpaquePixel(target, source, count, [h](uint16_t d, uint16_t s) { return translucent(d, hueOfRed(h, s)); });
}

void PartialHueTranslucentKeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    const uint16_t* h = hue();
    eachOpaquePixel(target, source, count,
                    [h](uint16_t d, uint16_t s) { return IsGreyPixel(s) ? translucent(d, hueOfRed(h, s)) : s; });
}

void SetSpanHue(int index)
{
    const HueEntry* e = HueManager::GetHueEntry(index);
    g_hue = e ? e->colors : greyRamp().data();
}

const uint16_t* SpanHueColors() { return hue(); }

const uint16_t* BlendTable(int mode)
{
    int m = mode & 15;
    if (m >= 8) m = 1;
    return blendTables()[static_cast<size_t>(m)].data();
}

const uint16_t* CurrentBlendTable() { return blend(); }
void SetCurrentBlendTable(int mode) { g_blend = BlendTable(mode); }

const uint8_t* DarkenTable()
{
    static const std::array<uint8_t, 1024> table = [] {
        std::array<uint8_t, 1024> t{};
        for (int l = 0; l < 32; ++l)
            for (int c = 0; c < 32; ++c) t[static_cast<size_t>(l * 32 + c)] = static_cast<uint8_t>(c * (32 - l) / 32);
        return t;
    }();
    return table.data();
}
