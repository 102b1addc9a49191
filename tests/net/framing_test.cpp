// Framing by the length table, groups, and broken streams, over the receive path without a socket.
#include "net/receive_path.h"
#include "net_test_util.h"
#include "shard/shard_protocol.h"

#include <gtest/gtest.h>

using nettest::Bytes;
using nettest::hex;
using nettest::RecordingSink;

namespace {

// A mix of fixed and variable messages, a 1-byte one last.
std::vector<Bytes> sampleMessages()
{
    // 0x1B has a fixed length of 37 with no length field. In the variable ones, the two bytes
    // after the id give the whole length, high byte first: 1C 00 08 is 3 header bytes and 5 more,
    // and AE 00 03 is a bare header. Together the samples make 55 bytes.
    Bytes world(37, 0);
    world[0] = 0x1B;
    return {hex("22 05 01"),
            hex("1C 00 08 41 42 43 44 00"),
            world,
            hex("04 00"),  // no handler: consumed by its length
            hex("AE 00 03"),
            hex("29"),
            hex("55")};
}

// Nothing is put between the messages, so the receiver has to find each border from the lengths
// alone.
Bytes concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// For input that fits the buffer and must be accepted in full; the tests that overfill the buffer
// or expect a broken stream call feed and ProcessInput themselves. A failed ASSERT here leaves
// this helper but not the calling test, which runs on.
void feedAndProcess(ReceivePath& path, const Bytes& bytes, bool compressed, RecordingSink& sink)
{
    ASSERT_EQ(path.feed(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    ASSERT_EQ(path.ProcessInput(compressed, sink), ReceiveStatus::Ok) << path.brokenReason();
}

TEST(Framing, MessagesSplitAtEveryByte)
{
    std::vector<Bytes> messages = sampleMessages();
    Bytes stream = concat(messages);
    // Both ends are included, so the first or the second feed is empty once each, and an empty
    // feed has to give Ok as well. Each cut gets a new path, so no state leaks from one to the
    // next.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        ReceivePath path;
        RecordingSink sink;
        feedAndProcess(path, Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)), false, sink);
        feedAndProcess(path, Bytes(stream.begin() + static_cast<long>(cut), stream.end()), false, sink);
        ASSERT_EQ(sink.packets, messages) << "cut at " << cut;
        EXPECT_EQ(path.receivedCount(), 0u);
    }
}

TEST(Framing, CompressedStreamSplitAtEveryByte)
{
    std::vector<Bytes> messages = sampleMessages();
    Bytes wire;
    for (const Bytes& m : messages) {
        // Each message is compressed on its own, as its end code and the padding to a full byte
        // are part of the wire format.
        Bytes c = shard::huffmanEncode(m);
        wire.insert(wire.end(), c.begin(), c.end());
    }
    for (size_t cut = 0; cut <= wire.size(); ++cut) {
        ReceivePath path;
        RecordingSink sink;
        // The cut can fall inside a code or a message, so the path has to keep the unfinished bits
        // as well as the unfinished message until the second call.
        feedAndProcess(path, Bytes(wire.begin(), wire.begin() + static_cast<long>(cut)), true, sink);
        feedAndProcess(path, Bytes(wire.begin() + static_cast<long>(cut), wire.end()), true, sink);
        ASSERT_EQ(sink.packets, messages) << "cut at " << cut;
    }
}

// One path takes the whole stream, so a message framed too early or too late also upsets the
// counts after it.
TEST(Framing, ByteByByteDeliversEachMessageWhenItIsComplete)
{
    std::vector<Bytes> messages = sampleMessages();
    Bytes stream = concat(messages);
    ReceivePath path;
    RecordingSink sink;
    size_t end = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        size_t start = end;
        end += messages[i].size();
        for (size_t b = start; b < end; ++b) {
            feedAndProcess(path, Bytes{stream[b]}, false, sink);
            // Nothing is framed until the message's last byte; a one-byte message at the very end
            // of the input is framed at once.
            EXPECT_EQ(sink.packets.size(), b + 1 == end ? i + 1 : i) << "byte " << b;
        }
    }
}

TEST(Framing, VariableHeaderWaitsForItsThreeBytes)
{
    for (const char* part : {"1C", "1C 00"}) {
        ReceivePath path;
        RecordingSink sink;
        // An id and at most one length byte do not tell the length yet. The bytes must stay in the
        // buffer, so receivedCount is 1 and then 2.
        feedAndProcess(path, hex(part), false, sink);
        EXPECT_TRUE(sink.packets.empty());
        EXPECT_EQ(path.receivedCount(), hex(part).size());
    }
}

