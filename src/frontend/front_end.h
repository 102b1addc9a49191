// The front end's shared pieces: the registry of its current screens, the current waiting box with
// its owner, the side buttons of the front-end screens and their actions (web pages, quit, credits,
// intro replay), log-out (ReturnToMainMenu), and FrontEndLinks, what the front end asks of folders
// above it.
#pragma once

#include <cstdint>
#include <functional>

class CGump;
struct GumpBitmap;
class CMainMenuGump;
class CAcctLoginGump;
class CLoginGump;

// The one current instance of each front-end screen. Whoever makes a screen sets its entry; the
// screen's destructor clears it. The shard screen's is its own (CShardMapGump::current), the
// current waiting box the gump manager's (CGumpManager::currentWaitingBox).
struct FrontScreens {
    CMainMenuGump* mainMenu = nullptr;
    CAcctLoginGump* loginPanel = nullptr;
    CLoginGump* characterList = nullptr;
    CGump* professionScreen = nullptr;
    CGump* creationScreen = nullptr;
    CGump* startCityScreen = nullptr;
    CGump* tutorial = nullptr;
};
FrontScreens& frontScreens();

// What the front end asks of the folders above it. Empty entries do what their comment says.
struct FrontEndLinks {
    using Call = std::function<void()>;
    // The messenger link is deleted, its messages and addresses cleared, and a new link made (at
    // log-out). Empty: there is no messenger link.
    Call resetMessenger;
    // The later creation screens are deleted (their own modules fill these).
    // Empty: the registry entry is only forgotten.
    std::function<void(CGump*)> deleteScreen;
    // The profession screen that starts a new character, not yet linked. Empty: characters cannot
    // be created here yet, and the list stays.
    std::function<CGump*()> createProfessionScreen;
    // The end of the program with an exit code. Empty: the platform's quit with the code.
    std::function<void(int code)> endProgram;
};
FrontEndLinks& frontEndLinks();

// The current waiting box goes (when there is one).
void DeleteFrontWaitingBox();
// Deletes the current waiting box and opens a box with the text that shows `owner` again when its
// button is pressed; the button is hidden unless `button`; with `logout` the button logs out. It
// becomes the current waiting box and the modal gump. Returns it (null when none could be made).
// The button of a box that does not log out is DismissFrontWaitingBox.
CGump* OpenFrontWaitingBox(const char* text, CGump* owner, bool button, bool logout);
// Dismisses a box as its button does (CWaitingGump::CancelButton). A box that does not log out and
// shows the main menu (or its log-in panel) or the character list again says once in the log that
// the player is back there; a box that logs out leaves that to ReturnToMainMenu.
void DismissFrontWaitingBox(CGump* box);
// The current waiting box (opened by the transport or the application) shows `owner` again when
// dismissed.
void GiveWaitingBoxOwner(CGump* owner);

// The log-in road never waits for ever on the server. A waiting box that waits for the server's
// answer ("Connecting... ", "Verifying Account... ", "Entering Corvessa...", "Creating character... ",
// "Deleting character... ") and gets none within kServerAnswerTimeoutMs (time spent connecting does
// not count: connects have time-outs of their own) gives way to the kNoAnswerText box, whose button
// (or Enter or Escape) returns to the main menu; the connection is closed then. The frame step
// calls WatchServerAnswer.
constexpr uint32_t kServerAnswerTimeoutMs = 30000;
constexpr const char* kNoAnswerText = "The server did not answer.  Please try again in a few moments.";
void WatchServerAnswer();
// True for a box that waits for the server's answer (one of the texts above), false for a message box.
bool WaitsForServer(const CGump* box);

// The side buttons, in their table order; the replay-intro button only on the log-in panel.
void AddAccountPageButton(CGump* screen);
void AddMyAccountButton(CGump* screen);
void AddQuitButton(CGump* screen);
void AddRegistrationButton(CGump* screen);
void AddSupportButton(CGump* screen);
void AddLogOutButton(CGump* screen);
void AddCreditsButton(CGump* screen);
void AddFrontScreenButtons(CGump* screen);

// The side buttons' actions.
void AccountPageButton();
void MyAccountButton();
void RegistrationPageButton();
void SupportPageButton();
void QuitProgramButton();
void ShutdownAndQuitButton();
void CreditsButton();
void ReplayIntroButton(CGump* gump);

// The web pages of the side buttons. Only https addresses are opened.
struct FrontEndAddresses {
    const char* accountPage = "https://account.orvane.example/cgi-bin/zav_web.pl";
    const char* accountSite = "https://account.orvane.example/";
    const char* registrationSite = "https://register.orvane.example/";
    const char* supportSite = "https://support.orvane.example/";
};
FrontEndAddresses& frontEndAddresses();

// Log-out from anywhere: the log-out notice, a fresh connection object, the world reset, every gump
// closed, an empty title, the character and shard forgotten, a new messenger link and a new main
// menu.
void ReturnToMainMenu();
void LogOutConfirmed();

// The session's character and shard are forgotten: the character's name and the shard's, of the
// settings and of the application, are emptied. While both are named, settings are written into
// that character's own "zq.cfg" (perCharacterPath); the log-in that follows a way back to the main
// menu writes the account keys (AcctID, RememberAcctPW, AcctPassword), which belong in the global
// file. Every way back calls this: log-out (ReturnToMainMenu, and the boxes that log out), Escape
// at the character list (CharSelectReturnToMainMenu), its back arrow (ReLogIn, which logs in
// again), Back on the shard screen (ShardSelectBackButton), a box that shows the main menu again
// (DismissFrontWaitingBox) and the log-in panel shown again after the login server's refusal.
void ForgetSessionCharacter();

// The front-end screens' shared parts: a full-screen gump at (0, 0) of 640x480 with its art id and
// one frame of a cleared picture (returned, null when none could be made); and the hit test
// inside a gump's picture.
GumpBitmap* MakeFrontScreenFrame(CGump* screen, int32_t artId, const char* tableTag, const char* pictureTag);
bool InsideFramePicture(const CGump* gump, int x, int y);

// The main menu is built, made current and added at top level (the one before goes first).
CMainMenuGump* ShowNewMainMenu();
