/*
 * Converts between the raw bytes of a desktop file and its records, with one table of field lists
 * per kind driving both directions. Reading takes a four-byte serial, then lets each kind byte
 * pick the layout by which the following bytes are decoded and stored through set; writing walks
 * the same layout through get. The file holds no record lengths, so changing a field list shifts
 * how existing files are read from that record on.
 */
#include "gump/desktop/desktop_file.h"

#include "base/report.h"

#include <cstring>

namespace {

using F = DesktopField;

// The order of the entries is the byte order in the file. This list takes 4 + 4 + 1 = 9 bytes
// after the kind byte.
constexpr F kWindowPlace[] = {F::X, F::Y, F::Minimized8};
constexpr F kSizedPlace[] = {F::X, F::Y, F::Minimized8, F::Width16, F::Height16};
constexpr F kContainer[] = {F::X, F::Y, F::Serial, F::Minimized8};
constexpr F kSpellbook[] = {F::X, F::Y, F::Minimized8, F::Page, F::Serial};
constexpr F kSpellIcon[] = {F::X, F::Y, F::Spell};
constexpr F kPoint[] = {F::X, F::Y};
constexpr F kChat[] = {F::X, F::Y, F::Width32, F::Height32, F::Layout0, F::Layout1, F::Minimized32, F::Open};
constexpr F kWindowOld[] = {F::X, F::Y, F::WindowLeft, F::WindowTop, F::Width32, F::Height32};
constexpr F kRemembered[] = {F::X, F::Y, F::Width32, F::Height32, F::Minimized32, F::Open};
constexpr F kRadar[] = {F::X, F::Y, F::Flag};
constexpr F kWindow[] = {F::X, F::Y, F::WindowLeft, F::WindowTop, F::Width32, F::Height32, F::Flag};

// Both the reader and the writer take their widths from here. A new one- or two-byte field needs
// its own case, or it falls to the default of four.
constexpr int fieldBytes(F f)
{
    switch (f) {
    case F::Minimized8:
    case F::Page:
    case F::Spell:
    case F::Flag: return 1;
    case F::Width16:
    case F::Height16: return 2;
    default: return 4;
    }
}

// The layout keeps a pointer to the array, not a copy, so the array must have static storage. For
// kChat, eight fields of four bytes give a count of 8 and 32 bytes.
template <size_t N>
constexpr DesktopLayout layoutOf(const F (&fields)[N])
{
    int bytes = 0;
    for (F f : fields) bytes += fieldBytes(f);
    return DesktopLayout{fields, static_cast<int>(N), bytes};
}

// Indexed directly by the kind byte, so the entries must stay in the order of the DesktopKind
// values, as must those of kNames.
const DesktopLayout kLayouts[kDesktopKinds] = {
    layoutOf(kWindowPlace),  // 0 paperdoll
    layoutOf(kWindowPlace),  // 1 status
    layoutOf(kSizedPlace),   // 2 journal
    layoutOf(kContainer),    // 3
    layoutOf(kSizedPlace),   // 4 skills
    layoutOf(kSpellbook),    // 5
    layoutOf(kWindowPlace),  // 6 options
    layoutOf(kWindowPlace),  // 7 fighting style
    layoutOf(kSpellIcon),    // 8
    layoutOf(kPoint),        // 9 text popup
    layoutOf(kChat),         // 10
    layoutOf(kWindowOld),    // 11
    layoutOf(kRemembered),   // 12 staff chat
    layoutOf(kRemembered),   // 13 web page
    layoutOf(kRemembered),   // 14 messenger
    layoutOf(kRadar),        // 15
    layoutOf(kWindow),       // 16
};

const char* const kNames[kDesktopKinds] = {
    "DSK_PAPERDOLL", "DSK_STATUS", "DSK_TEXT", "DSK_CONTAINER", "DSK_SKILLS", "DSK_SPELLBOOK",
    "DSK_CLIENTCFG", "DSK_FIGHTINGSTYLE", "DSK_SPELLICON", "DSK_TEXTPOPUP", "DSK_CHAT", "DSK_WINDOW_OLD",
    "DSK_GMCHAT", "DSK_WEBPAGE", "DSK_MESSENGER", "DSK_RADAR", "DSK_WINDOW",
};

// The field's member, as the unsigned value of its file width.
uint32_t get(const DesktopRecord& r, F f)
{
    // The narrow fields are cut to their file width, so larger values wrap: a width of 70000 in a
    // Width16 field becomes 4464.
    switch (f) {
    case F::X: return static_cast<uint32_t>(r.x);
    case F::Y: return static_cast<uint32_t>(r.y);
    case F::Minimized8: return static_cast<uint8_t>(r.minimized);
    case F::Minimized32: return static_cast<uint32_t>(r.minimized);
    case F::Width16: return static_cast<uint16_t>(r.width);
    case F::Height16: return static_cast<uint16_t>(r.height);
    case F::Width32: return static_cast<uint32_t>(r.width);
    case F::Height32: return static_cast<uint32_t>(r.height);
    case F::Serial: return r.serial;
    case F::Page: return r.page;
    case F::Spell: return r.spell;
    case F::Layout0: return static_cast<uint32_t>(r.layout[0]);
    case F::Layout1: return static_cast<uint32_t>(r.layout[1]);
    case F::Open: return static_cast<uint32_t>(r.open);
    case F::Flag: return r.flag;
    case F::WindowLeft: return static_cast<uint32_t>(r.windowLeft);
    case F::WindowTop: return static_cast<uint32_t>(r.windowTop);
    }
    return 0;
}

void set(DesktopRecord& r, F f, uint32_t v)
{
    const int32_t s = static_cast<int32_t>(v);
    switch (f) {
    case F::X: r.x = s; break;
    case F::Y: r.y = s; break;
    // Narrow values arrive zero-extended: a Minimized8 byte of 255 is stored as 255, not -1, and
    // get turns it back into the same byte.
    case F::Minimized8:
    case F::Minimized32: r.minimized = s; break;
    case F::Width16:
    case F::Width32: r.width = s; break;
    case F::Height16:
    case F::Height32: r.height = s; break;
    case F::Serial: r.serial = v; break;
    case F::Page: r.page = static_cast<uint8_t>(v); break;
    case F::Spell: r.spell = static_cast<uint8_t>(v); break;
    case F::Layout0: r.layout[0] = s; break;
    case F::Layout1: r.layout[1] = s; break;
    case F::Open: r.open = s; break;
    case F::Flag: r.flag = static_cast<uint8_t>(v); break;
    case F::WindowLeft: r.windowLeft = s; break;
    case F::WindowTop: r.windowTop = s; break;
    }
}

// Starts at the highest byte and shifts down to the lowest, so the bytes 34 12 (hex) give 0x1234
// whatever the machine's own byte order.
uint32_t readLittle(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void appendLittle(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool DesktopRecord::operator==(const DesktopRecord& o) const
{
    // Compares fields the kind does not carry as well. A stray value in one of them is not
    // written, so the record would differ from its reread copy.
    return kind == o.kind && x == o.x && y == o.y && minimized == o.minimized && width == o.width &&
           height == o.height && serial == o.serial && page == o.page && spell == o.spell &&
           layout[0] == o.layout[0] && layout[1] == o.layout[1] && open == o.open && flag == o.flag &&
           windowLeft == o.windowLeft && windowTop == o.windowTop;
}

const DesktopLayout& desktopLayout(uint8_t kind)
{
    // Static, so the returned reference stays valid; its count of 0 keeps field loops from
    // touching the null pointer.
    static const DesktopLayout kNone{nullptr, 0, 0};
    return kind < kDesktopKinds ? kLayouts[kind] : kNone;
}

const char* desktopKindName(uint8_t kind) { return kind < kDesktopKinds ? kNames[kind] : "unknown"; }

bool ReadDesktopFile(const uint8_t* bytes, size_t length, DesktopFile& out, const char* name)
{
    // Cleared before the length check, so a failed read leaves an empty result rather than the
    // caller's old records.
    out = DesktopFile{};
    if (!bytes || length < 4) {
        ZQReport::playerFileError("ReadDesktopFile: '%s' is too short for the player serial.\n", name);
        return false;
    }
    out.playerSerial = readLittle(bytes, 4);
    size_t at = 4;
    while (at < length) {
        uint8_t kind = bytes[at];
        // An unknown kind has no known length, so just this byte is passed over and the next one
        // is tried as a kind.
        if (kind >= kDesktopKinds) {
            ++out.skippedBytes;
            ++at;
            continue;
        }
        const DesktopLayout& l = desktopLayout(kind);
        // The loop condition keeps at below length, so the subtraction cannot wrap. A 13-byte file
        // with kind 0 at byte 4 has 8 bytes left where 9 are needed, so it is marked truncated;
        // the records before it are kept and the call still returns true.
        if (length - at - 1 < static_cast<size_t>(l.bytes)) {
            ZQReport::playerFileError("ReadDesktopFile: '%s' ends inside a %s record at byte %zu; the read stops "
                                      "there.\n",
                                      name, desktopKindName(kind), at);
            out.truncated = true;
            break;
        }
        DesktopRecord r;
        r.kind = kind;
        const uint8_t* p = bytes + at + 1;
        for (int i = 0; i < l.count; ++i) {
            int w = fieldBytes(l.fields[i]);
            set(r, l.fields[i], readLittle(p, w));
            p += w;
        }
        out.records.push_back(r);
        // Steps over the kind byte and the fields: 10 bytes for a spell icon.
        at += 1 + static_cast<size_t>(l.bytes);
    }
    return true;
}

void AppendDesktopRecord(std::vector<uint8_t>& out, const DesktopRecord& record)
{
    // Writes nothing at all for an unknown kind, since a lone kind byte would have no fields
    // behind it.
    if (record.kind >= kDesktopKinds) return;
    const DesktopLayout& l = desktopLayout(record.kind);
    out.push_back(record.kind);
    for (int i = 0; i < l.count; ++i) appendLittle(out, get(record, l.fields[i]), fieldBytes(l.fields[i]));
}

// The skipped count and the truncated mark are not written, so bytes the reader passed over are
// gone after a rewrite. With no records the result is the four serial bytes, the shortest input
// the reader accepts.
std::vector<uint8_t> WriteDesktopFile(const DesktopFile& file)
{
    std::vector<uint8_t> out;
    appendLittle(out, file.playerSerial, 4);
    for (const DesktopRecord& r : file.records) AppendDesktopRecord(out, r);
    return out;
}
