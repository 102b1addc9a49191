// The whole client in this process against the serving shard, on the demo install, ended as zq
// ends (its shutdown handlers): a message box that is up when the player quits goes with the other
// windows and leaves no error in the log. The box took the keyboard from the log-in panel's field;
// handing it back would repaint the field from art the closed data cache no longer gives.
#include "front_client_fixture.h"
#include "base/report.h"

#include "datagen/shard_accounts.h"
#include "gump/controls/simple_gumps.h"

#include "support/test_env.h"

namespace {

class QuitWithABox : public fronttest::ServedFrontClient {
public:
    void SetUp() override
    {
        ServedFrontClient::SetUp();
        if (!HasFatalFailure()) startClient(serving->loginPort());
    }
    static std::string reportLog() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }
};

// The log lines of a level, one to a string.
std::vector<std::string> linesWith(const std::string& log, const std::string& level)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = log.find(level, at)) != std::string::npos) {
        size_t end = log.find('\n', at);
        lines.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? log.size() : end;
    }
    return lines;
}

TEST_F(QuitWithABox, TheRefusalBoxUpAtQuitGoesWithoutAnError)
{
    // A mistyped password: the shard refuses it and the client shows its message box, which stays
    // up (the player does not dismiss it) until the client quits.
    ZQReport::setDebugging(true);  // the managers' shutdowns are told at the debug level
    runScript(logInLines(datagen::kDemoAccountName, std::string(datagen::kDemoAccountPassword) + "x", false) +
              "3000 quit\n");
    CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox());
    ASSERT_NE(box, nullptr) << "the refusal's box is up when the client quits";
    EXPECT_NE(box->savedFocus, nullptr) << "it holds the keyboard of the field it took it from";
    stopClient();
    const std::string log = reportLog();
    ASSERT_NE(log.find("CGumpManager::shutdown(): begin."), std::string::npos) << "the windows went at the end";
    EXPECT_EQ(linesWith(log, "ZQReport::error"), std::vector<std::string>{});
    EXPECT_EQ(log.find("shutdownSequenceStarted"), std::string::npos) << "no data was asked for after the shutdown began";
}

}  // namespace
