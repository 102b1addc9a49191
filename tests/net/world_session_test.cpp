// The serving shard's demo world on its own: which steps the island's ground takes and at what
// height, and what the world answers to steps, speech, uses and clicks, well-formed and cut short.
#include "datagen/demo_creation.h"
#include "datagen/demo_mobiles.h"
#include "datagen/demo_world.h"
#include "frontend/start_city.h"
#include "shard/demo_terrain.h"
#include "shard/book_messages.h"
#include "shard/login_road.h"
#include "shard/shop_messages.h"
#include "shard/world_fill.h"
#include "shard/world_session.h"
#include "shard/speech_messages.h"
#include "shard/login_messages.h"
#include "datagen/demo_village_art.h"
#include "datagen/language_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace w = datagen::demoworld;
namespace f = shard::demofill;
using shard::Bytes;

constexpr int C = w::kCentreX, R = w::kCentreY;
constexpr int kNorth = 0, kEast = 2, kSouthEast = 3, kSouth = 4;

struct StepCase {
    const char* what;
    int x, y, z, direction;
    bool goes;
    int newZ;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class IslandSteps : public testing::TestWithParam<StepCase> {};

TEST_P(IslandSteps, TheGroundTakesAStepOrStopsIt)
{
    const StepCase& c = GetParam();
    int z = -1000;
    EXPECT_EQ(shard::DemoTerrain::furnishedIsland().canStep(c.x, c.y, c.z, c.direction, z), c.goes);
    if (c.goes) {
        EXPECT_EQ(z, c.newZ);
    }
}

// The sand at the island's rim: the last tile before the water east of the centre.
const int kRimX = C + 15, kRimZ = datagen::demoMapCell(C + 15, R).z;

INSTANTIATE_TEST_SUITE_P(
    Demo, IslandSteps,
    testing::Values(StepCase{"on the village's flat grass", C, R, 0, kEast, true, 0},
                    StepCase{"into the free-standing wall", w::kWallX - 1, w::kWallY + 1, 0, kEast, false, 0},
                    StepCase{"past the wall's end, squeezing by its corner", w::kWallX - 1, w::kWallY + 2, 0,
                             kSouthEast, false, 0},
                    StepCase{"diagonally where nothing is in the way", C, R, 0, kSouthEast, true, 0},
                    StepCase{"into the water", kRimX, R, kRimZ, kEast, false, 0},
                    StepCase{"along the rim of sand", kRimX - 1, R, datagen::demoMapCell(kRimX - 1, R).z, kEast, true,
                             kRimZ},
                    StepCase{"onto the chest", f::kChestX - 1, f::kChestY, 0, kEast, false, 0},
                    StepCase{"onto the first stair", w::kStairsX, w::kStairsY + 1, 0, kNorth, true, w::kStairRise},
                    StepCase{"up to the second stair", w::kStairsX, w::kStairsY, w::kStairRise, kNorth, true,
                             2 * w::kStairRise},
                    StepCase{"up the platform's side from the ground", w::kStairsX - 1, w::kPlatformY + 1, 0, kNorth,
                             false, 0},
                    StepCase{"through the cottage's north wall", w::kCottageX, w::kCottageY - 3, 0, kSouth, false, 0},
                    StepCase{"in at the cottage's door", w::kCottageX, w::kCottageY + 4, 0, kNorth, true, 0},
                    StepCase{"onto the cottage's floor", w::kCottageX, w::kCottageY + 3, 0, kNorth, true, 0},
                    StepCase{"off the island's edge", w::kOriginX, w::kOriginY, -3, kNorth, false, 0}),
    [](const testing::TestParamInfo<StepCase>& i) { return "Case" + std::to_string(i.index); });

Bytes step(uint8_t direction, uint8_t sequence, uint32_t key)
{
    return {0x02, direction, sequence, static_cast<uint8_t>(key >> 24), static_cast<uint8_t>(key >> 16),
            static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
}

Bytes withLength(Bytes m)
{
    m[1] = static_cast<uint8_t>(m.size() >> 8);
    m[2] = static_cast<uint8_t>(m.size());
    return m;
}

// 0x03: type, hue, font, the text and its zero.
Bytes said(uint8_t type, const std::string& text)
{
    Bytes m{0x03, 0, 0, type, 0x00, 0x34, 0x00, 0x03};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    return withLength(m);
}

// 0xAD: type, hue, font, "ENU", the big-endian UTF-16 text and its zero unit.
Bytes saidUnicode(uint8_t type, const std::u16string& text)
{
    Bytes m{0xAD, 0, 0, type, 0x00, 0x34, 0x00, 0x03, 'E', 'N', 'U', 0};
    for (char16_t u : text) {
        m.push_back(static_cast<uint8_t>(u >> 8));
        m.push_back(static_cast<uint8_t>(u));
    }
    m.insert(m.end(), {0, 0});
    return withLength(m);
}

Bytes serialMessage(uint8_t id, uint32_t serial)
{
    return {id, static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16), static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial)};
}

uint32_t be32(const Bytes& m, size_t at)
{
    return static_cast<uint32_t>(m[at]) << 24 | static_cast<uint32_t>(m[at + 1]) << 16 |
           static_cast<uint32_t>(m[at + 2]) << 8 | m[at + 3];
}

// The speaker and the 8-bit text of a 0x1C.
std::pair<uint32_t, std::string> speechOf(const Bytes& m)
{
    EXPECT_EQ(m.at(0), 0x1C);
    return {be32(m, 3), std::string(reinterpret_cast<const char*>(&m.at(44)))};
}

class DemoWorldSession : public testing::Test {
public:
    shard::DemoPlayerPlan plan;
    std::unique_ptr<shard::WorldSession> world;

    void SetUp() override { at(C, R, 0, kEast); }
    void at(int x, int y, int z, int facing)
    {
        plan.x = x;
        plan.y = y;
        plan.z = z;
        plan.facing = facing;
        plan.walkKeys = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005};
        world = shard::demoWorldSession(plan);
        dressing.clear();
        placed.clear();
        for (Bytes& m : world->takeSent()) (m[0] == 0x2E ? dressing : placed).push_back(std::move(m));
    }
    // What the session sent before any client message: the player's clothes, and the things it puts
    // into the world (the notice board, the vendor).
    std::vector<Bytes> dressing;
    std::vector<Bytes> placed;
    std::vector<Bytes> answer(const Bytes& m) { return world->onClientMessage(m); }
    const shard::WorldPlayer& player() const { return world->world().player; }
};

TEST_F(DemoWorldSession, AcknowledgesStepsOnOpenGroundWithANewWalkKeyEach)
{
    std::vector<Bytes> a = answer(step(kEast, 0, 0x1001));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (Bytes{0x22, 0, 1}));
    EXPECT_EQ(a[1][0], 0xBF);
    EXPECT_EQ((std::array<int, 3>{player().x, player().y, player().z}), (std::array<int, 3>{C + 1, R, 0}));
    // A turn, then a step the way it faces; and for as long as the client walks, with no end.
    EXPECT_EQ(answer(step(kSouth, 1, 0x1002))[0], (Bytes{0x22, 1, 1}));
    EXPECT_EQ(player().facing, kSouth);
    EXPECT_EQ(answer(step(kSouth, 2, 0x1003))[0], (Bytes{0x22, 2, 1}));
    EXPECT_EQ(player().y, R + 1);
    uint32_t key = be32(a[1], 5);
    for (int i = 3; i < 40; ++i, ++key) {
        std::vector<Bytes> turn = answer(step(static_cast<uint8_t>(i % 2 ? kNorth : kSouth), static_cast<uint8_t>(i), key));
        ASSERT_EQ(turn.at(0)[0], 0x22) << "request " << i;
    }
}

TEST_F(DemoWorldSession, RefusesAStepIntoTheWallOrTheWaterWithTheServersPlace)
{
    at(w::kWallX - 1, w::kWallY + 1, 0, kEast);
    std::vector<Bytes> a = answer(step(kEast, 0, 0x1001));
    ASSERT_EQ(a.size(), 2u);
    const int x = w::kWallX - 1, y = w::kWallY + 1;
    EXPECT_EQ(a[0], (Bytes{0x21, 0, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8),
                           static_cast<uint8_t>(y), kEast, 0}));
    EXPECT_EQ(a[1][0], 0xBF) << "the spent key is replaced";
    EXPECT_EQ(player().x, x);
    // The numbering starts again after a refusal, and a good step goes.
    EXPECT_EQ(answer(step(kNorth, 0, 0x1002))[0], (Bytes{0x22, 0, 1}));

    at(kRimX, R, kRimZ, kEast);
    EXPECT_EQ(answer(step(kEast, 0, 0x1001))[0][0], 0x21);
    EXPECT_EQ(player().x, kRimX);
}

TEST_F(DemoWorldSession, SaysThePlayersSpeechBackAndTheVillagersInRangeAnswer)
{
    // The guard stands two tiles away, the dog three: both hear, and the merchant in the hall; the
    // guard bows to the greeting and the merchant waves. The dog, which knows no word of it, keeps
    // its puzzlement to itself while others answer.
    std::vector<Bytes> a = answer(said(0, "Hail, friends"));
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(speechOf(a[0]), std::make_pair(plan.serial, std::string("Hail, friends")));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[0][14])), "Wanderer") << "the speaker's name";
    EXPECT_EQ(a[0][9], 0) << "its type";
    EXPECT_EQ(speechOf(a[1]), std::make_pair(f::kGuard, std::string("Well met, Wanderer!")));
    EXPECT_EQ(a[2][0], 0x6E) << "the guard bows";
    EXPECT_EQ(speechOf(a[3]), std::make_pair(shard::demovendor::kVendor, std::string("Good day to you, Wanderer!")));
    EXPECT_EQ(a[4][0], 0x6E) << "the merchant waves";

    // In UTF-16 the answers are UTF-16 too (the guard's question after its answer, which a prompt
    // follows, is its own); an emote gets none.
    a = answer(saidUnicode(0, u"What is your name?"));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0][0], 0xAE);
    EXPECT_EQ(be32(a[1], 3), f::kGuard);
    EXPECT_EQ(a[1][0], 0xAE);
    const std::string reply = "I am the guard of this village.";
    ASSERT_GE(a[1].size(), 48 + 2 * reply.size());
    for (size_t i = 0; i < reply.size(); ++i) EXPECT_EQ(a[1][48 + 2 * i + 1], reply[i]);
    EXPECT_EQ(a[3][0], 0xC2);
    // Words nobody knows puzzle every listener, in UTF-16 as well.
    a = answer(saidUnicode(0, u"Lovely weather"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(be32(a[1], 3), f::kGuard);
    EXPECT_EQ(be32(a[2], 3), f::kDog);
    EXPECT_EQ(a[2][9], 2) << "the dog emotes";
    EXPECT_EQ(answer(saidUnicode(2, u"*waves*")).size(), 1u);

    // Far from both, only the echo comes back; a yell carries farther.
    at(C + 14, R + 5, 0, kEast);
    EXPECT_EQ(answer(said(0, "hello")).size(), 1u);
    a = answer(said(9, "HELLO!"));
    ASSERT_EQ(a.size(), 5u) << "the guard's answer and bow, the merchant's answer and wave";
    EXPECT_EQ(speechOf(a[1]).first, f::kGuard);
    EXPECT_EQ(speechOf(a[3]).first, shard::demovendor::kVendor);
}

TEST_F(DemoWorldSession, AnswersUsesAndClicksOnItsThings)
{
    // Within reach of the chest (two tiles west of it).
    at(f::kChestX - 2, f::kChestY, 0, kEast);
    std::vector<Bytes> a = answer(serialMessage(0x06, f::kChest));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (Bytes{0x24, 0x40, 0x00, 0x02, 0x03, 0x00, 0x49}));
    EXPECT_EQ(a[1][0], 0x3C);
    EXPECT_EQ((a[1][3] << 8) | a[1][4], 2) << "the coins and the lamp inside";

    // The player's own use opens its paperdoll (in peace); the backpack opens from there.
    a = answer(serialMessage(0x06, plan.serial | 0x80000000u));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), 66u);
    EXPECT_EQ(a[0][0], 0x88);
    EXPECT_EQ(be32(a[0], 1), plan.serial);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[0][5])), plan.name);
    EXPECT_EQ(a[0][65], 0);
    a = answer(serialMessage(0x06, f::kPlayerPack));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (Bytes{0x24, 0x40, 0x00, 0x04, 0x01, 0x00, 0x3C}));
    EXPECT_EQ((a[1][3] << 8) | a[1][4], 6)
        << "the coins, the lamp, the map, the blank book, the spellbook and the house deed inside";

    a = answer(serialMessage(0x06, f::kGroundLamp));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(speechOf(a[0]), std::make_pair(shard::kNobody, std::string("The lamp burns with a steady flame.")))
        << "a system line, not a label of the lamp";
    a = answer(serialMessage(0x06, f::kGroundCoins));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(speechOf(a[0]).first, shard::kNobody) << "the coins counted in a system line";

    // A house's door answers in a numbered text (0xC1), a system line.
    a = answer(serialMessage(0x06, f::kCottage));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0][0], 0xC1);
    EXPECT_EQ(be32(a[0], 3), shard::kNobody);
    EXPECT_EQ(a[0][9], 6);
    EXPECT_EQ(be32(a[0], 14), datagen::demonumbered::kDoorLocked);

    a = answer(serialMessage(0x09, f::kGuard));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(speechOf(a[0]), std::make_pair(f::kGuard, std::string("Guard")));
    EXPECT_EQ(a[0][9], 6) << "a label";

    EXPECT_TRUE(answer(serialMessage(0x06, 0x40001234)).empty()) << "nothing of the world";
    EXPECT_EQ(answer({0x73, 0x07}), (std::vector<Bytes>{{0x73, 0x07}})) << "the keep-alive in kind";
    EXPECT_TRUE(answer({0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}).empty()) << "an id without an answer";
}

