// The whole client in this process against the serving shard (the shard scripts/play runs, here on
// loopback in this process and on the test's manual clock) by an input script through the real main
// loop: the player logs in with the demo account, takes its time on the screens, enters the demo
// world, talks, walks a long way (into the wall and the water too), stays a while and talks again.
// The world answers all of it: the frames, the client's world and journal, and the shard's record
// of what it read are checked. A refused password closes the login connection at once.
#include "front_client_fixture.h"

#include "datagen/demo_world.h"
#include "datagen/language_files.h"
#include "frontend/main_menu.h"
#include "gump/text/bark_gump.h"
#include "gump/text/text_manager.h"
#include "gump/controls/yes_no_gump.h"
#include "messages/speech_messages.h"
#include "messenger/messenger_state.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "world/model/objects.h"
#include "world/move/walk.h"

#include "support/hang_guard.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

namespace w = datagen::demoworld;
namespace f = shard::demofill;

class DemoWorld : public fronttest::ServedFrontClient {
public:
    testkit::TempDir dir{"zqdemoworld"};
    uint32_t loopStart = 0;
    // Words said by the script: from `at` ms into the loop on, the pass waits until the text is back
    // over the player (and, when `guardAnswers`, the guard has answered).
    struct Said {
        uint32_t at;
        std::string text;
        bool guardAnswers;
    };
    std::vector<Said> spoken;
    // Where the first words' texts stood when they came: over the player and over the guard; and
    // the screen column of each speaker's foot point then.
    mutable std::vector<Rect> textRects;
    mutable std::vector<int> speakerColumns;

    static bool journalHolds(const std::string& text)
    {
        for (JournalEntry* e = TextManager::newest(); e; e = e->older)
            if (e->text.find(text) != std::string::npos) return true;
        return false;
    }
    static std::vector<CGump*> barksOf(const CObj* owner)
    {
        std::vector<CGump*> out;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (owner && g->IsBarkGump() && g->owner == owner) out.push_back(g);
        return out;
    }
    bool answered(const Said& said) const
    {
        if (!journalHolds(std::string(datagen::kDemoCharacterName) + ": " + said.text)) return false;
        if (said.guardAnswers && !journalHolds("Guard: Well met, Wanderer!")) return false;
        if (textRects.empty()) {
            int ox = 0, oy = 0;
            CGumpManager::GameViewOffset(ox, oy);
            const CObj* player = CObjectManager::player;
            const CObj* guard = CObjectManager::FindObject(f::kGuard);
            // The newest text of each (the guard may still show its name from the first click).
            for (const CObj* speaker : {player, guard})
                if (std::vector<CGump*> barks = barksOf(speaker); !barks.empty()) {
                    const CGump* g = barks.front();
                    textRects.push_back(Rect{g->x + ox, g->y + oy, g->x + ox + g->width, g->y + oy + g->height});
                    int32_t fx = 0, fy = 0, sx = 0, sy = 0;
                    static_cast<const CMobile*>(speaker)->GetScreenPos(fx, fy);
                    gumpLinks().viewScroll(sx, sy);
                    speakerColumns.push_back(fx - sx + ox);
                }
        }
        return true;
    }
    bool clientWaits() const override
    {
        if (FrontClient::clientWaits()) return true;
        if (!theApp().inGame) return false;
        if (Walk::state().outstanding != 0) return true;
        const uint32_t t = clock.ticks() - loopStart;
        for (const Said& said : spoken)
            if (loopStart && t >= said.at && !answered(said)) return true;
        return false;
    }
    void run(const std::string& script)
    {
        startClient(serving->loginPort());
        loopStart = clock.ticks();
        runScript(script);
    }
    static std::vector<std::string> walkLines(const shard::TestShard& game, const char* kind)
    {
        std::vector<std::string> out;
        for (const std::string& line : game.transcript())
            if (line.rfind("walk: step", 0) == 0 && line.find(kind) != std::string::npos) out.push_back(line);
        return out;
    }
    static int seaPixels(const testkit::RgbImage& image, int x0, int x1)
    {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = x0; x < x1 && x < image.width; ++x) {
                const uint8_t* p = image.at(x, y);
                n += p[2] > 150 && p[0] < 60 && p[1] < 100;  // the sea's deep blue
            }
        return n;
    }
};

