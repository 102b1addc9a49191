// The indexed frame kinds: the LZ code, bit fields, key frames and block-delta frames, what the
// dispatcher refuses, and pictures our encoder made decoded back pixel for pixel.
#include "movie_helpers.h"

#include <numeric>

namespace {

using movietest::Decoder;

// Wraps raw commands in the header the unpacker reads: two bytes, three filler bytes when bit 0 of
// the first is set, then the unpacked size in 24 bits, high byte first. The size is stored as
// given and not worked out from the commands, so a case can state one that its commands do not
// produce.
std::vector<uint8_t> lz(std::vector<uint8_t> commands, uint32_t size, bool extraHeader = false)
{
    std::vector<uint8_t> p;
    p.push_back(extraHeader ? 0x11 : 0x10);
    p.push_back(0xFB);
    for (int i = 0; extraHeader && i < 3; ++i) p.push_back(9);
    p.push_back(static_cast<uint8_t>(size >> 16));
    p.push_back(static_cast<uint8_t>(size >> 8));
    p.push_back(static_cast<uint8_t>(size));
    p.insert(p.end(), commands.begin(), commands.end());
    return p;
}

// Turns the unpacker's result into text that a table can compare: a negative return becomes
// "refused", otherwise exactly the number of bytes it reports is taken. The capacity is the limit
// the unpacker is told about.
std::string unpacked(const std::vector<uint8_t>& packed, size_t capacity = 64)
{
    std::vector<uint8_t> out(capacity, '.');
    long n = VideoUnpackLz(packed.data(), packed.size(), out.data(), out.size(), true);
    if (n < 0) return "refused";
    return std::string(out.begin(), out.begin() + n);
}

TEST(VideoLz, Commands)
{
    // The command bytes carry literal counts, lengths and distances together. In the first case
    // 0x01 0x00 takes one literal, 'A', then copies 3 bytes from distance 1, and 0xFC ends the
    // stream: 1 + 3 = 4. A copy may overlap its own output, so distance 1 repeats a byte. With
    // 0x01 0x01 the distance is 2 while only one byte exists, hence the refusal.
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        std::string expected;
    } cases[] = {
        {"a 2-byte command of distance 1 and length 3 repeats the last byte", lz({0x01, 0x00, 'A', 0xFC}, 4), "AAAA"},
        {"bit 0 of the header skips three bytes", lz({0xFE, 'x', 'y'}, 2, true), "xy"},
        {"a 2-byte match after four literals", lz({0xE0, 'a', 'b', 'c', 'd', 0x04, 0x03, 0xFD, 'd'}, 9), "abcdabcdd"},
        {"a 3-byte command", lz({0x80, 0x80, 0x01, 'a', 'b', 0xFC}, 6), "ababab"},
        {"a 4-byte command", lz({0xC1, 0x00, 0x00, 0x00, 'z', 0xFC}, 6), "zzzzzz"},
        {"a 4-byte command's long length", lz({0xC5, 0x00, 0x00, 0x00, 'q', 0xFC}, 262), std::string(262, 'q')},
        {"literals only", lz({0xE1, '1', '2', '3', '4', '5', '6', '7', '8', 0xFF, '9', 'A', 'B'}, 11), "123456789AB"},
        {"a match past the output", lz({0x01, 0x01, 'A', 0xFC}, 4), "refused"},
        {"literals past the payload", lz({0xE1, '1', '2'}, 8), "refused"},
        {"output past the size", lz({0x01, 0x00, 'A', 0xFC}, 3), "refused"},
        {"no end command", lz({0x01, 0x00, 'A'}, 4), "refused"},
        {"a command cut short", lz({0xC1, 0x00}, 6), "refused"},
        {"a size beyond the picture", lz({0xFC}, 301), "refused"},
        {"a header cut short", {0x11, 0xFB, 9, 9}, "refused"},
    };
    // A capacity of 300 leaves room for the longest good output, 262 bytes, and is one less than
    // the 301 stated by the size case.
    for (const Case& c : cases) EXPECT_EQ(unpacked(c.packed, 300), c.expected) << c.what;
    // Without unpacking only the size is read.
    std::vector<uint8_t> p = lz({}, 0x123456, true);
    // The output is null with capacity 0, so the size must come back without being held against
    // the room available. Its three bytes differ, so a wrong byte order or a wrong header skip
    // would show.
    EXPECT_EQ(VideoUnpackLz(p.data(), p.size(), nullptr, 0, false), 0x123456);
}

