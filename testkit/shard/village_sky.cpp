// The demo's day: a round of phases, each lasting the plan's skyTurnMs on the shard's clock, each sent
// in its turn even when the shard's turn comes late (it catches up phase by phase). A phase
// tells the client its time of day (0x5B) and its overall light (0x4F), and brings or ends the rain
// (0x65; renewed while it lasts, since a client lets weather thin out that the server does not
// renew) with the ambient sound of rain (0x54 mode 0). The lamps of the island light the dark by
// themselves; the lamp the player carries lightens it around the player (its personal light, 0x4E).
#include "shard/speech_messages.h"
#include "shard/world_session.h"

#include "datagen/demo_village_art.h"

namespace shard {

const SkyPhase kSkyPhases[] = {
    {"morning", 9, 0, 0, "nine o'clock in the morning"},
    {"afternoon", 15, 3, 40, "three o'clock in the afternoon"},  // clouds come up, and the rain
    {"evening", 19, 12, 25, "seven o'clock in the evening"},     // dusk, in a lighter rain
    {"night", 23, 21, 0, "eleven o'clock at night"},             // the rain is over
    {"dawn", 5, 9, 0, "five o'clock, and the sun comes up"},
};
const size_t kSkyPhaseCount = sizeof kSkyPhases / sizeof kSkyPhases[0];

namespace {

constexpr uint8_t kRain = 1, kNoWeather = 0, kTemperature = 15;
constexpr uint8_t kAmbient = 0;
constexpr uint16_t kNoAmbient = 0;
// How often the rain is renewed while it lasts (a client thins it out after some 360 of its updates).
constexpr uint64_t kRainRenewMs = 15000;
constexpr uint16_t kFont = 3;

void sendPhase(WorldSession& s, size_t index, bool first, uint64_t nowMs)
{
    WorldState::Village& village = s.world().village;
    const SkyPhase& was = kSkyPhases[village.phase];
    const SkyPhase& p = kSkyPhases[index];
    village.phase = index;
    s.note(std::string("sky: ") + p.name + ", light " + std::to_string(p.light) + (p.rain ? ", rain" : ""));
    s.send(timeOfDay(p.hour, 0, 0));
    s.send(overallLight(p.light));
    if (p.rain) {
        s.send(weather(kRain, p.rain, kTemperature));
        village.lastWeatherMs = nowMs;
        if (first || !was.rain) s.send(sound(kAmbient, datagen::demovillage::kRainSound, 0, 0, 0));
    } else if (!first && was.rain) {
        s.send(weather(kNoWeather, 0, kTemperature));
        s.send(sound(kAmbient, kNoAmbient, 0, 0, 0));
    }
}

void turnSky(WorldSession& s, uint64_t nowMs)
{
    WorldState::Village& village = s.world().village;
    if (!village.skyTurnMs) return;
    if (!village.skyStarted) {
        village.skyStarted = true;
        village.skyStartMs = nowMs;
        return sendPhase(s, 0, true, nowMs);
    }
    // Every phase in its turn, however late this turn comes: a shard that fell behind its clock (a
    // busy machine) catches up phase by phase, so that the client sees each of them and never the
    // morning straight to the evening. More than a round behind, the rounds missed are left out.
    const uint64_t due = (nowMs - village.skyStartMs) / village.skyTurnMs;
    if (due > village.phasesBegun + kSkyPhaseCount) village.phasesBegun = due - kSkyPhaseCount;
    if (village.phasesBegun < due) {
        while (village.phasesBegun < due) sendPhase(s, static_cast<size_t>(++village.phasesBegun % kSkyPhaseCount), false, nowMs);
        return;
    }
    const SkyPhase& p = kSkyPhases[village.phase];
    if (p.rain && nowMs - village.lastWeatherMs >= kRainRenewMs) {
        village.lastWeatherMs = nowMs;
        s.send(weather(kRain, p.rain, kTemperature));
    }
}

}  // namespace

void tellTime(WorldSession& s, const WorldThing& villager)
{
    const SkyPhase& p = kSkyPhases[s.world().village.phase];
    const std::string words = std::string("It is ") + p.time + ".";
    s.note("sky: " + villager.name + " tells the time: " + words);
    s.send(speech(villager.serial, villager.graphic, 0, villager.replyHue, kFont, villager.name, words));
    s.send(timeOfDay(p.hour, 0, 0));
}

std::string dayAndPhase(const WorldState& world)
{
    // A round of the sky ends at dawn, which already belongs to the day after.
    const uint64_t days = (world.village.phasesBegun + 1) / kSkyPhaseCount;
    return "Day " + std::to_string(kFirstDemoDay + days) + ", " + kSkyPhases[world.village.phase].name;
}

void turnLamp(WorldSession& s, const WorldThing& lamp)
{
    WorldState& world = s.world();
    // Any lamp the player carries lights the player's way; one elsewhere (in a chest, worn by the
    // guard) is not the player's to light.
    if (!carriedByPlayer(world, lamp)) {
        s.note("sky: " + lamp.name + " is not the player's to light");
        return s.send(systemLine("The lamp must be in your pack for you to light it."));
    }
    const bool lit = world.village.lampLit = !world.village.lampLit;
    s.note(lit ? "sky: the player lights the lamp" : "sky: the player puts out the lamp");
    s.send(personalLight(world.player.serial, lit ? demovillage::kLampLight : 0));
    s.send(systemLine(lit ? "You light the lamp." : "You put out the lamp."));
}

void installVillageSky(WorldSession& session, const DemoPlayerPlan& player)
{
    session.world().village.skyTurnMs = player.skyTurnMs;
    // A lamp the player left lit lights it again at its next world entry.
    session.atStart([](WorldSession& s) {
        if (s.world().village.lampLit) s.send(personalLight(s.world().player.serial, demovillage::kLampLight));
    });
    if (player.skyTurnMs) session.keepTime(turnSky);
}

}  // namespace shard
