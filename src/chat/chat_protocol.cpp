/*
 * Two builders write chat messages into a buffer the caller owns, and two senders wrap them. A
 * sender first asks for the current connection and does nothing without one; otherwise it fills a
 * local packet through its builder and passes it to the socket.
 */
#include "chat/chat_protocol.h"

#include "net/client_sock.h"
#include "net/net_hooks.h"

using PM = PacketManager;

void BuildOpenChatRequest(PacketBuffer& b, const char16_t* name)
{
    PM::beginPacket(b, 0xB5);
    PM::putByte(b, 0);
    uint32_t n = 0;
    if (name)
        while (n < 30 && name[n]) ++n;
    // All 30 units are written whatever the name's length, so the message keeps its fixed size; a
    // null name becomes 30 zeros.
    for (uint32_t i = 0; i < 30; ++i) PM::putShort(b, i < n ? static_cast<uint16_t>(name[i]) : 0);
    PM::putShort(b, 0);
}

void BuildChatText(PacketBuffer& b, char16_t code, const char16_t* argument)
{
    PM::beginPacket(b, 0xB3);
    char language[4];
    netAppHooks().userLanguageCode(language);
    // The field stays terminated whatever the hook left in its last byte.
    language[3] = 0;
    PM::putBytes(b, language, 4);
    PM::putShort(b, code);
    uint32_t n = 0;
    if (argument)
        while (argument[n]) ++n;
    // Room for the units and the terminator within the cap and the buffer.
    const uint32_t limit = kChatTextCap < b.capacity() ? kChatTextCap : b.capacity();
    // The 2 reserves the terminator: with a limit of 4112 and the cursor at 9, room is (4112 - 11)
    // / 2 = 2050 units.
    const uint32_t used = PM::getCursor(b) + 2;
    const uint32_t room = limit > used ? (limit - used) / 2 : 0;
    if (n > room) n = room;
    for (uint32_t i = 0; i < n; ++i) PM::putShort(b, argument[i]);
    PM::putShort(b, 0);
}

void SendOpenChatRequest(const char16_t* name)
{
    CClientSock* sock = currentConnection();
    if (!sock) return;
    PacketStorage<kOpenChatRequestLength> message;
    BuildOpenChatRequest(message, name);
    sock->SendPacket(message);
}

void SendChatText(char16_t code, const char16_t* argument)
{
    CClientSock* sock = currentConnection();
    if (!sock) return;
    PacketStorage<kChatTextCap> message;
    BuildChatText(message, code, argument);
    sock->SendPacket(message);
}
