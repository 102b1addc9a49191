// The log-in flow and the application's side of the network layer's hooks.
#include "app/login.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "language/language.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/net_hooks.h"

#include <cctype>
#include <cstdlib>
#include <functional>

namespace {


bool connectionIsMade()
{
    CClientSock* sock = currentConnection();
    return sock && sock->isConnected();
}

// The look-up of the chosen server's name, when ChooseServer chose one by name.
LoginServerLookup g_lookup;

// Where ChooseServer's choice stands; a finished look-up becomes the chosen server.
ChosenServer chosenServerNow(uint32_t& address, uint16_t& port)
{
    CApp& app = theApp();
    if (app.chosenServer(address, port)) return ChosenServer::Ready;
    switch (g_lookup.poll(address, port)) {
    case LoginServerLookup::Status::Pending:
        return ChosenServer::Pending;
    case LoginServerLookup::Status::Resolved:
        app.setChosenServer(address, port);
        return ChosenServer::Ready;
    case LoginServerLookup::Status::Idle:
    case LoginServerLookup::Status::Failed:
        break;
    }
    return ChosenServer::None;
}

// ConnectLoginServer's walk over the login-server lists. Each attempt is carried on by the
// connection's passes and ends in attemptEnded; a cancelled or replaced walk has a new generation,
// so that the end of an attempt it started is ignored.
struct LoginWalk {
    bool active = false;
    bool backup = false;
    int triesLeft = 0;
    unsigned generation = 0;
    std::function<void(bool)> done;
};
LoginWalk g_walk;

LoginServerList& walkList() { return g_walk.backup ? config().backupServers : config().mainServers; }

void finishWalk(bool connected)
{
    g_walk.active = false;
    if (!connected) theApp().loginConnecting = false;
    std::function<void(bool)> done = std::move(g_walk.done);
    g_walk.done = nullptr;
    if (done) done(connected);
}

// Starts the walk of one list at a random entry; false when the list is empty.
bool beginList(bool backup)
{
    g_walk.backup = backup;
    LoginServerList& list = walkList();
    if (list.count <= 0) return false;
    list.current = CApp::Random(list.count);
    g_walk.triesLeft = list.count;
    return true;
}

// The list's walk is over: its next walk starts somewhere else.
void endList()
{
    LoginServerList& list = walkList();
    if (list.count > 0) list.current = CApp::Random(list.count);
}

void attemptEnded(unsigned generation, bool connected);

// Starts attempts until one is under way; ends the walk when no entry is left to try.
void tryNextServer()
{
    for (;;) {
        if (g_walk.triesLeft <= 0) {
            endList();
            if (!g_walk.backup && beginList(true)) continue;
            finishWalk(false);
            return;
        }
        CClientSock* sock = currentConnection();
        if (!sock) {
            finishWalk(false);
            return;
        }
        unsigned generation = g_walk.generation;
        if (ChooseServer(g_walk.backup) &&
            sock->ConnectToChosenServer([generation](bool connected) { attemptEnded(generation, connected); }))
            return;
        LoginServerList& list = walkList();
        list.current = (list.current + 1) % list.count;
        --g_walk.triesLeft;
    }
}

void attemptEnded(unsigned generation, bool connected)
{
    if (generation != g_walk.generation || !g_walk.active) return;
    if (connected) {
        uint32_t address = 0;
        uint16_t port = 0;
        if (theApp().chosenServer(address, port))
            ZQReport::message("CApp::ConnectLoginServer: connected to the login server %u.%u.%u.%u:%u.\n", address >> 24,
                              (address >> 16) & 255, (address >> 8) & 255, address & 255, port);
        endList();
        finishWalk(true);
        return;
    }
    LoginServerList& list = walkList();
    if (list.count > 0) list.current = (list.current + 1) % list.count;
    --g_walk.triesLeft;
    tryNextServer();
}

// The application's answers to the network layer.
class AppNetHooks final : public NetAppHooks {
public:
    bool connectingFlag() const override { return theApp().loginConnecting; }
    bool inGameFlag() const override { return theApp().inGame; }
    bool quietNetworkFlag() const override { return theApp().quietNetwork; }
    bool keepAliveFlag() const override { return theApp().worldEntered(); }
    void setConnectingFlag(bool on) override { theApp().loginConnecting = on; }
    void setInGameFlag(bool on) override { theApp().inGame = on; }
    void setQuietNetworkFlag(bool on) override { theApp().quietNetwork = on; }
    void setKeepAliveFlag(bool on) override { theApp().setWorldEntered(on); }

    void ChooseServer(int list) override { ::ChooseServer(list == 1); }
    ChosenServer chosenServer(uint32_t& address, uint16_t& port) override { return chosenServerNow(address, port); }

    bool rememberedLogin(std::string& account, std::string& password, uint8_t& loginKey) const override
    {
        const ClientConfig& c = config();
        if (c.AcctID.empty()) return false;
        account = c.AcctID;
        password = c.AcctPassword;
        loginKey = c.NextLoginKey;
        return true;
    }
    void VerifyAccount(const char* account, const char* password, uint8_t loginKey) override
    {
        CApp::VerifyAccount(account, password, loginKey);
    }

