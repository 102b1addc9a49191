// The joins between the client's parts, as a player meets them: the whole client in this process
// against the test shard's demo world over loopback, driven by key macros and an input script
// through the real main loop. Closing the window saves the desktop and the macros and the next start
// restores them (the radar too, at its place and in its size); the Walk macro steps on the wire;
// LastTarget answers with the target answered before; war mode brings a combat song; and a
// villager's overhead text follows it as it walks.
#include "demo_world_fixture.h"
#include "shard_client_fixture.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "audio/music.h"
#include "audio/songs.h"
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "gump/text/bark_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "messages/login_messages.h"
#include "gump/desktop/macros.h"
#include "platform/keys.h"
#include "shard/world_fill.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include "support/hang_guard.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <algorithm>
#include <cstdio>

namespace {

namespace w = datagen::demoworld;

class JoinedParts : public shardclient::ShardClientTest {
public:
    datagen::KeyFileValues keys;
    std::unique_ptr<shard::TestShard> shard;

    void SetUp() override
    {
        ShardClientTest::SetUp();
        ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
    }

    // The world entry as a log-in ends it, the demo world's things, then the demo world answering
    // until the client closes.
    void startShard()
    {
        shard = std::make_unique<shard::TestShard>(keys);
        server = shard.get();
        ASSERT_TRUE(shard->listen());
        shard::Scenario scenario;
        shardclient::demoWorldLogInScenario(0x5EED0002, scenario);
        if (HasFatalFailure()) return;
        shard->start(scenario);
    }

    // Every message id is counted, so a network pass waits for all the shard wrote.
    void startGame()
    {
        startShard();
        if (HasFatalFailure()) return;
        ClientOptions options;
        std::string why;
        ASSERT_TRUE(parseClientOptions({"--headless", "--data", testkit::demoInstallDir(), "--world",
                                        std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + ",0",
                                        "--game-server", "127.0.0.1:" + std::to_string(shard->port()), "--game-key",
                                        "0x5EED0002"},
                                       options, why))
            << why;
        std::vector<uint8_t> all;
        for (int id = 0; id < 256; ++id) all.push_back(static_cast<uint8_t>(id));
        startClient(options, all, 0);
        if (HasFatalFailure()) return;
        // The world is in once the dog the fill sends is known and the player stands.
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        while ((!CObjectManager::FindObject(shard::demofill::kDog) || !theApp().worldEntered()) &&
               std::chrono::steady_clock::now() < deadline)
            networkPass();
        ASSERT_NE(CObjectManager::FindObject(shard::demofill::kDog), nullptr) << shard->failure();
        ASSERT_TRUE(theApp().worldEntered());
    }

    static KeyMacro macroOn(const char* key, int kind, int argument = 0, const char* text = "")
    {
        KeyMacro m;
        m.virtualKey = static_cast<int>(platform::virtualKeyFromName(key));
        // The key's scan code as well, by which the macro file names the key.
        for (uint32_t scan = 0; scan < static_cast<uint32_t>(kKeyNameCount); ++scan)
            if (platform::virtualKeyOfScanCode(scan) == static_cast<uint32_t>(m.virtualKey)) {
                m.scanCode = static_cast<int>(scan << 16);
                break;
            }
        m.actionCount = 1;
        m.actions[0].kind = kind;
        m.actions[0].argument = argument;
        m.actions[0].text = text;
        return m;
    }

    void play(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;
        MainLoop loop(theApp());
        loop.begin();
        EXPECT_EQ(loop.run(), 0);
        EXPECT_FALSE(networkStalled) << shard->failure();
        EXPECT_TRUE(platform::inputScriptFinished());
    }

    void endGame()
    {
        stopClient();
        ASSERT_TRUE(shard->wait(20000)) << shard->failure();
    }

    std::vector<std::string> transcript(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : shard->transcript())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
};

// The files under the configuration folder whose name starts with `prefix`.
std::vector<std::string> configFiles(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(testkit::configDir()))
        if (e.is_regular_file() && e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    return out;
}

CGump* openJournal()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsTextGump()) return g;
    return nullptr;
}

TEST_F(JoinedParts, ClosingTheWindowSavesTheDesktopAndMacrosAndTheNextStartRestoresThem)
{
    startGame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(openJournal(), nullptr);
    macroState().macros = {macroOn("F5", macro::Open, macro::Journal), macroOn("F6", macro::Say, 0, "hello")};
    // The macro opens the journal (gump number 7); then the window manager closes the window.
    play("500 key F5\n1500 quit\n");
    CGump* journal = openJournal();
    ASSERT_NE(journal, nullptr) << "the Open Journal macro opens the journal window";
    const int journalX = journal->x, journalY = journal->y;

    std::vector<std::string> macroFiles = configFiles("macros.txt");
    ASSERT_EQ(macroFiles.size(), 1u) << "the window's close wrote the macros";
    EXPECT_NE(testkit::readTextFile(macroFiles[0]).find("hello"), std::string::npos);
    EXPECT_EQ(configFiles("desktop.").size(), 1u) << "and the desktop";

    // What the next start's world entry (0x55) runs reads both back: the macros, and the journal
    // where it was. (A second start in this process would meet the first one's single-instance lock.)
    delete journal;
    macroState().macros.clear();
    LoadCharacterSettings();
    std::vector<KeyMacro> restored = macroState().macros;
    journal = openJournal();
    ASSERT_NE(journal, nullptr) << "the desktop reopened the journal";
    EXPECT_EQ(journal->x, journalX);
    EXPECT_EQ(journal->y, journalY);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[1].actions[0].text, "hello");
    EXPECT_EQ(restored[0].actions[0].kind, macro::Open);
    endGame();
}

