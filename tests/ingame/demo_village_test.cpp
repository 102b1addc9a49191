// What the demo village offers a player besides its windows, the whole client against the serving
// shard's demo world on loopback (testkit/shard/village_*.cpp): the bell rings three times as an
// effect sequence; the sign on the hall opens its words; the dye tub opens the hue picker and the
// hue chosen dyes the tunic; the house deed shows its hut under the cursor, places it and names it
// through a prompt; the guard bows to a greeting, asks the player's name with a prompt, shows the
// way to the island's guide on the web, checks the client's version and tells the time; the dog
// fetches a stick thrown to it, while the guard, who knows no such word, keeps quiet; the hall plays its own music; and the day turns: rain in the
// afternoon and at dusk with the lamps lit, then a dry night that the player's lamp lightens.
#include "window_fixture.h"

#include "appstate/app.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "datagen/demo_paperdoll_art.h"
#include "datagen/demo_village_art.h"
#include "frontend/front_end.h"
#include "gfx/gump_art.h"
#include "gump/controls/browser_question.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_links.h"
#include "gump/core/mouse.h"
#include "gump/text/text_manager.h"
#include "ingame/paperdoll_gump.h"
#include "messages/message_links.h"
#include "net/message_catalogue.h"
#include "shard/speech_messages.h"
#include "window/surfaces.h"
#include "world/model/geometry.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/mobileanim.h"
#include "world/model/multi.h"
#include "world/scene/placement_preview.h"
#include "world/scene/weather.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace windowtest;
namespace vl = shard::demovillage;
namespace art = datagen::demovillage;

class DemoVillage : public ShardWindowTest {
public:
    // The journal's lines as the client stopped (the journal goes with the client).
    std::vector<std::string> journal;
    void finish()
    {
        journal.clear();
        for (JournalEntry* e = TextManager::newest(); e; e = e->older) journal.push_back(e->text);
        ShardWindowTest::finish();
    }
    bool journalHolds(const std::string& text) const
    {
        for (const std::string& line : journal)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // A line of the journal that is the text and nothing more: a system line (a label of a thing
    // reads "You see: " and the text, speech the speaker's name and ": ").
    bool journalLine(const std::string& text) const { return std::find(journal.begin(), journal.end(), text) != journal.end(); }
    // The tip the world entry asked for is closed first.
    static std::string closeTip() { return rightClickAt(200, 450, 330); }
    static std::string say(int t, const std::string& words)
    {
        return std::to_string(t) + " text " + words + "\n" + std::to_string(t + 100) + " key Enter\n";
    }
    // The script lines that open the backpack (world_points.h); where its window then stands.
    static std::string openBackpack(int t, int& packX, int& packY)
    {
        std::string lines = openBackpackLines(t, packX, packY);
        EXPECT_FALSE(lines.empty()) << "the player is on the screen";
        return lines;
    }
    // What opening the backpack from `t` on waits for: the paperdoll before the click on its
    // backpack, and the backpack's contents (0x3C) by `contentsBy`.
    std::vector<Due> backpackDues(int t, int contentsBy) const
    {
        return {{static_cast<uint32_t>(t + 600), 0x88, counted(0x88) + 1},
                {static_cast<uint32_t>(contentsBy), 0x3C, counted(0x3C) + 1}};
    }
    int counted(uint8_t id) const { return shardclient::g_counts[id]; }
    // The client in the world with the tip closed and the backpack open; where the deed in it is.
    void startWithTheDeedAtHand(int& deedX, int& deedY)
    {
        start();
        if (HasFatalFailure()) return;
        int packX = 0, packY = 0;
        const std::string script = closeTip() + openBackpack(500, packX, packY);
        dues = backpackDues(500, 1900);
        runScript(script + "2600 quit\n");
        if (HasFatalFailure()) return;
        std::tie(deedX, deedY) = pointInBackpack(packX, packY, vl::kDeed);
    }
};

// Sounds the client plays at a place, each with the client's clock when it began.
struct PlayedSound {
    int id;
    int x, y;
    uint32_t at;
};

TEST_F(DemoVillage, TheBellRingsThreeTimesAsAnEffectSequence)
{
    start();
    if (HasFatalFailure()) return;
    std::vector<PlayedSound> played;
    std::vector<int> voices;
    messageLinks().playSound = [&](int id, int x, int y, int z) {
        played.push_back({id, x, y, clock.ticks()});
        if (SoundManager* s = soundManager()) voices.push_back(s->PlaySound3D(id, x, y, 1.0f, false, 0, false));
        (void)z;
    };
    int bx = 0, by = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(vl::kBell), bx, by));
    dues = {{1200, 0x7B, 2}, {1200, 0x54, 1}};
    runScript(closeTip() + doubleClickAt(600, bx, by) + moveTo(850, 630, 470) + screenshotAt(1000, dir.file("village-bell.png")) + "6000 quit\n");
    if (HasFatalFailure()) return;
    const bool bellVoice = !voices.empty() && voices[0] >= 0 && soundManager()->voice(voices[0]) &&
                           soundManager()->voice(voices[0])->soundId() == art::kBellSound;
    const bool devicePlays = soundManager() && soundManager()->IsAvailable();
    frame("village-bell.png");
    messageLinks().playSound = nullptr;
    finish();

    ASSERT_EQ(played.size(), 3u) << "the sequence of shimmer and sound, three times";
    for (const PlayedSound& p : played) {
        EXPECT_EQ(p.id, art::kBellSound);
        EXPECT_EQ((std::vector<int>{p.x, p.y}), (std::vector<int>{vl::kBellX, vl::kBellY}));
    }
    EXPECT_LT(played[0].at, played[1].at) << "each ring waits for its shimmer";
    EXPECT_LT(played[1].at, played[2].at);
    if (devicePlays) {
        EXPECT_TRUE(bellVoice) << "the bell's sound plays on a voice";
    }
}

