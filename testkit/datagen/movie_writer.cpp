/*
 * Encodes pictures and 16-bit sound into the payloads of a chunked movie file, which the caller
 * wraps with appendMovieChunk. The two ADPCM coders keep their decoder's history in a state
 * object, so their blocks must be encoded in playing order with the same object. Indexed pictures
 * become an LZ-packed key frame or a delta of 4 x 4 blocks. True-colour pictures pass through
 * samplesOf, blockSamples, forwardDct and levelsOf before their levels reach a bit writer. Delta
 * and motion frames are compared with the previous picture, which the caller supplies.
 */
#include "datagen/movie_writer.h"

#include "datagen/datafiles.h"
#include "movie/codec_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace datagen {

// The tag must have at least four characters. The stored size counts the tag and the size field
// too, so an empty payload gives 8.
void appendMovieChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& payload)
{
    file.insert(file.end(), tag, tag + 4);
    putLe32(file, static_cast<int32_t>(payload.size() + 8));
    file.insert(file.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> movieAudioHeader(int channels, int sampleRate, int compression, int bitsPerSample)
{
    std::vector<uint8_t> p = {0, 0, 0, 0, 0xFD};
    // Each item is a tag, a byte count and the value, highest byte first: a rate of 22050 in four
    // bytes is 00 00 56 22.
    auto item = [&](uint8_t tag, uint32_t value, int bytes) {
        p.push_back(tag);
        p.push_back(static_cast<uint8_t>(bytes));
        for (int i = bytes - 1; i >= 0; --i) p.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    item(0x81, static_cast<uint32_t>(bitsPerSample), 1);
    item(0x82, static_cast<uint32_t>(channels), 1);
    item(0x83, static_cast<uint32_t>(compression), 1);
    item(0x84, static_cast<uint32_t>(sampleRate), 4);
    // The closing tag stands alone, with no byte count or value.
    p.push_back(0x8A);
    return p;
}

std::vector<uint8_t> moviePcmData(const std::vector<int16_t>& samples, int channels)
{
    std::vector<uint8_t> p;
    // The count is in sound frames, not samples: 2940 stereo samples are written as 1470.
    putLe32(p, static_cast<int32_t>(samples.size() / static_cast<size_t>(channels == 2 ? 2 : 1)));
    for (int16_t s : samples) putLe16(p, static_cast<uint16_t>(s));
    return p;
}

// ---------------------------------------------------------------------------------------------------
// XA-style ADPCM: x = (n * 2^28 >> (shift + 8) + A[f] s1 + B[f] s2 + 128) >> 8, clamped.

namespace {
constexpr int kUnitFrames = 28;
}  // namespace

// Decodes one sample and moves the history on: s1 is the last output, s2 the one before. The
// encoder calls this same function, so its idea of the history stays equal to what these formulas
// give when decoding.
int32_t xaDecodeNibble(int nibble, int filter, int shift, int32_t& s1, int32_t& s2)
{
    // The nibble is a two's complement number: 15 means -1 and 8 means -8.
    int32_t n = nibble >= 8 ? nibble - 16 : nibble;
    // Moving n to the top as unsigned avoids a signed overflow, and the shift back keeps the sign.
    // After the final >> 8 one unit of n is worth 2^(12 - shift): 4096 at shift 0, 1 at shift 12.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(n) << 28) >> (shift + 8);
    int32_t x = (d + moviecodec::kXaPrevious[filter & 3] * s1 + moviecodec::kXaBefore[filter & 3] * s2 + 128) >> 8;
    x = std::clamp(x, -32768, 32767);
    s2 = s1;
    s1 = x;
    return x;
}

namespace {
// The filter, shift and nibbles of least error for 28 samples of one channel.
struct XaUnit {
    int filter = 0;
    int shift = 0;
    int nibbles[kUnitFrames] = {};
};
// Tries all 4 filters with all 13 shifts and keeps the pair of least squared error. The stride
// picks one channel out of interleaved samples. s1 and s2 stay unchanged during the search and
// move on only when the winner is replayed at the end.
XaUnit encodeXaUnit(const int16_t* samples, int stride, int32_t& s1, int32_t& s2)
{
    XaUnit best;
    double bestError = -1;
    for (int f = 0; f < 4; ++f) {
        for (int k = 0; k <= 12; ++k) {
            XaUnit u;
            u.filter = f;
            u.shift = k;
            int32_t a = s1, b = s2;
            double error = 0;
            for (int t = 0; t < kUnitFrames; ++t) {
                int32_t target = samples[t * stride];
                double base = (moviecodec::kXaPrevious[f] * a + moviecodec::kXaBefore[f] * b + 128) / 256.0;
                // Solves the decoder's formula for the nibble. With a target of 1000, a base of 0
                // and k = 4 the step is 256, and 3.9 rounds to 4.
                int guess = static_cast<int>(std::lround((target - base) / std::ldexp(1.0, 12 - k)));
                int bestN = 0;
                int32_t bestX = 0;
                double bestE = -1;
                // The neighbours are tried as well, because the decoder's rounding and clamping
                // can make one of them land closer. The error is measured on the value actually
                // decoded.
                for (int n = guess - 1; n <= guess + 1; ++n) {
                    // A guess far out of range clamps to the same end nibble three times, so there
                    // is still a candidate to choose.
                    int nn = std::clamp(n, -8, 7);
                    int32_t ta = a, tb = b;
                    int32_t x = xaDecodeNibble(nn & 15, f, k, ta, tb);
                    double e = static_cast<double>(x - target) * (x - target);
                    if (bestE < 0 || e < bestE) {
                        bestE = e;
                        bestN = nn;
                        bestX = x;
                    }
                }
                u.nibbles[t] = bestN & 15;
                b = a;
                // The next sample is predicted from the decoded value rather than the source, as
                // in playback. Otherwise the error would build up through the unit.
                a = bestX;
                error += bestE;
            }
            // The strict comparison keeps the first of equal choices, so silence with a zero
            // history is coded with filter 0 and shift 0.
            if (bestError < 0 || error < bestError) {
                bestError = error;
                best = u;
            }
        }
    }
    for (int t = 0; t < kUnitFrames; ++t) xaDecodeNibble(best.nibbles[t], best.filter, best.shift, s1, s2);
    return best;
}
}  // namespace

// Codes whole units of 28 frames; a remainder is not written, so a block should hold a multiple of
// 28. The demo passes 52 or 53 units, that is 1456 or 1484 frames.
std::vector<uint8_t> movieXaData(const std::vector<int16_t>& samples, int channels, XaEncoder& state)
{
    bool stereo = channels == 2;
    size_t frames = samples.size() / (stereo ? 2 : 1);
    size_t units = frames / kUnitFrames;
    std::vector<uint8_t> p = {0, 0, 0, 0};
    // The history must be written before the loop, because encodeXaUnit changes it; these are the
    // values from which this block's first unit is predicted.
    putLe16(p, static_cast<uint16_t>(state.s1[0]));
    putLe16(p, static_cast<uint16_t>(state.s2[0]));
    putLe16(p, static_cast<uint16_t>(state.s1[1]));
    putLe16(p, static_cast<uint16_t>(state.s2[1]));
    for (size_t u = 0; u < units; ++u) {
        if (stereo) {
            const int16_t* at = samples.data() + u * kUnitFrames * 2;
            XaUnit left = encodeXaUnit(at, 2, state.s1[0], state.s2[0]);
            XaUnit right = encodeXaUnit(at + 1, 2, state.s1[1], state.s2[1]);
            // A stereo unit takes 30 bytes: one for both filters, one for both shifts, then 28
            // with the left nibble high and the right one low.
            p.push_back(static_cast<uint8_t>(left.filter << 4 | right.filter));
            p.push_back(static_cast<uint8_t>(left.shift << 4 | right.shift));
            for (int t = 0; t < kUnitFrames; ++t) p.push_back(static_cast<uint8_t>(left.nibbles[t] << 4 | right.nibbles[t]));
        } else {
            XaUnit unit = encodeXaUnit(samples.data() + u * kUnitFrames, 1, state.s1[0], state.s2[0]);
            // A mono unit takes 15 bytes: filter and shift share the first, then each byte holds
            // two samples in a row, the earlier one high.
            p.push_back(static_cast<uint8_t>(unit.filter << 4 | unit.shift));
            for (int t = 0; t < kUnitFrames; t += 2) p.push_back(static_cast<uint8_t>(unit.nibbles[t] << 4 | unit.nibbles[t + 1]));
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------------------
// IMA ADPCM

namespace {

// Bit 8 of the nibble is the sign; bits 4, 2 and 1 stand for a whole, a half and a quarter step.
// With a step of 16 and a difference of 21, bits 4 and 1 are set and delta is 2 + 16 + 4 = 22.
int imaEncodeSample(int32_t target, int32_t& predictor, int32_t& index)
{
    int step = moviecodec::kImaSteps[index];
    int32_t diff = target - predictor;
    int nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    // An eighth of the step is part of each move, even when no magnitude bit is set.
    int32_t delta = step >> 3;
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        nibble |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        nibble |= 1;
        delta += step >> 2;
    }
    // The predictor moves by the decoded delta, not to the target, so that the next difference
    // also corrects this sample's error.
    predictor = std::clamp(predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
    // The limits keep the index within the 89 entries of the step table.
    index = std::clamp(index + moviecodec::kImaIndexStep[nibble & 7], 0, 88);
    return nibble;
}
}  // namespace

// Takes interleaved stereo and ignores an odd last sample. No starting predictor or index is
// written, so s has to carry on unchanged from the block before.
std::vector<uint8_t> movieImaData(const std::vector<int16_t>& stereo, ImaEncoder& s)
{
    std::vector<uint8_t> p;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        int left = imaEncodeSample(stereo[i], s.predictor[0], s.index[0]);
        int right = imaEncodeSample(stereo[i + 1], s.predictor[1], s.index[1]);
        p.push_back(static_cast<uint8_t>(left << 4 | right));
    }
    return p;
}

// ---------------------------------------------------------------------------------------------------
// The LZ code and the indexed kinds

std::vector<uint8_t> lzPack(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {0x10, 0xFB};
    size_t size = data.size();
    // The unpacked size takes three bytes, highest first: 76800 is 01 2C 00.
    out.push_back(static_cast<uint8_t>(size >> 16));
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(size));
    // Bytes from here up to i are literals that have not been written yet.
    size_t literalStart = 0;
    auto flushWholeFours = [&](size_t end) {
        while (end - literalStart >= 4) {
            // One code carries 4 to 112 literals and runs from 0xE0 to 0xFB. The limit of 28 fours
            // keeps 0xFC to 0xFF free for the closing code.
            size_t fours = std::min<size_t>((end - literalStart) / 4, 28);
            out.push_back(static_cast<uint8_t>(0xE0 + fours - 1));
            out.insert(out.end(), data.begin() + static_cast<long>(literalStart), data.begin() + static_cast<long>(literalStart + 4 * fours));
            literalStart += 4 * fours;
        }
    };
    size_t i = 0;
    while (i < size) {
        size_t bestLength = 0, bestDistance = 0;
        // Only a few distances are tried: the short ones find runs and small patterns, 320 and 640
        // find the same place one or two rows up in a picture 320 wide. A match may overlap its
        // own output, so distance 1 repeats one byte. Neither 10 bytes nor distance 1024 may be
        // exceeded, as the code below has 3 bits for the length and 10 for the distance.
        for (size_t distance : {size_t{1}, size_t{2}, size_t{4}, size_t{320}, size_t{640}, size_t{1024}}) {
            if (distance > i) continue;
            size_t n = 0;
            while (n < 10 && i + n < size && data[i + n] == data[i + n - distance]) ++n;
            if (n > bestLength) {
                bestLength = n;
                bestDistance = distance;
            }
        }
        // The length field starts at 3, so a shorter match cannot be coded and its first byte
        // joins the waiting literals.
        if (bestLength < 3) {
            ++i;
            continue;
        }
        // The match code has two bits for its literals, so whole fours must go out first.
        flushWholeFours(i);
        size_t literals = i - literalStart;  // 0 to 3 ride with the match
        size_t d = bestDistance - 1;
        // Bits 0-1 hold the literal count, 2-4 the length less 3, and 5-6 the top of the distance
        // less 1. One literal and 10 bytes at distance 320 give 1 + 28 + 32 = 0x3D, then 0x3F. Bit
        // 7 stays clear, which sets this code apart from those starting at 0xE0.
        out.push_back(static_cast<uint8_t>(literals | (bestLength - 3) << 2 | (d >> 8) << 5));
        out.push_back(static_cast<uint8_t>(d));
        out.insert(out.end(), data.begin() + static_cast<long>(literalStart), data.begin() + static_cast<long>(i));
        i += bestLength;
        literalStart = i;
    }
    flushWholeFours(size);
    // The closing code is written even for empty data and holds the last 0 to 3 literals.
    out.push_back(static_cast<uint8_t>(0xFC | (size - literalStart)));
    out.insert(out.end(), data.begin() + static_cast<long>(literalStart), data.end());
    return out;
}

std::vector<uint8_t> movieKeyFrame(const IndexedPicture& picture)
{
    std::vector<uint8_t> p;
    putLe16(p, static_cast<uint16_t>(picture.width));
    putLe16(p, static_cast<uint16_t>(picture.height));
    putLe16(p, 0);
    // The colour count tells where the packed indices start. Delta frames carry no palette, so
    // their indices refer to the colours written here.
    putLe16(p, static_cast<uint16_t>(picture.palette.size()));
    putLe32(p, 0);
    for (const auto& c : picture.palette) p.insert(p.end(), c.begin(), c.end());
    std::vector<uint8_t> packed = lzPack(picture.index);
    p.insert(p.end(), packed.begin(), packed.end());
    return p;
}

namespace {
// Values of `width` bits, least significant bit first.
void putBitFields(std::vector<uint8_t>& out, const std::vector<uint32_t>& values, int width)
{
    // A new writer for each call starts the fields on a byte boundary, and unused bits of the last
    // byte stay 0.
    LsbBitWriter w;
    for (uint32_t v : values) w.put(v, width);
    std::vector<uint8_t> b = w.bytes();
    out.insert(out.end(), b.begin(), b.end());
}
}  // namespace

// Sorts each 4 x 4 block into one of three kinds: copied from the previous picture, packed with up
// to four colours in 8 bytes, or raw in 16. The codes can be numbered only after all blocks are
// sorted, since they depend on how many of each kind there are. Both pictures must have the same
// size, and pixels beyond the last whole block are not coded.
std::vector<uint8_t> movieDeltaFrame(const IndexedPicture& previous, const IndexedPicture& next,
                                     const std::vector<std::pair<int, int>>& vectors)
{
    const int w = next.width, h = next.height;
    auto pixel = [](const IndexedPicture& p, int x, int y) { return p.index[static_cast<size_t>(y * p.width + x)]; };
    std::vector<std::array<uint8_t, 16>> raw;
    std::vector<std::array<uint8_t, 8>> packed;
    struct Choice {
        int kind;  // 0 vector, 1 raw, 2 packed
        size_t n;
    };
    std::vector<Choice> choices;
    for (int by = 0; by < h / 4; ++by) {
        for (int bx = 0; bx < w / 4; ++bx) {
            std::array<uint8_t, 16> block;
            for (int j = 0; j < 16; ++j) block[static_cast<size_t>(j)] = pixel(next, bx * 4 + j % 4, by * 4 + j / 4);
            bool done = false;
            for (size_t v = 0; v < vectors.size() && !done; ++v) {
                int sx = bx * 4 + vectors[v].first, sy = by * 4 + vectors[v].second;
                // The source block must lie wholly inside the picture, so a vector of (-4, 0) is
                // passed over in the first column.
                if (sx < 0 || sy < 0 || sx + 4 > w || sy + 4 > h) continue;
                bool same = true;
                for (int j = 0; j < 16 && same; ++j) same = pixel(previous, sx + j % 4, sy + j / 4) == block[static_cast<size_t>(j)];
                if (same) {
                    // The first vector that matches is taken, so the order of the list decides
                    // between equal ones.
                    choices.push_back({0, v});
                    done = true;
                }
            }
            if (done) continue;
            std::vector<uint8_t> colours;
            for (uint8_t c : block)
                if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
            // Missing colours are filled with the first one. The search below finds the first
            // occurrence, so the filled places are never chosen.
            if (colours.size() <= 4) {
                while (colours.size() < 4) colours.push_back(colours[0]);
                std::array<uint8_t, 8> b{};
                uint32_t word = 0;
                for (int j = 0; j < 16; ++j) {
                    uint32_t k = static_cast<uint32_t>(std::find(colours.begin(), colours.end(), block[static_cast<size_t>(j)]) - colours.begin());
                    // The first pixel goes into the top two bits and the sixteenth into the lowest
                    // two; the word is then stored lowest byte first.
                    word |= k << (30 - 2 * j);
                }
                for (int c = 0; c < 4; ++c) b[static_cast<size_t>(c)] = colours[static_cast<size_t>(c)];
                for (int c = 0; c < 4; ++c) b[static_cast<size_t>(4 + c)] = static_cast<uint8_t>(word >> (8 * c));
                choices.push_back({2, packed.size()});
                packed.push_back(b);
            } else {
                choices.push_back({1, raw.size()});
                raw.push_back(block);
            }
        }
    }
    size_t nv = vectors.size(), nr = raw.size(), np = packed.size();
    // The code width is the smallest that can number every entry, and at least one bit: 2 vectors,
    // 3 raw and 20 packed blocks make 25 entries and need 5 bits.
    size_t codesNeeded = std::max<size_t>(nv + nr + np, 2);
    int b = 1;
    while ((size_t{1} << b) < codesNeeded) ++b;

    std::vector<uint8_t> p;
    putLe16(p, static_cast<uint16_t>(nv));
    putLe16(p, static_cast<uint16_t>(nr));
    putLe16(p, static_cast<uint16_t>(np));
    putLe16(p, static_cast<uint16_t>(b));
    putLe32(p, 0);
    std::vector<uint32_t> numbers;
    for (const auto& v : vectors) {
        // Offsets are 10-bit two's complement, so they must lie in -512 to 511; -4 is written as
        // 1020.
        numbers.push_back(static_cast<uint32_t>(v.first) & 0x3FF);
        numbers.push_back(static_cast<uint32_t>(v.second) & 0x3FF);
    }
    // Twenty bits a vector, rounded up to whole 32-bit words: two vectors fill 5 bytes and are
    // padded to 8.
    size_t vectorBytes = ((20 * nv + 31) / 8) & ~size_t{3};
    std::vector<uint8_t> vectorArea;
    putBitFields(vectorArea, numbers, 10);
    vectorArea.resize(vectorBytes, 0);
    p.insert(p.end(), vectorArea.begin(), vectorArea.end());
    for (const auto& r : raw) p.insert(p.end(), r.begin(), r.end());
    for (const auto& k : packed) p.insert(p.end(), k.begin(), k.end());
    std::vector<uint32_t> codes;
    // Numbers run through the vectors, then the raw blocks, then the packed ones, in the order of
    // the tables above. With 2 vectors and 3 raw blocks the first packed block is code 5.
    for (const Choice& c : choices)
        codes.push_back(static_cast<uint32_t>(c.kind == 0 ? c.n : c.kind == 1 ? nv + c.n : nv + nr + c.n));
    putBitFields(p, codes, b);
    return p;
}

// ---------------------------------------------------------------------------------------------------
// Bit writers

void LsbBitWriter::put(uint32_t value, int bits)
{
    for (int i = 0; i < bits; ++i, ++m_bits) {
        // A zero byte is opened whenever the last one is full, so a value may cross a byte
        // boundary. Putting 5 and then 2, three bits each, gives 0x15.
        if (m_bits % 8 == 0) m_bytes.push_back(0);
        if ((value >> i) & 1) m_bytes.back() |= static_cast<uint8_t>(1 << (m_bits % 8));
    }
}

void WordBitWriter::put(uint32_t value, int bits)
{
    // Highest bit first, the reverse of LsbBitWriter; the two kinds of stream cannot share a
    // writer.
    for (int i = bits - 1; i >= 0; --i) m_bits.push_back(((value >> i) & 1) != 0);
}

void WordBitWriter::putCode(const char* bits)
{
    for (const char* c = bits; *c; ++c) m_bits.push_back(*c == '1');
}

std::vector<uint8_t> WordBitWriter::bytes() const
{
    size_t words = (m_bits.size() + 31) / 32;
    std::vector<uint8_t> out;
    for (size_t w = 0; w < words; ++w) {
        uint32_t v = 0;
        for (size_t i = 0; i < 32; ++i) {
            size_t at = w * 32 + i;
            // The first bit of the stream becomes bit 31 of the first word, and the end is filled
            // with zeros: a single 1 gives the word 0x80000000.
            if (at < m_bits.size() && m_bits[at]) v |= 1u << (31 - i);
        }
        putLe32(out, static_cast<int32_t>(v));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The transform-coded kinds

namespace {


double aanS(int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0); }
// The scale factors in 8192ths, rounded to integers. Entries (0, 0) and (4, 4) are both 8192,
// since both factors are 1 there.
int64_t aanA(int r, int c) { return std::llround(8192.0 / (aanS(r) * aanS(c))); }

// The quantiser step of frequency (v, h): the table entry without its AAN factor. The table's entry
// 8r + c serves the coefficient of horizontal frequency r and vertical frequency c.
double quantiser(int kind, int quality, int v, int h)
{
    int r = h, c = v;
    if (kind == 3) {
        // The step grows in a line from d at r + c = 0 to d + e at 14. Quality 100 gives 8 to 10,
        // quality 75 gives 13 to 22. movieDctFrame computes the same d for its flat fills, so the
        // two formulas must change together.
        int d = 22 * (100 - quality) / 100 + 8;
        int e = 50 * (100 - quality) / 100 + 10 - d;
        return d + ((r + c) * e) / 14;
    }
    if (quality == 100 || (r == 0 && c == 0)) return 8;
    int64_t a = aanA(r, c);
    // The entry is rounded as an integer before the factor is divided out again, so that the step
    // includes the table's rounding. A matrix value of 16 at quality 80 gives a step of 16 * 27 /
    // 16 = 27 where a is 8192.
    int64_t entry = (a * moviecodec::kIntraMatrix[8 * r + c] * (107 - quality) + 8) >> 4;
    return static_cast<double>(entry) / static_cast<double>(a);
}

// The orthonormal 2-D DCT of 8 x 8 samples at 8y + x; coefficients at 8v + h.
void forwardDct(const double in[64], double out[64])
{
    for (int v = 0; v < 8; ++v) {
        for (int h = 0; h < 8; ++h) {
            double sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += in[8 * y + x] * std::cos((2 * y + 1) * v * M_PI / 16) * std::cos((2 * x + 1) * h * M_PI / 16);
            double av = v == 0 ? M_SQRT1_2 : 1.0, ah = h == 0 ? M_SQRT1_2 : 1.0;
            // With this scaling a flat block of value s has 8s as its first coefficient and zeros
            // elsewhere.
            out[8 * v + h] = 0.25 * av * ah * sum;
        }
    }
}

// The samples of a picture in the decoder's units: luma at full size, chroma at half size.
struct Samples {
    int width = 0, height = 0;
    std::vector<double> y, cb, cr;
    double lumaAt(int x, int yy) const { return y[static_cast<size_t>(yy * width + x)]; }
};
// Samples are halved to fit about -64 to 63. In the full-range conversion white becomes (255 -
// 129) / 2 = 63; in the studio one it is 235 before the offset and becomes 51. The conversion
// chosen must agree with the flag written in the frame.
Samples samplesOf(const RgbPicture& p, bool studio)
{
    Samples s;
    s.width = p.width;
    s.height = p.height;
    s.y.resize(static_cast<size_t>(p.width * p.height));
    std::vector<double> cb(s.y.size()), cr(s.y.size());
    for (int yy = 0; yy < p.height; ++yy) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, yy);
            double r = c[0], g = c[1], b = c[2];
            size_t i = static_cast<size_t>(yy * p.width + x);
            if (studio) {
                double ys = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
                s.y[i] = (ys - 133) / 2;
                cb[i] = ((-37.797 * r - 74.203 * g + 112 * b) / 255) / 2;
                cr[i] = ((112 * r - 93.786 * g - 18.214 * b) / 255) / 2;
            } else {
                double yf = 0.299 * r + 0.587 * g + 0.114 * b;
                s.y[i] = (yf - 129) / 2;
                cb[i] = (-0.168736 * r - 0.331264 * g + 0.5 * b - 1) / 2;
                cr[i] = (0.5 * r - 0.418688 * g - 0.081312 * b - 1) / 2;
            }
        }
    }
    int cw = p.width / 2, ch = p.height / 2;
    s.cb.resize(static_cast<size_t>(cw * ch));
    s.cr.resize(s.cb.size());
    for (int yy = 0; yy < ch; ++yy) {
        for (int x = 0; x < cw; ++x) {
            double b = 0, r = 0;
            for (int j = 0; j < 4; ++j) {
                // Averages the 2 x 2 pixels under one chroma sample: j / 2 picks the row and j % 2
                // the column.
                size_t i = static_cast<size_t>((2 * yy + j / 2) * p.width + 2 * x + j % 2);
                b += cb[i];
                r += cr[i];
            }
            s.cb[static_cast<size_t>(yy * cw + x)] = b / 4;
            s.cr[static_cast<size_t>(yy * cw + x)] = r / 4;
        }
    }
    return s;
}

// Block b (0-3 luma quarters, 4 Cb, 5 Cr) of macro-block (mx, my); the decoder rounds down, so the
// samples are lifted by half a step.
void blockSamples(const Samples& s, int mx, int my, int b, double out[64])
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double v;
            if (b < 4) {
                v = s.lumaAt(mx * 16 + (b & 1) * 8 + x, my * 16 + (b >> 1) * 8 + y);
            } else {
                const std::vector<double>& plane = b == 4 ? s.cb : s.cr;
                // A macro-block of 16 x 16 pixels covers 8 x 8 chroma samples, so one block serves
                // each chroma plane.
                v = plane[static_cast<size_t>((my * 8 + y) * (s.width / 2) + mx * 8 + x)];
            }
            out[8 * y + x] = std::clamp(v, -64.0, 63.0) + 0.5;
        }
    }
}

