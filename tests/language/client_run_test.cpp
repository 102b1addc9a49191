// The client program and the translation server: started with it and ended with it, or left alone
// when another one runs already.
#include "link_fixture.h"

#include "platform/named_lock.h"
#include "platform/process.h"

#include "support/demo_install.h"
#include "support/process.h"
#include "zq_test_paths.h"

namespace translation_test {
namespace {

// How many running processes were started from this program path.
int processesRunning(const std::string& program)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string cmdline = testkit::readTextFile(entry.path().string() + "/cmdline");
        if (cmdline.compare(0, program.size() + 1, program + std::string(1, '\0')) == 0) ++n;
    }
    return n;
}

// An install folder for the client program: the demo install's files (linked) with the fake
// server as "TranServ", and a configuration naming the server's port.
struct ClientRun : LinkFixture {
    void SetUp() override
    {
        LinkFixture::SetUp();
        std::string demo = testkit::demoInstallDir();
        ASSERT_FALSE(demo.empty());
        for (const auto& entry : std::filesystem::directory_iterator(demo)) {
            std::filesystem::path target = install.path() / entry.path().filename();
            if (!std::filesystem::exists(target)) std::filesystem::create_symlink(entry.path(), target);
        }
        std::filesystem::create_directories(testkit::configDir());
        ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zq.cfg",
                                           "TranslationServerIPAddress=127.0.0.1," + std::to_string(port) + "\r\n"));
    }
    // This test process writes the first report log, so the client program writes the second.
    static std::string programLog() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport1.log"); }
    testkit::ProcessResult runClient()
    {
        return testkit::runProcess({ZQ_BINARY, "--data", install.path(), "--headless", "--exit-after-ms", "300"},
                                   {{"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}});
    }
};

TEST_F(ClientRun, ClientStartsTheServerAndLeavesNoProcessBehind)
{
    addServer();
    testkit::ProcessResult r = runClient();
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = programLog();
    EXPECT_NE(log.find("LanguageTranslationServer::install: started '" + install.path() + "/TranServ'"),
              std::string::npos)
        << log;
    // The client ended the server on its way out: no process of that program is left, and its lock
    // is free.
    EXPECT_EQ(processesRunning(install.path() + "/TranServ"), 0);
    EXPECT_FALSE(platform::NamedLock::isHeld(LanguageTranslationServer::kServerLockName));
}

TEST_F(ClientRun, ClientFindingAServerRunningStartsNone)
{
    // This test process is the first client: its link started the server and is connected to it.
    addServer();
    ASSERT_TRUE(startConnected()) << clientLog();
    int firstServer = LanguageTranslationServer::serverProcess();

    testkit::ProcessResult r = runClient();
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string secondLog = programLog();
    EXPECT_NE(secondLog.find("a translation server is running already"), std::string::npos) << secondLog;

    // One server was started, and it served one connection; it still serves the first client.
    std::string serverText = serverLog();
    EXPECT_EQ(serverText.find("start pid="), serverText.rfind("start pid=")) << serverText;
    EXPECT_EQ(serverText.find("accepted"), serverText.rfind("accepted")) << serverText;
    EXPECT_TRUE(platform::processRunning(firstServer));
    std::vector<Received> got;
    ASSERT_TRUE(LanguageTranslationServer::setSourceLanguage("deu"));
    ASSERT_GT(LanguageTranslationServer::translate(nullptr, u"noch da", record, &got, 1), 0);
    ASSERT_TRUE(pollUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].text, "[deu>enu] NOCH DA");
}

}  // namespace
}  // namespace translation_test
