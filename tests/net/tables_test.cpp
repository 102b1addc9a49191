// The length table, the message catalogue and the Huffman code table against the protocol's own
// statement of them (the test shard's copies, kept in the protocol's text form).
#include "net/huffman.h"
#include "net/message_catalogue.h"
#include "net/packet_lengths.h"
#include "shard/shard_protocol.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(LengthTable, EveryRowIsTheProtocolsLength)
{
    const PacketLengthEntry* rows = packetLengthTable();
    for (int id = 0; id < kPacketLengthRows; ++id) {
        EXPECT_EQ(rows[id].id, id);
        EXPECT_EQ(rows[id].zero, 0);
        EXPECT_EQ(rows[id].length, shard::messageLength(static_cast<uint8_t>(id))) << "id " << id;
        EXPECT_EQ(packetLength(static_cast<uint8_t>(id)), rows[id].length);
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int id = 0xC3; id < 256; ++id) EXPECT_EQ(packetLength(static_cast<uint8_t>(id)), 0) << id;
    // A few rows spelled out, as a check on the shard's copy too.
    EXPECT_EQ(packetLength(0x00), 104);
    EXPECT_EQ(packetLength(0x1B), 37);
    EXPECT_EQ(packetLength(0x44), 713);
    EXPECT_EQ(packetLength(0x9C), 309);
    EXPECT_EQ(packetLength(0xAD), kVariablePacketLength);
    EXPECT_EQ(packetLength(0xC0), 36);
}

TEST(Catalogue, IdsOutsideItAreExactlyTheUnusedOnes)
{
    // "neither sent nor handled by this client"
    const std::set<int> unused = {0x04, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x14, 0x16, 0x17, 0x18, 0x19,
                                  0x1E, 0x1F, 0x26, 0x2A, 0x2B, 0x32, 0x35, 0x36, 0x37, 0x3D, 0x46, 0x47, 0x48,
                                  0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x50, 0x51, 0x52, 0x58, 0x59, 0x5A, 0x5E, 0x5F,
                                  0x60, 0x61, 0x62, 0x63, 0x64, 0x67, 0x68, 0x6B, 0x79, 0x7A, 0x7E, 0x7F, 0x84,
                                  0x87, 0x8A, 0x8D, 0x8E, 0x8F, 0x96, 0x9C, 0x9D};
    for (int id = 0; id <= 0xC2; ++id) {
        bool listed = findCatalogueRow(static_cast<uint8_t>(id)) != nullptr;
        // The two must differ, so an id fails both when it is in neither place and when it is in
        // both: 0x04 is in the set, so listed has to be false.
        EXPECT_NE(listed, unused.count(id) == 1) << "id " << id;
        EXPECT_EQ(packetHandler(static_cast<uint8_t>(id)), nullptr) << "no handler belongs to this layer";
    }
    // Starting at -1 lets id 0 come first; the strict comparison below also rules out duplicate
    // ids.
    int previous = -1;
    for (int i = 0; i < messageCatalogueSize(); ++i) {
        const MessageCatalogueRow& row = messageCatalogue()[i];
        EXPECT_GT(row.id, previous) << "rows in id order";
        previous = row.id;
        // Holds in this direction only: 0x9C has a length of 309 and yet no catalogue row.
        EXPECT_NE(packetLength(row.id), 0);
        if (row.role == MessageRole::Handled) {
            EXPECT_TRUE(row.direction & kMessageIn) << row.id;
            EXPECT_STRNE(row.handledBy, "") << row.id;
        }
    }
    // None of these ids is in the unused set, so the first loop has already expected a row for
    // each before it is dereferenced here.
    for (uint8_t id : {0x69, 0x6A, 0x73, 0xBC}) EXPECT_EQ(findCatalogueRow(id)->role, MessageRole::Consumed);
    EXPECT_EQ(findCatalogueRow(0x33)->role, MessageRole::Group);
}

