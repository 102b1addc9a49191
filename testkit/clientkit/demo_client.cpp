/*
 * Runs the client inside the calling process against a test shard, from the shard's log-in script
 * through start-up and message exchange to shutdown. startClientSteps has to come before
 * demoWorldReady and exchangeUntilQuiet, and stopClientSteps ends the run. The scenario and the
 * command line are built separately, so both must be given the same x and y.
 */
#include "demo_client.h"

#include "app/services.h"
#include "app/winmain.h"
#include "appstate/app.h"
#include "base/lifecycle.h"
#include "net/client_sock.h"
#include "shard/login_messages.h"
#include "shard/world_fill.h"
#include "world/model/objectmanager.h"

#include <cstdio>
#include <poll.h>

namespace clientkit {

bool demoWorldLogInScenario(uint32_t seed, shard::Scenario& scenario, int x, int y, std::string& error)
{
    char head[80];
    std::snprintf(head, sizeof head, "accept\nseed 0x%08X\ngame\nexpect 0x91\n", seed);
    if (!shard::parseScenario(head, scenario, error)) return false;
    scenario.ignored.insert({0xA7, 0xBB, 0x34, 0xBD});
    shard::CharacterConfirm c;
    c.serial = 0x00000011;
    c.x = static_cast<uint16_t>(x);
    c.y = static_cast<uint16_t>(y);
    shard::Step confirm;
    confirm.kind = shard::Step::Send;
    confirm.bytes = shard::characterConfirmed(c);
    // Copies the step to keep its Send kind; only the bytes are replaced.
    shard::Step complete = confirm;
    complete.bytes = shard::loginComplete();
    scenario.steps.push_back(confirm);
    scenario.steps.push_back(complete);
    // The world sends what the player sees of it when it starts.
    shard::Scenario play;
    char line[96];
    // The serial and position must agree with the character confirmed above, 0x11 at (x, y).
    std::snprintf(line, sizeof line, "play at=%d,%d,0,2 serial=0x11 timeout=30000\n", x, y);
    if (!shard::parseScenario(line, play, error)) return false;
    scenario.steps.push_back(play.steps.at(0));
    return true;
}

std::vector<std::string> demoClientArguments(const std::string& dataDir, int x, int y, int port)
{
    return {"--headless", "--data", dataDir, "--world", std::to_string(x) + "," + std::to_string(y) + ",0",
            "--game-server", "127.0.0.1:" + std::to_string(port), "--game-key", "0x5EED0003"};
}

void startClientSteps(const ClientOptions& options, std::function<void()> pollConnection)
{
    setClientOptions(options);
    // Clears what an earlier start in this process left behind. The caller's poll function is set
    // after wireServices so that it is the one that stays.
    services() = Services{};
    wireServices(services());
    services().pollConnection = std::move(pollConnection);
    for (const StartupStep& step : startupSteps()) {
        if (step.run) step.run();
        if (step.shutdown) lifecycle::pushShutdown(step.shutdownName, step.shutdown);
    }
    // What the client runs after its first frame (the loop is not run here).
    for (const StartupStep& step : afterFirstFrameSteps())
        if (step.run) step.run();
}

bool demoWorldReady()
{
    return theApp().worldEntered() && CObjectManager::FindObject(shard::demofill::kDog) != nullptr;
}

void exchangeUntilQuiet(const shard::TestShard& shard, const std::function<void()>& pass,
                        const std::function<bool()>& stop)
{
    // `still` counts quiet passes in a row. `stop` is asked before a pass, so the function can
    // return without making one.
    for (int still = 0; still < 5 && !(stop && stop());) {
        const int sent = shard.messagesSent();
        pass();
        // With no open connection there is nothing to wait on, and the passes follow at once.
        if (CClientSock* sock = currentConnection(); sock && sock->handle() >= 0) {
            pollfd p{sock->handle(), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        // Compared with the count from before the pass, so messages sent during the pass or the
        // wait both restart the five.
        still = shard.messagesSent() == sent ? still + 1 : 0;
    }
}

void stopClientSteps()
{
    for (const StartupStep& step : afterLoopSteps())
        if (step.run) step.run();
    CObjectManager::DeleteAllButPlayer();
    lifecycle::runShutdownHandlers();
}

}  // namespace clientkit
