// MessageReader: the fields of a received message's body read in order, each bounded by the
// message's length; a read past the end yields 0 and marks the reader failed, so a handler reads
// what it needs and then checks ok() once before it acts.
#pragma once

#include "net/packet_manager.h"

#include <cstdint>
#include <string>

class MessageReader {
public:
    explicit MessageReader(const PacketView& message) : m_message(message) {}

    uint8_t u8()
    {
        uint8_t v = 0;
        if (!PacketManager::getByte(m_message, m_position, v)) m_ok = false;
        return v;
    }
    int8_t s8() { return static_cast<int8_t>(u8()); }
    uint16_t u16()
    {
        uint16_t v = 0;
        if (!PacketManager::getShort(m_message, m_position, v)) m_ok = false;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        if (!PacketManager::getLong(m_message, m_position, v)) m_ok = false;
        return v;
    }
    // The next count bytes in place, or null (and failed) when fewer remain.
    const uint8_t* bytes(uint32_t count)
    {
        const uint8_t* p = nullptr;
        if (!PacketManager::getBytes(m_message, m_position, p, count)) m_ok = false;
        return p;
    }

    // The next count bytes as 8-bit text up to their first zero (at most maxChars of it); empty and
    // failed when fewer than count remain.
    std::string text(uint32_t count, size_t maxChars = SIZE_MAX)
    {
        const uint8_t* p = bytes(count);
        std::string s;
        for (uint32_t i = 0; p && i < count && s.size() < maxChars && p[i] != 0; ++i) s.push_back(static_cast<char>(p[i]));
        return s;
    }
    // The rest of the body as 8-bit text up to its first zero (or the message's end).
    std::string textToEnd() { return text(remaining()); }
    // 8-bit text up to and with its terminating zero (at most maxChars of it kept); empty and failed
    // when the message ends before the zero.
    std::string zeroTerminated(size_t maxChars = SIZE_MAX)
    {
        std::string s;
        for (;;) {
            const uint8_t* p = bytes(1);
            if (!p) return std::string();
            if (*p == 0) return s;
            if (s.size() < maxChars) s.push_back(static_cast<char>(*p));
        }
    }

    // False once any read ran past the message.
    bool ok() const { return m_ok; }
    // The body bytes not read yet.
    uint32_t remaining() const
    {
        const uint64_t used = static_cast<uint64_t>(PacketManager::bodyOffset(m_message)) + static_cast<uint64_t>(m_position);
        return m_message.length > used ? static_cast<uint32_t>(m_message.length - used) : 0;
    }
    uint32_t length() const { return m_message.length; }
    uint8_t id() const { return m_message.id(); }

private:
    const PacketView& m_message;
    int m_position = 0;  // from the start of the body
    bool m_ok = true;
};
