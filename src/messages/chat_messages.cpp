#include "messages/chat_messages.h"

#include "base/report.h"
#include "chat/chat_events.h"
#include "ingame/text_popup_gump.h"
#include "messages/handler_support.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"

#include <string>

namespace {

// A zero-terminated big-endian UTF-16 text: at most `keep` units are kept, the rest is read past.
// False when the message ends before the terminator.
bool readText(MessageReader& r, size_t keep, std::u16string& out)
{
    out.clear();
    while (r.remaining() >= 2) {
        const uint16_t unit = r.u16();
        if (unit == 0) return true;
        if (out.size() < keep) out.push_back(static_cast<char16_t>(unit));
    }
    return false;
}

}  // namespace

void HandleOpenChatPacket(const PacketView& m)
{
    MessageReader r(m);
    r.u8();  // read, and nothing else
}

void HandleChatMessage(const PacketView& m)
{
    MessageReader r(m);
    const uint16_t type = r.u16();
    char language[4] = {0, 0, 0, 0};
    if (const uint8_t* code = r.bytes(4))
        for (int i = 0; i < 3; ++i) language[i] = static_cast<char>(code[i]);
    std::u16string first, second;
    if (!r.ok() || !readText(r, kChatParameterUnits, first) || !readText(r, kChatParameterUnits, second)) {
        ZQReport::error("HandleChatMessage: a chat command ends before its texts do; it is skipped.\n");
        return;
    }
    ChatCommandArrived(type, language, first, second);
}

void HandleChatText(const PacketView& m)
{
    MessageReader r(m);
    r.bytes(4);  // the speaker's language is not used
    const uint16_t statusClass = r.u16();
    std::u16string text;
    if (!r.ok() || !readText(r, kChatParameterUnits, text)) {
        ZQReport::error("HandleChatText: a chat text ends before its text does; it is skipped.\n");
        return;
    }
    ChatTextArrived(statusClass, text);
}

void HandleTextPopup(const PacketView& m)
{
    MessageReader r(m);
    // A message shorter than its serial has no text to show.
    if (m.length < 7) {
        ZQReport::error("HandleTextPopup: a help text shorter than its serial; it is skipped.\n");
        return;
    }
    const uint32_t serial = r.u32();
    std::u16string text;
    while (r.remaining() >= 2) text.push_back(static_cast<char16_t>(r.u16()));
    if (!r.ok()) return;
    if (!CObjectManager::FindObject(serial)) return;
    ShowTextPopup(text.c_str());
}

void InstallChatHandlers()
{
    installPacketHandler(0xB5, HandleOpenChatPacket);
    installPacketHandler(0xB2, HandleChatMessage);
    installPacketHandler(0xB3, HandleChatText);
    installPacketHandler(0xB7, HandleTextPopup);
}
