/*
 * Builds the main menu with its log-in panel and carries a log-in from the typed fields to the
 * account check. The menu's constructor makes the panel and enters it in frontScreens(), where
 * LogIn looks it up. LogIn copies the texts and the save choice into runLoginSequence, which
 * verifies at once on an open connection and otherwise starts a connect whose callback verifies
 * later or shows a failure box. Cancel and ReLogIn close the socket, the first for a fresh menu,
 * the second to repeat the log-in with the values kept in memory.
 */
#include "frontend/main_menu.h"

#include "appstate/app.h"
#include "config/config.h"
#include "config/config_file.h"
#include "frontend/front_end.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/control_links.h"
#include "gump/controls/simple_gumps.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "net/client_sock.h"
#include "net/net_hooks.h"
#include "window/mainwindow.h"
#include "world/model/drawmanager.h"

#include <cstdio>

namespace {

// Cleared when a panel is built while the remember flag is off; each log-in sets it to the new
// remember flag.
bool g_savePasswordAllowed = true;

// The hues are shared by labels and fields; the version line and the save-password label pass a
// font and hue of their own.
constexpr int kLabelFont = 2;
constexpr int kLabelHue = 847;
constexpr int kSelectedHue = 35;
constexpr int kHoverHue = 696;

// No connection object counts as not connected, so runLoginSequence then takes the connect path.
bool connectionIsMade()
{
    CClientSock* sock = currentConnection();
    return sock && sock->isConnected();
}

// A one-line label of the label kind: text that cannot be edited.
void addLabel(CGump* parent, int x, int y, int width, int height, int font, int hue, const char* text)
{
    auto* label = new CInputControlGump(kGivenSizeField, x, y, parent, width, height, kInputText, 64, font, hue, false,
                                        false, false);
    label->SetText(text);
    label->Redraw();
    CGumpManager::AddGump(label, parent);
}

// Both fields share the x position, the size and the length limit kFieldMax. The field becomes a
// child of the panel, which keeps only a plain pointer to it.
CLoginInputGump* addField(CAcctLoginGump* panel, int y, int topMargin, int32_t tooltip, bool masked)
{
    auto* field = new CLoginInputGump(328, y, panel, 210, 30, kInputText, CAcctLoginGump::kFieldMax, 5, kLabelHue,
                                      true, false, false);
    field->leftMargin = 7;
    field->topMargin = static_cast<uint8_t>(topMargin);
    field->highlightHue = kSelectedHue;
    field->hoverHue = kHoverHue;
    field->tooltip = tooltip;
    field->password = masked ? 1 : 0;
    field->Redraw();
    CGumpManager::AddGump(field, panel);
    return field;
}

// Steps 3 and 4 of a log-in once connected: verify the account and remember what the panel holds.
void verifyAndRemember(const std::string& account, const std::string& password, bool savePassword, CGump* owner)
{
    ClientConfig& c = config();
    CApp::VerifyAccount(account.c_str(), password.c_str(), c.NextLoginKey);
    // This comes after VerifyAccount because it gives an owner to the current waiting box, which
    // is then the one for the account check.
    GiveWaitingBoxOwner(owner);
    // Kept whether or not the password is saved: ReLogIn takes the password from here.
    theApp().accountPassword = password;
    c.AcctID = account.substr(0, kNameMax);
    saveConfigDirective("AcctID", c.AcctID.c_str());
    if (savePassword) {
        // The writer hands a password key to the credential store; the file keeps it empty.
        c.AcctPassword = password;
        // ScrambleText works in place, so it gets a copy; c.AcctPassword keeps the plain text that
        // the next menu puts into the password field.
        std::string scrambled = password;
        CApp::ScrambleText(scrambled);
        saveConfigDirective("RememberAcctPW", "yes");
        saveConfigDirective("AcctPassword", scrambled.c_str());
    } else {
        // Writing both keys replaces a password saved by an earlier log-in.
        saveConfigDirective("RememberAcctPW", "no");
        saveConfigDirective("AcctPassword", "");
    }
    if (owner) owner->visible = 0;
}

void updateChildren(CGump* gump)
{
    for (GumpCursor c(gump->firstChild); CGump* g = c.take();) g->Update();
}

}  // namespace

