// The chat messages the client sends: their builders (0xB5 open-chat request, 0xB3 chat text) and
// the senders, which send only when a connection exists.
#pragma once

#include "net/packet_manager.h"

#include <cstdint>

constexpr uint32_t kOpenChatRequestLength = 64;  // 0xB5
constexpr uint32_t kChatTextCap = 4112;          // 0xB3: a command code, 2048 units and the terminator

// 0xB5: a zero byte, the chat name in 30 big-endian units (cut at 30, padded with zeros), a zero
// short.
void BuildOpenChatRequest(PacketBuffer& b, const char16_t* name);
// 0xB3: the user's language code (4 bytes), the command code and the argument's units, a zero
// unit; the argument is cut at the message's cap.
void BuildChatText(PacketBuffer& b, char16_t code, const char16_t* argument);

// 0xB5 with the chat name (empty: the server asks for one or opens the window).
void SendOpenChatRequest(const char16_t* name);
// 0xB3 with the user's language, the command code and the argument.
void SendChatText(char16_t code, const char16_t* argument);
