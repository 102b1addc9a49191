#include "core/services.h"

#include "net/builders.h"
#include "net/client_sock.h"

Services& services()
{
    static Services s;
    return s;
}

void wireServices(Services& s)
{
    // Managers join here as they are built; until then their entries stay empty.
    s.pollConnection = pollCurrentConnection;
    s.sendKeepAlive = SendKeepAlive;
    s.connectedToGameServer = [] {
        CClientSock* sock = currentConnection();
        return sock && sock->gameStreamFlag();
    };
}