// Levels in zig-zag order: level = F x 2 / Q.
void levelsOf(const double samples[64], int kind, int quality, double coarser, int levels[64])
{
    double f[64];
    forwardDct(samples, f);
    for (int k = 0; k < 64; ++k) {
        int at = moviecodec::kZigZag[k];
        int v = at >> 3, h = at & 7;
        // The extra factor spares the DC level, so a block keeps its mean brightness and colour
        // however coarse the rest becomes.
        double q = quantiser(kind, quality, v, h) * (k == 0 ? 1.0 : coarser);
        // A flat block of 10 is lifted to 10.5 and has F = 84; at Q = 8 its DC level is 168 / 8 =
        // 21.
        levels[k] = static_cast<int>(std::lround(2 * f[at] / q));
    }
}

// The first kind's coefficient code for a block's 63 AC levels after the DC byte.
void putDctBlock(LsbBitWriter& w, const int levels[64])
{
    w.put(static_cast<uint32_t>(std::clamp(levels[0], -128, 127)) & 0xFF, 8);
    int k = 1;
    // There is no end code, so the codes must account for all 63 positions, trailing zeros
    // included.
    while (k < 64) {
        int zeros = 0;
        while (k + zeros < 64 && levels[k + zeros] == 0) ++zeros;
        while (zeros > 0) {
            if (zeros == 1) {
                w.put(0, 3);
                zeros = 0;
                k += 1;
            } else if (zeros == 2) {
                w.put(4, 3);
                zeros = 0;
                k += 2;
            } else {
                // Longer runs are counted in pairs, with code 5 adding one more zero: seven zeros
                // are code 5 and a count of 3. The limit of 31 pairs plus one covers even an
                // entirely empty block in a single code.
                int n = std::min(zeros / 2, 31);
                int odd = (zeros - 2 * n) >= 1 ? 1 : 0;
                w.put(odd ? 5 : 1, 3);
                w.put(static_cast<uint32_t>(n), 5);
                zeros -= 2 * n + odd;
                k += 2 * n + odd;
            }
        }
        if (k >= 64) break;
        int level = std::clamp(levels[k], -128, 127);
        // Level -1 has to be caught here first: the 8-bit form below would turn it into 0xFF,
        // which marks a level that follows as a byte.
        if (level == 1) w.put(2, 3);
        else if (level == -1) w.put(6, 3);
        else if (level >= -32 && level <= 31) w.put(3 | (static_cast<uint32_t>(level) & 0x3F) << 2, 8);
        else {
            w.put(0xFF, 8);  // bit 2 and the next five all 1: the level follows as a byte
            w.put(static_cast<uint32_t>(level) & 0xFF, 8);
        }
        ++k;
    }
}

