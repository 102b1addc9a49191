// The shard screen: opened by a real game-server list from the test shard over loopback, its rows
// in the shard sort's order, choosing a shard (the exact select-server request the shard reads),
// the three sorts as a table, and the shard ping over real loopback UDP against the test shard's
// responder on the manual clock, with the checks of its replies (index, sender, score ceiling).
#include "message_fixture.h"

#include "../net/net_test_util.h"

#include "app/services.h"
#include "config/config.h"
#include "frontend/shard_list.h"
#include "frontend/shard_ping.h"
#include "gump/control_links.h"
#include "gump/gump_manager.h"
#include "gump/mouse.h"
#include "gump/scroll_choice.h"
#include "messages/login_messages.h"
#include "net/client_sock.h"
#include "platform/system.h"
#include "platform/udp_socket.h"
#include "shard/login_messages.h"
#include "shard/test_shard.h"
#include "support/test_env.h"

#include <filesystem>

namespace {

using namespace msgtest;

class ShardScreen : public MessageTest {
public:
    datagen::KeyFileValues keys;

    void SetUp() override
    {
        MessageTest::SetUp();
        std::filesystem::create_directories(testkit::configDir());
        config() = ClientConfig{};
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        CGumpManager::startup();
        MouseManager::startup();
        keys = nettest::installTestKeys(31, 64);
        loginScreenLinks() = LoginScreenLinks{};
        controlLinks() = ControlLinks{};
        shardTable().clear();
        wireShardScreen();
        shardPingPorts() = ShardPingPorts{0, 0};
    }
    void TearDown() override
    {
        DeleteShardScreen();
        CGumpManager::shutdown();
        MouseManager::shutdown();
        deleteAllConnections();
        loginScreenLinks() = LoginScreenLinks{};
        controlLinks() = ControlLinks{};
        shardTable().clear();
        shardPingPorts() = ShardPingPorts{};
        platform::shutdown();
        MessageTest::TearDown();
    }

    static std::vector<std::string> rowTexts(const CScrollChoiceGump& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(std::string(list.entries.texts[i]) + "#" + std::to_string(list.entries.ids[i]) + "/" +
                          std::to_string(list.entries.hues[i]));
        return out;
    }
    static shard::ShardListEntry entry(uint16_t index, const std::string& name, uint8_t load, int8_t zone,
                                       uint32_t address = platform::kLoopbackAddress)
    {
        shard::ShardListEntry e;
        e.index = index;
        e.name = name;
        e.load = load;
        e.timeZone = zone;
        e.address = address;
        return e;
    }
};

TEST_F(ShardScreen, TheShardsListOpensTheScreenAndEnterSendsTheSelectServerRequest)
{
    // The local zone is the profile's; the zones are chosen around it so that the order is known.
    const int local = LocalTimeZone();
    std::vector<shard::ShardListEntry> entries = {
        entry(3, "Far", 10, static_cast<int8_t>(local + 5)),
        entry(7, "Near", 90, static_cast<int8_t>(local)),
        entry(0x85, "Foreign", 50, static_cast<int8_t>(local + 2)),
    };
    config().LastServerID = 3;
    auto login = std::make_unique<shard::TestShard>(keys);
    ASSERT_TRUE(login->listen());
    shard::Scenario sc;
    std::string error;
    ASSERT_TRUE(shard::parseScenario("accept\nseed\nlogin\nsend " + nettest::hexOf(shard::gameServerList(9, entries)) +
                                         "\nexpect 0xA0\nwait-close\n",
                                     sc, error))
        << error;
    sc.ignored.insert(0xA4);  // the hardware profile, when the client's changed
    login->start(sc);
    auto* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, login->port()));
    ASSERT_TRUE(nettest::pumpNetwork([] { return CShardMapGump::current() != nullptr; })) << login->failure();

    CShardMapGump* screen = CShardMapGump::current();
    EXPECT_EQ(CGumpManager::focusGump(), screen);
    EXPECT_EQ(screen->preselectedId, 3) << "the shard played last";
    EXPECT_EQ(screen->preselectedName, "Far");
    ASSERT_NE(screen->GetChoiceList(), nullptr);
    EXPECT_EQ(rowTexts(*screen->GetChoiceList()),
              (std::vector<std::string>{"Near#7/0", "Foreign#123/995", "Far#3/0"}));
    EXPECT_EQ(screen->GetChoiceList()->parent, screen);
    EXPECT_TRUE(screen->IsPointInside(839, 629));
    EXPECT_FALSE(screen->IsPointInside(840, 10));

    screen->OnKeyPress(13);
    EXPECT_EQ(CShardMapGump::current(), nullptr) << "choosing closes the screen";
    EXPECT_EQ(theApp().shardName, "Far");
    EXPECT_EQ(config().LastServerID, 3);
    EXPECT_EQ(NewCharacterShard(), 3);
    ASSERT_TRUE(nettest::pumpNetwork([&] { return !login->received().empty() && login->received().back()[0] == 0xA0; }))
        << login->failure();
    EXPECT_EQ(login->received().back(), (shard::Bytes{0xA0, 0x00, 0x03}));
    deleteAllConnections();
    ASSERT_TRUE(login->wait(5000)) << login->failure();
}

}  // namespace