TEST_F(DemoWorldSession, AMessageCutShortGetsNoAnswer)
{
    const Bytes full = said(0, "hello");
    const Bytes fullUnicode = saidUnicode(0, u"hello");
    struct Cut {
        const char* what;
        Bytes message;
    };
    const Cut cuts[] = {
        {"0x03 without its font", withLength(Bytes(full.begin(), full.begin() + 6))},
        {"0x03 without text", withLength(Bytes(full.begin(), full.begin() + 8))},
        {"0xAD without its language", withLength(Bytes(fullUnicode.begin(), fullUnicode.begin() + 10))},
        {"0xAD without text", withLength(Bytes(fullUnicode.begin(), fullUnicode.begin() + 12))},
        {"0xAD with half a code unit", withLength(Bytes(fullUnicode.begin(), fullUnicode.begin() + 13))},
        {"0x06 without its serial", {0x06, 0x40, 0x00}},
        {"0x09 without its serial", {0x09}},
        {"0x02 cut short", {0x02, kEast, 0}},
    };
    for (const Cut& c : cuts) EXPECT_TRUE(answer(c.message).empty()) << c.what;
    EXPECT_EQ((std::array<int, 2>{player().x, player().y}), (std::array<int, 2>{C, R}));
    // A text without its zero runs to the message's end.
    Bytes open = full;
    open.pop_back();
    std::vector<Bytes> a = answer(withLength(open));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(speechOf(a[0]).second, "hello");
    // A text far longer than the client's messages hold is said back cut short.
    a = answer(said(0, std::string(3000, 'a')));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(speechOf(a[0]).second, std::string(480, 'a'));
}

TEST_F(DemoWorldSession, LiftsSplitsDropsAndTradesItsThings)
{
    auto lift = [](uint32_t serial, uint16_t amount) {
        return Bytes{0x07, static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                     static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial), static_cast<uint8_t>(amount >> 8),
                     static_cast<uint8_t>(amount)};
    };
    auto drop = [](uint32_t serial, uint16_t x, uint16_t y, uint32_t into) {
        Bytes m{0x08};
        for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(serial >> (8 * i)));
        m.insert(m.end(), {static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8),
                           static_cast<uint8_t>(y), 0});
        for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(into >> (8 * i)));
        return m;
    };
    // Ten of the backpack's 25 coins: the 15 left stay behind under a new serial.
    std::vector<Bytes> a = answer(lift(f::kPlayerPackCoins, 10));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], 0x25);
    const uint32_t rest = be32(a[0], 1);
    EXPECT_NE(rest, f::kPlayerPackCoins);
    EXPECT_EQ((a[0][8] << 8) | a[0][9], 15);
    EXPECT_EQ(answer(lift(f::kChestLamp, 0)), (std::vector<Bytes>{{0x27, 0x00}})) << "one thing held at a time";

    // Dropped onto the pile of its kind: one pile of 25 again.
    a = answer(drop(f::kPlayerPackCoins, 0, 0, rest));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (Bytes{0x1D, 0x40, 0x00, 0x04, 0x02}));
    EXPECT_EQ(be32(a[1], 1), rest);
    EXPECT_EQ((a[1][8] << 8) | a[1][9], 25);
    EXPECT_TRUE(answer(drop(f::kChestLamp, 5, 5, f::kChest)).empty()) << "a drop of what is not held";

    // The chest's lamp into the backpack, at any place.
    answer(lift(f::kChestLamp, 0));
    a = answer(drop(f::kChestLamp, 0xFFFF, 0xFFFF, f::kPlayerPack));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], 0x25);
    EXPECT_EQ(be32(a[0], 14), f::kPlayerPack);

    // The lamp dropped on the guard: the trade opens with it in the player's offer.
    answer(lift(f::kChestLamp, 0));
    a = answer(drop(f::kChestLamp, 0, 0, f::kGuard));
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[2][0], 0x6F);
    EXPECT_EQ(a[2][3], 0) << "open";
    EXPECT_EQ(be32(a[2], 4), f::kGuard);
    const uint32_t own = be32(a[2], 8), theirs = be32(a[2], 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[2][17])), "Guard");
    EXPECT_EQ(be32(a[3], 1), f::kChestLamp);
    EXPECT_EQ(be32(a[3], 14), own);
    EXPECT_EQ(be32(a[4], 14), theirs);
    // The player ticks: the guard ticks too and the trade is done; the guard's lamp goes into the
    // backpack and the player's lamp away.
    Bytes accept{0x6F, 0x00, 0x11, 2};
    for (uint32_t v : {own, 1u, 0u})
        for (int i = 3; i >= 0; --i) accept.push_back(static_cast<uint8_t>(v >> (8 * i)));
    accept.push_back(0);
    a = answer(accept);
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a[0][3], 2);
    EXPECT_EQ(be32(a[0], 8), 1u);
    EXPECT_EQ(be32(a[0], 12), 1u) << "the guard's tick";
    EXPECT_EQ(a[1][3], 1) << "closed";
    EXPECT_EQ(world->world().find(f::kChestLamp), nullptr) << "the player's lamp went to the guard";
    EXPECT_EQ(world->world().trade.partner, 0u);
    int lamps = 0;
    for (const shard::WorldThing* t : world->world().contentsOf(f::kPlayerPack)) lamps += t->graphic == w::kLamp;
    EXPECT_EQ(lamps, 2) << "the backpack's own lamp and the guard's";
}

// The player enters dressed: the backpack first, then each garment and the sword on its layer.
// A worn thing lifted goes on again by an equip request on its free layer; a taken layer, another
// mobile or nothing held puts it back or refuses. A status request gets the player's full status,
// its gold counted in the backpack, and a villager's hits alone.
// Every start city stands on open ground a walker can leave, at its land's height, each its own.
TEST(StartCities, EachStandsOnOpenGroundOfItsOwn)
{
    const auto cities = shard::demoStartCityEntries();
    ASSERT_FALSE(cities.empty());
    std::set<std::pair<int, int>> seen;
    for (const shard::StartCityEntry& c : cities) {
        const shard::IslandSpot spot = shard::startCitySpot(c.value);
        EXPECT_TRUE(seen.insert({spot.x, spot.y}).second) << c.city << " shares its place";
        EXPECT_EQ(spot.z, datagen::demoMapCell(spot.x, spot.y).z) << c.city;
        int ways = 0;
        for (int direction = 0; direction < 8; direction += 2) {
            int z = 0;
            ways += shard::DemoTerrain::furnishedIsland().canStep(spot.x, spot.y, spot.z, direction, z);
        }
        EXPECT_EQ(ways, 4) << c.city << " at " << spot.x << "," << spot.y << " is not open ground";
    }
}

// Each city's spot lies in the direction of its pin on the client's start map from the map's
// island (north up), and clear of the village: no house's
// footprint (with the tile round it) and no thing of the world within a tile.
TEST(StartCities, EachStandsWhereItsPinPointsClearOfTheVillage)
{
    constexpr double kPi = 3.14159265358979;
    constexpr int kMapX = 57, kMapY = 49, kPinHalf = 4;  // where the client draws the map; the pin's middle
    const int islandX = kMapX + datagen::kStartMapIslandX, islandY = kMapY + datagen::kStartMapIslandY;
    std::unique_ptr<shard::WorldSession> world = shard::demoWorldSession(shard::DemoPlayerPlan{});
    for (const shard::StartCityEntry& c : shard::demoStartCityEntries()) {
        SCOPED_TRACE(c.city);
        ASSERT_LT(c.value, kStartCities);
        const StartCityPlace& pin = kStartCityTable[c.value];
        const double mx = pin.markX + kPinHalf - islandX, my = pin.markY + kPinHalf - islandY;
        const shard::IslandSpot spot = shard::startCitySpot(c.value);
        const double sx = spot.x - w::kCentreX, sy = spot.y - w::kCentreY;
        double off = std::atan2(sy, sx) - std::atan2(my, mx);
        while (off > kPi) off -= 2 * kPi;
        while (off < -kPi) off += 2 * kPi;
        EXPECT_LT(std::abs(off) * 180 / kPi, 10.0) << "the spot " << sx << "," << sy << " and the pin " << mx << "," << my;
        for (const auto& [serial, t] : world->world().things) {
            if (t.container || (t.x == 0 && t.y == 0)) continue;
            if (t.graphic >= 0x4000) {
                // A house: its multi's pieces, and the tile round them.
                for (const datagen::MultiEntry& e : datagen::demoMulti(t.graphic - 0x4000))
                    EXPECT_FALSE(std::abs(t.x + e.x - spot.x) <= 1 && std::abs(t.y + e.y - spot.y) <= 1)
                        << "at " << t.name;
                continue;
            }
            EXPECT_GT(shard::tilesApart(t.x, t.y, spot.x, spot.y), 1) << "by " << t.name;
        }
        EXPECT_GT(shard::tilesApart(w::kFireX, w::kFireY, spot.x, spot.y), 1) << "by the fire";
        for (int k = 0; k < w::kStairPieces; ++k)
            EXPECT_GT(shard::tilesApart(w::kStairsX, w::kStairsY - k, spot.x, spot.y), 1) << "by the stair";
        for (int y = w::kPlatformY - 1; y <= w::kPlatformY; ++y)
            for (int x = w::kStairsX - 1; x <= w::kStairsX + 1; ++x)
                EXPECT_GT(shard::tilesApart(x, y, spot.x, spot.y), 1) << "by the stair's platform";
    }
}

