// The main menu (CMainMenuGump) and its log-in panel (CAcctLoginGump: account and password fields,
// the save-password box and the log-in arrow); logging in (CAcctLoginGump::LogIn, runLoginSequence),
// cancelling back to a fresh menu, and logging in again with the remembered values (ReLogIn).
#pragma once

#include "gump/core/gump.h"

#include <string>

class CButtonGump;
class CLoginInputGump;
class CToggleControlGump;

class CMainMenuGump : public CGump {
public:
    static constexpr const char* kDebugName = "MainMenu gump";
    static constexpr int32_t kArt = 5500;
    static constexpr int32_t kTileArt = 3604;
    static constexpr int32_t kLogoArt = 5536;

    // Resets the play area to 640x480 out of the game, paints the menu's picture, builds its log-in
    // panel (left in the registry) with the remembered account, and adds the side buttons.
    CMainMenuGump();
    ~CMainMenuGump() override;

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int, int) override { BringToFrontHandler(); }
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnEnter() override;
    void Update() override;
    bool IsGameAreaRelative() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }
};

class CAcctLoginGump : public CGump {
public:
    static constexpr const char* kDebugName = "AcctLogin gump";
    static constexpr int32_t kArt = 1040;
    static constexpr int kFieldMax = 16;
    static constexpr int32_t kArrowBlinkArt = 5541;

    CAcctLoginGump();
    ~CAcctLoginGump() override;

    // The log-in arrow and Enter: the fields' texts become the remembered log-in, then connect
    // (when no socket is open) and verify the account.
    static void LogIn(CGump* panel);
    // Escape: the panel and its menu go, a fresh menu comes, the socket closes.
    static void Cancel(CGump* panel);

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int, int) override { BringToFrontHandler(); }
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnTab() override;
    void OnEnter() override { LogIn(this); }
    void OnEscape() override { Cancel(this); }
    void OnChildFocus(CGump* child) override;
    void Update() override;
    bool IsGameAreaRelative() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsAcctLoginGump() const override { return true; }

    CButtonGump* arrow = nullptr;
    CLoginInputGump* account = nullptr;
    CLoginInputGump* password = nullptr;
    CToggleControlGump* savePassword = nullptr;

    // The keyboard focus goes to the first empty field (the password field when both are filled).
    void FocusFirstEmptyField();

private:
    void select(CLoginInputGump* field);
};

// The account log-in: connect when no connection is made yet ("Connecting... " owned by the main
// menu, shown before the connect starts; the connect never waits, the network passes carry it on;
// "Couldn't connect ..." owned by `owner` when no login server answers), then verify the account
// ("Verifying Account... " owned by `owner`), remember the account name and, with savePassword,
// the password (kept in the credential store). The password is also kept in memory for the game
// log-in.
void runLoginSequence(const std::string& account, const std::string& password, bool savePassword,
                      CGump* owner = nullptr);

// Connects and logs in again with the remembered values; the gump is hidden meanwhile and owns the
// failure message.
void ReLogIn(CGump* gump);
