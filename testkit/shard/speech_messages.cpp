/*
 * Turns plain values into finished server messages and takes one kind of client message, a
 * prompt's answer, apart again. A builder opens a MessageWriter with the message id, appends the
 * fields in the order they travel and returns what finish() gives, so the order of the calls is
 * the layout. Messages that begin alike share a helper that hands back an unfinished writer for
 * the caller to extend. Nothing is kept between calls.
 */
#include "shard/speech_messages.h"

#include "shard/world_fill.h"
#include "shard/world_messages.h"

namespace shard {

namespace {

constexpr size_t kNameBytes = 30;

// Appends to the caller's writer and returns the same one. Units are written one by one, so a
// character outside the 16-bit range goes as its two surrogates.
MessageWriter& unicodeText(MessageWriter& w, const std::u16string& text, bool terminated)
{
    for (char16_t u : text) w.u16(static_cast<uint16_t>(u));
    if (terminated) w.u16(0);
    return w;
}

// The fields that 0x1C, 0xAE and 0xC1 have in common. The writer comes back unfinished, because
// each of them goes on differently after the font.
MessageWriter speechHeader(uint8_t id, uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font)
{
    MessageWriter w(id);
    w.u32(speaker).u16(graphic).u8(type).u16(hue).u16(font);
    return w;
}

// Does no bounds check: the caller must know that four bytes lie at `at`. In readPromptAnswer the
// 15-byte minimum covers the last read, bytes 11 to 14.
uint32_t be32(const Bytes& m, size_t at)
{
    return (uint32_t(m[at]) << 24) | (uint32_t(m[at + 1]) << 16) | (uint32_t(m[at + 2]) << 8) | m[at + 3];
}

// The part shared by 0x70 and 0xC0; the second adds its hue and render mode behind it. The signed
// heights go as two's complement bytes, so -5 is sent as 0xFB.
MessageWriter effectBody(uint8_t id, const EffectFields& e)
{
    MessageWriter w(id);
    w.u8(e.type).u32(e.source).u32(e.target).u16(e.graphic);
    w.u16(e.sourceX).u16(e.sourceY).u8(static_cast<uint8_t>(e.sourceZ));
    w.u16(e.targetX).u16(e.targetY).u8(static_cast<uint8_t>(e.targetZ));
    w.bytes(e.effectBytes, sizeof e.effectBytes);
    return w;
}

}  // namespace

Bytes speech(uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font, const std::string& name,
             const std::string& text)
{
    MessageWriter w = speechHeader(0x1C, speaker, graphic, type, hue, font);
    w.fixedText(name, kNameBytes).zeroTerminated(text);
    return w.finish();
}

Bytes unicodeSpeech(uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                    const std::string& language, const std::string& name, const std::u16string& text, bool terminated)
{
    MessageWriter w = speechHeader(0xAE, speaker, graphic, type, hue, font);
    w.fixedText(language, 4).fixedText(name, kNameBytes);
    unicodeText(w, text, terminated);
    return w.finish();
}

Bytes numberedText(uint32_t speaker, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font, uint32_t number,
                   const std::string& name)
{
    MessageWriter w = speechHeader(0xC1, speaker, graphic, type, hue, font);
    w.u32(number).fixedText(name, kNameBytes);
    return w.finish();
}

namespace {
constexpr uint8_t kLabelType = 6;
constexpr uint16_t kSystemFont = 3;
}  // namespace

// An ordinary 0x1C speech whose speaker is kNobody and whose graphic is 0, so that the line
// belongs to no object in the world.
Bytes systemLine(const std::string& text, uint16_t hue)
{
    return speech(kNobody, 0, kLabelType, hue, kSystemFont, "System", text);
}

Bytes numberedSystemLine(uint32_t number, uint16_t hue)
{
    return numberedText(kNobody, 0, kLabelType, hue, kSystemFont, number, "System");
}

Bytes prompt(uint32_t serial, uint32_t promptId, uint32_t type, const std::string& text)
{
    MessageWriter w(0x9A);
    w.u32(serial).u32(promptId).u32(type).zeroTerminated(text);
    return w.finish();
}

Bytes unicodePrompt(uint32_t serial, uint32_t promptId, uint32_t type, const std::u16string& text)
{
    MessageWriter w(0xC2);
    // The four zero bytes stand where an answer to this prompt carries its language code.
    w.u32(serial).u32(promptId).u32(type).u32(0);
    unicodeText(w, text, true);
    return w.finish();
}

// Checks the size before each group of reads. Once the header has passed, `out` is reset and
// filled as the parse goes on, so after a later false it may hold a part of the answer.
bool readPromptAnswer(const Bytes& m, PromptAnswer& out)
{
    // 15 is the fixed start: the id, two length bytes and three 4-byte numbers (1 + 2 + 12).
    if (m.size() < 15 || (m[0] != 0x9A && m[0] != 0xC2)) return false;
    // The length field counts the whole message, id and itself included: bytes 00 12 demand
    // exactly 18 bytes.
    if (((size_t(m[1]) << 8) | m[2]) != m.size()) return false;
    out = PromptAnswer{};
    out.unicode = m[0] == 0xC2;
    out.serial = be32(m, 3);
    out.promptId = be32(m, 7);
    out.type = be32(m, 11);
    size_t at = 15;
    if (!out.unicode) {
        // Each 8-bit character becomes one UTF-16 unit of the same value. Bytes behind the zero
        // are passed over.
        for (; at < m.size() && m[at] != 0; ++at) out.text.push_back(m[at]);
        return at < m.size();  // the zero ends it
    }
    if (m.size() < at + 4) return false;
    // A code shorter than four characters ends at its first zero, but the field takes up four
    // bytes either way, so `at` moves on by 4 whatever was read.
    for (size_t i = 0; i < 4 && m[at + i]; ++i) out.language.push_back(static_cast<char>(m[at + i]));
    at += 4;
    // The rest must be whole 16-bit units; five bytes left over, for example, would make the loop
    // below read past the end.
    if ((m.size() - at) % 2) return false;
    // Little-endian units without a terminator.
    for (; at < m.size(); at += 2) out.text.push_back(static_cast<char16_t>(m[at] | (m[at + 1] << 8)));
    return true;
}

Bytes graphicEffect(const EffectFields& e) { return effectBody(0x70, e).finish(); }

Bytes huedEffect(const EffectFields& e, uint32_t hue, uint32_t renderMode)
{
    MessageWriter w = effectBody(0xC0, e);
    w.u32(hue).u32(renderMode);
    return w.finish();
}

Bytes draggedItemEffect(uint16_t graphic, uint8_t increment, uint32_t source, uint16_t sourceX, uint16_t sourceY,
                        int8_t sourceZ, uint32_t target, uint16_t targetX, uint16_t targetY, int8_t targetZ)
{
    MessageWriter w(0x23);
    w.u16(graphic).u8(increment).u16(0).u16(0).u32(source).u16(sourceX).u16(sourceY).u8(static_cast<uint8_t>(sourceZ));
    w.u32(target).u16(targetX).u16(targetY).u8(static_cast<uint8_t>(targetZ));
    return w.finish();
}

Bytes mobileAnimation(uint32_t serial, uint16_t action, uint16_t frames, uint16_t repeats, uint8_t backward,
                      uint8_t repeat, uint8_t delay)
{
    return MessageWriter(0x6E).u32(serial).u16(action).u16(frames).u16(repeats).u8(backward).u8(repeat).u8(delay).finish();
}

Bytes sound(uint8_t mode, uint16_t id, uint16_t x, uint16_t y, uint16_t z)
{
    return MessageWriter(0x54).u8(mode).u16(id).u16(0).u16(x).u16(y).u16(z).finish();
}

Bytes music(uint16_t song) { return MessageWriter(0x6D).u16(song).finish(); }
Bytes personalLight(uint32_t serial, uint8_t level) { return MessageWriter(0x4E).u32(serial).u8(level).finish(); }
Bytes overallLight(uint8_t level) { return MessageWriter(0x4F).u8(level).finish(); }

Bytes weather(uint8_t kind, uint8_t count, uint8_t temperature)
{
    return MessageWriter(0x65).u8(kind).u8(count).u8(temperature).finish();
}

Bytes timeOfDay(uint8_t hour, uint8_t minute, uint8_t second)
{
    return MessageWriter(0x5B).u8(hour).u8(minute).u8(second).finish();
}

Bytes sequence(uint8_t repeatCount) { return MessageWriter(0x7B).u8(repeatCount).finish(); }

Bytes targetRequest(uint8_t kind, uint32_t id, uint8_t cursorFlag)
{
    MessageWriter w(0x6C);
    w.u8(kind).u32(id).u8(cursorFlag);
    // With the kind, the id and the flag these zeros make 18 bytes behind the message id (1 + 4 +
    // 1 + 12).
    for (int i = 0; i < 12; ++i) w.u8(0);
    return w.finish();
}

Bytes multiPlacement(uint8_t kind, uint32_t id, uint16_t multi, int16_t x, int16_t y, int16_t z)
{
    MessageWriter w(0x99);
    w.u8(kind).u32(id);
    for (int i = 0; i < 12; ++i) w.u8(0);
    // The offsets may be negative and travel as two's complement: -1 goes as 0xFFFF.
    w.u16(multi).u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).u16(static_cast<uint16_t>(z));
    return w.finish();
}