// A create request (0x00) as the client lays it out: a woman with a Mohawk, her hues, statistics
// and skills, starting in the sixth city.
Bytes createRequest()
{
    Bytes m(104, 0);
    const std::string name = "Ilse";
    std::copy(name.begin(), name.end(), m.begin() + 10);
    auto put16 = [&m](size_t at, uint16_t v) {
        m[at] = static_cast<uint8_t>(v >> 8);
        m[at + 1] = static_cast<uint8_t>(v);
    };
    m[70] = 1;
    m[71] = 44;
    m[72] = 11;
    m[73] = 10;
    const uint8_t skills[6] = {12, 50, 23, 30, 16, 20};
    std::copy(std::begin(skills), std::end(skills), m.begin() + 74);
    put16(80, 0x03EA);   // skin
    put16(82, 8260);     // Mohawk
    put16(84, 0x044E);   // hair hue
    put16(86, 8256);     // a goatee, which a woman does not wear
    put16(88, 0x0455);
    m[91] = 5;
    put16(100, 0x0203);  // shirt
    put16(102, 0x0301);  // pants
    return m;
}

TEST(CreateRequest, IsReadFieldByFieldAndACutOneIsRefused)
{
    shard::MadeCharacter c;
    ASSERT_TRUE(shard::readCreateRequest(createRequest(), c));
    EXPECT_EQ(c.name, "Ilse");
    EXPECT_EQ(c.sex, 1);
    EXPECT_EQ(c.body(), 401);
    EXPECT_EQ((std::array<int, 3>{c.strength, c.dexterity, c.intelligence}), (std::array<int, 3>{44, 11, 10}));
    EXPECT_EQ((std::array<int, 6>{c.skill[0], c.skillValue[0], c.skill[1], c.skillValue[1], c.skill[2], c.skillValue[2]}),
              (std::array<int, 6>{12, 50, 23, 30, 16, 20}));
    EXPECT_EQ(c.skinHue, 0x03EA);
    EXPECT_EQ(c.hairItem, 8260);
    EXPECT_EQ(c.hairHue, 0x044E);
    EXPECT_EQ(c.facialHairItem, 8256);
    EXPECT_EQ(c.startCity, 5);
    EXPECT_EQ(c.shirtHue, 0x0203);
    EXPECT_EQ(c.pantsHue, 0x0301);
    Bytes cut = createRequest();
    cut.resize(103);
    EXPECT_FALSE(shard::readCreateRequest(cut, c));
    Bytes nameless = createRequest();
    std::fill(nameless.begin() + 10, nameless.begin() + 40, 0);
    EXPECT_FALSE(shard::readCreateRequest(nameless, c));
}

TEST_F(DemoWorldSession, AMadeCharacterEntersAsItWasMade)
{
    shard::MadeCharacter c;
    ASSERT_TRUE(shard::readCreateRequest(createRequest(), c));
    const shard::IslandSpot spot = shard::startCitySpot(c.startCity);
    c.x = spot.x;
    c.y = spot.y;
    c.z = spot.z;
    plan.made = c;
    plan.name = c.name;
    at(spot.x, spot.y, spot.z, kNorth);
    // The player update first: the woman's body in her skin's hue, where her city stands.
    ASSERT_FALSE(placed.empty());
    const Bytes& update = placed[0];
    ASSERT_EQ(update[0], 0x20);
    EXPECT_EQ(be32(update, 1), plan.serial);
    EXPECT_EQ(update[5] << 8 | update[6], 401);
    EXPECT_EQ(update[8] << 8 | update[9], 0x03EA);
    EXPECT_EQ(update[11] << 8 | update[12], spot.x);
    EXPECT_EQ(update[13] << 8 | update[14], spot.y);
    // Dressed in what was chosen: the Mohawk and the clothes in their hues, and no goatee.
    auto wornOn = [&](int layer) -> const Bytes* {
        for (const Bytes& m : dressing)
            if (m[8] == layer) return &m;
        return nullptr;
    };
    namespace dm = datagen::demomobiles;
    ASSERT_NE(wornOn(dm::kHairLayer), nullptr);
    EXPECT_EQ((*wornOn(dm::kHairLayer))[5] << 8 | (*wornOn(dm::kHairLayer))[6], 8260);
    EXPECT_EQ((*wornOn(dm::kHairLayer))[13] << 8 | (*wornOn(dm::kHairLayer))[14], 0x044E);
    ASSERT_NE(wornOn(dm::kTunicLayer), nullptr);
    EXPECT_EQ((*wornOn(dm::kTunicLayer))[13] << 8 | (*wornOn(dm::kTunicLayer))[14], 0x0203);
    ASSERT_NE(wornOn(dm::kTrousersLayer), nullptr);
    EXPECT_EQ((*wornOn(dm::kTrousersLayer))[13] << 8 | (*wornOn(dm::kTrousersLayer))[14], 0x0301);
    EXPECT_EQ(wornOn(dm::kFacialHairLayer), nullptr);
    // Her statistics and skills, as the status and skills answers give them.
    EXPECT_EQ(player().strength, 44);
    EXPECT_EQ(player().dexterity, 11);
    EXPECT_EQ(player().intelligence, 10);
    EXPECT_EQ(player().sex, 1);
    const auto& skills = world->world().skills;
    EXPECT_EQ(skills.at(12).value, 500);
    EXPECT_EQ(skills.at(23).value, 300);
    EXPECT_EQ(skills.at(16).value, 200);
    for (const auto& [number, skill] : skills) {
        if (number != 12 && number != 23 && number != 16) {
            EXPECT_EQ(skill.value, 0) << "skill " << number << " was not chosen";
        }
    }
}

TEST_F(DemoWorldSession, DressesThePlayerAnswersEquipRequestsAndStatusRequests)
{
    ASSERT_EQ(dressing.size(), 6u);
    // From the village's centre the player sees every thing on the ground: each sent once.
    std::set<uint32_t> seen, onTheGround;
    for (const Bytes& m : placed)
        if (m[0] == 0x1A || m[0] == 0x78) EXPECT_TRUE(seen.insert(be32(m, 3) & 0x7FFFFFFF).second) << std::hex << be32(m, 3);
    for (const auto& [serial, t] : world->world().things)
        if (!t.container) onTheGround.insert(serial);
    EXPECT_EQ(seen, onTheGround);
    EXPECT_TRUE(seen.count(shard::demoboard::kBoard) && seen.count(shard::demovendor::kVendor) && seen.count(f::kGuard));
    for (const Bytes& m : dressing) {
        EXPECT_EQ(m[0], 0x2E);
        EXPECT_EQ(be32(m, 9), plan.serial);
    }
    EXPECT_EQ(be32(dressing[0], 1), f::kPlayerPack);
    EXPECT_EQ(dressing[0][8], 21);

    auto lift = [](uint32_t serial) {
        Bytes m{0x07};
        for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(serial >> (8 * i)));
        m.insert(m.end(), {0, 0});
        return m;
    };
    auto equip = [](uint32_t serial, uint8_t layer, uint32_t mobile) {
        Bytes m{0x13};
        for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(serial >> (8 * i)));
        m.push_back(layer);
        for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(mobile >> (8 * i)));
        return m;
    };
    EXPECT_EQ(answer(equip(f::kPlayerSword, 1, plan.serial)), (std::vector<Bytes>{{0x27, 0x00}})) << "nothing held";
    EXPECT_TRUE(answer(lift(f::kPlayerSword)).empty());
    // Onto the tunic's layer (taken): back on the sword's own layer.
    std::vector<Bytes> a = answer(equip(f::kPlayerSword, 5, plan.serial));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], 0x2E);
    EXPECT_EQ(a[0][8], 1) << "put back where it was worn";
    answer(lift(f::kPlayerSword));
    a = answer(equip(f::kPlayerSword, 1, f::kGuard));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(be32(a[0], 9), plan.serial) << "not onto the guard";
    // Off into the backpack, then on again from there.
    answer(lift(f::kPlayerSword));
    Bytes intoPack{0x08};
    for (uint32_t v : {f::kPlayerSword}) for (int i = 3; i >= 0; --i) intoPack.push_back(static_cast<uint8_t>(v >> (8 * i)));
    intoPack.insert(intoPack.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0});
    for (int i = 3; i >= 0; --i) intoPack.push_back(static_cast<uint8_t>(f::kPlayerPack >> (8 * i)));
    a = answer(intoPack);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], 0x25) << "in the backpack, worn no more";
    answer(lift(f::kPlayerSword));
    a = answer(equip(f::kPlayerSword, 1, plan.serial));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], (Bytes{0x2E, 0x40, 0x00, 0x04, 0x08, 0x13, 0xB9, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00}));
    EXPECT_EQ(answer(equip(f::kPlayerSword, 1, plan.serial)).size(), 1u) << "a refusal: nothing is held";

    auto statusRequest = [](uint8_t type, uint32_t serial) {
        Bytes m{0x34, 0xED, 0xED, 0xED, 0xED, type};
        for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(serial >> (8 * i)));
        return m;
    };
    a = answer(statusRequest(4, plan.serial));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), 66u) << "the full status";
    EXPECT_EQ(a[0][0], 0x11);
    EXPECT_EQ(be32(a[0], 3), plan.serial);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[0][7])), plan.name);
    EXPECT_EQ(a[0][42], 1) << "extended";
    EXPECT_EQ((a[0][44] << 8) | a[0][45], player().strength);
    EXPECT_EQ(be32(a[0], 58), f::kPlayerPackCoinsAmount) << "the gold in the backpack";
    // Once asked, the player's status follows the gold: the coins lifted out of the backpack and
    // put down on the ground.
    a = answer(lift(f::kPlayerPackCoins));
    Bytes down{0x08};
    for (int i = 3; i >= 0; --i) down.push_back(static_cast<uint8_t>(f::kPlayerPackCoins >> (8 * i)));
    down.insert(down.end(), {static_cast<uint8_t>(plan.x >> 8), static_cast<uint8_t>(plan.x),
                             static_cast<uint8_t>(plan.y >> 8), static_cast<uint8_t>(plan.y), 0, 0xFF, 0xFF, 0xFF, 0xFF});
    for (Bytes& m : answer(down)) a.push_back(m);
    std::vector<Bytes> statuses;
    for (const Bytes& m : a)
        if (m[0] == 0x11) statuses.push_back(m);
    ASSERT_EQ(statuses.size(), 1u) << "the gold changed";
    EXPECT_EQ(be32(statuses[0], 58), 0u);
    EXPECT_EQ(answer(statusRequest(4, f::kGuard)).size(), 1u) << "another mobile's status changes nothing of it";
    a = answer(statusRequest(4, f::kGuard));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].size(), 43u) << "the hits alone";
    a = answer(statusRequest(5, plan.serial));
    ASSERT_EQ(a.size(), 1u) << "type 5 asks for the skills";
    EXPECT_EQ(a[0][0], 0x3A) << "the whole skills list";
    EXPECT_TRUE(answer(statusRequest(4, 0x40001234)).empty()) << "no mobile";
    EXPECT_TRUE(answer({0x34, 0, 0}).empty()) << "too short";
}

