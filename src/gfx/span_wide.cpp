// The hued and translucent runs eight or sixteen pixels at a time in 128-bit registers, and the keyed
// copy of window pictures eight (base set) or sixteen (AVX2) at a time. A ramp of
// 32 colours is four 16-byte tables (the low and the high bytes of colours 0-15 and 16-31), so that a
// byte shuffle looks up sixteen colours at once; that needs SSSE3, which the processor is asked for
// once. The last, partial group of a run is the group that ends the run, computed from the target
// as it was before the run was written, so that pixels written twice get the same value; runs of
// four to seven pixels are two overlapping groups of four.
//
// The art blitter's walks over whole items (artrows::wideWalk) inline these runs into the row walk
// and make the ramp's tables once per item; the span callbacks make them once per run.
#include "gfx/art_rows.h"
#include "gfx/span_ops.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#define ZQ_WIDE_SPANS 1
#define ZQ_SSSE3 __attribute__((target("ssse3")))
#define ZQ_AVX2 __attribute__((target("avx2")))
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
inline __m128i load4(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void store4(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// A run of n pixels through `group(d, s)`, which gives the written pixels of eight target pixels d
// and source pixels s; `sixteen(t, s)` writes sixteen at once. Below four pixels, `scalar(t, s, n)`.
template <class Group, class Sixteen, class Scalar>
inline void runOf(uint16_t* t, const uint16_t* s, int n, Group group, Sixteen sixteen, Scalar scalar)
{
    if (n >= 8) {
        const int last = n - 8;
        const __m128i tail = group(load(t + last), load(s + last));
        int i = 0;
        for (; i + 16 <= last; i += 16) sixteen(t + i, s + i);
        for (; i < last; i += 8) store(t + i, group(load(t + i), load(s + i)));
        store(t + last, tail);
    } else if (n >= 4) {
        const __m128i first = group(load4(t), load4(s));
        const __m128i end = group(load4(t + n - 4), load4(s + n - 4));
        store4(t, first);
        store4(t + n - 4, end);
    } else {
        scalar(t, s, n);
    }
}

// The ramp as the four byte tables of the shuffle.
struct Ramp {
    __m128i lo0, lo1, hi0, hi1;
    explicit Ramp(const uint16_t* h)
    {
        const __m128i low = _mm_set1_epi16(0xFF);
        __m128i c0 = load(h), c1 = load(h + 8), c2 = load(h + 16), c3 = load(h + 24);
        lo0 = _mm_packus_epi16(_mm_and_si128(c0, low), _mm_and_si128(c1, low));
        lo1 = _mm_packus_epi16(_mm_and_si128(c2, low), _mm_and_si128(c3, low));
        hi0 = _mm_packus_epi16(_mm_srli_epi16(c0, 8), _mm_srli_epi16(c1, 8));
        hi1 = _mm_packus_epi16(_mm_srli_epi16(c2, 8), _mm_srli_epi16(c3, 8));
    }
};

// Sixteen ramp indexes (bytes 0-31) looked up: the low and the high bytes of their colours. A
// shuffle takes an index's low four bits and gives 0 where its bit 7 is set: 0x70 added sets bit 7
// for 16-31 only, 16 taken away for 0-15 only, so each half of the ramp answers its own indexes.
ZQ_SSSE3 inline void lookup16(const Ramp& r, __m128i bytes, __m128i& lo, __m128i& hi)
{
    const __m128i first = _mm_add_epi8(bytes, _mm_set1_epi8(0x70));
    const __m128i second = _mm_sub_epi8(bytes, _mm_set1_epi8(16));
    lo = _mm_or_si128(_mm_shuffle_epi8(r.lo0, first), _mm_shuffle_epi8(r.lo1, second));
    hi = _mm_or_si128(_mm_shuffle_epi8(r.hi0, first), _mm_shuffle_epi8(r.hi1, second));
}

// The ramp index of eight pixels: their red channel.
inline __m128i redIndex(__m128i s) { return _mm_and_si128(_mm_srli_epi16(s, 10), _mm_set1_epi16(31)); }

// Partial hue keeps the colours that are not grey; keyed ops keep the target where the source is 0.
template <bool Keyed, bool Partial>
inline __m128i finishHue(__m128i out, __m128i d, __m128i v)
{
    if constexpr (Partial) {
        __m128i grey = _mm_cmpeq_epi16(_mm_srli_epi16(v, 5), _mm_and_si128(v, _mm_set1_epi16(0x3FF)));
        out = select(grey, out, v);
    }
    if constexpr (Keyed) out = select(_mm_cmpeq_epi16(v, _mm_setzero_si128()), d, out);
    return out;
}

template <bool Keyed, bool Partial>
ZQ_SSSE3 inline void hueSpan(const Ramp& ramp, const uint16_t* h, uint16_t* t, const uint16_t* s, int n)
{
    auto group = [&](__m128i d, __m128i v) ZQ_SSSE3 {
        __m128i index = redIndex(v), lo, hi;
        lookup16(ramp, _mm_packus_epi16(index, index), lo, hi);
        return finishHue<Keyed, Partial>(_mm_unpacklo_epi8(lo, hi), d, v);
    };
    auto sixteen = [&](uint16_t* to, const uint16_t* from) ZQ_SSSE3 {
        const __m128i a = load(from), b = load(from + 8);
        __m128i lo, hi;
        lookup16(ramp, _mm_packus_epi16(redIndex(a), redIndex(b)), lo, hi);
        store(to, finishHue<Keyed, Partial>(_mm_unpacklo_epi8(lo, hi), Keyed ? load(to) : a, a));
        store(to + 8, finishHue<Keyed, Partial>(_mm_unpackhi_epi8(lo, hi), Keyed ? load(to + 8) : b, b));
    };
    auto scalar = [h](uint16_t* to, const uint16_t* from, int count) {
        if constexpr (Partial) scalarRun(to, from, count, PartialHue<Keyed>{h});
        else scalarRun(to, from, count, Hue<Keyed>{h});
    };
    runOf(t, s, n, group, sixteen, scalar);
}

template <bool Keyed>
inline void translucentSpan(uint16_t* t, const uint16_t* s, int n)
{
    auto group = [](__m128i d, __m128i v) {
        const __m128i mask1 = _mm_set1_epi16(static_cast<short>(kBlendMask1));
        const __m128i mask2 = _mm_set1_epi16(static_cast<short>(kBlendMask2));
        __m128i sum = _mm_add_epi16(_mm_and_si128(d, mask2), _mm_and_si128(v, mask2));
        __m128i out = _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(sum, 1), _mm_and_si128(v, mask1)), 1);
        out = _mm_or_si128(out, _mm_set1_epi16(1));
        if constexpr (Keyed) out = select(_mm_cmpeq_epi16(v, _mm_setzero_si128()), d, out);
        return out;
    };
    auto sixteen = [&](uint16_t* to, const uint16_t* from) {
        store(to, group(load(to), load(from)));
        store(to + 8, group(load(to + 8), load(from + 8)));
    };
    auto scalar = [](uint16_t* to, const uint16_t* from, int count) { scalarRun(to, from, count, Translucent<Keyed>{}); };
    runOf(t, s, n, group, sixteen, scalar);
}

