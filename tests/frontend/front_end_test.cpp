// The front-end screens of the whole client at its main menu, driven by their own operations: the
// log-in panel's focus, Tab and arrow blink, the save-password rule and Escape; the character
// list's rows, play, new and delete with their boxes and prompts; and the log-out.
#include "front_client_fixture.h"

#include "config/config.h"
#include "frontend/char_select.h"
#include "frontend/main_menu.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/controls/toggle_control.h"
#include "gump/text/input_control.h"
#include "platform/window.h"
#include "window/mainwindow.h"

namespace {

// Calls the front-end screens' own methods and button handlers directly and checks what they leave
// behind, with no input script and no main loop. The fixture starts the whole client at its main
// menu before a test and stops it afterwards. Between the two, a test acts on a gump and reads the
// result back from state the client shares: the gump manager's list and focus, frontScreens(),
// theApp(), config() and the window title. Since no frames run, a test that needs per-frame work
// calls Update or HandleMouseMove itself.
class FrontEnd : public fronttest::FrontClient {
public:
    void SetUp() override
    {
        // Goes first because it writes the config, reads the keys and brings up the platform and
        // clock that startClient builds on.
        FrontClient::SetUp();
        startClient(1);  // nothing connects: no log-in is made
    }
    void TearDown() override
    {
        // The client's shutdown handlers run here while the platform is still up; the base
        // TearDown then takes the platform away.
        stopClient();
        FrontClient::TearDown();
    }
    static CWaitingGump* box() { return CWaitingGump::From(CGumpManager::currentWaitingBox()); }
    // Walks the manager's own list through next and does not descend into children. The names are
    // compared by content, not by pointer.
    static int topLevel(const char* debugName)
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) n += g->debugName == std::string(debugName);
        return n;
    }
    // A fresh character list with these characters in slots 0, 1, ...
    static CLoginGump* listOf(std::vector<std::pair<std::string, std::string>> characters)
    {
        CLoginGump* list = NewCharacterList();
        CGumpManager::AddGump(list);
        for (size_t i = 0; i < characters.size(); ++i) {
            // The characters are kept both in theApp()'s arrays and in the list's rows. The same
            // index goes to both so that they agree: the second pair is slot 1 in each.
            theApp().characterNames[i] = characters[i].first;
            theApp().characterPasswords[i] = characters[i].second;
            CLoginGump::AddCharacter(list, characters[i].first.c_str(), characters[i].second.c_str(),
                                     static_cast<int>(i));
        }
        return list;
    }
};

// Three Tabs go password, account, password, so the blink checks start with the focus moved but
// both fields still empty.
TEST_F(FrontEnd, ThePanelStartsInTheEmptyAccountFieldTabSwitchesAndTheArrowBlinksOnlyWithBothFields)
{
    CAcctLoginGump* panel = frontScreens().loginPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(CGumpManager::focusGump(), panel->account);
    EXPECT_TRUE(panel->account->highlighted);
    EXPECT_FALSE(panel->password->highlighted);
    panel->OnTab();
    EXPECT_EQ(CGumpManager::focusGump(), panel->password);
    EXPECT_TRUE(panel->password->highlighted);
    EXPECT_FALSE(panel->account->highlighted);
    panel->OnTab();
    EXPECT_EQ(CGumpManager::focusGump(), panel->account);
    panel->OnTab();

    panel->Update();
    EXPECT_EQ(panel->arrow->blinkArt, 0);
    panel->account->SetText("demo");
    // The blink is checked after an Update each time, and no loop calls it here, so each change of
    // text is followed by one.
    panel->Update();
    EXPECT_EQ(panel->arrow->blinkArt, 0) << "one field is not enough";
    panel->password->SetText("x");
    panel->Update();
    EXPECT_EQ(panel->arrow->blinkArt, CAcctLoginGump::kArrowBlinkArt);
    // Without a remembered password the box cannot be ticked.
    EXPECT_TRUE(panel->savePassword->disabled);
    EXPECT_EQ(panel->savePassword->state, 0);
}