// ---- the main menu

CMainMenuGump::CMainMenuGump()
{
    debugName = kDebugName;
    CApp& app = theApp();
    app.inGame = false;
    mainWindowState().viewOffsetX = mainWindowState().viewOffsetY = 0;
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
    DrawManager::InvalidateAll();
    // Full screen is left and entered again only after the play area has been set to 640x480
    // above.
    if (mainWindowState().fullScreen) {
        SetWindowedMode();
        SetFullScreen();
    }
    CGumpManager::CreateGumpDC();
    SetMainWindowRect(0, 0, 640, 480);
    DrawManager::InvalidateAll();
    app.enteringWorld = false;

    GumpBitmap* p = MakeFrontScreenFrame(this, kArt, "MainMenu framedata", "MainMenu frame0 pBMP");
    CApp::ClearScrolledBuffer();
    // Paint order matters: the tiles lie lowest, the menu art covers them and the logo comes last.
    // Without a picture only the painting is skipped; the buttons and the panel are still made.
    if (p) {
        TileGumpArt(kTileArt, p);
        GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), p->width, p->height);
        GumpArtDraw(CopySpan, kLogoArt, 0, 4, p->pixels(), p->width, p->height);
    }

    // The menu's own side buttons lie under the panel (which covers the whole screen), so the
    // panel's set takes the presses: a press on one of those keeps the keyboard in the panel's
    // field, where the menu's would take it from the field.
    AddFrontScreenButtons(this);
    auto* panel = new CAcctLoginGump();
    // LogIn finds the panel through this entry and returns at once when it is null, so without it
    // the arrow and Enter would do nothing.
    frontScreens().loginPanel = panel;
    const ClientConfig& c = config();
    if (!c.AcctID.empty()) {
        panel->account->SetText(c.AcctID.c_str());
        panel->account->Redraw();
    }
    // Both tests are needed: after a log-in without saving, c.AcctPassword may still hold an older
    // password while the flag is off.
    if (c.RememberAcctPW && !c.AcctPassword.empty()) {
        panel->password->SetText(c.AcctPassword.c_str());
        panel->password->Redraw();
    }
    CGumpManager::AddGump(panel, this);
    // A new player has no remembered account: what they type first is the account name.
    panel->FocusFirstEmptyField();
}

CMainMenuGump::~CMainMenuGump()
{
    // The entry is cleared only while it still points here, so a newer menu that is already
    // registered keeps its place.
    if (frontScreens().mainMenu == this) frontScreens().mainMenu = nullptr;
    FreeFrameTable(this, {"MainMenu frame0 pBMP"}, "MainMenu framedata");
}

bool CMainMenuGump::IsPointInside(int px, int py) { return visible && InsideFramePicture(this, px, py); }

// Enter that reaches the menu instead of the panel logs in as well.
void CMainMenuGump::OnEnter()
{
    if (CAcctLoginGump* panel = frontScreens().loginPanel) CAcctLoginGump::LogIn(panel);
}

// The panel is a child of the menu, so this call reaches CAcctLoginGump::Update, which controls
// the blinking arrow.
void CMainMenuGump::Update() { updateChildren(this); }

// ---- the log-in panel

