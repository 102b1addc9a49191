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

// The text of a fixed field: up to its first zero, never past the field.
std::string field(const Bytes& m, size_t at, size_t n)
{
    std::string out;
    for (size_t i = at; i < at + n && i < m.size() && m[i] != 0; ++i) out.push_back(static_cast<char>(m[i]));
    return out;
}

// The account book's answer to a log-in: nothing more to send when it lets the client in (or
// the game log-in's character list), else the refusal that ends the road.
Step checkAccount(const LoginRoadPlan& plan, bool gameServer)
{
    Step s;
    s.kind = Step::Answer;
    auto book = plan.accounts;
    s.answer = [book, gameServer](const Bytes& received, bool& ends) {
        std::string name, password;
        const datagen::ShardAccount* account = nullptr;
        if (loginCredentials(received, name, password)) account = datagen::findShardAccount(*book, name);
        if (!account || !account->accepts(password)) {
            ends = true;
            return std::vector<Bytes>{loginDenied(0)};
        }
        if (!gameServer) return std::vector<Bytes>{};
        std::vector<CharacterSlot> slots;
        for (const std::string& c : account->characters) slots.push_back(CharacterSlot{c, ""});
        return std::vector<Bytes>{characterList(slots, {{0, "Corvessa", "The Green"}})};
    };
    return s;
}

// The serving road's scenario waits for the player at every step.
Scenario waitingAsPlanned(Scenario sc, const LoginRoadPlan& plan)
{
    if (plan.waitForever)
        for (Step& s : sc.steps) s.timeoutMs = kWaitForever;
    return sc;
}

}  // namespace

bool loginCredentials(const Bytes& m, std::string& account, std::string& password)
{
    if (!m.empty() && m[0] == 0x80 && m.size() >= 61) {
        account = field(m, 1, 30);
        password = field(m, 31, 30);
        return true;
    }
    if (!m.empty() && m[0] == 0x91 && m.size() >= 65) {
        account = field(m, 5, 30);
        password = field(m, 35, 30);
        return true;
    }
    return false;
}

Scenario loginServerScenario(const LoginRoadPlan& plan)
{
    Scenario sc;
    sc.ignored.insert(0xA4);  // the hardware profile, when the client's changed
    sc.steps = {simple(Step::Accept), simple(Step::Seed), simple(Step::Login), expect(0x80)};
    if (plan.accounts) sc.steps.push_back(checkAccount(plan, false));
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
    return waitingAsPlanned(sc, plan);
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
    if (plan.accounts) sc.steps.push_back(checkAccount(plan, true));
    else sc.steps.push_back(send(characterList(plan.characters, {{0, "Corvessa", "The Green"}})));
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
    // Then the demo world plays until the client leaves, as the character the client played.
    Step world = simple(Step::Play);
    world.timeoutMs = plan.closeTimeoutMs;
    DemoPlayerPlan player;
    player.serial = plan.playerSerial;
    player.x = c.x;
    player.y = c.y;
    player.z = c.z;
    player.facing = c.direction;
    player.walkKeys.assign(std::begin(plan.walkKeys), std::end(plan.walkKeys));
    world.world = [player](const std::vector<Bytes>& received) {
        DemoPlayerPlan played = player;
        noteWorldEntryRequests(played, received);
        for (auto m = received.rbegin(); m != received.rend(); ++m)
            if (m->size() >= 35 && (*m)[0] == 0x5D) {
                std::string name = field(*m, 5, 30);
                if (!name.empty()) played.name = name;
                break;
            }
        return demoWorldSession(played);
    };
    sc.steps.push_back(world);
    return waitingAsPlanned(sc, plan);
}

}  // namespace shard
