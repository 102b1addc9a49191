// The speech and text messages: 8-bit and UTF-16 speech (0x1C, 0xAE), numbered texts from the
// language sections (0xC1), the server's text prompts (0x9A, 0xC2), and the routes that take each
// speech type to an overhead text, a label, a system line and the journal.
#pragma once

#include <cstdint>
#include <string>

// The speaker serial of a text that nobody says.
constexpr uint32_t kNoSpeaker = 0xFFFFFFFFu;

// The 8-bit route: text of the type from the speaker (kNoSpeaker for none).
void RouteSpeech(uint32_t serial, uint16_t graphic, int type, uint16_t hue, int font, const char* name,
                 const char* text);
// The UTF-16 route; language is a three-letter code.
void RouteUnicodeSpeech(uint32_t serial, uint16_t graphic, int type, uint16_t hue, int font, const char* language,
                        const char* name, const char16_t* text);
// Masks the obscenity list's words in the UTF-16 text in place: the units below 128 through the
// 8-bit masking, then the UTF-16 masking.
void MaskUnicodeObscenities(char16_t* text);

// The text of a numbered text: its line of the section the number names, in the user's language or
// else the default language, or the error text that says why there is none.
std::u16string NumberedText(uint32_t number);

void InstallSpeechHandlers();