TEST_F(DemoVillage, TheSignOnTheHallShowsItsWords)
{
    start();
    if (HasFatalFailure()) return;
    int sx = 0, sy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(vl::kSign), sx, sy));
    dues = {{1100, 0x8B, 1}};
    runScript(closeTip() + doubleClickAt(600, sx, sy) + moveTo(1200, 630, 470) +
              screenshotAt(1500, dir.file("village-sign.png")) + "1600 quit\n");
    if (HasFatalFailure()) return;
    CGump* sign = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsSignGump()) sign = g;
    const bool owned = sign && sign->owner == CObjectManager::FindObject(vl::kSign);
    const int gx = sign ? sign->x : 0, gy = sign ? sign->y : 0;
    const int gw = sign ? sign->width : 0, gh = sign ? sign->height : 0;
    testkit::RgbImage shot = frame("village-sign.png");
    finish();

    ASSERT_NE(sign, nullptr) << "the sign's window opened";
    EXPECT_TRUE(owned) << "it belongs to the sign";
    EXPECT_EQ((std::vector<int>{gw, gh}), (std::vector<int>{art::kSignWidth, art::kSignHeight})) << "the board's size";
    // The words are written on the board inside its text rectangle: pixels there that are none of
    // the board's own colours.
    const datagen::Picture board = datagen::demoSignBoard();
    std::set<uint16_t> woods(board.pixels.begin(), board.pixels.end());
    int written = 0;
    for (int y = 10; y <= 100; ++y)
        for (int x = 20; x <= 170; ++x) {
            bool wood = false;
            for (uint16_t c : woods) wood = wood || pixelIs(shot, gx + x, gy + y, c);
            written += wood ? 0 : 1;
        }
    EXPECT_GT(written, 300) << "the sign's words are drawn";
}

