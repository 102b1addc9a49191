/*
 * Builds server messages as byte vectors. A MessageWriter starts with the message id, its field
 * calls append big-endian values in the order they are made, and finish() returns the bytes with
 * the length filled in where the id needs one. The free functions each fix the field order of a
 * message, so the order of their calls is the wire layout. Layouts used by two messages sit in
 * shared helpers, and nothing is kept between calls.
 */
#include "shard/world_messages.h"

namespace shard {

MessageWriter::MessageWriter(uint8_t id) : m_variable(messageLength(id) == kVariable)
{
    m_bytes.push_back(id);
    // Holds the place of the 16-bit length right after the id, so that fields can be appended
    // before the total is known; finish() writes over these two bytes.
    if (m_variable) m_bytes.insert(m_bytes.end(), {0, 0});
}

MessageWriter& MessageWriter::u8(uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

MessageWriter& MessageWriter::u16(uint16_t v)
{
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    m_bytes.push_back(static_cast<uint8_t>(v));
    return *this;
}

MessageWriter& MessageWriter::u32(uint32_t v)
{
    // The shift is signed so that the loop can end: after the lowest byte it becomes -8.
    for (int shift = 24; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
}

MessageWriter& MessageWriter::bytes(const uint8_t* data, size_t n)
{
    m_bytes.insert(m_bytes.end(), data, data + n);
    return *this;
}

MessageWriter& MessageWriter::fixedText(const std::string& text, size_t n)
{
    // Text of n bytes or more fills the field with no zero after it; shorter text is padded, so
    // "Al" in 30 bytes is followed by 28 zeros.
    for (size_t i = 0; i < n; ++i) m_bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
}

MessageWriter& MessageWriter::zeroTerminated(const std::string& text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
    return *this;
}

Bytes MessageWriter::finish() const
{
    // Works on a copy, so the writer stays as it was. The length counts the id and the length
    // field too: 4 bytes of fields make 7, written 0x00 0x07. It has 16 bits, so a variable-length
    // message must stay within 65535 bytes.
    Bytes out = m_bytes;
    if (m_variable) {
        out[1] = static_cast<uint8_t>(out.size() >> 8);
        out[2] = static_cast<uint8_t>(out.size());
    }
    return out;
}

Bytes worldItem(const WorldItem& item)
{
    // Spare high bits of the serial, graphic, x and y announce the optional fields, so x must stay
    // below 0x8000 and y below 0x4000. With y 100, a hue alone gives 0x8064, a hue and flags
    // 0xC064. Presence decides, not value: a hue of 0 that is given still sets its bit and is
    // written.
    MessageWriter w(0x1A);
    w.u32(item.serial | (item.amount ? 0x80000000u : 0));
    w.u16(static_cast<uint16_t>(item.graphic | (item.increment ? 0x8000 : 0)));
    if (item.increment) w.u8(*item.increment);
    if (item.amount) w.u16(*item.amount);
    w.u16(static_cast<uint16_t>(item.x | (item.direction ? 0x8000 : 0)));
    w.u16(static_cast<uint16_t>(item.y | (item.hue ? 0x8000 : 0) | (item.flags ? 0x4000 : 0)));
    if (item.direction) w.u8(*item.direction);
    w.u8(static_cast<uint8_t>(item.z));
    if (item.hue) w.u16(*item.hue);
    if (item.flags) w.u8(*item.flags);
    return w.finish();
}

// The chained calls return a reference to the temporary writer; finish() hands out its own copy
// before that writer is gone.
Bytes deleteObject(uint32_t serial) { return MessageWriter(0x1D).u32(serial).finish(); }

Bytes openContainer(uint32_t serial, uint16_t gump) { return MessageWriter(0x24).u32(serial).u16(gump).finish(); }

Bytes tradeOpen(uint32_t partner, uint32_t ownContainer, uint32_t partnerContainer, const std::string& name)
{
    return MessageWriter(0x6F)
        .u8(0)
        .u32(partner)
        .u32(ownContainer)
        .u32(partnerContainer)
        .u8(name.empty() ? 0 : 1)
        .zeroTerminated(name)
        .finish();
}

Bytes tradeClose(uint32_t container) { return MessageWriter(0x6F).u8(1).u32(container).u32(0).u32(0).finish(); }

Bytes tradeUpdate(uint32_t container, uint32_t ownAccepted, uint32_t partnerAccepted)
{
    return MessageWriter(0x6F).u8(2).u32(container).u32(ownAccepted).u32(partnerAccepted).finish();
}

Bytes openPaperdoll(uint32_t serial, const std::string& name, uint8_t warMode)
{
    return MessageWriter(0x88).u32(serial).fixedText(name, 60).u8(warMode).finish();
}

namespace {
// Shared by 0x25 and each entry of 0x3C, so a change here alters both.
void containedBody(MessageWriter& w, const ContainedItem& i)
{
    w.u32(i.serial).u16(i.graphic).u8(i.increment).u16(i.amount).u16(i.x).u16(i.y).u32(i.container).u16(i.hue);
}

void mobileBody(MessageWriter& w, const MobileState& m)
{
    w.u32(m.serial).u16(m.body).u16(m.x).u16(m.y).u8(static_cast<uint8_t>(m.z)).u8(m.direction).u16(m.hue);
    w.u8(m.flags).u8(m.notoriety);
}
}  // namespace

Bytes containerItem(const ContainedItem& item)
{
    MessageWriter w(0x25);
    containedBody(w, item);
    return w.finish();
}

Bytes containerContents(const std::vector<ContainedItem>& items)
{
    MessageWriter w(0x3C);
    // The count goes ahead of the entries and must match the number written after it.
    w.u16(static_cast<uint16_t>(items.size()));
    for (const ContainedItem& i : items) containedBody(w, i);
    return w.finish();
}

Bytes equipItem(uint32_t item, uint16_t graphic, uint8_t increment, uint8_t layer, uint32_t mobile, uint16_t hue)
{
    return MessageWriter(0x2E).u32(item).u16(graphic).u8(increment).u8(layer).u32(mobile).u16(hue).finish();
}

Bytes mobileMoved(const MobileState& m)
{
    MessageWriter w(0x77);
    mobileBody(w, m);
    return w.finish();
}

Bytes playerUpdate(const MobileState& m)
{
    MessageWriter w(0x20);
    // The same values as in mobileBody but in another order, with the hue and flags before the
    // place, so that helper cannot serve here.
    w.u32(m.serial).u16(m.body).u8(0).u16(m.hue).u8(m.flags).u16(m.x).u16(m.y).u16(0).u8(m.direction);
    w.u8(static_cast<uint8_t>(m.z));
    return w.finish();
}

Bytes mobileIncoming(const MobileState& m, const std::vector<WornItem>& worn, bool terminated)
{
    MessageWriter w(0x78);
    mobileBody(w, m);
    for (const WornItem& i : worn) {
        // Bit 15 of the graphic says that a hue follows: graphic 0x0F5E with a hue goes out as
        // 0x8F5E.
        w.u32(i.serial).u16(static_cast<uint16_t>(i.graphic | (i.hue ? 0x8000 : 0))).u8(i.layer);
        if (i.hue) w.u16(*i.hue);
    }
    // A zero serial marks the end of the list, so no worn item may have serial 0.
    if (terminated) w.u32(0);
    return w.finish();
}

Bytes corpseEquipment(uint32_t corpse, const std::vector<std::pair<uint8_t, uint32_t>>& entries, bool terminated)
{
    MessageWriter w(0x89);
    w.u32(corpse);
    for (const auto& e : entries) w.u8(e.first).u32(e.second);
    if (terminated) w.u8(0);
    return w.finish();
}

Bytes pickUpRefused(uint8_t reason) { return MessageWriter(0x27).u8(reason).finish(); }
Bytes pickUpFinished() { return MessageWriter(0x28).u16(0).u16(0).finish(); }
Bytes pickUpFinishedShort() { return MessageWriter(0x29).finish(); }

Bytes mobileAttributes(uint32_t serial, uint16_t maxHits, uint16_t hits, uint16_t maxMana, uint16_t mana,
                       uint16_t maxStamina, uint16_t stamina)
{
    // Each maximum comes before its current value here, the reverse of the order in mobileStatus.
    return MessageWriter(0x2D).u32(serial).u16(maxHits).u16(hits).u16(maxMana).u16(mana).u16(maxStamina).u16(stamina)
        .finish();
}

Bytes attributePair(uint8_t id, uint32_t serial, uint16_t maximum, uint16_t current)
{
    return MessageWriter(id).u32(serial).u16(maximum).u16(current).finish();
}

Bytes mobileStatus(const MobileStatus& s)
{
    MessageWriter w(0x11);
    w.u32(s.serial).fixedText(s.name, 30).u16(s.hits).u16(s.maxHits).u8(s.renameAllowed).u8(s.extended ? 1 : 0);
    // The byte just written tells the reader whether these fields follow, so the two must agree.
    if (s.extended) {
        w.u8(s.sex).u16(s.strength).u16(s.dexterity).u16(s.intelligence).u16(s.stamina).u16(s.maxStamina);
        w.u16(s.mana).u16(s.maxMana).u32(s.gold).u16(s.armor).u16(s.weight);
    }
    return w.finish();
}

Bytes deathScreen(uint8_t action) { return MessageWriter(0x2C).u8(action).finish(); }
Bytes fightNotice(uint32_t attacker, uint32_t opponent)
{
    return MessageWriter(0x2F).u8(0).u32(attacker).u32(opponent).finish();
}
Bytes attackTarget(uint32_t serial) { return MessageWriter(0x30).u32(serial).finish(); }
Bytes attackEnded() { return MessageWriter(0x31).finish(); }
Bytes warMode(uint8_t war, uint8_t a, uint8_t b, uint8_t c) { return MessageWriter(0x72).u8(war).u8(a).u8(b).u8(c).finish(); }
Bytes combatTarget(uint32_t serial) { return MessageWriter(0xAA).u32(serial).finish(); }
Bytes questPointer(uint8_t active, uint16_t x, uint16_t y) { return MessageWriter(0xBA).u8(active).u16(x).u16(y).finish(); }
Bytes deathAnimation(uint32_t mobile, uint32_t corpse, uint32_t value)
{
    return MessageWriter(0xAF).u32(mobile).u32(corpse).u32(value).finish();
}

Bytes followNotice(uint32_t follower, uint32_t followed) { return MessageWriter(0x15).u32(follower).u32(followed).finish(); }
Bytes groupNotice(uint32_t first, uint32_t second) { return MessageWriter(0x39).u32(first).u32(second).finish(); }
Bytes mobileName(uint32_t serial, const std::string& name)
{
    return MessageWriter(0x98).u32(serial).zeroTerminated(name).finish();
}

Bytes serverFeature(uint16_t bits) { return MessageWriter(0xB9).u16(bits).finish(); }

Bytes dataUpdate(uint8_t id, const Bytes& body)
{
    MessageWriter w(id);
    const uint16_t length = messageLength(id);
    if (length == kVariable) {
        w.bytes(body.data(), body.size());
        return w.finish();
    }
    // Starts at 1 because the fixed length counts the id already written. For a length of 5 and a
    // body of 2 bytes, two are copied and two zeros follow; a longer body is cut after 4.
    for (size_t i = 1; i < length; ++i) w.u8(i - 1 < body.size() ? body[i - 1] : 0);
    return w.finish();
}

Bytes tipText(uint8_t kind, uint32_t number, const std::string& text)
{
    MessageWriter m(0xA6);
    // The text carries its own byte count and no terminating zero.
    m.u8(kind).u32(number).u16(static_cast<uint16_t>(text.size()));
    m.bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return m.finish();
}

}  // namespace shard
