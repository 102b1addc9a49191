/*
 * Decodes two kinds of compressed movie picture into 16-bit or 32-bit pixels, one 16 x 16
 * macro-block at a time, left to right and top to bottom. Both kinds scale decoded levels by the
 * caller's dequantiser table, run VideoIdct on them and gather six 8 x 8 blocks in a MacroBlock
 * for colour conversion. The first kind gives each macro-block a length byte that also selects its
 * coding; the second is one continuous bit stream whose DC predictors run on through the picture.
 * The table must carry the scale VideoBuildDequantTable gives it, because the inverse transform
 * divides it out. Bad data returns false, leaving macro-blocks already written in the frame.
 */
#include "movie/video_dct.h"

#include "base/bytes.h"
#include "base/report.h"
#include "movie/codec_tables.h"
#include "movie/movie.h"
#include "movie/video_output.h"

#include <array>
#include <cmath>
#include <cstring>

// 8192 / (s(v) s(h)), rounded, with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16). For entry 1, s(1)
// is about 1.387 and 8192 / 1.387 gives 5906. The matrix is symmetric, so it reads the same by
// rows or by columns.
const int32_t kVideoAanInverse[64] = {
    8192,  5906,  6270,  6967,  8192,  10426, 15137, 29692,  //
    5906,  4258,  4520,  5023,  5906,  7517,  10913, 21407,  //
    6270,  4520,  4799,  5332,  6270,  7980,  11585, 22725,  //
    6967,  5023,  5332,  5925,  6967,  8867,  12873, 25251,  //
    8192,  5906,  6270,  6967,  8192,  10426, 15137, 29692,  //
    10426, 7517,  7980,  8867,  10426, 13270, 19266, 37791,  //
    15137, 10913, 11585, 12873, 15137, 19266, 27969, 54864,  //
    29692, 21407, 22725, 25251, 29692, 37791, 54864, 107619,
};

namespace {

using moviecodec::kIntraMatrix;
using moviecodec::kZigZag;

// Keeps the low 32 bits, so an oversized product wraps instead of overflowing a signed
// multiplication: 2^31 becomes -2^31.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The coefficient of zig-zag position k with level `level`: stored at 8v + h, dequantised by table
// entry 8h + v.
inline void putCoefficient(int32_t* coefficients, int k, int64_t level, const int32_t* table)
{
    // Position 17 is v = 2, h = 1 and takes table entry 8 * 1 + 2 = 10. The swap makes no
    // difference to a kind 3 table, which is symmetric, but it does as soon as a table is not.
    int at = kZigZag[k];
    coefficients[at] = wrap32(level * table[8 * (at & 7) + (at >> 3)]);
}

// s(v)^2 s(h)^2 / 2^17 at 8v + h: the inverse scale factors of the table undone and the AAN ones
// applied, for the floating-point AAN passes.
const std::array<float, 64>& idctInputScale()
{
    // Built on the first call and kept. The scale factors are squared because one s cancels the
    // division in kVideoAanInverse and the other is the input scaling aan8 expects. The divisor
    // 131072 is 8192 * 16: the table's fixed-point unit and a further 16.
    static const std::array<float, 64> table = [] {
        std::array<float, 64> t{};
        double s2[8];
        for (int k = 0; k < 8; ++k) {
            double s = k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0);
            s2[k] = s * s;
        }
        for (int v = 0; v < 8; ++v)
            for (int h = 0; h < 8; ++h) t[static_cast<size_t>(8 * v + h)] = static_cast<float>(s2[v] * s2[h] / 131072.0);
        return t;
    }();
    return table;
}

