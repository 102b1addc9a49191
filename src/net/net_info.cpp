#include "net/net_info.h"

#include "base/report.h"
#include "net/client_sock.h"
#include "net/key_material.h"

namespace {
CNetInfo* g_netInfo = nullptr;
}

// POSIX sockets need no start-up of their own (the Winsock start-up that this stands for); a
// closed peer never raises SIGPIPE because every send passes MSG_NOSIGNAL.
CNetInfo::CNetInfo()
{
    ZQReport::debug("CNetInfo::CNetInfo(): begin.\n");
    m_started = true;
}

CNetInfo::~CNetInfo() { m_started = false; }

namespace NetStartup {

void createNetInfo()
{
    if (!g_netInfo) g_netInfo = new CNetInfo();
    NetKeys::loadFromInstallFolders();
}

void createConnection()
{
    if (!currentConnection()) replaceCurrentConnection(new CClientSock());
}

void deleteConnectionAndNetInfo()
{
    deleteAllConnections();
    delete g_netInfo;
    g_netInfo = nullptr;
}

CNetInfo* netInfo() { return g_netInfo; }

}  // namespace NetStartup
