// What the client sees of the demo world. A server sends each thing when it comes within the update
// range of the player and the client lets go of what leaves it, so a thing is sent again each time
// the player comes back to it, wherever the player started or walked. The part keeps the things the
// client holds (WorldState::inView) from what every part sends and from the range, and after every
// client message sends what came into range and is not in view.
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include "datagen/demo_world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace shard {

namespace {

constexpr uint16_t kMultiGraphics = 0x4000;

// A house's extent: the farthest of its pieces from its centre along an axis, as the client
// widens a multi's range by it (the first record is the multi item's own, and only records marked
// as pieces count).
int multiExtent(uint16_t graphic)
{
    static const std::map<int, int> extents = [] {
        std::map<int, int> out;
        for (int n : {datagen::demoworld::kCottage, datagen::demoworld::kHall, datagen::demoworld::kHut}) {
            const std::vector<datagen::MultiEntry> records = datagen::demoMulti(n);
            int extent = 0;
            for (size_t i = 1; i < records.size(); ++i)
                if (records[i].flags == 1) extent = std::max({extent, std::abs(records[i].x), std::abs(records[i].y)});
            out[n] = extent;
        }
        return out;
    }();
    if (graphic < kMultiGraphics) return 0;
    auto it = extents.find(graphic - kMultiGraphics);
    return it == extents.end() ? 0 : it->second;
}

bool inRange(const WorldState& world, const WorldThing& t)
{
    const int range = kUpdateRange + (t.mobile ? 0 : multiExtent(t.graphic));
    return tilesApart(t.x, t.y, world.player.x, world.player.y) <= range;
}

uint32_t serialAt(const Bytes& m, size_t at)
{
    return static_cast<uint32_t>(m[at]) << 24 | static_cast<uint32_t>(m[at + 1]) << 16 |
           static_cast<uint32_t>(m[at + 2]) << 8 | m[at + 3];
}

// What the parts sent brings things into view (0x1A, 0x78) or out of it (0x1D). The serial of 0x1A
// carries the amount flag in its top bit; 0x78 and 0x1A have a length after the id.
void followSent(WorldSession& s)
{
    std::set<uint32_t>& view = s.world().inView;
    for (const Bytes& m : s.pending()) {
        if (m.size() >= 7 && (m[0] == 0x1A || m[0] == 0x78)) view.insert(serialAt(m, 3) & 0x7FFFFFFFu);
        else if (m.size() >= 5 && m[0] == 0x1D) view.erase(serialAt(m, 1));
    }
}

void showWhatCameIntoRange(WorldSession& s)
{
    followSent(s);
    WorldState& world = s.world();
    std::vector<const WorldThing*> coming;
    for (const auto& [serial, t] : world.things) {
        if (t.container) continue;
        const bool near = inRange(world, t);
        if (!near) world.inView.erase(serial);
        else if (!world.inView.count(serial)) coming.push_back(&t);
    }
    // Houses first, as a server sends a house before what stands in it.
    std::stable_partition(coming.begin(), coming.end(), [](const WorldThing* t) { return multiExtent(t->graphic) > 0; });
    for (const WorldThing* t : coming) {
        s.send(thingMessage(world, *t));
        world.inView.insert(t->serial);
    }
    if (!coming.empty()) {
        char line[96];
        std::snprintf(line, sizeof line, "view: %zu things came into view at %d,%d", coming.size(), world.player.x,
                      world.player.y);
        s.note(line);
    }
    // Things that left the world (lifted, bought, merged) are no longer in view.
    for (auto it = world.inView.begin(); it != world.inView.end();)
        it = world.things.count(*it) ? std::next(it) : world.inView.erase(it);
}

}  // namespace

int tilesApart(int x0, int y0, int x1, int y1) { return std::max(std::abs(x0 - x1), std::abs(y0 - y1)); }

bool worldPlaceOf(const WorldState& world, const WorldThing& thing, int& x, int& y)
{
    const WorldThing* t = &thing;
    for (int depth = 0; t->container && depth < 32; ++depth) {
        if (t->container == world.player.serial) {
            x = world.player.x;
            y = world.player.y;
            return true;
        }
        auto it = world.things.find(t->container);
        if (it == world.things.end()) return false;
        t = &it->second;
    }
    if (t->container) return false;
    x = t->x;
    y = t->y;
    return true;
}

bool carriedByPlayer(const WorldState& world, const WorldThing& thing)
{
    const WorldThing* t = &thing;
    for (int depth = 0; t->container && depth < 32; ++depth) {
        if (t->container == world.player.serial) return true;
        auto it = world.things.find(t->container);
        if (it == world.things.end()) return false;
        t = &it->second;
    }
    return false;
}

MobileState mobileStateOf(const WorldThing& t)
{
    MobileState m;
    m.serial = t.serial;
    m.body = t.graphic;
    m.x = static_cast<uint16_t>(t.x);
    m.y = static_cast<uint16_t>(t.y);
    m.z = static_cast<int8_t>(t.z);
    m.direction = t.facing;
    m.hue = t.hue;
    m.flags = t.flags;
    m.notoriety = t.notoriety;
    return m;
}

Bytes thingMessage(const WorldState& world, const WorldThing& t)
{
    if (t.mobile) {
        std::vector<WornItem> worn;
        for (const WorldThing* w : world.contentsOf(t.serial))
            if (w->layer) {
                WornItem item{w->serial, w->graphic, w->layer, {}};
                if (w->hue) item.hue = w->hue;
                worn.push_back(item);
            }
        return mobileIncoming(mobileStateOf(t), worn);
    }
    return itemPlace(t);
}

Bytes itemPlace(const WorldThing& t)
{
    if (t.container && t.layer) return equipItem(t.serial, t.graphic, 0, t.layer, t.container, t.hue);
    if (t.container)
        return containerItem({t.serial, t.graphic, 0, t.amount, t.containerX, t.containerY, t.container, t.hue});
    WorldItem w;
    w.serial = t.serial;
    w.graphic = t.graphic;
    w.x = static_cast<uint16_t>(t.x);
    w.y = static_cast<uint16_t>(t.y);
    w.z = static_cast<int8_t>(t.z);
    if (t.amount > 1) w.amount = t.amount;
    if (t.lit) w.direction = t.facing;
    if (t.hue) w.hue = t.hue;
    if (t.flags) w.flags = t.flags;
    return worldItem(w);
}

void installViewAnswers(WorldSession& session)
{
    session.atStart(showWhatCameIntoRange);
    session.follow([](WorldSession& s, const Bytes&) { showWhatCameIntoRange(s); });
}

}  // namespace shard
