// The game view end to end: the whole client in this process, standing in the demo island's
// village and connected straight to the test shard's game server, takes a mouse script through the
// headless window and the real main loop on the manual clock. A press and release on a coin pile
// single-clicks it once the double-click time has passed; two quick presses double-click it (and
// send no single click); under the target cursor the release answers the server's target request at
// once with the pile; a press on it that moves five pixels picks it up. The shard reads each message
// in that order over loopback. (Items, not villagers: a villager's idle animation may change the
// pixels it covers at any time.)
#include "shard_client_fixture.h"

#include "app/localworld.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/winmain.h"
#include "appstate/app.h"
#include "base/options.h"
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "gump/core/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/system.h"
#include "shard/test_shard.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/scene/gameview.h"
#include "world/scene/placement_preview.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>

namespace {

namespace w = datagen::demoworld;

constexpr uint32_t kCoins = 0x40000201;
constexpr uint8_t kCounted[] = {0x20, 0x6C, 0x99, 0xBF};

uint32_t be32(const shard::Bytes& m, size_t at)
{
    return static_cast<uint32_t>(m[at]) << 24 | static_cast<uint32_t>(m[at + 1]) << 16 |
           static_cast<uint32_t>(m[at + 2]) << 8 | m[at + 3];
}

class GameViewEndToEnd : public shardclient::ShardClientTest {
public:
    uint32_t loopStart = 0;
    // From this time into the loop on, the pass waits for the server's message `dueId` (which
    // answers a click made before).
    uint32_t dueAfterMs = 0;
    uint8_t dueId = 0;

    bool answerPending() const override
    {
        return loopStart && dueId && clock.ticks() - loopStart >= dueAfterMs && shardclient::g_counts[dueId] == 0;
    }
    void startLoop()
    {
        MainLoop loop(theApp());
        loop.begin();
        loopStart = clock.ticks();
        EXPECT_EQ(loop.run(), 0);
        EXPECT_FALSE(networkStalled);
        EXPECT_TRUE(platform::inputScriptFinished());
    }
    std::unique_ptr<shard::TestShard> shard;
    testkit::TempDir dir{"zqgameview"};

    // The coins beside the player, the shard listening with the walk's placement and then `steps`,
    // and the client connected to it, standing in the village.
    void start(const std::string& steps)
    {
        datagen::KeyFileValues keys;
        ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
        const int X = w::kStandX, Y = w::kStandY;
        char objects[128];
        std::snprintf(objects, sizeof objects, "item 0x%08X 0x%04X %d %d 0\n", kCoins, w::kCoins, X - 1, Y + 1);
        ASSERT_TRUE(testkit::writeTextFile(dir.file("objects.txt"), objects));
        shard = std::make_unique<shard::TestShard>(keys);
        server = shard.get();
        ASSERT_TRUE(shard->listen());
        shard::Scenario scenario;
        std::string error;
        char walk[128];
        std::snprintf(walk, sizeof walk, "walk requests=0 at=%d,%d,0,2 serial=0\n", X, Y);
        ASSERT_TRUE(shard::parseScenario(
            std::string("accept\nseed 0x5EED0002\ngame\nignore 0xB6\nexpect 0x91\n") + walk + steps, scenario, error))
            << error;
        shard->start(scenario);
        startClient(options(dir.file("objects.txt"), shard->port()), kCounted, 2);
    }
    ClientOptions options(const std::string& objects, uint16_t port)
    {
        ClientOptions o;
        std::string why;
        std::string at = std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + ",0";
        EXPECT_TRUE(parseClientOptions({"--headless", "--data", testkit::demoInstallDir(), "--world", at,
                                        "--world-objects", objects, "--game-server",
                                        "127.0.0.1:" + std::to_string(port), "--game-key", "0x5EED0002"},
                                       o, why))
            << why;
        return o;
    }

