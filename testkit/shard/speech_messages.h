// The server's side of speech, text, effect, environment and target messages as the shard writes
// them (every number big-endian): 8-bit and UTF-16 speech, numbered texts, text prompts and the
// prompts' answers read back, effects, sound, music, light, weather, time, sequences, target
// requests, signs, the hue picker and the web-page request.
#pragma once

#include "shard/shard_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shard {

constexpr uint32_t kNobody = 0xFFFFFFFFu;

// 0x1C: speaker, graphic, type, hue, font, the 30-byte name, the zero-terminated text.
Bytes speech(uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font, const std::string& name,
             const std::string& text);
// 0xAE: as 0x1C with a 4-byte language code after the font and UTF-16 text ending in a zero unit
// (terminated false: no zero unit, the text runs to the message's end).
Bytes unicodeSpeech(uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                    const std::string& language, const std::string& name, const std::u16string& text,
                    bool terminated = true);
// 0xC1: the text number instead of a text.
Bytes numberedText(uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font, uint32_t number,
                   const std::string& name);
// What the world tells the player (the answer to something the player did): a label from no one
// (0x1C; 0xC1 with a text number), which the client shows among the system lines and the journal
// keeps as it is, with no speaker's name and no "You see: " (that is for the names of things).
constexpr uint16_t kSystemLineHue = 0x03B2;
Bytes systemLine(const std::string& text, uint16_t hue = kSystemLineHue);
Bytes numberedSystemLine(uint32_t number, uint16_t hue = kSystemLineHue);
// 0x9A and 0xC2 prompts (their text is not shown by the client).
Bytes prompt(uint32_t serial, uint32_t promptId, uint32_t type, const std::string& text);
Bytes unicodePrompt(uint32_t serial, uint32_t promptId, uint32_t type, const std::u16string& text);

// A prompt's answer as the client sends it back (0x9A: 8-bit; 0xC2: with a language and UTF-16).
struct PromptAnswer {
    bool unicode = false;
    uint32_t serial = 0, promptId = 0, type = 0;
    std::string language;  // 0xC2 only
    std::u16string text;   // the 8-bit answer widened
};
// False when it is neither, its length field disagrees or a field runs past its end.
bool readPromptAnswer(const Bytes& message, PromptAnswer& out);

struct EffectFields {
    uint8_t type = 0;
    uint32_t source = 0, target = 0;
    uint16_t graphic = 0;
    uint16_t sourceX = 0, sourceY = 0;
    int8_t sourceZ = 0;
    uint16_t targetX = 0, targetY = 0;
    int8_t targetZ = 0;
    uint8_t effectBytes[6] = {};
};
Bytes graphicEffect(const EffectFields& e);                                        // 0x70
Bytes huedEffect(const EffectFields& e, uint32_t hue, uint32_t renderMode);        // 0xC0
Bytes draggedItemEffect(uint16_t graphic, uint8_t increment, uint32_t source, uint16_t sourceX, uint16_t sourceY,
                        int8_t sourceZ, uint32_t target, uint16_t targetX, uint16_t targetY, int8_t targetZ);  // 0x23
Bytes mobileAnimation(uint32_t serial, uint16_t action, uint16_t frames, uint16_t repeats, uint8_t backward,
                      uint8_t repeat, uint8_t delay);  // 0x6E
Bytes sound(uint8_t mode, uint16_t id, uint16_t x, uint16_t y, uint16_t z);  // 0x54
Bytes music(uint16_t song);                                                  // 0x6D
Bytes personalLight(uint32_t serial, uint8_t level);                         // 0x4E
Bytes overallLight(uint8_t level);                                           // 0x4F
Bytes weather(uint8_t kind, uint8_t count, uint8_t temperature);             // 0x65
Bytes timeOfDay(uint8_t hour, uint8_t minute, uint8_t second);               // 0x5B
Bytes sequence(uint8_t repeatCount);                                         // 0x7B
Bytes targetRequest(uint8_t kind, uint32_t id, uint8_t cursorFlag);          // 0x6C
Bytes multiPlacement(uint8_t kind, uint32_t id, uint16_t multi, int16_t x, int16_t y, int16_t z);  // 0x99
// 0xB4 with `count` written as given (it may claim more entries than follow).
Bytes objectListPlacement(uint8_t kind, uint32_t id, int16_t x, int16_t y, int16_t z, uint16_t count,
                          const std::vector<uint16_t>& values);
// 0x8B: the first text's length field counts its zero; `firstLength` overrides it when not -1.
Bytes sign(uint32_t serial, uint16_t art, const std::string& first, const std::string& second, int firstLength = -1);
Bytes huePicker(uint32_t serial, uint16_t graphic, uint16_t second);  // 0x95
Bytes webPage(const std::string& address);                            // 0xA5

// What the shard says to the player after world entry: a system broadcast in 8-bit text and the
// guard's greeting in UTF-16, both of which the journal keeps.
std::vector<Bytes> demoWorldGreeting();
constexpr const char* kGreetingBroadcast = "Welcome to the demo shard.";
constexpr const char16_t* kGreetingSpeech = u"Well met, traveller! \u00BFQu\u00E9 tal?";
constexpr const char* kGreetingSpeaker = "Guard";

}  // namespace shard