// The AAN 8-point inverse transform of inputs scaled by s(k): out(n) = X(0) + sum over k of
// X(k) sqrt(2) cos((2n + 1) k pi / 16).
inline void aan8(const float* d, int step, float* o, int outStep)
{
    // Even half: inputs 0, 2, 4 and 6 give four sums, each shared by outputs n and 7 - n.
    float tmp0 = d[0], tmp1 = d[2 * step], tmp2 = d[4 * step], tmp3 = d[6 * step];
    float tmp10 = tmp0 + tmp2, tmp11 = tmp0 - tmp2;
    float tmp13 = tmp1 + tmp3;
    float tmp12 = (tmp1 - tmp3) * 1.414213562f - tmp13;
    tmp0 = tmp10 + tmp13;
    tmp3 = tmp10 - tmp13;
    tmp1 = tmp11 + tmp12;
    tmp2 = tmp11 - tmp12;
    // Odd half: inputs 1, 3, 5 and 7. Each result from here on builds on the one before it (tmp6,
    // then tmp5, then tmp4), so the order of these lines is fixed.
    float tmp4 = d[step], tmp5 = d[3 * step], tmp6 = d[5 * step], tmp7 = d[7 * step];
    float z13 = tmp6 + tmp5, z10 = tmp6 - tmp5, z11 = tmp4 + tmp7, z12 = tmp4 - tmp7;
    tmp7 = z11 + z13;
    tmp11 = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    tmp10 = 1.082392200f * z12 - z5;
    tmp12 = -2.613125930f * z10 + z5;
    tmp6 = tmp12 - tmp7;
    tmp5 = tmp11 - tmp6;
    tmp4 = tmp10 + tmp5;
    // Outputs n and 7 - n take the same even term, with the odd term added for one and subtracted
    // for the other.
    o[0] = tmp0 + tmp7;
    o[7 * outStep] = tmp0 - tmp7;
    o[outStep] = tmp1 + tmp6;
    o[6 * outStep] = tmp1 - tmp6;
    o[2 * outStep] = tmp2 + tmp5;
    o[5 * outStep] = tmp2 - tmp5;
    o[4 * outStep] = tmp3 + tmp4;
    o[3 * outStep] = tmp3 - tmp4;
}

}  // namespace

void VideoBuildDequantTable(int kind, int quality, int32_t table[64])
{
    // Kind 3 uses a ramp along the diagonals, from d at DC to d + e in the last corner, in integer
    // division. Quality 50 gives d = 11 + 8 = 19 and e = 25 + 10 - 19 = 16, so the steps run from
    // 19 to 35; quality 100 runs from 8 to 10. The early return keeps d as the DC step, where
    // other kinds get a fixed 8.
    if (kind == 3) {
        int d = 22 * (100 - quality) / 100 + 8;
        int e = 50 * (100 - quality) / 100 + 10 - d;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                table[8 * r + c] = wrap32(int64_t{kVideoAanInverse[8 * r + c]} * (d + ((r + c) * e) / 14));
        return;
    }
    for (int p = 0; p < 64; ++p) {
        // Quality 100 ignores the matrix and uses a step of 8 everywhere. Below that the matrix is
        // scaled by (107 - quality) / 16, with 8 added to round: quality 91 gives 16 / 16, the
        // matrix itself.
        if (quality == 100) table[p] = kVideoAanInverse[p] * 8;
        else table[p] = wrap32((int64_t{kVideoAanInverse[p]} * kIntraMatrix[p] * (107 - quality) + 8) >> 4);
    }
    // The DC step is 8 at any quality, replacing what the loop stored. The entry is 65536, so
    // after the shift by 17 a DC level of 100 becomes a sample of 50.
    table[0] = kVideoAanInverse[0] * 8;
}

void VideoIdct(const int32_t in[64], int32_t out[64])
{
    // The shortcut gives what the full transform would: a lone DC reaches all samples unchanged,
    // and the arithmetic shift rounds down just as the floor at the end does, so -65536 gives -1
    // either way.
    bool acZero = true;
    for (int i = 1; i < 64 && acZero; ++i) acZero = in[i] == 0;
    if (acZero) {
        // Only the DC coefficient: every sample is D >> 17.
        int32_t v = in[0] >> 17;
        for (int i = 0; i < 64; ++i) out[i] = v;
        return;
    }
    const std::array<float, 64>& scale = idctInputScale();
    float x[64], ws[64], row[8];
    for (int i = 0; i < 64; ++i) x[i] = static_cast<float>(in[i]) * scale[static_cast<size_t>(i)];
    // Along v for each horizontal frequency; a column with only its DC passes it to all 8 results.
    for (int h = 0; h < 8; ++h) {
        // The test reads the integer input, where zero is exact. With d[0] alone, aan8 would put
        // x[h] in all eight outputs anyway, so this only saves work.
        bool dcOnly = true;
        for (int v = 1; v < 8 && dcOnly; ++v) dcOnly = in[8 * v + h] == 0;
        if (dcOnly) {
            for (int y = 0; y < 8; ++y) ws[8 * y + h] = x[h];
            continue;
        }
        aan8(x + h, 8, ws + h, 8);
    }
    // Along h for each row of samples.
    for (int y = 0; y < 8; ++y) {
        aan8(ws + 8 * y, 1, row, 1);
        // Rounds towards minus infinity and does not clamp, so samples can leave the 7-bit range
        // when levels are large.
        for (int c = 0; c < 8; ++c) out[8 * y + c] = static_cast<int32_t>(std::floor(row[c]));
    }
}

