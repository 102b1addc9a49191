/*
 * Turns the server's generic gump message into elements and turns those elements back into a
 * reply. DecodeGenericGumpMessage splits the message into numbers, layout text and lines;
 * ParseGenericLayout cuts the text into brace-delimited blocks and hands each to one Parser, which
 * appends to a flat vector. The tree exists only as indices in that vector, so it survives the
 * vector growing. Page and group persist in the Parser from block to block, so the order of the
 * blocks decides where an element lands. BuildGenericGumpReply later walks the same tree and
 * reports the state, ids and texts the elements then hold.
 */
#include "gump/server/generic_layout.h"

#include "base/report.h"
#include "gump/text/input_window.h"

#include <algorithm>
#include <cstring>

namespace {

// The longest commands, button and textentry, use a[0] to a[6]. A command that reads a further
// argument needs this raised first.
constexpr int kMaxArgs = 7;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Up to `count` decimal integers separated by white space; the first that is not a number ends the
// reading and it and the rest stay 0. Values are held to the 32-bit range.
void readInts(const char* p, int count, int32_t* out)
{
    for (int i = 0; i < count; ++i) out[i] = 0;
    for (int i = 0; i < count; ++i) {
        while (isSpace(*p)) ++p;
        // A sign with no digit after it ends the reading like any other non-number, so "5 - 7"
        // gives 5 and then zeros.
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        if (*p < '0' || *p > '9') return;
        int64_t v = 0;
        // The value is capped after each digit, so a digit string of any length cannot overflow
        // the 64-bit sum. The cap is one above INT32_MAX so that a negated value can still reach
        // INT32_MIN; the clamp below brings a positive one back to INT32_MAX.
        for (; *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), INT32_MAX + int64_t{1});
        if (negative) v = -v;
        out[i] = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
}

int coordinate(int32_t v) { return std::clamp(v, -kLayoutCoordinateLimit, kLayoutCoordinateLimit); }
int size(int32_t v) { return std::clamp(v, 0, kLayoutSizeLimit); }

// Applies one block at a time to the layout. It keeps references to the lines and the output, so
// both must outlive it, and one instance must see all the blocks of a layout because the page and
// group carry over.
class Parser {
public:
    Parser(const std::vector<std::u16string>& lines, GenericLayout& out) : m_lines(lines), m_out(out) {}

