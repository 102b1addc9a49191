// Fuzz target for server-described gumps: byte 0 bit 0 set makes the rest the body of a generic
// gump message (read with the bounded readers, its layout then parsed with its lines); clear, the
// rest is a layout text parsed with two lines, one longer than an entry may hold. The tree is
// checked (containers before their elements, depth and count within bounds, every shown test
// answerable on each page) and the reply built: it must fit a message and be framed by its length.
#include "gump/server/generic_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
volatile unsigned g_sink;

void check(const GenericLayout& l)
{
    if (l.elements.size() > static_cast<size_t>(kMaxLayoutElements)) std::abort();
    for (size_t i = 0; i < l.elements.size(); ++i) {
        const LayoutElement& e = l.elements[i];
        if (e.container >= static_cast<int>(i) || e.depth > kMaxGroupDepth) std::abort();
        if (e.x < -kLayoutCoordinateLimit || e.x > kLayoutCoordinateLimit || e.width < 0) std::abort();
        if (e.kind == LayoutKind::TextEntry && e.text.size() > kMaxEntryUnits) std::abort();
        for (int page = 0; page < 3; ++page) g_sink = g_sink + (l.shown(e, page) ? 1u : 0u);
    }
    size_t visited = 0;
    ForEachLayoutElementPostOrder(l, [&visited](int) { ++visited; });
    if (visited != l.elements.size()) std::abort();

    static std::vector<uint8_t> storage(kGenericGumpReplyCap);
    PacketBuffer b(storage.data(), kGenericGumpReplyCap);
    BuildGenericGumpReply(b, 1, 2, 3, l);
    if (b.overflowed() || b.length() > kMaxPacketLength) std::abort();
    if ((static_cast<uint32_t>(storage[1]) << 8 | storage[2]) != b.length()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    GenericLayout layout;
    if (data[0] & 1) {
        std::vector<uint8_t> message(3);
        message.insert(message.end(), data + 1, data + std::min<size_t>(size, kMaxPacketLength - 2));
        message[0] = 0xB0;
        message[1] = static_cast<uint8_t>(message.size() >> 8);
        message[2] = static_cast<uint8_t>(message.size());
        GenericGumpMessage m;
        if (!DecodeGenericGumpMessage(PacketView{message.data(), static_cast<uint32_t>(message.size())}, m)) return 0;
        ParseGenericLayout(m.layout.data(), m.layout.size(), m.lines, layout);
    } else {
        static const std::vector<std::u16string> lines = {u"a line", std::u16string(300, u'x')};
        ParseGenericLayout(reinterpret_cast<const char*>(data + 1), size - 1, lines, layout);
    }
    check(layout);
    return 0;
}
