// The transform-coded kinds: the dequantisation tables, the inverse transform, the first kind's
// flat fills and 3-bit codes, the second kind's MPEG-1 codes and motion copies, what they refuse,
// and pictures our encoder made decoded back.
#include "movie_helpers.h"

#include "movie/codec_tables.h"
#include "movie/video_dct.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

using movietest::Decoder;

using moviecodec::kZigZag;

// The zig-zag order by its definition: anti-diagonal d = v + h after d - 1, the even ones walked from
// the bottom (v = d) up, the odd ones from the top down.
TEST(VideoCodecTables, TheZigZagOrderWalksTheAntiDiagonalsInTurn)
{
    std::vector<int> order;
    for (int d = 0; d <= 14; ++d)
        for (int i = 0; i <= d; ++i) {
            int v = d % 2 ? i : d - i, h = d - v;
            if (v < 8 && h < 8) order.push_back(8 * v + h);
        }
    ASSERT_EQ(order.size(), 64u);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(kZigZag[k], order[static_cast<size_t>(k)]) << k;
    // (0,0), (0,1), (1,0), (2,0), (1,1), (0,2), (0,3), (1,2) as (v, h).
    const int first[8] = {0, 1, 8, 16, 9, 2, 3, 10};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(kZigZag[k], first[k]);
}

TEST(VideoDequant, Tables)
{
    int32_t t[64];
    VideoBuildDequantTable(4, 100, t);  // eight times the inverse scale factors
    const int32_t row0[8] = {8192, 5906, 6270, 6967, 8192, 10426, 15137, 29692};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(t[c], 8 * row0[c]) << c;
    EXPECT_EQ(t[63], 8 * 107619);
    VideoBuildDequantTable(4, 50, t);
    EXPECT_EQ(t[0], 65536);
    EXPECT_EQ(t[1], (5906 * 16 * 57 + 8) >> 4);   // W[0][1] = 16
    EXPECT_EQ(t[63], (107619 * 83 * 57 + 8) >> 4);
    VideoBuildDequantTable(3, 100, t);  // d = 8, e = 2
    EXPECT_EQ(t[0], 8192 * 8);
    EXPECT_EQ(t[7], 29692 * (8 + 14 / 14));
    EXPECT_EQ(t[63], 107619 * (8 + 28 / 14));
    VideoBuildDequantTable(3, 0, t);  // d = 30, e = 30
    EXPECT_EQ(t[0], 8192 * 30);
    EXPECT_EQ(t[9], 4258 * (30 + 60 / 14));
}

// The standard inverse DCT of level x Q / 2 where Q is the entry without its AAN factor: for the
// stored coefficients C = level x entry this is sum K(y, v) K(x, h) C(v, h) / 2^17 with K(n, 0) = 1
// and K(n, k) = 2 cos(k pi / 16) cos((2n + 1) k pi / 16).
double reference(const int32_t c[64], int y, int x)
{
    auto k = [](int n, int f) { return f == 0 ? 1.0 : 2 * std::cos(f * M_PI / 16) * std::cos((2 * n + 1) * f * M_PI / 16); };
    double sum = 0;
    for (int v = 0; v < 8; ++v)
        for (int h = 0; h < 8; ++h) sum += k(y, v) * k(x, h) * c[8 * v + h];
    return sum / 131072.0;
}

TEST(VideoIdct, DcOnlyBlocksAreTheDcShifted)
{
    for (int32_t d : {0, 131072, 655360, 131071, -1, -131073, 2000000000}) {
        int32_t c[64] = {d}, s[64];
        VideoIdct(c, s);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(s[i], d >> 17) << d;
    }
}

TEST(VideoIdct, AgreesWithTheStandardTransform)
{
    std::mt19937 random(7);
    int32_t table[64];
    VideoBuildDequantTable(4, 60, table);
    for (int block = 0; block < 200; ++block) {
        int32_t c[64] = {}, s[64];
        int n = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            int k = static_cast<int>(random() % 64), at = kZigZag[k];
            int level = static_cast<int>(random() % 61) - 30;
            c[at] = level * table[8 * (at & 7) + (at >> 3)];
        }
        VideoIdct(c, s);
        for (int i = 0; i < 64; ++i) ASSERT_NEAR(s[i], std::floor(reference(c, i / 8, i % 8)), 1.0) << block << " " << i;
    }
}

