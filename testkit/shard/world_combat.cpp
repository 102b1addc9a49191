// The demo world's fights: a mobile the player attacks (0x05, sent for a double click in war mode)
// becomes the combat target (0xAA), which the client shows with a health bar under it; each attack
// takes some of its hits, told in its status (0x11). When the player goes back to peace (0x72), the
// combat target ends (0xAA with serial 0).
#include "shard/world_messages.h"
#include "shard/world_session.h"
#include "shard/world_status.h"

#include <algorithm>
#include <cstdio>

namespace shard {

namespace {

std::string serialText(uint32_t serial)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", serial);
    return b;
}

void attackRequest(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    if (!r.ok()) return s.unanswered("combat: a 0x05 too short to read; no answer");
    WorldThing* t = s.world().find(serial);
    if (!t || !t->mobile || t->container) return s.note("combat: " + serialText(serial) + " is no mobile to attack");
    t->hits = static_cast<uint16_t>(std::max(1, t->hits - static_cast<int>(kAttackDamage)));
    s.world().combatTarget = serial;
    s.note("combat: the player attacks " + t->name + " (" + std::to_string(t->hits) + " of " +
           std::to_string(t->maxHits) + " hits)");
    s.send(combatTarget(serial));
    s.send(mobileStatusOf(*t));
}

// After the war-mode answer: peace ends the fight.
void followWarMode(WorldSession& s, const Bytes& m)
{
    if (m.empty() || m[0] != 0x72 || s.world().player.war || !s.world().combatTarget) return;
    s.world().combatTarget = 0;
    s.note("combat: the player is at peace; no combat target");
    s.send(combatTarget(0));
}

}  // namespace

void installCombatAnswers(WorldSession& session)
{
    session.answer(0x05, attackRequest);
    session.follow(followWarMode);
}

}  // namespace shard
