// The player's full status (0x11 with its extended part, the gold counted in what it wears) and
// another mobile's, for the parts of the demo world that show them besides the status answers
// (world_status.cpp).
#pragma once

#include "shard/world_messages.h"
#include "shard/world_session.h"

namespace shard {

Bytes playerFullStatus(const WorldState& world);
// Another mobile's status: its name and hits; with askName, the rename allowed (the client then
// opens the name field on its health bar).
Bytes mobileStatusOf(const WorldThing& mobile, bool askName = false);

}  // namespace shard
