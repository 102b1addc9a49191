/*
 * Applies one pixel operation to each horizontal run of 16-bit pixels: every callback passes its
 * run to `apply` with an operation object, and that object is all that differs between them. The
 * hue and blend operations read shared pointers set through SetSpanHue and SetCurrentBlendTable,
 * so a caller selects those before drawing, and the choice stays in force for later runs. The
 * lookup tables are built on first use and stay in place until the program ends, so pointers to
 * them may be kept.
 */
#include "gfx/spans.h"

#include "config/config.h"
#include "gfx/hue.h"
#include "gfx/span_ops.h"

#include <array>

namespace {

using BlendTables = std::array<std::array<uint16_t, 1024>, 8>;

// Takes channel levels 0 to 31 and stays in that range, hence the caps on sums and the floor of 0
// on differences. With d 20 and s 10 the product term is 200 >> 5 = 6, so mode 3 gives 36, capped
// to 31, and mode 4 gives 15 + 6 = 21.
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
        // The level k goes into all three 5-bit channels: k = 2 gives 0x0842.
        for (int k = 0; k < kHueColors; ++k) r[static_cast<size_t>(k)] = static_cast<uint16_t>((k << 10) | (k << 5) | k);
        r[0] = 1;  // no colour of a ramp is transparent
        return r;
    }();
    return ramp;
}

// Null until SetSpanHue runs; currentHue supplies the grey ramp meanwhile.
const uint16_t* g_hue = nullptr;
// Null until SetCurrentBlendTable runs; currentBlend then supplies the mode 0 table, whose entries
// are all 0.
const uint16_t* g_blend = nullptr;

}  // namespace

namespace spanops {
const uint16_t* currentHue() { return g_hue ? g_hue : greyRamp().data(); }
const uint16_t* currentBlend() { return g_blend ? g_blend : blendTables()[0].data(); }

// Gives the callback that does the same work without the test for source pixel 0. A callback not
// listed comes back unchanged, so the result can still be keyed, as with HalfBlendKeyedSpan.
SpanCallback unkeyedTwin(SpanCallback span)
{
    if (span == CopySpan) return CopyWords;
    if (span == HueKeyedSpan) return HueSpan;
    if (span == PartialHueKeyedSpan) return PartialHueSpan;
    if (span == TranslucentKeyedSpan) return TranslucentSpan;
    if (span == HueTranslucentKeyedSpan) return HueTranslucentSpan;
    if (span == PartialHueTranslucentKeyedSpan) return PartialHueTranslucentSpan;
    return span;
}
}  // namespace spanops

using namespace spanops;

void CopyWords(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Copy{}); }
void CopySpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, KeyedCopy{}); }
void HueByGreenSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, HueByGreen{}); }
void HueByGreenBlendSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, HueByGreenBlend{}); }
void BlendSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Blend{}); }
void HueSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Hue<false>{}); }
void CensorBloodSpan(uint16_t* t, const uint16_t* s, int n)
{
    // The colour is read from the configuration on each call, so a changed setting shows from the
    // next run on. The mask clears bit 15 and keeps the three 5-bit channels.
    apply(t, s, n, CensorBlood(static_cast<uint16_t>(config().CensoredBloodColor & 0x7FFF)));
}
void PartialHueSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, PartialHue<false>{}); }
void TranslucentSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Translucent<false>{}); }
void FaintSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Faint{}); }
void HueTranslucentSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, HueTranslucent<false>{}); }
void PartialHueTranslucentSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, PartialHueTranslucent<false>{}); }
void TranslucentKeyedSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Translucent<true>{}); }
void HalfBlendKeyedSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, HalfBlendKeyed{}); }
void HueKeyedSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, Hue<true>{}); }
void PartialHueKeyedSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, PartialHue<true>{}); }
void HueTranslucentKeyedSpan(uint16_t* t, const uint16_t* s, int n) { apply(t, s, n, HueTranslucent<true>{}); }
void PartialHueTranslucentKeyedSpan(uint16_t* t, const uint16_t* s, int n)
{
    apply(t, s, n, PartialHueTranslucent<true>{});
}

void SetSpanHue(int index)
{
    const HueEntry* e = HueManager::GetHueEntry(index);
    // Keeps a pointer to the entry's colours, not a copy, so the entry must stay in place while it
    // is selected.
    g_hue = e ? e->colors : greyRamp().data();
}

const uint16_t* SpanHueColors() { return currentHue(); }

const uint16_t* BlendTable(int mode)
{
    int m = mode & 15;
    // The mask leaves 0 to 15 but only eight tables exist, so 8 to 15 share table 1: mode 0x1A
    // becomes 10, then 1.
    if (m >= 8) m = 1;
    return blendTables()[static_cast<size_t>(m)].data();
}

const uint16_t* CurrentBlendTable() { return currentBlend(); }
void SetCurrentBlendTable(int mode) { g_blend = BlendTable(mode); }

const uint8_t* DarkenTable()
{
    static const std::array<uint8_t, 1024> table = [] {
        std::array<uint8_t, 1024> t{};
        // Row 0 leaves a channel as it is and row 31 turns every level into 0; in row 16 level 31
        // becomes 31 * 16 / 32 = 15.
        for (int l = 0; l < 32; ++l)
            for (int c = 0; c < 32; ++c) t[static_cast<size_t>(l * 32 + c)] = static_cast<uint8_t>(c * (32 - l) / 32);
        return t;
    }();
    return table.data();
}