Bytes objectListPlacement(uint8_t kind, uint32_t id, int16_t x, int16_t y, int16_t z, uint16_t count,
                          const std::vector<uint16_t>& values)
{
    MessageWriter w(0xB4);
    w.u8(kind).u32(id).u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).u16(static_cast<uint16_t>(z));
    w.u16(count);
    for (uint16_t v : values) w.u16(v);
    return w.finish();
}

Bytes sign(uint32_t serial, uint16_t art, const std::string& first, const std::string& second, int firstLength)
{
    MessageWriter w(0x8B);
    // "Shop" gives 5, its four letters and the zero. An override of 0 or more changes the length
    // field alone; the text is still written whole, so a test can send a field that disagrees with
    // it.
    uint16_t length = firstLength >= 0 ? static_cast<uint16_t>(firstLength) : static_cast<uint16_t>(first.size() + 1);
    w.u32(serial).u16(art).u16(length).zeroTerminated(first).u16(0).zeroTerminated(second);
    return w.finish();
}

Bytes huePicker(uint32_t serial, uint16_t graphic, uint16_t second)
{
    return MessageWriter(0x95).u32(serial).u16(graphic).u16(second).finish();
}

Bytes webPage(const std::string& address)
{
    MessageWriter w(0xA5);
    // The bytes of the address go as they are, with no terminating zero.
    w.bytes(reinterpret_cast<const uint8_t*>(address.data()), address.size());
    return w.finish();
}

std::vector<Bytes> demoWorldGreeting()
{
    // One line in each encoding, so that both ways of speech reach the client; the second ends in
    // a zero unit by unicodeSpeech's default.
    return {speech(kNobody, 0, 1, 0x0035, 3, "System", kGreetingBroadcast),
            unicodeSpeech(demofill::kGuard, demofill::kHumanBody, 0, 0x0481, 3, "enu", kGreetingSpeaker,
                          kGreetingSpeech)};
}

}  // namespace shard
