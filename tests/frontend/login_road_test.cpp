// The whole client in this process, started as zq starts on the demo install, walks the log-in road
// by an input script through the real main loop against two test shards over loopback (the login
// server and the game server, letting in the demo install's account): the account and password
// typed into the log-in panel, the arrow pressed, the shard picked on the shard screen, the
// character played on the character list. The shards' deciphered transcripts, the waiting boxes
// shown along the way, the window title and the last frame (the world, no front-end screen) are
// checked. The fixture (front_client_fixture.h) says how the network keeps pace with the script.
#include "front_client_fixture.h"

#include "appstate/server_feature.h"
#include "datagen/shard_accounts.h"
#include "gump/core/gump_manager.h"
#include "ingame/tips_gump.h"
#include "platform/window.h"
#include "shard/login_road.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <algorithm>

namespace {

using LoginRoadEndToEnd = fronttest::FrontClient;

TEST_F(LoginRoadEndToEnd, TheScriptedPlayerLogsInPicksTheShardAndStandsInTheWorld)
{
    const std::string demo = testkit::demoInstallDir();
    auto accounts = std::make_shared<std::vector<datagen::ShardAccount>>();
    std::string why;
    ASSERT_TRUE(datagen::readShardAccounts(demo + "/" + datagen::kShardAccountsFileName, *accounts, &why)) << why;
    SetServerFeatureFlag(0);
    shard::TestShard game(keys), login(keys);
    ASSERT_TRUE(game.listen());
    ASSERT_TRUE(login.listen());
    shard::LoginRoadPlan plan;
    plan.gamePort = game.port();
    plan.accounts = accounts;
    game.start(shard::gameServerScenario(plan));
    login.start(shard::loginServerScenario(plan));

    testkit::TempDir dir("zqloginroad");
    const std::string png = dir.file("world.png"), menuPng = dir.file("menu.png");
    startClient(login.port());
    // The main menu; the account and password typed and the arrow pressed; the shard chosen; then
    // the character list's play arrow (the same place as the panel's); the world.
    runScript("400 screenshot " + menuPng + "\n" +
              logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) +
              "4000 click 616 456\n"
              "8000 screenshot " + png + "\n" +
              "8500 quit\n");
    EXPECT_FALSE(networkStalled) << "login: " << login.failure() << " game: " << game.failure();
    EXPECT_TRUE(theApp().inGame);
    // The demo shard offers chat (its feature message), so the paperdoll's Chat button works.
    EXPECT_EQ(GetServerFeatureFlag(), 1);
    const std::string title = platform::window()->title();
    // With tips on (the demo's setting), world entry asks for the tip after the last one and the
    // shard's answer opens the tip window over the world.
    const CTipsGump* tip = nullptr;
    for (CGump* gump = CGumpManager::head(); gump; gump = gump->next)
        if (auto* t = dynamic_cast<const CTipsGump*>(gump)) tip = t;
    ASSERT_NE(tip, nullptr) << "the tip of the day is open";
    EXPECT_TRUE(tip->isTip);
    const int tipX0 = tip->x, tipY0 = tip->y, tipX1 = tip->x + tip->width, tipY1 = tip->y + tip->height;
    EXPECT_FALSE(frontScreens().mainMenu || frontScreens().loginPanel || frontScreens().characterList)
        << "no front-end screen is left in the world";
    stopClient();
    ASSERT_TRUE(login.wait(10000)) << login.failure();
    ASSERT_TRUE(game.wait(10000)) << game.failure();

    EXPECT_EQ(boxes, (std::vector<std::string>{"Connecting... ", "Verifying Account... ", "Connecting... ",
                                               "Entering Corvessa..."}));
    EXPECT_NE(title.find("Wanderer (Demo Shard)"), std::string::npos) << title;
    ASSERT_EQ(rows.size(), 1u);

