/*
 * Writes book, menu and text query messages and reads the client's answers back. The writers chain
 * fields on a MessageWriter and return what finish gives. The readers check the id, and the size
 * as far as they need it, before pulling fields in wire order through a FieldReader, whose ok
 * result enters the return value.
 */
#include "shard/book_messages.h"

#include "shard/world_messages.h"
#include "shard/world_session.h"

namespace shard {

Bytes bookHeader(uint32_t book, bool allPages, bool writable, uint16_t pages, const std::string& title,
                 const std::string& author)
{
    // The fields have fixed widths, so no length is sent: 1 + 4 + 1 + 1 + 2 + 60 + 30 = 99 bytes.
    return MessageWriter(0x93)
        .u32(book)
        .u8(allPages ? 1 : 0)
        .u8(writable ? 1 : 0)
        .u16(pages)
        .fixedText(title, 60)
        .fixedText(author, 30)
        .finish();
}

Bytes bookPages(uint32_t book, const std::vector<BookPage>& pages)
{
    MessageWriter w(0x66);
    w.u32(book).u16(static_cast<uint16_t>(pages.size()));
    for (const BookPage& p : pages) {
        w.u16(p.number).u16(static_cast<uint16_t>(p.lines.size()));
        // Lines carry no length of their own; the zero after each one and the line count before
        // them are what separates the pages.
        for (const std::string& line : p.lines) w.zeroTerminated(line);
    }
    return w.finish();
}

Bytes itemMenu(uint32_t serial, uint16_t menuId, const std::string& question, const std::vector<MenuEntry>& entries)
{
    MessageWriter w(0x7C);
    // The question and the entry texts go out with a length byte and no zero. Callers must keep
    // each text, and the number of entries, to 255 at most, or the byte no longer matches what
    // follows.
    w.u32(serial).u16(menuId).u8(static_cast<uint8_t>(question.size()));
    w.bytes(reinterpret_cast<const uint8_t*>(question.data()), question.size());
    w.u8(static_cast<uint8_t>(entries.size()));
    for (const MenuEntry& e : entries) {
        w.u16(e.graphic).u16(e.hue).u8(static_cast<uint8_t>(e.text.size()));
        w.bytes(reinterpret_cast<const uint8_t*>(e.text.data()), e.text.size());
    }
    return w.finish();
}

Bytes textQuery(const TextQuery& q)
{
    MessageWriter w(0xAB);
    // Both text lengths include the zero, so a caption "Name" is announced as 5.
    w.u32(q.serial).u16(q.id).u16(static_cast<uint16_t>(q.caption.size() + 1)).zeroTerminated(q.caption);
    w.u8(q.cancel ? 1 : 0).u8(q.style).u32(q.maximum);
    w.u16(static_cast<uint16_t>(q.description.size() + 1)).zeroTerminated(q.description);
    return w.finish();
}

bool readPickerChoice(const Bytes& m, PickerChoice& out)
{
    // The size is 1 + 4 + 2 + 2 + 2 + 2 = 13.
    if (m.size() != 13 || m[0] != 0x7D) return false;
    FieldReader r(m, 1);
    out.serial = r.u32();
    out.menuId = r.u16();
    out.index = r.u16();
    out.graphic = r.u16();
    out.hue = r.u16();
    return r.ok();
}

bool readQueryAnswer(const Bytes& m, QueryAnswer& out)
{
    // The big-endian length in bytes 1 and 2 must equal the real size; the shortest valid answer,
    // with an empty text, has 13 bytes.
    if (m.size() < 3 || m[0] != 0xAC || (static_cast<size_t>(m[1]) << 8 | m[2]) != m.size()) return false;
    FieldReader r(m, 3);
    out = QueryAnswer{};
    out.serial = r.u32();
    out.id = r.u16();
    out.type = r.u8();
    out.length = r.u16();
    // The length counts the zero, so 0 cannot be right, and the text must fill the rest of the
    // message exactly.
    if (!r.ok() || out.length == 0 || r.remaining() != out.length) return false;
    out.text = r.text();
    // A zero before the end makes the text too short for its length: "ok" needs a length of 3.
    return r.ok() && out.text.size() + 1 == out.length;
}

bool readBookPages(const Bytes& m, ReadBookPages& out)
{
    if (m.size() < 3 || m[0] != 0x66) return false;
    FieldReader r(m, 3);
    out = ReadBookPages{};
    out.book = r.u32();
    const uint16_t count = r.u16();
    // Checking ok here ends the loop after a failed read, whatever count the message claims.
    for (uint16_t i = 0; i < count && r.ok(); ++i) {
        ReadBookPages::Page p;
        p.number = r.u16();
        p.lineCount = r.u16();
        if (p.lineCount != 0xFFFF)
            for (uint16_t k = 0; k < p.lineCount && r.remaining() > 0; ++k) p.lines.push_back(r.text());
        out.pages.push_back(std::move(p));
    }
    return r.ok();
}

}  // namespace shard
