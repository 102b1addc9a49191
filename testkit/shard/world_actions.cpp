// The demo world's answers to the player's actions: the war-mode request (0x72) is granted and said
// back; the speech "target" makes the world ask for a target (0x6C, a place or an object) and every
// target answer is noted with what it names; a name request (0x98) for a known mobile is answered
// with its name; a rename (0x75) names the dog. A death choice (0x2C) and a generic gump's reply
// (0xB1) have no answer in the demo, and say why.
#include "shard/login_road.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"
#include "shard/world_status.h"

#include <cstdio>

namespace shard {

namespace {

constexpr uint8_t kLocationTarget = 1;

void warModeRequest(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    uint8_t war = r.u8(), a = r.u8(), b = r.u8(), c = r.u8();
    if (!r.ok()) return s.unanswered("war: a 0x72 too short to read; no answer");
    s.note(war ? "war: the player is at war" : "war: the player is at peace");
    s.world().player.war = war != 0;
    s.send(warMode(war ? 1 : 0, a, b, c));
}

void targetAnswer(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    uint8_t type = r.u8();
    uint32_t id = r.u32();
    r.u8();  // the cursor flag
    uint32_t serial = r.u32();
    uint16_t x = r.u16(), y = r.u16(), z = r.u16(), graphic = r.u16();
    if (!r.ok()) return s.note("target: a 0x6C too short to read");
    char line[160];
    const bool cancelled = serial == 0 && x == 0xFFFF && y == 0xFFFF;
    if (cancelled)
        std::snprintf(line, sizeof line, "target: #%u cancelled", id);
    else
        std::snprintf(line, sizeof line, "target: #%u answered type=%u serial=0x%08X at %u,%u,%d graphic=0x%04X", id,
                      type, serial, x, y, static_cast<int16_t>(z), graphic);
    s.note(line);
    // A request that waits for its answer gets it once.
    auto& awaited = s.world().awaitedTargets;
    auto it = awaited.find(id);
    if (it == awaited.end()) return;
    auto then = std::move(it->second);
    awaited.erase(it);
    then(s, TargetPick{type, id, serial, x, y, static_cast<int16_t>(z), graphic, cancelled});
}

void nameRequest(WorldSession& s, const Bytes& m)
{
    FieldReader r(m, 3);  // after the id and the message's length
    uint32_t serial = r.u32();
    if (!r.ok()) return s.unanswered("name: a 0x98 too short to read; no answer");
    const WorldThing* t = s.world().find(serial);
    if (!t || !t->mobile) return s.note("name: no mobile to name");
    s.note("name: " + t->name);
    s.send(mobileName(serial, t->name));
}

// 0x75: the serial, the name (30 bytes). A renamable mobile takes a name the shard's rules take
// (those of a character's name) and says so; any other rename is answered with the status under the
// name it keeps, since the client shows what it sent until the server says otherwise.
void renameRequest(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    const std::string name = r.fixedText(30);
    if (!r.ok()) return s.unanswered("rename: a 0x75 too short to read; no answer");
    WorldThing* t = s.world().find(serial);
    if (!t || !t->mobile) return s.unanswered("rename: a rename of no mobile of the world; no answer");
    if (!t->renamable) {
        s.note("rename: " + t->name + " keeps its name");
        return s.send(mobileStatusOf(*t));
    }
    if (refusedCharacterName(name, {})) {
        s.note("rename: the name '" + name + "' refused for " + t->name);
        s.send(speech(0xFFFFFFFF, 0xFFFF, 0, 0x03B2, 3, "System",
                      "That name will not do: two to sixteen letters, with single spaces between words."));
        return s.send(mobileStatusOf(*t));
    }
    s.note("rename: " + t->name + " is now called " + name);
    t->name = name;
    t->named = true;
    s.send(mobileStatusOf(*t));
    s.send(speech(t->serial, t->graphic, 2, t->replyHue, 3, t->name, "*wags its tail at its new name*"));
}

}  // namespace

void askForTarget(WorldSession& session)
{
    uint32_t id = ++session.world().targetRequests;
    session.note("target: asks #" + std::to_string(id));
    session.send(targetRequest(kLocationTarget, id, 0));
}

void installActionAnswers(WorldSession& session)
{
    session.answer(0x72, warModeRequest);
    session.answer(0x6C, targetAnswer);
    session.answer(0x98, nameRequest);
    session.answer(0x75, renameRequest);
    // The demo world never kills the player (no death screen, 0x2C, is sent), so the client sends a
    // death choice only after a death screen of another shard's making; nothing answers it here.
    session.answer(0x2C, [](WorldSession& s, const Bytes& m) {
        s.unanswered("death: a death choice (" + std::to_string(m.size() > 1 ? m[1] : 0) +
                         ") while the player lives; no answer",
                     "death: a death choice while the player lives");
    });
    // The demo world opens no generic gump (0xB0), so a reply to one names a gump it never sent.
    session.answer(0xB1, [](WorldSession& s, const Bytes&) {
        s.unanswered("gumps: a reply to a generic gump the demo world never opened; no answer");
    });
}

}  // namespace shard