TEST_F(DemoVillage, TheDyeTubOpensTheHuePickerAndTheHueChosenDyesTheTunic)
{
    start();
    if (HasFatalFailure()) return;
    int tx = 0, ty = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(vl::kDyeTub), tx, ty));
    // Where the picker opens (centred on the screen), as the client lays it out.
    CHueGump* layout = CHueGump::CHueGumpForDye(0, 0, art::kDyeTub);
    const int hx = layout->x, hy = layout->y;
    layout->sendAnswer = false;
    delete layout;
    const int row = 2, column = 7;
    const int cellX = hx + CHueGump::kGridLeft + 8 * column + 4, cellY = hy + CHueGump::kGridTop + 8 * row + 4;
    const int expectedHue = 100 * row + 5 * column + 1 + 2;  // the shade the picker opens in
    dues = {{1100, 0x95, 1}, {2400, 0x2E, counted(0x2E) + 1}, {2400, 0xC0, 1}};
    runScript(closeTip() + doubleClickAt(600, tx, ty) + clickAt(1200, cellX, cellY) + moveTo(1400, hx + 120, hy + 40) +
              screenshotAt(1600, dir.file("hue-picker.png")) + clickAt(1700, hx + 215, hy + 145) +
              screenshotAt(2600, dir.file("dyed-tunic.png")) + "2700 quit\n");
    if (HasFatalFailure()) return;
    bool pickerLeft = false;
    for (CGump* g = CGumpManager::head(); g; g = g->next) pickerLeft = pickerLeft || g->IsHueGump();
    const CDynamicObj* tunic = CObjectManager::FindObject(f::kPlayerTunic);
    const int tunicHue = tunic ? tunic->hue : -1;
    frame("hue-picker.png");
    frame("dyed-tunic.png");
    finish();

    std::vector<shard::Bytes> chosen = received({0x95});
    ASSERT_EQ(chosen.size(), 1u) << transcript();
    EXPECT_EQ(be32(chosen[0], 1), vl::kDyeTub);
    EXPECT_EQ(be16(chosen[0], 7), expectedHue);
    EXPECT_FALSE(pickerLeft) << "OK closed the picker";
    EXPECT_EQ(tunicHue, expectedHue) << "the tunic took the hue";
    EXPECT_TRUE(journalLine("You dye your tunic.")) << "the shard's answer, a system line: " << testing::PrintToString(journal);
}

TEST_F(DemoVillage, TheDeedShowsItsHutUnderTheCursorPlacesItAndAsksItsName)
{
    int dx = 0, dy = 0;
    startWithTheDeedAtHand(dx, dy);
    if (HasFatalFailure()) return;
    // The open grass south of the village.
    const int hutX = w::kCentreX + 1, hutY = w::kCentreY + 7;
    int gx = 0, gy = 0;
    ASSERT_TRUE(pointOnTile(hutX, hutY, gx, gy));
    dues = {{600, 0x99, 1}, {1700, 0x1A, counted(0x1A) + 1}, {1700, 0x9A, 1}, {3200, 0x1C, counted(0x1C) + 3}};
    bool previewShown = false;
    runScript(doubleClickAt(300, dx, dy) + moveTo(800, gx - 6, gy) + moveTo(900, gx, gy) +
              screenshotAt(1100, dir.file("hut-placement.png")) + clickAt(1200, gx, gy) +
              screenshotAt(1900, dir.file("hut-placed.png")) + "2000 text Rosehip\n2200 key Enter\n3300 quit\n");
    if (HasFatalFailure()) return;
    previewShown = PlacementPreview::instance().active() || CObjectManager::FindObject(vl::kHut);
    const CDynamicObj* hut = CObjectManager::FindObject(vl::kHut);
    const int at[2] = {hut ? hut->locX : -1, hut ? hut->locY : -1};
    const bool placed = hut && hut->multi && hut->multi->placed;
    const bool deedGone = CObjectManager::FindObject(vl::kDeed) == nullptr;
    const bool previewEnded = !PlacementPreview::instance().active();
    testkit::RgbImage preview = frame("hut-placement.png"), after = frame("hut-placed.png");
    finish();

    EXPECT_TRUE(previewShown);
    std::vector<shard::Bytes> picks = received({0x6C});
    ASSERT_EQ(picks.size(), 1u) << transcript();
    EXPECT_EQ(be16(picks[0], 11), hutX) << "the tile under the cursor";
    EXPECT_EQ(be16(picks[0], 13), hutY);
    EXPECT_TRUE(placed) << "the hut stands with its pieces";
    EXPECT_EQ((std::vector<int>{at[0], at[1]}), (std::vector<int>{hutX, hutY}));
    EXPECT_TRUE(deedGone) << "the deed is used up";
    EXPECT_TRUE(previewEnded);
    // The preview drew the hut under the cursor: the frame there differs from the placed hut's only
    // by the preview's translucence, and from the bare grass a frame before it was drawn.
    int differs = 0;
    for (int y = gy - 60; y < gy + 20; ++y)
        for (int x = gx - 40; x < gx + 40; ++x)
            differs += std::memcmp(preview.at(x, y), after.at(x, y), 3) != 0 ? 1 : 0;
    EXPECT_GT(differs, 100) << "the translucent preview is not the hut itself";
    std::vector<shard::Bytes> names = received({0x9A});
    ASSERT_EQ(names.size(), 1u) << transcript();
    shard::PromptAnswer name;
    ASSERT_TRUE(shard::readPromptAnswer(names[0], name));
    EXPECT_EQ(name.text, u"Rosehip");
    EXPECT_EQ(name.serial, vl::kHut);
    EXPECT_TRUE(journalLine("What will you call your hut?"));
    EXPECT_TRUE(journalLine("The hut is called Rosehip now.")) << "the shard's answer, a system line: " << testing::PrintToString(journal);
}

