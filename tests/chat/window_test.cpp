// The chat window: its layout at a size and after a resize of the window and of its divider, the
// conference and command menus and their dialogs, the user list feeding the input line, scrolling,
// minimising with the alert and restoring by a double click, and a translation that comes back
// after the window is gone.
#include "chat_fixture.h"

#include "chat/chat_events.h"
#include "chat/chat_window.h"
#include "datagen/demo_chat.h"
#include "datagen/language_files.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/desktop/desktop.h"
#include "language/language.h"

#include <functional>
#include <vector>

namespace {

using namespace chattest;

class ChatWindow : public ChatTest {
public:
    ChatGump* chat = nullptr;
    void open(int w = 400, int h = 300)
    {
        std::filesystem::create_directories(install.file("language"));
        extraFiles["language/langcode.iff"] = datagen::langCodeIff(datagen::standardLanguageCodes());
        datagen::SectionFile s;
        s.name = "chat";
        s.texts = datagen::demoChatTexts();
        extraFiles["language/chat.enu"] = datagen::sectionIff(s);
        startControls(800, 600);
        LanguageManager::startup();
        ResetDesktopState();
        chat = new ChatGump(10, 20, w, h, u"Wanderer");
    }
    void TearDown() override
    {
        delete ChatGump::instance();
        LanguageManager::shutdown();
        ChatTest::TearDown();
    }
    static std::string text(const ChatTextBox* b) { return narrow(b->GetInputText()); }
    // Arrows 16 x 20, borders 4 high and 4 wide, buttons 16 x 16, handles 10 x 10.
    static constexpr int Wb = 16, Hb = 20;
    void choose(ChatListBox* list, int row)
    {
        ASSERT_NE(list, nullptr);
        clickIn(list->textBox, 10, row * 18 + 5);
    }
    CGump* dialog() const
    {
        for (CGump* g = chat->firstChild; g; g = g->next)
            if (std::string(g->debugName) == ChatDialog::kDebugName) return g;
        return nullptr;
    }
};

TEST_F(ChatWindow, TheLayoutFollowsTheSizeTheListWidthAndTheLowerHeight)
{
    open(400, 300);
    struct Case {
        int w, h, divider;  // Resize's arguments (divider: a, b are the pane's size)
        int paneW, paneH;
    };
    for (const Case& c : std::vector<Case>{{400, 300, 0, 200, 180}, {500, 400, 0, 300, 280}, {320, 250, 1, 320, 250},
                                           {200, 100, 0, 34, 90}}) {
        chat->Resize(c.w, c.h, c.divider);
        const int W = chat->width, H = chat->height, P = chat->GetTextPaneWidth(), Q = chat->GetTextPaneHeight();
        EXPECT_EQ(P, c.paneW) << c.w << "x" << c.h;
        EXPECT_EQ(Q, c.paneH) << c.w << "x" << c.h;
        EXPECT_EQ(chat->textPane->x, kV + Wb);
        EXPECT_EQ(chat->textPane->y, 2 * kB + Hb);
        EXPECT_EQ(chat->textPane->width, std::max(P - Wb - kV, 1));
        EXPECT_EQ(chat->textPane->height, std::max(Q - 2 * kB - Hb, 1));
        EXPECT_EQ(chat->inputLine->y, Q + kB);
        EXPECT_EQ(chat->inputLine->height, std::max(H - 2 * kB - Q, 1));
        EXPECT_EQ(chat->userList->x, P + Wb + kV);
        EXPECT_EQ(chat->listScrollBar->x, P + kV);
        EXPECT_EQ(chat->closeButton->x, W - 16 - kV);
        EXPECT_EQ(chat->minimizeButton->x, W - 32 - kV);
        EXPECT_EQ(chat->commandButton->x, P + kV);
        EXPECT_EQ(chat->windowHandle->x + chat->windowHandle->width, W - kV);
        EXPECT_EQ(chat->dividerHandle->y + chat->dividerHandle->height, Q);
        EXPECT_EQ(chat->borders[5]->x, W - kV);
        EXPECT_EQ(chat->borders[1]->y, H - kB);
    }
    // The placement the desktop writes follows the window.
    EXPECT_EQ(rememberedChatPlacement().width, chat->width);
    EXPECT_EQ(rememberedChatPlacement().layout[0], chat->listWidth);
    EXPECT_EQ(rememberedChatPlacement().layout[1], chat->lowerHeight);
}

TEST_F(ChatWindow, TheConferenceMenuJoinsAtOnceOrWaitsForAPassword)
{
    open();
    ChatCommandArrived(1000, "enu", u"Lobby", u"0");
    ChatCommandArrived(1000, "enu", u"Guild", u"1");
    clickIn(chat->conferenceButton, 4, 4);
    ASSERT_NE(chat->conferenceMenu, nullptr);
    EXPECT_EQ(chat->conferenceMenu->x, 0);
    EXPECT_EQ(chat->conferenceMenu->y, kB + Hb);
    EXPECT_EQ(chat->conferenceMenu->textBox->lineCount, 3);
    choose(chat->conferenceMenu, 1);
    EXPECT_EQ(chat->conferenceMenu, nullptr) << "the pop-up goes after a choice";
    // Sent at once: the line went up into the history and a new one waits.
    EXPECT_EQ(narrow(chat->inputLine->lastLine()->prev->text), "/join \"Lobby\"");
    EXPECT_EQ(text(chat->inputLine), "");
    // A click on the label is the button; the password entry waits for the password.
    clickIn(chat->conferenceLabel, 10, 5);
    choose(chat->conferenceMenu, 2);
    EXPECT_EQ(text(chat->inputLine), "/join \"Guild\" ");
    EXPECT_EQ(CGumpManager::focusGump(), chat);
    // The first entry asks for a name and a password.
    clickIn(chat->conferenceButton, 4, 4);
    clickIn(chat->conferenceButton, 4, 4);
    EXPECT_EQ(chat->conferenceMenu, nullptr) << "the button toggles the pop-up";
    clickIn(chat->conferenceButton, 4, 4);
    choose(chat->conferenceMenu, 0);
    auto* d = static_cast<ChatDialog*>(dialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value, -1);
    EXPECT_EQ(narrow(d->title->lastLine()->text), "Join or create a conference");
    ASSERT_NE(d->secondInput, nullptr);
}

TEST_F(ChatWindow, TheCommandMenuSendsOrAsksThroughADialog)
{
    open();
    clickIn(chat->commandButton, 4, 4);
    ASSERT_NE(chat->commandMenu, nullptr);
    EXPECT_EQ(chat->commandMenu->x, chat->GetTextPaneWidth());
    EXPECT_EQ(chat->commandMenu->textBox->lineCount, 10);
    choose(chat->commandMenu, 9);  // "Who is here": "/users$"
    EXPECT_EQ(narrow(chat->inputLine->lastLine()->prev->text), "/users");
    // "Kick a user" (the seventh entry) asks whom, with the title after three asking entries.
    clickIn(chat->commandLabel, 10, 5);
    choose(chat->commandMenu, 6);
    auto* d = static_cast<ChatDialog*>(dialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value, 13);
    EXPECT_EQ(narrow(d->title->lastLine()->text), "Kick whom?");
    type("Tobin");
    typeChar(13);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(narrow(chat->inputLine->lastLine()->prev->text), "/kick Tobin");
    // The private message keeps the line open for the message.
    clickIn(chat->commandButton, 4, 4);
    choose(chat->commandMenu, 0);
    d = static_cast<ChatDialog*>(dialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(narrow(d->title->lastLine()->text), "Send a private message to whom?");
    type("Mira");
    typeChar(13);
    EXPECT_EQ(text(chat->inputLine), "/msg Mira ");
    EXPECT_EQ(CGumpManager::focusGump(), chat);
    type("hello");
    EXPECT_EQ(text(chat->inputLine), "/msg Mira hello") << "keys go to the input line";
}

// However the command pop-up was used and left, the close button stays in its place at the top
// right, is the part under the mouse there, and a click on it closes the window.
TEST_F(ChatWindow, TheCloseButtonStaysAndClosesTheWindowAfterTheCommandMenuIsUsed)
{
    struct Use {
        const char* name;
        std::function<void(ChatWindow&)> run;
    };
    const std::vector<Use> uses = {
        {"an entry sent at once", [](ChatWindow& t) { t.choose(t.chat->commandMenu, 9); }},
        {"an entry asked through its dialog, then OK",
         [](ChatWindow& t) {
             t.choose(t.chat->commandMenu, 6);
             t.type("Tobin");
             t.typeChar(13);
         }},
        {"an entry asked through its dialog, then its cancel button",
         [](ChatWindow& t) {
             t.choose(t.chat->commandMenu, 1);
             auto* d = static_cast<ChatDialog*>(t.dialog());
             ASSERT_NE(d, nullptr);
             t.clickIn(d->cancelButton, 4, 4);
         }},
        {"closed again by the command label", [](ChatWindow& t) { t.clickIn(t.chat->commandLabel, 10, 5); }},
        {"closed again by the command button", [](ChatWindow& t) { t.clickIn(t.chat->commandButton, 4, 4); }},
        {"left open while the window is made narrower", [](ChatWindow& t) { t.chat->Resize(300, 240, 0); }},
    };
    open();
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        if (!ChatGump::instance()) chat = new ChatGump(10, 20, 400, 300, u"Wanderer");
        const int w = chat->width;
        clickIn(chat->commandButton, 4, 4);
        ASSERT_NE(chat->commandMenu, nullptr);
        use.run(*this);
        // A choice or a toggle closed the pop-up; a resize leaves it open (fitted to the window).
        EXPECT_EQ(chat->commandMenu != nullptr, chat->width != w);
        EXPECT_EQ(dialog(), nullptr);
        ASSERT_EQ(ChatGump::instance(), chat);
        EXPECT_TRUE(chat->closeButton->visible);
        EXPECT_EQ(chat->closeButton->x, chat->width - 16 - chattest::kV);
        EXPECT_EQ(chat->closeButton->y, chattest::kB);
        int sx = 8, sy = 8;
        screenPoint(chat->closeButton, sx, sy);
        EXPECT_EQ(CGumpManager::GetGumpAt(sx, sy, nullptr, false), chat->closeButton);
        click(sx, sy);
        EXPECT_EQ(ChatGump::instance(), nullptr) << "the close button closed the window";
        delete ChatGump::instance();
    }
}

// The menus close as menus do: on Escape (which does nothing else), on a key typed into the line, on
// a press anywhere but on the menu itself, its button or its label, and on a choice. A press on the
// menu's own frame leaves it open; the other menu's button closes it and opens that menu.
TEST_F(ChatWindow, AMenuClosesOnEscapeAKeyOrAPressElsewhere)
{
    struct Case {
        const char* name;
        bool commands;                         // the Commands menu, else the Conferences one
        std::function<void(ChatWindow&)> act;  // with the menu open
        bool conferencesAfter, commandsAfter;  // which menus are open then
        std::string inputAfter;
    };
    const std::vector<Case> cases = {
        {"Escape", true, [](ChatWindow& t) { t.typeChar(27); }, false, false, ""},
        {"a key", false, [](ChatWindow& t) { t.type("a"); }, false, false, "a"},
        {"a press on the pane", true, [](ChatWindow& t) { t.clickIn(t.chat->textPane, 20, 20); }, false, false, ""},
        {"a press outside the window", false, [](ChatWindow& t) { t.click(700, 500); }, false, false, ""},
        {"a press on its frame", true, [](ChatWindow& t) { t.clickIn(t.chat->commandMenu->borders[1], 20, 1); },
         false, true, ""},
        {"the other menu's button", false, [](ChatWindow& t) { t.clickIn(t.chat->commandButton, 4, 4); }, false,
         true, ""},
        {"its own label", true, [](ChatWindow& t) { t.clickIn(t.chat->commandLabel, 10, 5); }, false, false, ""},
    };
    open();
    ChatCommandArrived(1006, "enu", u"1Mira", u"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickIn(chat->inputLine, 5, 5);
        chat->inputLine->SetInputText(u"");
        clickIn(c.commands ? chat->commandButton : chat->conferenceButton, 4, 4);
        ASSERT_NE(c.commands ? chat->commandMenu : chat->conferenceMenu, nullptr);
        c.act(*this);
        EXPECT_EQ(chat->conferenceMenu != nullptr, c.conferencesAfter);
        EXPECT_EQ(chat->commandMenu != nullptr, c.commandsAfter);
        EXPECT_EQ(text(chat->inputLine), c.inputAfter);
        EXPECT_EQ(dialog(), nullptr);
        chat->CloseMenus();
    }
    // Escape closed the Commands menu over the user list: a click there is the user list's.
    clickIn(chat->commandButton, 4, 4);
    typeChar(27);
    EXPECT_EQ(CGumpManager::focusGump(), chat) << "the Escape that closed the menu kept the keyboard";
    chat->userList->SetScrollPos(0);
    clickIn(chat->userList, 10, 5);
    EXPECT_EQ(dialog(), nullptr) << "no command's dialog";
    EXPECT_EQ(text(chat->inputLine), "/msg Mira ");
}

// The caret shows where the keys go: a press on the text pane, quick or held past the double-click
// time (which makes it a drag), leaves the window the keyboard and its input line the caret, while
// the button is down and after it comes up; the next key goes on the line.
TEST_F(ChatWindow, APressOnThePaneLeavesTheInputLineItsCaretAndTheKeys)
{
    open();
    const struct {
        const char* name;
        uint32_t held;  // ms between press and release
    } presses[] = {{"a click", 0}, {"a held press", platform::doubleClickTime() + 100}};
    clickIn(chat->inputLine, 5, 5);
    std::string typed;
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        int sx = 20, sy = 20;
        screenPoint(chat->textPane, sx, sy);
        press(sx, sy);
        EXPECT_EQ(CGumpManager::focusGump(), chat) << "while the button is down";
        EXPECT_GE(chat->inputLine->caret, 0) << "while the button is down";
        clock.advance(p.held);
        update();
        release(sx, sy);
        EXPECT_EQ(CGumpManager::focusGump(), chat);
        EXPECT_GE(chat->inputLine->caret, 0);
        type("a");
        typed += "a";
        EXPECT_EQ(text(chat->inputLine), typed);
        EXPECT_EQ(chat->inputLine->caret, static_cast<int>(typed.size()));
        clock.advance(platform::doubleClickTime() + 1);
        update();
    }
}

