#include "chat/chat_protocol.h"

#include "chat/chat_list_box.h"
#include "net/builders.h"
#include "net/client_sock.h"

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
