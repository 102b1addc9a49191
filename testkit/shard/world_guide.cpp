// The guard's guidance in the demo world. Asked for "directions", the guard offers the village's
// places in a string picker (0x7C whose entries are texts only); the place chosen (0x7D) is the one
// the guard tells the way to, and the quest pointer (0xBA) shows it over the map. Told "quest", the
// guard sends the player to the notice board, the pointer showing it. The pointer hides (0xBA 0)
// once the player stands within a tile of the place.
#include "shard/book_messages.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <cstdlib>

namespace shard {

namespace w = datagen::demoworld;

const DemoPlace kDemoPlaces[] = {
    {"The merchant in the hall", demovendor::kX, demovendor::kY, "Hilde keeps her shop in the hall, north-east of here."},
    {"The notice board", demoboard::kX, demoboard::kY, "The notice board stands just south of here."},
    {"The camp fire", w::kFireX, w::kFireY, "The fire burns a few steps south-east."},
    {"Nowhere, thank you", 0, 0, ""},
};
const size_t kDemoPlaceCount = sizeof kDemoPlaces / sizeof kDemoPlaces[0];

namespace {

constexpr uint16_t kReplyFont = 3;
constexpr uint8_t kPointerKind = 1;

void say(WorldSession& s, const WorldThing& v, const std::string& text)
{
    s.note("guide: " + v.name + " says '" + text + "'");
    s.send(speech(v.serial, v.graphic, v.replyType, v.replyHue, kReplyFont, v.name, text));
}

void pointTo(WorldSession& s, const DemoPlace& place)
{
    WorldState::Pointer& p = s.world().pointer;
    p = WorldState::Pointer{true, place.x, place.y, place.name};
    s.note("guide: the pointer shows " + std::string(place.name) + " at " + std::to_string(place.x) + "," +
           std::to_string(place.y));
    s.send(questPointer(kPointerKind, static_cast<uint16_t>(place.x), static_cast<uint16_t>(place.y)));
}

// After every client message: a player who reached the pointed place no longer needs the pointer.
void followArrival(WorldSession& s, const Bytes&)
{
    WorldState& world = s.world();
    WorldState::Pointer& p = world.pointer;
    if (!p.shown || std::abs(world.player.x - p.x) > 1 || std::abs(world.player.y - p.y) > 1) return;
    s.note("guide: the player reached " + p.place + "; the pointer hides");
    s.send(questPointer(0, static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
    p.shown = false;
}

}  // namespace

void askForDirections(WorldSession& s, WorldThing& villager)
{
    std::vector<MenuEntry> entries;
    for (size_t i = 0; i < kDemoPlaceCount; ++i) entries.push_back(MenuEntry{0, 0, kDemoPlaces[i].name});
    s.world().menu = WorldState::Menu{villager.serial, ""};
    s.note("guide: " + villager.name + " offers directions");
    s.send(itemMenu(villager.serial, kDirectionsMenu, "Where would you go?", entries));
}

void answerDirections(WorldSession& s, WorldThing& villager, uint16_t index)
{
    s.note("guide: choice " + std::to_string(index));
    // The last entry, or none chosen: no place.
    if (index == 0 || index >= kDemoPlaceCount) return say(s, villager, "As you wish. I am here if you get lost.");
    const DemoPlace& place = kDemoPlaces[index - 1];
    say(s, villager, std::string(place.way) + " Follow the arrow.");
    pointTo(s, place);
}

void giveQuest(WorldSession& s, WorldThing& villager)
{
    const DemoPlace& board = kDemoPlaces[1];
    say(s, villager, "Read the notice board, " + s.world().player.name + ": the village asks for help there. Follow the arrow.");
    pointTo(s, board);
}

void installGuideAnswers(WorldSession& session) { session.follow(followArrival); }

}  // namespace shard