// Presses of a key, one every `gap` ms from `at` on.
std::string presses(int& at, const char* key, int count, int gap = 500)
{
    std::string out;
    for (int i = 0; i < count; ++i, at += gap) out += std::to_string(at) + " key " + key + "\n";
    return out;
}

TEST_F(DemoWorld, AnswersAPlayerWhoTalksAndWalksALongWayAndStays)
{
    const std::string start = dir.file("start.png"), talked = dir.file("talked.png"), shore = dir.file("shore.png");
    // The world at 4 s. Then: a word to the guard; east, north and east into the free-standing wall
    // (the client stops at it); back, then east along the row to the water's edge and on into the
    // water (the client stops there too); more than a minute at the shore; a last word, which no
    // villager hears out there; a turn back west.
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) +
                         "4000 click 616 456\n"
                         "4500 screenshot " + start + "\n"
                         "4600 text hail, guard\n"
                         "4700 key Enter\n";
    spoken.push_back({4800, "hail, guard", true});
    int t = 5500;
    script += std::to_string(t) + " screenshot " + talked + "\n";
    t += 500;
    script += presses(t, "PgDn", 2);   // turn east, to x + 1
    script += presses(t, "PgUp", 2);   // turn north, to y - 1
    script += presses(t, "PgDn", 4);   // turn east, to x + 2, then into the wall twice
    script += presses(t, "End", 2);    // turn south, back to y
    script += presses(t, "PgDn", 20);  // turn east, thirteen tiles to the sand's rim, then the water
    t += 65000;
    script += std::to_string(t) + " screenshot " + shore + "\n";
    script += std::to_string(t + 100) + " text farewell\n" + std::to_string(t + 200) + " key Enter\n";
    spoken.push_back({static_cast<uint32_t>(t + 300), "farewell", false});
    t += 1000;
    script += presses(t, "Home", 1);
    script += std::to_string(t + 1000) + " quit\n";

    run(script);
    ASSERT_TRUE(theApp().inGame);
    const CPlayerMobile* p = CObjectManager::player;
    ASSERT_NE(p, nullptr);
    const std::array<int, 3> client{p->locX, p->locY, p->locZ};
    const bool spokeLast = journalHolds("Wanderer: farewell");
    const int guardBarks = [] {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) n += g->IsBarkGump() && g->owner == CObjectManager::FindObject(f::kGuard);
        return n;
    }();
    const int queued = Walk::state().queued, outstanding = Walk::state().outstanding;
    stopClient();

    // The player stands where the shard has it: on the sand's rim, the last tile before the water
    // (the last press turned it west). Every step it asked for was taken; none went into the wall
    // or the water.
    const std::array<int, 4> atShard = serving->game().walkPosition();
    const int rimX = w::kCentreX + 15;
    EXPECT_EQ(client, (std::array<int, 3>{rimX, w::kCentreY, datagen::demoMapCell(rimX, w::kCentreY).z}));
    EXPECT_EQ(atShard[3], 6) << "facing west";
    EXPECT_EQ((std::array<int, 3>{atShard[0], atShard[1], atShard[2]}), client);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(outstanding, 0);
    const std::vector<std::string> accepted = walkLines(serving->game(), "accepted");
    EXPECT_TRUE(walkLines(serving->game(), "rejected").empty());
    // 2 + 2 + 2 + 2 steps and turns before the row, a turn and 13 moves along it, the turn west.
    EXPECT_EQ(accepted.size(), 23u);
    EXPECT_EQ(guardBarks, 0) << "out at the shore the guard is out of hearing, and its answer long gone";
    EXPECT_TRUE(spokeLast) << "the last word came back after the stay";

    // The shard read the speech and answered it.
    int speech = 0;
    for (const shard::Bytes& m : serving->game().received()) speech += m[0] == 0xAD || m[0] == 0x03;
    EXPECT_EQ(speech, 2);

    // The frames: the talk put texts over the village; at the shore the sea fills the right half.
    testkit::RgbImage before, after, sea;
    std::string error;
    ASSERT_TRUE(testkit::readPng(start, before, &error)) << error;
    ASSERT_TRUE(testkit::readPng(talked, after, &error)) << error;
    ASSERT_TRUE(testkit::readPng(shore, sea, &error)) << error;
    ASSERT_EQ(textRects.size(), 2u) << "a text over the player and one over the guard";
    for (size_t i = 0; i < textRects.size(); ++i) {
        const int middle = (textRects[i].left + textRects[i].right) / 2;
        EXPECT_LE(std::abs(middle - speakerColumns[i]), 2)
            << "the text stands over its speaker, whose feet are at column " << speakerColumns[i];
    }
    for (const Rect& r : textRects) {
        int changed = 0, all = 0;
        for (int y = std::max(0, r.top); y < std::min(before.height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(before.width, r.right); ++x, ++all)
                changed += !std::equal(before.at(x, y), before.at(x, y) + 3, after.at(x, y));
        EXPECT_GT(changed, all / 10) << "the text is drawn over the world at " << r.left << "," << r.top;
    }
    EXPECT_LT(seaPixels(before, sea.width / 2, sea.width), sea.width * sea.height / 20) << "the village: no sea";
    EXPECT_GT(seaPixels(sea, sea.width / 2, sea.width), sea.width * sea.height / 8) << "the shore: the sea";
}

