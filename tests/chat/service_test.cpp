// The chat window against the demo chat service of the test shard over loopback: the name dialog,
// the window the service opens with its conferences and users, talk relayed and answered, a private
// message, a conference joined by the menu, the one "leave" line when the window closes, and "Who is
// here" from the Commands menu answered by the service's user entries.
#include "chat_fixture.h"

#include "../net/net_test_util.h"
#include "appstate/app.h"
#include "chat/chat_events.h"
#include "chat/chat_protocol.h"
#include "chat/chat_window.h"
#include "datagen/demo_chat.h"
#include "datagen/keyfile_writer.h"
#include "datagen/language_files.h"
#include "gump/text/input_window.h"
#include "language/language.h"
#include "messages/chat_messages.h"
#include "net/client_sock.h"
#include "net/key_material.h"
#include "shard/chat_messages.h"
#include "shard/test_shard.h"
#include "shard/world_chat.h"
#include "shard/world_session.h"

#include <chrono>
#include <thread>

namespace {

using namespace chattest;

class ChatService : public ChatTest {
public:
    std::unique_ptr<shard::TestShard> server;

    void SetUp() override
    {
        ChatTest::SetUp();
        constexpr uint32_t kSeed = 13;
        ASSERT_TRUE(datagen::writeKeyFile(install.file("zqkeys.dat"), kSeed, 64));
        std::filesystem::create_directories(install.file("language"));
        extraFiles["language/langcode.iff"] = datagen::langCodeIff(datagen::standardLanguageCodes());
        datagen::SectionFile s;
        s.name = "chat";
        s.texts = datagen::demoChatTexts();
        extraFiles["language/chat.enu"] = datagen::sectionIff(s);
        startControls(800, 600);
        LanguageManager::startup();
        ASSERT_EQ(NetKeys::loadFromInstallFolders(), KeyFileStatus::Loaded);
        InstallChatHandlers();

        server = std::make_unique<shard::TestShard>(datagen::makeKeyFileValues(kSeed, 64));
        ASSERT_TRUE(server->listen());
        shard::Scenario script;
        std::string error;
        ASSERT_TRUE(shard::parseScenario("accept\nseed\nlogin\n", script, error)) << error;
        shard::Step play;
        play.kind = shard::Step::Play;
        play.world = [](const std::vector<shard::Bytes>&) {
            shard::WorldState state;
            state.player.name = "Wanderer";
            auto session = std::make_unique<shard::WorldSession>(state);
            shard::installChatAnswers(*session);
            return session;
        };
        script.steps.push_back(play);
        server->start(script);
        auto* sock = new CClientSock();
        replaceCurrentConnection(sock);
        ASSERT_TRUE(nettest::connectNow(*sock, server->port()));
    }
    void TearDown() override
    {
        DeleteInputWindow();
        delete ChatGump::instance();
        deleteAllConnections();
        if (server) server->wait(5000);
        LanguageManager::shutdown();
        ChatTest::TearDown();
    }
    static bool pump(const std::function<bool()>& done) { return nettest::pumpNetwork(done); }
    std::string transcript() const
    {
        std::string t;
        for (const std::string& line : server->transcript()) t += line + "\n";
        return t;
    }
    static std::string lastPane()
    {
        ChatGump* chat = ChatGump::instance();
        return chat && chat->textPane->lastLine() ? narrow(chat->textPane->lastLine()->text) : "(none)";
    }
    int sentLines(char16_t code) const
    {
        int n = 0;
        for (const shard::Bytes& m : server->received()) {
            shard::ChatTyped t;
            if (shard::readChatTyped(m, t) && t.code == code) ++n;
        }
        return n;
    }
    // Asks the service to open the chat; once its dialog asks for a name, "Wanderer" is typed and
    // Enter pressed. False when no dialog came.
    bool openAsWanderer()
    {
        SendOpenChatRequest(u"");
        if (!pump([] { return CGumpManager::head() && std::string(CGumpManager::head()->debugName) == ChatDialog::kDebugName; }))
            return false;
        type("Wanderer");
        typeChar(13);
        return true;
    }
};

TEST_F(ChatService, AskedForANameTheWindowOpensAndTalkIsAnswered)
{
    ASSERT_TRUE(openAsWanderer()) << server->failure();
    ASSERT_TRUE(pump([] { return ChatGump::instance() && ChatGump::instance()->userList->lineCount == 3 && lastPane().find("Welcome") != std::string::npos; }))
        << server->failure() << " " << lastPane() << "\n" << transcript();
    ChatGump* chat = ChatGump::instance();
    EXPECT_EQ(narrow(chat->ownName), "Wanderer");
    EXPECT_EQ(narrow(chat->conferenceLabel->lastLine()->text), "Lobby");
    EXPECT_EQ(chat->conferences.size(), 4u);
    EXPECT_EQ(narrow(chat->conferences[3].menuText), "/join \"Guild\" ");
    EXPECT_EQ(lastPane(), "Mira: Welcome to Lobby, Wanderer!");
    EXPECT_EQ(chat->textPane->lastLine()->textColour, config().ChatColorOpsText);

    clickIn(chat->inputLine, 5, 5);
    type("hello all");
    typeChar(13);
    ASSERT_TRUE(pump([] { return lastPane() == "Mira: Hello, Wanderer!"; })) << lastPane();
    const ChatTextBox::Line* mine = chat->textPane->lastLine()->prev;
    EXPECT_EQ(narrow(mine->text), "Wanderer: hello all");
    EXPECT_EQ(mine->textColour, config().ChatColorSelfText) << "own lines in the self colours";

    // (The test font has no "/": the line is put in as the command menu puts its lines.)
    chat->inputLine->SetInputText(u"/msg Tobin thanks$");
    ASSERT_TRUE(pump([] { return lastPane().rfind("Tobin whispers:", 0) == 0; })) << lastPane();
    EXPECT_EQ(narrow(chat->textPane->lastLine()->prev->text), "To Tobin: thanks");

    // The password conference from the menu: the line waits for the password.
    clickIn(chat->conferenceButton, 4, 4);
    clickIn(chat->conferenceMenu->textBox, 10, 3 * 18 + 5);
    EXPECT_EQ(narrow(chat->inputLine->GetInputText()), "/join \"Guild\" ");
    type("oak");
    typeChar(13);
    ASSERT_TRUE(pump([] { return lastPane() == "Mira: Welcome to Guild, Wanderer!"; })) << lastPane();
    EXPECT_EQ(narrow(chat->conferenceLabel->lastLine()->text), "Guild");

    // Closing the window in the game says "leave" once.
    theApp().inGame = true;
    clickIn(chat->closeButton, 4, 4);
    EXPECT_EQ(ChatGump::instance(), nullptr);
    SendChatText(u'a', u"after");  // a marker the shard sees after the leave line
    ASSERT_TRUE(pump([&] { return sentLines(u'a') == 2; })) << server->failure();
    EXPECT_EQ(sentLines(u'X'), 1);
    theApp().inGame = false;
}


// The window the service opens covers the world: what the player types next, without a click, goes
// to its input line and out as chat, not to the world's speech line; once it is closed the speech
// line has the keyboard again.
TEST_F(ChatService, TheOpenedWindowTakesTheKeyboardAndTheSpeechLineHasItBackWhenItCloses)
{
    ASSERT_TRUE(openAsWanderer()) << server->failure();
    ASSERT_TRUE(pump([] { return ChatGump::instance() && lastPane().find("Welcome") != std::string::npos; }))
        << server->failure() << " " << lastPane();
    CreateInputWindow();
    theApp().inGame = true;  // the speech line takes letters in the game only
    ChatGump* chat = ChatGump::instance();
    EXPECT_EQ(CGumpManager::focusGump(), chat);
    EXPECT_EQ(chat->inputLine->caret, 0) << "the caret shows in the empty input line";
    type("hello all");
    EXPECT_EQ(narrow(chat->inputLine->GetInputText()), "hello all");
    typeChar(13);
    ASSERT_TRUE(pump([] { return lastPane() == "Mira: Hello, Wanderer!"; })) << lastPane();
    EXPECT_EQ(sentLines(u'a'), 1);
    EXPECT_TRUE(inputWindow()->line().empty()) << "nothing reached the world's speech line";

    clickIn(chat->closeButton, 4, 4);
    ASSERT_EQ(ChatGump::instance(), nullptr);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    type("hi");
    EXPECT_EQ(inputWindow()->line(), u"hi") << "the speech line has the keyboard again";
    theApp().inGame = false;
}

// The user list emptied (as a server's clear does when a conference is left) is filled again by the
// service's answer to "Who is here" from the Commands menu: its 0xB3 'v' brings one entry a user,
// each name once, in its status colour, drawn in its own row of the list.
TEST_F(ChatService, WhoIsHereFromTheCommandsMenuFillsTheUserList)
{
    ASSERT_TRUE(openAsWanderer()) << server->failure();
    ASSERT_TRUE(pump([] { return ChatGump::instance() && ChatGump::instance()->userList->lineCount == 3; }))
        << server->failure() << "\n" << transcript();
    ChatGump* chat = ChatGump::instance();
    ChatTextBox* list = chat->userList;
    ChatCommandArrived(1008, "enu", u"", u"");
    ASSERT_EQ(list->lineCount, 0);
    const uint16_t ground = pictureAt(list, list->width - 1, list->height - 1);
    auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < list->width; ++x) n += pictureAt(list, x, y) != ground;
        return n;
    };
    ASSERT_EQ(inked(0, list->height), 0) << "the emptied list shows no name";

    // "Who is here" is the menu's tenth caption.
    clickIn(chat->commandButton, 4, 4);
    ASSERT_NE(chat->commandMenu, nullptr) << "the Commands menu opened";
    clickIn(chat->commandMenu->textBox, 10, 9 * 18 + 5);
    ASSERT_TRUE(pump([&] { return list->lineCount == 3; })) << server->failure() << "\n" << transcript();
    EXPECT_EQ(sentLines(u'v'), 1) << "the caption sent its command at once";
    std::vector<std::string> names;
    std::vector<int32_t> colours;
    for (const ChatTextBox::Line* l = list->firstLine(); l; l = l->next) {
        names.push_back(narrow(l->text));
        colours.push_back(l->textColour);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Wanderer", "Mira", "Tobin"}));
    EXPECT_EQ(colours, (std::vector<int32_t>{config().ChatColorName, config().ChatColorOpsName, config().ChatColorName}))
        << "Mira is an operator";
    for (int row = 0; row < 3; ++row) EXPECT_GT(inked(row * 18, row * 18 + 18), 0) << "a name in row " << row;
    EXPECT_EQ(inked(3 * 18 + 4, list->height), 0) << "nothing below the three names";
}

}  // namespace
