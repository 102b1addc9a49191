// Fuzz target for the messenger program's lines and the mail stores: the input is the byte stream
// the program sends, cut into lines by the link's reader (UTF-16LE, zero-unit ends, over-long lines
// dropped) and handled as the link handles them: "/s" lists, "/b" address books, "/r" bodies,
// notices, pages, staff chat requests, lines and ends, and the rest. A link object without a socket takes the commands the lines queue.
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_protocol.h"
#include "messenger/messenger_store.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        CGumpManager::startup();
        // No font files: every font is present and has no glyphs (prompts and notices draw text).
        for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{});
        return true;
    }();
    (void)once;
    CreateMessengerLink();
    messenger::LineReader reader;
    std::u16string line;
    bool tooLong = false;
    for (size_t at = 0; at < size;) {
        at += reader.append(data + at, size - at);
        while (reader.next(line, tooLong))
            if (!tooLong) HandleMessengerCommand(line);
    }
    // The stores are read back as a window would.
    for (int i = 0; i < Messenger::messageCount(); ++i) (void)Messenger::message(i)->subject.size();
    (void)Messenger::CountUnread();
    Messenger::StoreBody(std::u16string(reinterpret_cast<const char16_t*>(data), size / 2));
    // The prompts and windows the lines opened go with the input.
    while (CGumpManager::head()) delete CGumpManager::head();
    DeleteMessengerLink();
    Messenger::ClearMessages();
    Messenger::ClearAddresses();
    return 0;
}