// The villagers and the player stay drawn from the world entry on: while they stand (and play the
// idle actions a standing figure plays now and then), and after the player has run a few tiles and
// stopped. Each frame has the figure's ink above the guard's and the player's foot points.
class ShownMobiles : public DemoWorld {
public:
    struct Shot {
        int at;
        std::string file;
        mutable std::array<int, 4> feet{};  // the player's and the guard's foot points on the screen
        mutable bool seen = false;
    };
    std::vector<Shot> shots;
    bool clientWaits() const override
    {
        if (loopStart && theApp().inGame && worldFilled())
            for (const Shot& s : shots)
                if (!s.seen && clock.ticks() - loopStart >= static_cast<uint32_t>(s.at)) {
                    s.seen = true;
                    int ox = 0, oy = 0, sx = 0, sy = 0;
                    CGumpManager::GameViewOffset(ox, oy);
                    gumpLinks().viewScroll(sx, sy);
                    const CObj* guard = CObjectManager::FindObject(f::kGuard);
                    for (int k = 0; k < 2; ++k) {
                        const CObj* m = k == 0 ? static_cast<const CObj*>(CObjectManager::player) : guard;
                        int32_t fx = 0, fy = 0;
                        if (m) static_cast<const CMobile*>(m)->GetScreenPos(fx, fy);
                        s.feet[2 * k] = fx - sx + ox;
                        s.feet[2 * k + 1] = fy - sy + oy;
                    }
                }
        return DemoWorld::clientWaits();
    }
    // The pixels of a figure's box above a foot point that are not the grass around it.
    static int inkAbove(const testkit::RgbImage& image, int fx, int fy)
    {
        int n = 0;
        for (int y = std::max(0, fy - 55); y < std::min(image.height, fy - 8); ++y)
            for (int x = std::max(0, fx - 8); x < std::min(image.width, fx + 8); ++x) {
                const uint8_t* p = image.at(x, y);
                const bool grass = p[1] > p[0] + 20 && p[1] > p[2] + 20;
                n += !grass;
            }
        return n;
    }
};

TEST_F(ShownMobiles, TheGuardAndThePlayerStayDrawnAfterTheWorldEntryAndAfterARun)
{
    // No tip window over the player.
    const std::string cfg = testkit::configDir() + "/zq.cfg";
    ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "ShowTips=no\r\n"));
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n";
    auto shoot = [&](int from, int to) {
        for (int t = from; t <= to; t += 300) {
            shots.push_back({t, dir.file("s" + std::to_string(t) + ".png")});
            script += std::to_string(t) + " screenshot " + shots.back().file + "\n";
        }
    };
    shoot(4300, 12000);
    // A run to the south-west (the right button held far from the player), then a stand.
    script += "12100 rdown 120 460\n12900 rup 120 460\n";
    shoot(14000, 20000);
    script += "20100 quit\n";
    run(script);
    ASSERT_TRUE(theApp().inGame);
    const CPlayerMobile* p = CObjectManager::player;
    ASSERT_NE(p, nullptr);
    const std::array<int, 2> end{p->locX, p->locY};
    stopClient();
    EXPECT_NE(end, (std::array<int, 2>{w::kCentreX, w::kCentreY})) << "the player ran";
    for (const Shot& s : shots) {
        ASSERT_TRUE(s.seen) << s.at;
        testkit::RgbImage image;
        std::string error;
        ASSERT_TRUE(testkit::readPng(s.file, image, &error)) << error;
        EXPECT_GT(inkAbove(image, s.feet[0], s.feet[1]), 150) << "the player at " << s.at << " ms";
        EXPECT_GT(inkAbove(image, s.feet[2], s.feet[3]), 150) << "the guard at " << s.at << " ms";
    }
}

