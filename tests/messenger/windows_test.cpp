// The mail windows on the demo's art: the messages window over the stores, the selection kept by
// message id across a new list, deletes of one and of a range, the reader, the composers and the
// address book, with the command lines each queues on the link.
#include "../gump/input_fixture.h"
#include "app/services.h"
#include "audio/sound.h"
#include "chat/chat_frame.h"
#include "chat/chat_text_box.h"
#include "config/config.h"
#include "messenger/gm_chat.h"
#include "datagen/demo_chat.h"
#include "datagen/demo_controls.h"
#include "datagen/demo_html_art.h"
#include "datagen/sound_writer.h"
#include "gump/text/bark_gump.h"
#include "gump/controls/button_gump.h"
#include "gump/desktop/desktop.h"
#include "gump/core/gump_manager.h"
#include "html/html_box.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_views.h"
#include "messenger/messenger_windows.h"
#include "platform/tcp_socket.h"
#include "support/hang_guard.h"

#include <chrono>
#include <thread>
#include <memory>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::u16string w(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string header(int id, const std::string& from, const std::string& subject, int read)
{
    return w(std::to_string(id) + "\r\nFrom: <" + std::to_string(id) + "@x> \"" + from +
             "\"\r\nDate: Thu, Dec 30 10:15:00 1999 UT\r\nSubject: " + subject + "\r\nRead: " + std::to_string(read) +
             "\r\n");
}

class MailWindows : public gumptest::InputControlsTest {
public:
    void SetUp() override
    {
        InputControlsTest::SetUp();
        for (int32_t id = 2600; id <= 2608; ++id) addGump(id, datagen::demoControlGumpPicture(id));
        for (int32_t id : datagen::demoHtmlGumpIds()) addGump(id, datagen::demoHtmlGumpPicture(id));
        for (int32_t id : datagen::demoChatGumpIds()) addGump(id, datagen::demoChatGumpPicture(id));
        addControlArt();
        std::vector<datagen::Item> once;
        for (const datagen::Item& item : gumps)
            if (std::none_of(once.begin(), once.end(), [&](const datagen::Item& i) { return i.number == item.number; }))
                once.push_back(item);
        gumps = once;
        startControls(800, 600);
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
        messengerState() = MessengerState{};
        messengerState().ownNumber = 77;
        CreateMessengerLink();
        connectLink();
        Messenger::ParseAddresses(u"<1@x> \"Irsa\" (guild)\r\n<2@x> \"Tomas\" ()\r\n.\r\n");
        Messenger::ParseMessageList(header(1, "Irsa", "one", 1) + header(2, "Irsa", "two", 0) +
                                    header(3, "Irsa", "three", 1) + header(4, "Tomas", "four", 1));
        messengerState().viewState = kViewListed;
        sentBefore = 0;
    }
    void TearDown() override
    {
        delete MessageListGump::current();
        delete GMChatGump::current();
        DeleteMessengerLink();
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
        InputControlsTest::TearDown();
    }
    // The link connected to a listener here that proves itself with the token.
    void connectLink()
    {
        ASSERT_TRUE(listener.listen(0));
        messengerState().token = "t0k3n";
        ASSERT_TRUE(messengerLink()->Connect(platform::kLoopbackAddress, listener.port()));
        peer = listener.accept(testkit::hangGuardMs(5000u));
        ASSERT_TRUE(peer);
        const std::u16string proof = u"/t t0k3n";
        std::vector<uint8_t> b;
        for (char16_t c : proof) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(0);
        }
        b.push_back(0);
        b.push_back(0);
        ASSERT_TRUE(peer->sendAll(b.data(), b.size(), 5000));
        for (int i = 0; i < 2000 && !MessengerConnected(); ++i) {
            messengerLink()->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(MessengerConnected());
    }
    platform::TcpListener listener;
    std::unique_ptr<platform::TcpSocket> peer;
    // The lines queued on the link since the last call (the link sends nothing: it is not polled).
    std::vector<std::u16string> sent()
    {
        std::vector<std::u16string> out;
        const std::vector<uint8_t>& b = messengerLink()->pending();
        std::u16string line;
        for (size_t i = 0; i + 1 < b.size(); i += 2) {
            char16_t c = static_cast<char16_t>(b[i] | b[i + 1] << 8);
            if (c) {
                line.push_back(c);
                continue;
            }
            out.push_back(line);
            line.clear();
        }
        std::vector<std::u16string> fresh(out.begin() + static_cast<long>(std::min(sentBefore, out.size())), out.end());
        sentBefore = out.size();
        return fresh;
    }
    MessageListGump* openList()
    {
        auto* list = new MessageListGump(50, 40, 500, 400);
        CGumpManager::AddGump(list);
        sent();
        return list;
    }
    // The composer of a reply or forward (the button) to message `id`, whose body has just come.
    ComposerGump* composeFor(MessageListGump* list, int id, const std::string& body, int button)
    {
        Messenger::StoreBody(w(std::to_string(id) + "\r\nSubject: x\r\n\r\n" + body + "\r\n.\r\n"));
        list->view->ClearSelection();
        list->view->PressMessage(Messenger::findMessage(id), false);
        list->HandleButtonPress(button);
        return ComposerGump::current();
    }
    size_t sentBefore = 0;
};

}  // namespace

