// The test shard's writers of the bulletin-board messages (0x71 sub-commands 0 open, 1 summary, 2
// body) and its readers of the client's (3 body request, 4 summary request, 5 post, 6 removal), laid
// out as the protocol has them, independently of the client's code. A counted text is a length byte
// (the text's length with its zero) and the zero-terminated text.
#pragma once

#include "shard/shard_protocol.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shard {

Bytes boardOpen(uint32_t board, const std::string& name);
Bytes boardSummary(uint32_t board, uint32_t message, uint32_t parent, const std::string& poster,
                   const std::string& subject, const std::string& time);
struct BoardBody {
    uint32_t board = 0, message = 0;
    std::string poster, subject, time;
    uint16_t body = 400, hue = 0;
    std::vector<std::pair<uint16_t, uint16_t>> worn;  // graphic, hue
    std::vector<std::string> lines;
};
Bytes boardBody(const BoardBody& b);

// A client's 0x71 read back. Sub-commands 3, 4 and 6 carry the board and a message; 5 the board,
// the message answered (0: none), the subject and the lines. False when it is cut short or of
// another kind.
struct ReadBoardMessage {
    uint8_t sub = 0;
    uint32_t board = 0;
    uint32_t message = 0;  // 5: the message answered
    std::string subject;
    std::vector<std::string> lines;
};
bool readBoardMessage(const Bytes& message, ReadBoardMessage& out);

}  // namespace shard