// The byte a flat fill needs for a 7-bit sample, with table entry 0 = 8192 d.
uint8_t flatByte(double sample, int d)
{
    int want = static_cast<int>(std::floor(std::clamp(sample, -64.0, 63.0))) & 0x7F;
    int entry0 = 8192 * d;
    int best = 0, bestError = 1000;
    for (int x = -128; x < 128; ++x) {
        // Repeats the decoder's arithmetic for each possible byte and compares the results. With d
        // = 8 the sample is half the byte, so a sample of 10 is found at 20; the lowest byte wins
        // among equals.
        int s = static_cast<int>(((static_cast<int64_t>(x) * entry0 + 32768) >> 16) >> 1) & 0x7F;
        int e = std::abs(s - want);
        if (e < bestError) {
            bestError = e;
            best = x;
        }
    }
    return static_cast<uint8_t>(best);
}

// True when every pixel of the w x h area at (x, y) has one colour; gives that colour.
bool uniform(const RgbPicture& p, int x0, int y0, int w, int h, std::array<uint8_t, 3>& colour)
{
    const uint8_t* first = p.at(x0, y0);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (std::memcmp(p.at(x, y), first, 3) != 0) return false;
    colour = {first[0], first[1], first[2]};
    return true;
}

}  // namespace

// Each macro-block starts with the number of bytes that follow. Flat ones use 3, 6 or 12 and coded
// ones 13 to 255, so this byte also tells the forms apart.
std::vector<uint8_t> movieDctFrame(const RgbPicture& picture, int quality)
{
    std::vector<uint8_t> p;
    putLe16(p, static_cast<uint16_t>(picture.width));
    putLe16(p, static_cast<uint16_t>(picture.height));
    p.push_back(static_cast<uint8_t>(quality));
    p.insert(p.end(), {0, 0, 0});
    Samples s = samplesOf(picture, false);
    int d = 22 * (100 - quality) / 100 + 8;
    for (int my = 0; my < picture.height / 16; ++my) {
        for (int mx = 0; mx < picture.width / 16; ++mx) {
            std::array<uint8_t, 3> q[4];
            bool flat = true;
            for (int i = 0; i < 4 && flat; ++i) flat = uniform(picture, mx * 16 + (i & 1) * 8, my * 16 + (i >> 1) * 8, 8, 8, q[i]);
            // A flat fill has one chroma for the whole macro-block: the quarters must agree on it.
            double cb = 0, cr = 0, cbLow = 1e9, cbHigh = -1e9, crLow = 1e9, crHigh = -1e9;
            for (int i = 0; i < 64 && flat; ++i) {
                double b = s.cb[static_cast<size_t>((my * 8 + i / 8) * (picture.width / 2) + mx * 8 + i % 8)];
                double r = s.cr[static_cast<size_t>((my * 8 + i / 8) * (picture.width / 2) + mx * 8 + i % 8)];
                cb += b;
                cr += r;
                cbLow = std::min(cbLow, b);
                cbHigh = std::max(cbHigh, b);
                crLow = std::min(crLow, r);
                crHigh = std::max(crHigh, r);
            }
            // The chroma may vary by less than one sample unit, since the flat forms store just
            // its mean.
            flat = flat && cbHigh - cbLow < 1 && crHigh - crLow < 1;
            if (flat) {
                uint8_t l[4];
                // One sample speaks for a quarter because uniform() has found it to be of one
                // colour. flatByte rounds down, so the added half makes it round to nearest.
                for (int i = 0; i < 4; ++i) l[i] = flatByte(s.lumaAt(mx * 16 + (i & 1) * 8, my * 16 + (i >> 1) * 8) + 0.5, d);
                uint8_t b = flatByte(cb / 64 + 0.5, d), r = flatByte(cr / 64 + 0.5, d);
                bool same = l[0] == l[1] && l[1] == l[2] && l[2] == l[3];
                // The position picks the form, so a large flat area contains all three: (1, 0)
                // gets 3 bytes, (0, 0) gets 12 and (3, 0) gets 6. Quarters that differ use the 6-
                // or 12-byte form.
                if (same && (mx + my) % 3 != 0) {
                    p.insert(p.end(), {3, l[0], b, r});
                } else if ((mx + my) % 2 == 0) {
                    p.insert(p.end(), {12, l[0], 0, l[1], 0, l[2], 0, l[3], 0, b, 0, r, 0});
                } else {
                    p.insert(p.end(), {6, l[0], l[1], l[2], l[3], b, r});
                }
                continue;
            }
            std::vector<uint8_t> bytes;
            // The length must fit in one byte, so the AC steps double until it does. The factor is
            // not stored, which means that the detail comes out weaker. The loop ends at the
            // latest when all AC levels are 0 and the six blocks take 12 bytes.
            for (double coarser = 1.0;; coarser *= 2) {
                LsbBitWriter w;
                for (int b = 0; b < 6; ++b) {
                    double block[64];
                    int levels[64];
                    blockSamples(s, mx, my, b, block);
                    levelsOf(block, 3, quality, coarser, levels);
                    putDctBlock(w, levels);
                }
                bytes = w.bytes();
                if (bytes.size() <= 255) break;
            }
            // A length of 12 or less would be read as a flat form, so short data is padded with
            // zeros.
            if (bytes.size() < 13) bytes.resize(13, 0);
            p.push_back(static_cast<uint8_t>(bytes.size()));
            p.insert(p.end(), bytes.begin(), bytes.end());
        }
    }
    return p;
}