TEST(Framing, GroupDeliversItsMessagesWhenItEnds)
{
    ReceivePath path;
    RecordingSink sink;
    feedAndProcess(path, hex("33 01 29 22 01 02 33 05 31"), false, sink);  // a second start inside
    EXPECT_TRUE(sink.packets.empty());
    EXPECT_TRUE(path.holding());
    // The three are the 29, the 22 01 02 and the 31. The inner 33 05 neither ends the group nor
    // counts as a held message.
    EXPECT_EQ(path.heldCount(), 3u);
    feedAndProcess(path, hex("33 00 55"), false, sink);
    EXPECT_EQ(sink.packets, (std::vector<Bytes>{hex("29"), hex("22 01 02"), hex("31"), hex("55")}));
    EXPECT_FALSE(path.holding());
    EXPECT_EQ(path.heldCount(), 0u);
    EXPECT_EQ(path.readOffset(), 0u);
    EXPECT_EQ(path.receivedCount(), 0u);
    // Markers go to the sink apart from the packets: 33 01, 33 05 and the closing 33 00.
    EXPECT_EQ(sink.markers.size(), 3u);
    // An end with no group open does nothing.
    feedAndProcess(path, hex("33 00 29"), false, sink);
    EXPECT_EQ(sink.packets.back(), hex("29"));
    EXPECT_FALSE(path.holding());
}

TEST(Framing, BigGroupOfOneByteMessagesGrowsItsListGeometrically)
{
    // A whole buffer's group: start, 65532 one-byte messages, end, arriving a piece at a time. The
    // held list must grow by doubling (a fixed step copies it ~4000 times: quadratic time).
    const uint32_t count = ReceivePath::kBufferSize - 4;
    Bytes group = hex("33 01");
    group.insert(group.end(), count, 0x29);
    group.insert(group.end(), {0x33, 0x00});
    ReceivePath path;
    RecordingSink sink;
    std::vector<uint32_t> capacities;
    for (size_t at = 0; at < group.size(); at += 509) {
        Bytes piece(group.begin() + static_cast<long>(at),
                    group.begin() + static_cast<long>(std::min(group.size(), at + 509)));
        feedAndProcess(path, piece, false, sink);
        // The capacity is sampled once per piece, about 129 times, and noted when it differs from
        // the last sample. Doubling, even from 1, reaches 65536 in 16 steps and stays within 20
        // entries, while a small fixed step would add one with nearly every piece.
        if (capacities.empty() || capacities.back() != path.heldCapacity()) capacities.push_back(path.heldCapacity());
    }
    ASSERT_EQ(sink.packets.size(), count);
    EXPECT_EQ(sink.packets.front(), hex("29"));
    EXPECT_FALSE(path.holding());
    EXPECT_LE(capacities.size(), 20u) << "the held list grew " << capacities.size() << " times";
    // A second group reuses the room.
    uint32_t room = path.heldCapacity();
    feedAndProcess(path, hex("33 01 29 29 33 00"), false, sink);
    // Releasing a group empties the list but keeps its memory, so a small group afterwards must
    // not change the capacity.
    EXPECT_EQ(path.heldCapacity(), room);
}

TEST(Framing, CompressedGroupAcrossReads)
{
    Bytes wire;
    for (const char* m : {"33 01", "31", "29", "31", "33 00"}) {
        Bytes c = shard::huffmanEncode(hex(m));
        wire.insert(wire.end(), c.begin(), c.end());
    }
    EXPECT_EQ(wire, hex("4F FA 80 68 A5 68 80 68 4C D0"));
    ReceivePath path;
    RecordingSink sink;
    // Each message takes two bytes on the wire, so 7 bytes are the start, the 31, the 29 and half
    // of the second 31. Whole messages have arrived by then, yet none may come out while the group
    // is open.
    feedAndProcess(path, Bytes(wire.begin(), wire.begin() + 7), true, sink);
    EXPECT_TRUE(sink.packets.empty());
    feedAndProcess(path, Bytes(wire.begin() + 7, wire.end()), true, sink);
    EXPECT_EQ(sink.packets, (std::vector<Bytes>{hex("31"), hex("29"), hex("31")}));
}

TEST(Framing, BrokenStreamsAreReportedNotLooped)
{
    // A length below the 3 header bytes is impossible, and with 0 the reader would never move on.
    // FF is refused on its id alone. In the last stream the bad length follows a good 29, so a
    // sound start does not hide it.
    for (const char* stream : {"1C 00 02 00", "1C 00 00", "C3 00 00", "FF", "29 1C 00 01 55"}) {
        ReceivePath path;
        RecordingSink sink;
        Bytes b = hex(stream);
        path.feed(b.data(), static_cast<uint32_t>(b.size()));
        EXPECT_EQ(path.ProcessInput(false, sink), ReceiveStatus::Broken) << stream;
        EXPECT_FALSE(path.brokenReason().empty());
        EXPECT_EQ(path.receivedCount(), 0u) << "nothing more is framed from a broken stream";
    }
}

