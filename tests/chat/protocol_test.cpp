// The chat messages by their bytes: every 0xB2 type as a table (system lines, user lines,
// conferences, dialogs, the user list, unknown types), 0xB3 both ways, damaged bodies, the
// placeholders of the texts, and the slash-command table.
#include "chat_fixture.h"

#include "chat/chat_events.h"
#include "chat/chat_protocol.h"
#include "chat/chat_window.h"
#include "datagen/demo_chat.h"
#include "datagen/language_files.h"
#include "language/language.h"
#include "messages/chat_messages.h"

#include <functional>

namespace {

using namespace chattest;
using Bytes = std::vector<uint8_t>;

// A message as it comes off the wire: id, length, body.
Bytes message(uint8_t id, const Bytes& body)
{
    // Bytes 1 and 2 are held open because the length is only known once the body is in. It counts
    // the whole message, these three bytes included: a 10-byte body gives 13, stored high byte
    // first as 0 and 13.
    Bytes m{id, 0, 0};
    m.insert(m.end(), body.begin(), body.end());
    m[1] = static_cast<uint8_t>(m.size() >> 8);
    m[2] = static_cast<uint8_t>(m.size());
    return m;
}
// Appends UTF-16 units high byte first, so 'a' becomes 0, 'a'. The closing zero unit can be left
// off, which is how a text without an end is made for the damaged-body cases.
void putUnits(Bytes& b, const std::u16string& s, bool terminated = true)
{
    for (char16_t u : s) b.insert(b.end(), {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
    if (terminated) b.insert(b.end(), {0, 0});
}
// Body layout: type, four language bytes, then two terminated texts. Both texts are written even
// when empty, so an empty parameter still takes two bytes and the message stays well formed. With
// two empty texts the body is 2 + 4 + 2 + 2 = 10 bytes.
Bytes chatCommand(uint16_t type, const std::u16string& first, const std::u16string& second = u"",
                  const char* language = "enu")
{
    Bytes body{static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
    // Three letters and a closing zero; a language argument must therefore have at least three
    // characters, or the read runs past its end.
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(i < 3 ? language[i] : 0));
    putUnits(body, first);
    putUnits(body, second);
    return message(0xB2, body);
}
// Here the language comes before the number, the other way round from chatCommand, and there is
// just one text.
Bytes chatLine(uint16_t statusClass, const std::u16string& text)
{
    Bytes body{'d', 'e', 'u', 0, static_cast<uint8_t>(statusClass >> 8), static_cast<uint8_t>(statusClass)};
    putUnits(body, text);
    return message(0xB3, body);
}
// Calls the handler directly, with no connection in between, so its effect can be checked on the
// next line. The view points into the vector, which has to outlive the call. The handler is the
// caller's choice and is not picked from the message id.
void deliver(const Bytes& m, void (*handler)(const PacketView&) = HandleChatMessage)
{
    PacketView v{m.data(), static_cast<uint32_t>(m.size())};
    handler(v);
}

// A test adjusts texts if it needs to, calls start(), then usually open(), and from there feeds
// messages with deliver() and reads the window's text boxes back.
class ChatProtocol : public ChatTest {
public:
    // Written to the language file by start(), so a change made after that has no effect until the
    // file is written again and the language manager restarted.
    std::vector<std::u16string> texts = datagen::demoChatTexts();

    // The order matters: the language files are registered before startControls, and
    // LanguageManager starts last, so that the window and the command table find the texts this
    // test chose.
    void start()
    {
        std::filesystem::create_directories(install.file("language"));
        extraFiles["language/langcode.iff"] = datagen::langCodeIff(datagen::standardLanguageCodes());
        datagen::SectionFile s;
        s.name = "chat";
        s.texts = texts;
        extraFiles["language/chat.enu"] = datagen::sectionIff(s);
        startControls(800, 600);
        LanguageManager::startup();
    }
    // The window goes first, while the language texts and the controls' surroundings still exist.
    // Deleting a null instance is harmless, which covers tests that open no window or have closed
    // it already.
    void TearDown() override
    {
        delete ChatGump::instance();
        LanguageManager::shutdown();
        ChatTest::TearDown();
    }
    // Type 1005 carries the player's own name and makes the window. The name matters later: user
    // lines from it are drawn in the self colours.
    ChatGump* open(const std::u16string& name = u"Wanderer")
    {
        deliver(chatCommand(1005, name));
        return ChatGump::instance();
    }
    // Needs an open window, since instance() is used without a check; an empty pane shows up as a
    // null line, which lastPaneText turns into "(none)".
    static const ChatTextBox::Line* lastPaneLine() { return ChatGump::instance()->textPane->lastLine(); }
    static std::string lastPaneText() { return lastPaneLine() ? narrow(lastPaneLine()->text) : "(none)"; }
    static std::vector<std::string> lines(const ChatTextBox* b)
    {
        std::vector<std::string> out;
        for (const ChatTextBox::Line* l = b->firstLine(); l; l = l->next) out.push_back(narrow(l->text));
        return out;
    }
};

TEST_F(ChatProtocol, TheOpenMessageMakesTheWindowAndNothingElseActsWithoutOne)
{
    start();
    // 1003 and 1005 are left out on purpose, because those two do put something on the screen
    // without a window. The leading 0 of "0anna" is the status digit that some types expect before
    // a name.
    for (uint16_t type : {1, 21, 37, 39, 1000, 1004, 1006, 1009, 2000}) deliver(chatCommand(type, u"0anna", u"hi"));
    deliver(chatLine(0, u"hello"));
    EXPECT_EQ(ChatGump::instance(), nullptr);
    // An empty gump list is the stronger check: no dialog or other gump was made either.
    EXPECT_EQ(CGumpManager::head(), nullptr);

    ChatGump* chat = open(u"Wanderer");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->x, 0);
    EXPECT_EQ(chat->width, 640);
    EXPECT_EQ(chat->height, 480);
    EXPECT_EQ(narrow(chat->ownName), "Wanderer");
    EXPECT_EQ(lines(chat->textPane), (std::vector<std::string>{narrow(texts[94])}));
    EXPECT_EQ(lines(chat->conferenceLabel), (std::vector<std::string>{"Conferences"}));
    EXPECT_EQ(lines(chat->commandLabel), (std::vector<std::string>{"Commands"}));
    // 1004 is the server's close; the instance must be gone at once, so chat dangles from here on.
    deliver(chatCommand(1004, u""));
    EXPECT_EQ(ChatGump::instance(), nullptr);

    // 1003 asks for a chat name with a dialog of its own.
    deliver(chatCommand(1003, u""));
    CGump* top = CGumpManager::head();
    ASSERT_NE(top, nullptr);
    // Asserted before the static_cast below, so that a different gump on top ends the test instead
    // of being read as a dialog.
    ASSERT_EQ(std::string(top->debugName), ChatDialog::kDebugName);
    auto* d = static_cast<ChatDialog*>(top);
    EXPECT_EQ(narrow(d->title->lastLine()->text), "Choose your chat name");
    EXPECT_EQ(d->secondInput, nullptr);
    // Centred on the 640-wide chat area, whose middle is 320, and not on the 800-wide screen.
    EXPECT_EQ(d->x, 320 - d->width / 2);
    // TearDown deletes just the chat window, so a dialog left open has to be deleted by the test.
    delete d;
}

// The server can ask for the chat name again and again: one dialog answers, the first, with what
// the player typed into it.
TEST_F(ChatProtocol, ARepeatedNameRequestKeepsTheOneOpenDialog)
{
    start();
    deliver(chatCommand(1003, u""));
    ASSERT_NE(CGumpManager::head(), nullptr);
    auto* first = dynamic_cast<ChatDialog*>(CGumpManager::head());
    ASSERT_NE(first, nullptr);
    first->firstInput->SetInputText(u"Wand");
    // Without a gump on top of the dialog, the later check that it is the head would hold even if
    // a repeated request did not raise it.
    CGump* other = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(other);  // over the dialog
    for (int i = 0; i < 50; ++i) deliver(chatCommand(1003, u""));
    int dialogs = 0;
    // Walks the whole gump list and adds one for each dialog, so a second one hidden lower down
    // would be counted too.
    for (CGump* g = CGumpManager::head(); g; g = g->next) dialogs += dynamic_cast<ChatDialog*>(g) != nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(CGumpManager::head(), first) << "raised";
    EXPECT_EQ(narrow(first->firstInput->GetInputText()), "Wand");
    delete other;
    delete first;
}

TEST_F(ChatProtocol, EveryCommandTypeDoesWhatItsTableSays)
{
    start();
    ChatGump* chat = open();
    ASSERT_NE(chat, nullptr);
    const ClientConfig& c = config();
    struct Case {
        uint16_t type;
        std::u16string first, second;
        std::string line;  // the last line of the pane afterwards
        int32_t textColour, nameColour;
    };
    // The cases run in order against one window, so effects carry over. For 37 and 38 the first
    // character is a status digit, cut off before display: 0 plain, 1 and 3 operator, 2 muted, and
    // an unknown 9 falls back to plain. The player's own name outranks the digit, so "1Wanderer"
    // gets the self colours. Types outside the table print "Error" in the plain colours, not the
    // system ones.
    const std::vector<Case> cases = {
        {1, u"hear ye", u"", "Chat notice: hear ye", c.ChatColorSystemMessage, c.ChatColorSystemMessage},
        {21, u"Mira", u"the market opens", "Notice from Mira: the market opens", c.ChatColorSystemMessage,
         c.ChatColorSystemMessage},
        {3, u"Tobin", u"", "Tobin has left the conference.", c.ChatColorSystemMessage, c.ChatColorSystemMessage},
        {41, u"a", u"b", "Chat message: a b", c.ChatColorSystemMessage, c.ChatColorSystemMessage},
        // System lines keep the spaces at their end: the text's own and a parameter's.
        {41, u"a", u"", "Chat message: a ", c.ChatColorSystemMessage, c.ChatColorSystemMessage},
        {1, u"hear ye  ", u"", "Chat notice: hear ye  ", c.ChatColorSystemMessage, c.ChatColorSystemMessage},
        {37, u"0Tobin", u"good day", "Tobin: good day", c.ChatColorText, c.ChatColorName},
        {37, u"1Mira", u"be nice", "Mira: be nice", c.ChatColorOpsText, c.ChatColorOpsName},
        {37, u"3Mira", u"be nice", "Mira: be nice", c.ChatColorOpsText, c.ChatColorOpsName},
        {38, u"2Grim", u"...", "To Grim: ...", c.ChatColorMutedText, c.ChatColorMutedName},
        {37, u"1Wanderer", u"me", "Wanderer: me", c.ChatColorSelfText, c.ChatColorSelfName},
        {37, u"9Odd", u"x", "Odd: x", c.ChatColorText, c.ChatColorName},
        // An empty first parameter: a plain user without a name, nothing read past it.
        {37, u"", u"who?", ": who?", c.ChatColorText, c.ChatColorName},
        {1009, u"Market", u"", "You are now in the conference Market.", c.ChatColorSystemMessage,
         c.ChatColorSystemMessage},
        {0, u"x", u"y", "Error", c.ChatColorText, c.ChatColorName},
        {42, u"x", u"y", "Error", c.ChatColorText, c.ChatColorName},
        {999, u"x", u"y", "Error", c.ChatColorText, c.ChatColorName},
        {1002, u"x", u"y", "Error", c.ChatColorText, c.ChatColorName},
        {1010, u"x", u"y", "Error", c.ChatColorText, c.ChatColorName},
        {65535, u"x", u"y", "Error", c.ChatColorText, c.ChatColorName},
    };
    // Gives the type 3 case a name to remove; as the sole entry, its removal leaves the count at
    // 0.
    chat->userList->AddLine(u"Tobin", 1, 0, -1, -1, nullptr);
    for (const Case& k : cases) {
        deliver(chatCommand(k.type, k.first, k.second));
        ASSERT_NE(lastPaneLine(), nullptr);
        EXPECT_EQ(lastPaneText(), k.line) << k.type;
        EXPECT_EQ(lastPaneLine()->textColour, k.textColour) << k.type << " " << k.line;
        EXPECT_EQ(lastPaneLine()->nameColour, k.nameColour) << k.type << " " << k.line;
    }
    EXPECT_EQ(chat->userList->lineCount, 0) << "type 3 took the user off the list";
    // Left by the 1009 case; the unknown types that follow it must not touch the label.
    EXPECT_EQ(lines(chat->conferenceLabel), (std::vector<std::string>{"Market"}));
    // The name range of a user line covers the name.
    deliver(chatCommand(37, u"0Tobin", u"hi"));
    // The range is counted in the finished line "Tobin: hi", without the status digit, and its end
    // is inclusive: five letters give 0 to 4.
    EXPECT_EQ(lastPaneLine()->nameStart, 0);
    EXPECT_EQ(lastPaneLine()->nameEnd, 4);
    EXPECT_STREQ(lastPaneLine()->language, "enu");
}

TEST_F(ChatProtocol, ConferencesAndTheUserListFollowTheServer)
{
    start();
    ChatGump* chat = open();
    const ClientConfig& c = config();
    // The second parameter is the password marker: "1" means a password is needed, "0" that none
    // is.
    deliver(chatCommand(1000, u"Lobby", u"0"));
    deliver(chatCommand(1000, u"Guild", u"1"));
    deliver(chatCommand(1000, u"Lobby", u"1"));  // again: only its password marker changes
    // Two conferences plus the fixed entry at index 0, which is why the server's first one sits at
    // index 1.
    ASSERT_EQ(chat->conferences.size(), 3u);
    // With a password the text ends in a space, ready for the player to type it. Without one it
    // ends in '$', which makes the input line send itself as soon as the text is put in.
    EXPECT_EQ(narrow(chat->conferences[1].menuText), "/join \"Lobby\" ");
    EXPECT_EQ(narrow(chat->conferences[2].menuText), "/join \"Guild\" ");
    deliver(chatCommand(1000, u"Lobby", u"0"));
    EXPECT_EQ(narrow(chat->conferences[1].menuText), "/join \"Lobby\"$");
    deliver(chatCommand(1001, u"Lobby"));
    // Removing an unknown name must change nothing; in particular it must not take away the fixed
    // entry, which is checked below.
    deliver(chatCommand(1001, u"Nowhere"));
    ASSERT_EQ(chat->conferences.size(), 2u);
    EXPECT_EQ(narrow(chat->conferences[0].name), narrow(texts[0]));
    EXPECT_EQ(narrow(chat->conferences[1].name), "Guild");

    struct Entry {
        std::u16string param;
        std::string name;
        int32_t colour;
    };
    // Each name is appended, so the last line is the one just delivered. The empty parameter has
    // neither digit nor name and still makes an entry, in the plain colour.
    for (const Entry& e : std::vector<Entry>{{u"0Tobin", "Tobin", c.ChatColorName},
                                             {u"1Mira", "Mira", c.ChatColorOpsName},
                                             {u"3Olaf", "Olaf", c.ChatColorOpsName},
                                             {u"2Grim", "Grim", c.ChatColorMutedName},
                                             {u"", "", c.ChatColorName}}) {
        deliver(chatCommand(1006, e.param));
        EXPECT_EQ(narrow(chat->userList->lastLine()->text), e.name);
        EXPECT_EQ(chat->userList->lastLine()->textColour, e.colour) << e.name;
    }
    deliver(chatCommand(1006, u"2Mira"));  // recoloured in place
    // Mira keeps second place: a repeated 1006 updates the entry instead of adding another or
    // moving it to the end.
    EXPECT_EQ(lines(chat->userList), (std::vector<std::string>{"Tobin", "Mira", "Olaf", "Grim", ""}));
    EXPECT_EQ(chat->userList->firstLine()->next->textColour, c.ChatColorMutedName);
    deliver(chatCommand(1007, u"Olaf"));
    EXPECT_EQ(lines(chat->userList), (std::vector<std::string>{"Tobin", "Mira", "Grim", ""}));
    // Sets the label to "Guild" first, so that the check after 1008 proves the label was reset and
    // not merely left alone.
    deliver(chatCommand(1009, u"Guild"));
    deliver(chatCommand(1008, u""));
    EXPECT_EQ(chat->userList->lineCount, 0);
    EXPECT_EQ(lines(chat->conferenceLabel), (std::vector<std::string>{"Conferences"}));

    // The list keeps 3000 names: the next drops the first.
    for (int i = 0; i <= 3000; ++i) chat->userList->AddLine(widen("u" + std::to_string(i)).c_str(), 1, 0, -1, -1, nullptr);
    // The list was just emptied, so the loop's 3001 names alone decide the result: u0 is dropped
    // and u1 becomes the first.
    EXPECT_EQ(chat->userList->lineCount, 3000);
    EXPECT_EQ(narrow(chat->userList->firstLine()->text), "u1");
    // The pane keeps 256 lines.
    for (int i = 0; i < 257; ++i) deliver(chatLine(0, widen("line " + std::to_string(i))), HandleChatText);
    EXPECT_EQ(chat->textPane->lineCount, 256);
    EXPECT_EQ(narrow(chat->textPane->firstLine()->text), "line 1");
}

// A server can name conferences without end: the menu keeps a bounded number, and each name is
// found through the index beside the list, which follows additions, removals and repeats.
TEST_F(ChatProtocol, TheConferenceMenuIsBoundedAndFindsEachNameAfterRemovals)
{
    start();
    ChatGump* chat = open();
    ASSERT_NE(chat, nullptr);
    // Long names that differ only at their end.
    const std::u16string stem(900, u'x');
    auto name = [&](size_t i) { return stem + widen(std::to_string(i)); };
    // Also serves below as the number of a name not sent so far, since the loop stops at sent - 1.
    const size_t sent = ChatGump::kMaxConferences + 100;
    for (size_t i = 0; i < sent; ++i) deliver(chatCommand(1000, name(i), u"1"));
    // name(i) lands at index i + 1 behind the fixed entry, so the last one kept is
    // name(kMaxConferences - 1).
    ASSERT_EQ(chat->conferences.size(), ChatGump::kMaxConferences + 1) << "the fixed entry and the bounded rest";
    EXPECT_EQ(chat->conferences.back().name, name(ChatGump::kMaxConferences - 1)) << "the later names are dropped";
    // Index 0 belongs to the fixed entry, so FindConference can use 0 to say that a name is not in
    // the list.
    EXPECT_EQ(chat->FindConference(name(ChatGump::kMaxConferences)), 0u);

    // A known name still takes its new password marker when the menu is full.
    deliver(chatCommand(1000, name(7), u"0"));
    EXPECT_EQ(chat->conferences[8].menuText.back(), u'$');
    // Removals close their gaps; the index follows every shift and a freed place takes a new name.
    deliver(chatCommand(1001, name(0)));
    deliver(chatCommand(1001, name(250)));
    deliver(chatCommand(1001, name(250)));  // gone already: nothing
    deliver(chatCommand(1000, name(sent), u"1"));
    // Full was kMaxConferences + 1 entries; two removed and one added leaves kMaxConferences. The
    // repeated removal of name(250) must not count.
    ASSERT_EQ(chat->conferences.size(), ChatGump::kMaxConferences);
    EXPECT_EQ(chat->conferences.back().name, name(sent));
    // Starts at 1 to skip the fixed entry. Looking up every remaining name catches an index that
    // was not shifted after one of the removals.
    for (size_t i = 1; i < chat->conferences.size(); ++i)
        ASSERT_EQ(chat->FindConference(chat->conferences[i].name), i) << narrow(chat->conferences[i].name);
    EXPECT_EQ(chat->FindConference(name(250)), 0u);
    EXPECT_EQ(narrow(chat->conferences[1].name), narrow(name(1)));

    // The menu lists them in their order, and a choice puts the chosen one's text into the input line.
    chat->ToggleConferenceMenu();
    ASSERT_NE(chat->conferenceMenu, nullptr);
    // Reports the choice directly with the menu as its source, as the menu itself would, so no
    // mouse position is needed for entry 300.
    chat->OnItemChosen(name(300).c_str(), chat->conferenceMenu);
    EXPECT_EQ(narrow(chat->inputLine->GetInputText()), "/join \"" + narrow(name(300)) + "\" ");
}

// The user list finds a name through its index: the first line of that text, after repeats,
// removals, the oldest line's reuse and the input line's editing.
TEST_F(ChatProtocol, LinesAreFoundByTheirTextThroughEveryChangeOfTheList)
{
    start();
    ChatGump* chat = open();
    ASSERT_NE(chat, nullptr);
    ChatTextBox* users = chat->userList;
    // AddLine does not merge equal texts: "ann" is in the list twice, which is what the next steps
    // rely on.
    for (const char16_t* n : {u"ann", u"bo", u"ann", u"cy"}) users->AddLine(n, 1, 0, -1, -1, nullptr);
    users->RemoveLine(u"ann");
    EXPECT_EQ(lines(users), (std::vector<std::string>{"bo", "ann", "cy"}));
    // With the first "ann" removed, the lookup has to lead to the second one. If it had lost the
    // name, SetLine would add a fourth line instead of recolouring.
    users->SetLine(u"ann", 7, 0, -1, -1, nullptr);
    EXPECT_EQ(users->firstLine()->next->textColour, 7);
    EXPECT_EQ(users->lineCount, 3);
    // Filled to its limit, the oldest lines are reused for new names: the old names are gone.
    for (int i = 0; i < ChatGump::kUserListLimit; ++i)
        users->AddLine(widen("u" + std::to_string(i)).c_str(), 1, 0, -1, -1, nullptr);
    // Three old lines and 3000 new ones: bo, ann and cy are pushed out, leaving u0 to u2999.
    EXPECT_EQ(users->lineCount, ChatGump::kUserListLimit);
    // Adding bo to the full list costs the oldest line, u0, hence u1 as the first line below.
    users->SetLine(u"bo", 9, 0, -1, -1, nullptr);  // was reused: added again at the end
    EXPECT_EQ(narrow(users->lastLine()->text), "bo");
    EXPECT_EQ(narrow(users->firstLine()->text), "u1");
    users->RemoveLine(u"u1");
    // u2999 stands just before bo, so its removal tests a gap in the middle: bo stays last and
    // u2998 becomes its neighbour.
    users->RemoveLine(u"u2999");
    EXPECT_EQ(narrow(users->firstLine()->text), "u2");
    EXPECT_EQ(narrow(users->lastLine()->prev->text), "u2998");
    EXPECT_EQ(users->lineCount, ChatGump::kUserListLimit - 2);

    // The input line's text changes in place; it is found under its new text only.
    ChatTextBox* input = chat->inputLine;
    // The key press turns "hel" into "help" within the same line. Removing "hel" must then find
    // nothing, and removing "help" must empty the box.
    input->SetInputText(u"hel");
    input->OnKeyPress(u'p');
    input->RemoveLine(u"hel");
    EXPECT_EQ(narrow(input->GetInputText()), "help");
    input->RemoveLine(u"help");
    EXPECT_EQ(input->lineCount, 0);
}

TEST_F(ChatProtocol, TextLinesTakeTheColoursOfTheirClassAndDamagedBodiesAreSkipped)
{
    start();
    ChatGump* chat = open();
    const ClientConfig& c = config();
    deliver(chatLine(5, u"system speaks"), HandleChatText);
    EXPECT_EQ(lastPaneText(), "system speaks");
    EXPECT_EQ(lastPaneLine()->textColour, c.ChatColorSystemMessage);
    // A 0xB3 line has no name part, and -1 marks the missing range.
    EXPECT_EQ(lastPaneLine()->nameStart, -1);
    deliver(chatLine(2, u"muted"), HandleChatText);
    EXPECT_EQ(lastPaneLine()->textColour, c.ChatColorMutedText);
    // At most 1023 units are kept.
    deliver(chatLine(0, std::u16string(1500, u'x')), HandleChatText);
    EXPECT_EQ(lastPaneLine()->text.size(), 1023u);

    // Taken after the valid lines, so that any line added by a damaged message would show as a
    // difference.
    const int before = chat->textPane->lineCount + chat->textPane->total;
    Bytes unterminated{'e', 'n', 'u', 0, 0, 1};
    putUnits(unterminated, u"no end", false);
    // Type 37 with a complete first text; the body ends where the second one should begin.
    Bytes half{0, 37, 'e', 'n', 'u', 0};
    putUnits(half, u"0Tobin");  // the second parameter is missing
    // After type and language come one whole unit, 'a', and a single stray byte, so reading by
    // units would run one byte past the end.
    Bytes odd{0, 1, 'e', 'n', 'u', 0, 0, 'a', 0};  // a unit cut in half
    struct Bad {
        const char* what;
        Bytes m;
        void (*handler)(const PacketView&);
    };
    // message() writes a correct length for each of these, so the damage lies in the body alone
    // and the handlers themselves have to notice it.
    for (const Bad& b : std::vector<Bad>{{"empty 0xB2", message(0xB2, {}), HandleChatMessage},
                                         {"type only", message(0xB2, {0, 1}), HandleChatMessage},
                                         {"short language", message(0xB2, {0, 1, 'e', 'n'}), HandleChatMessage},
                                         {"one parameter", message(0xB2, half), HandleChatMessage},
                                         {"half a unit", message(0xB2, odd), HandleChatMessage},
                                         {"empty 0xB3", message(0xB3, {}), HandleChatText},
                                         {"no class", message(0xB3, {'e', 'n', 'u', 0, 0}), HandleChatText},
                                         {"no terminator", message(0xB3, unterminated), HandleChatText}}) {
        deliver(b.m, b.handler);
        EXPECT_EQ(chat->textPane->lineCount + chat->textPane->total, before) << b.what;
    }
    // With the window already open, neither 0xB5 body may replace or close it; the pointer
    // comparison below would show a new window.
    deliver(message(0xB5, {0}), HandleOpenChatPacket);
    deliver(message(0xB5, {}), HandleOpenChatPacket);
    EXPECT_EQ(ChatGump::instance(), chat);
}

// FormatChatText works from its arguments alone, so this test runs without start().
TEST_F(ChatProtocol, PlaceholdersTakeTheParametersAndATrailingPercentStays)
{
    struct Case {
        const char16_t* text;
        const char* line;
        int start, end;
    };
    // %1 takes the first parameter, and a percent sign before any other character takes the
    // second, so %x, %9 and %% all become "hello". The range covers the first parameter, end
    // included: in "hello <anna>" it starts after seven units, giving 7 to 10. Without %1 it is -1
    // to -1.
    for (const Case& k : std::vector<Case>{{u"%1 says %2", "anna says hello", 0, 3},
                                           {u"%2 <%1>", "hello <anna>", 7, 10},
                                           {u"%x and %9 and %%", "hello and hello and hello", -1, -1},
                                           {u"100%", "100%", -1, -1},
                                           {u"%1%", "anna%", 0, 3},
                                           {u"", "", -1, -1}}) {
        // Starting from 0 shows that the function writes -1 itself when there is no name.
        int s = 0, e = 0;
        EXPECT_EQ(narrow(FormatChatText(k.text, u"anna", u"hello", kChatLineUnits, &s, &e)), k.line) << narrow(k.text);
        EXPECT_EQ(s, k.start) << narrow(k.text);
        EXPECT_EQ(e, k.end) << narrow(k.text);
    }
    EXPECT_EQ(FormatChatText(u"%1 %2", std::u16string(2000, u'a').c_str(), std::u16string(2000, u'b').c_str(),
                             kChatLineUnits)
                  .size(),
              kChatLineUnits);
    int s = 0, e = 0;
    // Uncut, the line would be "xxname" with the name at 2 to 5; the limit of four units leaves
    // "xxna" and moves the end to 3.
    EXPECT_EQ(narrow(FormatChatText(u"xx%1", u"name", u"", 4, &s, &e)), "xxna");
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 3) << "the name range is cut with the line";
}

TEST_F(ChatProtocol, TypedLinesAreMatchedAgainstTheSlashCommands)
{
    start();
    struct Case {
        const char* typed;
        char16_t code;
        const char* argument;
    };
    // Matching ignores case and needs no space after the word, so "/createMoot" still yields
    // "Moot". Anything that matches no command is plain talk, code 'a', with the whole typed line
    // as its argument, a lone "/" included.
    for (const Case& k : std::vector<Case>{
             {"hello there", u'a', "hello there"},
             {"/create Moot", u'c', "Moot"},
             {"/CrEaTe  Moot", u'c', " Moot"},  // one separating space is dropped
             {"/createMoot", u'c', "Moot"},
             {"/join \"Lobby\"", u'b', "\"Lobby\""},
             {"/msg Mira hi", u'e', "Mira hi"},
             {"/unignore Bob", u'i', "Bob"},
             {"/nick Sam", u'z', "Sam"},
             {"/name Sam", u'z', "Sam"},
             {"/rename Sam", u'z', "Sam"},
             {"/help", u'A', ""},
             {"/users", u'v', ""},
             {"/", u'a', "/"},
             {"", u'a', ""},
         }) {
        ChatCommand c = ParseChatCommand(widen(k.typed));
        EXPECT_EQ(c.code, k.code) << k.typed;
        EXPECT_EQ(narrow(c.argument), k.argument) << k.typed;
    }
}

TEST_F(ChatProtocol, SlashRowsWithoutAWordMatchNothingAndTheEarlierRowWins)
{
    // The rows are changed before start(), which writes them to the language file.
    texts = datagen::demoChatTexts();
    texts[65] = u"";       // no word at all
    texts[66] = u"/";      // one unit: no word either
    texts[67] = u"/go ";   // two rows with the same word: the first wins
    texts[68] = u"/go ";
    start();
    // An empty word is a prefix of every line; if such a row could match, ordinary talk would turn
    // into a command.
    EXPECT_EQ(ParseChatCommand(u"hello").code, u'a');
    // 'd' is the code of row 67; row 68 has the same word but must not be reached.
    EXPECT_EQ(ParseChatCommand(u"/go north").code, u'd');
    EXPECT_EQ(narrow(ParseChatCommand(u"/go north").argument), "north");
    // A section too short for the table: every line is plain talk.
    texts.resize(60);
    // The running manager holds the long section, so it is shut down, the file replaced on disk,
    // and the manager started again to load the 60 texts.
    LanguageManager::shutdown();
    datagen::SectionFile s;
    s.name = "chat";
    s.texts = texts;
    ASSERT_TRUE(datagen::writeFile(install.file("language/chat.enu"), datagen::sectionIff(s)));
    LanguageManager::startup();
    EXPECT_EQ(ParseChatCommand(u"/create x").code, u'a');
}

TEST_F(ChatProtocol, TheOutgoingMessagesHaveTheirBytes)
{
    start();
    PacketStorage<kOpenChatRequestLength> open;
    BuildOpenChatRequest(open, u"Bo");
    ASSERT_EQ(open.length(), 64u);
    // This message has no length field: the id and a zero byte are followed directly by the name,
    // high byte first, and zeros fill it up to 64 bytes.
    Bytes want{0xB5, 0, 0, 'B', 0, 'o'};
    want.resize(64, 0);
    EXPECT_EQ(Bytes(open.bytes(), open.bytes() + 64), want);
    PacketStorage<kOpenChatRequestLength> longName;
    BuildOpenChatRequest(longName, std::u16string(40, u'n').c_str());
    EXPECT_EQ(longName.length(), 64u);
    // Units start at byte 2, so the 30th occupies bytes 60 and 61. Bytes 62 and 63 stay zero,
    // which keeps the name terminated however long it was.
    EXPECT_EQ(longName.bytes()[61], 'n') << "the 30th unit";
    EXPECT_EQ(longName.bytes()[63], 0);

    PacketStorage<kChatTextCap> text;
    BuildChatText(text, u'a', u"hi");
    Bytes got(text.bytes(), text.bytes() + text.length());
    // Three bytes of id and length, four of language, two for the code, four for "hi" and two for
    // the terminator make 15.
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[0], 0xB3);
    // Skips the seven bytes before the code, which is sent as a 16-bit unit like the text after
    // it.
    EXPECT_EQ(Bytes(got.begin() + 7, got.end()), (Bytes{0, 'a', 0, 'h', 0, 'i', 0, 0}));
    PacketStorage<kChatTextCap> huge;
    BuildChatText(huge, u'a', std::u16string(5000, u'x').c_str());
    EXPECT_FALSE(huge.overflowed());
    // Whole units and the terminator within the cap.
    EXPECT_EQ(huge.length(), kChatTextCap - 1);
    EXPECT_EQ(huge.bytes()[huge.length() - 1], 0);
    EXPECT_EQ(huge.bytes()[huge.length() - 2], 0);
    // The low byte of the last text unit kept, right before the two zero bytes: the text was
    // shortened to make room for its terminator.
    EXPECT_EQ(huge.bytes()[huge.length() - 3], 'x');
}

}  // namespace