TEST_F(MailWindows, TheListShowsTheOpenGroupAndKeepsItsSelectionByIdAcrossANewList)
{
    MessageListGump* list = openList();
    MessengerMessageView* view = list->view;
    // Two groups (by sender); nothing open: two header rows.
    EXPECT_EQ(view->rows.size(), 2u);
    view->PressMessage(Messenger::findMessage(2), false);
    drawAll();  // the view takes the new selection when it is drawn
    EXPECT_EQ(view->rows.size(), 5u);  // Irsa's header, her three messages, Tomas's header
    EXPECT_EQ(view->firstIndex(), Messenger::findMessage(2));
    // A new list in another order: the selection follows message 2.
    Messenger::ResetMessages();
    Messenger::ParseMessageList(header(9, "Ann", "new", 0) + header(2, "Irsa", "two", 0) + header(4, "Tomas", "four", 1));
    ASSERT_EQ(Messenger::message(view->firstIndex())->id, 2);
    list->HandleButtonPress(MessageListGump::kDeleteMessage);
    list->OnNotify(8, nullptr, 0);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/o 2\r\n"}));
    EXPECT_EQ(Messenger::findMessage(2), -1);
    EXPECT_EQ(Messenger::messageCount(), 2);
    // Message 2's selection is gone with it: the buttons that need one are off.
    list->UpdateButtons();
    EXPECT_EQ(list->button(MessageListGump::kDeleteMessage)->disabled, 1);
}

// The player's mouse on the list: a click on a sender's row unfolds the sender's messages, a double
// click on one of them asks for its body.
// The column headers are padded to 66 characters: the underline under "From" runs on past the
// word, across its column up to the "Subject" header.
TEST_F(MailWindows, TheColumnHeadersUnderlineRunsAcrossTheirColumns)
{
    MessageListGump* list = openList();
    MessengerMessageView* view = list->view;
    drawAll();
    const GumpBitmap* p = view->framePicture(0);
    ASSERT_NE(p, nullptr);
    UnicodePushStyle(MessengerMessageView::kHeaderStyle);
    const int word = UnicodeTextWidth(u"From");
    UnicodePopStyle();
    ASSERT_GT(word, 4);
    ASSERT_GT(view->subjectX, view->fromX + 2 + word + 8) << "room between the headers";
    auto at = [p](int x, int y) { return p->pixels()[y * p->width + x]; };
    // The underline: a row under the word in the headers' ink from the word's start to its end.
    const uint16_t ink = ChatShownColour(0x3DEF);
    ASSERT_NE(at(view->subjectX - 2, view->top + MessengerListView::kRow + 2), ink) << "the ground is not the ink";
    int line = -1;
    for (int y = view->top; y < view->top + MessengerListView::kRow && y < p->height && line < 0; ++y) {
        bool whole = true;
        for (int x = view->fromX + 2; x < view->fromX + 2 + word && whole; ++x) whole = at(x, y) == ink;
        if (whole) line = y;
    }
    ASSERT_GE(line, 0) << "the header is underlined";
    for (int x = view->fromX + 2 + word; x < view->subjectX; ++x)
        EXPECT_EQ(at(x, line), ink) << "the underline at x " << x;
}