TEST(VideoLz, OurEncoderRoundTrips)
{
    std::vector<uint8_t> data;
    // In every 35 bytes, 7 count up with i and 28 hold a value that changes only at multiples of
    // 300: bytes 0-6 are 0 to 6, bytes 7-34 are 0, bytes 35-41 are 35 to 41. The encoder thus
    // meets both short changing stretches and long runs.
    for (int i = 0; i < 5000; ++i) data.push_back(static_cast<uint8_t>((i / 7) % 5 == 0 ? i : (i / 300) & 3));
    std::vector<uint8_t> packed = datagen::lzPack(data);
    // A packer that wrote nothing but literals would also round trip; the size bound shows that
    // matches are really used.
    EXPECT_LT(packed.size(), data.size() / 2);
    std::vector<uint8_t> out(data.size());
    ASSERT_EQ(VideoUnpackLz(packed.data(), packed.size(), out.data(), out.size(), true), static_cast<long>(data.size()));
    EXPECT_EQ(out, data);
}

TEST(VideoBitFields, LeastSignificantBitFirst)
{
    // Taken as one little-endian number, these bytes have bits 0-9 and bit 16 set. Each expected
    // value below follows from where its field starts in that number.
    const uint8_t src[] = {0xFF, 0x03, 0x01};
    uint32_t v[2];
    // After the source come the bytes available, the number of fields and the bits in each, so
    // this call needs 2 x 10 = 20 of 24 bits.
    ASSERT_TRUE(VideoReadBitFields(v, src, 3, 2, 10));
    EXPECT_EQ(v[0], 0x3FFu);
    EXPECT_EQ(v[1], 0x40u);  // bit 16 is bit 6 of the second number
    uint32_t w[4];
    ASSERT_TRUE(VideoReadBitFields(w, src, 3, 3, 7));
    EXPECT_EQ(w[0], 0x7Fu);
    EXPECT_EQ(w[1], 0x07u);  // bit 7 of byte 0, then bits 0-5 of byte 1
    // The third field covers bits 14-20, so bit 16 lands on its bit 2, which gives 4.
    EXPECT_EQ(w[2], 0x04u);
    ASSERT_TRUE(VideoReadBitFields(w, src, 3, 3, 8));  // 24 bits from 24
    EXPECT_EQ(w[2], 0x01u);
    EXPECT_TRUE(VideoReadBitFields(w, src, 3, 4, 6));
    EXPECT_FALSE(VideoReadBitFields(w, src, 3, 4, 7));  // 28 bits from 24
    EXPECT_FALSE(VideoReadBitFields(w, src, 3, 1, 26));  // above 25 bits
    // The limit is the byte count passed in, not the array: a third byte exists here but may not
    // be used.
    EXPECT_FALSE(VideoReadBitFields(w, src, 2, 2, 10));  // 20 bits from 16
}

// An 8 x 8 key frame whose indexes are x + 8y, with a grey palette.
std::vector<uint8_t> keyFrame8x8(int paletteCount = 256)
{
    // Each index from 0 to 63 occurs once, so a decoded value names the place it was copied from.
    datagen::IndexedPicture p(8, 8);
    std::iota(p.index.begin(), p.index.end(), 0);
    // Blue runs against red and green, so mixed-up channels show: index 9 is (9, 9, 246).
    for (int i = 0; i < paletteCount; ++i) p.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i)});
    return datagen::movieKeyFrame(p);
}