CAcctLoginGump::CAcctLoginGump()
{
    debugName = kDebugName;
    tooltip = -1;
    if (GumpBitmap* p = MakeFrontScreenFrame(this, kArt, "AcctLogin framedata", "AcctLogin frame0 pBMP")) {
        DrawGumpBackgroundRect(128, 288, 451, 157, 5054, p, false);
        GumpArtDraw(CopySpan, 1418, 286, 45, p->pixels(), p->width, p->height);
    }

    addLabel(this, 250, 303, 320, 30, kLabelFont, kLabelHue, "Log in to Orvane Online");
    char version[64];
    std::snprintf(version, sizeof version, "ZQ Version %s.", "1.26.4a");
    addLabel(this, 283, 453, 360, 30, 9, 846, version);
    addLabel(this, 180, 343, 160, 30, kLabelFont, kLabelHue, "Account Name");
    addLabel(this, 180, 383, 140, 30, kLabelFont, kLabelHue, "Password");

    // Both fields must exist before select runs, because it changes and redraws the other field
    // too.
    account = addField(this, 343, 0, 100009, false);
    password = addField(this, 383, 2, 100010, true);
    CGumpManager::ReleaseFocus();
    select(password);

    ClientConfig& c = config();
    // With the remember flag off, the global file is reset as well and the toggle below is built
    // disabled, with its label in hue 995 instead of 902.
    if (!c.RememberAcctPW) {
        g_savePasswordAllowed = false;
        ClientFileBatch oneWrite;
        saveConfigDirectiveGlobal("RememberAcctPW", "no");
        saveConfigDirectiveGlobal("AcctPassword", "");
        saveConfigDirectiveGlobal("NumPassTries", "-1");
    } else {
        g_savePasswordAllowed = true;
    }
    addLabel(this, 348, 419, 320, 30, 9, g_savePasswordAllowed ? 902 : 995, "Save Password");
    savePassword = new CToggleControlGump(328, 417, this, 210, 211, 9, 902, "", c.RememberAcctPW ? 1 : 0, 210, 211);
    savePassword->tooltip = 1053;
    savePassword->disabled = g_savePasswordAllowed ? 0 : 1;
    savePassword->Redraw();
    CGumpManager::AddGump(savePassword, this);

    arrow = new CButtonGump(610, 445, this, CButtonGump::kPush, 0, LogIn, 5540, 5542, 0);
    arrow->hoverArt = 5541;
    arrow->tooltip = 100008;
    arrow->blinkPeriod = 12;
    arrow->blinkLength = 6;
    CGumpManager::AddGump(arrow, this);
    AddFrontScreenButtons(this);
}

CAcctLoginGump::~CAcctLoginGump()
{
    if (frontScreens().loginPanel == this) frontScreens().loginPanel = nullptr;
    FreeFrameTable(this, {"AcctLogin frame0 pBMP"}, "AcctLogin framedata");
}

bool CAcctLoginGump::IsPointInside(int px, int py) { return InsideFramePicture(this, px, py); }

// Keeps exactly one of the two fields highlighted and gives that one the keyboard focus.
void CAcctLoginGump::select(CLoginInputGump* field)
{
    CLoginInputGump* other = field == account ? password : account;
    other->highlighted = 0;
    other->Redraw();
    // Set before the focus moves, so that OnChildFocus, if the move calls it, finds the field
    // highlighted and returns.
    field->highlighted = 1;
    CGumpManager::SetFocusGump(field);
    field->Redraw();
}

// The constructor selects the password field before the texts are filled in; this corrects the
// choice afterwards. With no remembered account the focus moves to the account field; with an
// account name present the password field is the choice, and nothing happens if it already has the
// focus.
void CAcctLoginGump::FocusFirstEmptyField()
{
    CLoginInputGump* field = account->TextLength() == 0 ? account : password;
    if (CGumpManager::focusGump() == field) return;
    CGumpManager::ReleaseFocus();
    select(field);
}

void CAcctLoginGump::OnTab()
{
    // Read first, because ReleaseFocus below gives up the focus that decides where Tab goes. If
    // neither field had it, neither is selected.
    CGump* had = CGumpManager::focusGump();
    BringToFront(false);
    CGumpManager::ReleaseFocus();
    if (had == account) select(password);
    else if (had == password) select(account);
    if (CGump* now = CGumpManager::focusGump(); now == account || now == password)
        static_cast<CLoginInputGump*>(now)->Redraw();
}

// Brings the highlight in line when a field gets the focus by a way other than select. If the
// password field is highlighted and the account field takes the focus, the two flags swap and both
// are redrawn; other children are ignored.
void CAcctLoginGump::OnChildFocus(CGump* child)
{
    if (child != account && child != password) return;
    auto* field = static_cast<CLoginInputGump*>(child);
    if (field->highlighted) return;
    CLoginInputGump* other = field == account ? password : account;
    field->highlighted = 1;
    other->highlighted = 0;
    field->Redraw();
    other->Redraw();
}

