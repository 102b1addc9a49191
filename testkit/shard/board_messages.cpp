/*
 * Builds the shard's bulletin-board messages and takes the client's apart. The writers put the
 * sub-command first and then the fields in wire order on a MessageWriter. The reader moves one
 * shared offset through small lambdas that check the bounds before each read, and accepts a
 * message only when the offset ends exactly at its last byte.
 */
#include "shard/board_messages.h"

#include "shard/world_messages.h"

namespace shard {

namespace {

MessageWriter& counted(MessageWriter& w, const std::string& text)
{
    // The cut at 254 keeps the length with its zero within one byte: "abc" goes out as 4, the
    // three letters and 0, an empty text as 1 and 0.
    const std::string t = text.substr(0, 254);
    return w.u8(static_cast<uint8_t>(t.size() + 1)).zeroTerminated(t);
}

}  // namespace

Bytes boardOpen(uint32_t board, const std::string& name)
{
    return MessageWriter(0x71).u8(0).u32(board).zeroTerminated(name).finish();
}

Bytes boardSummary(uint32_t board, uint32_t message, uint32_t parent, const std::string& poster,
                   const std::string& subject, const std::string& time)
{
    MessageWriter w(0x71);
    w.u8(1).u32(board).u32(message).u32(parent);
    counted(w, poster);
    counted(w, subject);
    counted(w, time);
    return w.finish();
}

Bytes boardBody(const BoardBody& b)
{
    MessageWriter w(0x71);
    w.u8(2).u32(b.board).u32(b.message);
    counted(w, b.poster);
    counted(w, b.subject);
    counted(w, b.time);
    // The count is a single byte but the loop writes every entry, so callers must keep worn, and
    // likewise lines, to 255 at most.
    w.u16(b.body).u16(b.hue).u8(static_cast<uint8_t>(b.worn.size()));
    for (const auto& [graphic, hue] : b.worn) w.u16(graphic).u16(hue);
    w.u8(static_cast<uint8_t>(b.lines.size()));
    for (const std::string& line : b.lines) counted(w, line);
    return w.finish();
}

bool readBoardMessage(const Bytes& m, ReadBoardMessage& out)
{
    // Id, the length, the sub-command.
    if (m.size() < 4 || m[0] != 0x71) return false;
    size_t at = 3;
    auto u8 = [&](uint8_t& v) {
        if (at >= m.size()) return false;
        v = m[at++];
        return true;
    };
    auto u32 = [&](uint32_t& v) {
        if (at + 4 > m.size()) return false;
        v = static_cast<uint32_t>(m[at]) << 24 | static_cast<uint32_t>(m[at + 1]) << 16 |
            static_cast<uint32_t>(m[at + 2]) << 8 | m[at + 3];
        at += 4;
        return true;
    };
    auto countedText = [&](std::string& s) {
        uint8_t n = 0;
        if (!u8(n) || at + n > m.size()) return false;
        s.clear();
        for (size_t i = 0; i < n && m[at + i] != 0; ++i) s.push_back(static_cast<char>(m[at + i]));
        // The offset moves by the full count even when a zero ended the text sooner, so the next
        // field is found by the count alone.
        at += n;
        return true;
    };
    // Clears lines left from an earlier read; after a false return, out may hold the fields read
    // so far.
    out = ReadBoardMessage{};
    if (!u8(out.sub) || !u32(out.board) || !u32(out.message)) return false;
    // Without subject and lines the message ends here, at 3 + 1 + 4 + 4 = 12 bytes.
    if (out.sub != 5) return out.sub >= 3 && out.sub <= 6 && at == m.size();
    uint8_t count = 0;
    if (!countedText(out.subject) || !u8(count)) return false;
    for (int i = 0; i < count; ++i) {
        std::string line;
        if (!countedText(line)) return false;
        out.lines.push_back(line);
    }
    return at == m.size();
}

}  // namespace shard