// A screen point of land tile (x, y) near the middle of its north-east edge (four fifths of the way
// out from the tile's middle), with the corners where the map's heights raise them: on a tile whose
// east corner is raised, a point outside the diamond at the top of the tile's bounds.
std::pair<int, int> nearTheNorthEastEdge(int x, int y)
{
    const int8_t* c = MapManager::GetCornerZ(x, y);
    const WorldPixel g = worldPixel(x, y, 0);  // the north corner at height 0
    int ox = 0, oy = 0;
    CGumpManager::GameViewOffset(ox, oy);
    const int middleX = g.x, middleY = g.y + kHalfLand - (c[0] + c[1] + c[2] + c[3]);
    const int edgeX = g.x + kHalfLand / 2, edgeY = g.y + kHalfLand / 2 - 2 * (c[0] + c[1]);
    return {middleX + (edgeX - middleX) * 4 / 5 - DrawManager::scrollX + ox,
            middleY + (edgeY - middleY) * 4 / 5 - DrawManager::scrollY + oy};
}

// Every placement of the hut is answered, in the journal as the world's own words (system lines,
// not a thing's "You see: " label): its question, each time; a click on the hill among the trees
// west of the village, on a tile whose east corner the hill raises, which places the hut on that
// tile (refused: the player stands in the way); and a click on a tree, which the shard refuses. The
// deed stays in the backpack for another try.
TEST_F(DemoVillage, EveryPlacementOfTheHutIsAnsweredInTheJournalAmongTheTreesToo)
{
    standX = w::kCentreX - 6;
    standY = w::kCentreY + 10;
    const std::pair<int, int> tree{w::kCentreX - 4, w::kCentreY + 5};
    const std::vector<std::pair<int, int>> trees = datagen::demoTreePositions();
    ASSERT_NE(std::find(trees.begin(), trees.end(), tree), trees.end()) << "a tree of the island";
    int dx = 0, dy = 0;
    startWithTheDeedAtHand(dx, dy);
    if (HasFatalFailure()) return;
    int treeX = 0, treeY = 0;
    ASSERT_TRUE(pointOnTile(tree.first, tree.second, treeX, treeY));
    treeY -= 20;  // on its trunk
    // The hill's slope between the beach and the trees, west of the player.
    const int hillX = w::kCentreX - 8, hillY = w::kCentreY + 9;
    const int8_t* corners = MapManager::GetCornerZ(hillX, hillY);
    ASSERT_GE(corners[1] - corners[0], 5) << "the tile's east corner is raised";
    const auto [clickX, clickY] = nearTheNorthEastEdge(hillX, hillY);
    size_t before = 0;
    for (JournalEntry* e = TextManager::newest(); e; e = e->older) ++before;
    const int spoken = counted(0x1C);
    dues = {{700, 0x99, 1}, {1500, 0x1C, spoken + 2}, {2100, 0x99, 2}, {2900, 0x1C, spoken + 4}};
    runScript(doubleClickAt(300, dx, dy) + moveTo(800, clickX - 6, clickY) + moveTo(900, clickX, clickY) +
              clickAt(1200, clickX, clickY) + doubleClickAt(1700, dx, dy) + moveTo(2200, treeX - 6, treeY) +
              moveTo(2300, treeX, treeY) + clickAt(2600, treeX, treeY) + "3100 quit\n");
    if (HasFatalFailure()) return;
    const bool deedKept = CObjectManager::FindObject(vl::kDeed) != nullptr;
    const bool hutPlaced = CObjectManager::FindObject(vl::kHut) != nullptr;
    finish();

    // The journal's lines of the two placements, oldest first.
    std::vector<std::string> lines;
    for (size_t i = journal.size() - before; i-- > 0;)
        if (journal[i].find("hut") != std::string::npos) lines.push_back(journal[i]);
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines) << transcript();
    EXPECT_EQ(lines[0], "Where will you place your hut?");
    EXPECT_EQ(lines[1], "The hut cannot stand there: where you stand.") << "the click on the hill placed it there";
    EXPECT_EQ(lines[2], "Where will you place your hut?");
    EXPECT_EQ(lines[3], "The hut cannot stand there: where something stands.");
    const std::vector<shard::Bytes> picks = received({0x6C});
    ASSERT_EQ(picks.size(), 2u) << "each click answered the placement";
    EXPECT_EQ(picks[0][1], 1) << "a place, not a cancel or an object";
    EXPECT_EQ((std::vector<int>{be16(picks[0], 11), be16(picks[0], 13), be16(picks[0], 17)}),
              (std::vector<int>{hillX, hillY, 0}))
        << "the land tile under the click, at " << clickX << "," << clickY;
    EXPECT_TRUE(deedKept) << "the deed waits for another try";
    EXPECT_FALSE(hutPlaced);
}