// 0x12: the length, the type and the text with its zero.
Bytes command(uint8_t type, const std::string& text)
{
    Bytes m{0x12, 0, 0, type};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    return withLength(m);
}

// The serving road's world tells the serving shard's log the first request of each kind it leaves
// unanswered in a session (a second of the kind, worded otherwise, only goes into the transcript);
// a new session tells its first ones again.
TEST(ServingRoadWorld, TellsEachKindOfUnansweredRequestOncePerSession)
{
    std::vector<std::string> told;
    shard::LoginRoadPlan plan;
    plan.tell = [&told](const std::string& line) { told.push_back(line); };
    const shard::Scenario road = shard::gameServerScenario(plan);
    ASSERT_FALSE(road.steps.empty());
    ASSERT_EQ(road.steps.back().kind, shard::Step::Play);
    const Bytes requests[] = {{0x2C, 1}, {0x2C, 2}, command(0x99, "x"), command(0x99, "y"), {0xB1, 0, 3}, {0xB1, 0, 3}};
    auto start = [&road] {
        std::unique_ptr<shard::WorldSession> session = road.steps.back().world({});
        if (session) {
            session->takeSent();  // what the player sees first
            session->takeNotes();
        }
        return session;
    };
    std::unique_ptr<shard::WorldSession> session = start();
    ASSERT_NE(session, nullptr);
    for (const Bytes& m : requests) EXPECT_TRUE(session->onClientMessage(m).empty());
    const std::string prefix = "game server: left unanswered (said once for its kind): ";
    const std::vector<std::string> once = {
        prefix + "death: a death choice (1) while the player lives; no answer",
        prefix + "commands: type 0x99 \"x\" has no answer",
        prefix + "gumps: a reply to a generic gump the demo world never opened; no answer",
    };
    EXPECT_EQ(told, once);
    EXPECT_EQ(session->takeNotes().size(), std::size(requests)) << "the transcript notes each";
    told.clear();
    session = start();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->onClientMessage(requests[1]).empty());
    EXPECT_EQ(told, std::vector<std::string>{prefix + "death: a death choice (2) while the player lives; no answer"});
}

// The serving road keeps the world a character leaves: its next play request enters the world
// (0x1B) where the player left it, facing the way it faced, and its world is the one it left, told
// in the shard's log; once the character is deleted (0x83) its world goes, a play request for it
// (or for a name the account never had) is refused as gone (0x53 code 1) with the list staying, and
// a new character of its name enters afresh at its start city.
TEST(ServingRoadWorld, AKeptWorldIsEnteredWhereItWasLeftUntilItsCharacterIsDeleted)
{
    std::vector<std::string> told;
    shard::LoginRoadPlan plan;
    plan.tell = [&told](const std::string& line) { told.push_back(line); };
    const shard::Scenario road = shard::gameServerScenario(plan);
    const auto choice = std::find_if(road.steps.begin(), road.steps.end(),
                                     [](const shard::Step& s) { return s.kind == shard::Step::Converse; });
    ASSERT_NE(choice, road.steps.end()) << "the character list's step";
    ASSERT_EQ(road.steps.back().kind, shard::Step::Play);
    Bytes play(73, 0);
    play[0] = 0x5D;
    const std::string name = "Wanderer";
    std::copy(name.begin(), name.end(), play.begin() + 5);
    // The world entry's place and direction for the play request.
    auto entered = [&] {
        bool done = false;
        const std::vector<Bytes> a = choice->converse(play, done);
        EXPECT_TRUE(done);
        EXPECT_EQ(a.size(), 1u);
        const Bytes m = a.empty() ? Bytes(37, 0) : a[0];
        return std::array<int, 3>{(m.at(11) << 8) | m.at(12), (m.at(13) << 8) | m.at(14), m.at(17)};
    };
    EXPECT_EQ(entered(), (std::array<int, 3>{w::kStandX, w::kStandY, 0}));
    std::unique_ptr<shard::WorldSession> session = road.steps.back().world({play});
    ASSERT_NE(session, nullptr);
    session->takeSent();
    // A turn east (the player faces north at the demo's spot), then a step.
    ASSERT_EQ(session->onClientMessage(step(kEast, 0, 0x1001)).at(0)[0], 0x22);
    ASSERT_EQ(session->onClientMessage(step(kEast, 1, 0x1002)).at(0)[0], 0x22);
    session->leave();
    const std::string left = "game server: '' left the world as 'Wanderer' at " + std::to_string(w::kStandX + 1) + "," +
                             std::to_string(w::kStandY) + ",0; its world is kept for the run";
    EXPECT_NE(std::find(told.begin(), told.end(), left), told.end()) << testing::PrintToString(told);

    EXPECT_EQ(entered(), (std::array<int, 3>{w::kStandX + 1, w::kStandY, kEast}));
    session = road.steps.back().world({play});
    ASSERT_NE(session, nullptr);
    EXPECT_EQ((std::array<int, 2>{session->world().player.x, session->world().player.y}),
              (std::array<int, 2>{w::kStandX + 1, w::kStandY}));
    session->leave();

    Bytes remove(39, 0);  // the character list's Delete: no password, slot 0
    remove[0] = 0x83;
    bool done = false;
    ASSERT_EQ(choice->converse(remove, done).at(0)[0], 0x86) << "the list again, without it";
    Bytes stranger = play;
    const std::string never = "Nobody";
    std::fill(stranger.begin() + 5, stranger.begin() + 35, 0);
    std::copy(never.begin(), never.end(), stranger.begin() + 5);
    for (const Bytes& request : {play, stranger}) {
        done = false;
        EXPECT_EQ(choice->converse(request, done), (std::vector<Bytes>{shard::loginError(1)}))
            << "a character the account does not hold";
        EXPECT_FALSE(done) << "the list stays";
    }
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "game server: '' asked to play 'Wanderer', which is not a character of the account: refused "
                        "(0x53 code 1)"),
              told.end())
        << testing::PrintToString(told);
    // A new character of the name: made (0x00), it enters at its start city, not where the deleted
    // one left.
    Bytes made = createRequest();
    std::fill(made.begin() + 10, made.begin() + 40, 0);
    std::copy(name.begin(), name.end(), made.begin() + 10);
    done = false;
    const std::vector<Bytes> madeEntry = choice->converse(made, done);
    ASSERT_TRUE(done);
    ASSERT_EQ(madeEntry.size(), 1u);
    const shard::IslandSpot spot = shard::startCitySpot(made[91]);
    EXPECT_EQ((std::array<int, 2>{(madeEntry[0].at(11) << 8) | madeEntry[0].at(12), (madeEntry[0].at(13) << 8) | madeEntry[0].at(14)}),
              (std::array<int, 2>{spot.x, spot.y}))
        << "its world went with it";
    session = road.steps.back().world({made});
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->world().player.x, spot.x);
}

TEST_F(DemoWorldSession, BooksOpenHandOutTheirPagesAndKeepWhatIsWritten)
{
    // The chronicle is read-only: its header, then the pages the client asks for.
    std::vector<Bytes> a = answer(serialMessage(0x06, f::kChronicle));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), 99u);
    EXPECT_EQ(a[0][0], 0x93);
    EXPECT_EQ(a[0][5], 0) << "not all pages at once";
    EXPECT_EQ(a[0][6], 0) << "not writable";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[0][9])), "The Village Chronicle");
    const Bytes ask = shard::bookPages(f::kChronicle, {{2, {}}, {3, {}}});
    Bytes request = ask;
    // A request's line count is 0xFFFF.
    for (size_t at : {11u, 15u}) request[at] = request[at + 1] = 0xFF;
    a = answer(request);
    ASSERT_EQ(a.size(), 1u);
    shard::ReadBookPages pages;
    ASSERT_TRUE(shard::readBookPages(a[0], pages));
    ASSERT_EQ(pages.pages.size(), 2u);
    EXPECT_EQ(pages.pages[0].number, 2);
    EXPECT_EQ(pages.pages[0].lines.front(), "The lamps were lit");
    EXPECT_EQ(pages.pages[1].number, 3);

    // Writing into it is refused; the blank book takes a page and a title and shows them next time.
    EXPECT_TRUE(answer(shard::bookPages(f::kChronicle, {{1, {"scribbles"}}})).empty());
    a = answer(serialMessage(0x06, f::kBlankBook));
    ASSERT_EQ(a.size(), 2u) << "a writable book comes with all its pages";
    EXPECT_EQ(a[0][5], 1);
    EXPECT_EQ(a[0][6], 1);
    EXPECT_TRUE(answer(shard::bookPages(f::kBlankBook, {{2, {"my line", "and more"}}})).empty());
    EXPECT_TRUE(answer(shard::bookHeader(f::kBlankBook, true, true, 8, "Notes", "Me")).empty());
    a = answer(serialMessage(0x06, f::kBlankBook));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[0][9])), "Notes");
    ASSERT_TRUE(shard::readBookPages(a[1], pages));
    ASSERT_EQ(pages.pages.size(), 8u);
    EXPECT_EQ(pages.pages[1].lines, (std::vector<std::string>{"my line", "and more"}));
    EXPECT_TRUE(pages.pages[0].lines.empty());

    // Cut short: no answer.
    EXPECT_TRUE(answer(Bytes{0x66, 0, 5, 0x40, 0}).empty());
    EXPECT_TRUE(answer(Bytes{0x93, 0x40, 0, 0x02, 0x22}).empty());
}

TEST_F(DemoWorldSession, TheSpellbookOpensWithItsSpellsAndItsCastsAreAnswered)
{
    const std::string book = std::to_string(f::kSpellbook);
    for (const Bytes& open : {serialMessage(0x06, f::kSpellbook), command(0x43, "")}) {
        std::vector<Bytes> a = answer(open);
        ASSERT_EQ(a.size(), 3u);
        EXPECT_EQ(a[0][0], 0x25) << "the book itself, in the backpack";
        EXPECT_EQ(a[1], (Bytes{0x24, 0x40, 0x00, 0x04, 0x11, 0xFF, 0xFF}));
        ASSERT_EQ(a[2][0], 0x3C);
        const size_t count = static_cast<size_t>((a[2][3] << 8) | a[2][4]);
        ASSERT_EQ(count, std::size(f::kDemoSpells));
        for (size_t i = 0; i < count; ++i) EXPECT_EQ((a[2][5 + 19 * i + 7] << 8) | a[2][5 + 19 * i + 8], f::kDemoSpells[i]);
    }
    struct Case {
        const char* what;
        Bytes message;
        bool effect;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"from the book", command(0x27, "2 " + book), true, "You cast Mend."},
        {"by an icon", command(0x56, "26"), true, "You cast Rootgrasp."},
        {"a spell the book lacks", command(0x56, "3"), false, "You do not know that spell."},
        {"a spell number past the table", command(0x56, "65"), false, "You do not know that spell."},
        {"from another book", command(0x27, "2 12345"), false, ""},
        {"without a number", command(0x56, "x"), false, ""},
        {"cut short", Bytes{0x12, 0, 3}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> a = answer(c.message);
        ASSERT_EQ(a.size(), (c.effect ? 1u : 0u) + (c.line.empty() ? 0u : 1u));
        if (c.effect) {
            EXPECT_EQ(a[0][0], 0x70);
            EXPECT_EQ(be32(a[0], 2), plan.serial) << "on the player";
        }
        if (!c.line.empty()) {
            EXPECT_EQ(speechOf(a.back()).second, c.line);
        }
    }
}

}  // namespace