// The messenger number the client asks for at its world entry (before the world plays) is
// answered: the client knows its own number, with which it starts its messenger program.
TEST_F(DemoWorld, TheWorldEntrysMessengerNumberIsAnswered)
{
    run(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n6000 quit\n");
    ASSERT_TRUE(theApp().inGame);
    const int32_t own = messengerState().ownNumber;
    stopClient();
    EXPECT_EQ(own, static_cast<int32_t>(shard::kDemoMessengerNumber));
    const std::vector<std::string> lines = serving->game().transcript();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "messenger: the number of 0x00000011"), lines.end());
}

// The numbered texts the demo's shard sends (its houses' doors) read in words in the demo world.
TEST_F(DemoWorld, TheDemoHoldsTheNumberedTextsItsShardSends)
{
    run(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n4500 quit\n");
    ASSERT_TRUE(theApp().inGame);
    std::vector<std::u16string> read;
    for (const auto& [number, text] : datagen::demoNumberedTexts()) read.push_back(NumberedText(number));
    stopClient();
    ASSERT_FALSE(read.empty());
    size_t i = 0;
    for (const auto& [number, text] : datagen::demoNumberedTexts()) EXPECT_EQ(read[i++], text) << number;
}

// The serving shard goes away while the player is in the world: the "Connection lost" box shows
// its button, and the button (or Escape) leads back to the main menu, where a new log-in can start.
class LostWorld : public DemoWorld {
public:
    uint32_t goneAt = 0;  // ms into the loop when the shard stops
    mutable bool gone = false;
    mutable Rect shownButton{};  // where the box's button stood on the screen
    bool clientWaits() const override
    {
        if (!gone && loopStart && clock.ticks() - loopStart >= goneAt) {
            serving->stop();
            gone = true;
        }
        if (CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox()))
            if (std::string(box->text.data()) == "Connection lost" && box->button() && box->button()->visible) {
                const Rect b = box->button()->screenRect();
                shownButton = b;
            }
        return !gone && DemoWorld::clientWaits();
    }
    // Enters the world, loses the shard at 6 s and dismisses the box at 7.5 s ("click" on the
    // button, or a key).
    void loseAndDismiss(const std::string& dismiss)
    {
        goneAt = 6000;
        const std::string lost = dir.file("lost.png"), menu = dir.file("menu.png");
        // The button stands at the box's bottom centre; the box is centred in the game view.
        const std::string press = dismiss == "click" ? "click 308 267" : "key " + dismiss;
        run(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n"
            "7000 screenshot " + lost + "\n"
            "7500 " + press + "\n"
            "8400 screenshot " + menu + "\n"
            "8500 quit\n");
        ASSERT_TRUE(gone);
        EXPECT_GT(shownButton.right, shownButton.left) << "the box showed its button";
        if (dismiss == "click") {
            EXPECT_TRUE(308 >= shownButton.left && 308 < shownButton.right && 267 >= shownButton.top &&
                        267 < shownButton.bottom)
                << "the click fell on the button at " << shownButton.left << "," << shownButton.top << "-"
                << shownButton.right << "," << shownButton.bottom;
        }
        EXPECT_FALSE(theApp().inGame) << "out of the world";
        EXPECT_EQ(CGumpManager::currentWaitingBox(), nullptr) << "the box went";
        ASSERT_NE(frontScreens().mainMenu, nullptr) << "back at the main menu";
        ASSERT_NE(frontScreens().loginPanel, nullptr);
        EXPECT_TRUE(frontScreens().loginPanel->visible);
        EXPECT_FALSE(theApp().loginConnecting) << "no more retries";
        stopClient();
        // The box was drawn over the world, and the menu's frame has none of it.
        testkit::RgbImage a, b;
        std::string error;
        ASSERT_TRUE(testkit::readPng(lost, a, &error)) << error;
        ASSERT_TRUE(testkit::readPng(menu, b, &error)) << error;
        int differing = 0;
        for (int y = shownButton.top; y < shownButton.bottom; ++y)
            for (int x = shownButton.left; x < shownButton.right; ++x)
                differing += !std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y));
        EXPECT_GT(differing, (shownButton.right - shownButton.left) * (shownButton.bottom - shownButton.top) / 4);
    }
};