template <bool Keyed, bool Partial>
ZQ_SSSE3 void hueRunSsse3(uint16_t* t, const uint16_t* s, int n, const uint16_t* h)
{
    hueSpan<Keyed, Partial>(Ramp(h), h, t, s, n);
}

// A whole item's walk with the ramp made once, the runs inlined into it.
template <bool Clipped, bool Keyed, bool Partial>
ZQ_SSSE3 __attribute__((flatten)) void hueWalkSsse3(const uint16_t* h, const ArtItem& item, const artrows::Walk& w)
{
    const Ramp ramp(h);
    artrows::walk<Clipped>([&](uint16_t* t, const uint16_t* s, int n) { hueSpan<Keyed, Partial>(ramp, h, t, s, n); },
                           item, w);
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The keyed copy of eight pixels (the base set) and of sixteen (AVX2). A pixel copied twice, as the
// last group of a run overlaps the one before it, gets the same value both times: a source pixel that
// is not 0 wins, a 0 keeps the target.
inline void keyedCopy8(uint16_t* t, const uint16_t* s)
{
    const __m128i v = load(s);
    const int zero = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128()));
    if (zero == 0) store(t, v);
    else if (zero != 0xFFFF) store(t, select(_mm_cmpeq_epi16(v, _mm_setzero_si128()), load(t), v));
}

void keyedCopySse2(uint16_t* t, const uint16_t* s, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) keyedCopy8(t + i, s + i);
    if (i < n) keyedCopy8(t + n - 8, s + n - 8);
}

ZQ_AVX2 void keyedCopyAvx2(uint16_t* t, const uint16_t* s, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i z = _mm256_cmpeq_epi16(v, _mm256_setzero_si256());
        const unsigned zero = static_cast<unsigned>(_mm256_movemask_epi8(z));
        __m256i* to = reinterpret_cast<__m256i*>(t + i);
        if (zero == 0) _mm256_storeu_si256(to, v);
        else if (zero != 0xFFFFFFFFu) _mm256_storeu_si256(to, _mm256_blendv_epi8(v, _mm256_loadu_si256(to), z));
    }
    if (i + 8 <= n) {
        keyedCopy8(t + i, s + i);
        i += 8;
    }
    if (i < n) keyedCopy8(t + n - 8, s + n - 8);
}

// A run list copied in 16-byte moves (the base set) and in 32-byte ones (AVX2). Below 8 pixels a
// run is two overlapping moves of 4 or 2 pixels, or one pixel.
inline void copySmallRun(uint16_t* t, const uint16_t* s, int n)
{
    if (n >= 4) {
        std::memcpy(t, s, 8);
        std::memcpy(t + n - 4, s + n - 4, 8);
    } else if (n >= 2) {
        std::memcpy(t, s, 4);
        std::memcpy(t + n - 2, s + n - 2, 4);
    } else if (n == 1) {
        t[0] = s[0];
    }
}

