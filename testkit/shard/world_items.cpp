// The demo world's things lifted and put down: a pick-up (0x07) takes the thing out of the world
// (a part of a pile leaves the rest in its place under a new serial), a drop (0x08) puts it on the
// ground, into a container, or onto a pile of the same graphic and hue, and tells the client where
// it went (0x1A on the ground, 0x25 in a container, 0x1D for a pile merged away).
#include "datagen/demo_window_art.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace shard {

namespace {

constexpr uint32_t kGround = 0xFFFFFFFF;
constexpr uint16_t kAnyPlace = 0xFFFF;
constexpr uint8_t kCannotLift = 0, kNotYours = 1;
constexpr uint8_t kLayers = 30;

std::string serialText(uint32_t serial)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", serial);
    return t;
}

bool isContainer(const WorldThing& t) { return !t.mobile && t.use == UseAnswer::OpenContainer; }

void pickUp(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t amount = r.u16();
    if (!r.ok()) {
        s.unanswered("world: a pick-up too short to read; no answer");
        return;
    }
    WorldState& world = s.world();
    WorldThing* t = world.find(serial);
    if (!t || t->mobile || t->forSale || world.held) {
        s.note("world: pick-up of " + serialText(serial) + " refused");
        s.send(pickUpRefused(t && !world.held ? kNotYours : kCannotLift));
        return;
    }
    WorldThing lifted = *t;
    world.things.erase(serial);
    if (amount > 0 && amount < lifted.amount) {
        // The rest stays where the pile lay, as a thing of its own.
        WorldThing rest = lifted;
        rest.serial = world.nextSerial++;
        rest.amount = static_cast<uint16_t>(lifted.amount - amount);
        lifted.amount = amount;
        world.things[rest.serial] = rest;
        s.send(itemPlace(rest));
        s.note("world: " + std::to_string(amount) + " of " + lifted.name + " lifted, " +
               std::to_string(rest.amount) + " left as " + serialText(rest.serial));
    } else {
        s.note("world: " + lifted.name + " lifted");
    }
    world.held = lifted;
}

// ---- the secure trade

constexpr uint16_t kTradeContainerGraphic = 0x0E40;  // any container tile; never drawn
constexpr uint16_t kOfferBox = 82;                   // the trade window's box each offer shows in
constexpr uint16_t kOfferedLamp = 0x0A22;

WorldThing* backpackOf(WorldState& world)
{
    for (auto& [serial, t] : world.things)
        if (t.container == world.player.serial && isContainer(t) && serial != world.trade.own && serial != world.trade.theirs)
            return &t;
    return nullptr;
}

// The trade containers (worn by the player), the trade itself, then what lies in each offer.
void openTrade(WorldSession& s, const WorldThing& partner, WorldThing item)
{
    WorldState& world = s.world();
    WorldState::Trade& trade = world.trade;
    trade = {};
    trade.partner = partner.serial;
    for (uint32_t* serial : {&trade.own, &trade.theirs}) {
        WorldThing c;
        c.serial = *serial = world.nextSerial++;
        c.graphic = kTradeContainerGraphic;
        c.name = "a trade container";
        c.container = world.player.serial;
        c.use = UseAnswer::OpenContainer;
        c.gump = kOfferBox;
        world.things[c.serial] = c;
        s.send(itemPlace(c));
    }
    s.send(tradeOpen(partner.serial, trade.own, trade.theirs, partner.name));
    placeInside(world, item, *world.find(trade.own));
    world.things[item.serial] = item;
    s.send(itemPlace(item));
    WorldThing offer;
    offer.serial = world.nextSerial++;
    offer.graphic = kOfferedLamp;
    offer.name = "an oil lamp";
    placeInside(world, offer, *world.find(trade.theirs));
    world.things[offer.serial] = offer;
    s.send(itemPlace(offer));
    s.note("world: a trade with " + partner.name + " opened, " + item.name + " offered");
}

