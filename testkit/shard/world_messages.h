// The test shard's writers of the server's world messages: world items and their deletion, items in
// containers and container contents, worn items, mobiles moving and coming into view with their
// equipment, corpse equipment, the pick-up answers, attributes and status, combat and death, the
// follow, group and name notices, the data updates and the feature flag. Each writes the message
// as the protocol lays it out (big-endian fields, a length after the id of variable-length ones),
// independently of the client's readers.
#pragma once

#include "shard/shard_protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shard {

// A message being written: the id, then big-endian fields; a variable-length message's length
// field is filled in by finish().
class MessageWriter {
public:
    explicit MessageWriter(uint8_t id);
    MessageWriter& u8(uint8_t v);
    MessageWriter& u16(uint16_t v);
    MessageWriter& u32(uint32_t v);
    MessageWriter& bytes(const uint8_t* data, size_t n);
    // n bytes of text, cut to n and padded with zeros.
    MessageWriter& fixedText(const std::string& text, size_t n);
    // The text and its terminating zero.
    MessageWriter& zeroTerminated(const std::string& text);
    Bytes finish() const;

private:
    Bytes m_bytes;
    bool m_variable;
};

// 0x1A: every optional field is written only when given (its flag bit is set then).
struct WorldItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t x = 0, y = 0;
    int8_t z = 0;
    std::optional<uint8_t> increment;
    std::optional<uint16_t> amount;
    std::optional<uint8_t> direction;
    std::optional<uint16_t> hue;
    std::optional<uint8_t> flags;
};
Bytes worldItem(const WorldItem& item);
Bytes deleteObject(uint32_t serial);  // 0x1D

// 0x25 and the entries of 0x3C.
struct ContainedItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t increment = 0;
    uint16_t amount = 1;
    uint16_t x = 0, y = 0;
    uint32_t container = 0;
    uint16_t hue = 0;
};
Bytes containerItem(const ContainedItem& item);
Bytes containerContents(const std::vector<ContainedItem>& items);

Bytes equipItem(uint32_t item, uint16_t graphic, uint8_t increment, uint8_t layer, uint32_t mobile, uint16_t hue);  // 0x2E

// 0x77 and the first part of 0x78.
struct MobileState {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0, y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t flags = 0;
    uint8_t notoriety = 1;
};
struct WornItem {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    std::optional<uint16_t> hue;  // written (with bit 15 of the graphic) only when given
};
Bytes mobileMoved(const MobileState& m);
// 0x20, the player's full update: body, hue, status flags, place (area 0), facing (notoriety unused).
Bytes playerUpdate(const MobileState& m);
// With terminated false the closing zero serial is left out.
Bytes mobileIncoming(const MobileState& m, const std::vector<WornItem>& worn, bool terminated = true);

// 0x89: entries {layer, item serial}; with terminated, a layer of 0 closes the list.
Bytes corpseEquipment(uint32_t corpse, const std::vector<std::pair<uint8_t, uint32_t>>& entries, bool terminated = true);

Bytes openContainer(uint32_t serial, uint16_t gump);                           // 0x24
Bytes openPaperdoll(uint32_t serial, const std::string& name, uint8_t warMode);  // 0x88: the name in 60 bytes

// 0x6F: a secure trade opened with the partner and the two trade containers (the player's offer,
// then the partner's), closed, or its two accept states updated.
Bytes tradeOpen(uint32_t partner, uint32_t ownContainer, uint32_t partnerContainer, const std::string& name);
Bytes tradeClose(uint32_t container);
Bytes tradeUpdate(uint32_t container, uint32_t ownAccepted, uint32_t partnerAccepted);

Bytes pickUpRefused(uint8_t reason);  // 0x27
Bytes pickUpFinished();               // 0x28
Bytes pickUpFinishedShort();          // 0x29

Bytes mobileAttributes(uint32_t serial, uint16_t maxHits, uint16_t hits, uint16_t maxMana, uint16_t mana,
                       uint16_t maxStamina, uint16_t stamina);  // 0x2D
// 0xA1 hits, 0xA2 mana, 0xA3 stamina.
Bytes attributePair(uint8_t id, uint32_t serial, uint16_t maximum, uint16_t current);

// 0x11: the basic part always; the extended part when `extended` is set.
struct MobileStatus {
    uint32_t serial = 0;
    std::string name;
    uint16_t hits = 0, maxHits = 0;
    uint8_t renameAllowed = 0;
    bool extended = false;
    uint8_t sex = 0;
    uint16_t strength = 0, dexterity = 0, intelligence = 0;
    uint16_t stamina = 0, maxStamina = 0, mana = 0, maxMana = 0;
    uint32_t gold = 0;
    uint16_t armor = 0, weight = 0;
};
Bytes mobileStatus(const MobileStatus& s);

Bytes deathScreen(uint8_t action);                                      // 0x2C
Bytes fightNotice(uint32_t attacker, uint32_t opponent);                // 0x2F
Bytes attackTarget(uint32_t serial);                                    // 0x30
Bytes attackEnded();                                                    // 0x31
Bytes warMode(uint8_t war, uint8_t a, uint8_t b, uint8_t c);            // 0x72
Bytes combatTarget(uint32_t serial);                                    // 0xAA (0: none)
Bytes questPointer(uint8_t active, uint16_t x, uint16_t y);             // 0xBA (active 0 hides it)
Bytes deathAnimation(uint32_t mobile, uint32_t corpse, uint32_t value);  // 0xAF

Bytes followNotice(uint32_t follower, uint32_t followed);  // 0x15
Bytes groupNotice(uint32_t first, uint32_t second);        // 0x39
Bytes mobileName(uint32_t serial, const std::string& name);  // 0x98

// 0xA6: a tip (kind 0) or notice (1) with its number, or (another kind) a text the client shows
// without keeping a number; carriage returns end its paragraphs.
Bytes tipText(uint8_t kind, uint32_t number, const std::string& text);
constexpr uint8_t kTipKind = 0, kNoticeKind = 1, kPlainTextKind = 2;

Bytes serverFeature(uint16_t bits);  // 0xB9
constexpr uint16_t kChatFeature = 0x0001;  // the feature bit that offers chat
// A data update of the id with the body given (a fixed-length id's body is padded or cut to its
// length).
Bytes dataUpdate(uint8_t id, const Bytes& body);

}  // namespace shard
