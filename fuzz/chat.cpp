// Fuzz target for the chat message bodies (messages/chat_messages.h): the input is a list of
// records {op, length, bytes}; each hands the bytes as the body of 0xB2 (chat commands of every
// type), 0xB3 (chat text), 0xB5 (the open-chat answer) to its handler, with a chat window open
// from the start (and opened again by type 1005 after a 1004 closed it). Chat name dialogs that
// 1003 opens, menus and the window are given back afterwards. The window opens where a player could
// have left it, at a small size near the least a resize allows (its pictures are a tenth of the
// default 640 x 480 window's), and at the same place and size for every input.
#include "chat/chat_events.h"
#include "chat/chat_window.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/desktop.h"
#include "messages/chat_messages.h"
#include "net/packet_manager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void setUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    CGumpManager::startup();
    // No font files: every font is present and has no glyphs.
    for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{});
}

struct Handler {
    uint8_t id;
    void (*handle)(const PacketView&);
};
constexpr Handler kHandlers[] = {
    {0xB2, HandleChatMessage},
    {0xB2, HandleChatMessage},
    {0xB3, HandleChatText},
    {0xB5, HandleOpenChatPacket},
};
constexpr size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    RememberedPlacement& placement = rememberedChatPlacement();
    placement = RememberedPlacement{};
    placement.x = placement.y = 0;
    placement.width = 200;
    placement.height = 160;
    placement.layout[0] = 64;  // the user list's width
    placement.layout[1] = 40;  // the input line's height
    OpenChatWindow(u"Fuzzer");
    size_t at = 0;
    std::vector<uint8_t> message;
    for (int records = 0; records < 32 && at + 3 <= size; ++records) {
        const Handler& h = kHandlers[data[at] % kHandlerCount];
        size_t length = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        size_t n = length < size - at ? length : size - at;
        message.assign(1, h.id);
        const size_t total = n + 3;
        message.push_back(static_cast<uint8_t>(total >> 8));
        message.push_back(static_cast<uint8_t>(total));
        message.insert(message.end(), data + at, data + at + n);
        at += n;
        h.handle(PacketView{message.data(), static_cast<uint32_t>(message.size())});
    }
    while (CGump* g = CGumpManager::head()) delete g;
    return 0;
}
