// The demo world's skills, profiles and tips: the player's skills (the demo's skills with values
// of their own) sent whole for every skills request, their locks kept as the client changes them,
// their uses answered with a line and now and then a gain;
// the profiles of the player (the biography the player last sent back) and of the villagers; and a
// short list of tips that the tip requests page through, both ways and round.
#include "datagen/demo.h"
#include "shard/speech_messages.h"
#include "shard/world_fill.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <cstdio>
#include <cstdlib>

namespace shard {

namespace {

// The type byte of a 0x34 status request that asks for skills. world_status.cpp has its own
// constant of this value for requests made during play, so the two must stay equal.
constexpr uint8_t kStatusSkills = 5;

const char* const kTips[] = {
    "Double-click a chest to look inside it. Drag what you want from its window into your pack.",
    "Villagers answer when spoken to. Greet the guard by the square and hear what the island says.",
    ("Your skills window groups your skills as you like: drag a skill onto a group's name to move it, "
     "click a selected group's name to rename it."),
};

// A 32-bit number has at most ten digits, so 16 chars hold it with its ending zero.
std::string numberText(unsigned n)
{
    char t[16];
    std::snprintf(t, sizeof t, "%u", n);
    return t;
}

// The whole list, a 0x3A of kind 0. Numbers count from 1 here because a zero number ends the list:
// skill 0 goes out as 1. skillUpdate sends the same skill as 0.
Bytes skillList(const WorldState& world)
{
    MessageWriter m(0x3A);
    m.u8(0);
    for (const auto& [number, skill] : world.skills)
        m.u16(static_cast<uint16_t>(number + 1)).u16(skill.value).u16(skill.base).u8(skill.lock);
    m.u16(0);
    return m.finish();
}

// One skill's new values (0x3A kind 255; its number counted from 0).
Bytes skillUpdate(int number, const WorldSkill& skill)
{
    MessageWriter m(0x3A);
    m.u8(0xFF).u16(static_cast<uint16_t>(number)).u16(skill.value).u16(skill.base).u8(skill.lock);
    return m.finish();
}

// The skill's name as the client shows it (the demo's patch file renames skill 0); empty for a
// number the data has no skill for.
std::string skillName(int number)
{
    const datagen::DemoContents& demo = datagen::demoContents();
    // The sign is tested first, since a negative number cast to size_t would become a huge index.
    if (number < 0 || static_cast<size_t>(number) >= demo.skillNames.size()) return {};
    if (number == 0 && !demo.skillNames[0].empty()) return demo.patchedSkill0;
    return demo.skillNames[static_cast<size_t>(number)];
}

constexpr uint16_t kSystemHue = 0x03B2, kSystemFont = 3;
constexpr uint8_t kSystemLine = 0;

void systemLine(WorldSession& s, const std::string& text)
{
    s.send(speech(0xFFFFFFFF, 0xFFFF, kSystemLine, kSystemHue, kSystemFont, "System", text));
}

// The number indexes the list unchecked, so pass only what tipAfter returned.
Bytes tip(const WorldState& world, unsigned number)
{
    return tipText(kTipKind, number, world.tips[number]);
}

// The tip after (or before) a number; a number outside the list starts it.
unsigned tipAfter(const WorldState& world, unsigned number, bool forward)
{
    // The list must hold a tip, which installSkillAnswers sees to. With three tips, 2 forward
    // gives 0 and 0 back gives (0 + 3 - 1) % 3 = 2; adding n first keeps the unsigned subtraction
    // from wrapping. A number outside the list, such as 0xFFFF, gives 0 forward and 2 back.
    const unsigned n = static_cast<unsigned>(world.tips.size());
    if (number >= n) return forward ? 0 : n - 1;
    return forward ? (number + 1) % n : (number + n - 1) % n;
}

// The title goes as 8-bit text, then header and biography as UTF-16, each closed by its own zero
// unit. An empty header still sends its zero, so the biography stays the third text.
Bytes profile(uint32_t serial, const std::string& title, const std::u16string& header, const std::u16string& bio)
{
    MessageWriter m(0xB8);
    m.u32(serial).zeroTerminated(title);
    for (const std::u16string* s : {&header, &bio}) {
        for (char16_t u : *s) m.u16(u);
        m.u16(0);
    }
    return m.finish();
}

void lockChange(WorldSession& s, const Bytes& m)
{
    FieldReader r(m, 3);
    const uint16_t skill = r.u16();
    const uint8_t lock = r.u8();
    // The fields count only once the reader reports that all of them were there.
    if (!r.ok()) return s.note("world: a lock change too short to read");
    auto it = s.world().skills.find(skill);
    // Locks are 0, 1 and 2. A refused change leaves the skill as it was, and the client gets no
    // message either way.
    if (it == s.world().skills.end() || lock > 2)
        return s.note("world: lock " + numberText(lock) + " of skill " + numberText(skill) + " refused");
    it->second.lock = lock;
    s.note("world: skill " + numberText(skill) + " locked " + numberText(lock));
}

void profileMessage(WorldSession& s, const Bytes& m)
{
    FieldReader r(m, 3);
    const uint8_t mode = r.u8();
    const uint32_t serial = r.u32();
    if (!r.ok()) return s.note("world: a profile message too short to read");
    WorldState& world = s.world();
    // Mode 1 brings an edited biography; any other mode asks for a profile.
    if (mode == 1) {
        r.u16();
        const uint16_t n = r.u16();
        std::u16string text;
        // Reading stops at the stated count or when less than one whole unit is left, so a count
        // larger than the message cannot run past its end.
        for (uint16_t i = 0; i < n && r.remaining() >= 2; ++i) text.push_back(static_cast<char16_t>(r.u16()));
        if (serial != world.player.serial) return s.note("world: a profile edit for another character refused");
        world.playerProfile = text;
        return s.note("world: the player's profile kept (" + numberText(n) + " units)");
    }
    if (serial == world.player.serial) {
        s.note("world: the player's profile");
        return s.send(profile(serial, world.player.name, u"", world.playerProfile));
    }
    const WorldThing* t = world.find(serial);
    if (!t || !t->mobile) return s.note("world: a profile of no one in the world");
    s.note("world: the profile of " + t->name);
    const std::u16string bio = serial == demofill::kGuard
                                   ? u"Keeps the peace of the square. Knows every road of the island by heart."
                                   : u"Lives in the village.";
    s.send(profile(serial, t->name, u"Of the island", bio));
}

void tipRequest(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint16_t number = r.u16();
    const uint8_t forward = r.u8();
    if (!r.ok()) return s.note("world: a tip request too short to read");
    const unsigned next = tipAfter(s.world(), number, forward != 0);
    s.note("world: tip " + numberText(next));
    s.send(tip(s.world(), next));
}

}  // namespace

void useSkill(WorldSession& s, const std::string& text)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    WorldState& world = s.world();
    // Text without a leading number leaves end at its start. Without this test strtol's 0 would
    // count as a use of skill 0. Anything after the number is ignored.
    auto it = end == text.c_str() ? world.skills.end() : world.skills.find(static_cast<int>(number));
    if (it == world.skills.end())
        return s.unanswered("skills: a use of no skill of the player (\"" + text.substr(0, 20) + "\"); no answer",
                            "skills: a use of no skill of the player");
    const std::string name = skillName(it->first);
    // Refused before the use is counted, so these tries don't shift which uses gain.
    if (!datagen::demoSkillUsable(static_cast<size_t>(it->first))) {
        s.note("skills: " + name + " is not used directly");
        return systemLine(s, name + " is not a skill you use directly.");
    }
    WorldSkill& skill = it->second;
    ++skill.uses;
    systemLine(s, "You try your hand at " + name + ".");
    // Odd uses gain: the first, third and so on, while the lock is 0 and the value is below the
    // cap. Uses without a gain still count. From 340, the first use gives 341 and the second
    // leaves it there.
    const bool gains = skill.uses % 2 == 1 && skill.lock == 0 && skill.value < kSkillCap;
    if (!gains) return s.note("skills: " + name + " used (use " + numberText(static_cast<unsigned>(skill.uses)) + ")");
    // Value and base rise together, which keeps the distance between them; both must change before
    // skillUpdate reads them below.
    ++skill.value;
    ++skill.base;
    s.note("skills: " + name + " used and raised to " + numberText(skill.value));
    s.send(skillUpdate(it->first, skill));
}

