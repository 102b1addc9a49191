// The whole client in this process against the test shard, without a test framework: the demo
// world's log-in scenario, the client's command line for it, and the start and the end of the
// client as zq starts and ends it. The whole-client test fixtures (tests/app/) and the benchmarks
// that run the client in the demo world share them.
#pragma once

#include "base/options.h"
#include "shard/test_shard.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace clientkit {

// The demo world entered as a log-in ends it (0x1B, then 0x55), with the demo world's things, then
// the demo world answering until the client closes; the game key's seed is `seed`. The player
// stands at (x, y, 0). False (with `error`) when a step does not parse.
bool demoWorldLogInScenario(uint32_t seed, shard::Scenario& scenario, int x, int y, std::string& error);

// The client's command line in the demo world: headless, the install in `dataDir`, the player at
// (x, y, 0), the game server on the loopback port with the game key 0x5EED0003.
std::vector<std::string> demoClientArguments(const std::string& dataDir, int x, int y, int port);

// Starts the client as zq starts, in this process: the options set, the services wired (the
// connection polled by `pollConnection`), the start-up table run with each shutdown pushed right
// after its step, and the steps that run after the first frame (the loop itself is not run).
void startClientSteps(const ClientOptions& options, std::function<void()> pollConnection);

// True once the client is in the world and the demo fill's dog is known: where a row of the repeat
// table can begin.
bool demoWorldReady();

// Exchanges with the shard what the handlers asked of it and its answers: `pass` (a network pass)
// until the shard has sent nothing new for five passes, each followed by a wait of up to 20 ms for
// the connection, or until `stop` says so (a stalled network).
void exchangeUntilQuiet(const shard::TestShard& shard, const std::function<void()>& pass,
                        const std::function<bool()>& stop = {});

// The steps after the main loop and the shutdown handlers, as zq ends. The world's objects go
// first, while the client is still joined, as a world reset lets them go.
void stopClientSteps();

}  // namespace clientkit