TEST_F(DemoVillage, TheGuardBowsToAGreetingAndAsksTheNameWithAPrompt)
{
    start();
    if (HasFatalFailure()) return;
    // The frames of the guard's bow the client draws, as each presented frame finds them: the
    // animation the guard's figure is drawn from and its frame.
    static std::set<int> bowFrames;
    static bool otherBowIndex;
    bowFrames.clear();
    otherBowIndex = false;
    gumpLinks().updateAnimations = [] {
        DrawManager::UpdateAnimations();
        const auto* guard = dynamic_cast<const CMobile*>(CObjectManager::FindObject(f::kGuard));
        if (!guard || !guard->animating || guard->animAction != vl::kBow) return;
        int32_t index = 0;
        int shown = 0;
        ChooseAnimationFor(*guard, guard->graphic, index, shown);
        bowFrames.insert(shown);
        otherBowIndex = otherBowIndex || index != AnimationIndex(guard->graphic, vl::kBow, guard->Direction());
    };
    const int speech = counted(0x1C);
    // The bow at its deepest a second after the greeting; then the question of the name.
    dues = {{900, 0x6E, 1}, {2000, 0xC2, 1}, {3100, 0x1C, speech + 2}};
    runScript(closeTip() + moveTo(350, 630, 470) + say(500, "hail") + screenshotAt(1500, dir.file("guard-bow.png")) +
              say(1700, "What is your name?") + "2300 text Ravena\n2400 key Enter\n3300 quit\n");
    gumpLinks().updateAnimations = DrawManager::UpdateAnimations;
    if (HasFatalFailure()) return;
    frame("guard-bow.png");
    finish();

    EXPECT_EQ(bowFrames, (std::set<int>{0, 1, 2, 3, 4})) << "the guard's figure goes through the bow's frames";
    EXPECT_FALSE(otherBowIndex) << "drawn from the bow's animation";
    std::vector<shard::Bytes> answers = received({0xC2});
    ASSERT_EQ(answers.size(), 1u) << transcript();
    shard::PromptAnswer a;
    ASSERT_TRUE(shard::readPromptAnswer(answers[0], a));
    EXPECT_EQ(a.serial, f::kGuard);
    EXPECT_EQ(a.text, u"Ravena") << "the line typed answers the prompt, not speech";
    EXPECT_EQ(a.type, 1u);
    EXPECT_TRUE(journalHolds("And what is your name, traveller?"));
    EXPECT_TRUE(journalHolds("Well met, Ravena! I shall remember you.")) << transcript();
    for (const shard::Bytes& m : received({0xAD, 0x03}))
        EXPECT_EQ(std::string(m.begin(), m.end()).find("Ravena"), std::string::npos) << "the answer is not spoken";
}