void CAcctLoginGump::Update()
{
    // The arrow blinks only while both fields hold text; with either one empty the blink art goes
    // back to 0.
    bool filled = account->TextLength() > 0 && password->TextLength() > 0;
    arrow->blinkArt = filled ? kArrowBlinkArt : 0;
    updateChildren(this);
}

void CAcctLoginGump::LogIn(CGump* gump)
{
    auto* panel = frontScreens().loginPanel;
    // A null gump stands for the current panel; a gump other than the registered panel is ignored.
    if (!panel || (gump && gump != panel)) return;
    ClientConfig& c = config();
    c.AcctLastName.clear();
    std::string accountName = panel->account->GetText();
    std::string pass = panel->password->GetText();
    // The toggle's state counts only while saving is allowed: a panel built with the remember flag
    // off gives false here whatever the toggle holds.
    bool remember = g_savePasswordAllowed && panel->savePassword->state != 0;
    g_savePasswordAllowed = remember;
    c.RememberAcctPW = remember;
    runLoginSequence(accountName, pass, remember, panel);
}

void CAcctLoginGump::Cancel(CGump* gump)
{
    delete gump;
    // Emptied before ShowNewMainMenu, whose new menu registers its own panel; clearing it
    // afterwards would lose that entry.
    frontScreens().loginPanel = nullptr;
    ShowNewMainMenu();
    theApp().loginConnecting = false;
    theApp().shardChosen = false;
    if (CClientSock* sock = currentConnection()) sock->Close();
    SetMainWindowTitle("");
}

void runLoginSequence(const std::string& account, const std::string& password, bool savePassword, CGump* owner)
{
    config().DontRememberPassword = !savePassword;
    // On an open connection the account is verified directly and no "Connecting... " box is shown.
    if (connectionIsMade()) {
        verifyAndRemember(account, password, savePassword, owner);
        return;
    }
    if (owner) owner->visible = 0;
    // The connect never waits: the box is drawn at once and the network passes carry the connect on.
    CGump* box = OpenFrontWaitingBox("Connecting... ", frontScreens().mainMenu, true, false);
    // Its button (and Enter or Escape) gives up the connect: the walk over the servers ends, and
    // the log-in panel shows again for another try.
    if (box && box->firstChild && box->firstChild->IsButtonGump())
        static_cast<CButtonGump*>(box->firstChild)->callback = [](CGump* shown) {
            // The box shows only its owner, the main menu, when dismissed. The panel hidden for
            // the connect must therefore be made visible here.
            CApp::CancelConnectLoginServer();
            if (CClientSock* sock = currentConnection()) sock->Close();
            if (CAcctLoginGump* panel = frontScreens().loginPanel) panel->visible = 1;
            DismissFrontWaitingBox(shown);
        };
    netGumpHooks().UpdateDeathFade();
    // The texts are captured as copies, since the callback may run after this function has
    // returned and its reference parameters are gone. The owner is a bare pointer, so it is looked
    // up among the linked gumps before it is used.
    CApp::ConnectLoginServer([account, password, savePassword, owner](bool connected) {
        // The owner may have gone while the connect went on.
        CGump* shown = GumpIsLinked(owner) ? owner : nullptr;
        // The "Connecting... " box goes first on both outcomes, before the failure box or the one
        // for the account check.
        DeleteFrontWaitingBox();
        if (!connected) {
            OpenFrontWaitingBox("Couldn't connect to Orvane Online.  Please try again in a few moments.", shown, true,
                                false);
            return;
        }
        verifyAndRemember(account, password, savePassword, shown);
    });
}

void ReLogIn(CGump* gump)
{
    // Closed first so that runLoginSequence connects anew instead of verifying on the old
    // connection.
    if (CClientSock* sock = currentConnection()) sock->Close();
    // The character list is left: the log-in's account keys go to the global file, and the shard
    // screen names the shard again.
    ForgetSessionCharacter();
    const ClientConfig& c = config();
    // The gump may be null, as from the profession screen's Back button; then nothing is hidden
    // and the boxes have no owner.
    runLoginSequence(c.AcctID, theApp().accountPassword, c.RememberAcctPW, gump);
}
