// The world shown without a server (`zq --world X,Y,Z`): the player stands at a position of the
// install's map with the objects of a world script around it, as after a log-in, so that the world
// can be looked at, tested and captured without a shard; or a game server on loopback fills it
// (`--world-server PORT`), as after the log-in hands the client over to one.
#pragma once

#include <cstdint>

struct ClientOptions;

// Enters the world of the options' --world, --world-objects and --world-size; false (reported) when
// the player object is missing.
bool EnterLocalWorld(const ClientOptions& options);

// The test's way into a game server while the log-in screens are not there: the current
// connection goes straight to address:port (host order) with `key` as its seed, as the game
// server's address message would send it, and sends the game log-in (the key, the configured
// account name, no password) as its first enciphered message. From then on the server's messages
// drive the world shown. False (reported) when the connect fails at once.
bool ConnectToGameServerDirectly(uint32_t address, uint16_t port, uint32_t key);
