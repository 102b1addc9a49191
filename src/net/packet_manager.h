// PacketManager: the message layer's start-up hook, the field writers of outgoing messages and the
// bounded field readers of received ones; PacketBuffer (a message under construction) and
// PacketView (a received message with its length).
#pragma once

#include <cstddef>
#include <cstdint>

// A message under construction, in a buffer that its builder's caller owns. The write cursor is
// kept here (not in the message's bytes), so one message cannot disturb another's; a write that
// would pass the buffer's capacity is refused and marks the message overflowed, and such a message
// is never sent.
class PacketBuffer {
public:
    PacketBuffer(uint8_t* storage, uint32_t capacity) : m_bytes(storage), m_capacity(capacity) {}
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    uint8_t* bytes() { return m_bytes; }
    const uint8_t* bytes() const { return m_bytes; }
    uint32_t capacity() const { return m_capacity; }
    uint8_t id() const { return m_bytes[0]; }
    // The message's length so far (the write cursor).
    uint32_t length() const { return m_cursor; }
    bool overflowed() const { return m_overflowed; }

    // Bytes still free before the capacity.
    uint32_t room() const { return m_capacity > m_cursor ? m_capacity - m_cursor : 0; }

private:
    friend class PacketManager;
    uint8_t* m_bytes;
    uint32_t m_capacity;
    uint32_t m_cursor = 0;
    bool m_overflowed = false;
};

// A PacketBuffer with its own storage, for builders' callers (usually on the stack).
template <uint32_t N>
class PacketStorage : public PacketBuffer {
public:
    PacketStorage() : PacketBuffer(m_storage, N) {}

private:
    uint8_t m_storage[N] = {};
};

// The largest message the wire can carry (a 16-bit total length).
constexpr uint32_t kMaxPacketLength = 0xFFFF;

// A complete received message: byte 0 is the id; length is its total length (for a variable-length
// message the value of its bytes 1-2, parsed once by the framing).
struct PacketView {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint8_t id() const { return length ? data[0] : 0; }
};

class PacketManager {
public:
    static void startup();

    // Writers. Each advances the write cursor by the bytes written; a write that does not fit the
    // buffer writes nothing and marks it overflowed.
    static void beginPacket(PacketBuffer& buffer, uint8_t id);
    static void putByte(PacketBuffer& buffer, uint8_t value);
    static void putShort(PacketBuffer& buffer, uint16_t value);
    static void putLong(PacketBuffer& buffer, uint32_t value);
    static void putBytes(PacketBuffer& buffer, const void* source, uint32_t count);
    // n bytes of an 8-bit text, cut to n and padded with zeros.
    static void putFixedText(PacketBuffer& buffer, const char* text, uint32_t n);
    // An 8-bit text with its terminating zero.
    static void putZeroTerminated(PacketBuffer& buffer, const char* text, uint32_t length);
    static uint32_t getCursor(const PacketBuffer& buffer) { return buffer.m_cursor; }
    // Moves the cursor; a position past the capacity marks the message overflowed.
    static void setCursor(PacketBuffer& buffer, uint32_t value);

    // Readers at a body-relative position, advanced by the bytes read. A read that would pass the
    // message's end reads nothing, sets out to 0 (or null) and returns false.
    static bool getByte(const PacketView& message, int& position, uint8_t& out);
    static bool getShort(const PacketView& message, int& position, uint16_t& out);
    static bool getLong(const PacketView& message, int& position, uint32_t& out);
    static bool getBytes(const PacketView& message, int& position, const uint8_t*& result, uint32_t count);
    // 3 for a variable-length id, else 1.
    static int bodyOffset(uint8_t id);
    static int bodyOffset(const PacketView& message) { return bodyOffset(message.id()); }

private:
    static bool reserve(PacketBuffer& buffer, uint32_t count);
};