// The radar (F7 here: the Open Overview macro) is part of the desktop as the options window is: the
// small one, dragged aside, comes back where it was left at the next world entry; pressed again
// while it is open it gives way to the large one, which comes back as the large one.
TEST_F(JoinedParts, TheRadarComesBackAtItsPlaceAndInItsSizeAfterTheNextWorldEntry)
{
    startGame();
    if (HasFatalFailure()) return;
    macroState().macros = {macroOn("F7", macro::Open, macro::Overview)};
    auto radar = [] { return CGumpManager::radarGump(); };
    auto line = [](int t, const char* what, int x, int y) {
        return std::to_string(t) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    struct Round {
        int presses;   // of F7
        int number;    // the radar it leaves open
        int dx, dy;    // dragged this far by its rim's middle
    };
    const Round rounds[] = {{1, 5010, 40, 30}, {1, 5011, -20, 50}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.number);
        std::string keys;
        for (int i = 0; i < round.presses; ++i) keys += std::to_string(300 + 300 * i) + " key F7\n";
        play(keys + "1200 quit\n");
        if (HasFatalFailure()) return;
        CGump* r = radar();
        ASSERT_NE(r, nullptr) << "the macro opened the radar";
        ASSERT_EQ(r->artId, round.number);
        // A press on the radar's picture near its top, moved in steps, released: the window follows.
        const int x0 = r->x + r->width / 2, y0 = r->y + 6;
        const int x1 = x0 + round.dx, y1 = y0 + round.dy;
        std::string drag = line(300, "move", x0, y0) + line(310, "ldown", x0, y0);
        for (int i = 1; i <= 8; ++i) drag += line(310 + 30 * i, "move", x0 + round.dx * i / 8, y0 + round.dy * i / 8);
        // The window manager's close saves the desktop.
        play(drag + line(700, "lup", x1, y1) + "1000 quit\n");
        if (HasFatalFailure()) return;
        r = radar();
        ASSERT_NE(r, nullptr);
        const int x = r->x, y = r->y;
        ASSERT_EQ(x, x0 - r->width / 2 + round.dx) << "the drag moved the radar";

        // What the next world entry runs opens the same radar where it stood.
        delete r;
        ASSERT_EQ(radar(), nullptr);
        LoadCharacterSettings();
        r = radar();
        ASSERT_NE(r, nullptr) << "the desktop reopened the radar";
        EXPECT_EQ(r->artId, round.number);
        EXPECT_EQ(r->x, x);
        EXPECT_EQ(r->y, y);
    }
    endGame();
}

// The same through two starts of the zq program itself: the first opens the options window by the
// demo's F9 macro and is closed by the window manager; the second, with the same configuration
// folder, shows the window again where the first left it. A third start with a fresh folder is the
// frame without it, so the comparison only counts the window's own pixels.
TEST_F(JoinedParts, ASecondStartOfTheProgramRestoresTheDesktopTheFirstSaved)
{
    testkit::TempDir dir("zqrestart");
    const std::string saved = dir.file("saved"), fresh = dir.file("fresh");
    for (const std::string& d : {saved, fresh}) {
        std::filesystem::create_directories(d);
        // Without the tip of the day, which differs from start to start and would cover the window.
        ASSERT_TRUE(testkit::writeTextFile(
            d + "/zq.cfg", testkit::readTextFile(testkit::configDir() + "/zq.cfg") + "ShowTips=no\r\n"));
    }
    auto start = [&](const std::string& config, const std::string& script) {
        startShard();
        if (HasFatalFailure()) return;
        const std::string scriptFile = dir.file("script.txt");
        ASSERT_TRUE(testkit::writeTextFile(scriptFile, script));
        testkit::ProcessResult r = testkit::runProcess(
            {ZQ_BINARY, "--headless", "--data", testkit::demoInstallDir(), "--config", config, "--world",
             std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + ",0", "--game-server",
             "127.0.0.1:" + std::to_string(shard->port()), "--game-key", "0x5EED0002", "--input-script", scriptFile},
            {}, 60000);
        ASSERT_TRUE(r.exited) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(shard->wait(20000)) << shard->failure();
    };
    start(saved, "1500 key F9\n3000 screenshot " + dir.file("first.png") + "\n3500 quit\n");
    if (HasFatalFailure()) return;
    bool desktopSaved = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(saved))
        desktopSaved |= e.path().filename().string().rfind("desktop.", 0) == 0;
    ASSERT_TRUE(desktopSaved) << "the window manager's close wrote the desktop into the first start's folder";
    start(saved, "3000 screenshot " + dir.file("second.png") + "\n3500 quit\n");
    if (HasFatalFailure()) return;
    start(fresh, "3000 screenshot " + dir.file("bare.png") + "\n3500 quit\n");
    if (HasFatalFailure()) return;

    testkit::RgbImage first, second, bare;
    std::string error;
    ASSERT_TRUE(testkit::readPng(dir.file("first.png"), first, &error)) << error;
    ASSERT_TRUE(testkit::readPng(dir.file("second.png"), second, &error)) << error;
    ASSERT_TRUE(testkit::readPng(dir.file("bare.png"), bare, &error)) << error;
    ASSERT_EQ(first.width, second.width);
    ASSERT_EQ(first.width, bare.width);
    ASSERT_EQ(first.height, second.height);
    int window = 0, same = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            if (std::equal(first.at(x, y), first.at(x, y) + 3, bare.at(x, y))) continue;
            ++window;
            same += std::equal(first.at(x, y), first.at(x, y) + 3, second.at(x, y));
        }
    EXPECT_GT(window, 20000) << "the first start showed the options window";
    EXPECT_GT(same, window * 95 / 100) << "the second start shows it again, in the same place";
}