// A delta frame of 8 x 8 built field by field: vectors, raw blocks, packed blocks, codes of b bits.
std::vector<uint8_t> delta(const std::vector<std::pair<int, int>>& vectors, const std::vector<std::vector<uint8_t>>& raw,
                           const std::vector<std::vector<uint8_t>>& packed, int b, const std::vector<uint32_t>& codes)
{
    // The header is 12 bytes: three counts and the code width in 16 bits each, then 32 bits of
    // zero. The order of the sections after it is fixed, since the counts are all that tells where
    // one ends.
    std::vector<uint8_t> p;
    datagen::putLe16(p, static_cast<uint16_t>(vectors.size()));
    datagen::putLe16(p, static_cast<uint16_t>(raw.size()));
    datagen::putLe16(p, static_cast<uint16_t>(packed.size()));
    datagen::putLe16(p, static_cast<uint16_t>(b));
    datagen::putLe32(p, 0);
    datagen::LsbBitWriter v;
    for (const auto& [dx, dy] : vectors) {
        // Masking keeps the low ten bits of the two's complement, so -4 is stored as 0x3FC.
        v.put(static_cast<uint32_t>(dx) & 0x3FF, 10);
        v.put(static_cast<uint32_t>(dy) & 0x3FF, 10);
    }
    std::vector<uint8_t> vb = v.bytes();
    // The vectors are padded to whole 32-bit words, because the raw blocks start on such a
    // boundary. Three vectors take 60 bits: (60 + 31) / 8 = 11, rounded down to 8 bytes; no
    // vectors give 0.
    vb.resize(((20 * vectors.size() + 31) / 8) & ~size_t{3}, 0);
    p.insert(p.end(), vb.begin(), vb.end());
    for (const auto& r : raw) p.insert(p.end(), r.begin(), r.end());
    for (const auto& k : packed) p.insert(p.end(), k.begin(), k.end());
    datagen::LsbBitWriter c;
    // Codes number one joint table: vectors first, then raw blocks, then packed blocks. With 3
    // vectors, 1 raw and 1 packed block, codes 0-2 are vectors, 3 is the raw block and 4 the
    // packed one.
    for (uint32_t code : codes) c.put(code, b);
    std::vector<uint8_t> cb = c.bytes();
    p.insert(p.end(), cb.begin(), cb.end());
    return p;
}

// Sixteen consecutive values, one 4 x 4 block row by row, so pixel (x, y) of the block is first +
// 4y + x.
std::vector<uint8_t> rawBlock(uint8_t first)
{
    std::vector<uint8_t> b(16);
    std::iota(b.begin(), b.end(), first);
    return b;
}

TEST(VideoDelta, VectorsBlocksAndPackedBlocks)
{
    Decoder d;
    ASSERT_TRUE(d.decode(1, keyFrame8x8()));
    // Four blocks: packed (index word 0: its first colour), copied from the block to its left,
    // a raw block, and copied along (-1, -1) (0x3FF is -1).
    std::vector<uint8_t> packed = {99, 1, 2, 3, 0, 0, 0, 0};
    std::vector<uint8_t> frame = delta({{0, 0}, {-4, 0}, {-1, -1}}, {rawBlock(200)}, {packed}, 3, {4, 1, 3, 2});
    ASSERT_TRUE(d.decode(2, frame));
    // Held by reference, so the checks after the second decode read the new picture through the
    // same lambda.
    const std::vector<uint8_t>& pic = d.player->indexed.current;
    auto at = [&](int x, int y) { return pic[static_cast<size_t>(y * 8 + x)]; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(at(x, y), 99);
            // Vectors read the picture before this frame, not the one being built: the block to
            // the left is already 99 here, yet its old indexes are expected.
            EXPECT_EQ(at(4 + x, y), x + 8 * y);                   // the key frame's left block
            EXPECT_EQ(at(x, 4 + y), 200 + 4 * y + x);             // the raw block
            EXPECT_EQ(at(4 + x, 4 + y), (3 + x) + 8 * (3 + y));   // displaced by (-1, -1)
        }
    // The frame shows the indexes through the palette (red = index, truncated to 5 bits).
    EXPECT_EQ(d.pixel(5, 1), movietest::pixel555(9, 9, 255 - 9));

    // Code width 0: no codes are read, the codes of the frame before stand.
    std::vector<uint8_t> again = delta({{0, 0}, {-4, 0}, {-1, -1}}, {rawBlock(100)}, {packed}, 0, {});
    // The raw block now starts at 100 while the codes are kept, so blocks and vectors must still
    // be read from the new payload.
    ASSERT_TRUE(d.decode(2, again));
    EXPECT_EQ(at(0, 4), 100);
    EXPECT_EQ(at(4, 0), 99);  // the left block of the frame before, which was the packed one
    EXPECT_EQ(at(0, 0), 99);
}