    void block(const char* text)
    {
        char word[32];
        const char* args = NextWord(text, word, sizeof word);
        int32_t a[kMaxArgs];
        // Missing arguments read as 0, so each branch below can use its arguments without checking
        // how many were given.
        readInts(args, kMaxArgs, a);
        if (!std::strcmp(word, "page")) {
            m_page = a[0];
        } else if (!std::strcmp(word, "nodispose")) {
            m_out.closedByCloseAll = false;
        } else if (!std::strcmp(word, "nomove")) {
            m_out.movable = false;
        } else if (!std::strcmp(word, "noclose")) {
            m_out.closable = false;
        } else if (!std::strcmp(word, "group")) {
            // The new element hangs in the group that was current before, yet records the new
            // number, which is how findGroup later reaches it. With "group 1" then "group 2",
            // element 1 is top level and element 2 is its child; a following "group 0" still makes
            // an element, inside group 2, and what comes after it goes to the top level.
            int previous = m_group;
            m_group = a[0];
            make(LayoutKind::Group, previous);  // the group element carries the new group
        } else if (!std::strcmp(word, "gumppic")) {
            if (LayoutElement* e = make(LayoutKind::GumpPic, m_group)) place(*e, a[0], a[1]), e->art = a[2];
        } else if (!std::strcmp(word, "tilepic")) {
            if (LayoutElement* e = make(LayoutKind::TilePic, m_group)) place(*e, a[0], a[1]), e->art = a[2];
        } else if (!std::strcmp(word, "text")) {
            if (LayoutElement* e = make(LayoutKind::Text, m_group)) {
                place(*e, a[0], a[1]);
                e->art = a[2];
                e->text = line(a[3], kMaxLayoutTextUnits);
            }
        } else if (!std::strcmp(word, "croppedtext") || !std::strcmp(word, "textentry")) {
            // Both a box of a given size: an entry has its id before its line.
            const bool entry = word[0] == 't';
            if (LayoutElement* e = make(entry ? LayoutKind::TextEntry : LayoutKind::CroppedText, m_group)) {
                place(*e, a[0], a[1]);
                // The 2 is added after the clamp: a width of 100 becomes 102, and zero or a
                // negative one becomes 2.
                e->width = size(a[2]) + 2;
                e->height = size(a[3]) + 2;
                e->art = a[4];
                if (entry) e->id = a[5];
                // An entry's line index comes one argument later because its id takes a[5]. The
                // text is cut here to what the reply can carry.
                e->text = line(a[entry ? 6 : 5], entry ? kMaxEntryUnits : kMaxLayoutTextUnits);
            }
        } else if (!std::strcmp(word, "radio") || !std::strcmp(word, "checkbox")) {
            LayoutKind kind = word[0] == 'r' ? LayoutKind::Radio : LayoutKind::CheckBox;
            if (LayoutElement* e = make(kind, m_group)) {
                place(*e, a[0], a[1]);
                e->art = a[2];
                e->secondArt = a[3];
                e->parameter = a[4];
                // The parameter keeps the initial value, while state is normalised to 0 or 1,
                // since the reply counts only a state of exactly 1 as on.
                e->state = a[4] != 0 ? 1 : 0;
                e->id = a[5];
            }
        } else if (!std::strcmp(word, "button")) {
            if (LayoutElement* e = make(LayoutKind::Button, m_group)) {
                place(*e, a[0], a[1]);
                e->art = a[2];
                e->secondArt = a[3];
                // The two flags are independent: arguments "1 0" give a reply button, "0 3" a
                // button for page 3, and "1 3" both. Page 0 cannot be a target, as 0 means no page
                // button.
                e->buttonFlags = (a[4] != 0 ? kReplyButton : 0) | (a[5] != 0 ? kPageButton : 0);
                e->parameter = a[5];
                e->id = a[6];
            }
        } else if (!std::strcmp(word, "resizepic")) {
            if (LayoutElement* e = make(LayoutKind::ResizePic, m_group)) {
                place(*e, a[0], a[1]);
                e->art = a[2];
                e->width = size(a[3]);
                e->height = size(a[4]);
            }
        }
    }

private:
    static void place(LayoutElement& e, int32_t x, int32_t y)
    {
        e.x = coordinate(x);
        e.y = coordinate(y);
    }

    std::u16string line(int32_t index, size_t cap) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_lines.size()) return {};
        const std::u16string& l = m_lines[static_cast<size_t>(index)];
        // When there is no zero unit, find gives npos, the largest size_t, and the minimum falls
        // back to the cap.
        return l.substr(0, std::min(l.find(u'\0'), cap));
    }

    // The first element, top-level list in order and each element's children before the next
    // (pre-order), whose group is `group`; -1 for none.
    int findGroup(int first, int group) const
    {
        // Siblings are followed in a loop and only children by recursion, so the call depth is
        // bounded by kMaxGroupDepth and not by the number of elements. When a group number occurs
        // twice, the first match in this order receives the new elements.
        for (int i = first; i >= 0; i = m_out.elements[static_cast<size_t>(i)].nextSibling) {
            const LayoutElement& e = m_out.elements[static_cast<size_t>(i)];
            if (e.group == group) return i;
            int inside = findGroup(e.firstChild, group);
            if (inside >= 0) return inside;
        }
        return -1;
    }

    // A new element of the current page in the container of `group` (top level for group 0).
    LayoutElement* make(LayoutKind kind, int group)
    {
        int container = -1;
        if (group != 0) {
            // Group 0 is never searched for; it means the top level. A group whose own element was
            // dropped and that has no other is not found here, so its members are dropped too.
            container = findGroup(m_out.firstTopLevel, group);
            if (container < 0) return drop();
        }
        int depth = container < 0 ? 0 : m_out.elements[static_cast<size_t>(container)].depth + 1;
        if (depth > kMaxGroupDepth || m_out.elements.size() >= static_cast<size_t>(kMaxLayoutElements)) return drop();
        const int index = static_cast<int>(m_out.elements.size());
        // This may move the whole vector, so the references below are taken only after it. For the
        // same reason the returned pointer is good only until the next make; callers fill the
        // element at once.
        m_out.elements.emplace_back();
        LayoutElement& e = m_out.elements.back();
        e.kind = kind;
        e.page = m_page;
        e.group = m_group;
        e.container = container;
        e.depth = depth;
        int& first = container < 0 ? m_out.firstTopLevel : m_out.elements[static_cast<size_t>(container)].firstChild;
        int& last = container < 0 ? m_out.lastTopLevel : m_out.elements[static_cast<size_t>(container)].lastChild;
        // Appending through the last index keeps siblings in layout order without walking the
        // list. An empty list has last at -1, and then the new element becomes its first as well.
        if (last >= 0) m_out.elements[static_cast<size_t>(last)].nextSibling = index;
        else first = index;
        last = index;
        return &m_out.elements.back();
    }

    // Counts the element and returns null, which the callers test before filling in anything. The
    // current page and group stay as the commands set them.
    LayoutElement* drop()
    {
        ++m_out.dropped;
        return nullptr;
    }

    const std::vector<std::u16string>& m_lines;
    GenericLayout& m_out;
    // Elements made before any page command carry page 0 and so show on every page of their
    // container.
    int m_page = 0;
    int m_group = 0;
};

}  // namespace

