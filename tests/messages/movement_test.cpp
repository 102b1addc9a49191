// The movement messages as the server sends them: acknowledgements, rejections, the player update
// (and one for another object), the ordered step and path, the walk keys; short and damaged
// messages; the direction bytes the server may overfill; DirectionBetween.
#include "../world/walk_fixture.h"

#include "appstate/app_hooks.h"
#include "datagen/font_writer.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "html/html_gump.h"
#include "messages/login_messages.h"
#include "messages/movement.h"
#include "net/message_catalogue.h"
#include "platform/message_box.h"

namespace worldtest {
namespace {

constexpr int X = WalkTest::kStartX, Y = WalkTest::kStartY;

class Movement : public WalkTest {
public:
    void SetUp() override
    {
        WalkTest::SetUp();
        InstallMovementHandlers();
        InstallLoginHandlers();  // 0xBF, the walk keys
    }
    void TearDown() override
    {
        clearPacketHandlerOverrides();
        WalkTest::TearDown();
    }
    // Dispatches a message given as bytes, cut to `length` when it is given.
    static void receive(std::vector<uint8_t> bytes, size_t length = 0)
    {
        PacketView v{bytes.data(), static_cast<uint32_t>(length ? length : bytes.size())};
        dispatchToHandler(v);
    }
    static std::vector<uint8_t> be16(int v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
    static std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(Movement, AnAcknowledgementSetsTheNotorietyAndAcknowledgesTheStep)
{
    Walk::SendStep(3, 0, true);
    receive({0x22, 0x00, 0x05});
    EXPECT_EQ(player().notoriety, 5);
    ASSERT_EQ(walk().queued, 1);
    EXPECT_EQ(walk().queue[0].acknowledged, 1);
    EXPECT_EQ(MapManager::mapX, X + 1);
}

TEST_F(Movement, ARejectionAfterSeveralStepsPutsThePlayerWhereTheServerSays)
{
    for (int i = 0; i < 3; ++i) Walk::SendStep(3, 0, true);
    frames(4);
    // Sequence 1 refused: the player stands at (X + 2, Y + 1, 5); the direction byte carries more
    // than a direction and only its direction is taken.
    receive(cat({{0x21, 0x01}, be16(X + 2), be16(Y + 1), {0x86, 0x05}}));
    EXPECT_EQ(walk().queued, 0);
    EXPECT_EQ(player().locX, X + 2);
    EXPECT_EQ(player().locY, Y + 1);
    EXPECT_EQ(player().locZ, 5);
    EXPECT_EQ(MapManager::mapX, X + 2);
    EXPECT_EQ(MapManager::mapZ, 5);
    EXPECT_EQ(player().Direction(), 6);
    EXPECT_EQ(player().lightByte, 6);
    sent.clear();
    Walk::SendStep(3, 0, true);
    EXPECT_EQ(sent, (std::vector<std::string>{step(2, 0)})) << "from facing west a turn east, numbered from 0 again";
}

TEST_F(Movement, ThePlayerUpdatePlacesThePlayerAndEndsTheResynchronisation)
{
    Walk::SendStep(3, 0, true);
    Walk::OnStepAck(42);  // resynchronises
    ASSERT_TRUE(walk().resyncing);
    ASSERT_TRUE(walk().resyncSent);
    int statusRedraws = 0;
    appHooks().redrawPlayerStatus = [&] { ++statusRedraws; };
    int weatherCleared = 0;
    movementHooks().clearWeather = [&] { ++weatherCleared; };
    // serial 1, body 0x4191 (the low 14 bits: 401), hue 0x8000 + 3001 (normalised), flags 0x40,
    // (X + 4, Y - 2), area 0, direction 3, z -2
    receive(cat({{0x20, 0, 0, 0, 1}, be16(0x4191), {0}, be16(0x8000 + 3001), {0x40}, be16(X + 4), be16(Y - 2),
                 be16(0), {0x03, 0xFE}}));
    EXPECT_EQ(player().locX, X + 4);
    EXPECT_EQ(player().locY, Y - 2);
    EXPECT_EQ(player().locZ, -2);
    EXPECT_EQ(MapManager::mapX, X + 4);
    EXPECT_EQ(player().graphic, 401);
    EXPECT_EQ(player().hue, NormalizeHue(0x8000 + 3001));
    EXPECT_EQ(player().statusFlags, 0x40);
    EXPECT_EQ(player().Direction(), 3);
    EXPECT_EQ(walk().queued, 0);
    EXPECT_FALSE(walk().resyncing);
    EXPECT_FALSE(walk().resyncSent);
    EXPECT_EQ(statusRedraws, 1);
    EXPECT_EQ(weatherCleared, 1);
    appHooks().redrawPlayerStatus = nullptr;
    movementHooks() = MovementHooks{};
}

// A player update for another object changes nothing and opens the "Error" notice in the game, never
// a system box that would block the client; while it is open, repeats (10,000 of them) open no
// second one, and once it is closed the next opens it again.
TEST_F(Movement, APlayerUpdateForAnotherObjectOpensOneErrorNoticeAtATime)
{
    const size_t boxes = platform::recordedMessageBoxes().size();
    const std::vector<uint8_t> other =
        cat({{0x20, 0, 0, 0, 9}, be16(400), {0}, be16(0), {0}, be16(X + 9), be16(Y), be16(0), {0, 0}});
    auto notices = [] {
        std::vector<NoticeGump*> out;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (auto* n = dynamic_cast<NoticeGump*>(g)) out.push_back(n);
        return out;
    };
    // The notice writes in the UTF-16 fonts: an empty one for each.
    const std::vector<uint8_t> font = datagen::encodeUnicodeFont({});
    for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{font.data(), font.size()});
    receive(other);
    EXPECT_EQ(player().locX, X);
    EXPECT_EQ(MapManager::mapX, X);
    EXPECT_EQ(platform::recordedMessageBoxes().size(), boxes) << "a server's mistake never blocks the client";
    std::vector<NoticeGump*> open = notices();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->title(), u"Error");
    EXPECT_EQ(open[0]->message(), u"Z change received for non-player object");
    EXPECT_EQ(open[0]->parent, nullptr) << "no owner";
    EXPECT_EQ(CGumpManager::modalGump(), nullptr) << "the player plays on";
    EXPECT_NE(log().find("Z change received for non-player object 0x00000009"), std::string::npos);
    const size_t logged = log().size();
    for (int i = 0; i < 10000; ++i) receive(other);
    EXPECT_EQ(notices().size(), 1u) << "one notice for all of them";
    EXPECT_EQ(player().locX, X);
    EXPECT_LT(log().size() - logged, 300u) << "one log line for the repeats, not one each";
    // Its OK closes it; the next update for another object opens it again.
    open[0]->HandleButtonPress(PromptGump::kOk);
    EXPECT_TRUE(notices().empty());
    receive(other);
    EXPECT_EQ(notices().size(), 1u);
    delete notices()[0];
    UnicodeFontsUnload();
}

TEST_F(Movement, AnOrderedStepMovesThePlayerWithoutARequest)
{
    receive({0x97, 0x82});  // east, with a bit set that is no direction
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(walk().queued, 1);
    EXPECT_EQ(walk().queue[0].direction, 2);
    EXPECT_EQ(walk().queue[0].acknowledged, 1);
    EXPECT_EQ(MapManager::mapX, X + 1);
    frames(4);
    EXPECT_EQ(player().locX, X + 1);
    EXPECT_EQ(walk().queued, 0);
}

TEST_F(Movement, TheNineteenthPathMessageStartsThePath)
{
    std::vector<uint8_t> path = cat({{0x38}, be16(X + 3), be16(Y + 2), be16(0)});
    for (int i = 0; i < 18; ++i) receive(path);
    EXPECT_FALSE(PathManager::active());
    receive(path);
    EXPECT_TRUE(PathManager::active());
}

TEST_F(Movement, WalkKeysAreStoredAndTakenByTheSteps)
{
    receive(cat({{0xBF}, be16(25), be16(1), {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5}}));
    EXPECT_EQ(std::vector<uint32_t>(player().walkKeys, player().walkKeys + 5), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    Walk::SendStep(3, 0, true);
    EXPECT_EQ(sent, (std::vector<std::string>{step(2, 0, 1)}));
    receive(cat({{0xBF}, be16(9), be16(2), {0x12, 0x34, 0x56, 0x78}}));
    EXPECT_EQ(player().walkKeys[0], 0x12345678u) << "the slot the step emptied";
    receive(cat({{0xBF}, be16(9), be16(7), {1, 1, 1, 1}}));
    EXPECT_EQ(player().walkKeys[0], 0x12345678u) << "another sub-command changes nothing";
}

TEST_F(Movement, ShortMessagesAreLoggedAndChangeNothing)
{
    Walk::SendStep(3, 0, true);
    // Each message ends before its last field.
    receive(cat({{0x21, 0x00}, be16(X + 7), be16(Y), {0, 0}}), 7);
    receive(cat({{0x20, 0, 0, 0, 1}, be16(400), {0}, be16(0), {0}, be16(X + 7), be16(Y), be16(0), {0, 0}}), 18);
    receive({0x22, 0x00, 0x01}, 2);
    receive({0x97, 0x02}, 1);
    receive(cat({{0xBF}, be16(25), be16(1), {0, 0, 0, 1}}), 9);
    EXPECT_EQ(player().locX, X);
    EXPECT_EQ(walk().queued, 1);
    EXPECT_EQ(walk().queue[0].acknowledged, 0);
    EXPECT_EQ(player().walkKeys[0], 0u);
    std::string text = log();
    for (const char* h : {"HandleStepRejected", "HandlePlayerUpdate", "HandleStepAccepted", "HandleMovePlayer",
                          "HandleGeneral"})
        EXPECT_NE(text.find(std::string(h) + ": message"), std::string::npos) << h;
}

TEST(DirectionBetween, AnglesOfAFullTurnIn256Steps)
{
    struct Case {
        int x1, y1, x2, y2, angle;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 64}, {0, 0, 0, 1, 128}, {0, 0, -1, 0, 192}, {0, 0, 0, -1, 0}, {0, 0, -1, -1, 224},
        {0, 0, 0, 0, 64}, {0, 0, 1, 1, 96},  {0, 0, 1, -1, 32},  {5, 5, 5, 9, 128}, {0, 0, -1, 1, 160},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionBetween(c.x1, c.y1, c.x2, c.y2), c.angle) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
}

}  // namespace
}  // namespace worldtest