TEST_F(DemoVillage, TheGuideAsksToOpenItsWebPageAndTheGuardChecksTheVersionAndTellsTheTime)
{
    start();
    if (HasFatalFailure()) return;
    const int speech = counted(0x1C);
    dues = {{900, 0xA5, 1}, {1900, 0xBE, 1}, {1900, 0x1C, speech + 3}, {2700, 0x5B, 1}};
    runScript(closeTip() + say(500, "Where is the guide?") + moveTo(900, 630, 470) +
              screenshotAt(1100, dir.file("web-page-question.png")) + say(1300, "version") + say(2300, "time") +
              "2900 quit\n");
    if (HasFatalFailure()) return;
    CBrowserQuestionGump* question = CBrowserQuestionGump::current();
    const std::string url = question ? question->url : "";
    const int hour = theApp().gameClock().hour;
    frame("web-page-question.png");
    delete question;  // answered neither way: no browser opens
    finish();

    EXPECT_EQ(url, vl::kGuideUrl) << "the player is asked before the page opens";
    std::vector<shard::Bytes> versions = received({0xBD});
    ASSERT_GE(versions.size(), 2u) << "the world entry's and the guard's";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&versions.back()[3])), "1.26.4a");
    std::vector<shard::Bytes> checks = received({0xBE});
    ASSERT_EQ(checks.size(), 1u) << transcript();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&checks[0][7])), "1.26.4a") << "after the number echoed";
    EXPECT_TRUE(journalHolds("Version 1.26.4a. And the seal?"));
    EXPECT_TRUE(journalHolds("The seal is true. Welcome to the village.")) << transcript();
    EXPECT_TRUE(journalHolds("It is nine o'clock in the morning."));
    EXPECT_EQ(hour, 9) << "the client's clock";
}

TEST_F(DemoVillage, TheDogFetchesTheStickThrownToIt)
{
    start();
    if (HasFatalFailure()) return;
    std::vector<MovingEffect> thrown;
    auto create = messageLinks().movingEffect;
    messageLinks().movingEffect = [&](const MovingEffect& e) {
        thrown.push_back(e);
        if (create) create(e);
    };
    dues = {{900, 0x23, 1}};
    runScript(closeTip() + say(500, "fetch") + "1300 quit\n");
    if (HasFatalFailure()) return;
    messageLinks().movingEffect = create;
    const CObj* player = CObjectManager::player;
    const CObj* dog = CObjectManager::FindObject(f::kDog);
    finish();

    ASSERT_EQ(thrown.size(), 1u) << transcript();
    EXPECT_EQ(thrown[0].graphic, art::kStick);
    EXPECT_EQ(thrown[0].form, MovingEffect::BetweenObjects);
    EXPECT_EQ(thrown[0].source, player) << "from the player";
    EXPECT_EQ(thrown[0].target, dog) << "to the dog";
    EXPECT_TRUE(journalHolds("*bounds after the stick*"));
    // The guard beside the player hears it too and keeps quiet: the dog knew the word.
    EXPECT_FALSE(journalHolds("Speak plainly")) << transcript();
    for (const std::string& line : shard->transcript())
        EXPECT_EQ(line.rfind("speech: Guard answers", 0), std::string::npos) << line;
}