void copyRunsSse2(uint16_t* target, ptrdiff_t at, const uint16_t* words, const CopyRun* runs, size_t n)
{
    for (const CopyRun* r = runs; r != runs + n; ++r) {
        uint16_t* t = target + (at + r->to);
        const uint16_t* s = words + r->from;
        const int count = r->count;
        if (count < 8) {
            copySmallRun(t, s, count);
            continue;
        }
        for (int c = 0; c < count - 8; c += 8) store(t + c, load(s + c));
        store(t + count - 8, load(s + count - 8));
    }
}

ZQ_AVX2 void copyRunsAvx2(uint16_t* target, ptrdiff_t at, const uint16_t* words, const CopyRun* runs, size_t n)
{
    for (const CopyRun* r = runs; r != runs + n; ++r) {
        uint16_t* t = target + (at + r->to);
        const uint16_t* s = words + r->from;
        const int count = r->count;
        if (count >= 16) {
            for (int c = 0; c < count - 16; c += 16)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + c),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + count - 16),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + count - 16)));
        } else if (count >= 8) {
            const __m128i first = load(s), last = load(s + count - 8);
            store(t, first);
            store(t + count - 8, last);
        } else {
            copySmallRun(t, s, count);
        }
    }
}

#endif

}  // namespace

void copyRuns(uint16_t* target, ptrdiff_t at, const uint16_t* words, const CopyRun* runs, size_t n)
{
#if ZQ_WIDE_SPANS
    static const auto copy = hasAvx2() ? copyRunsAvx2 : copyRunsSse2;
    copy(target, at, words, runs, n);
#else
    for (const CopyRun* r = runs; r != runs + n; ++r)
        if (r->count > 0)
            std::memcpy(target + (at + r->to), words + r->from, static_cast<size_t>(r->count) * sizeof(uint16_t));
#endif
}

template <bool Keyed, bool Partial>
void hueRun(uint16_t* t, const uint16_t* s, int n, const uint16_t* h)
{
#if ZQ_WIDE_SPANS
    if (n >= 4 && hasSsse3()) {
        hueRunSsse3<Keyed, Partial>(t, s, n, h);
        return;
    }
#endif
    if constexpr (Partial) scalarRun(t, s, n, PartialHue<Keyed>{h});
    else scalarRun(t, s, n, Hue<Keyed>{h});
}

void keyedCopyRun(uint16_t* t, const uint16_t* s, int n)
{
#if ZQ_WIDE_SPANS
    if (n >= 8) {
        if (hasAvx2()) keyedCopyAvx2(t, s, n);
        else keyedCopySse2(t, s, n);
        return;
    }
#endif
    scalarRun(t, s, n, KeyedCopy{});
}

template <bool Keyed>
void translucentRun(uint16_t* t, const uint16_t* s, int n)
{
#if ZQ_WIDE_SPANS
    translucentSpan<Keyed>(t, s, n);
#else
    scalarRun(t, s, n, Translucent<Keyed>{});
#endif
}

template void hueRun<false, false>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void hueRun<true, false>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void hueRun<false, true>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void hueRun<true, true>(uint16_t*, const uint16_t*, int, const uint16_t*);
template void translucentRun<false>(uint16_t*, const uint16_t*, int);
template void translucentRun<true>(uint16_t*, const uint16_t*, int);

}  // namespace spanops::wide

namespace artrows {

namespace {
template <class Op>
struct WideKind;
template <bool K>
struct WideKind<spanops::Hue<K>> {
    static constexpr bool keyed = K, partial = false, hued = true;
};
template <bool K>
struct WideKind<spanops::PartialHue<K>> {
    static constexpr bool keyed = K, partial = true, hued = true;
};
template <bool K>
struct WideKind<spanops::Translucent<K>> {
    static constexpr bool keyed = K, partial = false, hued = false;
};
}  // namespace

template <bool Clipped, class Op>
bool wideWalk(const Op& op, const ArtItem& item, const Walk& w)
{
#if ZQ_WIDE_SPANS
    using Kind = WideKind<Op>;
    using namespace spanops::wide;
    if constexpr (Kind::hued) {
        if (!hasSsse3()) return false;
        hueWalkSsse3<Clipped, Kind::keyed, Kind::partial>(op.h, item, w);
    } else {
        walk<Clipped>([](uint16_t* t, const uint16_t* s, int n) { translucentSpan<Kind::keyed>(t, s, n); }, item, w);
    }
    return true;
#else
    (void)op, (void)item, (void)w;
    return false;
#endif
}

#define ZQ_WIDE_WALK(Op)                                                               \
    template bool wideWalk<false, spanops::Op>(const spanops::Op&, const ArtItem&, const Walk&); \
    template bool wideWalk<true, spanops::Op>(const spanops::Op&, const ArtItem&, const Walk&);
ZQ_WIDE_WALK(Hue<false>)
ZQ_WIDE_WALK(Hue<true>)
ZQ_WIDE_WALK(PartialHue<false>)
ZQ_WIDE_WALK(PartialHue<true>)
ZQ_WIDE_WALK(Translucent<false>)
ZQ_WIDE_WALK(Translucent<true>)
#undef ZQ_WIDE_WALK

}  // namespace artrows
