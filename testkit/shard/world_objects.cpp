// The demo world's things: a double-click (0x06) gets the thing's use answer (its container opened
// with its contents within reach, its paperdoll, or a line over it, in words or numbered), a single
// click (0x09) its name as a label;
// the client's keep-alive (0x73) is answered in kind and its log-out notice (0x01) noted.
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <cstdio>

namespace shard {

namespace {

constexpr uint8_t kLabel = 6, kEmote = 2;
// A container opens within two tiles of the player; farther, the player hears that it is too far.
constexpr int kReach = 2;
constexpr uint8_t kBackpackLayer = 21;
constexpr uint16_t kItemNameHue = 0x03B2, kMobileNameHue = 0x0059, kFont = 3;

std::string serialText(uint32_t serial)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", serial);
    return t;
}

// The serial a click or a use names (a paperdoll's request for oneself carries the high bit).
bool clickedSerial(WorldSession& s, const Bytes& m, const char* what, uint32_t& serial)
{
    FieldReader r(m);
    serial = r.u32() & 0x7FFFFFFFu;
    if (r.ok()) return true;
    s.unanswered(std::string("world: a ") + what + " too short to read; no answer");
    return false;
}

Bytes label(const WorldThing& t, const std::string& text, uint8_t type = kLabel)
{
    return speech(t.serial, t.graphic, type, t.mobile ? kMobileNameHue : kItemNameHue, kFont, t.name, text);
}

// The thing is farther from the player than `tiles` (or nowhere in the world): the server's line
// says so, and the use gets no other answer.
bool tooFar(WorldSession& s, const WorldThing& t, int tiles)
{
    const WorldState& world = s.world();
    int x = 0, y = 0;
    const bool placed = worldPlaceOf(world, t, x, y);
    if (placed && tilesApart(x, y, world.player.x, world.player.y) <= tiles) return false;
    s.note("world: " + t.name + " is too far away to use");
    s.send(systemLine("That is too far away."));
    return true;
}

// 0x24 with the container's gump, then its contents (0x3C) when it holds anything.
void openContainerOf(WorldSession& s, const WorldThing& t)
{
    s.send(openContainer(t.serial, t.gump));
    std::vector<ContainedItem> items;
    for (const WorldThing* c : s.world().contentsOf(t.serial))
        items.push_back({c->serial, c->graphic, 0, c->amount, c->containerX, c->containerY, t.serial, c->hue});
    if (!items.empty()) s.send(containerContents(items));
}

void use(WorldSession& s, const Bytes& m)
{
    uint32_t serial = 0;
    if (!clickedSerial(s, m, "use", serial)) return;
    WorldState& world = s.world();
    if (serial == world.player.serial) {
        // The player's paperdoll; its backpack opens from there.
        s.note("world: use of the player: its paperdoll");
        s.send(openPaperdoll(serial, world.player.name, world.player.war ? 1 : 0));
        return;
    }
    const WorldThing* t = world.find(serial);
    if (!t) {
        s.note("world: use of " + serialText(serial) + ", which is not in the world");
        return;
    }
    s.note("world: use of " + t->name);
    switch (t->use != UseAnswer::Nothing ? t->use : useOfKind(*t)) {
    case UseAnswer::OpenContainer:
        if (!tooFar(s, *t, kReach)) openContainerOf(s, *t);
        break;
    case UseAnswer::Paperdoll:
        s.send(openPaperdoll(t->serial, t->useText.empty() ? t->name : t->useText, 0));
        break;
    case UseAnswer::Message:
        s.send(systemLine(t->useText));
        break;
    case UseAnswer::Emote:
        s.send(label(*t, t->useText, kEmote));
        break;
    case UseAnswer::Numbered:
        s.send(numberedSystemLine(t->useNumber));
        break;
    case UseAnswer::Board: openBoard(s, *t); break;
    case UseAnswer::CourseMap: openCourse(s, *t); break;
    case UseAnswer::Book: openDemoBook(s, *t); break;
    case UseAnswer::Shop:
        if (!tooFar(s, *t, t->hearing)) openShop(s, *t);
        break;
    case UseAnswer::Ring: ringBell(s, *t); break;
    case UseAnswer::Sign: showSign(s, *t); break;
    case UseAnswer::Dye: offerDye(s, *t); break;
    case UseAnswer::PlaceHouse: placeHouse(s, *t); break;
    case UseAnswer::Lamp: turnLamp(s, *t); break;
    case UseAnswer::Nothing:
        break;
    }
}

void click(WorldSession& s, const Bytes& m)
{
    uint32_t serial = 0;
    if (!clickedSerial(s, m, "single click", serial)) return;
    WorldState& world = s.world();
    if (serial == world.player.serial) {
        WorldThing self;
        self.serial = serial;
        self.graphic = world.player.body;
        self.name = world.player.name;
        self.mobile = true;
        s.send(label(self, self.name));
        return;
    }
    if (const WorldThing* t = world.find(serial)) s.send(label(*t, t->name));
    else s.note("world: single click on " + serialText(serial) + ", which is not in the world");
}

// The messenger number of a serial (0xBB): the player's own (which starts the client's messenger
// program) and a villager's (where a greeting card goes); anything else has none.
void sendMessengerNumber(WorldSession& s, uint32_t serial)
{
    uint32_t number = 0xFFFFFFFFu;
    if (serial == s.world().player.serial) number = kDemoMessengerNumber;
    else if (const WorldThing* t = s.world().find(serial); t && t->mobile) number = 1000 + (serial & 0xFF);
    s.send(MessageWriter(0xBB).u32(serial).u32(number).finish());
    s.note("messenger: the number of " + serialText(serial));
}

}  // namespace

UseAnswer useOfKind(const WorldThing& thing)
{
    struct Kind {
        uint16_t graphic;
        UseAnswer use;
    };
    static const Kind kKinds[] = {{datagen::demoworld::kLamp, UseAnswer::Lamp}};
    for (const Kind& k : kKinds)
        if (!thing.mobile && thing.graphic == k.graphic) return k.use;
    return UseAnswer::Nothing;
}

void installObjectAnswers(WorldSession& session, const DemoPlayerPlan& player)
{
    // At the start the player is dressed: everything it wears, backpack first; then the messenger
    // numbers the world entry asked for.
    session.atStart([asked = player.messengerAsked](WorldSession& s) {
        const WorldState& world = s.world();
        for (const WorldThing* t : world.contentsOf(world.player.serial))
            if (t->layer == kBackpackLayer) s.send(equipItem(t->serial, t->graphic, 0, t->layer, t->container, t->hue));
        for (const WorldThing* t : world.contentsOf(world.player.serial))
            if (t->layer && t->layer != kBackpackLayer)
                s.send(equipItem(t->serial, t->graphic, 0, t->layer, t->container, t->hue));
        for (uint32_t serial : asked) sendMessengerNumber(s, serial);
    });
    session.answer(0x06, use);
    session.answer(0x09, click);
    session.answer(0x73, [](WorldSession& s, const Bytes& m) { s.send(m); });
    session.answer(0x01, [](WorldSession& s, const Bytes&) { s.note("world: the client logs out"); });
    session.answer(0xBB, [](WorldSession& s, const Bytes& m) {
        FieldReader r(m);
        const uint32_t serial = r.u32();
        if (!r.ok()) return s.unanswered("messenger: a 0xBB too short to read; no answer");
        sendMessengerNumber(s, serial);
    });
}

}  // namespace shard
