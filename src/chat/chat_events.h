// What the server's chat messages do once their bodies are read: a chat command (0xB2) of any type
// and a chat text line (0xB3). Only types 1003 (ask for a chat name) and 1005 (open the window)
// act while no chat window is open.
#pragma once

#include <cstdint>
#include <string>

// Longest parameter and text kept of a message, and the longest lines made of them.
constexpr size_t kChatParameterUnits = 1023;
constexpr size_t kChatLineUnits = 2047;
constexpr size_t kChatConferenceLineUnits = 1023;

// The language code as 4 bytes (three letters and a zero).
void ChatCommandArrived(int type, const char language[4], const std::u16string& first, const std::u16string& second);
void ChatTextArrived(int statusClass, const std::u16string& text);
// Opens the chat window (or raises the open one) with the own chat name, at the remembered
// placement when there is one, else at 0, 0 in 640 x 480.
void OpenChatWindow(const std::u16string& ownName);
