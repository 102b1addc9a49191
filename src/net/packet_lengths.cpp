/*
 * Holds the message lengths as constants indexed by id. One list in id order feeds both the plain
 * lookup and, through a constructor run at compile time, the rows that carry their ids, so the two
 * cannot disagree.
 */
#include "net/packet_lengths.h"

namespace {

// The largest fixed length listed is 713, so none can be mistaken for this mark.
constexpr uint16_t V = kVariablePacketLength;

// Sixteen ids to a line.
constexpr uint16_t kLengths[kPacketLengthRows] = {
    104, 5,   7,   V,   2,   5,   5,   7,   14,  5,   11,  266, V,   3,   V,   61,   // 0x00
    215, V,   V,   10,  6,   9,   1,   V,   V,   V,   V,   37,  V,   5,   4,   8,    // 0x10
    19,  8,   3,   26,  7,   20,  5,   2,   5,   1,   5,   2,   2,   17,  15,  10,   // 0x20
    5,   1,   2,   2,   10,  653, V,   8,   7,   9,   V,   V,   V,   2,   37,  V,    // 0x30
    201, V,   V,   553, 713, 5,   V,   11,  73,  93,  5,   9,   V,   V,   6,   2,    // 0x40
    V,   V,   V,   2,   12,  1,   11,  110, 106, V,   V,   4,   2,   73,  V,   49,   // 0x50
    5,   9,   15,  13,  1,   4,   V,   21,  V,   V,   3,   9,   19,  3,   14,  V,    // 0x60
    28,  V,   5,   2,   V,   35,  16,  17,  V,   9,   V,   2,   V,   13,  2,   V,    // 0x70
    62,  V,   2,   39,  69,  2,   V,   V,   66,  V,   V,   V,   11,  V,   V,   V,    // 0x80
    19,  65,  V,   99,  V,   9,   V,   2,   V,   26,  V,   258, 309, 51,  V,   V,    // 0x90
    3,   9,   9,   9,   149, V,   V,   4,   V,   V,   5,   V,   V,   V,   V,   13,   // 0xA0
    V,   V,   V,   V,   V,   64,  9,   V,   V,   3,   6,   9,   2,   V,   V,   V,    // 0xB0
    36,  V,   V,                                                                    // 0xC0
};

// A list shorter than kPacketLengthRows would still compile and give its last ids length 0.
struct Table {
    PacketLengthEntry rows[kPacketLengthRows];
    constexpr Table() : rows()
    {
        for (int i = 0; i < kPacketLengthRows; ++i) rows[i] = PacketLengthEntry{i, kLengths[i], 0};
    }
};

constexpr Table kTable;

}  // namespace

const PacketLengthEntry* packetLengthTable() { return kTable.rows; }

// The check keeps 0xC3-0xFF from indexing past the list. No listed length is 0, so 0 means an
// unlisted id: 0x33 gives 2, 0xC3 gives 0.
uint16_t packetLength(uint8_t id) { return id <= kHighestPacketId ? kLengths[id] : 0; }
