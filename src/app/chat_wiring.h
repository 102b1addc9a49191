// The chat window's part of the client's wiring (chat_wiring.cpp; called by wireServices).
#pragma once

void wireChatWindow();