TEST_F(FrontEnd, EscapeOnThePanelGivesAFreshMenuWithTheRememberedAccount)
{
    // Set after the panel was built, so the name can reach the account field only through the menu
    // that Escape builds.
    config().AcctID = "remembered";
    CAcctLoginGump* panel = frontScreens().loginPanel;
    panel->password->SetText("typed");
    panel->OnEscape();
    // The panel is read again from frontScreens(), because Escape replaces the menu and the old
    // pointer must not be used after it.
    ASSERT_NE(frontScreens().loginPanel, nullptr);
    EXPECT_EQ(topLevel(CMainMenuGump::kDebugName), 1) << "one main menu";
    EXPECT_STREQ(frontScreens().loginPanel->account->GetText(), "remembered");
    EXPECT_STREQ(frontScreens().loginPanel->password->GetText(), "");
    EXPECT_EQ(platform::window()->title(), "Orvane Online") << "the title names no account";
}

TEST_F(FrontEnd, RemovingACharacterMovesTheLaterRowsUp)
{
    CLoginGump* list = listOf({{"Ann", ""}, {"Bob", ""}, {"Cid", ""}});
    // Slot 4 is free, so the missing name is the one reason left for the count to stay at 3.
    CLoginGump::AddCharacter(list, "", "", 4);
    EXPECT_EQ(list->count, 3) << "an empty name is ignored";
    CLoginGump::RemoveCharacter(list, 1);
    EXPECT_EQ(list->count, 2);
    EXPECT_STREQ(list->rows[0]->GetText(), "Ann");
    EXPECT_STREQ(list->rows[1]->GetText(), "Cid");
    EXPECT_STREQ(list->rows[2]->GetText(), "");
    EXPECT_EQ(list->rows[0]->tooltip, CLoginGump::kNamedTooltip);
    EXPECT_EQ(list->rows[1]->tooltip, CLoginGump::kNamedTooltip);
    EXPECT_EQ(list->rows[2]->tooltip, CLoginGump::kEmptyTooltip);
    // Rows close up but slots do not: Cid moves from row 2 to row 1 and still belongs to character
    // slot 2. A row without a character holds -1, so a row number must not be used as a slot after
    // a deletion.
    EXPECT_EQ((std::vector<int>(list->slots, list->slots + 5)), (std::vector<int>{0, 2, -1, -1, -1}));
    CLoginGump::RemoveCharacter(list, 7);
    EXPECT_EQ(list->count, 2) << "a slot without a row changes nothing";
}

// The mouse resting on the list between its rows repaints no row; a row still shown hovered is
// repainted once when the mouse has left it. Each row's picture is marked to see which are painted.
TEST_F(FrontEnd, TheMouseRestingOnTheCharacterListRepaintsOnlyARowWhoseHoverChanged)
{
    CLoginGump* list = listOf({{"Ann", ""}, {"Bob", ""}});
    constexpr uint16_t kMark = 0x1234;
    // Overwrites the first pixel of each row's picture with a value that a repaint replaces.
    auto mark = [&] {
        for (CLoginInputGump* row : list->rows) row->frames[0].picture->pixels()[0] = kMark;
    };
    // Lists the rows whose mark is gone. Reading does not put the marks back, so a result covers
    // every move since mark() was called.
    auto painted = [&] {
        std::vector<int> out;
        for (int i = 0; i < CLoginGump::kRows; ++i)
            if (list->rows[i]->frames[0].picture->pixels()[0] != kMark) out.push_back(i);
        return out;
    };
    mark();
    // Five moves to the same point stand for five frames of a resting mouse.
    for (int frame = 0; frame < 5; ++frame) list->HandleMouseMove(2, 2);
    EXPECT_EQ(painted(), std::vector<int>{});
    list->rows[1]->hovered = 1;  // the mouse went from row 1 onto the list
    list->HandleMouseMove(2, 2);
    list->HandleMouseMove(3, 2);
    EXPECT_EQ(painted(), std::vector<int>{1});
    EXPECT_FALSE(list->rows[1]->hovered);
}

