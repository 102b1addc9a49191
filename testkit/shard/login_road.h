// The log-in road as two servers play it: the login server (the account log-in 0x80 answered by
// the game-server list 0xA8, the server choice 0xA0 by the game server's address 0x8C) and the
// game server (the key as the seed, the game log-in 0x91 answered by the character list 0xA9, the
// play request 0x5D by the world entry 0x1B, the walk keys, the log-in complete 0x55, the version
// answer and the demo island's fill).
#pragma once

#include "shard/login_messages.h"
#include "shard/test_shard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shard {

struct LoginRoadPlan {
    std::string shardName = "Demo Shard";
    uint16_t shardIndex = 0;
    uint32_t gameAddress = 0x7F000001;  // 127.0.0.1
    uint16_t gamePort = 0;
    uint32_t key = 0x5EED1234;
    std::vector<CharacterSlot> characters{{"Wanderer", ""}};
    uint32_t playerSerial = 0x00000011;
    uint32_t walkKeys[5] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005};
    uint32_t closeTimeoutMs = 10000;  // how long the game server waits for the client to leave
};

// The login server's side, from the accept to the client's close after the address message.
Scenario loginServerScenario(const LoginRoadPlan& plan);
// The game server's side, from the accept (the seed must be the plan's key) to the client's close.
Scenario gameServerScenario(const LoginRoadPlan& plan);

}  // namespace shard
