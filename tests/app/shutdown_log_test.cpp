// The zq program closed by the window manager with windows open that show world objects: the
// chest's window with its coins and lamp (the server opens it), the vendor's buy window and its bill
// (the merchant asked to "buy"). The windows go at the shutdown with everything they show, and the
// session's report log holds no error line for it: nothing is drawn again then, so no art is read
// once the data cache has closed. (The player's own backpack goes with the player, before the
// shutdown.)
#include "demo_world_fixture.h"

#include "datagen/demo_world.h"
#include "shard/world_fill.h"
#include "shard/world_session.h"

#include "support/process.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace w = datagen::demoworld;
namespace f = shard::demofill;
namespace v = shard::demovendor;

struct OpenWindows {
    const char* what;
    int x, y;              // where the player stands
    const char* script;    // what opens the windows; the window manager's close follows
    const char* opened;    // what the shard notes as it opens the window
    bool chest;            // the shard sends the chest's window after the demo fill (else: plays the demo world)
};

using shardclient::sendLine;
void PrintTo(const OpenWindows& c, std::ostream* out) { *out << c.what; }

class ShutdownLog : public shardclient::DemoWorldTest, public testing::WithParamInterface<OpenWindows> {
public:
    void makeScenario(shard::Scenario& scenario) override
    {
        const OpenWindows& c = GetParam();
        shardclient::demoWorldLogInScenario(0x5EED0003, scenario, c.x, c.y);
        if (!c.chest) return;
        // The world entry, the demo fill, the chest's window (0x24, gump 0x49) and what it holds.
        scenario.steps.pop_back();
        scenario.ignored.insert({0x09, 0x06, 0xB6, 0x73, 0xD7});
        shard::appendDemoWorldFill(scenario);
        const std::vector<shard::ContainedItem> inside = {
            {f::kChestCoins, w::kCoins, 0, f::kChestCoinsAmount, 30, 30, f::kChest, 0},
            {f::kChestLamp, w::kLamp, 0, 1, 60, 40, f::kChest, 0}};
        shard::Scenario more;
        std::string error;
        ASSERT_TRUE(shard::parseScenario(sendLine(shard::openContainer(f::kChest, 0x49)) +
                                             sendLine(shard::containerContents(inside)) + "wait-close\n",
                                         more, error))
            << error;
        for (shard::Step& step : more.steps) scenario.steps.push_back(std::move(step));
    }
};

TEST_P(ShutdownLog, ASessionClosedWithTheWindowsOpenLogsNoError)
{
    const OpenWindows& c = GetParam();
    startShard();
    if (HasFatalFailure()) return;
    testkit::ProcessResult r = runZq(std::string(c.script) + "4000 quit\n", c.x, c.y);
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(shard->wait(20000)) << shard->failure();

    bool opened = false;
    for (const std::string& line : shard->transcript()) opened |= line.find(c.opened) != std::string::npos;
    ASSERT_TRUE(opened) << "the shard opened the window: " << testing::PrintToString(shard->transcript());
    const std::string log = sessionLog();
    ASSERT_NE(log.find("MainLoop: the first frame was presented"), std::string::npos) << "the session's log:\n" << log;
    EXPECT_EQ(errorLines(log), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ShutdownLog,
    testing::Values(OpenWindows{"TheChest", w::kStandX + 1, w::kStandY, "", "send 0x24", true},
                    OpenWindows{"TheVendorsBuyWindow", v::kX + 1, v::kY + 1, "1500 text buy\n1600 key Enter\n",
                                "shop: the buy window of", false}),
    [](const testing::TestParamInfo<OpenWindows>& i) { return std::string(i.param.what); });

}  // namespace
