// The staff chat window's pane against the fake translation server: a click on a pane line in
// another language than the user's sends it for translation, and the translated text comes back as
// a line of the pane in the user's language; a line in the user's own language is not sent, and
// neither is any line while automatic translation is on.
#include "../chat/chat_fixture.h"

#include "config/config.h"
#include "datagen/language_files.h"
#include "language/language.h"
#include "language/translation_server.h"
#include "messenger/gm_chat.h"
#include "platform/tcp_socket.h"

#include "support/ports.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "zq_test_paths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using namespace chattest;

class StaffChatTranslation : public ChatTest {
public:
    GMChatGump* chat = nullptr;
    std::string serverLog;

    void SetUp() override
    {
        ChatTest::SetUp();
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        std::filesystem::create_directories(install.file("language"));
        extraFiles["language/langcode.iff"] = datagen::langCodeIff(datagen::standardLanguageCodes());
        std::filesystem::create_symlink(ZQ_FAKE_TRANSERV_BINARY, install.file("TranServ"));
        serverLog = install.file("transerv.log");
        ASSERT_TRUE(testkit::writeTextFile(install.file("fake-transerv.txt"), "--log=" + serverLog + "\n"));
        const uint16_t port = testkit::portForAListener();
        config().TranslationServer = true;
        config().TranslationServerAddress = LanguageTranslationServer::kDefaultAddress;
        config().TranslationServerPort = port;
        config().TranslationServerAutomatic = false;
        LanguageTranslationServer::Packet::setNextId(1);
    }
    void TearDown() override
    {
        delete GMChatGump::current();
        LanguageManager::shutdown();
        ChatTest::TearDown();
    }
    // Polls the link until `done` holds, the test's clock keeping pace with the real one.
    bool pollUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
        for (;;) {
            clock.advance(1);
            LanguageTranslationServer::Packet::update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<std::string> paneLines() const
    {
        std::vector<std::string> out;
        for (const ChatTextBox::Line* l = chat->pane->firstLine(); l; l = l->next)
            out.push_back(narrow(l->text) + (l->language[0] ? std::string(" [") + l->language + "]" : ""));
        return out;
    }
    // A click on the pane's row that holds the line `fromBottom` lines above its last (0: the last).
    void clickLine(int fromBottom)
    {
        clickIn(chat->pane, 40, chat->pane->height - 18 * fromBottom - 9);
        clock.advance(platform::doubleClickTime() + 10);
        update();
    }
};

TEST_F(StaffChatTranslation, AClickedLineInAnotherLanguageComesBackTranslatedIntoThePane)
{
    startControls(800, 600);
    LanguageManager::startup();
    ASSERT_TRUE(pollUntil([] { return LanguageTranslationServer::isConnected(); }));
    chat = new GMChatGump(10, 20, 400, 300, 42, u"Counsellor");
    CGumpManager::AddGump(chat);
    chat->AddMessage(u"guten tag", 0, -1, -1, "deu");
    chat->AddMessage(u"good day", 0, -1, -1, "enu");
    chat->AddMessage(u"no language");
    // The user's own language and a line without one are not sent; the German line is, once.
    clickLine(0);
    clickLine(1);
    clickLine(2);
    ASSERT_TRUE(pollUntil([&] { return chat->pane->lineCount == 5; })) << testkit::readTextFile(serverLog);
    // Automatic translation on: a click sends nothing.
    config().TranslationServerAutomatic = true;
    clickLine(3);
    pollUntil([&] { return chat->pane->lineCount > 5; }, 300);
    EXPECT_EQ(paneLines(), (std::vector<std::string>{"Welcome to Orvane Online GM chat!", "guten tag [deu]", "good day [enu]",
                                                     "no language", "[deu>enu] GUTEN TAG [enu]"}));
}

}  // namespace
