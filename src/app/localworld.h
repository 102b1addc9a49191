// The world shown without a server (`zq --world X,Y,Z`): the player stands at a position of the
// install's map with the objects of a world script around it, as after a log-in, so that the world
// can be looked at, tested and captured without a shard; or a game server on loopback fills it
// (`--world-server PORT`), as after the log-in hands the client over to one.
#pragma once

struct ClientOptions;

// Enters the world of the options' --world, --world-objects and --world-size; false (reported) when
// the player object is missing.
bool EnterLocalWorld(const ClientOptions& options);