TEST_F(DemoVillage, TheHallPlaysItsOwnMusic)
{
    // South of the hall's door, facing east: a turn north, a step into the doorway and one inside,
    // after the ten seconds a client keeps a song before a server's next.
    standX = w::kHallX;
    standY = w::kHallY + 3;
    start();
    if (HasFatalFailure()) return;
    dues = {{12400, 0x6D, 2}};
    runScript(closeTip() + "11000 key PageUp\n11600 key PageUp\n12200 key PageUp\n13000 quit\n");
    if (HasFatalFailure()) return;
    MusicManager* music = musicManager();
    const int song = music ? music->currentSong() : -1;
    const bool enabled = music && music->IsEnabled();
    finish();

    std::vector<std::string> notes = shard->transcript();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "sounds: the village, song 31 (town_square.mid)"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "sounds: the hall, song 37 (tavern.mid)"), notes.end()) << transcript();
    if (enabled) {
        EXPECT_EQ(song, 37) << "the hall's song plays";
    }
}

// The day in phases of two seconds: morning, then rain with the afternoon and at dusk.
TEST_F(DemoVillage, TheAfternoonBringsRainAndTheDuskItsLampsLit)
{
    skyTurnMs = 2000;
    start();
    if (HasFatalFailure()) return;
    std::vector<int> streams;
    messageLinks().switchSoundStream = [&](int id) {
        streams.push_back(id);
        if (SoundManager* s = soundManager()) s->SwitchStream(id);
    };
    dues = {{2600, 0x65, 1}, {4600, 0x65, 2}, {4600, 0x4F, 3}};
    runScript(closeTip() + moveTo(600, 630, 470) + screenshotAt(5200, dir.file("rain-and-dusk.png")) + "5300 quit\n");
    if (HasFatalFailure()) return;
    messageLinks().switchSoundStream = nullptr;
    const WeatherManager::State weather = WeatherManager::state();
    const int light = thelightthingie::globalLightLevel, darkness = thelightthingie::DarknessLevel();
    const int hour = theApp().gameClock().hour;
    testkit::RgbImage dusk = frame("rain-and-dusk.png");
    finish();

    EXPECT_EQ(weather.kind, WeatherManager::kRain);
    EXPECT_GT(weather.count, 0) << "raindrops fly";
    EXPECT_TRUE(journalHolds("It begins to rain."));
    EXPECT_EQ(streams, (std::vector<int>{art::kRainSound})) << "the rain's ambient sound";
    EXPECT_EQ(light, 12) << "dusk";
    EXPECT_EQ(darkness, 12);
    EXPECT_EQ(hour, 19);
    (void)dusk;
}

// Logging out in the rain: the rain stays in the world. The main menu comes up dry, and stays so
// (two of its frames a second apart are the same, where falling drops would move).
TEST_F(DemoVillage, LoggingOutInTheRainLeavesTheRainInTheWorld)
{
    skyTurnMs = 2000;
    start();
    if (HasFatalFailure()) return;
    int px = 0, py = 0;
    ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
    // The afternoon's rain, and the player's paperdoll opened.
    dues = {{2600, 0x65, 1}};
    runScript(closeTip() + doubleClickAt(600, px, py) + moveTo(1000, 630, 470) + "2800 quit\n");
    if (HasFatalFailure()) return;
    const WeatherManager::State rain = WeatherManager::state();
    // Its log-out button, then the box's Yes.
    const CPaperdollGump* doll = PaperdollOf(*CObjectManager::player);
    if (rain.kind != WeatherManager::kRain || rain.count == 0 || !doll) finish();
    ASSERT_EQ(rain.kind, WeatherManager::kRain);
    ASSERT_GT(rain.count, 0) << "raindrops fly";
    ASSERT_NE(doll, nullptr);
    auto middleOf = [](const CGump* g, int& sx, int& sy) {
        gumpPoint(g, g->width / 2, g->height / 2, sx, sy);
    };
    const CGump* logOut = nullptr;
    for (const CGump* c = doll->firstChild; c; c = c->next)
        if (c->IsButtonGump() && c->artId == 2009) logOut = c;
    if (!logOut) finish();
    ASSERT_NE(logOut, nullptr) << "the paperdoll's log-out button";
    int lx = 0, ly = 0;
    middleOf(logOut, lx, ly);
    runScript(clickAt(200, lx, ly) + "500 quit\n");
    if (HasFatalFailure()) return;
    const CGump* box = CGumpManager::modalGump();
    const CGump* yes = nullptr;
    for (const CGump* c = box ? box->firstChild : nullptr; c; c = c->next)
        if (c->IsButtonGump() && c->artId == 2074) yes = c;
    if (!yes) finish();
    ASSERT_NE(yes, nullptr) << "the log-out asks first, with its Yes";
    int yx = 0, yy = 0;
    middleOf(yes, yx, yy);
    // Logged out, the client talks to no server: the network pass only polls what it has.
    services().pollConnection = [pass = services().pollConnection] {
        CClientSock* sock = currentConnection();
        if (sock && sock->isConnected()) pass();
        else pollCurrentConnection();
    };
    runScript(clickAt(200, yx, yy) + moveTo(400, 630, 470) + screenshotAt(1500, dir.file("menu-first.png")) +
              screenshotAt(2500, dir.file("menu-later.png")) + "2600 quit\n");
    if (HasFatalFailure()) return;
    const bool atMenu = !theApp().inGame && frontScreens().mainMenu;
    const WeatherManager::State weather = WeatherManager::state();
    testkit::RgbImage first = frame("menu-first.png"), later = frame("menu-later.png");
    finish();

    ASSERT_TRUE(atMenu) << "logged out to the main menu";
    EXPECT_EQ(weather.kind, WeatherManager::kNone) << "the weather went with the world";
    EXPECT_EQ(weather.count, 0) << "no drop is left";
    ASSERT_EQ(first.width, later.width);
    ASSERT_EQ(first.height, later.height);
    int differing = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) differing += std::memcmp(first.at(x, y), later.at(x, y), 3) != 0;
    EXPECT_EQ(differing, 0) << "nothing falls over the main menu";
}