TEST_F(MailWindows, AClickOnASendersRowUnfoldsItAndADoubleClickOnAMessageAsksForItsBody)
{
    MessageListGump* list = openList();
    MessengerMessageView* view = list->view;
    drawAll();
    ASSERT_EQ(view->rows.size(), 2u);
    // A point inside a row, to the right of its text (where the row shows no ink).
    auto rowPoint = [&](size_t i, int& sx, int& sy) {
        CGump* row = view->rows[i];
        sx = row->width - 4;
        sy = row->height / 2;
        row->GumpToScreenCoords(sx, sy);
    };
    int sx = 0, sy = 0;
    rowPoint(0, sx, sy);
    click(sx, sy);
    clock.advance(platform::doubleClickTime() + 1);
    update();
    drawAll();
    ASSERT_EQ(view->rows.size(), 5u) << "Irsa's row unfolded her three messages";
    EXPECT_EQ(view->firstIndex(), Messenger::findMessage(1));
    sent();
    // Her second message, pressed twice: selected, then read.
    rowPoint(2, sx, sy);
    click(sx, sy);
    drawAll();
    click(sx, sy);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/r 2\r\n"}));
}

TEST_F(MailWindows, ARangeDeleteRemovesEachMessageOnceInOrder)
{
    MessageListGump* list = openList();
    MessengerMessageView* view = list->view;
    view->PressMessage(0, false);
    view->PressMessage(2, true);  // Shift: the range 0-2
    list->HandleButtonPress(MessageListGump::kDeleteMessage);
    list->OnNotify(47, nullptr, 0);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/o 1\r\n", u"/o 2\r\n", u"/o 3\r\n"}));
    ASSERT_EQ(Messenger::messageCount(), 1);
    EXPECT_EQ(Messenger::message(0)->id, 4);
}

TEST_F(MailWindows, ReadingAsksForTheBodyThenOpensTheReaderWhichActsByIdWhenTheStoreChanged)
{
    MessageListGump* list = openList();
    list->view->PressMessage(Messenger::findMessage(3), false);
    list->view->PressMessage(Messenger::findMessage(3), false);  // the single selected row again: read
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/r 3\r\n"}));
    EXPECT_EQ(ReadMessageGump::current(), nullptr);
    HandleMessengerCommand(u"/r\r\n3\r\nSubject: three\r\n\r\nThe <B>body</B>\r\n.\r\n");
    ReadMessageGump* reader = ReadMessageGump::current();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->messageId, 3);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/j 3 1\r\n"}));
    // A new list puts another message at the reader's old index; deleting still names message 3.
    Messenger::ResetMessages();
    Messenger::ParseMessageList(header(8, "Ann", "x", 0) + header(3, "Irsa", "three", 1));
    reader->OnNotify(8, nullptr, 0);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/o 3\r\n"}));
    EXPECT_EQ(ReadMessageGump::current(), nullptr);
    EXPECT_EQ(Messenger::findMessage(8), 0);
}

