// A player who touches nothing: the whole client in the demo world with the fake translation
// server as its "TranServ", the real main loop run pass after pass without a single window event.
// The link connects to the server the client started, and a speech in another language comes
// back translated over its speaker, as it does for a player who moves the mouse.
#include "demo_world_fixture.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "language/translation_server.h"
#include "platform/tcp_socket.h"
#include "shard/speech_messages.h"

#include "support/ports.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace fill = shard::demofill;
using LTS = LanguageTranslationServer;

class IdleTranslation : public shardclient::DemoWorldTest {
public:
    testkit::TempDir install{"zqidle"};
    std::string serverLog;

    void SetUp() override
    {
        DemoWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // The demo install with the fake server as "TranServ", on a port nothing listens on now.
        const std::string demo = testkit::demoInstallDir();
        ASSERT_FALSE(demo.empty());
        for (const auto& entry : std::filesystem::directory_iterator(demo))
            std::filesystem::create_symlink(entry.path(), install.path() / entry.path().filename());
        std::filesystem::create_symlink(ZQ_FAKE_TRANSERV_BINARY, install.file("TranServ"));
        serverLog = install.file("transerv.log");
        ASSERT_TRUE(testkit::writeTextFile(install.file("fake-transerv.txt"), "--log=" + serverLog + "\n"));
        dataDir = install.path();
        const uint16_t port = testkit::portForAListener();
        const std::string cfg = testkit::configDir() + "/zq.cfg";
        ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "TranslationServer=yes\r\n"
                                                    "TranslationServerIPAddress=127.0.0.1," +
                                                    std::to_string(port) + "\r\n"));
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        LTS::Packet::setNextId(1);
    }

    // Passes of the real loop, the clock a frame on each, with no event posted, until `done`.
    bool passUntil(MainLoop& loop, const std::function<bool()>& done)
    {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(20));
        while (std::chrono::steady_clock::now() < deadline) {
            clock.advance(20);
            if (!loop.pass()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static bool barkOverDog(const std::string& text)
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->KeptText() == text) return true;
        return false;
    }
};

TEST_F(IdleTranslation, TheLinkConnectsAndASpeechIsTranslatedWithoutInput)
{
    startGame();
    if (HasFatalFailure()) return;
    ASSERT_GT(LTS::serverProcess(), 0) << "the client started its server";
    MainLoop loop(theApp());
    loop.begin();
    ASSERT_TRUE(passUntil(loop, [] { return LTS::isConnected(); }))
        << "the link never connected: " << testkit::readTextFile(serverLog);
    ASSERT_TRUE(testkit::readTextFile(serverLog).find("accepted") != std::string::npos);

    // The dog speaks German: the speech goes to the server and comes back in the user's language.
    shard::Bytes said = shard::unicodeSpeech(fill::kDog, fill::kDogBody, 0, 0x3B2, 3, "deu", "Rex", u"wuff wuff");
    shardclient::g_real[said[0]](PacketView{said.data(), static_cast<uint32_t>(said.size())});
    EXPECT_EQ(LTS::openRequests(), 1u);
    EXPECT_TRUE(passUntil(loop, [] { return barkOverDog("[deu>enu] WUFF WUFF"); }))
        << testkit::readTextFile(serverLog);
    EXPECT_EQ(LTS::openRequests(), 0u);
    EXPECT_FALSE(barkOverDog("wuff wuff")) << "shown once, translated";
    endGame();
}

}  // namespace
