// The demo world's status answers: a status request (0x34) of type 4 gets the mobile's status
// (0x11): the player's in full, with the gold its backpack holds; a villager's with its hits only.
// Type 5 asks for the skills list (world_skills.cpp). Once the player's status was asked for, a
// change of the player's gold (coins moved in or out) sends the full status again.
#include "datagen/demo_world.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"
#include "shard/world_status.h"

#include <cstdio>
#include <memory>
#include <string>

namespace shard {

namespace {

constexpr uint8_t kStatusType = 4, kStatusSkills = 5;
constexpr uint16_t kCoins = datagen::demoworld::kCoins;

MobileStatus playerStatus(const WorldState& world)
{
    const WorldPlayer& p = world.player;
    MobileStatus st;
    st.serial = p.serial;
    st.name = p.name;
    st.hits = p.hits;
    st.maxHits = p.maxHits;
    st.extended = true;
    st.sex = p.sex;
    st.strength = p.strength;
    st.dexterity = p.dexterity;
    st.intelligence = p.intelligence;
    st.stamina = p.stamina;
    st.maxStamina = p.maxStamina;
    st.mana = p.mana;
    st.maxMana = p.maxMana;
    st.gold = playerGold(world);
    st.armor = p.armor;
    st.weight = p.weight;
    return st;
}

// What the player's window was last told, once it asked.
struct Followed {
    bool asked = false;
    uint32_t gold = 0;
};

void statusRequest(WorldSession& s, const Bytes& m, Followed& followed)
{
    FieldReader r(m);
    r.u32();  // the lead-in
    const uint8_t type = r.u8();
    const uint32_t serial = r.u32();
    if (!r.ok()) {
        s.unanswered("status: a request too short to read; no answer");
        return;
    }
    if (type == kStatusSkills) return answerSkillsRequest(s);
    if (type != kStatusType) return s.unanswered("world: status request of type " + std::to_string(type) + "; no answer");
    const WorldState& world = s.world();
    if (serial == world.player.serial) {
        const MobileStatus st = playerStatus(world);
        followed.asked = true;
        followed.gold = st.gold;
        s.note("status: the status of " + st.name);
        return s.send(mobileStatus(st));
    }
    const WorldThing* t = s.world().find(serial);
    if (!t || !t->mobile) {
        char line[64];
        std::snprintf(line, sizeof line, "status: 0x%08X is no mobile of the world", serial);
        return s.note(line);
    }
    // A mobile the player may name and has not named yet asks for its name.
    const bool askName = t->renamable && !t->named;
    s.note("status: the status of " + t->name + (askName ? ", its name asked for" : ""));
    s.send(mobileStatusOf(*t, askName));
}

}  // namespace

Bytes playerFullStatus(const WorldState& world) { return mobileStatus(playerStatus(world)); }

Bytes mobileStatusOf(const WorldThing& mobile, bool askName)
{
    MobileStatus st;
    st.serial = mobile.serial;
    st.name = mobile.name;
    st.hits = mobile.hits;
    st.maxHits = mobile.maxHits;
    st.renameAllowed = askName ? 1 : 0;
    return mobileStatus(st);
}

uint32_t playerGold(const WorldState& world)
{
    uint32_t gold = 0;
    std::vector<uint32_t> open = {world.player.serial};
    // Every container worn or held within, each visited once (the demo's containers hold no loops).
    for (size_t i = 0; i < open.size() && i < 256; ++i)
        for (const WorldThing* t : world.contentsOf(open[i])) {
            if (t->graphic == kCoins) gold += t->amount;
            if (t->use == UseAnswer::OpenContainer) open.push_back(t->serial);
        }
    return gold;
}

void installStatusAnswers(WorldSession& session)
{
    auto followed = std::make_shared<Followed>();
    session.answer(0x34, [followed](WorldSession& s, const Bytes& m) { statusRequest(s, m, *followed); });
    session.follow([followed](WorldSession& s, const Bytes&) {
        if (!followed->asked) return;
        const uint32_t gold = playerGold(s.world());
        if (gold == followed->gold) return;
        followed->gold = gold;
        s.note("status: the player's gold is now " + std::to_string(gold));
        s.send(mobileStatus(playerStatus(s.world())));
    });
}

}  // namespace shard
