/*
 * The public functions each build one log-in message by appending its fields in wire order to a
 * MessageWriter and returning the finished bytes; nothing is kept between calls. The character
 * lists share the helpers for slots and start cities, so a change to a helper alters each list
 * that uses it.
 */
#include "shard/login_messages.h"

namespace shard {

namespace {

constexpr size_t kCharacterSlots = 5;

// Writes five slots however many characters there are, so that what follows keeps its place: two
// characters are followed by three blank slots, and a sixth is left out.
void slots(MessageWriter& w, const std::vector<CharacterSlot>& characters)
{
    for (size_t i = 0; i < kCharacterSlots; ++i) {
        CharacterSlot s = i < characters.size() ? characters[i] : CharacterSlot{};
        w.fixedText(s.name, 30).fixedText(s.password, 30);
    }
}

// Counts the named slots among the first five, not the vector's length: the names "A", "" and "C"
// give 2.
uint8_t countOf(const std::vector<CharacterSlot>& characters)
{
    uint8_t n = 0;
    for (size_t i = 0; i < characters.size() && i < kCharacterSlots; ++i)
        if (!characters[i].name.empty()) ++n;
    return n;
}

void cities(MessageWriter& w, const std::vector<StartCityEntry>& list)
{
    w.u8(static_cast<uint8_t>(list.size()));
    for (const StartCityEntry& c : list) w.u8(c.value).fixedText(c.city, 31).fixedText(c.area, 31);
}

// The refusals 0x82, 0x85 and 0x53 differ only in id and code.
Bytes oneByte(uint8_t id, uint8_t value) { return MessageWriter(id).u8(value).finish(); }

}  // namespace

Bytes loginDenied(uint8_t reason) { return oneByte(0x82, reason); }

Bytes gameServerList(uint8_t nextLoginKey, const std::vector<ShardListEntry>& entries)
{
    MessageWriter w(0xA8);
    w.u8(nextLoginKey).u16(static_cast<uint16_t>(entries.size()));
    // The signed time zone goes out as its two's complement byte, so -5 becomes 251.
    for (const ShardListEntry& e : entries)
        w.u16(e.index).fixedText(e.name, 32).u8(e.load).u8(static_cast<uint8_t>(e.timeZone)).u32(e.address);
    return w.finish();
}

Bytes firstCharacterList(uint8_t nextLoginKey, const std::vector<CharacterSlot>& characters,
                         const std::vector<FirstFormServer>& servers, const std::vector<StartCityEntry>& list)
{
    MessageWriter w(0x81);
    w.u8(countOf(characters)).u8(nextLoginKey);
    slots(w, characters);
    w.u8(static_cast<uint8_t>(servers.size()));
    for (const FirstFormServer& s : servers) w.u8(s.index).fixedText(s.name, 16);
    cities(w, list);
    return w.finish();
}

Bytes characterList(const std::vector<CharacterSlot>& characters, const std::vector<StartCityEntry>& list)
{
    MessageWriter w(0xA9);
    w.u8(countOf(characters));
    slots(w, characters);
    cities(w, list);
    return w.finish();
}

// Unlike the other two lists, this one carries no start cities.
Bytes characterListAfterDelete(const std::vector<CharacterSlot>& characters)
{
    MessageWriter w(0x86);
    w.u8(countOf(characters));
    slots(w, characters);
    return w.finish();
}

Bytes deleteRefused(uint8_t reason) { return oneByte(0x85, reason); }

// The login road passes three zeros for a full shard; otherwise `key` is the value its game server
// scenario expects as the client's seed.
Bytes gameServerAddress(uint32_t address, uint16_t port, uint32_t key)
{
    return MessageWriter(0x8C).u32(address).u16(port).u32(key).finish();
}

Bytes loginError(uint8_t code) { return oneByte(0x53, code); }

Bytes characterConfirmed(const CharacterConfirm& c)
{
    MessageWriter w(0x1B);
    // The height is signed: -5 is sent as 0xFFFB.
    w.u32(c.serial).u32(0).u16(c.body).u16(c.x).u16(c.y).u16(static_cast<uint16_t>(c.z)).u8(c.direction).u8(c.area);
    w.u32(0).u16(c.areaX).u16(c.areaY).u16(c.areaWidth).u16(c.areaHeight);
    for (int i = 0; i < 6; ++i) w.u8(0);
    return w.finish();
}

Bytes loginComplete() { return MessageWriter(0x55).finish(); }

Bytes areaChange(uint8_t area, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    return MessageWriter(0x76).u16(0).u16(0).u16(0).u8(area).u16(x).u16(y).u16(width).u16(height).finish();
}

Bytes versionQuery() { return MessageWriter(0xBD).finish(); }

Bytes versionCheck(uint32_t value) { return MessageWriter(0xBE).u32(value).finish(); }

Bytes helpMail(const std::string& address, const std::string& name, const std::string& subject,
               const std::string& text)
{
    MessageWriter w(0xBF);
    // The 3 picks the help mail among the 0xBF messages, as 1 picks the walk keys; the text, the
    // one part without a fixed width, comes last.
    w.u16(3).fixedText(address, 32).fixedText(name, 32).fixedText(subject, 32).zeroTerminated(text);
    return w.finish();
}

}  // namespace shard
