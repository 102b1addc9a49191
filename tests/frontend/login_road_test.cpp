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
#include "html/html_gump.h"
#include "ingame/tips_gump.h"
#include "platform/window.h"
#include "shard/login_road.h"
#include "shard/world_fill.h"
#include "shard/speech_messages.h"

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

// The road to the world against two test shards that let in the demo install's accounts; after
// the world's fill the game server plays `after` instead of the demo world.
class RoadThen : public fronttest::FrontClient {
public:
    void SetUp() override
    {
        FrontClient::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(datagen::readShardAccounts(testkit::demoInstallDir() + "/" + datagen::kShardAccountsFileName,
                                               *accounts, &why))
            << why;
        game = std::make_unique<shard::TestShard>(keys);
        login = std::make_unique<shard::TestShard>(keys);
        ASSERT_TRUE(game->listen());
        ASSERT_TRUE(login->listen());
        plan.gamePort = game->port();
        plan.accounts = accounts;
    }
    void TearDown() override
    {
        game.reset();
        login.reset();
        FrontClient::TearDown();
    }
    void startShards(const std::vector<shard::Step>& after)
    {
        shard::Scenario road = shard::gameServerScenario(plan);
        ASSERT_FALSE(road.steps.empty());
        ASSERT_EQ(road.steps.back().kind, shard::Step::Play);
        road.steps.pop_back();
        // The demo island's fixed fill in place of the world's first view: the client waits for it
        // before its script goes on.
        shard::appendDemoWorldFill(road);
        road.steps.insert(road.steps.end(), after.begin(), after.end());
        game->start(road);
        login->start(shard::loginServerScenario(plan));
    }
    static shard::Step send(const shard::Bytes& message)
    {
        shard::Step s;
        s.kind = shard::Step::Send;
        s.bytes = message;
        return s;
    }
    static shard::Step step(shard::Step::Kind kind, uint32_t timeoutMs = 10000)
    {
        shard::Step s;
        s.kind = kind;
        s.timeoutMs = timeoutMs;
        return s;
    }
    // The last of many messages: the time of day 13:45:07, which the client takes as it comes; once
    // in the world the client waits until it has it, so that it reads every message before its
    // script goes on.
    shard::Step lastOfMany()
    {
        waitForLast = true;
        return send(shard::timeOfDay(13, 45, 7));
    }
    bool clientWaits() const override
    {
        if (FrontClient::clientWaits()) return true;
        if (!waitForLast || lastCame || !theApp().inGame) return false;
        const auto& t = theApp().gameClock();  // it runs on from there: seen once is enough
        lastCame = t.hour == 13 && t.minute == 45 && t.second == 7;
        return !lastCame;
    }
    void finish()
    {
        stopClient();
        EXPECT_TRUE(login->wait(10000)) << login->failure();
        EXPECT_TRUE(game->wait(10000)) << game->failure();
    }
    std::shared_ptr<std::vector<datagen::ShardAccount>> accounts = std::make_shared<std::vector<datagen::ShardAccount>>();
    shard::LoginRoadPlan plan;
    bool waitForLast = false;
    mutable bool lastCame = false;
    std::unique_ptr<shard::TestShard> game, login;
    testkit::TempDir dir{"zqroadthen"};
};

// The game server warns the player in the world that they have been idle (0x53 code 7), then drops
// them: once the player has dismissed the warning, the "Connection lost" box stands over the world
// with its button, as for any connection lost in the world.
TEST_F(RoadThen, AConnectionLostAfterTheIdleWarningShowsItsBox)
{
    startShards({send({0x53, 0x07}), step(shard::Step::Close)});
    const std::string png = dir.file("lost.png");
    startClient(login->port());
    // Enter dismisses the warning box (it holds the keys).
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n"
              "6000 key Enter\n7000 screenshot " + png + "\n7500 quit\n");
    EXPECT_FALSE(networkStalled) << "login: " << login->failure() << " game: " << game->failure();
    EXPECT_TRUE(theApp().inGame) << "still in the world";
    CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox());
    const std::string shown = box ? box->text.data() : "";
    const bool buttonShown = box && box->button() && box->button()->visible;
    testkit::RgbImage frame;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, frame, &error)) << error;
    const double drawn = fronttest::shownAt(frame, box, box ? box->height : 0);
    finish();

    const std::string idle =
        "You have been idle for too long.  If you do not do anything in the next minute, you will be logged out.";
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2], idle);
    EXPECT_EQ(boxes.back(), "Connection lost");
    EXPECT_EQ(shown, "Connection lost") << "the box stands at the end";
    EXPECT_TRUE(buttonShown) << "its button leads back to the main menu";
    EXPECT_GT(drawn, 0.8) << "the box is drawn over the world";
}

