// The hued and translucent runs eight pixels at a time in 128-bit registers. A ramp of 32 colours
// is four 16-byte tables (the low and the high bytes of colours 0-15 and 16-31), so that a byte
// shuffle looks up sixteen colours at once; that needs SSSE3, which the processor is asked for
// once. The last, partial group of eight is the eight pixels that end the run, computed from the
// target as it was before the run was written, so that pixels written twice get the same value.
#include "gfx/span_ops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define ZQ_WIDE_SPANS 1
#endif

namespace spanops::wide {

namespace {

template <class Op>
void scalarRun(uint16_t* t, const uint16_t* s, int n, Op op)
{
    for (int i = 0; i < n; ++i) {
        uint16_t v = s[i];
        t[i] = (Op::keyed && !v) ? t[i] : op(t[i], v);
    }
}

#if ZQ_WIDE_SPANS

inline __m128i load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Eight pixels at a time: `group(d, s)` gives the written pixels of target d and source s.
template <class Group>
inline void runByEights(uint16_t* t, const uint16_t* s, int n, Group group)
{
    const int last = n - 8;
    const __m128i tail = group(load(t + last), load(s + last));
    for (int i = 0; i < last; i += 8) store(t + i, group(load(t + i), load(s + i)));
    store(t + last, tail);
}

// The ramp as the four byte tables of the shuffle.
struct Ramp {
    __m128i lo0, lo1, hi0, hi1;
    explicit Ramp(const uint16_t* h)
    {
        alignas(16) uint8_t b[4][16];
        for (int i = 0; i < 16; ++i) {
            b[0][i] = static_cast<uint8_t>(h[i]);
            b[1][i] = static_cast<uint8_t>(h[16 + i]);
            b[2][i] = static_cast<uint8_t>(h[i] >> 8);
            b[3][i] = static_cast<uint8_t>(h[16 + i] >> 8);
        }
        lo0 = _mm_load_si128(reinterpret_cast<const __m128i*>(b[0]));
        lo1 = _mm_load_si128(reinterpret_cast<const __m128i*>(b[1]));
        hi0 = _mm_load_si128(reinterpret_cast<const __m128i*>(b[2]));
        hi1 = _mm_load_si128(reinterpret_cast<const __m128i*>(b[3]));
    }
};

// The hue of eight pixels by their red channel: H[(s >> 10) & 31].
__attribute__((target("ssse3"))) inline __m128i hueOfRed8(const Ramp& r, __m128i s)
{
    __m128i index = _mm_and_si128(_mm_srli_epi16(s, 10), _mm_set1_epi16(31));
    __m128i bytes = _mm_packus_epi16(index, index);  // the eight indexes, twice
    __m128i upper = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(15));
    __m128i lo = select(upper, _mm_shuffle_epi8(r.lo1, bytes), _mm_shuffle_epi8(r.lo0, bytes));
    __m128i hi = select(upper, _mm_shuffle_epi8(r.hi1, bytes), _mm_shuffle_epi8(r.hi0, bytes));
    return _mm_unpacklo_epi8(lo, hi);
}

template <bool Keyed, bool Partial>
__attribute__((target("ssse3"))) inline __m128i hueGroup(const Ramp& ramp, __m128i d, __m128i v)
{
    __m128i out = hueOfRed8(ramp, v);
    if constexpr (Partial) {
        __m128i grey = _mm_cmpeq_epi16(_mm_srli_epi16(v, 5), _mm_and_si128(v, _mm_set1_epi16(0x3FF)));
        out = select(grey, out, v);
    }
    if constexpr (Keyed) out = select(_mm_cmpeq_epi16(v, _mm_setzero_si128()), d, out);
    return out;
}

// As runByEights, written out: the shuffles must be inlined into a function compiled for them.
template <bool Keyed, bool Partial>
__attribute__((target("ssse3"))) void hueRunSsse3(uint16_t* t, const uint16_t* s, int n, const uint16_t* h)
{
    const Ramp ramp(h);
    const int last = n - 8;
    const __m128i tail = hueGroup<Keyed, Partial>(ramp, load(t + last), load(s + last));
    for (int i = 0; i < last; i += 8) store(t + i, hueGroup<Keyed, Partial>(ramp, load(t + i), load(s + i)));
    store(t + last, tail);
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif

}  // namespace

template <bool Keyed, bool Partial>
void hueRun(uint16_t* t, const uint16_t* s, int n, const uint16_t* h)
{
#if ZQ_WIDE_SPANS
    if (n >= 8 && hasSsse3()) {
        hueRunSsse3<Keyed, Partial>(t, s, n, h);
        return;
    }
#endif
    if constexpr (Partial) scalarRun(t, s, n, PartialHue<Keyed>{h});
    else scalarRun(t, s, n, Hue<Keyed>{h});
}

template <bool Keyed>
void translucentRun(uint16_t* t, const uint16_t* s, int n)
{
#if ZQ_WIDE_SPANS
    if (n >= 8) {
        const __m128i mask1 = _mm_set1_epi16(static_cast<short>(kBlendMask1));
        const __m128i mask2 = _mm_set1_epi16(static_cast<short>(kBlendMask2));
        const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
        runByEights(t, s, n, [&](__m128i d, __m128i v) {
            __m128i sum = _mm_add_epi16(_mm_and_si128(d, mask2), _mm_and_si128(v, mask2));
            __m128i out = _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(sum, 1), _mm_and_si128(v, mask1)), 1);
            out = _mm_or_si128(out, one);
            if constexpr (Keyed) out = select(_mm_cmpeq_epi16(v, zero), d, out);
            return out;
        });
        return;
    }
#endif
    scalarRun(t, s, n, Translucent<Keyed>{});
}

template void hueRun<false, false>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void hueRun<true, false>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void hueRun<false, true>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void hueRun<true, true>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void translucentRun<false>(uint16_t*, const uint16_t*, int);
template void translucentRun<true>(uint16_t*, const uint16_t*, int);

}  // namespace spanops::wide