TEST(VideoDelta, PackedBlocksTakeTwoBitsAPixelFromTheTop)
{
    Decoder d;
    ASSERT_TRUE(d.decode(1, keyFrame8x8()));
    // Pixel j is colour (word >> (30 - 2j)) & 3: pixel 0 colour 3, pixel 1 colour 2, pixel 15 colour 1.
    uint32_t word = 3u << 30 | 2u << 28 | 1u;
    std::vector<uint8_t> packed = {10, 11, 12, 13};
    // The index word is stored low byte first: 0xE0000001 becomes 01 00 00 E0, which puts the bits
    // of pixel 0 in the last byte.
    for (int i = 0; i < 4; ++i) packed.push_back(static_cast<uint8_t>(word >> (8 * i)));
    ASSERT_TRUE(d.decode(2, delta({}, {}, {packed}, 1, {0, 0, 0, 0})));
    const std::vector<uint8_t>& pic = d.player->indexed.current;
    EXPECT_EQ(pic[0], 13);
    EXPECT_EQ(pic[1], 12);
    EXPECT_EQ(pic[2], 10);
    // Pixel 15 of the block is (3, 3), hence 3 x 8 + 3 in the picture 8 wide; its bits are 01, the
    // second colour.
    EXPECT_EQ(pic[3 * 8 + 3], 11);
}

TEST(VideoDelta, RefusedFramesLeaveThePictureAsItWas)
{
    struct Case {
        const char* what;
        // Some payloads go wrong only part of the way through. In the first, one vector and one
        // raw block make codes 0 and 1 valid, so the third block fails after two good ones, and
        // those two must not show. In the row table case every code picks the raw block, so a
        // vector is refused even when no block uses it.
        std::vector<uint8_t> payload;
    } cases[] = {
        {"a code past the block table", delta({{0, 0}}, {rawBlock(0)}, {}, 2, {0, 1, 2, 0})},
        {"a vector moves a block out of the picture", delta({{-4, 0}}, {}, {}, 1, {0, 0, 0, 0})},
        {"a vector below the picture", delta({{0, 4}}, {}, {}, 1, {0, 0, 0, 0})},
        {"a vector past the row table", delta({{0, 9}}, {rawBlock(0)}, {}, 1, {1, 1, 1, 1})},
        {"a code width above 25", delta({{0, 0}}, {}, {}, 26, {})},
        {"codes past the payload", delta({{0, 0}}, {}, {}, 16, {0})},
        {"raw blocks past the payload", {0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 3}},
        {"shorter than its header", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoder d;
        ASSERT_TRUE(d.decodeAndSwap(1, keyFrame8x8()));  // shown, and now the previous frame
        std::vector<uint8_t> before = d.player->indexed.current;
        // Copied before the refused decode, so the comparison still means something if that decode
        // writes to the frames.
        std::vector<uint16_t> shown(d.previous().pixels, d.previous().pixels + 64);
        EXPECT_FALSE(d.decode(2, c.payload));
        EXPECT_EQ(d.player->indexed.current, before);
        // After a refusal the current frame must hold the picture last shown, not just leave the
        // indexes alone.
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), d.current().pixels));
    }
}

