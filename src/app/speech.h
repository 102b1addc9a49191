// Sending speech within the allowance: a line goes out while the allowance permits, otherwise the
// user is told how long it waits and the line is queued for the frame step to send.
#pragma once

#include <cstdint>

// An 8-bit line (mode 2: an emote) and a UTF-16 line (type and colour of the speech request).
void SendSpeech(const char* text, int value, int mode);
void SendUnicodeSpeech(const char16_t* text, int type, int colour);