// The game server sends player updates for an object that is not the player, 10,000 of them, while
// the player is in the world: one "Error" notice opens over the game view and the player stays
// where the world placed them.
TEST_F(RoadThen, PlayerUpdatesForAnotherObjectOpenOneErrorNotice)
{
    // Serial 0xF99, body 400, hue 0, flags 0, at (1500, 1500) in area 0, facing north, z 0.
    const shard::Bytes other{0x20, 0x00, 0x00, 0x0F, 0x99, 0x01, 0x90, 0x00, 0x00, 0x00, 0x00,
                             0x05, 0xDC, 0x05, 0xDC, 0x00, 0x00, 0x00, 0x00};
    ASSERT_NE(plan.playerSerial, 0xF99u);
    std::vector<shard::Step> after(10000, send(other));
    after.push_back(lastOfMany());
    after.push_back(step(shard::Step::WaitClose, 120000));
    startShards(after);
    const std::string png = dir.file("notice.png");
    startClient(login->port());
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n"
              "7000 screenshot " + png + "\n7500 quit\n");
    EXPECT_FALSE(networkStalled) << "login: " << login->failure() << " game: " << game->failure();
    std::vector<NoticeGump*> notices;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* n = dynamic_cast<NoticeGump*>(g)) notices.push_back(n);
    ASSERT_EQ(notices.size(), 1u);
    const std::u16string title = notices[0]->title(), text = notices[0]->message();
    testkit::RgbImage frame;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, frame, &error)) << error;
    const double drawn = fronttest::shownAt(frame, notices[0], notices[0]->height);
    const int cx = notices[0]->x + notices[0]->width / 2, cy = notices[0]->y + notices[0]->height / 2;
    const bool modal = CGumpManager::modalGump() != nullptr;
    ASSERT_NE(CObjectManager::player, nullptr);
    const int px = CObjectManager::player->locX;
    finish();

    EXPECT_EQ(title, u"Error");
    EXPECT_EQ(text, u"Z change received for non-player object");
    EXPECT_GT(drawn, 0.8) << "the notice is drawn at its place";
    EXPECT_EQ((std::vector<int>{cx, cy}), (std::vector<int>{320, 240})) << "centred on the game view";
    EXPECT_FALSE(modal) << "the player plays on";
    EXPECT_NE(px, 1500) << "the player is not moved";
}

// The game server slips with its effect sequences in the world, 10,000 ends of a sequence it never
// started (0x7B): one "not sequencing!" box opens, with its button. The box holds the mouse while it
// is up (only it can be hit) and nothing the server sends takes it away, so without its button it
// would hold the player for good; Enter (its button's key) closes it and the world is the player's
// again.
TEST_F(RoadThen, SequenceSlipsOpenOneBoxWhoseButtonGivesThePlayerTheWorldBack)
{
    std::vector<shard::Step> after(10000, send({0x7B, 0x03}));
    after.push_back(lastOfMany());
    after.push_back(step(shard::Step::WaitClose, 120000));
    startShards(after);
    const std::string up = dir.file("slip.png"), gone = dir.file("after.png");
    startClient(login->port());
    // The box as it opens: where it stands, its button, what holds the mouse meanwhile.
    Rect boxRect{};
    bool buttonShown = false;
    auto made = gumpLinks().createWaitingGump;
    gumpLinks().createWaitingGump = [&](const WaitingBoxRequest& r) -> CGump* {
        CGump* box = made(r);
        if (CWaitingGump* w = CWaitingGump::From(box); w && std::string(w->text.data()) == "not sequencing!") {
            boxRect = Rect{};
            w->GumpToScreenCoords(boxRect.left, boxRect.top);
            boxRect.right = boxRect.left + w->width;
            boxRect.bottom = boxRect.top + w->height;
            buttonShown = w->button() && w->button()->visible;
        }
        return box;
    };
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n"
              "7000 screenshot " + up + "\n7200 key Enter\n7600 screenshot " + gone + "\n8000 quit\n");
    EXPECT_FALSE(networkStalled) << "login: " << login->failure() << " game: " << game->failure();
    const bool stillModal = CGumpManager::modalGump() != nullptr;
    // A point of the world beside where the box stood reaches the world again.
    const CGump* hit = CGumpManager::GetGumpAt(boxRect.left - 20, boxRect.top + 10, nullptr, false);
    finish();

    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "not sequencing!"), 1) << "one box for the 10,000";
    EXPECT_TRUE(buttonShown) << "the box has its button";
    EXPECT_FALSE(stillModal) << "its key closed it";
    EXPECT_NE(hit, nullptr) << "the world takes the mouse again";
    testkit::RgbImage a, b;
    std::string error;
    ASSERT_TRUE(testkit::readPng(up, a, &error)) << error;
    ASSERT_TRUE(testkit::readPng(gone, b, &error)) << error;
    ASSERT_GT(boxRect.right, boxRect.left);
    ASSERT_TRUE(boxRect.left >= 0 && boxRect.top >= 0 && boxRect.right <= a.width && boxRect.bottom <= a.height);
    int differ = 0;
    for (int y = boxRect.top; y < boxRect.bottom; ++y)
        for (int x = boxRect.left; x < boxRect.right; ++x) differ += !std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y));
    EXPECT_GT(differ, (boxRect.right - boxRect.left) * (boxRect.bottom - boxRect.top) / 2) << "drawn, then gone";
}

}  // namespace
