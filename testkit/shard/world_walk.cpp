// The demo world's walking: the walking scenario's server (walk_server.h) without an end, judging
// each move by the island's ground (demo_terrain.h); the player's place in the world's state
// follows it.
#include "shard/demo_terrain.h"
#include "shard/walk_server.h"
#include "shard/world_session.h"

namespace shard {

void installWalkAnswers(WorldSession& session, const DemoPlayerPlan& player)
{
    WalkPlan plan;
    plan.requests = -1;
    plan.placeFirst = player.placeFirst;  // else the world entry placed the player and gave its keys
    plan.keysHeld = player.walkKeys;
    plan.firstKey = player.nextWalkKey;
    plan.serial = player.serial;
    // The player's own body and skin, as the world's state has them (a character made in this run
    // as it was made, the demo's Wanderer with his own skin).
    plan.body = session.world().player.body;
    plan.hue = session.world().player.hue;
    plan.x = player.x;
    plan.y = player.y;
    plan.z = player.z;
    plan.facing = player.facing;
    const DemoTerrain& island = DemoTerrain::furnishedIsland();
    plan.ground = [&island](int x, int y, int z, int direction, int& newZ) {
        return island.canStep(x, y, z, direction, newZ);
    };
    auto walker = std::make_shared<WalkServer>(plan);
    // Every character shows its own body and skin from the start: the world entry (0x1B) carries no
    // hue, and a client that played another character before keeps that one's, so the player
    // update follows it at once.
    const bool update = !player.placeFirst;
    session.atStart([walker, update](WorldSession& s) {
        if (update) s.send(walker->playerUpdate());
        for (Bytes& first : walker->start()) s.send(std::move(first));
        for (const std::string& line : walker->takeNotes()) s.note(line);
    });
    auto walk = [walker](WorldSession& s, const Bytes& message) {
        for (Bytes& answer : walker->onClientMessage(message)) s.send(std::move(answer));
        for (const std::string& line : walker->takeNotes()) s.note(line);
        WorldPlayer& p = s.world().player;
        p.x = walker->x();
        p.y = walker->y();
        p.z = walker->z();
        p.facing = walker->facing();
    };
    session.answer(0x02, walk);
    session.answer(0x22, walk);
}

}  // namespace shard