namespace {

namespace v = shard::demovendor;

Bytes be(std::initializer_list<uint32_t> v32)
{
    Bytes out;
    for (uint32_t x : v32)
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(x >> (8 * i)));
    return out;
}
// 0x3B from the client: the vendor, flag 2, rows {layer, serial, amount}.
Bytes purchase(uint32_t vendor, std::initializer_list<std::tuple<uint8_t, uint32_t, uint16_t>> rows)
{
    Bytes m{0x3B, 0, 0};
    for (uint8_t b : be({vendor})) m.push_back(b);
    m.push_back(2);
    for (const auto& [layer, serial, amount] : rows) {
        m.push_back(layer);
        for (uint8_t b : be({serial})) m.push_back(b);
        m.insert(m.end(), {static_cast<uint8_t>(amount >> 8), static_cast<uint8_t>(amount)});
    }
    return withLength(m);
}
// 0x9F from the client: the vendor, the row count, rows {serial, amount}.
Bytes saleOf(uint32_t vendor, uint16_t count, std::initializer_list<std::pair<uint32_t, uint16_t>> rows)
{
    Bytes m{0x9F, 0, 0};
    for (uint8_t b : be({vendor})) m.push_back(b);
    m.insert(m.end(), {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
    for (const auto& [serial, amount] : rows) {
        for (uint8_t b : be({serial})) m.push_back(b);
        m.insert(m.end(), {static_cast<uint8_t>(amount >> 8), static_cast<uint8_t>(amount)});
    }
    return withLength(m);
}

std::vector<Bytes> withId(const std::vector<Bytes>& a, uint8_t id)
{
    std::vector<Bytes> out;
    for (const Bytes& m : a)
        if (m[0] == id) out.push_back(m);
    return out;
}

// The vendor's buy window: each container's goods, their prices, the open and the player's status
// (its gold for the bill); its use and the speech "buy" both open it, "sell" sends the sell list of
// the backpack's lamps.
TEST_F(DemoWorldSession, TheVendorOpensItsShopAndItsSellList)
{
    std::vector<Bytes> a = answer(serialMessage(0x06, v::kVendor));
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0][0], 0x3C);
    EXPECT_EQ((a[0][3] << 8) | a[0][4], 2) << "the lamps and the swords";
    EXPECT_EQ(be32(a[0], 5), v::kLamps);
    EXPECT_EQ(be32(a[0], 5 + 13), v::kStock) << "inside the stock container";
    EXPECT_EQ(a[1][0], 0x3C);
    EXPECT_EQ(be32(a[1], 5), v::kChest);
    EXPECT_EQ(a[2], shard::shopContents(v::kStock, {{v::kLampPrice, "oil lamp"}, {v::kSwordPrice, "longsword"}}));
    EXPECT_EQ(a[3], shard::shopContents(v::kPieces, {{v::kChestPrice, "wooden chest"}}));
    EXPECT_EQ(a[4], (Bytes{0x24, 0x00, 0x00, 0x03, 0x03, 0x00, 48}));
    EXPECT_EQ(a[5][0], 0x11) << "the player's gold for the bill";
    EXPECT_EQ(be32(a[5], 58), f::kPlayerPackCoinsAmount);

    // From the stand the vendor in the hall hears; the guard points to it (and the dog, which knows
    // no word of it, keeps quiet while they answer).
    a = answer(said(0, "I want to buy"));
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(speechOf(a[1]), std::make_pair(f::kGuard, std::string("The merchant in the hall buys and sells.")));
    EXPECT_EQ(speechOf(a[2]), std::make_pair(v::kVendor, std::string("Have a look at my wares, Wanderer.")));
    EXPECT_EQ(a[3][0], 0x3C);
    EXPECT_EQ(a[7][0], 0x24);
    a = answer(said(0, "sell"));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[3], shard::sellList(v::kVendor, {{f::kPlayerPackLamp, w::kLamp, 0, 1, v::kLampBuys, "oil lamp"}}));
    EXPECT_EQ(answer(said(0, "Nice day")).size(), 3u) << "to anything else the vendor says nothing";
}

// A purchase made: the windows close (0x3B result 0), each piece of the stock comes into the
// backpack as a thing of its own, the single piece itself, and the gold leaves the coins.
TEST_F(DemoWorldSession, APurchaseWithinTheGoldMovesTheGoodsAndTakesTheCoins)
{
    // Two lamps (24 of the 25 gold): one row, and one more for the same lamps.
    std::vector<Bytes> a = answer(purchase(v::kVendor, {{26, v::kLamps, 1}, {26, v::kLamps, 1}}));
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], shard::buyReply(v::kVendor, 0));
    std::vector<Bytes> into = withId(a, 0x25);
    ASSERT_EQ(into.size(), 3u) << "two lamps and the coins";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((into[i][5] << 8) | into[i][6], w::kLamp);
        EXPECT_EQ(be32(into[i], 14), f::kPlayerPack);
    }
    EXPECT_EQ(be32(into[2], 1), f::kPlayerPackCoins);
    EXPECT_EQ((into[2][8] << 8) | into[2][9], 1) << "one coin left";
    EXPECT_EQ(shard::playerGold(world->world()), 1u);
    EXPECT_EQ(world->world().find(v::kLamps)->amount, v::kLampsAmount - 2);
    // The last coin pays for nothing more.
    a = answer(purchase(v::kVendor, {{26, v::kLamps, 1}}));
    EXPECT_EQ(a.back(), shard::buyReply(v::kVendor, 1)) << "refused: the windows stay";
    EXPECT_EQ(speechOf(a.front()).first, v::kVendor);
    EXPECT_TRUE(withId(a, 0x25).empty());
    EXPECT_EQ(shard::playerGold(world->world()), 1u);
}

// Purchases and sales that do not add up change nothing: goods not in that container or layer,
// more than the stock, a second single piece, nothing at all, rows cut short, another vendor; the
// sale of a thing outside the backpack, of more than it holds, of what the vendor does not buy.
TEST_F(DemoWorldSession, PurchasesAndSalesThatDoNotAddUpChangeNothing)
{
    struct Case {
        const char* what;
        Bytes message;
        bool answered;  // 0x3B result 0 and the vendor's words, or silence
    };
    Bytes cut = purchase(v::kVendor, {{26, v::kLamps, 1}});
    cut.pop_back();
    cut = withLength(cut);
    Bytes cutSale = saleOf(v::kVendor, 2, {{f::kPlayerPackLamp, 1}});
    const Case cases[] = {
        {"a lamp named on the single pieces' layer", purchase(v::kVendor, {{27, v::kLamps, 1}}), true},
        {"the chest on the stock's layer", purchase(v::kVendor, {{26, v::kChest, 1}}), true},
        {"more lamps than the stock", purchase(v::kVendor, {{26, v::kLamps, v::kLampsAmount + 1}}), true},
        {"the single piece twice", purchase(v::kVendor, {{27, v::kChest, 2}}), true},
        {"a layer of neither", purchase(v::kVendor, {{25, v::kLamps, 1}}), true},
        {"an amount of none", purchase(v::kVendor, {{26, v::kLamps, 0}}), true},
        {"the player's own lamp", purchase(v::kVendor, {{26, f::kPlayerPackLamp, 1}}), true},
        {"the same lamps on two layers", purchase(v::kVendor, {{26, v::kLamps, 1}, {27, v::kLamps, 1}}), false},
        {"a row cut short", cut, false},
        {"another vendor", purchase(f::kGuard, {{26, v::kLamps, 1}}), false},
        {"the guard's lamp", saleOf(v::kVendor, 1, {{f::kGuardLamp, 1}}), true},
        {"two of the one lamp", saleOf(v::kVendor, 1, {{f::kPlayerPackLamp, 2}}), true},
        {"the coins, which it does not buy", saleOf(v::kVendor, 1, {{f::kPlayerPackCoins, 5}}), true},
        {"fewer rows than the count", cutSale, false},
        {"a sale to another", saleOf(f::kGuard, 1, {{f::kPlayerPackLamp, 1}}), false},
    };
    const shard::WorldState before = world->world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> a = answer(c.message);
        if (c.answered) {
            ASSERT_EQ(a.size(), 2u);
            EXPECT_TRUE(a[0] == shard::buyReply(v::kVendor, 0) || a[1] == shard::buyReply(v::kVendor, 0));
        } else {
            EXPECT_TRUE(a.empty());
        }
        EXPECT_EQ(shard::playerGold(world->world()), f::kPlayerPackCoinsAmount);
        EXPECT_EQ(world->world().things.size(), before.things.size());
        EXPECT_EQ(world->world().find(v::kLamps)->amount, v::kLampsAmount);
        EXPECT_EQ(world->world().find(v::kChest)->container, v::kPieces);
        EXPECT_EQ(world->world().find(f::kPlayerPackLamp)->container, f::kPlayerPack);
    }
}

// A sale: the lamp leaves the backpack (0x1D), its price joins the coins (0x25), the lamp joins
// the vendor's stock, and the windows close (0x3B result 0).
TEST_F(DemoWorldSession, ASaleTakesTheThingAndGivesItsPrice)
{
    std::vector<Bytes> a = answer(saleOf(v::kVendor, 1, {{f::kPlayerPackLamp, 1}}));
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a[0], shard::buyReply(v::kVendor, 0));
    EXPECT_EQ(a[1], shard::deleteObject(f::kPlayerPackLamp));
    EXPECT_EQ(a[2][0], 0x25);
    EXPECT_EQ(be32(a[2], 1), f::kPlayerPackCoins);
    EXPECT_EQ((a[2][8] << 8) | a[2][9], f::kPlayerPackCoinsAmount + v::kLampBuys);
    EXPECT_EQ(world->world().find(f::kPlayerPackLamp), nullptr);
    EXPECT_EQ(world->world().find(v::kLamps)->amount, v::kLampsAmount + 1);
    EXPECT_EQ(shard::playerGold(world->world()), f::kPlayerPackCoinsAmount + v::kLampBuys);
    // Nothing left to sell.
    a = answer(said(0, "sell"));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(speechOf(a[3]), std::make_pair(v::kVendor, std::string("You have nothing I would buy, Wanderer.")));
}


