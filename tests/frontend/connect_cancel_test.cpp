// The whole client in this process: a log-in whose login server's name takes its time to be looked
// up shows "Connecting... "; its button, Enter or Escape gives the connect up. The log-in panel shows
// again, no other box follows, and when the name's address comes in after all, nothing connects.
#include "front_client_fixture.h"

#include "datagen/shard_accounts.h"
#include "frontend/main_menu.h"
#include "platform/host_lookup.h"
#include "shard/test_shard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class ConnectCancel : public fronttest::FrontClient, public testing::WithParamInterface<const char*> {
public:
    // The look-up's answer waits until released (it runs on a thread of its own).
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    uint32_t loopStart = 0;
    void SetUp() override
    {
        FrontClient::SetUp();
        std::shared_ptr<std::atomic<bool>> gate = released;
        platform::setResolverForTests([gate](const std::string&) {
            while (!*gate) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return std::vector<uint32_t>{0x7F000001};
        });
    }
    void TearDown() override
    {
        *released = true;
        platform::setResolverForTests({});
        FrontClient::TearDown();
    }
    // Nothing is due from the network: the look-up is held until 2 s into the loop.
    bool clientWaits() const override
    {
        if (loopStart && clock.ticks() - loopStart >= 2000) *released = true;
        return false;
    }
};

TEST_P(ConnectCancel, TheConnectingBoxGivesTheConnectUpAndShowsThePanelAgain)
{
    const std::string dismiss = GetParam();
    shard::TestShard login(keys);
    ASSERT_TRUE(login.listen());
    shard::Scenario sc;
    std::string error;
    ASSERT_TRUE(shard::parseScenario("accept timeout=30000\n", sc, error)) << error;
    login.start(sc);
    startClient(login.port(), "login.slow.example");
    Rect button{};
    {
        auto* probe = new CWaitingGump(0, 0, "Connecting... ", nullptr, false, false, false);
        const CGump* b = probe->button();
        ASSERT_NE(b, nullptr);
        button = Rect{probe->x + b->x, probe->y + b->y, probe->x + b->x + b->width, probe->y + b->y + b->height};
        delete probe;
    }
    const std::string press = dismiss == "click" ? "click " + std::to_string((button.left + button.right) / 2) + " " +
                                                       std::to_string((button.top + button.bottom) / 2)
                                                 : "key " + dismiss;
    loopStart = clock.ticks();
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword, false) + "1800 " + press + "\n" +
              "14000 quit\n");
    EXPECT_EQ(boxes, std::vector<std::string>{"Connecting... "}) << "no box after the one given up";
    EXPECT_EQ(CGumpManager::currentWaitingBox(), nullptr);
    ASSERT_NE(frontScreens().loginPanel, nullptr);
    EXPECT_TRUE(frontScreens().loginPanel->visible) << "the panel is back for another try";
    EXPECT_FALSE(CApp::connectingToLoginServer());
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_FALSE(currentConnection() && (currentConnection()->isOpen() || currentConnection()->connectPending()));
    stopClient();
    // The address came in after the cancel: no connection reaches the login server in the next
    // 1.5 s. Then the shard stops waiting; its accept has failed unless a client came.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    login.stop();
    EXPECT_FALSE(login.wait(10000));
    const std::vector<std::string> lines = login.transcript();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "accept"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Keys, ConnectCancel, testing::Values("click", "Escape", "Enter"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
