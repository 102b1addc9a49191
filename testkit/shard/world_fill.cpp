/*
 * Turns the demo island into a list of ready-made messages and wraps them in scenario steps, for
 * two ways of running a game connection. The scripted way plays the whole list, then the greeting,
 * one send step per message, and waits for the client to close. The played way sends just the
 * player's entry and then hands the connection to a live session, so the list is not used there.
 * Both start with the accept, seed and game steps in that order, and the steps appended after them
 * keep the order of the calls.
 */
#include "shard/world_fill.h"

#include "shard/login_messages.h"

#include "datagen/demo_books.h"
#include "shard/speech_messages.h"

namespace shard {

namespace {
// The casts keep the low 16 bits without a check, so graphic and place must lie within 0 to 65535.
// Fields not set here keep their defaults, and callers change them on the returned copy before it
// is made into a message.
WorldItem placed(uint32_t serial, int graphic, int x, int y)
{
    WorldItem item;
    item.serial = serial;
    item.graphic = static_cast<uint16_t>(graphic);
    item.x = static_cast<uint16_t>(x);
    item.y = static_cast<uint16_t>(y);
    return item;
}
}  // namespace

std::vector<Bytes> demoWorldFill()
{
    using namespace demofill;
    auto at = [](int v) { return static_cast<uint16_t>(v); };
    std::vector<Bytes> out;
    // The houses (multi items), the chest, then what lies on the ground.
    out.push_back(worldItem(placed(kCottage, 0x4000 + w::kCottage, w::kCottageX, w::kCottageY)));
    out.push_back(worldItem(placed(kHall, 0x4000 + w::kHall, w::kHallX, w::kHallY)));
    out.push_back(worldItem(placed(kChest, w::kChest, kChestX, kChestY)));
    WorldItem coins = placed(kGroundCoins, w::kCoins, kGroundCoinsX, kGroundCoinsY);
    coins.amount = kGroundCoinsAmount;
    coins.hue = kGroundCoinsHue;
    coins.flags = kGroundCoinsFlags;
    out.push_back(worldItem(coins));
    // The hall's table with the chronicle on it.
    out.push_back(worldItem(placed(kHallTable, datagen::demobooks::kTable, kHallTableX, kHallTableY)));
    WorldItem chronicle = placed(kChronicle, datagen::demobooks::kBook, kHallTableX, kHallTableY);
    // The book shares the table's tile, so its height alone puts it on the table top.
    chronicle.z = static_cast<int8_t>(datagen::demobooks::kTableHeight);
    out.push_back(worldItem(chronicle));
    WorldItem lamp = placed(kGroundLamp, w::kLamp, kGroundLampX, kGroundLampY);
    // For the lamp the direction field carries its light, not a facing.
    lamp.direction = static_cast<uint8_t>(w::kLampLight);
    out.push_back(worldItem(lamp));
    // The chest's contents.
    out.push_back(containerContents({
        ContainedItem{kChestCoins, w::kCoins, 0, kChestCoinsAmount, 30, 30, kChest, 0},
        ContainedItem{kChestLamp, w::kLamp, 0, 1, 60, 40, kChest, 0},
    }));
    // The guard with its equipment, and coins put into its backpack.
    MobileState guard{kGuard, kHumanBody, at(kGuardX), at(kGuardY), 0, kGuardFacing, kGuardHue, 0, 1};
    std::vector<WornItem> worn;
    for (const Worn& t : kGuardWears) {
        worn.push_back(WornItem{t.serial, t.graphic, static_cast<uint8_t>(t.layer), {}});
        // A table hue of 0 leaves the worn item's hue unset, as for the boots; the tunic gets
        // 0x0021.
        if (t.hue) worn.back().hue = t.hue;
    }
    out.push_back(mobileIncoming(guard, worn));
    // The coins name the backpack as their container, so they follow the guard's message, which
    // introduces it as worn.
    out.push_back(containerItem({kPackCoins, w::kCoins, 0, kPackCoinsAmount, 20, 20, kGuardPack, 0}));
    // The dog comes into view and takes a step.
    MobileState dog{kDog, kDogBody, at(kDogX), at(kDogY), 0, kDogFacing, 0, 0, kDogNotoriety};
    out.push_back(mobileIncoming(dog, {}));
    // The same state is sent again with y one tile larger, so serial, body and x match the dog
    // already in view.
    dog.y = at(kDogStepY);
    out.push_back(mobileMoved(dog));
    return out;
}

void appendDemoWorldEntry(Scenario& scenario, const DemoPlayerPlan& player)
{
    CharacterConfirm c;
    c.serial = player.serial;
    c.x = static_cast<uint16_t>(player.x);
    c.y = static_cast<uint16_t>(player.y);
    c.z = static_cast<int16_t>(player.z);
    // The mask keeps the low three bits, the eight facings 0 to 7: a facing of 9 would be sent as
    // 1.
    c.direction = static_cast<uint8_t>(player.facing & 7);
    Step s;
    s.kind = Step::Send;
    s.bytes = characterConfirmed(c);
    scenario.steps.push_back(std::move(s));
}

void appendDemoWorldFill(Scenario& scenario)
{
    // The temporary list lives until the loop ends, so each message can be moved out instead of
    // copied.
    for (Bytes& message : demoWorldFill()) {
        Step s;
        s.kind = Step::Send;
        s.bytes = std::move(message);
        scenario.steps.push_back(std::move(s));
    }
}

Scenario demoWorldScenario(uint32_t closeTimeoutMs)
{
    Scenario sc;
    for (Step::Kind k : {Step::Accept, Step::Seed, Step::Game}) {
        Step s;
        s.kind = k;
        sc.steps.push_back(s);
    }
    appendDemoWorldFill(sc);
    for (Bytes& message : demoWorldGreeting()) {
        Step s;
        s.kind = Step::Send;
        s.bytes = std::move(message);
        sc.steps.push_back(std::move(s));
    }
    Step close;
    close.kind = Step::WaitClose;
    close.timeoutMs = closeTimeoutMs;
    sc.steps.push_back(close);
    return sc;
}

Scenario demoWorldPlayScenario(const DemoPlayerPlan& player)
{
    Scenario sc;
    for (Step::Kind k : {Step::Accept, Step::Seed, Step::Game}) {
        Step s;
        s.kind = k;
        // A client started beside the shard may take its time to come up (a sanitised build on a
        // busy machine takes more than the usual ten seconds).
        if (k == Step::Accept) s.timeoutMs = 120000;
        sc.steps.push_back(s);
    }
    appendDemoWorldEntry(sc, player);
    // The world sends what the player sees (world_view.cpp), then the greeting.
    Step play;
    play.kind = Step::Play;
    DemoPlayerPlan placed = player;
    placed.placeFirst = true;
    // The plan is captured by value because the step runs after this function has returned, when a
    // reference to the local copy would dangle.
    play.world = [placed](const std::vector<Bytes>&) {
        std::unique_ptr<WorldSession> session = demoWorldSession(placed);
        for (Bytes& message : demoWorldGreeting()) session->send(std::move(message));
        return session;
    };
    // Play has no time limit of its own, since a session lasts as long as the client stays.
    play.timeoutMs = kWaitForever;
    sc.steps.push_back(std::move(play));
    return sc;
}

}  // namespace shard
