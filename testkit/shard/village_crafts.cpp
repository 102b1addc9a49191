// The village's things: the bell and the sign by the hall, the dye tub by the cottage and a house
// deed in the player's backpack, put into the world from a table as the other parts put theirs
// (their names, places and use answers in the world's state; the ground's things sent at the
// start). The sign's use opens its words (0x8B); the dye tub's offers the hue picker (0x95), whose
// choice dyes the player's tunic (0x2E) with a sparkle of the hue (0xC0); the deed's asks where to
// place its hut (0x99 with the hut's multi, whose pieces follow the cursor), and a place picked on
// open, flat ground takes the hut (0x1A) and uses up the deed (0x1D), after which the shard asks the
// house's name (0x9A) for the label a click on it shows.
#include "shard/speech_messages.h"
#include "shard/world_fill.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include "datagen/demo_effects.h"
#include "datagen/demo_mobiles.h"
#include "datagen/demo_village_art.h"
#include "datagen/demo_world.h"

#include <algorithm>
#include <cstdlib>

namespace shard {

namespace {

namespace v = demovillage;
namespace art = datagen::demovillage;
namespace w = datagen::demoworld;

// What the world tells the player of the hut is light gold, which reads over the red roofs too.
constexpr uint16_t kQuestionHue = 0x0481;
constexpr uint8_t kLocationTarget = 1, kFixedOnObject = 3;
// The hut wants a tile's room between it and another house, ground within 2 of its place's height
// and a tile of land between it and the island's edge.
constexpr int kRoom = 1, kLevel = 2, kShore = 1;

struct VillageThing {
    uint32_t serial;
    uint16_t graphic;
    const char* name;
    int x, y;           // on the ground; in the backpack when `inPack`
    bool inPack;
    UseAnswer use;
    const char* useText;
};
const VillageThing kThings[] = {
    {v::kBell, art::kBell, "the village bell", v::kBellX, v::kBellY, false, UseAnswer::Ring, ""},
    {v::kSign, art::kSign, "a sign", v::kSignX, v::kSignY, false, UseAnswer::Sign, v::kSignText},
    {v::kDyeTub, art::kDyeTub, "a dye tub", v::kDyeTubX, v::kDyeTubY, false, UseAnswer::Dye, ""},
    {v::kDeed, art::kDeed, "a deed to a hut", 140, 120, true, UseAnswer::PlaceHouse, ""},
};

// What the world tells the player of the hut (the placement's question and every answer, its
// naming): a system line.
Bytes hutLine(const std::string& text) { return systemLine(text, kQuestionHue); }

// The tiles a house's walls and roof cover round its place (the hut's, or a house of the world's).
struct Footprint {
    int x0, y0, x1, y1;  // inclusive
};
Footprint footprintOf(int multi, int x, int y)
{
    Footprint f{x, y, x, y};
    for (const datagen::MultiEntry& e : datagen::demoMulti(multi)) {
        f.x0 = std::min(f.x0, x + e.x);
        f.x1 = std::max(f.x1, x + e.x);
        f.y0 = std::min(f.y0, y + e.y);
        f.y1 = std::max(f.y1, y + e.y);
    }
    return f;
}

// Open ground for the hut at (x, y): land that is not water, within kLevel of the place's height
// under every tile of it, with no static or thing of the world on it, the player not in it, and a
// tile's room between it and any other house.
bool hutFits(const WorldState& world, int x, int y, std::string& why)
{
    const Footprint hut = footprintOf(w::kHut, x, y);
    auto meets = [](const Footprint& a, const Footprint& b, int room) {
        return a.x0 - room <= b.x1 && b.x0 <= a.x1 + room && a.y0 - room <= b.y1 && b.y0 <= a.y1 + room;
    };
    auto under = [&](int px, int py) { return px >= hut.x0 && px <= hut.x1 && py >= hut.y0 && py <= hut.y1; };
    if (hut.x0 < w::kOriginX + kShore || hut.y0 < w::kOriginY + kShore || hut.x1 >= w::kOriginX + w::kSize - kShore ||
        hut.y1 >= w::kOriginY + w::kSize - kShore) {
        why = "too near the edge of the island";
        return false;
    }
    if (under(world.player.x, world.player.y)) {
        why = "where you stand";
        return false;
    }
    for (const auto& [serial, t] : world.things) {
        if (t.container) continue;
        const bool house = t.graphic >= 0x4000;
        if (house ? meets(hut, footprintOf(t.graphic - 0x4000, t.x, t.y), kRoom) : under(t.x, t.y)) {
            why = "too near " + t.name;
            return false;
        }
    }
    static const std::map<int32_t, std::vector<datagen::StaticEntry>> statics = datagen::demoStatics();
    const int z = datagen::demoMapCell(x, y).z;
    for (int cy = hut.y0; cy <= hut.y1; ++cy)
        for (int cx = hut.x0; cx <= hut.x1; ++cx) {
            const datagen::MapCell cell = datagen::demoMapCell(cx, cy);
            if (cell.tile == w::kWaterTile) {
                why = "in the water";
                return false;
            }
            if (std::abs(cell.z - z) > kLevel) {
                why = "on ground that is not flat";
                return false;
            }
            auto block = statics.find(datagen::mapBlockNumber(cx, cy));
            if (block == statics.end()) continue;
            for (const datagen::StaticEntry& e : block->second)
                if (e.x == (cx & 7) && e.y == (cy & 7)) {
                    why = "where something stands";
                    return false;
                }
        }
    return true;
}

void placeHutAt(WorldSession& s, const TargetPick& pick)
{
    WorldState& world = s.world();
    // Every answer to the placement is answered: a cancel (the client sends one for a click that
    // picked nothing, as well as for Escape) as a spot refused is, so the player knows the deed
    // waits for another try.
    if (pick.cancelled) {
        s.note("crafts: the hut is not placed");
        return s.send(hutLine("The hut is not placed; the deed stays in your pack."));
    }
    if (world.village.house) return s.send(hutLine("You have a hut already."));
    if (!world.find(v::kDeed)) return s.send(hutLine("You have no deed to place a hut with."));
    std::string why;
    if (!hutFits(world, pick.x, pick.y, why)) {
        s.note("crafts: the hut cannot stand at " + std::to_string(pick.x) + "," + std::to_string(pick.y) + ": " + why);
        return s.send(hutLine("The hut cannot stand there: " + why + "."));
    }
    WorldThing& hut = world.add(v::kHut, static_cast<uint16_t>(0x4000 + w::kHut), "a hut");
    hut.x = pick.x;
    hut.y = pick.y;
    hut.z = datagen::demoMapCell(pick.x, pick.y).z;
    hut.use = UseAnswer::Message;
    hut.useText = "Your own hut.";
    world.village.house = hut.serial;
    world.things.erase(v::kDeed);
    s.note("crafts: the hut stands at " + std::to_string(hut.x) + "," + std::to_string(hut.y));
    s.send(deleteObject(v::kDeed));
    s.send(itemPlace(hut));  // in view from now on (world_view follows what is sent)
    s.send(hutLine("What will you call your hut?"));
    askWithPrompt(s, hut.serial, false);
}

// The dye tub's answer (0x95: the serial, the word echoed, the hue): the tunic takes the hue.
void dyeChosen(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    r.u16();  // the word echoed back
    const uint16_t hue = r.u16();
    if (!r.ok()) return s.unanswered("crafts: a 0x95 too short to read; no answer");
    WorldState& world = s.world();
    const WorldThing* tub = world.find(serial);
    if (!tub || tub->use != UseAnswer::Dye) return s.unanswered("crafts: a hue chosen for something that is no dye tub; no answer");
    WorldThing* tunic = nullptr;
    for (auto& [id, t] : world.things)
        if (t.container == world.player.serial && t.layer == datagen::demomobiles::kTunicLayer) tunic = &t;
    if (!tunic) return s.send(systemLine("You have nothing to dye."));
    // A hue past the table is taken as the last the picker offers.
    tunic->hue = hue > 1001 ? 1001 : hue;
    s.note("crafts: the tunic is dyed in hue " + std::to_string(tunic->hue));
    s.send(equipItem(tunic->serial, tunic->graphic, 0, tunic->layer, world.player.serial, tunic->hue));
    EffectFields sparkle;
    sparkle.type = kFixedOnObject;
    sparkle.source = sparkle.target = world.player.serial;
    sparkle.graphic = static_cast<uint16_t>(datagen::demoeffects::kSpark);
    sparkle.sourceX = sparkle.targetX = static_cast<uint16_t>(world.player.x);
    sparkle.sourceY = sparkle.targetY = static_cast<uint16_t>(world.player.y);
    sparkle.effectBytes[0] = 2;   // speed
    sparkle.effectBytes[1] = 20;  // updates it stays
    s.send(huedEffect(sparkle, tunic->hue, 0));
    s.send(systemLine("You dye your tunic."));
}

}  // namespace

void showSign(WorldSession& s, const WorldThing& sign)
{
    s.note("crafts: the sign reads '" + sign.useText + "'");
    s.send(shard::sign(sign.serial, static_cast<uint16_t>(art::kSignArt), v::kSignTitle, sign.useText));
}

void offerDye(WorldSession& s, const WorldThing& tub)
{
    s.note("crafts: the dye tub offers its hues");
    s.send(huePicker(tub.serial, tub.graphic, tub.graphic));
}

void placeHouse(WorldSession& s, const WorldThing&)
{
    WorldState& world = s.world();
    if (world.village.house) return s.send(hutLine("You have a hut already."));
    const uint32_t id = ++world.targetRequests;
    world.awaitedTargets[id] = placeHutAt;
    s.note("crafts: where to place the hut (#" + std::to_string(id) + ")");
    s.send(hutLine("Where will you place your hut?"));
    s.send(multiPlacement(kLocationTarget, id, static_cast<uint16_t>(w::kHut), 0, 0, 0));
}

void nameHouse(WorldSession& s, const std::string& name)
{
    WorldThing* hut = s.world().find(v::kHut);
    if (!hut) return;
    if (name.empty()) return s.send(hutLine("The hut stays without a name."));
    hut->name = name;
    hut->useText = "Welcome to " + name + ".";
    s.note("crafts: the hut is called " + name);
    s.send(hutLine("The hut is called " + name + " now."));
}

void installVillageAnswers(WorldSession& session, const DemoPlayerPlan& player)
{
    WorldState& world = session.world();
    for (const VillageThing& k : kThings) {
        WorldThing& t = world.add(k.serial, k.graphic, k.name);
        t.use = k.use;
        t.useText = k.useText;
        if (k.inPack) {
            t.container = demofill::kPlayerPack;
            t.containerX = static_cast<uint16_t>(k.x);
            t.containerY = static_cast<uint16_t>(k.y);
            continue;
        }
        t.x = k.x;
        t.y = k.y;  // sent when it comes within the player's range (world_view)
    }
    session.answer(0x95, dyeChosen);
    installVillageSky(session, player);
    installVillageSounds(session);
    installVillageFolk(session);
}

}  // namespace shard