void ParseGenericLayout(const char* layout, size_t length, const std::vector<std::u16string>& lines,
                        GenericLayout& out)
{
    // The elements' room is kept: a layout parsed into the same one again (a refused gump's)
    // allocates nothing new.
    std::vector<LayoutElement> room = std::move(out.elements);
    room.clear();
    // Resets the flags, list heads and dropped count along with the elements, so nothing of an
    // earlier parse carries over.
    out = GenericLayout{};
    out.elements = std::move(room);
    if (!layout) return;
    const char* end = layout + length;
    if (const void* zero = std::memchr(layout, 0, length)) end = static_cast<const char*>(zero);
    // A guess from the text's length, held to 64: 100 bytes reserve room for 26 elements. The
    // vector still grows past it when needed.
    out.elements.reserve(std::min<size_t>(64, static_cast<size_t>(end - layout) / 4 + 1));
    Parser parser(lines, out);
    char block[kMaxLayoutBlock + 1];
    for (const char* p = layout; p < end;) {
        // Text between blocks is skipped. A block with no closing brace runs to the end of the
        // text and is still parsed.
        const char* open = static_cast<const char*>(std::memchr(p, '{', static_cast<size_t>(end - p)));
        if (!open) break;
        p = open + 1;
        while (p < end && isSpace(*p)) ++p;
        const char* close = static_cast<const char*>(std::memchr(p, '}', static_cast<size_t>(end - p)));
        const char* stop = close ? close : end;
        // Only the copy is cut to the limit. The scan goes on after the real closing brace, so the
        // tail of an overlong block is not read as further commands.
        size_t n = std::min(static_cast<size_t>(stop - p), kMaxLayoutBlock);
        std::memcpy(block, p, n);
        while (n > 0 && isSpace(block[n - 1])) --n;
        block[n] = 0;
        parser.block(block);
        p = close ? close + 1 : end;
    }
}

