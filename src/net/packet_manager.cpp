/*
 * Writes and reads message fields in big-endian order with bounds checks. A message starts with
 * beginPacket, which sets the header and clears the overflow mark; every put function then asks
 * reserve for room before it touches the buffer. The get functions go through readAt, which turns
 * a position in the body into an offset in the whole message, and they move the caller's position
 * only on success.
 */
#include "net/packet_manager.h"

#include "base/report.h"
#include "net/packet_lengths.h"

#include <cstring>

void PacketManager::startup() { ZQReport::debug("PacketManager::startup: begin.\n"); }

bool PacketManager::reserve(PacketBuffer& buffer, uint32_t count)
{
    // Overflow sticks until beginPacket. With capacity 10 and cursor 8, a putLong is refused (end
    // 12), and so is a later putByte that would fit; otherwise the message would go on with a
    // field missing.
    if (buffer.m_overflowed) return false;
    // The sum is taken in 64 bits so that a huge count cannot wrap round and pass the check.
    uint64_t end = static_cast<uint64_t>(buffer.m_cursor) + count;
    if (end > buffer.m_capacity || end > kMaxPacketLength) {
        buffer.m_overflowed = true;
        return false;
    }
    return true;
}

void PacketManager::beginPacket(PacketBuffer& buffer, uint8_t id)
{
    buffer.m_overflowed = false;
    buffer.m_cursor = 0;
    uint32_t header = isVariablePacket(id) ? 3u : 1u;
    if (buffer.m_capacity < header) {
        buffer.m_overflowed = true;
        return;
    }
    buffer.m_bytes[0] = id;
    // The two length bytes are only held open here, as zeros; the total is not known yet.
    if (header == 3) buffer.m_bytes[1] = buffer.m_bytes[2] = 0;
    buffer.m_cursor = header;
}

void PacketManager::putByte(PacketBuffer& buffer, uint8_t value)
{
    if (!reserve(buffer, 1)) return;
    buffer.m_bytes[buffer.m_cursor++] = value;
}

void PacketManager::putShort(PacketBuffer& buffer, uint16_t value)
{
    if (!reserve(buffer, 2)) return;
    buffer.m_bytes[buffer.m_cursor++] = static_cast<uint8_t>(value >> 8);
    buffer.m_bytes[buffer.m_cursor++] = static_cast<uint8_t>(value);
}

void PacketManager::putLong(PacketBuffer& buffer, uint32_t value)
{
    if (!reserve(buffer, 4)) return;
    // The high byte goes first: 0x01020304 is written as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) buffer.m_bytes[buffer.m_cursor++] = static_cast<uint8_t>(value >> shift);
}

void PacketManager::putBytes(PacketBuffer& buffer, const void* source, uint32_t count)
{
    if (!reserve(buffer, count)) return;
    // With a count of 0 the source is not touched, so it may be null.
    if (count) std::memcpy(buffer.m_bytes + buffer.m_cursor, source, count);
    buffer.m_cursor += count;
}

void PacketManager::putFixedText(PacketBuffer& buffer, const char* text, uint32_t n)
{
    if (!reserve(buffer, n)) return;
    uint8_t* out = buffer.m_bytes + buffer.m_cursor;
    uint32_t i = 0;
    // A null text gives n zeros. A text of n or more characters fills the field with no
    // terminating zero: for n = 4, "AB" gives 41 42 00 00 and "ABCDE" gives 41 42 43 44.
    if (text)
        for (; i < n && text[i]; ++i) out[i] = static_cast<uint8_t>(text[i]);
    for (; i < n; ++i) out[i] = 0;
    buffer.m_cursor += n;
}

void PacketManager::putZeroTerminated(PacketBuffer& buffer, const char* text, uint32_t length)
{
    if (!reserve(buffer, length + 1)) return;
    if (length) std::memcpy(buffer.m_bytes + buffer.m_cursor, text, length);
    buffer.m_bytes[buffer.m_cursor + length] = 0;
    buffer.m_cursor += length + 1;
}

void PacketManager::setCursor(PacketBuffer& buffer, uint32_t value)
{
    if (value > buffer.m_capacity || value > kMaxPacketLength) {
        buffer.m_overflowed = true;
        return;
    }
    // The cursor is also the message's length, so after stepping back to fill in earlier bytes it
    // must be returned to the end. Moving it does not clear an earlier overflow.
    buffer.m_cursor = value;
}

int PacketManager::bodyOffset(uint8_t id) { return isVariablePacket(id) ? 3 : 1; }

namespace {
// The absolute offset of a body-relative read of count bytes, or -1 when it would pass the end.
long readAt(const PacketView& message, int position, uint32_t count)
{
    if (position < 0 || !message.data) return -1;
    // Position 0 is the first byte after the header. In a variable-length message of 8 bytes,
    // position 3 is offset 6: a short ends at 8 and fits, a long would end at 10 and gives -1.
    uint64_t start = static_cast<uint64_t>(PacketManager::bodyOffset(message)) + static_cast<uint64_t>(position);
    if (start + count > message.length) return -1;
    return static_cast<long>(start);
}
}  // namespace

bool PacketManager::getByte(const PacketView& message, int& position, uint8_t& out)
{
    long at = readAt(message, position, 1);
    if (at < 0) {
        out = 0;
        return false;
    }
    out = message.data[at];
    position += 1;
    return true;
}

bool PacketManager::getShort(const PacketView& message, int& position, uint16_t& out)
{
    long at = readAt(message, position, 2);
    if (at < 0) {
        out = 0;
        return false;
    }
    out = static_cast<uint16_t>((message.data[at] << 8) | message.data[at + 1]);
    position += 2;
    return true;
}

bool PacketManager::getLong(const PacketView& message, int& position, uint32_t& out)
{
    long at = readAt(message, position, 4);
    if (at < 0) {
        out = 0;
        return false;
    }
    const uint8_t* p = message.data + at;
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    out = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
          p[3];
    position += 4;
    return true;
}

bool PacketManager::getBytes(const PacketView& message, int& position, const uint8_t*& result, uint32_t count)
{
    long at = readAt(message, position, count);
    if (at < 0) {
        result = nullptr;
        return false;
    }
    // Points into the message itself without copying, so the result is usable only while those
    // bytes stay in place.
    result = message.data + at;
    position += static_cast<int>(count);
    return true;
}
