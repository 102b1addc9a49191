/*
 * Keeps the front end's shared state and carries a session between the main menu, the character
 * list and the world. A waiting box is opened over an owner gump, which it remembers so that
 * dismissing it can bring that gump back, while WatchServerAnswer swaps a box that has waited too
 * long for a notice. The side buttons of the front screens are built from small records and lead
 * to web pages, the credits, the intro or the program's end. Going back to the menu follows a
 * fixed order: log-out notice, fresh connection, cleared flags, then a new main menu.
 */
#include "frontend/front_end.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "frontend/char_select.h"
#include "frontend/credits.h"
#include "frontend/main_menu.h"
#include "gfx/graphic_manager.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/net_hooks.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "window/mainwindow.h"
#include "world/model/drawmanager.h"

#include <cstring>
#include <string>

FrontScreens& frontScreens()
{
    // Built on the first call and handed out by reference, so every caller reads and writes the
    // same entries.
    static FrontScreens screens;
    return screens;
}

FrontEndLinks& frontEndLinks()
{
    static FrontEndLinks links;
    return links;
}

FrontEndAddresses& frontEndAddresses()
{
    static FrontEndAddresses addresses;
    return addresses;
}

void DeleteFrontWaitingBox()
{
    delete CGumpManager::currentWaitingBox();  // its destructor clears the entry
    CGumpManager::setCurrentWaitingBox(nullptr);
}

CGump* OpenFrontWaitingBox(const char* text, CGump* owner, bool button, bool logout)
{
    // The transport's boxes and the front end's are one sequence: the gump manager's net hooks
    // replace the current box with the new one.
    netGumpHooks().OpenWaitingGump(text, button, logout);
    // The owner can be set only now, since it is stored in the box that the hook has just made
    // current.
    GiveWaitingBoxOwner(owner);
    CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox());
    // Only a box with a button that is not a log-out box gets this callback; a log-out box keeps
    // the action it was opened with.
    if (box && button && !logout && box->button() && box->button()->IsButtonGump())
        static_cast<CButtonGump*>(box->button())->callback = DismissFrontWaitingBox;
    return CGumpManager::currentWaitingBox();
}

void DismissFrontWaitingBox(CGump* gump)
{
    CWaitingGump* box = CWaitingGump::From(gump);
    if (!box) return;
    const FrontScreens& screens = frontScreens();
    // A box whose cancel returns to the menu counts as having no hidden gump, so place stays null
    // and neither the message nor the clearing of the session character below happens.
    const CGump* shown = box->cancelReturnsToMenu ? nullptr : box->hiddenGump;
    const char* place = nullptr;
    CLoginGump* list = nullptr;
    if (shown && (shown == screens.mainMenu || shown == screens.loginPanel)) place = "the main menu";
    else if (shown && shown == screens.characterList) place = "the character list", list = screens.characterList;
    // Place and list are worked out before this call because the box is not touched again after
    // it.
    CWaitingGump::CancelButton(box);
    // The character list comes back as a log-in shows it, with the keyboard: the box gives back
    // only the focus it took, and a Play pressed with the mouse left none to take (Enter plays
    // and Escape goes back to the main menu again).
    if (list && frontScreens().characterList == list) list->Show();
    if (place && !list) ForgetSessionCharacter();  // back at the main menu
    if (place) ZQReport::message("DismissFrontWaitingBox: the box was dismissed; back at %s.\n", place);
}

void GiveWaitingBoxOwner(CGump* owner)
{
    if (CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox())) box->hiddenGump = owner;
}

// A box is recognised by its exact text, trailing space included. A progress text that is changed
// where its box is opened must be changed here too, or the box is no longer timed.
bool WaitsForServer(const CGump* gump)
{
    const CWaitingGump* box = CWaitingGump::From(const_cast<CGump*>(gump));
    if (!box) return false;
    for (const char* progress : {"Connecting... ", "Verifying Account... ", "Entering Corvessa...",
                                 "Creating character... ", "Deleting character... "})
        if (std::strcmp(box->text.data(), progress) == 0) return true;
    return false;
}

namespace {

// The box being watched and the time its wait for the server began (or last went on after a connect).
struct AnswerWatch {
    // Used only for comparison and never followed, so it may outlive the box. The text is compared
    // as well, which restarts the wait when the same box, or a new one at the same address, shows
    // another text.
    const CGump* box = nullptr;
    std::string text;
    uint64_t since = 0;
};
AnswerWatch g_answerWatch;

bool connecting()
{
    CClientSock* sock = currentConnection();
    return CApp::connectingToLoginServer() || (sock && sock->connectPending());
}

}  // namespace

