#include "test_hooks.h"

#include "net/client_sock.h"

#include <cstring>

namespace nettest {

void RecordingApp::ChooseServer(int list)
{
    chooseCalls.push_back(list);
    if (CClientSock* sock = currentConnection()) {
        sock->setGameServerFlag(false);
        sock->setGameStreamFlag(false);
    }
    setKeepAliveFlag(false);
}

ChosenServer RecordingApp::chosenServer(uint32_t& address, uint16_t& port)
{
    // Port 0 means no server was preset; the outputs are then left untouched.
    if (!serverPort) return ChosenServer::None;
    address = serverAddress;
    port = serverPort;
    return ChosenServer::Ready;
}

bool RecordingApp::rememberedLogin(std::string& account, std::string& password, uint8_t& key) const
{
    account = "tester";
    password = "secret";
    key = 9;
    return true;
}

void RecordingApp::VerifyAccount(const char* account, const char* password, uint8_t key)
{
    ++verifyCalls;
    NetAppHooks::VerifyAccount(account, password, key);
}

void RecordingApp::userLanguageCode(char out[4]) const { std::memcpy(out, "DEU", 4); }

void RecordingGumps::OpenWaitingGump(const char* message, bool, bool logOut)
{
    boxes.emplace_back(message);
    // Kept in step with boxes, so one index gives a box's text and its flag.
    boxLogOut.push_back(logOut);
    m_waitingBox = true;
}

ScopedHooks::ScopedHooks()
{
    setNetAppHooks(&app);
    setNetGumpHooks(&gumps);
}

ScopedHooks::~ScopedHooks()
{
    // Connections are deleted while the hooks are still installed; only then are the pointers
    // cleared.
    deleteAllConnections();
    setNetAppHooks(nullptr);
    setNetGumpHooks(nullptr);
}

}  // namespace nettest
