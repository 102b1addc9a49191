/*
 * Builds the outgoing gump message by appending to a byte buffer, and takes the reply apart with a
 * cursor that checks bounds on each read. The two directions share only the big-endian byte order.
 * The builder knows its length last, so it reserves that field and fills it in at the end; the
 * parser gives up at the first read that fails.
 */
#include "shard/gump_messages.h"

namespace shard {

namespace {

void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

class Reader {
public:
    // Keeps a reference, so the buffer must outlive the reader.
    explicit Reader(const Bytes& b) : m_b(b) {}
    bool take(size_t n, uint32_t& out)
    {
        // A read that does not fit leaves both the cursor and `out` as they were.
        if (m_at + n > m_b.size()) return false;
        out = 0;
        for (size_t i = 0; i < n; ++i) out = (out << 8) | m_b[m_at++];
        return true;
    }
    size_t at() const { return m_at; }

private:
    const Bytes& m_b;
    size_t m_at = 0;
};

}  // namespace

Bytes genericGumpMessage(uint32_t serial, uint32_t gumpId, int32_t x, int32_t y, const std::string& layout,
                         const std::vector<std::u16string>& lines)
{
    Bytes b = {0xB0, 0, 0};
    put32(b, serial);
    put32(b, gumpId);
    put32(b, static_cast<uint32_t>(x));
    put32(b, static_cast<uint32_t>(y));
    put16(b, static_cast<uint32_t>(layout.size() + 1));
    b.insert(b.end(), layout.begin(), layout.end());
    b.push_back(0);
    put16(b, static_cast<uint32_t>(lines.size()));
    for (const std::u16string& line : lines) {
        put16(b, static_cast<uint32_t>(line.size()));
        for (char16_t u : line) put16(b, u);
    }
    // With an empty layout and no lines the buffer holds 24 bytes, so these become 0x00 and 0x18.
    b[1] = static_cast<uint8_t>(b.size() >> 8);
    b[2] = static_cast<uint8_t>(b.size());
    return b;
}

bool parseGenericGumpReply(const Bytes& message, GenericGumpReply& out)
{
    out = GenericGumpReply{};
    Reader r(message);
    uint32_t id = 0, length = 0, count = 0;
    if (!r.take(1, id) || id != 0xB1 || !r.take(2, length) || length != message.size()) return false;
    if (!r.take(4, out.serial) || !r.take(4, out.gumpId) || !r.take(4, out.button) || !r.take(4, count)) return false;
    // A count too large ends at the first switch that cannot be read; those before it stay in
    // `out`.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t s = 0;
        if (!r.take(4, s)) return false;
        out.switches.push_back(s);
    }
    if (!r.take(4, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = 0, units = 0;
        if (!r.take(2, entry) || !r.take(2, units)) return false;
        std::u16string text;
        for (uint32_t k = 0; k < units; ++k) {
            uint32_t u = 0;
            if (!r.take(2, u)) return false;
            text.push_back(static_cast<char16_t>(u));
        }
        out.entries.emplace_back(static_cast<uint16_t>(entry), std::move(text));
    }
    // Bytes left over after the last entry also fail the reply.
    return r.at() == message.size();
}

}  // namespace shard
