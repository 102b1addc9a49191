// The message-length table: the total length of every message id 0x00-0xC2, or the mark of a
// variable-length message whose total length is in its bytes 1-2.
#pragma once

#include <cstdint>

struct PacketLengthEntry {
    int32_t id;       // equal to the row index
    uint16_t length;  // total length with the id byte, or kVariablePacketLength
    uint16_t zero;
};

constexpr uint16_t kVariablePacketLength = 0x8000;
constexpr int kPacketLengthRows = 195;    // ids 0x00-0xC2
constexpr uint8_t kHighestPacketId = 0xC2;

// The table's 195 rows.
const PacketLengthEntry* packetLengthTable();

// The table's length for an id: a total length, kVariablePacketLength, or 0 for an id above 0xC2.
uint16_t packetLength(uint8_t id);

inline bool isKnownPacketId(uint8_t id) { return id <= kHighestPacketId; }
inline bool isVariablePacket(uint8_t id) { return packetLength(id) == kVariablePacketLength; }
