// The report log of a whole scripted session tells its story: the whole client in this process
// against the serving shard, a mistyped password refused, the log-in, the shard and the character
// chosen, the world entered and left by the paperdoll's Log Out. Each step has its line, in order,
// and the routine's own steps (each manager's "begin.", the open files at exit, short reads at a
// file's end) stay out of it while the debug level is off.
#include "front_client_fixture.h"

#include "base/report.h"
#include "datagen/shard_accounts.h"
#include "messenger/messenger_state.h"
#include "platform/tcp_socket.h"

#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

class SessionLog : public fronttest::ServedFrontClient {
public:
    testkit::TempDir install{"zqsessionlog"};

    void SetUp() override
    {
        ServedFrontClient::SetUp();
        if (HasFatalFailure()) return;
        fronttest::useDemoInstallWithMessenger(install, dataDir);
    }
    void TearDown() override
    {
        messengerSettings() = MessengerSettings{};
        ServedFrontClient::TearDown();
    }
};

TEST_F(SessionLog, TellsTheSessionsStoryInOrderWithoutTheDebugLevel)
{
    ASSERT_FALSE(ZQReport::debugging()) << "the tests run with the debug level off unless they ask for it";
    startClient(serving->loginPort());
    // The client's start opened its log afresh; it is closed at the client's end.
    const std::string path = ZQReport::log().currentPath();
    ASSERT_FALSE(path.empty());
    const std::string wrong = std::string(datagen::kDemoAccountPassword) + "x";
    // The refusal's box goes with Enter; the password field is cleared and typed again; the shard
    // and the character are played with the arrow; in the world, F3 opens the paperdoll, whose Log
    // Out asks first and Yes goes back to the main menu.
    std::string script = logInLines(datagen::kDemoAccountName, wrong, false) + "3000 key Enter\n";
    for (int i = 0; i < 7; ++i) script += std::to_string(3200 + 50 * i) + " key Backspace\n";
    script += "3700 text " + std::string(datagen::kDemoAccountPassword) +
              "\n"
              "3900 key Enter\n"
              "6000 click 616 456\n"
              "9000 click 616 456\n"
              "14000 key F3\n"
              "16000 click 604 108\n"
              "17000 click 349 270\n"
              "19000 quit\n";
    runScript(script);
    stopClient();
    const std::string log = testkit::readTextFile(path);

    const char* const story[] = {
        "FileManager::startup: the data files are read from",
        "MainLoop: the first frame was presented",
        "CApp::ConnectLoginServer: connected to the login server 127.0.0.1:",
        "CApp::VerifyAccount: logging in.",
        "HandleLoginDenied: the login server refused the log-in (reason 0)",
        "CApp::VerifyAccount: logging in.",
        "HandleServerList: the log-in was accepted; the login server offers 1 shard(s).",
        "PlayShard: the shard 'Demo Shard' was chosen.",
        "HandleGameServer: connecting to the game server 127.0.0.1:",
        "showCharacterChoice: the game server took the log-in; the account has",
        "CApp::EnterWorld: playing the character 'Wanderer'.",
        "HandleCharacterConfirmed: entered the world as 'Wanderer' on 'Demo Shard' at ",
        "ReturnToMainMenu: logged out of the world; back at the main menu.",
    };
    size_t at = 0;
    for (const char* line : story) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "the story goes on with \"" << line << "\" after:\n"
                                            << log.substr(0, at);
        at = found + std::strlen(line);
    }
    // The passwords typed are field texts: never in the log.
    EXPECT_EQ(log.find(datagen::kDemoAccountPassword), std::string::npos);
    EXPECT_EQ(log.find(wrong), std::string::npos);
    // Nothing of the debug level, and none of what the log was full of before it had one.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("ZQReport::debug: ", 0), std::string::npos) << line;
        for (const char* noise : {"begin.", "FileManager::reportOpenFiles", "items_read(", "LoadSkillNames:",
                                  "getZQCfgDirective", "writeClientFile: wrote", "CMMF::CMMF", "search paths are"})
            EXPECT_EQ(line.find(noise), std::string::npos) << line;
        EXPECT_EQ(line.rfind("ZQReport::warning: ", 0), std::string::npos) << "a warning in an ordinary session: " << line;
        EXPECT_EQ(line.rfind("ZQReport::error: ", 0), std::string::npos) << line;
    }

    // The serving shard's own log tells the same story from its side.
    const std::vector<std::string> told = shardStory();
    const std::vector<std::string> shardSide = {
        "login server: log-in of 'demo' refused: wrong password",
        "login server: log-in of 'demo' accepted",
        "game server: log-in of 'demo' accepted",
        "game server: 'demo' entered the world as 'Wanderer'",
    };
    auto next = told.begin();
    for (const std::string& line : shardSide) {
        next = std::find(next, told.end(), line);
        ASSERT_NE(next, told.end()) << "the shard tells \"" << line << "\" in its turn";
    }
}

}  // namespace