// The things the player sees come with the update range (18 tiles along each axis; a house's widened
// by its extent): a thing that leaves it is let go, as the client lets it go, and sent again when
// the player comes back; a mobile comes with what it wears.
TEST_F(DemoWorldSession, SendsEachThingAgainEachTimeItComesIntoRange)
{
    namespace v = shard::demovendor;
    // West of the village on a row where the island takes steps east and back: the vendor stands
    // 19 tiles east, one past the range; the hall's house reaches into it.
    const int x = v::kX - shard::kUpdateRange - 1;
    int y = 0, z = 0;
    const shard::DemoTerrain& island = shard::DemoTerrain::furnishedIsland();
    for (int row = R - 3; row <= R + 3 && !y; ++row) {
        const int ground = datagen::demoMapCell(x, row).z;
        int there = 0, back = 0;
        if (island.canStep(x, row, ground, kEast, there) && island.canStep(x + 1, row, there, 6, back)) y = row, z = ground;
    }
    ASSERT_NE(y, 0) << "a row that takes the steps";
    at(x, y, z, kNorth);
    auto serialsIn = [](const std::vector<Bytes>& messages, uint8_t id) {
        std::set<uint32_t> out;
        for (const Bytes& m : messages)
            if (m[0] == id) out.insert(be32(m, 3) & 0x7FFFFFFF);
        return out;
    };
    EXPECT_FALSE(serialsIn(placed, 0x78).count(v::kVendor)) << "out of range at the start";
    EXPECT_TRUE(serialsIn(placed, 0x1A).count(f::kHall)) << "the hall's extent brings it into range";
    EXPECT_TRUE(serialsIn(placed, 0x78).count(f::kGuard));

    uint32_t key = 0x1001;
    uint8_t sequence = 0;
    auto walk = [&](int direction) {
        std::vector<Bytes> a = answer(step(static_cast<uint8_t>(direction), sequence++, key));
        EXPECT_EQ(a.at(0)[0], 0x22) << "the step goes";
        key = be32(a.at(1), 5);
        return a;
    };
    // A turn, then the step east: the vendor comes, wearing its two shop containers.
    walk(kEast);
    std::vector<Bytes> a = walk(kEast);
    ASSERT_EQ(serialsIn(a, 0x78), std::set<uint32_t>{v::kVendor});
    const Bytes* vendor = nullptr;
    for (const Bytes& m : a)
        if (m[0] == 0x78) vendor = &m;
    ASSERT_EQ(vendor->size(), 19u + 2 * 7 + 4) << "the body, two worn things without hues, the closing zero";
    EXPECT_EQ(be32(*vendor, 19), v::kStock);
    EXPECT_EQ((*vendor)[25], v::kStockLayer);
    EXPECT_EQ(be32(*vendor, 26), v::kPieces);
    EXPECT_EQ((*vendor)[32], v::kPiecesLayer);
    // A turn that keeps it in range sends nothing more of it; back out of range (the client lets it
    // go) and in again, it comes again.
    EXPECT_TRUE(serialsIn(walk(6), 0x78).empty());
    EXPECT_TRUE(serialsIn(walk(6), 0x78).empty());
    walk(kEast);
    EXPECT_EQ(serialsIn(walk(kEast), 0x78), std::set<uint32_t>{v::kVendor});
}

// A container opens within reach (two tiles); from farther the server's line says it is too far
// away, and the vendor's shop opens only within her hearing.
TEST_F(DemoWorldSession, OpensAContainerOnlyWithinReach)
{
    auto tooFar = [](const std::vector<Bytes>& a) {
        return a.size() == 1 && speechOf(a[0]) == std::make_pair(0xFFFFFFFFu, std::string("That is too far away."));
    };
    at(f::kChestX - 3, f::kChestY, 0, kEast);
    EXPECT_TRUE(tooFar(answer(serialMessage(0x06, f::kChest)))) << "three tiles";
    at(f::kChestX - 6, f::kChestY - 2, 0, kEast);
    EXPECT_TRUE(tooFar(answer(serialMessage(0x06, f::kChest)))) << "six tiles";
    at(f::kChestX - 2, f::kChestY + 2, 0, kEast);
    std::vector<Bytes> a = answer(serialMessage(0x06, f::kChest));
    ASSERT_EQ(a.size(), 2u) << "two tiles along both axes";
    EXPECT_EQ(a[0][0], 0x24);
    // The guard's backpack is measured from the guard who wears it; the player's own opens anywhere.
    at(f::kGuardX + 3, f::kGuardY, 0, kEast);
    EXPECT_TRUE(tooFar(answer(serialMessage(0x06, f::kGuardPack))));
    EXPECT_EQ(answer(serialMessage(0x06, f::kPlayerPack)).at(0)[0], 0x24);
    at(f::kGuardX + 2, f::kGuardY + 1, 0, kEast);
    EXPECT_EQ(answer(serialMessage(0x06, f::kGuardPack)).at(0)[0], 0x24);
    namespace v = shard::demovendor;
    at(v::kX - v::kHearing - 1, v::kY, 0, kEast);
    EXPECT_TRUE(tooFar(answer(serialMessage(0x06, v::kVendor)))) << "past her hearing";
    at(v::kX - v::kHearing, v::kY, 0, kEast);
    a = answer(serialMessage(0x06, v::kVendor));
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a[0][0], 0x1C) << "her shop opens";
}

// The help request (0x9B: a type and 256 bytes of text) is answered with a text window that keeps
// no number and says what the demo offers; one cut short gets nothing.
TEST_F(DemoWorldSession, AnswersTheHelpRequestWithTheDemosHelp)
{
    Bytes request(258, 0);
    request[0] = 0x9B;
    std::vector<Bytes> a = answer(request);
    ASSERT_EQ(a.size(), 1u);
    const Bytes& m = a[0];
    ASSERT_GE(m.size(), 10u);
    EXPECT_EQ(m[0], 0xA6);
    EXPECT_EQ((m[1] << 8) | m[2], static_cast<int>(m.size()));
    EXPECT_EQ(m[3], shard::kPlainTextKind);
    EXPECT_EQ(be32(m, 4), 0u);
    const size_t length = static_cast<size_t>((m[8] << 8) | m[9]);
    ASSERT_EQ(m.size(), 10 + length);
    const std::string text(m.begin() + 10, m.end());
    for (const char* offered : {"guard", "buy or sell", "chest", "notice board", "dog"})
        EXPECT_NE(text.find(offered), std::string::npos) << offered;
    EXPECT_TRUE(answer({0x9B}).empty());
}

// ---- the village's own things and doings

namespace vl = shard::demovillage;

// A client message with its length after the id, from its body.
Bytes sized(uint8_t id, const Bytes& body)
{
    Bytes m{id, 0, 0};
    m.insert(m.end(), body.begin(), body.end());
    return withLength(m);
}
void put32(Bytes& b, uint32_t v)
{
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
}
void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
uint16_t be16(const Bytes& m, size_t at) { return static_cast<uint16_t>(m.at(at) << 8 | m.at(at + 1)); }
// The target answer (0x6C) for a place.
Bytes placePicked(uint32_t id, int x, int y, int z = 0)
{
    Bytes m{0x6C, 1};
    put32(m, id);
    m.push_back(0);
    put32(m, 0);
    put16(m, static_cast<uint16_t>(x));
    put16(m, static_cast<uint16_t>(y));
    put16(m, static_cast<uint16_t>(z));
    put16(m, 3);  // the grass under the cursor
    return m;
}
// A prompt's answer: 0x9A with 8-bit text, or 0xC2 with a language and little-endian UTF-16.
Bytes promptAnswered(bool unicode, uint32_t serial, uint32_t id, uint32_t type, const std::u16string& text)
{
    Bytes b;
    put32(b, serial);
    put32(b, id);
    put32(b, type);
    if (unicode) {
        b.insert(b.end(), {'E', 'N', 'U', 0});
        for (char16_t u : text) b.insert(b.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
    } else {
        for (char16_t u : text) b.push_back(static_cast<uint8_t>(u));
        b.push_back(0);
    }
    return sized(unicode ? 0xC2 : 0x9A, b);
}
// The ids of the messages.
std::vector<uint8_t> idsOf(const std::vector<Bytes>& messages)
{
    std::vector<uint8_t> ids;
    for (const Bytes& m : messages) ids.push_back(m.at(0));
    return ids;
}
// The speech (0x1C) among the messages spoken by the serial, in order.
std::vector<std::string> linesOf(const std::vector<Bytes>& messages, uint32_t serial)
{
    std::vector<std::string> lines;
    for (const Bytes& m : messages)
        if (m.at(0) == 0x1C && be32(m, 3) == serial) lines.push_back(speechOf(m).second);
    return lines;
}

TEST_F(DemoWorldSession, TheVillagesThingsStandInTheWorldWithTheVillagesMusic)
{
    std::set<uint32_t> items;
    std::vector<uint16_t> songs;
    for (const Bytes& m : placed) {
        if (m[0] == 0x1A) items.insert(be32(m, 3) & 0x7FFFFFFFu);
        if (m[0] == 0x6D) songs.push_back(be16(m, 1));
    }
    for (uint32_t serial : {vl::kBell, vl::kSign, vl::kDyeTub}) EXPECT_TRUE(items.count(serial)) << std::hex << serial;
    EXPECT_FALSE(items.count(vl::kDeed)) << "the deed lies in the backpack";
    EXPECT_EQ(world->world().find(vl::kDeed)->container, f::kPlayerPack);
    EXPECT_EQ(songs, (std::vector<uint16_t>{31})) << "the village's music at the start";
}

TEST_F(DemoWorldSession, TheBellRingsThriceAsASequenceOfItsShimmerAndItsSound)
{
    std::vector<Bytes> a = answer(serialMessage(0x06, vl::kBell));
    ASSERT_EQ(idsOf(a), (std::vector<uint8_t>{0x7B, 0xC0, 0x54, 0x7B}));
    EXPECT_EQ(a[0], (Bytes{0x7B, 0})) << "the sequence starts";
    EXPECT_EQ(a[1][1], 2) << "the shimmer stays at the bell's place";
    EXPECT_EQ(be16(a[1], 12), vl::kBellX);
    EXPECT_EQ(be16(a[1], 14), vl::kBellY);
    EXPECT_EQ(a[2][1], 1) << "a positioned sound";
    EXPECT_EQ(be16(a[2], 2), datagen::demovillage::kBellSound);
    EXPECT_EQ(be16(a[2], 6), vl::kBellX);
    EXPECT_EQ(a[3], (Bytes{0x7B, 3})) << "and plays three times";
}

TEST_F(DemoWorldSession, TheSignShowsItsWordsOnTheSignsBoard)
{
    std::vector<Bytes> a = answer(serialMessage(0x06, vl::kSign));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], shard::sign(vl::kSign, datagen::demovillage::kSignArt, vl::kSignTitle, vl::kSignText));
}

TEST_F(DemoWorldSession, TheDyeTubOffersItsHuesAndTheHueChosenDyesTheTunic)
{
    std::vector<Bytes> a = answer(serialMessage(0x06, vl::kDyeTub));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], shard::huePicker(vl::kDyeTub, datagen::demovillage::kDyeTub, datagen::demovillage::kDyeTub));
    auto chosen = [](uint32_t serial, uint16_t hue) {
        Bytes m{0x95};
        put32(m, serial);
        put16(m, datagen::demovillage::kDyeTub);
        put16(m, hue);
        return m;
    };
    a = answer(chosen(vl::kDyeTub, 0x0157));
    ASSERT_EQ(idsOf(a), (std::vector<uint8_t>{0x2E, 0xC0, 0x1C}));
    EXPECT_EQ(a[0], shard::equipItem(f::kPlayerTunic, datagen::demomobiles::kTunic, 0, datagen::demomobiles::kTunicLayer,
                                     plan.serial, 0x0157));
    EXPECT_EQ(a[1][1], 3) << "a sparkle on the player";
    EXPECT_EQ(be32(a[1], 2), plan.serial);
    EXPECT_EQ(be32(a[1], 28), 0x0157u) << "in the hue chosen";
    EXPECT_EQ(world->world().find(f::kPlayerTunic)->hue, 0x0157);
    EXPECT_EQ(linesOf(a, shard::kNobody), (std::vector<std::string>{"You dye your tunic."})) << "a system line";
    EXPECT_EQ(be16(answer(chosen(vl::kDyeTub, 5000)).at(0), 13), 1001) << "a hue past the table is the last";
    EXPECT_TRUE(answer(chosen(f::kChest, 0x0157)).empty()) << "the chest is no dye tub";
    EXPECT_TRUE(answer(Bytes{0x95, 0x40, 0, 7, 3, 0}).empty()) << "cut short";
    EXPECT_EQ(world->world().find(f::kPlayerTunic)->hue, 1001);
}