void answerSkillsRequest(WorldSession& s)
{
    s.note("world: skills asked for: the whole list");
    s.send(skillList(s.world()));
}

// Picks out of the messages received during world entry those to be answered later. Each size is
// tested before its bytes are read. Of several tip requests the last one counts, while the 0xBB
// numbers are all kept in order.
void noteWorldEntryRequests(DemoPlayerPlan& plan, const std::vector<Bytes>& received)
{
    for (const Bytes& m : received) {
        if (m.size() >= 10 && m[0] == 0x34 && m[5] == kStatusSkills) plan.skillsAsked = true;
        if (m.size() >= 4 && m[0] == 0xA7) {
            plan.tipAsked = true;
            // High byte first: bytes 0x01 0x02 give 258.
            plan.tipNumber = static_cast<uint16_t>(m[1] << 8 | m[2]);
            plan.tipForward = m[3];
        }
        if (m.size() >= 5 && m[0] == 0xBB)
            plan.messengerAsked.push_back(uint32_t(m[1]) << 24 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 8 | m[4]);
    }
}

void installSkillAnswers(WorldSession& session, const DemoPlayerPlan& plan)
{
    WorldState& world = session.world();
    const std::vector<std::string>& names = datagen::demoContents().skillNames;
    for (size_t i = 0; i < names.size() && i < 50; ++i) {
        // A nameless skill gets no entry, so later uses and lock changes of it find nothing and
        // are refused.
        if (names[i].empty()) continue;
        WorldSkill k;
        if (plan.made) {
            // A character made in this run has the three skills it chose, at their values.
            for (int j = 0; j < 3; ++j)
                if (plan.made->skill[j] == i && plan.made->skillValue[j]) k.base = k.value = static_cast<uint16_t>(plan.made->skillValue[j] * 10);
        } else {
            // Spreads the bases over 150 to 849 and adds 0, 25, 50 or 75 for the value. Skill 5
            // gets 150 + 865 % 700 = 315 and, with 5 % 4 = 1, a value of 340.
            k.base = static_cast<uint16_t>(150 + (i * 173) % 700);
            k.value = static_cast<uint16_t>(k.base + (i % 4) * 25);
        }
        world.skills[static_cast<int>(i)] = k;
    }
    // Profile and tips are filled only when empty, so what the world already holds is kept.
    if (world.playerProfile.empty()) world.playerProfile = u"A traveller new to the island.";
    if (world.tips.empty()) world.tips.assign(std::begin(kTips), std::end(kTips));
    session.answer(0x3A, lockChange);
    session.answer(0xB8, profileMessage);
    session.answer(0xA7, tipRequest);
    // What the world entry asked for, at the start.
    session.atStart([plan](WorldSession& s) {
        if (plan.skillsAsked) s.send(skillList(s.world()));
        if (plan.tipAsked) s.send(tip(s.world(), tipAfter(s.world(), plan.tipNumber, plan.tipForward != 0)));
    });
}

}  // namespace shard