// Kind 3 frames built by hand: 16 x 16 (one macro-block) unless given.
std::vector<uint8_t> kind3(std::vector<uint8_t> data, int quality = 100, int width = 16, int height = 16)
{
    std::vector<uint8_t> p;
    datagen::putLe16(p, static_cast<uint16_t>(width));
    datagen::putLe16(p, static_cast<uint16_t>(height));
    p.insert(p.end(), {static_cast<uint8_t>(quality), 0, 0, 0});
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

uint16_t firstConversion(const Decoder& d, int y, int cb, int cr)
{
    return static_cast<uint16_t>(VideoFirstConversion(d.player->output.tables, y, cb, cr));
}

TEST(VideoKind3, FlatFills)
{
    Decoder d;
    // n = 3 with data (10, 0, 0): one colour, luma sample ((10 x 65536 + 32768) >> 16) >> 1 = 5.
    ASSERT_TRUE(d.decode(3, kind3({3, 10, 0, 0})));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(d.pixel(x, y), firstConversion(d, 5, 0, 0));
    // n = 6: a luma value per quarter; n = 12: every other byte.
    ASSERT_TRUE(d.decode(3, kind3({6, 0, 20, 40, 60, 10, 246, 12, 60, 9, 40, 9, 20, 9, 0, 9, 10, 9, 246, 9}, 100, 32, 16)));
    const int quarters[4] = {0, 10, 20, 30};
    for (int q = 0; q < 4; ++q) {
        int x = (q & 1) * 8, y = (q >> 1) * 8;
        EXPECT_EQ(d.pixel(x + 3, y + 3), firstConversion(d, quarters[q], 5, -5));
        EXPECT_EQ(d.pixel(16 + x + 3, y + 3), firstConversion(d, quarters[3 - q], 5, -5));
    }
}

TEST(VideoKind3, OtherLengthsLeaveTheMacroBlockAsItWas)
{
    Decoder d;
    ASSERT_TRUE(d.decode(3, kind3({3, 10, 0, 0})));
    uint16_t before = d.pixel(7, 7);
    ASSERT_TRUE(d.decode(3, kind3({5, 1, 2, 3, 4, 5})));
    EXPECT_EQ(d.pixel(7, 7), before);
    ASSERT_TRUE(d.decode(3, kind3({0})));
    EXPECT_EQ(d.pixel(7, 7), before);
}

// A first-kind DCT macro-block of six blocks, each its DC byte and its codes.
std::vector<uint8_t> dctMacroBlock(const std::function<void(datagen::LsbBitWriter&, int block)>& codes)
{
    datagen::LsbBitWriter w;
    for (int b = 0; b < 6; ++b) codes(w, b);
    std::vector<uint8_t> bytes = w.bytes();
    if (bytes.size() < 13) bytes.resize(13, 0);
    bytes.insert(bytes.begin(), static_cast<uint8_t>(bytes.size()));
    return bytes;
}

// Zeros to the end of a block from coefficient k on, as runs of 2n and 2n + 1 and singles.
void zerosToEnd(datagen::LsbBitWriter& w, int k)
{
    int left = 64 - k;
    while (left >= 3) {
        int n = std::min(left / 2, 31);
        w.put(1, 3);
        w.put(static_cast<uint32_t>(n), 5);
        left -= 2 * n;
    }
    if (left == 2) w.put(4, 3);
    if (left == 1) w.put(0, 3);
}

// The samples of luma block 0 decoded from the macro-block (through the colour conversion).
void expectBlock0(const Decoder& d, const int32_t coefficients[64])
{
    int32_t samples[64];
    VideoIdct(coefficients, samples);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(d.pixel(x, y), firstConversion(d, samples[8 * y + x], 0, 0)) << x << "," << y;
}

TEST(VideoKind3, CoefficientCodes)
{
    int32_t table[64];
    VideoBuildDequantTable(3, 100, table);
    auto entry = [&](int k) { return table[8 * (kZigZag[k] & 7) + (kZigZag[k] >> 3)]; };
    struct Case {
        const char* what;
        std::function<void(datagen::LsbBitWriter&)> codes;  // after the DC byte of block 0
        std::vector<std::pair<int, int>> levels;            // zig-zag position, level
    } cases[] = {
        {"value 1 with n = 3 writes six zeros", [](datagen::LsbBitWriter& w) { w.put(1, 3); w.put(3, 5); w.put(2, 3); zerosToEnd(w, 8); }, {{7, 1}}},
        {"value 5 with n = 3 writes seven zeros", [](datagen::LsbBitWriter& w) { w.put(5, 3); w.put(3, 5); w.put(6, 3); zerosToEnd(w, 9); }, {{8, -1}}},
        {"values 0 and 4: one and two zeros", [](datagen::LsbBitWriter& w) { w.put(0, 3); w.put(4, 3); w.put(2, 3); zerosToEnd(w, 5); }, {{4, 1}}},
        {"a 6-bit level of bit 2 and five more", [](datagen::LsbBitWriter& w) { w.put(3 | (13u << 2), 8); zerosToEnd(w, 2); }, {{1, 13}}},
        {"a negative 6-bit level", [](datagen::LsbBitWriter& w) { w.put(3 | (static_cast<uint32_t>(-20) & 0x3F) << 2, 8); zerosToEnd(w, 2); }, {{1, -20}}},
        {"all six 1: the level is the next byte", [](datagen::LsbBitWriter& w) { w.put(0xFF, 8); w.put(0x9C, 8); zerosToEnd(w, 2); }, {{1, -100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoder d;
        std::vector<uint8_t> mb = dctMacroBlock([&](datagen::LsbBitWriter& w, int b) {
            w.put(b == 0 ? 20 : 0, 8);
            if (b == 0) c.codes(w);
            else zerosToEnd(w, 1);
        });
        ASSERT_TRUE(d.decode(3, kind3(mb)));
        int32_t coefficients[64] = {};
        coefficients[0] = 20 * table[0];
        for (const auto& [k, level] : c.levels) coefficients[kZigZag[k]] = level * entry(k);
        expectBlock0(d, coefficients);
    }
}

TEST(VideoKind3, RefusedData)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"a run past coefficient 63", kind3(dctMacroBlock([](datagen::LsbBitWriter& w, int) {
             w.put(0, 8);
             w.put(1, 3);
             w.put(31, 5);  // 62 zeros: to 63
             w.put(4, 3);   // two more: past 63
         }))},
        {"a run of n = 0", kind3(dctMacroBlock([](datagen::LsbBitWriter& w, int) {
             w.put(0, 8);
             w.put(1, 3);
             w.put(0, 5);
         }))},
        {"codes past the macro-block's data", kind3({13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a macro-block past the payload", kind3({20, 1, 2, 3})},
        {"the data ends before the picture", kind3({3, 0, 0, 0}, 100, 32, 16)},
        {"width 0", kind3({3, 0, 0, 0}, 100, 0, 16)},
        {"a negative height", kind3({3, 0, 0, 0}, 100, 16, -16)},
        {"width not a multiple of 16", kind3({3, 0, 0, 0}, 100, 24, 16)},
        {"higher than the limit", kind3({3, 0, 0, 0}, 100, 16, 1040)},
        {"shorter than its header", {16, 0, 16, 0, 100}},
    };
    for (const Case& c : cases) {
        Decoder d;
        EXPECT_FALSE(d.decode(3, c.payload)) << c.what;
    }
}

// Kind 4 frames built by hand.
std::vector<uint8_t> kind4(const datagen::WordBitWriter& bits, int flags = 1, int quality = 100, int width = 16, int height = 16)
{
    std::vector<uint8_t> p;
    datagen::putLe16(p, static_cast<uint16_t>(width));
    datagen::putLe16(p, static_cast<uint16_t>(height));
    p.insert(p.end(), {static_cast<uint8_t>(quality), 0, 0, static_cast<uint8_t>(flags)});
    std::vector<uint8_t> b = bits.bytes();
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// A block of DC size 0 (its predictor stands) and no AC coefficient.
void emptyBlock(datagen::WordBitWriter& w, int b)
{
    w.putCode(b < 4 ? "100" : "00");
    w.putCode("10");
}

TEST(VideoKind4, DcSizesAndThePredictors)
{
    Decoder d;
    datagen::WordBitWriter w;
    w.putCode("101");  // luma DC size 3
    w.put(5, 3);       // +5 (a leading 1: positive)
    w.putCode("10");
    w.putCode("100");  // size 0: the predictor 5 stands
    w.putCode("10");
    w.putCode("101");
    w.put(2, 3);  // a leading 0: 2 - 7 = -5, back to 0
    w.putCode("10");
    emptyBlock(w, 3);
    w.putCode("01");  // chroma size 1
    w.put(0, 1);      // -1
    w.putCode("10");
    w.putCode("10");  // chroma size 2
    w.put(3, 2);      // +3
    w.putCode("10");
    ASSERT_TRUE(d.decode(4, kind4(w)));
    // Samples are predictor x 65536 >> 17.
    EXPECT_EQ(d.pixel(0, 0), firstConversion(d, 2, -1, 1));
    EXPECT_EQ(d.pixel(8, 0), firstConversion(d, 2, -1, 1));
    EXPECT_EQ(d.pixel(0, 8), firstConversion(d, 0, -1, 1));
    EXPECT_EQ(d.pixel(15, 15), firstConversion(d, 0, -1, 1));
}

TEST(VideoKind4, RunLevelCodesAndTheEscape)
{
    int32_t table[64];
    VideoBuildDequantTable(4, 100, table);
    auto entry = [&](int k) { return table[8 * (kZigZag[k] & 7) + (kZigZag[k] >> 3)]; };
    struct Case {
        const char* what;
        std::function<void(datagen::WordBitWriter&)> codes;
        std::vector<std::pair<int, int>> levels;
    } cases[] = {
        {"0/1 then 1/1 then 0/2 negative", [](datagen::WordBitWriter& w) { w.putCode("110"); w.putCode("0110"); w.putCode("01001"); }, {{1, 1}, {3, 1}, {4, -2}}},
        {"long codes: 0/16 and 31/1", [](datagen::WordBitWriter& w) { w.putCode("000000000111110"); w.putCode("00000000000110111"); }, {{1, 16}, {33, -1}}},
        {"escape with a signed byte", [](datagen::WordBitWriter& w) { w.putCode("000001"); w.put(5, 6); w.put(0xF6, 8); }, {{6, -10}}},
        {"escape 0: the next byte is the level", [](datagen::WordBitWriter& w) { w.putCode("000001"); w.put(0, 6); w.put(0, 8); w.put(200, 8); }, {{1, 200}}},
        {"escape 128: the next byte less 256", [](datagen::WordBitWriter& w) { w.putCode("000001"); w.put(62, 6); w.put(128, 8); w.put(56, 8); }, {{63, -200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoder d;
        datagen::WordBitWriter w;
        w.putCode("100");  // block 0: DC size 0
        c.codes(w);
        w.putCode("10");
        for (int b = 1; b < 6; ++b) emptyBlock(w, b);
        ASSERT_TRUE(d.decode(4, kind4(w)));
        int32_t coefficients[64] = {};
        for (const auto& [k, level] : c.levels) coefficients[kZigZag[k]] = level * entry(k);
        expectBlock0(d, coefficients);
    }
}

TEST(VideoKind4, MotionCopies)
{
    Decoder d;
    // Frame 1: two macro-blocks of different greys (no motion bits).
    datagen::WordBitWriter first;
    for (int mb = 0; mb < 2; ++mb) {
        for (int b = 0; b < 6; ++b) {
            if (b == 0 && mb == 0) {
                first.putCode("110");  // size 4
                first.put(12, 4);
                first.putCode("10");
            } else if (b == 0) {
                first.putCode("110");
                first.put(2, 4);  // -13: to -1
                first.putCode("10");
            } else {
                emptyBlock(first, b);
            }
        }
    }
    ASSERT_TRUE(d.decodeAndSwap(4, kind4(first, 1, 100, 32, 16)));
    uint16_t left = d.previousPixel(3, 3), right = d.previousPixel(19, 3);
    ASSERT_NE(left, right);
    // Frame 2: the first macro-block copied from (0, 0) (x = y = 0), the second from the first (x = 16
    // is outside -8..7, so x = 0 copies its own place).
    datagen::WordBitWriter second;
    second.put(1, 1);
    second.put(0, 1);
    second.put(0, 4);
    second.put(0, 4);
    second.put(1, 1);
    second.put(0, 1);
    second.put(0, 4);
    second.put(0, 4);
    ASSERT_TRUE(d.decode(4, kind4(second, 0, 100, 32, 16)));
    EXPECT_EQ(d.pixel(3, 3), left);
    EXPECT_EQ(d.pixel(19, 3), right);
    VideoSwapBuffers(*d.player);
    // A copy from (column - x, row - y) = (16 - 7, 0 - 0): x = 7.
    datagen::WordBitWriter third;
    third.put(0, 1);
    for (int b = 0; b < 6; ++b) emptyBlock(third, b);
    third.put(1, 1);
    third.put(0, 1);
    third.put(7, 4);
    third.put(0, 4);
    ASSERT_TRUE(d.decode(4, kind4(third, 0, 100, 32, 16)));
    EXPECT_EQ(d.pixel(16 + 6, 3), left);    // from x = 15
    EXPECT_EQ(d.pixel(16 + 7, 3), right);   // from x = 16
    // Copies that reach outside the previous frame are refused.
    for (uint32_t vx : {1u, 15u}) {  // from x = -1, and (15 is -1) from x = 1: past the right edge
        datagen::WordBitWriter bad;
        bad.put(1, 1);
        bad.put(0, 1);
        bad.put(vx, 4);
        bad.put(0, 4);
        EXPECT_FALSE(d.decode(4, kind4(bad, 0, 100, 16, 16)));
    }
}

TEST(VideoKind4, FlagBitZeroReadsNoMotionBits)
{
    datagen::WordBitWriter w;
    w.putCode("101");  // luma DC size 3: its first bit would be a motion bit
    w.put(6, 3);
    w.putCode("10");
    for (int b = 1; b < 6; ++b) emptyBlock(w, b);
    Decoder with;
    ASSERT_TRUE(with.decode(4, kind4(w, 1)));
    EXPECT_EQ(with.pixel(0, 0), firstConversion(with, 3, 0, 0));
    Decoder without;  // the same bits read with motion bits: a different picture, or a refusal
    bool ok = without.decode(4, kind4(w, 0));
    EXPECT_TRUE(!ok || without.pixel(0, 0) != with.pixel(0, 0));
}

TEST(VideoKind4, RefusedData)
{
    auto frame = [](std::function<void(datagen::WordBitWriter&)> f) {
        datagen::WordBitWriter w;
        f(w);
        return kind4(w);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"a luma DC size of seven 1 bits", frame([](datagen::WordBitWriter& w) { w.putCode("11111110"); })},
        {"a chroma DC size of eight 1 bits", frame([](datagen::WordBitWriter& w) {
             for (int b = 0; b < 4; ++b) emptyBlock(w, b);
             w.putCode("111111110");
         })},
        {"coefficients past the 63rd", frame([](datagen::WordBitWriter& w) {
             w.putCode("100");
             w.putCode("000001");
             w.put(62, 6);
             w.put(1, 8);  // to 63
             w.putCode("110");  // one more
         })},
        {"an invalid coefficient code", frame([](datagen::WordBitWriter& w) {
             w.putCode("100");
             w.putCode("0000000000000000");
         })},
        {"codes past the data", frame([](datagen::WordBitWriter& w) { w.putCode("100"); w.putCode("110110110"); })},
    };
    for (const Case& c : cases) {
        Decoder d;
        EXPECT_FALSE(d.decode(4, c.payload)) << c.what;
    }
}

// Pictures of our encoder decoded back: each pixel near its drawn colour, except where the halved
// chroma mixes two colours.
void expectNear(const Decoder& d, const datagen::RgbPicture& picture, bool rgb565, int tolerance)
{
    int checked = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            bool plain = true;
            for (int j = 0; j < 4 && plain; ++j)
                plain = std::memcmp(picture.at((x & ~1) + j % 2, (y & ~1) + j / 2), picture.at(x, y), 3) == 0;
            if (!plain) continue;
            auto got = movietest::rgbOf(d.pixel(x, y), rgb565);
            const uint8_t* want = picture.at(x, y);
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[static_cast<size_t>(c)], want[c], tolerance) << x << "," << y << " channel " << c;
            ++checked;
        }
    }
    EXPECT_GT(checked, picture.width * picture.height / 2);
}

datagen::RgbPicture testPicture(int shift)
{
    datagen::RgbPicture p(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* c = p.at(x, y);
            if (y < 16) c[0] = 40, c[1] = 60, c[2] = 160;  // flat
            else if (y < 32) c[0] = static_cast<uint8_t>(60 + 2 * x), c[1] = static_cast<uint8_t>(40 + 3 * (y - 16)), c[2] = 90;
            else c[0] = 200, c[1] = static_cast<uint8_t>(((x + shift) / 8) % 2 ? 200 : 60), c[2] = 40;
        }
    return p;
}

TEST(VideoTransformed, EncodedPicturesDecodeNearTheirColours)
{
    struct Case {
        const char* what;
        int kind;
        int quality;
        bool second;
        bool rgb565;
        bool doubled;
        int tolerance;
    } cases[] = {
        {"kind 3, quality 100", 3, 100, false, false, false, 16},
        {"kind 3, quality 60, 5-6-5, doubled", 3, 60, false, true, true, 40},
        {"kind 4, quality 100", 4, 100, false, false, false, 16},
        {"kind 4, quality 80, doubled", 4, 80, false, true, true, 28},
        {"kind 4, second conversion", 4, 100, true, false, false, 16},
        {"kind 4, second conversion, quality 70, 5-6-5", 4, 70, true, true, false, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoder d(c.doubled ? movieflag::DoubleWidth : 0, c.rgb565);
        datagen::RgbPicture picture = testPicture(0);
        std::vector<uint8_t> payload;
        if (c.kind == 3) {
            payload = datagen::movieDctFrame(picture, c.quality);
        } else {
            datagen::MotionFrameOptions o;
            o.quality = c.quality;
            o.secondConversion = c.second;
            payload = datagen::movieMotionFrame(picture, o);
        }
        ASSERT_TRUE(d.decode(c.kind, payload));
        if (!c.doubled) {
            expectNear(d, picture, c.rgb565, c.tolerance);
            continue;
        }
        // Doubled pixels: every picture pixel twice (the second of a pair truncated, not rounded).
        Decoder single(0, c.rgb565);
        ASSERT_TRUE(single.decode(c.kind, payload));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                auto a = movietest::rgbOf(single.pixel(x, y), c.rgb565), l = movietest::rgbOf(d.pixel(2 * x, y), c.rgb565),
                     r = movietest::rgbOf(d.pixel(2 * x + 1, y), c.rgb565);
                ASSERT_EQ(l, a) << x << "," << y;
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(r[static_cast<size_t>(k)], l[static_cast<size_t>(k)], 9);  // one 5-bit step
            }
    }
}

TEST(VideoTransformed, MotionCopiesOfOurEncoderFollowThePicture)
{
    Decoder d;
    datagen::RgbPicture a = testPicture(0), b = testPicture(0);
    // The second picture's bottom band moved: its top two bands equal the first picture's.
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < 64; ++x) b.at(x, y)[2] = 120;
    datagen::MotionFrameOptions o;
    ASSERT_TRUE(d.decodeAndSwap(4, datagen::movieMotionFrame(a, o)));
    o.previous = &a;
    std::vector<uint8_t> withCopies = datagen::movieMotionFrame(b, o);
    o.noMotion = true;
    std::vector<uint8_t> without = datagen::movieMotionFrame(b, o);
    EXPECT_LT(withCopies.size(), without.size());
    ASSERT_TRUE(d.decode(4, withCopies));
    expectNear(d, b, false, 16);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(d.pixel(x, 20), d.previousPixel(x, 20));  // copied, not decoded
}

}  // namespace