TEST_F(DemoWorldSession, TheDeedPlacesItsHutOnOpenGroundAndAsksItsName)
{
    std::vector<Bytes> a = answer(serialMessage(0x06, vl::kDeed));
    ASSERT_EQ(idsOf(a), (std::vector<uint8_t>{0x1C, 0x99}));
    const uint32_t id = be32(a[1], 2);
    EXPECT_EQ(be16(a[1], 18), w::kHut) << "the hut's multi follows the cursor";
    // In the water, on the hill's slope, beside the chest, under the player: refused, and the deed
    // asked again each time.
    struct Refused {
        const char* what;
        int x, y;
        const char* why;
    };
    const Refused refusals[] = {{"the water", w::kOriginX + 2, w::kOriginY + 2, "in the water"},
                                {"the slope's top", w::kSlopeX + 2, w::kSlopeY0 + 2, "on ground that is not flat"},
                                {"the chest", f::kChestX + 1, f::kChestY, "too near a wooden chest"},
                                {"the player", C, R, "where you stand"}};
    uint32_t ask = id;
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.what);
        a = answer(placePicked(ask, r.x, r.y));
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(speechOf(a[0]).second, std::string("The hut cannot stand there: ") + r.why + ".");
        EXPECT_TRUE(answer(placePicked(ask, C + 1, R + 7)).empty()) << "a request answers once";
        ask = be32(answer(serialMessage(0x06, vl::kDeed)).at(1), 2);
    }
    // The open grass south of the village takes it: the deed goes, the hut comes, and its name is
    // asked in an 8-bit prompt.
    a = answer(placePicked(ask, C + 1, R + 7));
    ASSERT_EQ(idsOf(a), (std::vector<uint8_t>{0x1D, 0x1A, 0x1C, 0x9A}));
    EXPECT_EQ(a[0], shard::deleteObject(vl::kDeed));
    EXPECT_EQ(be32(a[1], 3) & 0x7FFFFFFFu, vl::kHut);
    EXPECT_EQ(be16(a[1], 7), 0x4000 + w::kHut);
    EXPECT_EQ(world->world().find(vl::kDeed), nullptr);
    const uint32_t prompt = be32(a[3], 7);
    a = answer(promptAnswered(false, vl::kHut, prompt, 1, u"Rosehip"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(speechOf(a[0]), std::make_pair(shard::kNobody, std::string("The hut is called Rosehip now.")));
    a = answer(serialMessage(0x09, vl::kHut));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(speechOf(a[0]).second, "Rosehip") << "a click names it";
    EXPECT_TRUE(answer(promptAnswered(false, vl::kHut, prompt, 1, u"Again")).empty()) << "a prompt answers once";
}

TEST_F(DemoWorldSession, TheGuardBowsAndAsksTheNameWithAPromptThatTheNextLineAnswers)
{
    std::vector<Bytes> a = answer(said(0, "hail"));
    std::vector<Bytes> bows;
    for (const Bytes& m : a)
        if (m[0] == 0x6E && be32(m, 1) == f::kGuard) bows.push_back(m);
    ASSERT_EQ(bows.size(), 1u);
    EXPECT_EQ(be32(bows[0], 1), f::kGuard);
    EXPECT_EQ(be16(bows[0], 5), vl::kBow);

    a = answer(saidUnicode(0, u"What is your name?"));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"And what is your name, traveller?"}));
    auto promptOf = [](const std::vector<Bytes>& messages) {
        for (const Bytes& m : messages)
            if (m[0] == 0xC2) return m;
        return Bytes{};
    };
    const Bytes asked = promptOf(a);
    ASSERT_FALSE(asked.empty()) << "a UTF-16 prompt";
    EXPECT_EQ(be32(asked, 3), f::kGuard);
    const uint32_t id = be32(asked, 7);
    a = answer(promptAnswered(true, f::kGuard, id, 1, u"Ravena"));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"Well met, Ravena! I shall remember you."}));
    EXPECT_EQ(world->world().village.playerCalled, "Ravena");
    // Asked again and refused (Escape answers with type 0).
    a = answer(said(0, "name"));
    a = answer(promptAnswered(true, f::kGuard, be32(promptOf(a), 7), 0, u""));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"Keep your name to yourself, then."}));
    EXPECT_TRUE(answer(promptAnswered(true, f::kGuard, 999, 1, u"Nobody")).empty()) << "never asked";
}

TEST_F(DemoWorldSession, TheGuardAsksTheClientsVersionAndChecksIt)
{
    // The version the client tells at its world entry is only noted.
    const Bytes told = sized(0xBD, Bytes{'1', '.', '2', '6', '.', '4', 'a', 0});
    EXPECT_TRUE(answer(told).empty());
    std::vector<Bytes> a = answer(said(0, "version"));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"Show me your papers, Wanderer."}));
    EXPECT_EQ(std::count(a.begin(), a.end(), shard::versionQuery()), 1);
    a = answer(told);
    ASSERT_EQ(idsOf(a), (std::vector<uint8_t>{0x1C, 0xBE}));
    EXPECT_EQ(speechOf(a[0]), std::make_pair(f::kGuard, std::string("Version 1.26.4a. And the seal?")));
    const uint32_t number = be32(a[1], 3);
    auto checked = [](uint32_t value) {
        Bytes b;
        put32(b, value);
        b.insert(b.end(), {'1', '.', '2', '6', '.', '4', 'a', 0});
        return sized(0xBE, b);
    };
    a = answer(checked(number));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"The seal is true. Welcome to the village."}));
    // A check that echoes another number is found out.
    answer(said(0, "version"));
    answer(told);
    a = answer(checked(number + 1));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"The seal is broken. I will keep an eye on you."}));
    // Another client's version is not this shard's.
    answer(said(0, "version"));
    a = answer(sized(0xBD, Bytes{'9', '.', '9', 0}));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"Version 9.9? These papers are not from here."}));
    EXPECT_TRUE(answer(checked(number)).empty()) << "no check was asked";
}

TEST_F(DemoWorldSession, TheGuidesWordsOfferTheWebPageAndTheGuardTellsTheTime)
{
    std::vector<Bytes> a = answer(said(0, "Where is the guide?"));
    EXPECT_EQ(std::count(a.begin(), a.end(), shard::webPage(vl::kGuideUrl)), 1);
    a = answer(said(0, "What time is it?"));
    EXPECT_EQ(linesOf(a, f::kGuard), (std::vector<std::string>{"Let me look at the sky.", "It is nine o'clock in the morning."}));
    EXPECT_EQ(std::count(a.begin(), a.end(), shard::timeOfDay(9, 0, 0)), 1);
}

TEST_F(DemoWorldSession, TheDogFetchesTheStickThePlayerThrows)
{
    std::vector<Bytes> a = answer(said(0, "fetch!"));
    std::vector<Bytes> throws;
    for (const Bytes& m : a)
        if (m[0] == 0x23) throws.push_back(m);
    ASSERT_EQ(throws.size(), 1u);
    EXPECT_EQ(be16(throws[0], 1), datagen::demovillage::kStick);
    EXPECT_EQ(be32(throws[0], 8), plan.serial) << "from the player";
    EXPECT_EQ(be32(throws[0], 17), f::kDog) << "to the dog";
    EXPECT_EQ(linesOf(a, f::kDog), (std::vector<std::string>{"*bounds after the stick*"}));
}

TEST_F(DemoWorldSession, TheLampInTheBackpackLightensTheDarkAroundThePlayer)
{
    std::vector<Bytes> a = answer(serialMessage(0x06, f::kPlayerPackLamp));
    ASSERT_EQ(idsOf(a), (std::vector<uint8_t>{0x4E, 0x1C}));
    EXPECT_EQ(a[0], shard::personalLight(plan.serial, vl::kLampLight));
    EXPECT_EQ(speechOf(a[1]), std::make_pair(shard::kNobody, std::string("You light the lamp.")));
    a = answer(serialMessage(0x06, f::kPlayerPackLamp));
    EXPECT_EQ(a.at(0), shard::personalLight(plan.serial, 0));
    EXPECT_EQ(speechOf(a.at(1)), std::make_pair(shard::kNobody, std::string("You put out the lamp.")));
}

// Each listener answers a word it knows; the puzzled answer of one that knows none comes only when
// no listener knows a word of the speech. The player stands between the guard and the dog, both
// within their hearing; the merchant is too far in the hall for plain speech.
TEST_F(DemoWorldSession, AListenerThatKnowsNoWordKeepsQuietWhileAnotherAnswers)
{
    struct Case {
        const char* said;
        std::vector<std::string> guard, dog;  // their lines
        std::vector<uint8_t> ids;             // everything the world sends, the echo first
    };
    const Case cases[] = {
        {"fetch", {}, {"*bounds after the stick*"}, {0x1C, 0x1C, 0x23}},
        {"Fetch the stick, boy!", {}, {"*bounds after the stick*"}, {0x1C, 0x1C, 0x23}},
        {"sit", {}, {"*sits*"}, {0x1C, 0x1C}},
        {"help", {"Walk with the arrow keys or the right mouse button. Mind the water!"}, {}, {0x1C, 0x1C}},
        {"bye, and sit", {"Safe travels, Wanderer."}, {"*sits*"}, {0x1C, 0x1C, 0x1C}},
        {"Lovely weather", {"Hmm? Speak plainly, Wanderer."}, {"*tilts its head*"}, {0x1C, 0x1C, 0x1C}},
    };
    at(f::kDogX - 2, f::kDogStepY, 0, kEast);
    for (const Case& c : cases) {
        ASSERT_LE(shard::tilesApart(player().x, player().y, f::kGuardX, f::kGuardY), 12);
        ASSERT_LE(shard::tilesApart(player().x, player().y, f::kDogX, f::kDogStepY), 4);
        std::vector<Bytes> a = answer(said(0, c.said));
        EXPECT_EQ(idsOf(a), c.ids) << c.said;
        EXPECT_EQ(linesOf(a, f::kGuard), c.guard) << c.said;
        EXPECT_EQ(linesOf(a, f::kDog), c.dog) << c.said;
    }
}