TEST_F(ChatWindow, AUserListNameStartsAMessageOrIsAppendedAndNeverSendsItself)
{
    open();
    ChatCommandArrived(1006, "enu", u"1Mira", u"");
    ChatCommandArrived(1006, "enu", u"0Cash$", u"");
    chat->userList->SetScrollPos(0);
    clickIn(chat->userList, 10, 5);
    EXPECT_EQ(text(chat->inputLine), "/msg Mira ");
    EXPECT_EQ(CGumpManager::focusGump(), chat);
    clickIn(chat->userList, 10, 18 + 5);
    EXPECT_EQ(text(chat->inputLine), "/msg Mira Cash$") << "a name ending in $ is not a send";
    EXPECT_EQ(chat->inputLine->lineCount, 1);
}

// The server clears the user list on a join (1008) and then names the users (1006): the names show
// in the list, from its top, where a click finds them.
TEST_F(ChatWindow, UsersNamedAfterTheListIsClearedShowInIt)
{
    open();
    ChatCommandArrived(1008, "enu", u"", u"");
    ChatCommandArrived(1006, "enu", u"0Wanda", u"");
    ChatCommandArrived(1006, "enu", u"1Mira", u"");
    ChatTextBox* list = chat->userList;
    ASSERT_EQ(list->lineCount, 2);
    auto inkedRows = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < list->width; ++x) n += pictureAt(list, x, y) != pictureAt(list, list->width - 1, list->height - 1);
        return n;
    };
    EXPECT_GT(inkedRows(0, 18), 0) << "the first name at the list's top";
    EXPECT_GT(inkedRows(18, 36), 0) << "the second below it";
    EXPECT_EQ(inkedRows(40, list->height), 0) << "nothing further down";
    clickIn(list, 10, 18 + 5);
    EXPECT_EQ(text(chat->inputLine), "/msg Mira ");
}