// The night (the fourth phase, in phases of four seconds): the rain is over; the lamp from the
// backpack, opened once the night has come, lightens the dark.
TEST_F(DemoVillage, TheNightEndsTheRainAndThePlayersLampLightensIt)
{
    skyTurnMs = 4000;
    start();
    if (HasFatalFailure()) return;
    int packX = 0, packY = 0;
    std::string script = closeTip() + moveTo(600, 630, 470) + screenshotAt(12300, dir.file("night.png")) +
                         openBackpack(12400, packX, packY);
    // The night's light is the fourth the client is sent (morning, afternoon, evening, night):
    // however late the shard's day takes its turns, it sends each phase in its order.
    dues = backpackDues(12400, 13800);
    dues.push_back({12200, 0x4F, 4});
    runScript(script + "14000 quit\n");
    if (HasFatalFailure()) return;
    const WeatherManager::State rained = WeatherManager::state();
    const int nightDarkness = thelightthingie::DarknessLevel();
    auto [lx, ly] = pointInBackpack(packX, packY, f::kPlayerPackLamp);
    dues = {{500, 0x4E, 1}};
    runScript(doubleClickAt(200, lx, ly) + moveTo(400, 630, 470) + screenshotAt(700, dir.file("night-lamp.png")) +
              "800 quit\n");
    if (HasFatalFailure()) return;
    const int lampDarkness = thelightthingie::DarknessLevel();
    const int light = thelightthingie::globalLightLevel, hour = theApp().gameClock().hour;
    const int personal = CObjectManager::player ? CObjectManager::player->personalLight : -1;
    testkit::RgbImage night = frame("night.png"), lamp = frame("night-lamp.png");
    finish();

    EXPECT_EQ(rained.kind, WeatherManager::kNone) << "the night ends the rain";
    EXPECT_EQ(rained.count, 0);
    EXPECT_EQ(nightDarkness, 21);
    EXPECT_EQ(light, 21);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(lampDarkness, 21 - vl::kLampLight) << "the lamp lightens the dark around the player";
    EXPECT_EQ(personal, vl::kLampLight);
    // The lamp's light brightens the frame.
    long before = 0, after = 0;
    for (int y = 100; y < 380; y += 4)
        for (int x = 100; x < 540; x += 4) {
            before += night.at(x, y)[0] + night.at(x, y)[1] + night.at(x, y)[2];
            after += lamp.at(x, y)[0] + lamp.at(x, y)[1] + lamp.at(x, y)[2];
        }
    EXPECT_GT(after, before + before / 4);
}

}  // namespace