TEST_F(DemoWorldSession, TheSkyTurnsThroughTheDayWithTheRainAndTheLight)
{
    EXPECT_FALSE(world->keepsTime()) << "by default the sky stands";
    plan.skyTurnMs = 60000;
    at(C, R, 0, kEast);
    ASSERT_TRUE(world->keepsTime());
    const uint64_t t0 = 5'000'000;
    EXPECT_EQ(world->onTime(t0), (std::vector<Bytes>{shard::timeOfDay(9, 0, 0), shard::overallLight(0)})) << "morning";
    EXPECT_TRUE(world->onTime(t0 + 59999).empty());
    EXPECT_EQ(world->onTime(t0 + 60000),
              (std::vector<Bytes>{shard::timeOfDay(15, 0, 0), shard::overallLight(3), shard::weather(1, 40, 15),
                                  shard::sound(0, datagen::demovillage::kRainSound, 0, 0, 0)}))
        << "the afternoon brings the rain";
    EXPECT_EQ(world->onTime(t0 + 75000), (std::vector<Bytes>{shard::weather(1, 40, 15)})) << "renewed while it lasts";
    EXPECT_EQ(world->onTime(t0 + 120000),
              (std::vector<Bytes>{shard::timeOfDay(19, 0, 0), shard::overallLight(12), shard::weather(1, 25, 15)}))
        << "dusk, in a lighter rain";
    EXPECT_EQ(world->onTime(t0 + 180000), (std::vector<Bytes>{shard::timeOfDay(23, 0, 0), shard::overallLight(21),
                                                              shard::weather(0, 0, 15), shard::sound(0, 0, 0, 0, 0)}))
        << "night ends the rain";
    std::vector<Bytes> a = answer(said(0, "time"));
    EXPECT_EQ(linesOf(a, f::kGuard).back(), "It is eleven o'clock at night.");
    EXPECT_EQ(world->onTime(t0 + 240000), (std::vector<Bytes>{shard::timeOfDay(5, 0, 0), shard::overallLight(9)}));
    EXPECT_EQ(world->onTime(t0 + 300000), (std::vector<Bytes>{shard::timeOfDay(9, 0, 0), shard::overallLight(0)}))
        << "and the day begins again";
}

// A shard that falls behind its clock (its thread starved on a busy machine) takes its turns late:
// the day still sends every phase in its order, the ones it is late for at once, so that a client
// sees the afternoon's light and rain before the evening's, and counts each phase's light.
TEST_F(DemoWorldSession, TheSkySendsEveryPhaseInItsOrderWhenItsTurnComesLate)
{
    plan.skyTurnMs = 4000;
    at(C, R, 0, kEast);
    const uint64_t t0 = 1'000'000;
    ASSERT_EQ(world->onTime(t0).size(), 2u) << "morning";
    struct Late {
        uint64_t at;
        std::vector<uint8_t> lights;  // the overall light of each phase sent, in order
    };
    const Late turns[] = {
        {t0 + 8500, {3, 12}},      // the afternoon and the evening, in one late turn
        {t0 + 8600, {}},           // nothing new
        {t0 + 16000, {21, 9}},     // the night and the dawn
        {t0 + 56000, {0, 3, 12, 21, 9}},  // more than a round behind: one whole round, ending at dawn
    };
    for (const Late& late : turns) {
        std::vector<uint8_t> lights;
        for (const Bytes& m : world->onTime(late.at))
            if (m[0] == 0x4F) lights.push_back(m.at(1));
        EXPECT_EQ(lights, late.lights) << "at " << late.at - t0;
    }
    std::vector<Bytes> a = answer(said(0, "time"));
    EXPECT_EQ(linesOf(a, f::kGuard).back(), "It is five o'clock, and the sun comes up.") << "the phase it caught up to";
}

TEST_F(DemoWorldSession, EachAreaPlaysItsMusicAsThePlayerComesIntoIt)
{
    // South of the hall's door, then through it: the hall's music once inside its walls.
    at(w::kHallX, w::kHallY + 3, 0, kNorth);
    EXPECT_TRUE(answer(step(kNorth, 0, 0x1001)).size() == 2u) << "into the doorway: still the village";
    std::vector<Bytes> a = answer(step(kNorth, 1, 0x1002));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2], shard::music(37));
    EXPECT_EQ(answer(step(kNorth, 2, 0x1003)).size(), 2u) << "no new music within the same area";
    answer(step(kSouth, 3, 0x1004));  // a turn
    EXPECT_EQ(answer(step(kSouth, 4, 0x1005)).size(), 2u) << "still in the hall";
    a = answer(step(kSouth, 5, 0x10000001));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2], shard::music(31)) << "back in the village";
}

// ---- what the serving shard keeps for its run

// A new thread on the notice board (0x71 sub-command 5) with one line.
Bytes boardPost(const std::string& subject, const std::string& line)
{
    Bytes b{5};
    put32(b, shard::demoboard::kBoard);
    put32(b, 0);
    for (const std::string* text : {&subject, &line}) {
        if (text == &line) b.push_back(1);  // the body's line count
        b.push_back(static_cast<uint8_t>(text->size() + 1));
        b.insert(b.end(), text->begin(), text->end());
        b.push_back(0);
    }
    return sized(0x71, b);
}

// A new notice's time is the world's: the demo's day and the sky's phase, as the board's other
// notices tell theirs; a round of the sky is a day more (the day after begins at dawn).
TEST_F(DemoWorldSession, ANewNoticeTellsTheWorldsDayAndTimeOfDay)
{
    plan.skyTurnMs = 4000;
    at(C, R, 0, kEast);
    const uint64_t t0 = 1'000'000;
    world->onTime(t0);
    const struct {
        uint64_t at;
        const char* time;
    } posts[] = {{t0, "Day 4, morning"}, {t0 + 8000, "Day 4, evening"}, {t0 + 12000, "Day 4, night"},
                 {t0 + 16000, "Day 5, dawn"}, {t0 + 20000, "Day 5, morning"}};
    for (const auto& p : posts) {
        world->onTime(p.at);
        answer(boardPost("News", "The sky turns."));
        ASSERT_FALSE(world->world().board.posts.empty());
        EXPECT_EQ(world->world().board.posts.back().time, p.time) << "at " << p.at - t0;
    }
}

// The serving shard's keeping: the world a character left (where it stands, its dyed tunic, the
// hut its deed placed and named, its lit lamp, the coins on the cursor as it left put back) is the
// world of its next entry; another character of the account has a world of its own; the notice
// board is every character's; a deleted character's world goes.
TEST_F(DemoWorldSession, AKeptWorldComesBackAtTheCharactersNextEntryAndTheBoardIsEveryones)
{
    shard::KeptWorlds keeping;
    // A world entry of the character of the account "demo", as the serving road makes it.
    auto enter = [&](const std::string& name) {
        const shard::KeptWorld kept = keeping.find("demo", name);
        shard::DemoPlayerPlan p = plan;
        p.name = name;
        if (kept.character) {
            p.x = kept.character->player.x;
            p.y = kept.character->player.y;
            p.facing = kept.character->player.facing;
        }
        world = shard::demoWorldSession(p, kept);
        world->left = [&keeping, name](const shard::WorldState& left) { keeping.keep("demo", name, left); };
        return world->takeSent();
    };
    auto withIdOf = [](const std::vector<Bytes>& sent, uint8_t id, uint32_t serial, size_t at) {
        std::vector<Bytes> out;
        for (const Bytes& m : sent)
            if (m.at(0) == id && (be32(m, at) & 0x7FFFFFFFu) == serial) out.push_back(m);
        return out;
    };
    const uint16_t dyed = 0x0157;

    enter("Wanderer");
    ASSERT_EQ(answer(step(kEast, 0, 0x1001)).at(0)[0], 0x22);
    answer(serialMessage(0x06, vl::kDyeTub));
    Bytes chosen{0x95};
    put32(chosen, vl::kDyeTub);
    put16(chosen, datagen::demovillage::kDyeTub);
    put16(chosen, dyed);
    answer(chosen);
    const uint32_t ask = be32(answer(serialMessage(0x06, vl::kDeed)).at(1), 2);
    const std::vector<Bytes> placedHut = answer(placePicked(ask, C + 1, R + 7));
    ASSERT_EQ(idsOf(placedHut), (std::vector<uint8_t>{0x1D, 0x1A, 0x1C, 0x9A}));
    answer(promptAnswered(false, vl::kHut, be32(placedHut[3], 7), 1, u"Rosehip"));
    answer(serialMessage(0x06, f::kPlayerPackLamp));  // lit
    answer(boardPost("Hut warming", "Come by the new hut."));
    Bytes lift{0x07};
    put32(lift, f::kPlayerPackCoins);
    put16(lift, 10);
    answer(lift);
    ASSERT_TRUE(world->world().held) << "ten coins on the cursor as the player leaves";
    world->leave();

    // Another character of the account: its own world, fresh, with the board's new thread.
    std::vector<Bytes> first = enter("Pilgrim");
    EXPECT_EQ(world->world().find(f::kPlayerTunic)->hue, f::kPlayerTunicHue);
    EXPECT_NE(world->world().find(vl::kDeed), nullptr);
    EXPECT_EQ(world->world().find(vl::kHut), nullptr);
    EXPECT_EQ(std::make_pair(player().x, player().y), std::make_pair(C, R));
    EXPECT_TRUE(withIdOf(first, 0x4E, plan.serial, 1).empty()) << "its lamp is not lit";
    ASSERT_FALSE(world->world().board.posts.empty());
    EXPECT_EQ(world->world().board.posts.back().subject, "Hut warming");
    EXPECT_EQ(world->world().board.posts.back().poster, "Wanderer");
    world->leave();

    // The first character again (its name in another case): its world as it left it.
    first = enter("WANDERER");
    EXPECT_EQ((std::array<int, 3>{player().x, player().y, player().facing}), (std::array<int, 3>{C + 1, R, kEast}));
    const std::vector<Bytes> tunic = withIdOf(first, 0x2E, f::kPlayerTunic, 1);
    ASSERT_EQ(tunic.size(), 1u) << "the player is dressed at the start";
    EXPECT_EQ(be16(tunic[0], 13), dyed) << "in the tunic it dyed";
    EXPECT_EQ(world->world().find(vl::kDeed), nullptr) << "the deed stays used up";
    const shard::WorldThing* hut = world->world().find(vl::kHut);
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(std::make_pair(hut->x, hut->y), std::make_pair(C + 1, R + 7));
    EXPECT_EQ(hut->name, "Rosehip");
    EXPECT_EQ(withIdOf(first, 0x1A, vl::kHut, 3).size(), 1u) << "the hut comes into view at the start";
    EXPECT_EQ(withIdOf(first, 0x4E, plan.serial, 1), (std::vector<Bytes>{shard::personalLight(plan.serial, vl::kLampLight)}))
        << "the lamp still lights it";
    EXPECT_FALSE(world->world().held);
    EXPECT_EQ(shard::playerGold(world->world()), f::kPlayerPackCoinsAmount) << "the coins on the cursor came back";
    EXPECT_EQ(world->world().board.posts.back().subject, "Hut warming");
    EXPECT_TRUE(world->world().inView.count(vl::kHut)) << "what the client is shown is this entry's";
    EXPECT_TRUE(world->world().village.prompts.empty());
    world->leave();

    // Deleted, the character's world goes; the board stays the island's.
    keeping.forget("demo", "wanderer");
    const shard::KeptWorld gone = keeping.find("demo", "Wanderer");
    EXPECT_FALSE(gone.character);
    ASSERT_TRUE(gone.board);
    EXPECT_EQ(gone.board->posts.back().subject, "Hut warming");
    EXPECT_FALSE(keeping.find("other", "Pilgrim").character) << "a character is kept within its account";
}

}  // namespace
