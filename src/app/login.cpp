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

namespace {


bool connectionHasSocket()
{
    CClientSock* sock = currentConnection();
    return sock && sock->isOpen();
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
    bool chosenServer(uint32_t& address, uint16_t& port) const override
    {
        return theApp().chosenServer(address, port);
    }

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

// Tries every entry of one list once, from a random start; true when one connected.
bool tryList(LoginServerList& list, bool backup)
{
    int n = list.count;
    if (n <= 0) return false;
    list.current = CApp::Random(n);
    bool connected = false;
    for (int i = 0; i < n && !connected; ++i) {
        uint32_t address = 0;
        uint16_t port = 0;
        CClientSock* sock = currentConnection();
        if (ChooseServer(backup) && theApp().chosenServer(address, port) && sock)
            connected = sock->Connect(address, port) != 0;
        if (!connected) list.current = (list.current + 1) % n;
    }
    list.current = CApp::Random(n);  // the next attempt starts somewhere else
    return connected;
}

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
    ZQReport::outputText("File:%s, Function:ChooseServer: begin.\n", "login.cpp");
    CApp& app = theApp();
    app.setWorldEntered(false);
    if (CClientSock* sock = currentConnection()) {
        sock->setGameServerFlag(false);
        sock->setGameStreamFlag(false);
    }
    app.clearChosenServer();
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
    int a = 0, b = 0, c = 0, d = 0, port = 0;
    if (!ResolveLoginServerName(e.hostText.c_str(), a, b, c, d, port)) return false;  // reported; skipped
    app.setChosenServer(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
                            static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d),
                        static_cast<uint16_t>(port));
    return true;
}

bool CApp::ConnectLoginServer()
{
    CApp& app = theApp();
    app.loginConnecting = true;
    if (connectionHasSocket()) return true;
    std::srand(app.clock().ticks());
    if (config().mainServers.count <= 0)
        ZQReport::message("CApp::ConnectLoginServer: no login server is configured. Does \"login.cfg\" exist, and "
                          "does it hold a LoginServer line?\n");
    // The backup servers are tried when the main list is empty too.
    bool connected = tryList(config().mainServers, false) || tryList(config().backupServers, true);
    if (!connected) app.loginConnecting = false;
    return connected;
}

void CApp::VerifyAccount(const char* account, const char* password, uint8_t loginKey)
{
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
    PacketStorage<kCreateCharacterLength> message;
    BuildCreateCharacter(message, choices);
    sendToCurrentConnection(message);
}

void CApp::EnterWorld(const char* name, const char* password, uint32_t slot)
{
    netGumpHooks().OpenWaitingGump("Entering Corvessa...", true, false);
    PacketStorage<kPlayCharacterLength> message;
    BuildPlayCharacter(message, name ? name : "", password ? password : "", slot);
    sendToCurrentConnection(message);
    theApp().enteringWorld = true;
    config().AllowWindowResize = true;
}

bool runLoginSequence(const std::string& account, const std::string& password, bool savePassword)
{
    ClientConfig& c = config();
    c.DontRememberPassword = !savePassword;
    if (!connectionHasSocket()) {
        netGumpHooks().OpenWaitingGump("Connecting... ", false, false);
        netGumpHooks().UpdateDeathFade();  // the box shows before the connect blocks
        if (!CApp::ConnectLoginServer()) {
            netGumpHooks().OpenWaitingGump("Couldn't connect to Orvane Online.  Please try again in a few moments.",
                                           true, false);
            return false;
        }
    }
    CApp::VerifyAccount(account.c_str(), password.c_str(), c.NextLoginKey);
    c.AcctID = account.substr(0, kNameMax);
    saveConfigDirective("AcctID", c.AcctID.c_str());
    if (savePassword) {
        c.AcctPassword = password;
        std::string scrambled = password;
        CApp::ScrambleText(scrambled);
        saveConfigDirective("RememberAcctPW", "yes");
        saveConfigDirective("AcctPassword", scrambled.c_str());
    } else {
        saveConfigDirective("RememberAcctPW", "no");
        saveConfigDirective("AcctPassword", "");
    }
    return true;
}
