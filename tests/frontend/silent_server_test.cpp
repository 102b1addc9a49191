// The whole client in this process against test shards that stop answering at one step of the
// log-in road (the shards on the test's manual clock, waiting for ever): the box that waits for the
// answer stays for 30 s, then gives way to the no-answer box with its button, the connection is
// closed (the shard sees it go), and the button, Enter or Escape returns to the main menu.
#include "front_client_fixture.h"

#include "datagen/shard_accounts.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "shard/login_messages.h"
#include "shard/test_shard.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <ostream>

namespace {

struct Silence {
    const char* name;
    std::string login;      // the login server's scenario
    std::string game;       // the game server's (empty: none)
    const char* silentBox;  // the box whose answer never comes
    int shownAt;            // about when it shows (ms into the script)
    const char* dismiss;    // "click" (the button), or the key
};
void PrintTo(const Silence& s, std::ostream* os) { *os << s.name; }

constexpr uint32_t kKey = 0x5EED0042;

// "Demo Shard" at 127.0.0.1, the game server's address with the port and kKey, characters.
std::string hex(const shard::Bytes& m) { return shard::hexString(m.data(), m.size()); }
std::string shardList()
{
    shard::ShardListEntry e;
    e.name = "Demo Shard";
    return hex(shard::gameServerList(0, {e}));
}

std::string characters() { return hex(shard::characterList({{"Wanderer", ""}}, {{0, "Corvessa", "The Green"}})); }

class SilentServer : public fronttest::FrontClient, public testing::WithParamInterface<Silence> {
public:
    testkit::TempDir dir{"zqsilent"};
    bool clientWaits() const override
    {
        CClientSock* sock = currentConnection();
        const bool connecting = CApp::connectingToLoginServer() || (sock && sock->connectPending());
        if (CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox()))
            if (!connecting && std::string(box->text.data()) == GetParam().silentBox) return false;
        return FrontClient::clientWaits();
    }
};

TEST_P(SilentServer, TheWaitEndsAfterThirtySecondsWithABoxThatLeadsBackToTheMainMenu)
{
    const Silence& c = GetParam();
    shard::TestShard login(keys), game(keys);
    login.setClock(&clock);
    game.setClock(&clock);
    ASSERT_TRUE(login.listen());
    ASSERT_TRUE(game.listen());
    auto scenario = [](std::string text, uint16_t gamePort) {
        for (size_t at; (at = text.find("GAMEPORT")) != std::string::npos;)
            text.replace(at, 8, hex(shard::gameServerAddress(0x7F000001, gamePort, kKey)));
        shard::Scenario sc;
        std::string error;
        EXPECT_TRUE(shard::parseScenario(text, sc, error)) << error;
        sc.ignored.insert(0xA4);
        return sc;
    };
    login.start(scenario(c.login, game.port()));
    if (!c.game.empty()) game.start(scenario(c.game, 0));

    startClient(login.port());
    // Where the no-answer box and its button will stand (a box of the same size, made and dropped).
    Rect box{}, button{};
    {
        auto* probe = new CWaitingGump(0, 0, kNoAnswerText, nullptr, false, false, true);
        box = Rect{probe->x, probe->y, probe->x + probe->width, probe->y + probe->height};
        const CGump* b = probe->button();
        if (b) button = Rect{probe->x + b->x, probe->y + b->y, probe->x + b->x + b->width, probe->y + b->y + b->height};
        delete probe;
        ASSERT_NE(b, nullptr);
    }
    const std::string waiting = dir.file("waiting.png"), failed = dir.file("failed.png"), menu = dir.file("menu.png");
    auto at = [&](int ms) { return std::to_string(c.shownAt + ms) + " "; };
    std::string dismiss = std::string(c.dismiss) == "click"
                              ? "click " + std::to_string((button.left + button.right) / 2) + " " +
                                    std::to_string((button.top + button.bottom) / 2)
                              : std::string("key ") + c.dismiss;
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n" +
              at(28000) + "screenshot " + waiting + "\n" + at(31500) + "screenshot " + failed + "\n" + at(32000) +
              dismiss + "\n" + at(33000) + "screenshot " + menu + "\n" + at(33500) + "quit\n");

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), kNoAnswerText);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::string(c.silentBox)), boxes.end());
    EXPECT_EQ(CGumpManager::currentWaitingBox(), nullptr) << "the box went";
    ASSERT_NE(frontScreens().mainMenu, nullptr) << "back at the main menu";
    ASSERT_NE(frontScreens().loginPanel, nullptr);
    EXPECT_TRUE(frontScreens().loginPanel->visible);
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_FALSE(currentConnection() && currentConnection()->isOpen());
    stopClient();
    // The silent server saw the client close its connection.
    shard::TestShard& silent = c.game.empty() ? login : game;
    EXPECT_TRUE(silent.wait(10000)) << silent.failure();

    // The frames: the waiting box at 28 s; at 31.5 s the no-answer box in its place (its button is
    // what the click case pressed); then the menu.
    testkit::RgbImage w, f, m;
    std::string error;
    ASSERT_TRUE(testkit::readPng(waiting, w, &error)) << error;
    ASSERT_TRUE(testkit::readPng(failed, f, &error)) << error;
    ASSERT_TRUE(testkit::readPng(menu, m, &error)) << error;
    auto differing = [](const testkit::RgbImage& a, const testkit::RgbImage& b, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += !std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y));
        return n;
    };
    const int area = (box.right - box.left) * (box.bottom - box.top);
    EXPECT_GT(differing(w, f, box), area / 50) << "the no-answer text replaced the waiting text";
    EXPECT_GT(differing(f, m, box), area / 10) << "the box is gone from the menu";
}

const Silence kSilences[] = {
    {"AccountLogIn", "accept\nseed\nlogin\nexpect 0x80\nwait-close timeout=forever\n", "", "Verifying Account... ",
     1300, "Escape"},
    {"ShardChoice", "accept\nseed\nlogin\nexpect 0x80\nsend " + shardList() + "\nexpect 0xA0\nwait-close timeout=forever\n",
     "", "Connecting... ", 2500, "click"},
    {"PlayRequest", "accept\nseed\nlogin\nexpect 0x80\nsend " + shardList() + "\nexpect 0xA0\nsend GAMEPORT\nwait-close\n",
     "accept\nseed 0x5EED0042\ngame\nexpect 0x91\nsend " + characters() + "\nexpect 0x5D\nwait-close timeout=forever\n",
     "Entering Corvessa...", 4000, "Enter"},
};

INSTANTIATE_TEST_SUITE_P(Road, SilentServer, testing::ValuesIn(kSilences),
                         [](const testing::TestParamInfo<Silence>& i) { return std::string(i.param.name); });

}  // namespace