TEST_F(LostWorld, TheConnectionLostBoxsButtonLeadsBackToTheMainMenu) { loseAndDismiss("click"); }
TEST_F(LostWorld, EscapeOnTheConnectionLostBoxLeadsBackToTheMainMenu) { loseAndDismiss("Esc"); }

// In the world the player's QuitGame macro (here Ctrl+X) asks "Quit Orvane Online?": the question
// reads on two lines, both whole inside the box's text area (33, 30) to
// (148, 63); none is cut by its bottom edge.
TEST_F(DemoWorld, TheQuitQuestionReadsOnTwoWholeLines)
{
    ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/macros.txt", "X 1 0 0\r\nQuitGame\r\n########\r\n"));
    const std::string shot = dir.file("quit.png");
    run(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n"
        "5000 key ctrl+X\n"
        "5500 screenshot " + shot + "\n"
        "5600 quit\n");
    auto* box = dynamic_cast<CYesNoGump*>(CGumpManager::modalGump());
    ASSERT_NE(box, nullptr) << "the macro asked the question";
    const GumpBitmap* picture = box->framePicture(0);
    ASSERT_NE(picture, nullptr);
    // The text is what the box's picture holds beyond its background art.
    std::vector<uint16_t> background(static_cast<size_t>(picture->width) * picture->height, 0);
    GumpArtDraw(CopySpan, CYesNoGump::kBackgroundArt, 0, 0, background.data(), picture->width, picture->height);
    const Rect area{33, 30, 148, 63};
    std::vector<int> inkRows;
    int inkOutside = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const size_t i = static_cast<size_t>(y) * picture->width + x;
            if (picture->pixels()[i] == background[i]) continue;
            const bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            inkOutside += !inArea;
            if (inArea && (inkRows.empty() || inkRows.back() != y)) inkRows.push_back(y);
        }
    int lineWidth = 0, lineHeight = 0, baseline = 0;
    EXPECT_EQ(FontManager::GetStringExtent(1, "Quit Orvane Online?", &lineWidth, &lineHeight, &baseline), 1);
    stopClient();
    EXPECT_EQ(inkOutside, 0);
    ASSERT_FALSE(inkRows.empty()) << "the question is drawn";
    const int inkHeight = inkRows.back() - inkRows.front() + 1;
    EXPECT_GT(inkHeight, lineHeight) << "more than one line";
    EXPECT_LE(inkHeight, 2 * lineHeight) << "two lines";
    EXPECT_LT(inkRows.back(), area.bottom - 1) << "the last line ends above the area's bottom edge, whole";
}

TEST_F(DemoWorld, WaitsForAPlayerWhoTakesMinutesOnEachScreen)
{
    // A minute on the shard screen and another on the character list before playing.
    run(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword, false) +
        "62500 click 616 456\n"
        "124000 click 616 456\n"
        "130000 quit\n");
    EXPECT_TRUE(theApp().inGame) << "login: " << serving->login().failure() << " game: " << serving->game().failure();
    EXPECT_EQ(CGumpManager::currentWaitingBox(), nullptr);
    stopClient();
    EXPECT_EQ(serving->login().failure(), "");
    EXPECT_EQ(serving->game().failure(), "");
}

TEST_F(DemoWorld, ARefusedPasswordClosesTheLoginConnectionWhileItsBoxIsUp)
{
    run(logInLines(datagen::kDemoAccountName, "not the password", false) + "4000 quit\n");
    CWaitingGump* box = CWaitingGump::From(CGumpManager::currentWaitingBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->text.data()).rfind("Either the Account Name or Password", 0), 0u) << box->text.data();
    // The login server read the refused log-in and then saw the client close the connection.
    const std::vector<std::string> lines = serving->login().transcript();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "the road ends here"), lines.end());
    // (The shard's thread notes the close as soon as it sees it.)
    auto closed = [&] {
        const std::vector<std::string> now = serving->login().transcript();
        return std::find(now.begin(), now.end(), "client closed") != now.end();
    };
    for (auto until = testkit::hangGuardDeadline(std::chrono::seconds(10));
         !closed() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(closed()) << "the box is still up";
    EXPECT_FALSE(currentConnection() && currentConnection()->isOpen());
    stopClient();
}

}  // namespace