// The reader's TO: a sent mail's recipient; a received mail (which carries none) came to the player:
// the account's name, or the own messenger address in a session without an account.
TEST_F(MailWindows, TheReaderNamesTheRecipientOfReceivedMail)
{
    const std::string account = config().AcctID;
    struct Case {
        const char* account;
        std::u16string list;
        std::u16string to;
    } const cases[] = {
        {"", header(3, "Irsa", "three", 1), u"77@mail.zq.invalid"},
        {"aldric", header(3, "Irsa", "three", 1), u"aldric"},
        {"aldric", w("3\r\nTo: <5@x> \"Wren\"\r\n") + header(3, "Irsa", "three", 1).substr(3), u"Wren"},
    };
    for (const Case& c : cases) {
        config().AcctID = c.account;
        Messenger::ResetMessages();
        Messenger::ParseMessageList(c.list);
        const int index = Messenger::findMessage(3);
        ASSERT_GE(index, 0);
        auto* reader = new ReadMessageGump(60, 50, 450, 300, index);
        EXPECT_EQ(reader->headerValue(HTMLGump::kTo), c.to) << c.account;
        EXPECT_EQ(reader->headerValue(HTMLGump::kFrom), u"Irsa");
        delete reader;
    }
    config().AcctID = account;
}

// A "/K" notice is a UTF-16 system text (hue 43, font 3) of its line from the fourth unit up to its
// first line break: letters outside ASCII stay letters.
TEST_F(MailWindows, ANoticeIsAUnicodeSystemText)
{
    HandleMessengerCommand(u"/K Grüße aus Ærøskøbing\r\nnot shown");
    CBarkGump* bark = CBarkGump::newestSystemBark();
    ASSERT_NE(bark, nullptr);
    auto* wide = dynamic_cast<CUnicodeBarkGump*>(bark);
    ASSERT_NE(wide, nullptr) << "the UTF-16 text";
    EXPECT_EQ(bark->KeptText(), "Grüße aus Ærøskøbing");
    EXPECT_EQ(wide->hue, 43);
    EXPECT_EQ(wide->font, 3);
    delete bark;
}

TEST_F(MailWindows, AReplyCannotSendItsPlaceholderAndCarriesTheQuoteUnlessItIsCleared)
{
    MessageListGump* list = openList();
    ComposerGump* c = composeFor(list, 1, "Meet at dawn.", MessageListGump::kReply);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->recipient, u"1@x");
    EXPECT_FALSE(c->canSend());
    sent();
    // One click into the body empties its placeholder.
    int bx = c->bodyBox->width / 2, by = 6;
    c->bodyBox->GumpToScreenCoords(bx, by);
    click(bx, by);
    update();
    ASSERT_TRUE(c->canSend());
    const std::u16string quoted = c->mailText();
    EXPECT_NE(quoted.find(u"<BQ>"), std::u16string::npos);
    EXPECT_NE(quoted.find(u"Meet at dawn."), std::u16string::npos) << unicodeToUtf8(quoted.c_str());
    c->HandleButtonPress(14);  // the quote check box cleared
    const std::u16string mail = c->mailText();
    EXPECT_EQ(mail.find(u"Meet at dawn"), std::u16string::npos);
    EXPECT_EQ(mail.rfind(u"To: <1@x> \"Irsa\" (guild)\r\nFrom: <77@mail.zq.invalid> ", 0), 0u) << unicodeToUtf8(mail.c_str());
    EXPECT_NE(mail.find(u"Subject: Re: one\r\n\r\n"), std::u16string::npos);
    c->HandleButtonPress(6);
    EXPECT_EQ(ComposerGump::current(), nullptr);
    std::vector<std::u16string> lines = sent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"/x\r\n" + mail + u"\r\n");
}