// The trade ends: completed, the offers change hands (the villager's into the player's backpack,
// the player's away with the villager); cancelled, the player's offer goes back into the backpack.
void endTrade(WorldSession& s, bool completed)
{
    WorldState& world = s.world();
    WorldState::Trade trade = world.trade;
    s.send(tradeClose(trade.own));
    WorldThing* pack = backpackOf(world);
    for (uint32_t side : {trade.own, trade.theirs}) {
        for (const WorldThing* c : world.contentsOf(side)) {
            WorldThing t = *c;
            world.things.erase(t.serial);
            const bool toPlayer = completed ? side == trade.theirs : side == trade.own;
            if (toPlayer && pack) {
                placeInside(world, t, *pack);
                world.things[t.serial] = t;
                s.send(itemPlace(t));
            } else {
                s.send(deleteObject(t.serial));
            }
        }
        world.things.erase(side);
        s.send(deleteObject(side));
    }
    world.trade = {};
    s.note(completed ? "world: the trade is done" : "world: the trade is cancelled");
}

// The player leaves the world: the thing on the cursor goes back where it was lifted from (into
// the backpack when that is gone, a trade container say), then a trade under way is cancelled, the
// player's offer back in the backpack. What they send goes nowhere; the state is what is kept.
void putThingsRightOnLeaving(WorldSession& s)
{
    WorldState& world = s.world();
    if (world.held) {
        WorldThing t = *world.held;
        world.held.reset();
        const bool placeLeft = !t.container || t.container == world.player.serial || world.find(t.container);
        WorldThing* pack = backpackOf(world);
        if (!placeLeft && pack) placeInside(world, t, *pack);
        if (placeLeft || pack) {
            world.things[t.serial] = t;
            s.note("world: " + t.name + " put back as the player leaves");
        }
    }
    if (world.trade.partner) endTrade(s, false);
}

void tradeAction(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    r.u16();  // the length
    const uint8_t action = r.u8();
    const uint32_t container = r.u32();
    const uint32_t state = r.u32();
    if (!r.ok()) {
        s.unanswered("world: a trade message too short to read; no answer");
        return;
    }
    WorldState& world = s.world();
    if (!world.trade.partner || container != world.trade.own) {
        s.note("world: a trade message for no open trade");
        return;
    }
    if (action == 1) {
        endTrade(s, false);
    } else if (action == 2) {
        world.trade.ownAccepted = state != 0;
        // The villager ticks its box once the player has ticked theirs; both ticked, it is done.
        s.send(tradeUpdate(world.trade.own, state ? 1 : 0, state ? 1 : 0));
        if (state) endTrade(s, true);
    }
}

void drop(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t x = r.u16(), y = r.u16();
    const int8_t z = static_cast<int8_t>(r.u8());
    const uint32_t into = r.u32();
    if (!r.ok()) {
        s.unanswered("world: a drop too short to read; no answer");
        return;
    }
    WorldState& world = s.world();
    if (!world.held || world.held->serial != serial) {
        s.note("world: drop of " + serialText(serial) + ", which is not held");
        return;
    }
    WorldThing t = *world.held;
    world.held.reset();
    WorldThing* target = into == kGround ? nullptr : world.find(into);
    const uint8_t wornOn = t.layer;
    t.layer = 0;
    if (into == kGround) {
        t.container = 0;
        t.x = x;
        t.y = y;
        t.z = z;
        s.note("world: " + t.name + " put on the ground");
    } else if (target && isContainer(*target)) {
        // A drop onto a container within another comes with no place: the shard picks one.
        if (x == kAnyPlace || y == kAnyPlace) {
            placeInside(world, t, *target);
        } else {
            t.container = into;
            t.containerX = x;
            t.containerY = y;
        }
        s.note("world: " + t.name + " put into " + target->name);
    } else if (target && target->mobile && target->use == UseAnswer::Paperdoll && !world.trade.partner) {
        openTrade(s, *target, t);
        return;
    } else if (target && !target->mobile && target->graphic == t.graphic && target->hue == t.hue) {
        target->amount = static_cast<uint16_t>(target->amount + t.amount);
        s.note("world: " + t.name + " put onto " + target->name);
        s.send(deleteObject(t.serial));
        s.send(itemPlace(*target));
        return;
    } else {
        s.note("world: " + t.name + " cannot go to " + serialText(into) + "; put back");
        t.layer = wornOn;
    }
    world.things[t.serial] = t;
    s.send(itemPlace(t));
}

