// What the network layer calls in the application core and in the gump framework: small
// interfaces that those modules implement. Until they do, the defaults here stand in: they keep
// the flags, send what the network half of a call sends, and leave out what is drawn.
#pragma once

#include <cstdint>
#include <string>

enum class ChosenServer { Ready, Pending, None };

// The application core's side (CApp, ChooseServer, the language manager, the text settings).
class NetAppHooks {
public:
    virtual ~NetAppHooks() = default;

    // CApp flags.
    virtual bool connectingFlag() const { return m_connecting; }
    virtual bool inGameFlag() const { return m_inGame; }
    virtual bool quietNetworkFlag() const { return m_quietNetwork; }
    virtual bool keepAliveFlag() const { return m_keepAlive; }
    virtual void setConnectingFlag(bool on) { m_connecting = on; }
    virtual void setInGameFlag(bool on) { m_inGame = on; }
    virtual void setQuietNetworkFlag(bool on) { m_quietNetwork = on; }
    virtual void setKeepAliveFlag(bool on) { m_keepAlive = on; }

    // ChooseServer: 0 the main login-server list, 1 the backup list. Remembers the chosen server
    // (a host name is looked up without waiting), clears the current connection's game-server and
    // game-stream flags and the keep-alive flag, and sets the quiet-network flag when no server is
    // configured. The default has no list.
    virtual void ChooseServer(int list);
    // Where the choice stands: Ready with the server's address (host byte order) and port; Pending
    // while its name is being looked up (ask again on a later pass; the look-up has a time-out);
    // None when there is no server (no entry, or the look-up failed or timed out).
    virtual ChosenServer chosenServer(uint32_t& address, uint16_t& port);

    // The account name, password and NextLoginKey byte that the log-in panel remembered.
    virtual bool rememberedLogin(std::string& account, std::string& password, uint8_t& loginKey) const;
    // CApp::VerifyAccount: shows "Verifying Account... " and sends the account log-in 0x80 through
    // the current connection. The default sends 0x80.
    virtual void VerifyAccount(const char* account, const char* password, uint8_t loginKey);

    // LanguageManager::getUserLanguage: the three-letter code and a zero byte.
    virtual void userLanguageCode(char out[4]) const;

    // The per-character text settings.
    virtual uint16_t speechHue() const { return 0x02B2; }
    virtual uint16_t speechFont() const { return 3; }
    virtual uint16_t emoteHue() const { return 0x0022; }
    virtual uint16_t emoteFont() const { return 3; }

    // The target state: the pending request's target id and cursor flag, leaving targeting mode
    // (CApp::CancelTarget) and clearing the cursor flag.
    virtual uint32_t targetId() const { return 0; }
    virtual uint8_t targetCursorFlag() const { return 0; }
    virtual void CancelTarget() {}
    virtual void clearTargetCursorFlag() {}

protected:
    bool m_connecting = false;
    bool m_inGame = false;
    bool m_quietNetwork = false;
    bool m_keepAlive = false;
};

// The gump framework's side, and the world model's last target.
class NetGumpHooks {
public:
    virtual ~NetGumpHooks() = default;

    // The current waiting box of the gump manager.
    virtual bool waitingBoxOpen() const { return m_waitingBox; }
    // CGumpManager::OpenWaitingGump: a centred modal box that becomes the current waiting box.
    virtual void OpenWaitingGump(const char* message, bool button, bool logOut);
    // Deletes the drag gump of the item held on the mouse, if any.
    virtual void deleteHeldItem() {}
    // GraphicManager::UpdateDeathFade: draws one whole frame.
    virtual void UpdateDeathFade() {}

    // The last target of the world model, and the health bar that follows it.
    virtual uint32_t lastTargetSerial() const { return 0; }
    virtual void setLastTargetObject(uint32_t serial) { (void)serial; }
    virtual void setLastTargetLocation(int x, int y, int z, uint16_t graphic)
    {
        (void)x, (void)y, (void)z, (void)graphic;
    }
    virtual void OpenLastTargetBar(uint32_t serial) { (void)serial; }
    // Forgets the pending name-request gump.
    virtual void clearPendingNameRequest() {}

protected:
    bool m_waitingBox = false;
};

NetAppHooks& netAppHooks();
NetGumpHooks& netGumpHooks();

// Puts an implementation in place of the defaults (null restores them). The caller keeps ownership.
void setNetAppHooks(NetAppHooks* hooks);
void setNetGumpHooks(NetGumpHooks* hooks);