namespace {

// A macro-block's samples: 16 x 16 luma, 8 x 8 of each chroma component.
struct MacroBlock {
    int32_t luma[256];
    int32_t cb[64];
    int32_t cr[64];

    // Block b (0-3 luma quarters top-left, top-right, bottom-left, bottom-right; 4 Cb; 5 Cr).
    void put(int b, const int32_t samples[64])
    {
        if (b >= 4) {
            std::memcpy(b == 4 ? cb : cr, samples, 64 * sizeof(int32_t));
            return;
        }
        // Bit 0 of b picks the right half and bit 1 the lower half. Block 3 has x0 = 8 and y0 = 8,
        // so its first row goes to luma + 136.
        int x0 = (b & 1) * 8, y0 = (b >> 1) * 8;
        for (int y = 0; y < 8; ++y) std::memcpy(luma + (y0 + y) * 16 + x0, samples + 8 * y, 8 * sizeof(int32_t));
    }
};

// Writes the macro-block at picture position (x, y) in pixels.
void writeMacroBlock(const MacroBlock& m, const VideoDctPicture& p, const VideoColourTables& t, MovieFrame& f, int x,
                     int y)
{
    // The frame is addressed in 16-bit units, and a doubled picture uses two of them per pixel, so
    // x doubles while y does not. Nothing is clipped here; the decoders check the frame size
    // before their first macro-block.
    int fx = p.doubled ? 2 * x : x;
    for (int row = 0; row < 16; ++row) {
        uint16_t* to = f.pixels + static_cast<size_t>(y + row) * static_cast<size_t>(f.pitch) + fx;
        // Each chroma row serves two luma rows, and in the loop below each chroma sample serves
        // two columns, so one sample covers 2 x 2 pixels.
        const int32_t* l = m.luma + row * 16;
        const int32_t* b = m.cb + (row >> 1) * 8;
        const int32_t* r = m.cr + (row >> 1) * 8;
        if (!p.secondConversion) {
            if (p.doubled) VideoYuvToRgb32(t, l, b, r, to);
            else VideoYuvToRgb16(t, l, b, r, to);
            continue;
        }
        for (int i = 0; i < 16; ++i) {
            uint32_t w = VideoSecondConversion(t, l[i], b[i >> 1], r[i >> 1]);
            if (p.doubled) {
                // The low half goes first. A picture that is not doubled keeps only the low 16
                // bits of the result.
                to[2 * i] = static_cast<uint16_t>(w);
                to[2 * i + 1] = static_cast<uint16_t>(w >> 16);
            } else {
                to[i] = static_cast<uint16_t>(w);
            }
        }
    }
}

bool refuseFrame(const char* what, const char* why, int mx, int my)
{
    // Returns false in every case, so a decoder can report and leave in one statement.
    ZQReport::error("%s: %s (macro-block %d, %d); the frame is refused.\n", what, why, mx, my);
    return false;
}

// The first kind's bits: bytes, least significant bit first, bounded by the macro-block's data.
class ByteBitReader {
public:
    ByteBitReader(const uint8_t* data, size_t length) : m_p(data), m_end(data + length) {}
    uint32_t read(int n)
    {
        // Takes whole bytes only as they are needed, so at most 7 bits are left over between
        // reads. Past the end it supplies zero bytes and sets the overrun flag, which the caller
        // has to test, since the value returned looks ordinary.
        while (m_count < n) {
            uint32_t b = 0;
            if (m_p < m_end) b = *m_p++;
            else m_overrun = true;
            m_bits |= b << m_count;
            m_count += 8;
        }
        // The low n bits come out first: from the byte 0xB5, read(3) gives 5 and a following
        // read(5) gives 22. n must stay below 32 for the mask.
        uint32_t v = m_bits & ((1u << n) - 1);
        m_bits >>= n;
        m_count -= n;
        return v;
    }
    bool overrun() const { return m_overrun; }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    uint32_t m_bits = 0;
    int m_count = 0;
    bool m_overrun = false;
};

// One block of a first-kind DCT macro-block; false when its codes pass coefficient 63 or its data.
bool decodeDctBlock(ByteBitReader& bits, const int32_t* table, int32_t samples[64])
{
    int32_t c[64] = {};
    // The DC level is a plain signed byte with no prediction from other blocks.
    int8_t dc = static_cast<int8_t>(bits.read(8));
    c[0] = wrap32(int64_t{dc} * table[0]);
    // k is the next zig-zag position to fill. The block has no end code: it is over when k reaches
    // exactly 64, so trailing zeros have to be coded as skips or runs.
    int k = 1;
    while (k < 64) {
        uint32_t v = bits.read(3);
        // The low two bits of each 3-bit token choose its form and the third is a parameter: one
        // or two zeros, the low bit of a run, a sign, or the low bit of a level.
        switch (v & 3) {
        case 0:
            k += (v & 4) ? 2 : 1;
            break;
        case 1: {
            uint32_t n = bits.read(5);
            if (n == 0) return false;  // not a run
            // Runs go from 2 to 63 zeros: n = 5 with the extra bit set moves k on by 11.
            k += static_cast<int>(2 * n + ((v >> 2) & 1));
            break;
        }
        case 2:
            if (k < 64) putCoefficient(c, k, (v & 4) ? -1 : 1, table);
            ++k;
            break;
        default: {
            // Six bits in two's complement, so 62 means -2. The pattern 63 would be -1, which the
            // form above already codes, so it announces a full signed byte instead.
            uint32_t six = ((v >> 2) & 1) | bits.read(5) << 1;
            int level = six == 63 ? static_cast<int8_t>(bits.read(8)) : (six >= 32 ? static_cast<int>(six) - 64 : static_cast<int>(six));
            putCoefficient(c, k, level, table);
            ++k;
            break;
        }
        }
        // Tested after each token, so k is below 64 whenever a coefficient is stored, and zeros
        // supplied past the end cannot pass as codes. k = 64 is legal and ends the loop.
        if (k > 64 || bits.overrun()) return false;
    }
    VideoIdct(c, samples);
    return true;
}

// A flat fill's 7-bit sample of a signed byte.
int32_t flatSample(uint8_t byte, int32_t entry0)
{
    // Rounds the dequantised value to a whole number, then halves it rounding down. With entry0 =
    // 65536, a byte of 100 gives 50. The mask wraps negative results instead of clamping them: -2
    // gives -1, then 127.
    int64_t x = static_cast<int8_t>(byte);
    return static_cast<int32_t>(((x * entry0 + 32768) >> 16) >> 1) & 0x7F;
}

void flatFill(MacroBlock& m, const uint8_t luma[4], uint8_t cb, uint8_t cr, int32_t entry0)
{
    // The four luma values follow the block order of MacroBlock::put.
    for (int q = 0; q < 4; ++q) {
        int32_t s = flatSample(luma[q], entry0);
        int x0 = (q & 1) * 8, y0 = (q >> 1) * 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) m.luma[(y0 + y) * 16 + x0 + x] = s;
    }
    int32_t b = flatSample(cb, entry0), r = flatSample(cr, entry0);
    for (int i = 0; i < 64; ++i) {
        m.cb[i] = b;
        m.cr[i] = r;
    }
}

}  // namespace