// 0x13: the held thing goes on the player's layer when that layer is free; anything else puts it
// back where it was lifted from.
void equip(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    const uint8_t layer = r.u8();
    const uint32_t mobile = r.u32();
    if (!r.ok()) {
        s.unanswered("world: an equip request too short to read; no answer");
        return;
    }
    WorldState& world = s.world();
    if (!world.held || world.held->serial != serial) {
        s.note("world: equip of " + serialText(serial) + ", which is not held");
        s.send(pickUpRefused(kCannotLift));
        return;
    }
    WorldThing t = *world.held;
    world.held.reset();
    bool taken = false;
    for (const WorldThing* w : world.contentsOf(world.player.serial)) taken = taken || w->layer == layer;
    if (mobile != world.player.serial || layer == 0 || layer >= kLayers || taken) {
        s.note("world: " + t.name + " cannot be worn on layer " + std::to_string(layer) + " of " + serialText(mobile) +
               "; put back");
        world.things[t.serial] = t;
        s.send(itemPlace(t));
        return;
    }
    t.container = mobile;
    t.layer = layer;
    t.containerX = t.containerY = 0;
    world.things[t.serial] = t;
    s.note("world: " + t.name + " worn on layer " + std::to_string(layer));
    s.send(itemPlace(t));
}

}  // namespace

void placeInside(const WorldState& world, WorldThing& thing, const WorldThing& container)
{
    const datagen::ContainerArea a = datagen::demoContainerArea(container.gump);
    const int w = datagen::kCarriedWidth, h = datagen::kCarriedHeight;
    const int lastX = std::max(a.left, a.right - w), lastY = std::max(a.top, a.bottom - h);
    // Of the places on a grid over the area, the one farthest from the places of the things already
    // inside (measured in rooms, along the axis where they lie further apart); of those, the one
    // nearest the area's middle (in an empty container, the middle).
    constexpr int kStep = 8;
    const int middleX = (a.left + lastX) / 2, middleY = (a.top + lastY) / 2;
    int bestX = a.left, bestY = a.top;
    long best = -1, bestOff = 0;
    for (int y = a.top; y <= lastY; y += kStep)
        for (int x = a.left; x <= lastX; x += kStep) {
            long nearest = LONG_MAX;
            for (const WorldThing* other : world.contentsOf(container.serial)) {
                if (other->serial == thing.serial || other->layer) continue;
                const long dx = std::abs(other->containerX - x) * h, dy = std::abs(other->containerY - y) * w;
                nearest = std::min(nearest, std::max(dx, dy));
            }
            const long off = std::abs(x - middleX) + std::abs(y - middleY);
            if (nearest > best || (nearest == best && off < bestOff)) best = nearest, bestOff = off, bestX = x, bestY = y;
        }
    thing.container = container.serial;
    thing.layer = 0;
    thing.containerX = static_cast<uint16_t>(bestX);
    thing.containerY = static_cast<uint16_t>(bestY);
}

void installItemAnswers(WorldSession& session)
{
    session.answer(0x07, pickUp);
    session.answer(0x08, drop);
    session.answer(0x13, equip);
    session.answer(0x6F, tradeAction);
    session.atLeave(putThingsRightOnLeaving);
}

}  // namespace shard