namespace {

// Indexed by the number of bits in the DC difference, 0 to 8; no code is the start of another in
// its table.
const char* kDcLumaCodes[9] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};
const char* kDcChromaCodes[9] = {"00", "01", "10", "110", "1110", "11110", "111110", "1111110", "11111110"};

void putDc(WordBitWriter& w, int diff, bool chroma)
{
    // The size is the bit length of the magnitude and stops at 8, so the caller must keep
    // differences within -255 to 255.
    int magnitude = std::abs(diff), size = 0;
    while (size < 8 && (1 << size) <= magnitude) ++size;
    w.putCode(chroma ? kDcChromaCodes[size] : kDcLumaCodes[size]);
    // Negative values are shifted so that their first bit is 0: with size 2, +3 is written 11 and
    // -3 is written 00.
    if (size > 0) w.put(static_cast<uint32_t>(diff >= 0 ? diff : diff + (1 << size) - 1), size);
}

// The AC levels with four run-level codes and the escape.
void putAc(WordBitWriter& w, const int levels[64])
{
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        int level = std::clamp(levels[k], -255, 255);
        if (level == 0) {
            ++run;
            continue;
        }
        int magnitude = std::abs(level);
        const char* code = nullptr;
        // The frequent small levels get short codes followed by a sign bit; other pairs of run and
        // level use the escape.
        if (run == 0 && magnitude == 1) code = "11";
        else if (run == 1 && magnitude == 1) code = "011";
        else if (run == 0 && magnitude == 2) code = "0100";
        if (code) {
            w.putCode(code);
            w.put(level < 0 ? 1 : 0, 1);
        } else {
            // The escape holds a 6-bit run and an 8-bit level. In that byte 0 and 128 cannot be
            // levels, so they announce a second byte for larger ones: 200 is written 0, 200 and
            // -200 is written 128, 56.
            w.putCode("000001");
            w.put(static_cast<uint32_t>(run), 6);
            if (level >= -127 && level <= 127) {
                w.put(static_cast<uint32_t>(level) & 0xFF, 8);
            } else if (level > 0) {
                w.put(0, 8);
                w.put(static_cast<uint32_t>(level), 8);
            } else {
                w.put(128, 8);
                w.put(static_cast<uint32_t>(level + 256), 8);
            }
        }
        run = 0;
    }
    // Zeros after the last level are not written; the end code stands for them.
    w.putCode("10");
}

