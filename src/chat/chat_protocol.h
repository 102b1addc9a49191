// The chat messages the client sends: the open-chat request (0xB5) and chat text (0xB3), each sent
// only when a connection exists.
#pragma once

#include <cstdint>

// 0xB5 with the chat name (empty: the server asks for one or opens the window).
void SendOpenChatRequest(const char16_t* name);
// 0xB3 with the user's language, the command code and the argument.
void SendChatText(char16_t code, const char16_t* argument);