TEST(VideoDelta, ADeltaBeforeAnyKeyFrameIsDropped)
{
    Decoder d;
    EXPECT_FALSE(d.decode(2, delta({{0, 0}}, {}, {}, 1, {0, 0, 0, 0})));
    EXPECT_EQ(d.control.currentFrame, nullptr);
    // A refused key frame does not count as one.
    std::vector<uint8_t> bad = keyFrame8x8();
    // Only the last three bytes go, so most of the key frame is intact and a decoder that noted
    // its size too early would accept the next delta.
    bad.resize(bad.size() - 3);
    EXPECT_FALSE(d.decode(1, bad));
    EXPECT_FALSE(d.decode(2, delta({{0, 0}}, {}, {}, 1, {0, 0, 0, 0})));
    EXPECT_TRUE(d.decode(1, keyFrame8x8()));
    EXPECT_TRUE(d.decode(2, delta({{0, 0}}, {}, {}, 1, {0, 0, 0, 0})));
}

TEST(VideoDelta, AfterEitherResetADeltaNeedsAKeyFrameAgain)
{
    // One zero vector used by all four blocks: a frame that repeats the picture before it and so
    // depends entirely on there being one.
    const std::vector<uint8_t> still = delta({{0, 0}}, {}, {}, 1, {0, 0, 0, 0});
    for (bool keepRoom : {false, true}) {
        Decoder d;
        ASSERT_TRUE(d.decode(1, keyFrame8x8()));
        const std::vector<uint8_t> picture = d.player->indexed.current;
        // Both calls must leave the same state for indexed frames, width 0 and no picture, and
        // both must let a later key frame start again on the same player.
        if (keepRoom) VideoRestartDecoder(*d.player);
        else VideoResetDecoder(*d.player);
        EXPECT_EQ(d.player->indexed.width, 0) << keepRoom;
        EXPECT_TRUE(d.player->indexed.current.empty()) << keepRoom;
        EXPECT_FALSE(d.decode(2, still)) << keepRoom;
        ASSERT_TRUE(d.decode(1, keyFrame8x8())) << keepRoom;
        EXPECT_EQ(d.player->indexed.current, picture) << keepRoom;
        EXPECT_TRUE(d.decode(2, still)) << keepRoom;
    }
}

TEST(VideoKeyFrame, RefusedHeaders)
{
    auto frame = [](int w, int h, int n, size_t cut = 0) {
        std::vector<uint8_t> p;
        datagen::putLe16(p, static_cast<uint16_t>(w));
        datagen::putLe16(p, static_cast<uint16_t>(h));
        datagen::putLe16(p, 0);
        datagen::putLe16(p, static_cast<uint16_t>(n));
        datagen::putLe32(p, 0);
        // The palette bytes are present for whatever count is asked, so 257 entries are refused
        // for the count and not for missing data.
        p.resize(p.size() + 3 * static_cast<size_t>(n), 7);
        // The packed part unpacks to nothing and the good case is still accepted, so these cases
        // test the header and palette alone.
        std::vector<uint8_t> packed = lz({0xFC}, 0);
        p.insert(p.end(), packed.begin(), packed.end());
        // The packed part is 6 bytes long, so a cut of 9 removes it and one 3-byte palette entry
        // as well.
        p.resize(p.size() - cut);
        return p;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool ok;
    } cases[] = {
        {"a good one", frame(16, 8, 256), true},
        {"257 palette entries", frame(16, 8, 257), false},
        {"a palette past the payload", frame(16, 8, 4, 9), false},
        {"width 0", frame(0, 8, 1), false},
        {"width not a multiple of 8", frame(12, 8, 1), false},
        {"height not a multiple of 4", frame(16, 6, 1), false},
        {"wider than the limit", frame(1032, 8, 1), false},
        {"shorter than its header", {16, 0, 8, 0}, false},
    };
    for (const Case& c : cases) {
        Decoder d;
        EXPECT_EQ(d.decode(1, c.payload), c.ok) << c.what;
    }
}

