// The Huffman decoder: every code, the end code's byte boundary, codes split across reads.
#include "net/huffman.h"
#include "net_test_util.h"
#include "shard/shard_protocol.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using nettest::Bytes;
using nettest::hex;

namespace {

Bytes decodeAll(const Bytes& in)
{
    Bytes out(65536);
    HuffmanDecodeResult r = huffmanDecode(in.data(), in.size(), 0, out.data(), out.size());
    out.resize(r.produced);
    return out;
}

TEST(Huffman, KnownMessagesCompressAndDecode)
{
    struct Case {
        const char* plain;
        const char* compressed;
    };
    // Worked out from the code table by hand: the codes, the end code 1101, zero bits to the byte.
    const Case cases[] = {
        {"55", "44 68"},       {"1B", "48 68"},       {"33 01", "4F FA"},       {"73 00", "76 34"},
        {"4F 10", "F5 B8 E8"}, {"B9 00 03", "B3 06 9A"}, {"27 00", "70 0D"},   {"27 01", "70 3F A0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shard::huffmanEncode(hex(c.plain)), hex(c.compressed)) << c.plain;
        EXPECT_EQ(decodeAll(hex(c.compressed)), hex(c.plain)) << c.compressed;
    }
    // Messages one after the other, each ending in the end code.
    EXPECT_EQ(decodeAll(hex("70 0D 44 68")), hex("27 00 55"));
    EXPECT_EQ(decodeAll(hex("4F FA 80 68 A5 68 80 68 4C D0")), hex("33 01 31 29 31 33 00"));
}

TEST(Huffman, EveryCodeDecodesToItsByte)
{
    for (int b = 0; b < 256; ++b) {
        uint8_t byte = static_cast<uint8_t>(b);
        Bytes compressed = shard::huffmanEncode(&byte, 1);
        EXPECT_EQ(decodeAll(compressed), Bytes{byte}) << b;
    }
    Bytes all(256);
    for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
    EXPECT_EQ(decodeAll(shard::huffmanEncode(all)), all);
}

TEST(Huffman, EndCodeResumesAtTheNextByte)
{
    // 0x55 is 01011110 then 1101: the end code ends in the middle of the second byte, whose other
    // bits are skipped, so garbage there does not reach the next message.
    Bytes stream = hex("44 6F");  // the padding bits set to 1
    Bytes next = shard::huffmanEncode(hex("29"));
    stream.insert(stream.end(), next.begin(), next.end());
    EXPECT_EQ(decodeAll(stream), hex("55 29"));

    Bytes out(16);
    HuffmanDecodeResult r = huffmanDecode(stream.data(), 2, 0, out.data(), out.size());
    EXPECT_EQ(r.produced, 1u);
    EXPECT_EQ(r.bytesConsumed, 2u);  // the whole second byte is used up
    EXPECT_EQ(r.bitPosition, 0);
}

TEST(Huffman, CodeSplitAcrossReadsDecodesOnce)
{
    Bytes plain;
    for (int i = 0; i < 300; ++i) plain.push_back(static_cast<uint8_t>(i * 37 + 11));
    Bytes compressed = shard::huffmanEncode(plain);
    for (size_t cut = 0; cut <= compressed.size(); ++cut) {
        Bytes in(compressed.begin(), compressed.begin() + static_cast<long>(cut));
        Bytes out(65536);
        HuffmanDecodeResult first = huffmanDecode(in.data(), in.size(), 0, out.data(), out.size());
        // The rest arrives: what was not consumed, then the remaining bytes.
        Bytes rest(in.begin() + static_cast<long>(first.bytesConsumed), in.end());
        rest.insert(rest.end(), compressed.begin() + static_cast<long>(cut), compressed.end());
        HuffmanDecodeResult second = huffmanDecode(rest.data(), rest.size(), first.bitPosition,
                                                   out.data() + first.produced, out.size() - first.produced);
        out.resize(first.produced + second.produced);
        ASSERT_EQ(out, plain) << "cut at " << cut;
        EXPECT_EQ(second.bytesConsumed, rest.size());
    }
}

TEST(Huffman, FullOutputStopsAndKeepsTheRest)
{
    Bytes plain(100, 0x41);
    Bytes compressed = shard::huffmanEncode(plain);
    Bytes out(40);
    HuffmanDecodeResult r = huffmanDecode(compressed.data(), compressed.size(), 0, out.data(), out.size());
    EXPECT_EQ(r.produced, 40u);
    Bytes rest(compressed.begin() + static_cast<long>(r.bytesConsumed), compressed.end());
    Bytes more(100);
    HuffmanDecodeResult r2 = huffmanDecode(rest.data(), rest.size(), r.bitPosition, more.data(), more.size());
    EXPECT_EQ(r2.produced, 60u);
    EXPECT_EQ(Bytes(more.begin(), more.begin() + 60), Bytes(60, 0x41));
}

TEST(Huffman, ResumesExactlyWhateverTheReadsAndTheRoom)
{
    // Messages of mixed bytes (many zeros, whose 2-bit codes pair up in one look-up), each with its
    // end code, decoded in reads of random sizes into output room of random sizes (odd ones
    // included), always resuming where the last call stopped.
    std::mt19937 rng(21);
    Bytes plain, wire;
    for (int m = 0; m < 200; ++m) {
        Bytes message(1 + rng() % 40);
        for (auto& b : message) b = rng() % 3 == 0 ? static_cast<uint8_t>(rng()) : 0;
        plain.insert(plain.end(), message.begin(), message.end());
        Bytes c = shard::huffmanEncode(message);
        wire.insert(wire.end(), c.begin(), c.end());
    }
    for (int round = 0; round < 50; ++round) {
        Bytes pending, out;
        uint8_t bit = 0;
        size_t fed = 0;
        while (out.size() < plain.size()) {
            size_t n = std::min<size_t>(wire.size() - fed, rng() % 24);
            pending.insert(pending.end(), wire.begin() + static_cast<long>(fed), wire.begin() + static_cast<long>(fed + n));
            fed += n;
            Bytes room(rng() % 9);
            HuffmanDecodeResult r = huffmanDecode(pending.data(), pending.size(), bit, room.data(), room.size());
            ASSERT_LE(r.produced, room.size());
            out.insert(out.end(), room.begin(), room.begin() + static_cast<long>(r.produced));
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(r.bytesConsumed));
            bit = r.bitPosition;
            ASSERT_LE(out.size(), plain.size());
            ASSERT_TRUE(std::equal(out.begin(), out.end(), plain.begin())) << "round " << round;
        }
        EXPECT_EQ(out, plain);
    }
}

}  // namespace
