// The front-end screens joined to what asks for them: the log-in messages' screen links, the gump
// framework's main menu, log-out and waiting-box links, and the controls' main-menu query.
#include "app/services.h"

#include "base/options.h"
#include "frontend/char_select.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "frontend/shard_list.h"
#include "gump/controls/control_links.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "messages/login_messages.h"

namespace {

// A registry entry's screen goes (through its module when it has one).
void deleteScreen(CGump*& entry)
{
    CGump* screen = entry;
    entry = nullptr;
    if (!screen) return;
    if (frontEndLinks().deleteScreen) frontEndLinks().deleteScreen(screen);
    else delete screen;
}

CLoginGump* list() { return frontScreens().characterList; }

}  // namespace

void wireFrontEnd()
{
    LoginScreenLinks& l = loginScreenLinks();
    l.deleteWaitingBox = DeleteFrontWaitingBox;
    l.openWaitingBox = [](const char* text, WaitingBoxOwner owner, bool button, bool logout) {
        CGump* shown = owner == WaitingBoxOwner::LoginPanel ? static_cast<CGump*>(frontScreens().loginPanel)
                                                            : static_cast<CGump*>(list());
        OpenFrontWaitingBox(text, shown, button, logout);
    };
    l.loginPanelExists = [] { return frontScreens().loginPanel != nullptr; };
    l.showLoginPanel = [](bool visible) {
        CGump* panel = frontScreens().loginPanel;
        if (panel) panel->visible = visible ? 1 : 0;
        // The panel shown again (after a refusal of the log-in) is the main menu again.
        if (panel && visible) ForgetSessionCharacter();
    };
    l.characterListExists = [] { return list() != nullptr; };
    l.newCharacterList = [] { NewCharacterList(); };
    l.deleteCharacterList = [] { delete list(); };
    l.addCharacter = [](const char* name, const char* password, int slot) {
        CLoginGump::AddCharacter(list(), name, password, slot);
    };
    l.removeCharacter = [](int slot) { CLoginGump::RemoveCharacter(list(), slot); };
    l.showCharacterList = [] {
        CLoginGump* l = list();
        if (!l) return;
        if (!GumpIsLinked(l)) CGumpManager::AddGump(l);
        l->Show();
    };
    l.startNewCharacter = [] { CharSelectNewButton(list()); };
    l.playCharacter = [] { CharSelectPlayButton(list()); };
    l.deleteProfessionScreen = [] { deleteScreen(frontScreens().professionScreen); };
    l.deleteStartCityScreen = [] { deleteScreen(frontScreens().startCityScreen); };
    l.deleteCreationScreen = [] { deleteScreen(frontScreens().creationScreen); };
    l.deleteTutorial = [] { deleteScreen(frontScreens().tutorial); };
    l.loadDesktop = CGumpManager::LoadDesktop;

    GumpLinks& g = gumpLinks();
    // The local world (--world) starts in the world: no main menu.
    g.createMainMenu = []() -> CGump* {
        if (clientOptions().worldGiven) return nullptr;
        auto* menu = new CMainMenuGump();
        frontScreens().mainMenu = menu;
        return menu;
    };
    g.returnToMainMenu = ReturnToMainMenu;
    g.forgetWaitingBox = [](CGump* box) {
        if (CGumpManager::currentWaitingBox() == box) CGumpManager::setCurrentWaitingBox(nullptr);
    };
    controlLinks().mainMenuExists = [] { return frontScreens().mainMenu != nullptr; };
    ShardScreenLinks& shard = shardScreenLinks();
    shard.addFrontScreenButtons = AddFrontScreenButtons;
    shard.rebuildMainMenu = [] { ShowNewMainMenu(); };
    shard.mainMenu = []() -> CGump* { return frontScreens().mainMenu; };
}