    // A client point where the picking finds the object: of the points that hit it, the one nearest
    // the middle of its bounds, so that an idle animation's next frame still covers it.
    static bool pointOn(const CObj* o, int& sx, int& sy)
    {
        const int mx = (o->left + o->right) / 2, my = (o->top + o->bottom) / 2;
        long best = -1;
        for (int y = o->top; y < o->bottom; ++y)
            for (int x = o->left; x < o->right; ++x) {
                int vx = x - DrawManager::scrollX, vy = y - DrawManager::scrollY;
                long d = static_cast<long>(x - mx) * (x - mx) + static_cast<long>(y - my) * (y - my);
                if ((best >= 0 && d >= best) || CObjectManager::GetObjAtScreenLoc(vx, vy) != o) continue;
                best = d;
                int ox = 0, oy = 0;
                CGumpManager::GameViewOffset(ox, oy);
                sx = vx + ox;
                sy = vy + oy;
            }
        return best >= 0;
    }
};

TEST_F(GameViewEndToEnd, ClicksDoubleClicksTargetAndDragReachTheServerInOrder)
{
    start("expect 0x09\nexpect 0x06\n"
          "send 6C 00 00 00 00 2A 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
          "expect 0x6C\nexpect 0x07\nwait-close\n");
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_NE(CGumpManager::gameView(), nullptr) << "the start-up made the game view";

    CDynamicObj* coins = CObjectManager::FindObject(kCoins);
    ASSERT_NE(coins, nullptr);
    int cx = 0, cy = 0;
    ASSERT_TRUE(pointOn(coins, cx, cy));
    const int vx = cx, vy = cy;
    auto at = [](int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
    std::string script = "500 move" + at(vx, vy) +
                         // A single click: released at once, sent after the 500 ms double-click time.
                         "1000 ldown" + at(vx, vy) + "1050 lup" + at(vx, vy) +
                         // A double click: two presses within the time; no single click goes out.
                         "3000 ldown" + at(vx, vy) + "3050 lup" + at(vx, vy) + "3100 ldown" + at(vx, vy) +
                         "3150 lup" + at(vx, vy) +
                         // Under the target cursor the release picks at once.
                         "4000 ldown" + at(vx, vy) + "4050 lup" + at(vx, vy) +
                         // A press on the coins, then a move of five pixels: a drag, which lifts them.
                         "5100 ldown" + at(cx, cy) + "5200 move" + at(cx + 5, cy) +
                         "6500 quit\n";
    ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;

    // Once the double click is out, the pass waits for the target request that answers it.
    dueAfterMs = 3400;
    dueId = 0x6C;
    startLoop();
    EXPECT_TRUE(CObjectManager::itemHeld) << "the coins were lifted";

    stopClient();
    ASSERT_TRUE(shard->wait(10000)) << shard->failure();

    std::vector<shard::Bytes> sent;
    for (const shard::Bytes& m : shard->received())
        if (!m.empty() && (m[0] == 0x09 || m[0] == 0x06 || m[0] == 0x6C || m[0] == 0x07)) sent.push_back(m);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0][0], 0x09);
    EXPECT_EQ(be32(sent[0], 1), kCoins);
    EXPECT_EQ(sent[1][0], 0x06);
    EXPECT_EQ(be32(sent[1], 1), kCoins);
    EXPECT_EQ(sent[2][0], 0x6C);
    EXPECT_EQ(be32(sent[2], 2), 0x2Au) << "the answer carries the request's id";
    EXPECT_EQ(be32(sent[2], 7), kCoins) << "and the picked pile";
    EXPECT_EQ(sent[3][0], 0x07);
    EXPECT_EQ(be32(sent[3], 1), kCoins);
}

// The server asks where to place the hall (0x99): while the target cursor is up the hall shows
// translucent at the tile under the mouse, in the presented frame; the click answers with that tile
// and the preview ends, so the frame shows the world as before.
TEST_F(GameViewEndToEnd, TheHallsPreviewFollowsTheMouseUntilThePlaceIsPicked)
{
    // A single click on the coins asks the shard for the placement request of multi 1, kind 1.
    start("expect 0x09\n"
          "send 99 01 00 00 00 2B 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00\n"
          "expect 0x6C\nwait-close\n");
    if (HasFatalFailure()) return;
    std::string error;

    int cx = 0, cy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(kCoins), cx, cy));
    // Open grass below the village: the hall's place.
    const int px = 320 - 2 * 22, py = 240 + 7 * 22;
    auto at = [](int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
    std::string script = "300 move 40 40\n400 screenshot " + dir.file("before.png") + "\n" +
                         "1000 click" + at(cx, cy) + "2000 move" + at(px, py) + "2500 screenshot " +
                         dir.file("preview.png") + "\n" + "3000 click" + at(px, py) + "3400 move 40 40\n" +
                         "3800 screenshot " + dir.file("after.png") + "\n4000 quit\n";
    ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;
    dueAfterMs = 1700;
    dueId = 0x99;
    startLoop();
    EXPECT_FALSE(PlacementPreview::instance().active()) << "the pick ended the preview";
    stopClient();
    ASSERT_TRUE(shard->wait(10000)) << shard->failure();

    testkit::RgbImage before, preview, after;
    ASSERT_TRUE(testkit::readPng(dir.file("before.png"), before, &error)) << error;
    ASSERT_TRUE(testkit::readPng(dir.file("preview.png"), preview, &error)) << error;
    ASSERT_TRUE(testkit::readPng(dir.file("after.png"), after, &error)) << error;
    ASSERT_EQ(before.rgb.size(), preview.rgb.size());
    // The pixels that changed, apart from the cursor's corner at (40, 40) and the cursor at the tile.
    auto changed = [&](const testkit::RgbImage& a) {
        int n = 0;
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < before.width; ++x) {
                bool cursor = (x < 100 && y < 100) || (std::abs(x - px) < 50 && std::abs(y - py) < 50);
                if (!cursor && std::memcmp(a.at(x, y), before.at(x, y), static_cast<size_t>(a.channels)) != 0) ++n;
            }
        return n;
    };
    EXPECT_GT(changed(preview), 2000) << "the hall shows under the target cursor";
    EXPECT_EQ(changed(after), 0) << "and is gone once the place is picked";

    std::vector<shard::Bytes> replies;
    for (const shard::Bytes& m : shard->received())
        if (!m.empty() && m[0] == 0x6C) replies.push_back(m);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0][1], 1) << "a place";
    EXPECT_EQ(be32(replies[0], 2), 0x2Bu);
}

}  // namespace