// Meant to be called again and again: each call either clears the watch, starts it or checks the
// time that has passed.
void WatchServerAnswer()
{
    CGump* current = CGumpManager::currentWaitingBox();
    const uint64_t now = platform::clock().monotonicMs();
    AnswerWatch& w = g_answerWatch;
    // Time spent connecting does not count. The watch is cleared while a connect is pending, so
    // the full timeout starts with the first call after it.
    if (!WaitsForServer(current) || connecting()) {
        w = AnswerWatch{};
        return;
    }
    auto* box = static_cast<CWaitingGump*>(current);
    if (box != w.box || w.text != box->text.data()) {
        w = AnswerWatch{box, box->text.data(), now};
        return;
    }
    // With a wait begun at 5000, calls return here until the clock reaches 5000 +
    // kServerAnswerTimeoutMs.
    if (now - w.since < kServerAnswerTimeoutMs) return;
    ZQReport::error("WatchServerAnswer: the server gave no answer within %u s while '%s' was shown; the connection "
                    "is closed.\n",
                    kServerAnswerTimeoutMs / 1000, w.text.c_str());
    w = AnswerWatch{};
    // The owner is read before the new box replaces this one, so that the notice hides the same
    // gump.
    CGump* owner = box->hiddenGump;
    CApp::CancelConnectLoginServer();
    theApp().shardChosen = false;
    if (CClientSock* sock = currentConnection()) sock->Close();
    if (CClientSock* login = previousConnection()) login->Close();
    OpenFrontWaitingBox(kNoAnswerText, owner, true, true);
}

// ---- the side buttons

namespace {

// The art numbers are in the order up, down, hover, so the initialisers below run 5516, 5518, 5517
// rather than in rising order.
struct SideButton {
    int32_t up, down, hover;
    int x, y;
    void (*action)();
    int32_t tooltip;
};

void addSideButton(CGump* screen, const SideButton& b, bool disabled)
{
    // Copied out because the lambda outlives the call, while b refers to a temporary of the
    // caller.
    void (*action)() = b.action;
    auto* button = new CButtonGump(b.x, b.y, screen, CButtonGump::kPush, 0, [action](CGump*) { action(); }, b.up,
                                   b.down, 0);
    button->hoverArt = b.hover;
    button->tooltip = b.tooltip;
    button->disabled = disabled ? 1 : 0;
    CGumpManager::AddGump(button, screen);
}

void openWebPage(const char* address)
{
    // Only the secure web addresses of the settings are handed to the browser.
    if (!address || std::strncmp(address, "https://", 8) != 0) {
        ZQReport::error("openWebPage: '%s' is not an https address; not opened.\n", address ? address : "");
        return;
    }
    LeaveFullScreen();
    OpenURL(address);
}

// Without a link the quit is only posted as an event, so this function returns and its callers
// must be able to carry on.
void endProgram(int code)
{
    if (frontEndLinks().endProgram) frontEndLinks().endProgram(code);
    else platform::postQuit(code);
}

// The log-out notice through the current connection, sent before the connection goes.
void sendLogoutNotice(CClientSock& sock)
{
    PacketStorage<kLogoutNoticeLength> notice;
    BuildLogoutNotice(notice);
    sock.SendPacket(notice);
    // Flushed at once because the caller replaces this connection next.
    sock.FlushAll();
}

// The connection goes (after the log-out notice) and a fresh one without a socket takes its place.
void replaceConnectionAfterLogout()
{
    // Without a current connection there is no notice to send, but a fresh one is still put in
    // place.
    if (CClientSock* sock = currentConnection()) sendLogoutNotice(*sock);
    replaceCurrentConnection(new CClientSock());
}

void clearSessionFlags()
{
    CApp& app = theApp();
    app.inGame = false;
    app.loginConnecting = false;
    app.shardChosen = false;
    // Out of the world: no keep-alive goes to the fresh connection, and nothing saves a desktop for
    // the character that left.
    app.setWorldEntered(false);
}

}  // namespace

// The only side button that is added disabled.
void AddAccountPageButton(CGump* s) { addSideButton(s, {5516, 5518, 5517, 14, 268, AccountPageButton, 100003}, true); }
void AddMyAccountButton(CGump* s) { addSideButton(s, {5519, 5521, 5520, 14, 146, MyAccountButton, 100000}, false); }
void AddQuitButton(CGump* s) { addSideButton(s, {5513, 5515, 5514, 555, 4, QuitProgramButton, 100011}, false); }
void AddRegistrationButton(CGump* s)
{
    addSideButton(s, {5522, 5524, 5523, 14, 205, RegistrationPageButton, 100001}, false);
}
void AddSupportButton(CGump* s) { addSideButton(s, {5525, 5527, 5526, 14, 434, SupportPageButton, 100002}, false); }
void AddLogOutButton(CGump* s)
{
    // The intro replay logs out: only the log-in panel carries it.
    if (!s || !s->IsAcctLoginGump()) return;
    // Built by hand because ReplayIntroButton takes the gump, while addSideButton accepts only
    // actions without an argument.
    auto* button = new CButtonGump(14, 386, s, CButtonGump::kPush, 0, ReplayIntroButton, 5510, 5512, 0);
    button->hoverArt = 5511;
    button->tooltip = 100005;
    CGumpManager::AddGump(button, s);
}
void AddCreditsButton(CGump* s) { addSideButton(s, {5507, 5509, 5508, 14, 410, CreditsButton, 100006}, false); }

