// The demo island as a server fills it after world entry, in messages the shard writes itself: the
// two houses, a chest with coins and a lamp inside, a table in the hall with a book on it, coins and
// a lamp on the ground, a guard wearing a tunic, trousers, boots, a lamp and a backpack with coins in it, and a dog
// that takes a step. Log-in scenarios
// append the fill after their world entry; the world scenario plays it on a game connection that
// starts without a log-in (the client's `zq --world ... --world-server PORT`).
#pragma once

#include "datagen/demo_mobiles.h"
#include "datagen/demo_paperdoll_art.h"
#include "datagen/demo_world.h"
#include "shard/test_shard.h"
#include "shard/world_messages.h"

#include <vector>

namespace shard {

namespace demofill {
namespace w = datagen::demoworld;
constexpr uint32_t kCottage = 0x40000201, kHall = 0x40000202;
constexpr uint32_t kChest = 0x40000203, kChestCoins = 0x40000204, kChestLamp = 0x40000205;
constexpr uint32_t kGroundCoins = 0x40000206, kGroundLamp = 0x40000207;
constexpr uint32_t kGuard = 0x00000301, kDog = 0x00000302;
constexpr uint32_t kGuardShirt = 0x40000311, kGuardLamp = 0x40000312, kGuardPack = 0x40000313, kPackCoins = 0x40000314;
// The player's backpack, which the shard keeps until the player opens it (a double-click on the
// player), and what lies in it.
constexpr uint32_t kPlayerPack = 0x40000401, kPlayerPackCoins = 0x40000402, kPlayerPackLamp = 0x40000403;
constexpr uint16_t kPlayerPackCoinsAmount = 25;
constexpr uint32_t kPlayerTunic = 0x40000404, kPlayerTrousers = 0x40000405, kPlayerBoots = 0x40000406;
constexpr uint32_t kPlayerHair = 0x40000407, kPlayerSword = 0x40000408;
constexpr uint32_t kPlayerPackMap = 0x40000409;  // a map item in the backpack, with its course
constexpr uint32_t kPlayerFacialHair = 0x4000040F;  // a made character's beard, when it has one
constexpr uint16_t kPlayerBootsHue = 0x0021;
// Wanderer's green tunic and brown trousers: grey garments (in the world and on the paperdoll) in
// these hues.
constexpr uint16_t kPlayerTunicHue = 0x0041, kPlayerTrousersHue = 0x0055;
// Wanderer's skin: one of the skin tones the creation screen offers (hue numbers 1002 to 1058), near
// the figure's own colour, so that the paperdoll's grey body and the figure in the world agree.
constexpr uint16_t kPlayerSkinHue = 1005;
constexpr uint16_t kHumanBody = 400, kDogBody = 0xD9;
// The guard wears the demo's tunic (its shirt), trousers and boots, each with worn art in the
// world and on the paperdoll, and carries a lamp and a backpack.
constexpr uint16_t kShirt = datagen::demomobiles::kTunic;
constexpr uint16_t kShirtHue = 0x0021, kGroundCoinsHue = 0x0035;
constexpr int kShirtLayer = datagen::demomobiles::kTunicLayer, kLampLayer = 2, kPackLayer = 21;
constexpr uint32_t kGuardTrousers = 0x40000315, kGuardBoots = 0x40000316;
constexpr uint16_t kGuardHue = 0, kGuardTrousersHue = 0x0035;  // the figure's own skin
constexpr uint8_t kGuardFacing = 4, kDogFacing = 4, kDogNotoriety = 3, kGroundCoinsFlags = 0x20;
struct Worn {
    uint32_t serial;
    uint16_t graphic;
    int layer;
    uint16_t hue;  // 0: none sent
    const char* name;
};
constexpr Worn kGuardWears[] = {
    {kGuardShirt, kShirt, kShirtLayer, kShirtHue, "a tunic"},
    {kGuardTrousers, datagen::demomobiles::kTrousers, datagen::demomobiles::kTrousersLayer, kGuardTrousersHue,
     "a pair of trousers"},
    {kGuardBoots, datagen::demomobiles::kBoots, datagen::demomobiles::kBootsLayer, 0, "a pair of boots"},
    {kGuardLamp, w::kLamp, kLampLayer, 0, "an oil lamp"},
    {kGuardPack, datagen::demopaperdoll::kBackpack, kPackLayer, 0, "a backpack"},
};
constexpr int kChestX = w::kCentreX + 3, kChestY = w::kCentreY + 1;
constexpr int kGroundCoinsX = w::kCentreX - 2, kGroundCoinsY = w::kCentreY + 3;
constexpr int kGroundLampX = w::kCentreX + 4, kGroundLampY = w::kCentreY + 1;
constexpr int kGuardX = w::kCentreX + 1, kGuardY = w::kCentreY - 2;
constexpr int kDogX = w::kCentreX - 3, kDogY = w::kCentreY + 1;  // then one step to the south-east
constexpr int kDogStepY = w::kCentreY + 2;
constexpr uint16_t kChestCoinsAmount = 40, kGroundCoinsAmount = 7, kPackCoinsAmount = 12;
// A table in the hall with the village chronicle on it; in the player's backpack a blank book and a
// spellbook holding a few spells (spell numbers), from kFirstSpell on.
constexpr uint32_t kHallTable = 0x40000221, kChronicle = 0x40000222;
constexpr int kHallTableX = w::kHallX + 1, kHallTableY = w::kHallY;
constexpr uint32_t kBlankBook = 0x40000410, kSpellbook = 0x40000411, kFirstSpell = 0x40000420;
constexpr int kDemoSpells[] = {1, 2, 4, 9, 10, 17, 26};
}  // namespace demofill

// The fill's messages in the order a server sends them.
std::vector<Bytes> demoWorldFill();
// Appends the world entry (0x1B) of the player of the plan: its serial, place and facing.
void appendDemoWorldEntry(Scenario& scenario, const DemoPlayerPlan& player);
// Appends one send step per message of the fill.
void appendDemoWorldFill(Scenario& scenario);
// A game connection without log-in: accept, the seed, the game stream, the fill, the greeting of
// speech_messages.h (8-bit and UTF-16 speech), then the client's close (within closeTimeoutMs).
Scenario demoWorldScenario(uint32_t closeTimeoutMs);
// The same game connection with the player's world entry (0x1B) first, then the demo world played
// (world_session.h: what the player sees of it and the greeting first; then steps, speech, uses,
// clicks, lifts, drops and trades answered) until the client leaves; the player is placed (0x20)
// with the plan's serial and place and gets its walk keys first.
Scenario demoWorldPlayScenario(const DemoPlayerPlan& player);

}  // namespace shard
