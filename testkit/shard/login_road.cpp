#include "shard/login_road.h"

#include "datagen/demo_world.h"
#include "shard/world_fill.h"

namespace shard {

namespace {

Step simple(Step::Kind kind)
{
    Step s;
    s.kind = kind;
    return s;
}

Step expect(uint8_t id)
{
    Step s;
    s.kind = Step::Expect;
    s.id = id;
    return s;
}

Step send(const Bytes& message)
{
    Step s;
    s.kind = Step::Send;
    s.bytes = message;
    return s;
}

}  // namespace

Scenario loginServerScenario(const LoginRoadPlan& plan)
{
    Scenario sc;
    sc.ignored.insert(0xA4);  // the hardware profile, when the client's changed
    sc.steps = {simple(Step::Accept), simple(Step::Seed), simple(Step::Login), expect(0x80)};
    ShardListEntry entry;
    entry.index = plan.shardIndex;
    entry.name = plan.shardName;
    entry.address = plan.gameAddress;
    sc.steps.push_back(send(gameServerList(1, {entry})));
    sc.steps.push_back(expect(0xA0));
    sc.steps.push_back(send(gameServerAddress(plan.gameAddress, plan.gamePort, plan.key)));
    Step close = simple(Step::WaitClose);
    close.timeoutMs = plan.closeTimeoutMs;
    sc.steps.push_back(close);
    return sc;
}

Scenario gameServerScenario(const LoginRoadPlan& plan)
{
    namespace w = datagen::demoworld;
    Scenario sc;
    // What the client sends on entering the world besides the version: tips, messenger, status.
    sc.ignored.insert({0xA7, 0xBB, 0x34});
    Step seed = simple(Step::Seed);
    seed.value = plan.key;
    seed.checkValue = true;
    sc.steps = {simple(Step::Accept), seed, simple(Step::Game), expect(0x91)};
    sc.steps.push_back(send(characterList(plan.characters, {{0, "Corvessa", "The Green"}})));
    sc.steps.push_back(expect(0x5D));
    CharacterConfirm c;
    c.serial = plan.playerSerial;
    c.x = static_cast<uint16_t>(w::kStandX);
    c.y = static_cast<uint16_t>(w::kStandY);
    c.z = static_cast<int16_t>(w::kStandZ);
    sc.steps.push_back(send(characterConfirmed(c)));
    MessageWriter keys(0xBF);
    keys.u16(1);
    for (uint32_t k : plan.walkKeys) keys.u32(k);
    sc.steps.push_back(send(keys.finish()));
    sc.steps.push_back(send(loginComplete()));
    sc.steps.push_back(expect(0xBD));
    appendDemoWorldFill(sc);
    Step close = simple(Step::WaitClose);
    close.timeoutMs = plan.closeTimeoutMs;
    sc.steps.push_back(close);
    return sc;
}

}  // namespace shard