    // The login server read the account log-in with the typed account, then the shard choice.
    std::vector<shard::Bytes> l = login.received();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0][0], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&l[0][1])), datagen::kDemoAccountName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&l[0][31])), datagen::kDemoAccountPassword);
    EXPECT_EQ(l.back()[0], 0xA0);
    // The game server checked the seed against the 0x8C key; 0x91 came first; the play request
    // names the character and its slot; the version answer follows it.
    bool seedChecked = false;
    for (const std::string& line : game.transcript()) seedChecked |= line.find("0x5EED1234") != std::string::npos;
    EXPECT_TRUE(seedChecked);
    std::vector<shard::Bytes> g = game.received();
    ASSERT_GE(g.size(), 3u);
    EXPECT_EQ(g[0][0], 0x91);
    auto play = std::find_if(g.begin(), g.end(), [](const shard::Bytes& m) { return m[0] == 0x5D; });
    ASSERT_NE(play, g.end());
    ASSERT_EQ(play->size(), kPlayCharacterLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*play)[5])), datagen::kDemoCharacterName);
    EXPECT_EQ(((*play)[65] << 24) | ((*play)[66] << 16) | ((*play)[67] << 8) | (*play)[68], 0) << "slot 0";
    auto version = std::find_if(play, g.end(), [](const shard::Bytes& m) { return m[0] == 0xBD; });
    ASSERT_NE(version, g.end());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*version)[3])), "1.26.4a");
    // Before the version: the tip request (the next after the last tip, none yet) and the skills request for
    // the played character.
    auto tipRequest = std::find_if(play, version, [](const shard::Bytes& m) { return m[0] == 0xA7; });
    ASSERT_NE(tipRequest, version);
    EXPECT_EQ(*tipRequest, (shard::Bytes{0xA7, 0xFF, 0xFF, 1})) << "no tip shown yet (LastTip -1)";
    auto skills = std::find_if(play, version, [](const shard::Bytes& m) { return m[0] == 0x34; });
    ASSERT_NE(skills, version);
    ASSERT_EQ(skills->size(), 10u);
    EXPECT_EQ((*skills)[5], 5) << "the skills";
    EXPECT_EQ(((*skills)[6] << 24) | ((*skills)[7] << 16) | ((*skills)[8] << 8) | (*skills)[9], plan.playerSerial);

    // The last frame is the world: beside the tip window the island's green fills most of it, and it
    // has nothing left of the main menu's frame taken before the log-in.
    testkit::RgbImage world, menu;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, world, &error)) << error;
    ASSERT_TRUE(testkit::readPng(menuPng, menu, &error)) << error;
    ASSERT_EQ(world.width, menu.width);
    ASSERT_EQ(world.height, menu.height);
    int green = 0, same = 0, outside = 0;
    auto isGreen = [](const uint8_t* p) { return p[1] > p[0] + 16 && p[1] > p[2] + 16; };
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x) {
            const bool inTip = x >= tipX0 && x < tipX1 && y >= tipY0 && y < tipY1;
            outside += !inTip;
            green += !inTip && isGreen(world.at(x, y));
            same += std::equal(world.at(x, y), world.at(x, y) + 3, menu.at(x, y));
        }
    const int pixels = world.width * world.height;
    EXPECT_GT(green, outside / 2) << "the world fills the frame beside the tip";
    EXPECT_LT(same, pixels / 20) << "nothing of the main menu is left";
}

}  // namespace

namespace {

// The game server warns the player in the world that they have been idle (0x53 code 7), then drops
// them: once the player has dismissed the warning, the "Connection lost" box stands over the world
// with its button, as for any connection lost in the world.
TEST_F(LoginRoadEndToEnd, AConnectionLostAfterTheIdleWarningShowsItsBox)
{
    const std::string demo = testkit::demoInstallDir();
    auto accounts = std::make_shared<std::vector<datagen::ShardAccount>>();
    std::string why;
    ASSERT_TRUE(datagen::readShardAccounts(demo + "/" + datagen::kShardAccountsFileName, *accounts, &why)) << why;
    shard::TestShard game(keys), login(keys);
    ASSERT_TRUE(game.listen());
    ASSERT_TRUE(login.listen());
    shard::LoginRoadPlan plan;
    plan.gamePort = game.port();
    plan.accounts = accounts;
    // The road up to the world's fill; then, instead of the world, the warning and the drop.
    shard::Scenario road = shard::gameServerScenario(plan);
    ASSERT_FALSE(road.steps.empty());
    ASSERT_EQ(road.steps.back().kind, shard::Step::Play);
    road.steps.pop_back();
    shard::Step warning;
    warning.kind = shard::Step::Send;
    warning.bytes = {0x53, 0x07};
    shard::Step drop;
    drop.kind = shard::Step::Close;
    road.steps.push_back(warning);
    road.steps.push_back(drop);
    game.start(road);
    login.start(shard::loginServerScenario(plan));

    testkit::TempDir dir("zqidlelost");
    const std::string png = dir.file("lost.png");
    startClient(login.port());
    // Enter dismisses the warning box (it holds the keys).
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n"
              "6000 key Enter\n7000 screenshot " + png + "\n7500 quit\n");
    EXPECT_FALSE(networkStalled) << "login: " << login.failure() << " game: " << game.failure();
    EXPECT_TRUE(theApp().inGame) << "still in the world";
    CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox());
    const std::string shown = box ? box->text.data() : "";
    const bool buttonShown = box && box->button() && box->button()->visible;
    testkit::RgbImage frame;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, frame, &error)) << error;
    const double drawn = fronttest::shownAt(frame, box, box ? box->height : 0);
    stopClient();
    ASSERT_TRUE(login.wait(10000)) << login.failure();
    ASSERT_TRUE(game.wait(10000)) << game.failure();

    const std::string idle =
        "You have been idle for too long.  If you do not do anything in the next minute, you will be logged out.";
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2], idle);
    EXPECT_EQ(boxes.back(), "Connection lost");
    EXPECT_EQ(shown, "Connection lost") << "the box stands at the end";
    EXPECT_TRUE(buttonShown) << "its button leads back to the main menu";
    EXPECT_GT(drawn, 0.8) << "the box is drawn over the world";
}

}  // namespace