// The log-in panel gets seven buttons and other screens six, as the log-out button leaves them
// out.
void AddFrontScreenButtons(CGump* screen)
{
    AddAccountPageButton(screen);
    AddMyAccountButton(screen);
    AddQuitButton(screen);
    AddRegistrationButton(screen);
    AddSupportButton(screen);
    AddLogOutButton(screen);
    AddCreditsButton(screen);
}

void AccountPageButton() { openWebPage(frontEndAddresses().accountPage); }
void MyAccountButton() { openWebPage(frontEndAddresses().accountSite); }
void RegistrationPageButton() { openWebPage(frontEndAddresses().registrationSite); }
void SupportPageButton() { openWebPage(frontEndAddresses().supportSite); }

void QuitProgramButton() { endProgram(0); }

void ShutdownAndQuitButton()
{
    // The desktop is saved first, while the gumps it describes are still open.
    CGumpManager::SaveDesktop();
    CApp::ResetWorld();
    CGumpManager::CloseAllGumps();
    endProgram(0);
}

void CreditsButton()
{
    // Run holds its own loop, so this button's press does not return until the roll has ended.
    CCredits credits;
    if (!credits.Run()) ZQReport::message("CreditsButton: there are no credits to show.\n");
}

// The argument stays unnamed and unused: the button behind it is deleted partway through.
void ReplayIntroButton(CGump*)
{
    replaceConnectionAfterLogout();
    clearSessionFlags();
    delete frontScreens().mainMenu;  // with its panel (and the button whose press runs this)
    PlayIntroVideo();
    ShowNewMainMenu();
}

void ReturnToMainMenu()
{
    // Tested before clearSessionFlags resets these flags; later, both cases would look the same.
    if (theApp().worldEntered() || theApp().inGame)
        ZQReport::message("ReturnToMainMenu: logged out of the world; back at the main menu.\n");
    else
        ZQReport::message("ReturnToMainMenu: back at the main menu.\n");
    replaceConnectionAfterLogout();
    clearSessionFlags();
    if (CGump* pointer = CGumpManager::questPointer()) pointer->visible = 0;
    CApp::ResetWorld();
    CGumpManager::CloseAllGumps();
    if (CGump* view = CGumpManager::gameView()) view->visible = 0;
    SetMainWindowTitle("");
    ForgetSessionCharacter();
    if (frontEndLinks().resetMessenger) frontEndLinks().resetMessenger();
    DrawManager::scrollX = DrawManager::scrollY = 0;
    // Only a windowed client is resized to 640 by 480; full screen keeps its rectangle.
    if (!mainWindowState().fullScreen) SetMainWindowRect(0, 0, 640, 480);
    CApp::ClearScreenBuffer();
    ShowNewMainMenu();
}

void LogOutConfirmed() { ReturnToMainMenu(); }

// Clears the shard name in both places that hold it, the settings and the application.
void ForgetSessionCharacter()
{
    ClientConfig& c = config();
    c.PlayerName.clear();
    c.ShardName.clear();
    theApp().shardName.clear();
}

GumpBitmap* MakeFrontScreenFrame(CGump* screen, int32_t artId, const char* tableTag, const char* pictureTag)
{
    screen->x = screen->y = 0;
    screen->width = screen->pitch = 640;
    screen->height = 480;
    screen->artId = artId;
    MakeFrameTable(screen, 1, tableTag);
    // The caller gets null when no frame table could be made; the screen's position, size and art
    // are set by then.
    if (!screen->frames) return nullptr;
    screen->frames[0].picture = NewFramePicture(640, 480, pictureTag);
    return screen->frames[0].picture;
}

// Tests the picture's rectangle, not its pixels: a 640 by 480 picture takes x from 0 to 639 and y
// from 0 to 479. Without a picture no point is inside.
bool InsideFramePicture(const CGump* gump, int px, int py)
{
    const GumpBitmap* p = gump->framePicture(0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height;
}

CMainMenuGump* ShowNewMainMenu()
{
    // The old menu goes before the new one is built and recorded; with none there, the delete does
    // nothing.
    delete frontScreens().mainMenu;
    auto* menu = new CMainMenuGump();
    frontScreens().mainMenu = menu;
    CGumpManager::AddGump(menu);
    return menu;
}
