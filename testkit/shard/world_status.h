// The player's full status (0x11 with its extended part, the gold counted in what it wears), for the
// parts of the demo world that show it besides the status answers (world_status.cpp).
#pragma once

#include "shard/world_messages.h"
#include "shard/world_session.h"

namespace shard {

Bytes playerFullStatus(const WorldState& world);

}  // namespace shard