bool VideoDecodeDctFrame(const uint8_t* data, size_t length, const VideoDctPicture& p, const int32_t table[64],
                         const VideoColourTables& colours, MovieFrame& f)
{
    const char* what = "VideoDecodeDctFrame";
    int frameWidth = p.doubled ? 2 * p.width : p.width;
    // Widths here are in 16-bit units, hence the doubling. This check is what allows
    // writeMacroBlock to write without testing bounds.
    if (!f.pixels || f.width < frameWidth || f.height < p.height) return refuseFrame(what, "the frame is too small", 0, 0);
    MacroBlock m;
    VideoDctPicture first = p;  // this kind always takes the first colour conversion
    first.secondConversion = false;
    size_t pos = 0;
    for (int my = 0; my < p.height / 16; ++my) {
        for (int mx = 0; mx < p.width / 16; ++mx) {
            if (pos >= length) return refuseFrame(what, "the data ends before the picture", mx, my);
            // The length byte does not count itself. pos moves past the whole macro-block before
            // decoding, so the next one is found however many bits the block codes use.
            size_t n = data[pos++];
            // pos is at most length here, so the subtraction cannot wrap, as adding n to pos
            // might.
            if (n > length - pos) return refuseFrame(what, "a macro-block runs past the data", mx, my);
            const uint8_t* d = data + pos;
            pos += n;
            // The length selects the coding: 13 or more is six DCT blocks sharing one bit reader
            // with no alignment between them, and 3, 6 and 12 are flat fills. Other lengths, such
            // as 0, leave the pixels alone, so f must already hold the picture they refer to.
            if (n >= 13) {
                ByteBitReader bits(d, n);
                int32_t samples[64];
                for (int b = 0; b < 6; ++b) {
                    if (!decodeDctBlock(bits, table, samples))
                        return refuseFrame(what, "a block's codes run past coefficient 63 or its data", mx, my);
                    m.put(b, samples);
                }
            } else if (n == 3) {
                uint8_t l[4] = {d[0], d[0], d[0], d[0]};
                flatFill(m, l, d[1], d[2], table[0]);
            } else if (n == 6) {
                flatFill(m, d, d[4], d[5], table[0]);
            } else if (n == 12) {
                // Only the even bytes count in this form; the odd ones are passed over.
                uint8_t l[4] = {d[0], d[2], d[4], d[6]};
                flatFill(m, l, d[8], d[10], table[0]);
            } else {
                continue;  // the macro-block stays as the frame holds it
            }
            writeMacroBlock(m, first, colours, f, mx * 16, my * 16);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The second kind: MPEG-1 codes.

namespace {

// The bits of the second kind: 32-bit little-endian words, most significant bit first. Bits past the
// data read as zero and mark an overrun.
class WordBitReader {
public:
    // The limit is rounded up to whole words: 5 bytes allow 64 bits, with the missing bytes read
    // as zero. An overrun therefore shows only once reading passes the last word, not the last
    // byte.
    WordBitReader(const uint8_t* data, size_t length) : m_data(data), m_length(length), m_limit(((length + 3) / 4) * 32) {}
    uint32_t peek(int n) const
    {
        size_t w = m_bit / 32;
        // Two adjacent words cover a read that straddles a boundary. After a shift of up to 31, at
        // least 33 wanted bits remain, which suits n from 1 to 32; n = 0 would shift by 64, which
        // is undefined.
        uint64_t both = static_cast<uint64_t>(word(w)) << 32 | word(w + 1);
        return static_cast<uint32_t>((both << (m_bit % 32)) >> (64 - n));
    }
    void skip(int n) { m_bit += static_cast<size_t>(n); }
    uint32_t read(int n)
    {
        uint32_t v = peek(n);
        skip(n);
        return v;
    }
    bool overrun() const { return m_bit > m_limit; }

private:
    uint32_t word(size_t i) const
    {
        size_t at = 4 * i;
        if (at + 4 <= m_length) return readLeU32(m_data + at);
        uint32_t v = 0;
        for (size_t b = 0; b < 4 && at + b < m_length; ++b) v |= static_cast<uint32_t>(m_data[at + b]) << (8 * b);
        return v;
    }
    const uint8_t* m_data;
    size_t m_length;
    size_t m_limit;
    size_t m_bit = 0;
};

// dct_coeff_next of ISO/IEC 11172-2 (each code followed by its sign bit), and EOB and the escape.
struct RunLevelCode {
    const char* bits;
    uint8_t run;
    uint8_t level;
};
// Levels are magnitudes, since the sign is read separately. No code is a prefix of another, so
// their order here does not matter to RunLevelTables.
constexpr RunLevelCode kRunLevelCodes[] = {
    {"11", 0, 1},           {"011", 1, 1},          {"0100", 0, 2},         {"0101", 2, 1},
    {"00101", 0, 3},        {"00111", 3, 1},        {"00110", 4, 1},        {"000110", 1, 2},
    {"000111", 5, 1},       {"000101", 6, 1},       {"000100", 7, 1},       {"0000110", 0, 4},
    {"0000100", 2, 2},      {"0000111", 8, 1},      {"0000101", 9, 1},      {"00100110", 0, 5},
    {"00100001", 0, 6},     {"00100101", 1, 3},     {"00100100", 3, 2},     {"00100111", 10, 1},
    {"00100011", 11, 1},    {"00100010", 12, 1},    {"00100000", 13, 1},    {"0000001010", 0, 7},
    {"0000001100", 1, 4},   {"0000001011", 2, 3},   {"0000001111", 4, 2},   {"0000001001", 5, 2},
    {"0000001110", 14, 1},  {"0000001101", 15, 1},  {"0000001000", 16, 1},  {"000000011101", 0, 8},
    {"000000011000", 0, 9}, {"000000010011", 0, 10}, {"000000010000", 0, 11}, {"000000011011", 1, 5},
    {"000000010100", 2, 4}, {"000000011100", 3, 3}, {"000000010010", 4, 3}, {"000000011110", 6, 2},
    {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1}, {"000000011010", 18, 1},
    {"000000011001", 19, 1}, {"000000010111", 20, 1}, {"000000010110", 21, 1}, {"0000000011010", 0, 12},
    {"0000000011001", 0, 13}, {"0000000011000", 0, 14}, {"0000000010111", 0, 15}, {"0000000010110", 1, 6},
    {"0000000010101", 1, 7}, {"0000000010100", 2, 5}, {"0000000010011", 3, 4}, {"0000000010010", 5, 3},
    {"0000000010001", 9, 2}, {"0000000010000", 10, 2}, {"0000000011111", 22, 1}, {"0000000011110", 23, 1},
    {"0000000011101", 24, 1}, {"0000000011100", 25, 1}, {"0000000011011", 26, 1}, {"00000000011111", 0, 16},
    {"00000000011110", 0, 17}, {"00000000011101", 0, 18}, {"00000000011100", 0, 19}, {"00000000011011", 0, 20},
    {"00000000011010", 0, 21}, {"00000000011001", 0, 22}, {"00000000011000", 0, 23}, {"00000000010111", 0, 24},
    {"00000000010110", 0, 25}, {"00000000010101", 0, 26}, {"00000000010100", 0, 27}, {"00000000010011", 0, 28},
    {"00000000010010", 0, 29}, {"00000000010001", 0, 30}, {"00000000010000", 0, 31}, {"000000000011000", 0, 32},
    {"000000000010111", 0, 33}, {"000000000010110", 0, 34}, {"000000000010101", 0, 35}, {"000000000010100", 0, 36},
    {"000000000010011", 0, 37}, {"000000000010010", 0, 38}, {"000000000010001", 0, 39}, {"000000000010000", 0, 40},
    {"000000000011111", 1, 8}, {"000000000011110", 1, 9}, {"000000000011101", 1, 10}, {"000000000011100", 1, 11},
    {"000000000011011", 1, 12}, {"000000000011010", 1, 13}, {"000000000011001", 1, 14}, {"0000000000010011", 1, 15},
    {"0000000000010010", 1, 16}, {"0000000000010001", 1, 17}, {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3},
    {"0000000000011010", 11, 2}, {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2}, {"0000000000010111", 14, 2},
    {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2}, {"0000000000011111", 27, 1}, {"0000000000011110", 28, 1},
    {"0000000000011101", 29, 1}, {"0000000000011100", 30, 1}, {"0000000000011011", 31, 1},
};

// A decoded code: its length in bits (0: no code), run and level; level 0 marks EOB, run 255 the escape.
struct CodeEntry {
    uint8_t length = 0;
    uint8_t run = 0;
    uint8_t level = 0;
};
// Runs in the list stop at 31, so 255 cannot be mistaken for one.
constexpr uint8_t kEscapeRun = 255;

// Three tables over the next 16 bits v: v >= 0x400 (fewer than 6 leading zeros) by its top 8 bits;
// v >= 0x40 (6 to 9 leading zeros) by bits 6-13; below (10 or 11 leading zeros) by its low 6 bits.
struct RunLevelTables {
    CodeEntry first[256];
    CodeEntry second[256];
    CodeEntry third[64];

    RunLevelTables()
    {
        add("10", 0, 0);
        add("000001", kEscapeRun, 0);
        for (const RunLevelCode& c : kRunLevelCodes) add(c.bits, c.run, c.level);
    }
    void add(const char* bits, uint8_t run, uint8_t level)
    {
        int n = static_cast<int>(std::strlen(bits));
        uint32_t code = 0;
        for (int i = 0; i < n; ++i) code = code << 1 | static_cast<uint32_t>(bits[i] - '0');
        // A code owns every 16-bit value that starts with it. For "011", v is 0x6000 and the span
        // 0x2000, so 0x6000 to 0x7FFF, or first[0x60] to first[0x7F], hold its entry. Slots no
        // code reaches keep length 0, which the decoder takes as invalid.
        uint32_t v = code << (16 - n);  // the code at the top of 16 bits
        uint32_t span = 1u << (16 - n);
        CodeEntry e{static_cast<uint8_t>(n), run, level};
        for (uint32_t x = v; x < v + span; ++x) slot(x) = e;
    }
    // lookup repeats this split; the two must change together, or codes would be stored in one
    // place and sought in another.
    CodeEntry& slot(uint32_t v)
    {
        if (v >= 0x400) return first[v >> 8];
        if (v >= 0x40) return second[(v >> 2) & 0xFF];
        return third[v & 0x3F];
    }
    const CodeEntry& lookup(uint32_t v) const
    {
        if (v >= 0x400) return first[v >> 8];
        if (v >= 0x40) return second[(v >> 2) & 0xFF];
        return third[v & 0x3F];
    }
};

const RunLevelTables& runLevelTables()
{
    // Built on the first call and shared by all blocks from then on.
    static const RunLevelTables tables;
    return tables;
}

// dct_dc_size_luminance and dct_dc_size_chrominance: the size, or -1 for no size code.
int readDcSize(WordBitReader& bits, bool chroma)
{
    if (!chroma) {
        uint32_t two = bits.peek(2);
        if (two == 0) { bits.skip(2); return 1; }  // 00
        if (two == 1) { bits.skip(2); return 2; }  // 01
        uint32_t three = bits.peek(3);
        if (three == 4) { bits.skip(3); return 0; }  // 100
        if (three == 5) { bits.skip(3); return 3; }  // 101
        if (three == 6) { bits.skip(3); return 4; }  // 110
        // 1110, 11110, 111110, 1111110: sizes 5 to 8
        for (int ones = 3; ones <= 6; ++ones) {
            // The pattern is a row of 1 bits closed by a 0: for ones = 3 it is 16 - 2 = 14, binary
            // 1110, size 5. A code is skipped only once it matches, so a failure consumes nothing.
            uint32_t v = bits.peek(ones + 1);
            if (v == ((1u << (ones + 1)) - 2)) {
                bits.skip(ones + 1);
                return ones + 2;
            }
        }
        return -1;  // seven 1 bits
    }
    uint32_t two = bits.peek(2);
    if (two != 3) {
        bits.skip(2);
        return static_cast<int>(two);  // 00, 01, 10: sizes 0, 1, 2
    }
    // 110, 1110, ..., 11111110: sizes 3 to 8
    for (int ones = 2; ones <= 7; ++ones) {
        uint32_t v = bits.peek(ones + 1);
        if (v == ((1u << (ones + 1)) - 2)) {
            bits.skip(ones + 1);
            return ones + 1;
        }
    }
    return -1;  // eight 1 bits
}

// Four bits of two's complement, from -8 to 7: 15 gives -1.
int32_t signed4(uint32_t v) { return (v & 8) ? static_cast<int32_t>(v) - 16 : static_cast<int32_t>(v); }

// One block of the second kind; the DC predictor of its component moves on. Null reason: decoded.
const char* decodeMpegBlock(WordBitReader& bits, bool chroma, int32_t& predictor, const int32_t* table,
                            int32_t samples[64])
{
    int size = readDcSize(bits, chroma);
    if (size < 0) return "an invalid DC size code";
    // A leading 1 means the value as read, a leading 0 a negative one: with size 3, 5 is +5 and 2
    // is 2 - 7 = -5. Size 0 has no further bits and repeats the predictor.
    if (size > 0) {
        uint32_t v = bits.read(size);
        int32_t diff = (v >> (size - 1)) ? static_cast<int32_t>(v) : static_cast<int32_t>(v) - ((1 << size) - 1);
        predictor += diff;
    }
    int32_t c[64] = {};
    c[0] = wrap32(int64_t{predictor} * table[0]);
    const RunLevelTables& codes = runLevelTables();
    // k is the last position filled, starting at DC, so a first run of 0 lands on position 1.
    int k = 0;
    for (;;) {
        const CodeEntry& e = codes.lookup(bits.peek(16));
        // Also stops the loop when the data is exhausted, since sixteen zero bits match no code.
        if (e.length == 0) return "an invalid coefficient code";
        bits.skip(e.length);
        int run = e.run;
        int64_t level = e.level;
        if (e.run == 0 && e.level == 0) break;  // end of block
        if (e.run == kEscapeRun) {
            // An escape carries its own 6-bit run and signed level, with no sign bit after it. A
            // first byte of 0 or 128 extends the level by another byte: 0 then 200 is 200, and 128
            // then 56 is 56 - 256 = -200.
            run = static_cast<int>(bits.read(6));
            uint32_t field = bits.read(8);
            if (field == 0) level = bits.read(8);
            else if (field == 128) level = static_cast<int64_t>(bits.read(8)) - 256;
            else level = static_cast<int8_t>(field);
        } else if (bits.read(1)) {
            level = -level;
        }
        k += run + 1;
        // Has to come before the store, because an escaped run alone can move k by 64. A block
        // filled up to position 63 still needs its end code.
        if (k > 63) return "coefficients past the 63rd";
        putCoefficient(c, k, level, table);
        if (bits.overrun()) return "codes past the data";
    }
    // Catches an end code, or the DC before it, that was itself read past the limit.
    if (bits.overrun()) return "codes past the data";
    VideoIdct(c, samples);
    return nullptr;
}

}  // namespace

bool VideoDecodeMotionFrame(const uint8_t* data, size_t length, const VideoDctPicture& p, const int32_t table[64],
                            const VideoColourTables& colours, MovieFrame& f, const MovieFrame& previous)
{
    const char* what = "VideoDecodeMotionFrame";
    int frameWidth = p.doubled ? 2 * p.width : p.width;
    if (!f.pixels || f.width < frameWidth || f.height < p.height) return refuseFrame(what, "the frame is too small", 0, 0);
    WordBitReader bits(data, length);
    // One predictor each for luma, Cb and Cr. They start at 0 and are not reset at a new row or by
    // a motion copy, so macro-blocks can only be decoded in order.
    int32_t predictors[3] = {0, 0, 0};
    MacroBlock m;
    int32_t samples[64];
    int scale = p.doubled ? 2 : 1;
    for (int my = 0; my < p.height / 16; ++my) {
        for (int mx = 0; mx < p.width / 16; ++mx) {
            int x = mx * 16, y = my * 16;
            // With noMotion set, the flag bit is absent from the stream and is not read; otherwise
            // a 0 flag is consumed and the blocks follow directly.
            if (!p.noMotion && bits.read(1)) {
                bits.skip(1);
                int32_t vx = signed4(bits.read(4)), vy = signed4(bits.read(4));
                // The vector is subtracted: at x = 16, vx = -3 copies from column 19.
                int sx = x - vx, sy = y - vy;
                if (bits.overrun()) return refuseFrame(what, "the data ends in a motion copy", mx, my);
                // Source positions are in picture pixels, before any doubling, and the whole 16 x
                // 16 square must lie inside the picture.
                if (!previous.pixels || sx < 0 || sy < 0 || sx + 16 > p.width || sy + 16 > p.height ||
                    previous.width < frameWidth || previous.height < p.height)
                    return refuseFrame(what, "a motion copy reaches outside the previous frame", mx, my);
                // The rows are copied as finished pixels, so previous must have the same pixel
                // layout as f. It must also be a separate buffer, since memcpy does not allow
                // source and destination to overlap.
                for (int row = 0; row < 16; ++row)
                    std::memcpy(f.pixels + static_cast<size_t>(y + row) * static_cast<size_t>(f.pitch) + x * scale,
                                previous.pixels + static_cast<size_t>(sy + row) * static_cast<size_t>(previous.pitch) + sx * scale,
                                static_cast<size_t>(16 * scale) * sizeof(uint16_t));
                continue;
            }
            for (int b = 0; b < 6; ++b) {
                // The four luma blocks share predictor 0 and so chain within the macro-block;
                // block 4 uses predictor 1 and block 5 predictor 2.
                int component = b < 4 ? 0 : b - 3;
                if (const char* why = decodeMpegBlock(bits, b >= 4, predictors[component], table, samples))
                    return refuseFrame(what, why, mx, my);
                m.put(b, samples);
            }
            writeMacroBlock(m, p, colours, f, x, y);
        }
    }
    return true;
}