// Compares 16 rows of 48 bytes without checking bounds, so both areas must lie inside their
// pictures.
bool sameArea(const RgbPicture& a, int ax, int ay, const RgbPicture& b, int bx, int by)
{
    for (int y = 0; y < 16; ++y)
        if (std::memcmp(a.at(ax, ay + y), b.at(bx, by + y), 16 * 3) != 0) return false;
    return true;
}

}  // namespace

std::vector<uint8_t> movieMotionFrame(const RgbPicture& picture, const MotionFrameOptions& o)
{
    std::vector<uint8_t> p;
    putLe16(p, static_cast<uint16_t>(picture.width));
    putLe16(p, static_cast<uint16_t>(picture.height));
    p.push_back(static_cast<uint8_t>(o.quality));
    p.insert(p.end(), {0, 0});
    p.push_back(static_cast<uint8_t>((o.noMotion ? 1 : 0) | (o.secondConversion ? 2 : 0)));
    Samples s = samplesOf(picture, o.secondConversion);
    WordBitWriter w;
    // One predictor each for luma, Cb and Cr, starting at 0 in every frame. Copied macro-blocks
    // leave them as they are.
    int predictors[3] = {0, 0, 0};
    for (int my = 0; my < picture.height / 16; ++my) {
        for (int mx = 0; mx < picture.width / 16; ++mx) {
            if (!o.noMotion) {
                bool copied = false;
                for (const auto& v : o.vectors) {
                    // The vector is subtracted here, while movieDeltaFrame adds it: (0, -2) copies
                    // from two rows further down, which suits something that moved up by two.
                    int sx = mx * 16 - v.first, sy = my * 16 - v.second;
                    if (!o.previous || sx < 0 || sy < 0 || sx + 16 > picture.width || sy + 16 > picture.height) continue;
                    if (!sameArea(picture, mx * 16, my * 16, *o.previous, sx, sy)) continue;
                    w.put(1, 1);
                    w.put(0, 1);
                    // Each part is a 4-bit two's complement number, so vectors must lie in -8 to
                    // 7; -2 is written as 14.
                    w.put(static_cast<uint32_t>(v.first) & 15, 4);
                    w.put(static_cast<uint32_t>(v.second) & 15, 4);
                    copied = true;
                    break;
                }
                if (copied) continue;
                // This bit says that coefficients follow. With noMotion set it is left out for all
                // macro-blocks, in agreement with the flag in the header.
                w.put(0, 1);
            }
            for (int b = 0; b < 6; ++b) {
                double block[64];
                int levels[64];
                blockSamples(s, mx, my, b, block);
                levelsOf(block, 4, o.quality, 1.0, levels);
                int component = b < 4 ? 0 : b - 3;
                // Limits the difference to what putDc can code. The predictor then takes the
                // limited value, as a decoder adding up the differences would.
                int dc = std::clamp(levels[0], predictors[component] - 255, predictors[component] + 255);
                putDc(w, dc - predictors[component], b >= 4);
                predictors[component] = dc;
                putAc(w, levels);
            }
        }
    }
    std::vector<uint8_t> bits = w.bytes();
    p.insert(p.end(), bits.begin(), bits.end());
    return p;
}

}  // namespace datagen