bool DecodeGenericGumpMessage(const PacketView& message, GenericGumpMessage& out)
{
    // The layout's and the lines' room is kept, as in a parse.
    out.serial = out.gumpId = 0;
    out.x = out.y = 0;
    out.layout.clear();
    out.lines.clear();
    int pos = 0;  // the readers count from the body
    uint32_t x = 0, y = 0;
    uint16_t layoutLength = 0, lineCount = 0;
    const uint8_t* bytes = nullptr;
    // The reads are chained in the order of the message's fields, and the first failure stops the
    // rest. The layout's length must be read before its bytes.
    if (!PacketManager::getLong(message, pos, out.serial) || !PacketManager::getLong(message, pos, out.gumpId) ||
        !PacketManager::getLong(message, pos, x) || !PacketManager::getLong(message, pos, y) ||
        !PacketManager::getShort(message, pos, layoutLength) ||
        !PacketManager::getBytes(message, pos, bytes, layoutLength) ||
        !PacketManager::getShort(message, pos, lineCount)) {
        ZQReport::error("DecodeGenericGumpMessage: the message ends inside its header or layout; it is skipped.\n");
        return false;
    }
    // The coordinates are read unsigned and reinterpreted, so 0xFFFFFFFF becomes -1.
    out.x = static_cast<int32_t>(x);
    out.y = static_cast<int32_t>(y);
    out.layout.assign(reinterpret_cast<const char*>(bytes), layoutLength);
    // The count is only the sender's claim, up to 65535, so the room reserved up front is held to
    // 256 lines; beyond that the vector grows as lines are really read.
    out.lines.reserve(std::min<size_t>(lineCount, 256));
    for (uint16_t i = 0; i < lineCount; ++i) {
        uint16_t units = 0;
        const uint8_t* text = nullptr;
        if (!PacketManager::getShort(message, pos, units) ||
            !PacketManager::getBytes(message, pos, text, static_cast<uint32_t>(units) * 2)) {
            ZQReport::error("DecodeGenericGumpMessage: line %u of %u runs past the message's end; it is skipped.\n",
                            static_cast<unsigned>(i), static_cast<unsigned>(lineCount));
            // The header, the layout and the lines already read stay in `out`, so its contents
            // must not be used after false.
            return false;
        }
        std::u16string line(units, u'\0');
        for (uint16_t k = 0; k < units; ++k)
            line[k] = static_cast<char16_t>((text[2 * k] << 8) | text[2 * k + 1]);
        out.lines.push_back(std::move(line));
    }
    return true;
}

void BuildGenericGumpReply(PacketBuffer& b, uint32_t serial, uint32_t gumpId, uint32_t buttonId,
                           const GenericLayout& layout)
{
    using PM = PacketManager;
    // Collected before writing, because each list is preceded by its count in the message.
    std::vector<int> switches, entries;
    ForEachLayoutElementPostOrder(layout, [&](int i) {
        const LayoutElement& e = layout.elements[static_cast<size_t>(i)];
        if ((e.kind == LayoutKind::CheckBox || e.kind == LayoutKind::Radio) && e.state == 1) switches.push_back(i);
        if (e.kind == LayoutKind::TextEntry) entries.push_back(i);
    });
    PM::beginPacket(b, 0xB1);
    PM::putLong(b, serial);
    PM::putLong(b, gumpId);
    PM::putLong(b, buttonId);
    PM::putLong(b, static_cast<uint32_t>(switches.size()));
    for (int i : switches) PM::putLong(b, static_cast<uint32_t>(layout.elements[static_cast<size_t>(i)].id));
    // The entries that fit: the message's length is a 16-bit number and must not wrap.
    const uint32_t limit = std::min(b.capacity(), kMaxPacketLength);
    // The 4 stands for the entry count, which is written only once the number that fits is known.
    uint32_t used = PM::getCursor(b) + 4;
    size_t fitting = 0;
    for (int i : entries) {
        uint32_t n = static_cast<uint32_t>(std::min(layout.elements[static_cast<size_t>(i)].text.size(), kMaxEntryUnits));
        // An entry takes 2 bytes for its id, 2 for its length and 2 for each unit: 14 for five
        // letters, 482 for the longest. The loop stops at the first that does not fit, even if a
        // later one would, so the entries sent are an unbroken run from the start.
        if (used + 4 + 2 * n > limit) break;
        used += 4 + 2 * n;
        ++fitting;
    }
    PM::putLong(b, static_cast<uint32_t>(fitting));
    for (size_t k = 0; k < fitting; ++k) {
        const LayoutElement& e = layout.elements[static_cast<size_t>(entries[k])];
        // The same cut as in the counting loop above; the two must agree or the space reckoned
        // there would be wrong.
        size_t n = std::min(e.text.size(), kMaxEntryUnits);
        PM::putShort(b, static_cast<uint16_t>(e.id));
        PM::putShort(b, static_cast<uint16_t>(n));
        for (size_t u = 0; u < n; ++u) PM::putShort(b, static_cast<uint16_t>(e.text[u]));
    }
    // The length is known only now, so it is patched in, high byte first: 300 bytes (0x012C) store
    // 0x01 and 0x2C. After an overflow the field is left alone.
    if (!b.overflowed() && PM::getCursor(b) >= 3) {
        uint32_t length = PM::getCursor(b);
        b.bytes()[1] = static_cast<uint8_t>(length >> 8);
        b.bytes()[2] = static_cast<uint8_t>(length);
    }
}
