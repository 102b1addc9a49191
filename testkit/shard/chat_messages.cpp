/*
 * Writes chat commands, chat lines and pop-up help, and reads the client's chat messages back. All
 * the writers send their UTF-16 text through one helper that adds the closing zero on demand; the
 * readers check id and smallest size before taking fields.
 */
#include "shard/chat_messages.h"

#include "shard/world_messages.h"
#include "shard/world_session.h"

namespace shard {

namespace {
MessageWriter& units(MessageWriter& w, const std::u16string& text, bool terminated)
{
    for (char16_t u : text) w.u16(static_cast<uint16_t>(u));
    // Chat texts need the zero because another field may follow; help text runs to the end of the
    // message without one.
    if (terminated) w.u16(0);
    return w;
}
}  // namespace

Bytes chatCommand(uint16_t type, const std::string& language, const std::u16string& first,
                  const std::u16string& second)
{
    MessageWriter w(0xB2);
    w.u16(type).fixedText(language, 4);
    units(w, first, true);
    units(w, second, true);
    return w.finish();
}

Bytes chatLine(const std::string& language, uint16_t statusClass, const std::u16string& text)
{
    MessageWriter w(0xB3);
    w.fixedText(language, 4).u16(statusClass);
    units(w, text, true);
    return w.finish();
}

Bytes helpText(uint32_t serial, const std::u16string& text)
{
    MessageWriter w(0xB7);
    w.u32(serial);
    units(w, text, false);
    return w.finish();
}

bool readOpenChatRequest(const Bytes& message, std::u16string& name)
{
    if (message.size() < 64 || message[0] != 0xB5) return false;
    FieldReader r(message, 2);
    name.clear();
    bool ended = false;
    // All 30 units, bytes 2 to 61, are read even after the zero, so whatever follows it in the
    // field stays out of the name.
    for (int i = 0; i < 30; ++i) {
        const uint16_t u = r.u16();
        if (u == 0) ended = true;
        if (!ended) name.push_back(static_cast<char16_t>(u));
    }
    return r.ok();
}

bool readChatTyped(const Bytes& message, ChatTyped& out)
{
    // Nine bytes cover the id, the length, the language and the code: 1 + 2 + 4 + 2.
    if (message.size() < 9 || message[0] != 0xB3) return false;
    FieldReader r(message, 3);
    out.language = r.fixedText(4);
    out.code = static_cast<char16_t>(r.u16());
    // Code 0 brings no argument, so nothing more is read and an old argument is cleared.
    out.argument = out.code ? r.unicodeText() : std::u16string();
    return r.ok();
}

}  // namespace shard