    // The user's three-letter code as the wire carries it: capitals and a zero byte.
    void userLanguageCode(char out[4]) const override
    {
        const char* code = LanguageManager::isStarted() ? LanguageManager::getUserLanguageCodeString() : "enu";
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code && code[0] ? code[i] : "enu"[i])));
        out[3] = 0;
    }

    uint16_t speechHue() const override { return theApp().speechHue; }
    uint16_t speechFont() const override { return static_cast<uint16_t>(theApp().speechFont); }
    uint16_t emoteHue() const override { return theApp().emoteHue; }
    uint16_t emoteFont() const override { return static_cast<uint16_t>(theApp().emoteFont); }

    uint32_t targetId() const override { return theApp().targetId; }
    uint8_t targetCursorFlag() const override { return theApp().targetCursorFlag; }
    void CancelTarget() override { theApp().CancelTarget(); }
    void clearTargetCursorFlag() override { theApp().targetCursorFlag = 0; }
};

}  // namespace

void installAppNetHooks()
{
    static AppNetHooks hooks;
    setNetAppHooks(&hooks);
}

bool CApp::chosenServer(uint32_t& address, uint16_t& port) const
{
    if (!m_haveServer) return false;
    address = m_serverAddress;
    port = m_serverPort;
    return true;
}

void CApp::setChosenServer(uint32_t address, uint16_t port)
{
    m_serverAddress = address;
    m_serverPort = port;
    m_haveServer = true;
}

bool ChooseServer(bool backup)
{
    ZQReport::debug("File:%s, Function:ChooseServer: begin.\n", "login.cpp");
    CApp& app = theApp();
    app.setWorldEntered(false);
    if (CClientSock* sock = currentConnection()) {
        sock->setGameServerFlag(false);
        sock->setGameStreamFlag(false);
    }
    app.clearChosenServer();
    g_lookup.reset();
    LoginServerList& list = backup ? config().backupServers : config().mainServers;
    if (list.count <= 0) {
        if (!backup) {
            ZQReport::message("ChooseServer: no login server is configured. Does \"login.cfg\" exist, and does it "
                              "hold a LoginServer line?\n");
            app.quitRequested = true;
            app.quietNetwork = true;
        }
        return false;
    }
    if (list.current < 0 || list.current >= list.count) list.current = 0;
    const LoginServerEntry& e = list.entries[list.current];
    if (e.numeric) {
        app.setChosenServer(e.address, e.port);
        return true;
    }
    // A name is looked up without waiting; the connection asks for the outcome on its passes.
    return ResolveLoginServerName(e.hostText.c_str(), g_lookup);  // false is reported; the entry is skipped
}

void CApp::ConnectLoginServer(std::function<void(bool connected)> done)
{
    CApp& app = theApp();
    app.loginConnecting = true;
    if (connectionIsMade()) {
        if (done) done(true);
        return;
    }
    // A walk or an attempt under way gives way to this one.
    ++g_walk.generation;
    if (CClientSock* sock = currentConnection()) sock->CancelConnect();
    g_walk.active = true;
    g_walk.done = std::move(done);
    std::srand(app.clock().ticks());
    if (config().mainServers.count <= 0)
        ZQReport::message("CApp::ConnectLoginServer: no login server is configured. Does \"login.cfg\" exist, and "
                          "does it hold a LoginServer line?\n");
    // The backup servers are tried when the main list is empty too.
    if (!beginList(false) && !beginList(true)) {
        finishWalk(false);
        return;
    }
    tryNextServer();
}

bool CApp::connectingToLoginServer() { return g_walk.active; }

void CApp::CancelConnectLoginServer()
{
    ++g_walk.generation;
    g_walk.active = false;
    g_walk.done = nullptr;
    g_lookup.reset();
    if (CClientSock* sock = currentConnection()) sock->CancelConnect();
    theApp().loginConnecting = false;
}

void CApp::VerifyAccount(const char* account, const char* password, uint8_t loginKey)
{
    // The account name and the password are the player's field texts: never logged.
    ZQReport::message("CApp::VerifyAccount: logging in.\n");
    netGumpHooks().OpenWaitingGump("Verifying Account... ", true, false);
    PacketStorage<kAccountLoginLength> message;
    BuildAccountLogin(message, account ? account : "", password ? password : "", loginKey);
    sendToCurrentConnection(message);
}

void CApp::CreateCharacter()
{
    NewCharacterChoices choices;
    if (!appHooks().creationChoices || !appHooks().creationChoices(choices)) {
        ZQReport::error("CApp::CreateCharacter: there are no character creation choices to send.\n");
        return;
    }
    netGumpHooks().OpenWaitingGump("Creating character... ", false, false);
    choices.name = config().PlayerName.c_str();
    choices.slot = static_cast<uint32_t>(config().DefaultChar);
    ZQReport::message("CApp::CreateCharacter: making the character '%s'.\n", choices.name);
    PacketStorage<kCreateCharacterLength> message;
    BuildCreateCharacter(message, choices);
    sendToCurrentConnection(message);
}

void CApp::EnterWorld(const char* name, const char* password, uint32_t slot)
{
    ZQReport::message("CApp::EnterWorld: playing the character '%s'.\n", name ? name : "");
    netGumpHooks().OpenWaitingGump("Entering Corvessa...", true, false);
    PacketStorage<kPlayCharacterLength> message;
    BuildPlayCharacter(message, name ? name : "", password ? password : "", slot);
    sendToCurrentConnection(message);
    theApp().enteringWorld = true;
    config().AllowWindowResize = true;
}
