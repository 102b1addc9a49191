// Ports for the programs a test starts that listen on loopback themselves.
#pragma once

#include <cstdint>

namespace testkit {

// A loopback port that nothing holds now, for a program the test starts to listen on. It lies below
// the system's range of ephemeral ports, which neither an outgoing connection nor a listen on port
// 0 is ever given: a port found by a listen on port 0 and closed again can be taken by a connection
// that another test running beside this one makes before the program listens, and the program then
// fails to start. Picked at random, so tests running side by side rarely try the same.
uint16_t portForAListener();

}  // namespace testkit
