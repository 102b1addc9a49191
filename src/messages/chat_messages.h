// The handlers of the chat messages: the server's open-chat answer (0xB5, read and ignored), chat
// commands (0xB2) and chat text (0xB3); and the text popup (0xB7).
#pragma once

#include "net/packet_manager.h"

void HandleOpenChatPacket(const PacketView& message);
void HandleChatMessage(const PacketView& message);
void HandleChatText(const PacketView& message);
// 0xB7: the serial and the help text (as many units as the length holds), shown in the text popup
// for an object the client knows; a message shorter than its serial is skipped.
void HandleTextPopup(const PacketView& message);
void InstallChatHandlers();