TEST_F(MailWindows, EditingADescriptionSendsTheOwnAddressAndTheNewEntry)
{
    MessageListGump* list = openList();
    list->HandleButtonPress(MessageListGump::kAddresses);
    AddressBookGump* book = AddressBookGump::current();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->view->rows.size(), 2u);
    book->view->Select(Messenger::findAddress(u"2@x"));
    book->OnNotify(11, u"the forge", 0);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/a <77@mail.zq.invalid> <2@x> \"Tomas\" (the forge)\r\n"}));
    EXPECT_EQ(Messenger::address(Messenger::findAddress(u"2@x"))->comment, u"the forge");
    // Closing the messages window closes the book and tells the program.
    delete list;
    EXPECT_EQ(AddressBookGump::current(), nullptr);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/y \r\n"}));
}

TEST_F(MailWindows, AStaffChatSessionOpensOnAcceptanceAndIgnoresOtherSessions)
{
    wireMessenger(services());
    HandleMessengerCommand(u"/i\r\n42 Staff Member");
    PromptGump* prompt = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsHTMLGump() && static_cast<HTMLGump*>(g)->title().empty() && !g->parent) prompt = static_cast<PromptGump*>(g);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptId, PromptGump::kStaffChatPrompt);
    HandleMessengerCommand(u"/i\r\n43 Someone Else");  // no window yet: the later request is stored
    EXPECT_EQ(StaffChatSession(), 43);
    HandleMessengerCommand(u"/i\r\n42 Staff Member");
    prompt->HandleButtonPress(PromptGump::kOk);
    GMChatGump* chat = GMChatGump::current();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->session, 42);
    EXPECT_EQ(chat->name, u"Staff Member");
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/i 42 Staff Member\r\n"}));  // once
    // A second request while it is open changes nothing.
    HandleMessengerCommand(u"/i\r\n9 Intruder");
    EXPECT_EQ(StaffChatSession(), 42);
    HandleMessengerCommand(u"/m\r\n42 Staff hello there");
    HandleMessengerCommand(u"/m\r\n42 Staff Member hello");  // the name's later words lead the text
    HandleMessengerCommand(u"/m\r\n7 Other not for this session");
    HandleMessengerCommand(u"/m\r\n42");  // no spaces: an empty line, no overread
    std::vector<std::u16string> lines;
    for (const ChatTextBox::Line* l = chat->pane->lastLine(); l; l = l->prev) lines.insert(lines.begin(), l->text);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"Welcome to Orvane Online GM chat!", u"hello there", u"Member hello", u""}));
    chat->OnTextEntered(u"hi", nullptr);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/m 42 Staff Member hi\r\n"}));
    HandleMessengerCommand(u"/e\r\n7 Other");  // another session's end
    ASSERT_EQ(GMChatGump::current(), chat);
    HandleMessengerCommand(u"/e\r\n42 Staff Member");
    EXPECT_EQ(GMChatGump::current(), nullptr);
    EXPECT_EQ(sent(), (std::vector<std::u16string>{u"/e 42 Staff Member\r\n"}));
}

TEST_F(MailWindows, RepeatedStaffChatRequestsShareOnePromptThatOpensTheNewestSession)
{
    wireMessenger(services());
    for (int i = 1; i <= 40; ++i) HandleMessengerCommand(u"/i\r\n" + std::u16string(1, u'0' + i % 10) + u" Staff");
    HandleMessengerCommand(u"/i\r\n77 Last Staff");
    std::vector<PromptGump*> prompts;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* p = dynamic_cast<PromptGump*>(g); p && p->promptId == PromptGump::kStaffChatPrompt) prompts.push_back(p);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(StaffChatSession(), 77);
    prompts[0]->HandleButtonPress(PromptGump::kOk);
    ASSERT_NE(GMChatGump::current(), nullptr);
    EXPECT_EQ(GMChatGump::current()->session, 77);
    EXPECT_EQ(GMChatGump::current()->name, u"Last Staff");
}

namespace {

// The accepted prompt of a request, as the player presses its OK.
void acceptStaffChat(const std::u16string& request)
{
    HandleMessengerCommand(u"/i\r\n" + request);
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsHTMLGump() && !g->parent && static_cast<PromptGump*>(g)->promptId == PromptGump::kStaffChatPrompt) {
            g->HandleButtonPress(PromptGump::kOk);
            return;
        }
}

}  // namespace

