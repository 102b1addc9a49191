// The pixel operations behind the span callbacks, as small function objects, so that a blitter can
// inline the common ones into its row walk instead of calling the callback for every run. Each op
// gives the written pixel of a target pixel d and a source pixel s; keyed ops leave d where s is 0.
// The callbacks of spans.h are these ops applied to a span.
#pragma once

#include "gfx/pixels.h"
#include "gfx/spans.h"

#include <cstddef>
#include <cstring>

namespace spanops {

// The current hue's ramp and blend table (never null).
const uint16_t* currentHue();
const uint16_t* currentBlend();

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

struct Copy {
    static constexpr bool keyed = false;
    uint16_t operator()(uint16_t, uint16_t s) const { return s; }
};
struct KeyedCopy {
    static constexpr bool keyed = true;
    uint16_t operator()(uint16_t, uint16_t s) const { return s; }
};
template <bool Keyed>
struct Hue {
    static constexpr bool keyed = Keyed;
    const uint16_t* h = currentHue();
    uint16_t operator()(uint16_t, uint16_t s) const { return hueOfRed(h, s); }
};
template <bool Keyed>
struct PartialHue {
    static constexpr bool keyed = Keyed;
    const uint16_t* h = currentHue();
    uint16_t operator()(uint16_t, uint16_t s) const { return IsGreyPixel(s) ? hueOfRed(h, s) : s; }
};
struct HueByGreen {
    static constexpr bool keyed = false;
    const uint16_t* h = currentHue();
    uint16_t operator()(uint16_t, uint16_t s) const { return hueOfGreen(h, s); }
};
struct HueByGreenBlend {
    static constexpr bool keyed = false;
    const uint16_t* h = currentHue();
    const uint16_t* t = currentBlend();
    uint16_t operator()(uint16_t d, uint16_t s) const { return tableBlend(t, d, hueOfGreen(h, s)); }
};
struct Blend {
    static constexpr bool keyed = false;
    const uint16_t* t = currentBlend();
    uint16_t operator()(uint16_t d, uint16_t s) const { return tableBlend(t, d, s); }
};
template <bool Keyed>
struct Translucent {
    static constexpr bool keyed = Keyed;
    uint16_t operator()(uint16_t d, uint16_t s) const { return translucent(d, s); }
};
struct Faint {
    static constexpr bool keyed = false;
    uint16_t operator()(uint16_t d, uint16_t s) const { return translucent(s, d); }
};
template <bool Keyed>
struct HueTranslucent {
    static constexpr bool keyed = Keyed;
    const uint16_t* h = currentHue();
    uint16_t operator()(uint16_t d, uint16_t s) const { return translucent(d, hueOfRed(h, s)); }
};
template <bool Keyed>
struct PartialHueTranslucent {
    static constexpr bool keyed = Keyed;
    const uint16_t* h = currentHue();
    uint16_t operator()(uint16_t d, uint16_t s) const { return IsGreyPixel(s) ? translucent(d, hueOfRed(h, s)) : s; }
};
struct HalfBlendKeyed {
    static constexpr bool keyed = true;
    uint16_t operator()(uint16_t d, uint16_t s) const
    {
        return static_cast<uint16_t>((((d & kBlendMask1) + (s & kBlendMask1)) >> 1) | 1);
    }
};
// Blood (red more than green and blue together) becomes the censor colour scaled by (red + 1) / 32.
struct CensorBlood {
    static constexpr bool keyed = false;
    int kr, kg, kb;
    explicit CensorBlood(uint16_t censor) : kr(RedOf(censor)), kg(GreenOf(censor)), kb(BlueOf(censor)) {}
    uint16_t operator()(uint16_t, uint16_t s) const
    {
        int r = RedOf(s);
        if (r <= GreenOf(s) + BlueOf(s)) return s;
        return static_cast<uint16_t>(((kr * (r + 1) / 32) << 10) | ((kg * (r + 1) / 32) << 5) | (kb * (r + 1) / 32));
    }
};

// Applies an op to a span.
template <class Op>
inline void apply(uint16_t* t, const uint16_t* s, int count, Op op)
{
    if constexpr (Op::keyed) {
        for (int i = 0; i < count; ++i) {
            uint16_t v = s[i];
            uint16_t d = t[i];
            t[i] = v ? op(d, v) : d;  // a select, which the compiler can vectorise
        }
    } else {
        for (int i = 0; i < count; ++i) t[i] = op(t[i], s[i]);
    }
}
inline void apply(uint16_t* t, const uint16_t* s, int count, const Copy&)
{
    if (count > 0) std::memmove(t, s, static_cast<size_t>(count) * sizeof(uint16_t));
}

// One run of a list that copies a picture's pixels: `count` pixels from words[from] on to
// target[at + to] on. The runs of a list never overlap one another's targets.
struct CopyRun {
    int32_t to;
    int32_t from;
    int32_t count;
};

// The hued and translucent runs of eight pixels or more, eight at a time where the processor can
// (span_wide.cpp); the same pixels as the ops above.
namespace wide {
template <bool Keyed, bool Partial>
void hueRun(uint16_t* t, const uint16_t* s, int n, const uint16_t* h);
template <bool Keyed>
void translucentRun(uint16_t* t, const uint16_t* s, int n);
// The keyed copy: groups of source pixels that hold no 0 are stored whole, groups of 0 alone are
// skipped, and only groups with both read the target.
void keyedCopyRun(uint16_t* t, const uint16_t* s, int n);
// Copies every run of the list, as wide as the processor stores (32 bytes with AVX2, else 16).
// Art runs are short (most under 44 pixels), so each goes in whole-register moves, the last one
// overlapping the one before it, rather than through a general copy's start-up.
// The index `at` is added before a pixel is addressed, so a list whose origin lies outside the
// target never forms a pointer outside it.
void copyRuns(uint16_t* target, ptrdiff_t at, const uint16_t* words, const CopyRun* runs, size_t n);
}  // namespace wide

inline void apply(uint16_t* t, const uint16_t* s, int count, const KeyedCopy&) { wide::keyedCopyRun(t, s, count); }

template <bool Keyed>
inline void apply(uint16_t* t, const uint16_t* s, int count, const Hue<Keyed>& op)
{
    wide::hueRun<Keyed, false>(t, s, count, op.h);
}
template <bool Keyed>
inline void apply(uint16_t* t, const uint16_t* s, int count, const PartialHue<Keyed>& op)
{
    wide::hueRun<Keyed, true>(t, s, count, op.h);
}
template <bool Keyed>
inline void apply(uint16_t* t, const uint16_t* s, int count, const Translucent<Keyed>&)
{
    wide::translucentRun<Keyed>(t, s, count);
}

// The unkeyed twin of a keyed callback: the same pixels wherever the source holds no 0.
SpanCallback unkeyedTwin(SpanCallback span);

}  // namespace spanops
