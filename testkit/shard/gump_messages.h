// The server's side of server-described gumps: the generic gump message 0xB0 (serial, gump id,
// position, layout text and UTF-16 lines) as the shard sends it, and the client's reply 0xB1 read
// back into its fields.
#pragma once

#include "shard/shard_protocol.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shard {

// 0xB0: id, 16-bit length, serial, gump id, x, y (32-bit each), the layout's 16-bit length (its
// terminating zero included) and bytes, the 16-bit line count, then per line its 16-bit length in
// units and the units big-endian. All fields big-endian.
Bytes genericGumpMessage(uint32_t serial, uint32_t gumpId, int32_t x, int32_t y, const std::string& layout,
                         const std::vector<std::u16string>& lines);

// 0xB1 as read: serial, gump id, button id, the switch ids that are on and the entries' ids and texts.
struct GenericGumpReply {
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    uint32_t button = 0;
    std::vector<uint32_t> switches;
    std::vector<std::pair<uint16_t, std::u16string>> entries;
};
// False when the message is no 0xB1, its length field disagrees with its size or a count runs past
// its end.
bool parseGenericGumpReply(const Bytes& message, GenericGumpReply& out);

}  // namespace shard
