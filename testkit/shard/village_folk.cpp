// The villagers' doings besides their words: after its answer a villager may act on a word of the
// player's speech. The guard bows to a greeting, asks the player's name with a text prompt, points
// to the island's guide on the web, asks for the client's version and checks it, and tells the time
// of day; the merchant waves to a greeting; the dog fetches the stick the player throws. The acts
// are data: a table of the villager, the word, an answer when it has none for the word yet, and the
// act's name, added to the villagers of the world; each act is a function of its name.
#include "shard/login_messages.h"
#include "shard/speech_messages.h"
#include "shard/world_fill.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include "datagen/demo_village_art.h"

#include <cstdio>
#include <utility>

namespace shard {

namespace {

namespace v = demovillage;
constexpr uint8_t kSpeech = 0;
constexpr uint16_t kFont = 3;
constexpr uint32_t kVersionCheckNumber = 0x0126040A;  // what the version check asks the client to echo
constexpr const char* kExpectedVersion = "1.26.4a";

// The acts the villagers take up, in the order their words are looked for.
struct Act {
    uint32_t villager;
    const char* word;
    const char* answer;  // added to the villager's answers when it has none for the word
    const char* act;
};
const Act kActs[] = {
    {demofill::kGuard, "hail", nullptr, "bow"},
    {demofill::kGuard, "hello", nullptr, "bow"},
    {demofill::kGuard, "name", nullptr, "ask-name"},
    {demofill::kGuard, "guide", "The island's guide is written up for travellers, %s. Have a look.", "web-guide"},
    {demofill::kGuard, "version", "Show me your papers, %s.", "version"},
    {demofill::kGuard, "time", "Let me look at the sky.", "time"},
    {demovendor::kVendor, "hello", "Good day to you, %s!", "wave"},
    {demovendor::kVendor, "hail", "Good day to you, %s!", "wave"},
    {demofill::kDog, "fetch", "*bounds after the stick*", "fetch"},
};

void say(WorldSession& s, const WorldThing& v, const std::string& text, uint8_t type = kSpeech)
{
    s.note("folk: " + v.name + " says '" + text + "'");
    s.send(speech(v.serial, v.graphic, type, v.replyHue, kFont, v.name, text));
}

void gesture(WorldSession& s, const WorldThing& v, uint8_t action, const char* what)
{
    // One play of the gesture's frames, forward, at the figure's usual pace.
    s.send(mobileAnimation(v.serial, action, 5, 1, 0, 0, 2));
    s.note(std::string("folk: ") + v.name + " " + what);
}

void askName(WorldSession& s, WorldThing& guard)
{
    say(s, guard, "And what is your name, traveller?");
    askWithPrompt(s, guard.serial, true);
}

void webGuide(WorldSession& s, WorldThing& guard)
{
    s.note(std::string("folk: ") + guard.name + " offers the guide at " + v::kGuideUrl);
    s.send(webPage(v::kGuideUrl));
}

void askVersion(WorldSession& s, WorldThing& guard)
{
    s.world().village.versionAsker = guard.serial;
    s.note("folk: the version query");
    s.send(versionQuery());
}

void fetch(WorldSession& s, WorldThing& dog)
{
    // The stick flies from the player to the dog.
    const WorldPlayer& p = s.world().player;
    s.send(draggedItemEffect(datagen::demovillage::kStick, 0, p.serial, static_cast<uint16_t>(p.x),
                             static_cast<uint16_t>(p.y), static_cast<int8_t>(p.z), dog.serial, static_cast<uint16_t>(dog.x),
                             static_cast<uint16_t>(dog.y), static_cast<int8_t>(dog.z)));
    s.note("folk: the stick flies to " + dog.name);
}

using ActFunction = void (*)(WorldSession&, WorldThing&);
const std::pair<const char*, ActFunction> kActFunctions[] = {
    {"bow", [](WorldSession& s, WorldThing& t) { gesture(s, t, v::kBow, "bows"); }},
    {"wave", [](WorldSession& s, WorldThing& t) { gesture(s, t, v::kWave, "waves"); }},
    {"ask-name", askName},
    {"web-guide", webGuide},
    {"version", askVersion},
    {"time", [](WorldSession& s, WorldThing& t) { tellTime(s, t); }},
    {"fetch", fetch},
};

// The version answer (0xBD): with the guard waiting for it, the guard reads it and the version
// check (0xBE) follows; otherwise (the client tells its version at the world entry) it is noted.
void versionAnswer(WorldSession& s, const Bytes& m)
{
    FieldReader r(m, 3);
    const std::string version = r.text();
    WorldState::Village& village = s.world().village;
    s.note("folk: the client's version is '" + version + "'");
    WorldThing* asker = village.versionCheck ? nullptr : s.world().find(village.versionAsker);
    if (!asker) return;
    if (version != kExpectedVersion) {
        village.versionAsker = 0;
        return say(s, *asker, "Version " + version + "? These papers are not from here.");
    }
    // The guard goes on waiting, for the check's answer now.
    say(s, *asker, "Version " + version + ". And the seal?");
    village.versionCheck = kVersionCheckNumber;
    s.send(versionCheck(kVersionCheckNumber));
}

// The check's answer (0xBE): the number echoed, then the version.
void versionCheckAnswer(WorldSession& s, const Bytes& m)
{
    FieldReader r(m, 3);
    const uint32_t echoed = r.u32();
    const std::string version = r.text();
    if (!r.ok()) return s.note("folk: a 0xBE too short to read");
    WorldState::Village& village = s.world().village;
    char line[96];
    std::snprintf(line, sizeof line, "folk: the version check echoes 0x%08X with '%s'", echoed, version.c_str());
    s.note(line);
    WorldThing* asker = s.world().find(village.versionAsker);
    if (!asker || !village.versionCheck) return;
    const bool good = echoed == village.versionCheck && version == kExpectedVersion;
    village.versionAsker = 0;
    village.versionCheck = 0;
    say(s, *asker, good ? "The seal is true. Welcome to the village." : "The seal is broken. I will keep an eye on you.");
}

// A prompt's answer (0x9A or 0xC2): to the prompt it answers, by its id; type 0 is a refusal.
void promptAnswer(WorldSession& s, const Bytes& m)
{
    PromptAnswer a;
    if (!readPromptAnswer(m, a)) return s.note("folk: a prompt's answer that cannot be read");
    auto& prompts = s.world().village.prompts;
    auto it = prompts.begin();
    while (it != prompts.end() && it->id != a.promptId) ++it;
    if (it == prompts.end()) return s.note("folk: the answer to prompt #" + std::to_string(a.promptId) + ", which was never asked");
    const WorldState::Village::Prompt asked = *it;
    prompts.erase(it);
    std::string text;
    for (char16_t u : a.text) text.push_back(u >= 0x20 && u < 0x7F ? static_cast<char>(u) : '?');
    if (text.size() > 30) text.resize(30);
    s.note("folk: prompt #" + std::to_string(a.promptId) + " answered '" + text + "'" + (a.type == 0 ? " (cancelled)" : ""));
    if (asked.serial == v::kHut) return nameHouse(s, a.type == 0 ? std::string() : text);
    WorldThing* asker = s.world().find(asked.serial);
    if (!asker) return;
    if (a.type == 0 || text.empty()) return say(s, *asker, "Keep your name to yourself, then.");
    s.world().village.playerCalled = text;
    say(s, *asker, "Well met, " + text + "! I shall remember you.");
}

}  // namespace

void askWithPrompt(WorldSession& s, uint32_t serial, bool unicode)
{
    WorldState::Village& village = s.world().village;
    const uint32_t id = village.nextPrompt++;
    village.prompts.push_back({id, serial, unicode});
    s.note(std::string("folk: asks prompt #") + std::to_string(id) + (unicode ? " (UTF-16)" : ""));
    // The prompt's own text is not shown by a client: the question is said before it.
    s.send(unicode ? unicodePrompt(serial, id, 0, u"") : prompt(serial, id, 0, ""));
}

void actOnSpeech(WorldSession& s, WorldThing& villager, const std::string& words)
{
    for (const auto& [word, act] : villager.acts) {
        if (words.find(word) == std::string::npos) continue;
        for (const auto& [name, function] : kActFunctions)
            if (act == name) function(s, villager);
        return;  // one act a line
    }
}

void installVillageFolk(WorldSession& session)
{
    WorldState& world = session.world();
    for (const Act& a : kActs) {
        WorldThing* t = world.find(a.villager);
        if (!t) continue;
        t->acts.emplace_back(a.word, a.act);
        if (!a.answer) continue;
        bool has = false;
        for (const auto& [keyword, reply] : t->replies) has = has || keyword == a.word;
        if (!has) t->replies.emplace_back(a.word, a.answer);
    }
    session.answer(0xBD, versionAnswer);
    session.answer(0xBE, versionCheckAnswer);
    session.answer(0x9A, promptAnswer);
    session.answer(0xC2, promptAnswer);
}

}  // namespace shard