TEST_F(ChatWindow, ThePaneScrollsByItsBarAndTheThumbFollowsTheText)
{
    open();
    for (int i = 0; i < 40; ++i) ChatTextArrived(0, widen("line " + std::to_string(i)));
    ChatTextBox* pane = chat->textPane;
    ASSERT_GT(pane->total, 0);
    EXPECT_EQ(pane->offset, pane->total);
    const int bottomThumb = chat->paneScrollBar->thumb->y;
    clickIn(chat->paneScrollBar, 4, 4);  // the up arrow
    EXPECT_EQ(pane->offset, pane->total - 18);
    chat->OnScrollTo(0, 100, chat->paneScrollBar);
    EXPECT_EQ(pane->offset, 0);
    pane->SetScrollPos(0);
    EXPECT_LT(chat->paneScrollBar->thumb->y, bottomThumb);
    EXPECT_EQ(chat->paneScrollBar->thumb->y, Hb);
}

TEST_F(ChatWindow, MinimisedItShowsTheAlertAndADoubleClickRestoresIt)
{
    open();
    const int x0 = chat->x, y0 = chat->y;
    clickIn(chat->minimizeButton, 4, 4);
    ASSERT_TRUE(chat->minimized);
    EXPECT_EQ(rememberedChatPlacement().minimized, 1);
    ChatCommandArrived(39, "enu", u"1Mira", u"psst");
    EXPECT_EQ(chat->alert, 1);
    EXPECT_EQ(chat->framePicture(1)->row(2)[2], gumptest::artColour(2643)) << "the alert art in the picture";
    EXPECT_EQ(narrow(chat->textPane->lastLine()->text), "Mira whispers: psst");
    // One click does nothing; two within the double-click time restore.
    int sx = chat->x + 30, sy = chat->y + 30;
    click(sx, sy);
    clock.advance(platform::doubleClickTime() + 10);
    update();
    EXPECT_TRUE(chat->minimized);
    click(sx, sy);
    click(sx, sy);
    EXPECT_FALSE(chat->minimized);
    EXPECT_EQ(chat->alert, 0);
    EXPECT_EQ(chat->x, x0);
    EXPECT_EQ(chat->y, y0);
    EXPECT_EQ(chat->framePicture(1)->row(2)[2], gumptest::artColour(2642));
}

TEST_F(ChatWindow, ATranslationAfterTheWindowClosedIsDropped)
{
    open();
    const uint32_t pane = chat->textPane->handle();
    ChatTextBox::AddTranslatedLine(nullptr, pane, u"Mira", u"hello");
    EXPECT_EQ(narrow(chat->textPane->lastLine()->text), "Mira: hello");
    delete chat;
    chat = nullptr;
    EXPECT_EQ(ChatGump::instance(), nullptr);
    ChatTextBox::AddTranslatedLine(nullptr, pane, u"Mira", u"too late");
    ChatTextBox::AddTranslatedLine(nullptr, pane, nullptr, u"still late");
    EXPECT_EQ(CGumpManager::head(), nullptr);
}

}  // namespace