TEST(Catalogue, SetHandlerReachesDispatch)
{
    // Static because the handler lambda captures nothing and can reach only variables of static
    // storage.
    static int calls = 0;
    static uint32_t seenLength = 0;
    setPacketHandler(0x1B, [](const PacketView& m) {
        ++calls;
        seenLength = m.length;
    });
    uint8_t message[37] = {0x1B};
    dispatchToHandler(PacketView{message, sizeof message});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenLength, 37u);
    // With the override gone, the same message must leave the count at 1.
    clearPacketHandlerOverrides();
    dispatchToHandler(PacketView{message, sizeof message});
    EXPECT_EQ(calls, 1);
}

TEST(Catalogue, AModulesInstalledHandlerTakesHandledIdsOnlyAndATestsOverrideComesFirst)
{
    static int installed = 0, overridden = 0;
    PacketHandler mine = [](const PacketView&) { ++installed; };
    EXPECT_FALSE(installPacketHandler(0x73, mine)) << "consumed without effect, always";
    EXPECT_FALSE(installPacketHandler(0x02, mine)) << "sent only";
    EXPECT_FALSE(installPacketHandler(0x04, mine)) << "not in the catalogue";
    EXPECT_EQ(packetHandler(0x73), nullptr);
    // From here the two layers are traced with one message: installed alone counts 1, the override
    // then takes the second dispatch and leaves installed at 1, and clearing the override brings
    // installed to 2.
    ASSERT_TRUE(installPacketHandler(0x1D, mine));
    uint8_t message[5] = {0x1D, 0, 0, 0, 1};
    dispatchToHandler(PacketView{message, sizeof message});
    EXPECT_EQ(installed, 1);
    setPacketHandler(0x1D, [](const PacketView&) { ++overridden; });
    dispatchToHandler(PacketView{message, sizeof message});
    EXPECT_EQ(overridden, 1);
    EXPECT_EQ(installed, 1);
    clearPacketHandlerOverrides();
    dispatchToHandler(PacketView{message, sizeof message});
    EXPECT_EQ(installed, 2) << "the module's handler stands again";
    // Handlers outlive a test within the process, and the test of unused ids expects a null
    // handler for each id up to 0xC2.
    clearInstalledPacketHandlers();
    EXPECT_EQ(packetHandler(0x1D), nullptr);
}

TEST(HuffmanTable, IsTheProtocolsCodeAndComplete)
{
    const HuffmanCode* codes = huffmanCodeTable();
    // A code of n bits takes up 1/2^n of all bit strings. A sum of exactly 1 for a prefix-free
    // code leaves no bit string undecodable, as four 2-bit codes would: 4 × 1/4. With at most 11
    // bits each term is a power of two, so the double sum is exact.
    double kraft = 0;
    for (int s = 0; s < kHuffmanSymbols; ++s) {
        std::string bits;
        // Highest bit first, keeping leading zeros: code 5 with a bitCount of 4 gives "0101".
        for (int i = codes[s].bitCount - 1; i >= 0; --i) bits += ((codes[s].code >> i) & 1) ? '1' : '0';
        EXPECT_EQ(bits, shard::huffmanCode(s)) << "symbol " << s;
        EXPECT_GE(codes[s].bitCount, 2);
        EXPECT_LE(codes[s].bitCount, 11);
        kraft += 1.0 / static_cast<double>(1 << codes[s].bitCount);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    // Prefix-free: no code begins another.
    for (int a = 0; a < kHuffmanSymbols; ++a)
        for (int b = 0; b < kHuffmanSymbols; ++b) {
            // A longer code can't begin a shorter one, and that pair is met again with a and b
            // swapped. Equal lengths stay in, so duplicate codes are caught by a shift of 0.
            if (a == b || codes[a].bitCount > codes[b].bitCount) continue;
            // Keeps only b's leading bits, as many as a has: 10110 against a 3-bit code is shifted
            // by 2 and leaves 101.
            int shifted = codes[b].code >> (codes[b].bitCount - codes[a].bitCount);
            EXPECT_NE(shifted, codes[a].code) << a << " is a prefix of " << b;
        }
}

}  // namespace
