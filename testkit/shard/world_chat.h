// The demo world's chat service and pop-up help (world_chat.cpp), a part of the demo world's
// session (world_session.h) with its state kept by its own handlers for the session's run.
#pragma once

#include "shard/world_session.h"

#include <string>
#include <vector>

namespace shard {

struct ChatConference {
    std::u16string name;
    std::u16string password;  // empty: none needed
};
struct ChatDemoUser {
    char16_t status = u'0';  // the status digit of the user lines and list entries
    std::u16string name;
};
// The service's state: its conferences, its users besides the player, the player's chat name and
// conference, and whether the player's chat is open.
struct ChatDemoState {
    std::vector<ChatConference> conferences;
    std::vector<ChatDemoUser> users;
    std::u16string name;
    std::u16string conference;
    bool open = false;
};
// Lobby, Market and Guild (password "oak"), with Mira (an operator) and Tobin.
ChatDemoState demoChatState();

// An open-chat request (0xB5) asks for a chat name when the player has none, then opens the chat
// window with the conferences and puts the player into the lobby; typed lines (0xB3) are relayed
// and answered as 0xB2 commands; "X" leaves. A help request (0xB6) for the guard, the dog or the
// chest answers with its help text (0xB7).
void installChatAnswers(WorldSession& session, ChatDemoState state = demoChatState());

}  // namespace shard