TEST(Framing, GroupThatFillsTheBufferIsReleased)
{
    // A group that never ends fills the buffer so exactly that only the first two bytes of a
    // variable-length message fit after it: no more input can arrive, so the held messages are
    // delivered instead of stalling.
    ReceivePath path;
    RecordingSink sink;
    // 0x44 has a fixed length of 713, so 91 of them fit the sum: 2 + 91 * 713 + 649 = 65534, two
    // bytes short of the buffer. The filler's length, 649 or 0x0289, goes in as 02 89.
    Bytes big(713, 0);
    big[0] = 0x44;
    Bytes filler(649, 0x20);
    filler[0] = 0x1C;
    filler[1] = 649 >> 8;
    filler[2] = 649 & 0xFF;
    Bytes last = hex("1C 00 05 41 00");
    Bytes stream = hex("33 01");
    for (int i = 0; i < 91; ++i) stream.insert(stream.end(), big.begin(), big.end());
    stream.insert(stream.end(), filler.begin(), filler.end());
    ASSERT_EQ(stream.size(), ReceivePath::kBufferSize - 2);
    stream.insert(stream.end(), last.begin(), last.end());

    size_t at = 0;
    // The number of passes is bounded so that a stall fails the check on at, where an open loop
    // would hang.
    for (int pass = 0; pass < 5 && at < stream.size(); ++pass) {
        // feed returns how much it took, which can be less than was offered. The first pass fills
        // the buffer and leaves the last 3 bytes for a later one.
        at += path.feed(stream.data() + at, static_cast<uint32_t>(stream.size() - at));
        ASSERT_EQ(path.ProcessInput(false, sink), ReceiveStatus::Ok);
    }
    EXPECT_EQ(at, stream.size()) << "input never stalls";
    // 91 big messages, the filler and the last one, all delivered although no end marker was sent.
    ASSERT_EQ(sink.packets.size(), 93u);
    EXPECT_EQ(sink.packets[0], big);
    EXPECT_EQ(sink.packets[91], filler);
    EXPECT_EQ(sink.packets[92], last);
    EXPECT_FALSE(path.holding());
}

TEST(Framing, GroupReleasedWhenTheNextMessageCannotFitBehindIt)
{
    // Held messages of 653 bytes (0x35) fill most of the buffer; a variable message too long to
    // fit behind them releases the group first, then is framed itself.
    ReceivePath path;
    RecordingSink sink;
    Bytes held(653, 0);
    held[0] = 0x35;
    Bytes stream = hex("33 01");
    // With the start these make 2 + 90 * 653 = 58772 bytes, which leaves 6764 free. The 9000-byte
    // message cannot fit there, but its header does, so its length is known before the rest
    // arrives.
    for (int i = 0; i < 90; ++i) stream.insert(stream.end(), held.begin(), held.end());
    Bytes large(9000, 0x20);
    large[0] = 0x1C;
    // 9000 is 0x2328, so the length bytes are 23 28; the second cast keeps just the low byte.
    large[1] = static_cast<uint8_t>(large.size() >> 8);
    large[2] = static_cast<uint8_t>(large.size());
    stream.insert(stream.end(), large.begin(), large.end());
    size_t at = 0;
    for (int pass = 0; pass < 10 && at < stream.size(); ++pass) {
        at += path.feed(stream.data() + at, static_cast<uint32_t>(stream.size() - at));
        ASSERT_EQ(path.ProcessInput(false, sink), ReceiveStatus::Ok);
    }
    // The 90 held messages and the large one, in the order of the stream.
    ASSERT_EQ(sink.packets.size(), 91u);
    EXPECT_EQ(sink.packets.front(), held);
    EXPECT_EQ(sink.packets.back(), large);
    EXPECT_FALSE(path.holding());
}

TEST(Framing, ResetEmptiesEverything)
{
    ReceivePath path;
    RecordingSink sink;
    // Leaves two kinds of unfinished state: an open group holding the 29, and a variable header
    // that still lacks its last length byte.
    feedAndProcess(path, hex("33 01 29 1C 00"), false, sink);
    EXPECT_TRUE(path.holding());
    path.reset();
    EXPECT_FALSE(path.holding());
    EXPECT_EQ(path.heldCount(), 0u);
    EXPECT_EQ(path.readOffset(), 0u);
    EXPECT_EQ(path.receivedCount(), 0u);
    // Shows that neither is left over: a kept 1C 00 would take the 55 as its length byte, and a
    // group still open would hold it back.
    feedAndProcess(path, hex("55"), false, sink);
    EXPECT_EQ(sink.packets, std::vector<Bytes>{hex("55")});
}

}  // namespace
