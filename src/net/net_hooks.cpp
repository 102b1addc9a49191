/*
 * Supplies the application and gump hooks that the network layer calls, from a replaceable pointer
 * or else a built-in default. Each getter tests its pointer on every call, so a changed
 * implementation takes effect at the next one. The defaults keep their state in flags and send
 * through the current connection.
 */
#include "net/net_hooks.h"

#include "base/report.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <cstring>

namespace {
NetAppHooks g_defaultApp;
NetGumpHooks g_defaultGumps;
NetAppHooks* g_app = nullptr;
NetGumpHooks* g_gumps = nullptr;
}  // namespace

NetAppHooks& netAppHooks() { return g_app ? *g_app : g_defaultApp; }
NetGumpHooks& netGumpHooks() { return g_gumps ? *g_gumps : g_defaultGumps; }
void setNetAppHooks(NetAppHooks* hooks) { g_app = hooks; }
void setNetGumpHooks(NetGumpHooks* hooks) { g_gumps = hooks; }

void NetAppHooks::ChooseServer(int list)
{
    (void)list;
    if (CClientSock* sock = currentConnection()) {
        sock->setGameServerFlag(false);
        sock->setGameStreamFlag(false);
    }
    setKeepAliveFlag(false);
    setQuietNetworkFlag(true);  // no login server is configured here
}

// Leaves both outputs untouched, so a caller may use them only on Ready.
ChosenServer NetAppHooks::chosenServer(uint32_t&, uint16_t&) { return ChosenServer::None; }

bool NetAppHooks::rememberedLogin(std::string&, std::string&, uint8_t&) const { return false; }

void NetAppHooks::VerifyAccount(const char* account, const char* password, uint8_t loginKey)
{
    CClientSock* sock = currentConnection();
    // Without a connection the log-in is dropped silently.
    if (!sock) return;
    PacketStorage<kAccountLoginLength> message;
    BuildAccountLogin(message, account, password, loginKey);
    sock->SendPacket(message);
}

// The fourth byte copied is the literal's own terminating zero.
void NetAppHooks::userLanguageCode(char out[4]) const { std::memcpy(out, "ENU", 4); }

void NetGumpHooks::OpenWaitingGump(const char* message, bool, bool)
{
    ZQReport::message("CGumpManager::OpenWaitingGump: '%s'\n", message);
    m_waitingBox = true;
}