TEST(VideoKeyFrame, ANewSizeMakesThePicturesAndFramesAnew)
{
    Decoder d;
    datagen::IndexedPicture small(16, 8), big(32, 16);
    small.palette = {{255, 0, 0}};
    big.palette = {{0, 0, 255}};
    ASSERT_TRUE(d.decode(1, datagen::movieKeyFrame(small)));
    EXPECT_EQ(d.current().width, 16);
    ASSERT_TRUE(d.decode(1, datagen::movieKeyFrame(big)));
    EXPECT_EQ(d.current().width, 32);
    EXPECT_EQ(d.current().height, 16);
    // Both frames must be made anew; otherwise the next swap would bring back one of the old size.
    EXPECT_EQ(d.previous().width, 32);
    EXPECT_EQ(d.control.pictureWidth, 32);
    EXPECT_EQ(d.pixel(31, 15), movietest::pixel555(0, 0, 255));
}

TEST(VideoKeyFrame, BrightnessScalesThePalette)
{
    datagen::IndexedPicture p(8, 4);
    p.palette = {{200, 100, 40}};
    Decoder bright;
    ASSERT_TRUE(bright.decode(1, datagen::movieKeyFrame(p)));
    EXPECT_EQ(movietest::rgbOf(bright.pixel(0, 0))[0], 206);  // 200 as 5 bits, widened
    Decoder dim(movieflag::CallerBrightness, false, 50);
    ASSERT_TRUE(dim.decode(1, datagen::movieKeyFrame(p)));
    // The stored palette is already scaled, 200 x 50 / 100 = 100, so the pixels need no scaling of
    // their own.
    EXPECT_EQ(dim.player->indexed.palette[0][0], 100);
    EXPECT_EQ(dim.player->indexed.palette[0][1], 50);
    EXPECT_EQ(dim.player->indexed.palette[0][2], 20);
}

// Pictures of our encoder: a key frame and delta frames decode to exactly the pictures drawn.
TEST(VideoIndexed, EncodedPicturesDecodeExactly)
{
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "doubled" : "single");
        Decoder d(doubled ? movieflag::DoubleWidth : 0, true);
        datagen::IndexedPicture p(64, 32);
        // Green cut to 6 bits is 63 - i, different for each of the 64 entries, so a wrong index
        // always gives a wrong pixel.
        for (int i = 0; i < 64; ++i) p.palette.push_back({static_cast<uint8_t>(i * 4), static_cast<uint8_t>(255 - i * 4), static_cast<uint8_t>(i * 2)});
        auto draw = [](datagen::IndexedPicture& q, int shift) {
            // The top 8 rows stand still and the rest slides left by 4 pixels a step, which suits
            // the vectors (0, 0) and (4, 0). For the last four columns x + 4 lies outside the
            // picture, so the encoder must supply those blocks in another way.
            for (int y = 0; y < q.height; ++y)
                for (int x = 0; x < q.width; ++x) q.at(x, y) = static_cast<uint8_t>(y < 8 ? 5 : ((x + shift) / 4 + y) % 64);
        };
        draw(p, 0);
        ASSERT_TRUE(d.decodeAndSwap(1, datagen::movieKeyFrame(p)));
        for (int step = 1; step <= 3; ++step) {
            datagen::IndexedPicture next = p;
            draw(next, 4 * step);
            ASSERT_TRUE(d.decode(2, datagen::movieDeltaFrame(p, next, {{0, 0}, {4, 0}})));
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    const auto& c = next.palette[next.at(x, y)];
                    uint16_t want = static_cast<uint16_t>((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3));
                    int fx = doubled ? 2 * x : x;
                    ASSERT_EQ(d.pixel(fx, y), want) << x << "," << y;
                    if (doubled) {
                        ASSERT_EQ(d.pixel(fx + 1, y), want);
                    }
                }
            VideoSwapBuffers(*d.player);
            // Each delta is built against the picture before it, so the encoder's reference has to
            // advance together with the decoder's swap.
            p = next;
        }
    }
}

}  // namespace