TEST_F(MailWindows, TheStaffChatWindowKeepsItsPlaceSizeAndMinimisingInTheDesktop)
{
    wireMessenger(services());
    acceptStaffChat(u"42 Staff Member");
    GMChatGump* chat = GMChatGump::current();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ((std::vector<int>{chat->x, chat->y, chat->width, chat->height}), (std::vector<int>{0, 0, 640, 480}))
        << "with nothing saved";
    chat->x = 50;
    chat->y = 60;
    chat->Resize(300, 250, 0);
    chat->Minimize();
    theApp().setWorldEntered(true);
    config().DefaultChar = 0;
    CGumpManager::SaveDesktop();
    theApp().setWorldEntered(false);
    delete chat;
    // The next session's window opens as this one was left.
    acceptStaffChat(u"43 Staff Member");
    chat = GMChatGump::current();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->session, 43);
    EXPECT_TRUE(chat->minimized);
    EXPECT_EQ((std::vector<int>{chat->normalX, chat->normalY, chat->width, chat->height}),
              (std::vector<int>{50, 60, 300, 250}));
}

// A forward quotes the message as a reply does: the mail carries each run of the quoted body
// between "<BQ>" and "\n</BQ>", unless the quote check box is cleared.
TEST_F(MailWindows, AForwardCarriesEachRunOfTheOriginalMessage)
{
    MessageListGump* list = openList();
    ComposerGump* c = composeFor(list, 2, "Bring <B>the rope</B> tonight", MessageListGump::kForward);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title(), u"Forward Message");
    ASSERT_NE(c->button(HTMLGump::kCheckBox), nullptr) << "the Include Original Message box";
    c->OnNotify(50, nullptr, Messenger::findAddress(u"2@x"));  // to Tomas, from the picker
    const auto& runs = c->bodyBox->document()->runs();
    // The placeholder's run, then the quoted body's three ("Bring ", the bold "the rope",
    // " tonight") and what follows the quote's end.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_NE(runs[1].text.find(u"Bring"), std::u16string::npos);
    EXPECT_EQ(runs[2].text, u"the rope");
    EXPECT_NE(runs[3].text.find(u"tonight"), std::u16string::npos);
    std::u16string quoted;
    for (size_t i = 1; i < runs.size(); ++i) quoted += u"<BQ>" + runs[i].text + u"\n</BQ>";
    const std::u16string mail = c->mailText();
    const size_t at = mail.find(u"\r\n\r\n");
    ASSERT_NE(at, std::u16string::npos);
    EXPECT_EQ(mail.substr(at + 4), runs[0].text + quoted) << unicodeToUtf8(mail.c_str());
    c->HandleButtonPress(14);  // the quote cleared: the body alone
    EXPECT_EQ(c->mailText().substr(at + 4), runs[0].text);
    c->HandleButtonPress(14);
    EXPECT_EQ(c->mailText().substr(at + 4), runs[0].text + quoted);
}

