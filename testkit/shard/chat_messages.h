// The server's side of the chat and text popup messages as the shard writes them (every number
// big-endian): chat commands (0xB2), chat text lines (0xB3) and pop-up help (0xB7); and the
// client's chat messages read back (0xB5 open-chat requests, 0xB3 typed lines).
#pragma once

#include "shard/shard_protocol.h"

#include <cstdint>
#include <string>

namespace shard {

// 0xB2: type, the 4-byte language code, two zero-terminated UTF-16 parameters.
Bytes chatCommand(uint16_t type, const std::string& language, const std::u16string& first,
                  const std::u16string& second);
// 0xB3 to the client: the language, the status class, the zero-terminated text.
Bytes chatLine(const std::string& language, uint16_t statusClass, const std::u16string& text);
// 0xB7: the serial and the text without a terminator.
Bytes helpText(uint32_t serial, const std::u16string& text);

// The client's 0xB5: the chat name (30 units, up to the first zero). False when too short.
bool readOpenChatRequest(const Bytes& message, std::u16string& name);
// The client's 0xB3: the language, the command code and its argument. False when too short.
struct ChatTyped {
    std::string language;
    char16_t code = 0;
    std::u16string argument;
};
bool readChatTyped(const Bytes& message, ChatTyped& out);

}  // namespace shard