TEST_F(FrontEnd, PlayingAnEmptyRowShowsItsBoxOverTheHiddenList)
{
    // Must be set before the list is made, which takes its selection from it. Slots 0 to 2 are
    // filled below, so 3 is the first row without a character.
    config().DefaultChar = 3;
    CLoginGump* list = listOf({{"Ann", ""}, {"Bob", ""}, {"Cid", ""}});
    EXPECT_EQ(list->selected, 3);
    EXPECT_TRUE(list->rows[3]->highlighted);
    list->OnEnter();
    EXPECT_FALSE(list->visible);
    // The newest gump stands at the head of the manager's list, which is how the box is found.
    CGump* top = CGumpManager::head();
    ASSERT_NE(CWaitingGump::From(top), nullptr);
    EXPECT_STREQ(CWaitingGump::From(top)->text.data(), "No character to login with.");
    CWaitingGump::CancelButton(top);
    EXPECT_TRUE(list->visible);
}

TEST_F(FrontEnd, ACharacterWithAPasswordIsAskedForItAndTheNewButtonStopsAtFive)
{
    // Ann alone has a password, so playing row 0 leads to the prompt; the five names also fill the
    // list for the New button's check further down.
    CLoginGump* list = listOf({{"Ann", "secret"}, {"Bob", ""}, {"Cid", ""}, {"Dee", ""}, {"Eve", ""}});
    list->selected = 0;
    CharSelectPlayButton(list);
    EXPECT_FALSE(list->visible);
    CGump* prompt = CGumpManager::head();
    ASSERT_NE(prompt, nullptr);
    EXPECT_STREQ(prompt->debugName, CPlayCharGump::kDebugName);
    EXPECT_EQ(CGumpManager::focusGump(), static_cast<CPlayCharGump*>(prompt)->password);
    // Deleting the prompt stands for closing it, and that brings the list back, which the next
    // step relies on.
    delete prompt;
    EXPECT_TRUE(list->visible) << "the prompt shows the list again";

    CharSelectNewButton(list);
    ASSERT_NE(CWaitingGump::From(CGumpManager::head()), nullptr);
    EXPECT_STREQ(CWaitingGump::From(CGumpManager::head())->text.data(), "You already have 5 characters.");
    // This box hides nothing, unlike the one for playing an empty row, so the list stays visible
    // beneath it.
    EXPECT_EQ(CWaitingGump::From(CGumpManager::head())->hiddenGump, nullptr);
    EXPECT_TRUE(list->visible);
}

TEST_F(FrontEnd, ConfirmingADeletionShowsTheDeletingBoxWithoutButtonOverTheList)
{
    CLoginGump* list = listOf({{"Ann", ""}, {"Bob", ""}});
    list->selected = 1;
    CharSelectDeleteButton(list);
    EXPECT_FALSE(list->visible);
    CGump* confirm = CGumpManager::head();
    ASSERT_NE(confirm, nullptr);
    EXPECT_STREQ(confirm->debugName, CDeleteCharGump::kDebugName);
    // No server is connected to answer the deletion, so the progress box is still up when it is
    // checked.
    DeleteCharConfirmButton(confirm);
    ASSERT_NE(box(), nullptr);
    EXPECT_STREQ(box()->text.data(), "Deleting character... ");
    // The box holds the list and not the confirmation prompt as the gump it hides.
    EXPECT_EQ(box()->hiddenGump, list);
    EXPECT_FALSE(box()->button()->visible);
    EXPECT_FALSE(list->visible);
}

TEST_F(FrontEnd, LogOutLeavesOneMainMenuAFreshConnectionAndAnEmptyTitle)
{
    CLoginGump* list = listOf({{"Ann", ""}});
    (void)list;
    // The title and inGame are set by hand to look like a character in play, so the log-out has
    // something to undo without a real log-in.
    SetMainWindowTitle("Ann (Demo Shard)");
    theApp().inGame = true;
    ReturnToMainMenu();
    EXPECT_EQ(topLevel(CMainMenuGump::kDebugName), 1);
    EXPECT_EQ(frontScreens().characterList, nullptr) << "every screen closed";
    // A connection object must exist after the log-out, but without an open socket.
    ASSERT_NE(currentConnection(), nullptr);
    EXPECT_FALSE(currentConnection()->isOpen());
    EXPECT_EQ(platform::window()->title(), "Orvane Online");
    EXPECT_FALSE(theApp().inGame);
}

}  // namespace