// A reply goes to the first book entry with the sender's address and name, and its TO line shows
// the entry's name with its comment. A sender who is not in the book is answered at the address
// the mail came from (the reply has no recipient box to pick one), named as the mail names them.
TEST_F(MailWindows, AReplyGoesToTheSendersEntryAndNamesItWithItsComment)
{
    Messenger::ParseAddresses(u"<1@x> \"Alias\" (old name)\r\n<1@x> \"Irsa\" (guild)\r\n<2@x> \"Tomas\" ()\r\n.\r\n");
    // Message 6 comes from Irsa's address under another name.
    std::u16string six = header(6, "Irsa's clerk", "six", 1);
    six.replace(six.find(u"<6@x>"), 5, u"<1@x>");
    Messenger::ParseMessageList(header(1, "Irsa", "one", 1) + header(4, "Tomas", "four", 1) + six);
    MessageListGump* list = openList();
    struct Case {
        int id;
        std::u16string recipient, to, entry;
    } const cases[] = {
        {1, u"1@x", u"Irsa (guild)", u"<1@x> \"Irsa\" (guild)"},
        {4, u"4@x", u"Tomas", u"<4@x> \"Tomas\" ()"},  // the book's Tomas has another address
        {6, u"1@x", u"Irsa's clerk", u"<1@x> \"Irsa's clerk\" ()"},
    };
    for (const Case& k : cases) {
        ASSERT_GE(Messenger::findMessage(k.id), 0);
        ComposerGump* c = composeFor(list, k.id, "Hello", MessageListGump::kReply);
        ASSERT_NE(c, nullptr) << k.id;
        EXPECT_EQ(c->recipient, k.recipient) << k.id;
        EXPECT_EQ(c->headerValue(HTMLGump::kTo), k.to) << k.id;
        EXPECT_EQ(c->mailText().rfind(u"To: " + k.entry + u"\r\n", 0), 0u) << k.id;
        delete c;
    }
}

// Where the mail windows open: the composers at (5, 5) and the reader at (0, 0) of the screen with
// the size of the window they are opened from; the address book and the composer's picker a
// quarter of that window's width and height in from the screen's corner, half its size (at least
// their own smallest).
TEST_F(MailWindows, TheWindowsOpenAtTheirPlacesOnTheScreen)
{
    MessageListGump* list = openList();  // at (50, 40), 500 x 400
    auto place = [](const CGump* g) { return std::vector<int>{g->x, g->y, g->width, g->height}; };
    list->HandleButtonPress(MessageListGump::kNew);
    ASSERT_NE(ComposerGump::current(), nullptr);
    EXPECT_EQ(place(ComposerGump::current()), (std::vector<int>{5, 5, 500, 400}));
    ComposerGump* c = ComposerGump::current();
    c->HandleButtonPress(50);  // the recipient box
    ASSERT_NE(AddressPickerGump::current(), nullptr);
    EXPECT_EQ(place(AddressPickerGump::current()), (std::vector<int>{125, 100, 400, 200}));
    delete c;
    EXPECT_EQ(AddressPickerGump::current(), nullptr) << "the picker goes with its composer";
    list->HandleButtonPress(MessageListGump::kAddresses);
    ASSERT_NE(AddressBookGump::current(), nullptr);
    EXPECT_EQ(place(AddressBookGump::current()), (std::vector<int>{125, 100, 400, 400}));
    AddressBookGump* book = AddressBookGump::current();
    book->view->Select(Messenger::findAddress(u"2@x"));
    book->HandleButtonPress(6);  // write to the entry
    ASSERT_NE(ComposerGump::current(), nullptr);
    EXPECT_EQ(place(ComposerGump::current()), (std::vector<int>{5, 5, 400, 400}));
    delete ComposerGump::current();
    Messenger::StoreBody(u"3\r\nSubject: three\r\n\r\nBody\r\n.\r\n");
    list->view->PressMessage(Messenger::findMessage(3), false);
    list->HandleButtonPress(MessageListGump::kRead);
    ASSERT_NE(ReadMessageGump::current(), nullptr);
    EXPECT_EQ(place(ReadMessageGump::current()), (std::vector<int>{0, 0, 500, 400}));
    // A body asked for from the reader opens its composer at (5, 5) too.
    ReadMessageGump* reader = ReadMessageGump::current();
    reader->HandleButtonPress(MessageListGump::kForward);
    ASSERT_NE(ComposerGump::current(), nullptr);
    EXPECT_EQ(place(ComposerGump::current()), (std::vector<int>{5, 5, 500, 400}));
}