TEST_F(JoinedParts, TheWalkMacroStepsAndLastTargetAnswersWithTheTargetAnsweredBefore)
{
    startGame();
    if (HasFatalFailure()) return;
    macroState().macros = {macroOn("F7", macro::Walk, 3), macroOn("F8", macro::Say, 0, "target"),
                           macroOn("F9", macro::LastTarget)};
    // A step to the east by the macro; the world asks for a target, a click on the ground answers
    // it; the world asks again and LastTarget answers.
    play("500 key F7\n"
         "2000 key F8\n"
         "3000 click 200 380\n"
         "4000 key F8\n"
         "5000 key F9\n"
         "6000 quit\n");
    const CPlayerMobile* p = CObjectManager::player;
    ASSERT_NE(p, nullptr);
    const int x = p->locX, y = p->locY;
    endGame();

    std::vector<std::string> steps = transcript("walk: step");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NE(steps[0].find("dir=2"), std::string::npos) << steps[0];
    EXPECT_NE(steps[0].find("accepted"), std::string::npos) << steps[0];
    EXPECT_EQ(x, w::kStandX + 1);
    EXPECT_EQ(y, w::kStandY);

    std::vector<std::string> answers = transcript("target: #");
    ASSERT_EQ(answers.size(), 2u) << testing::PrintToString(shard->transcript());
    EXPECT_NE(answers[0].find("#1 answered type=1 serial=0x00000000"), std::string::npos) << answers[0];
    EXPECT_EQ(answers[1].substr(answers[1].find(" answered")), answers[0].substr(answers[0].find(" answered")))
        << "LastTarget sends again the place answered before";
    EXPECT_EQ(macroState().lastTargetKind == 2 || macroState().lastTargetKind == 3, true);
}

TEST_F(JoinedParts, WarModeBringsACombatSong)
{
    startGame();
    if (HasFatalFailure()) return;
    macroState().macros = {macroOn("F10", macro::WarPeace)};
    play("1500 key F10\n4000 quit\n");
    MusicManager* music = musicManager();
    ASSERT_NE(music, nullptr);
    const int song = music->currentSong();
    const int war = CObjectManager::player ? CObjectManager::player->warMode : -1;
    endGame();
    EXPECT_EQ(transcript("war: "), (std::vector<std::string>{"war: the player is at war"}));
    EXPECT_EQ(war, 1);
    EXPECT_GE(song, kFirstCombatSong) << "the song " << song << " is not one of the combat songs";
    EXPECT_LT(song, kFirstCombatSong + kCombatSongCount);
}

TEST_F(JoinedParts, AWalkingVillagersOverheadTextFollowsIt)
{
    startGame();
    if (HasFatalFailure()) return;
    macroState().macros = {macroOn("F11", macro::Say, 0, "come")};
    // The dog answers over itself and walks three tiles east while its text is up (four seconds).
    play("500 key F11\n2500 quit\n");
    CObj* dog = CObjectManager::FindObject(shard::demofill::kDog);
    ASSERT_NE(dog, nullptr);
    ASSERT_NE(dog->texts, nullptr) << "the dog's answer is over it";
    auto* bark = static_cast<CBarkGump*>(dog->texts->bark);
    ASSERT_NE(bark, nullptr);
    const int dogX = dog->locX;
    const Rect b = dog->bounds();
    // The text stands over the body, not over the room its bounds keep for the shadow.
    const int expectedAnchor = (b.left + b.right - static_cast<CMobile*>(dog)->shadowRoom) / 2 - DrawManager::scrollX;
    const int anchor = bark->anchorX;
    endGame();
    EXPECT_EQ(dogX, shard::demofill::kDogX + 3);
    // Three tiles east are 66 pixels to the right: a text left where it was made would be off by that.
    EXPECT_EQ(anchor, expectedAnchor) << "the text moved with the dog";
}

}  // namespace