// A press on the composer brings it to the front and the address picker it opened with it, so the
// picker never hides behind the window it chooses for.
TEST_F(MailWindows, APressOnTheComposerBringsItsPickerToTheFrontWithIt)
{
    MessageListGump* list = openList();
    list->HandleButtonPress(MessageListGump::kNew);
    ComposerGump* c = ComposerGump::current();
    ASSERT_NE(c, nullptr);
    c->HandleButtonPress(50);
    AddressPickerGump* picker = AddressPickerGump::current();
    ASSERT_NE(picker, nullptr);
    list->BringToFront(false);  // the list over both
    ASSERT_EQ(CGumpManager::head(), list);
    // A press on the composer's body box, where the picker and the list do not cover it.
    int bx = c->bodyBox->width / 2, by = c->bodyBox->height - 4;
    c->bodyBox->GumpToScreenCoords(bx, by);
    list->x = 600;  // out of the way
    list->y = 500;
    ASSERT_EQ(CGumpManager::GetGumpAt(bx, by, nullptr, false), c->bodyBox);
    click(bx, by);
    EXPECT_EQ(CGumpManager::head(), picker) << "the picker in front";
    ASSERT_NE(picker->next, nullptr);
    EXPECT_EQ(picker->next, c) << "the composer right behind it";
}

// The messages window greets the player with sound 81 as it opens.
TEST_F(MailWindows, TheMessagesWindowPlaysItsSoundAsItOpens)
{
    createSoundManager();
    SoundManager* sound = soundManager();
    ASSERT_NE(sound, nullptr);
    const std::vector<uint8_t> item = datagen::soundItemBytes("open", datagen::toneSamples(440.0, 200, 8000));
    std::vector<int> asked;
    sound->links().getSoundItem = [&](int id, int32_t* length, int32_t* extra) -> const uint8_t* {
        asked.push_back(id);
        *length = static_cast<int32_t>(item.size());
        *extra = 0;
        return item.data();
    };
    sound->Init();
    ASSERT_TRUE(sound->IsAvailable());
    openList();
    ASSERT_FALSE(asked.empty()) << "a sound is asked for";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 81), static_cast<long>(asked.size())) << "sound 81 only";
    bool playing = false;
    for (int v = 0; v < SoundManager::kVoiceCount; ++v) playing = playing || sound->voice(v)->soundId() == 81;
    EXPECT_TRUE(playing) << "sound 81 is on a voice";
    sound->Shutdown();
    sound->links().getSoundItem = nullptr;
}

// Only the selected message rows are drawn inverted: the open group's header row looks as it did
// while the group was closed.
TEST_F(MailWindows, TheOpenGroupsHeaderRowIsNotInverted)
{
    MessageListGump* list = openList();
    MessengerMessageView* view = list->view;
    drawAll();
    auto pixelsOf = [](const CGump* row) {
        const CGump* box = row ? row->firstChild : nullptr;
        const GumpBitmap* p = box ? box->framePicture(0) : nullptr;
        return p ? std::vector<uint16_t>(p->pixels(), p->pixels() + p->width * p->height) : std::vector<uint16_t>{};
    };
    ASSERT_EQ(view->rows.size(), 2u);
    const std::vector<uint16_t> closed = pixelsOf(view->rows[0]);  // Irsa's header
    ASSERT_FALSE(closed.empty());
    view->PressMessage(Messenger::findMessage(2), false);
    drawAll();
    ASSERT_EQ(view->rows.size(), 5u);
    EXPECT_EQ(pixelsOf(view->rows[0]), closed) << "the open group's header as it was";
    // Her second message is selected and drawn inverted; the first is not (the rows' first boxes
    // show their dates, which are alike).
    const std::vector<uint16_t> first = pixelsOf(view->rows[1]), second = pixelsOf(view->rows[2]);
    ASSERT_EQ(first.size(), second.size());
    size_t inverted = 0;
    for (size_t i = 0; i < second.size(); ++i) inverted += second[i] != first[i];
    EXPECT_GT(inverted, second.size() / 2) << "the selected row's ground is inverted";
}
