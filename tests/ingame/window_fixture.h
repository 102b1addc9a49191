// The fixture of the in-game windows' tests against the test shard: the whole client in this
// process (headless window, manual clock, the real main loop taking a mouse script), standing in the
// demo village and connected to a test shard that sends the demo fill and then plays the demo world
// (world_session.h) or, for a test that drives the server's side itself, a scenario of its own.
// Every message the shard sends is counted on its way to the real handler, and the network pass waits
// until all of them are handled (and until any answer the test expects by then has come), so a
// script replays the same way every run. The helpers write script lines for clicks, double clicks and
// drags at screen points or at points of a window, and read and compare the saved frames.
#pragma once

#include "../app/shard_client_fixture.h"
#include "world_points.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "gfx/skip_draw_handler.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "ingame/tips_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/display.h"
#include "shard/world_fill.h"
#include "shard/world_session.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace windowtest {

namespace w = datagen::demoworld;
namespace f = shard::demofill;

constexpr uint32_t kPlayer = 0x00000011;
constexpr uint32_t kGameKey = 0x5EED0002;

inline uint32_t be32(const shard::Bytes& m, size_t at)
{
    return static_cast<uint32_t>(m[at]) << 24 | static_cast<uint32_t>(m[at + 1]) << 16 |
           static_cast<uint32_t>(m[at + 2]) << 8 | m[at + 3];
}
inline uint16_t be16(const shard::Bytes& m, size_t at) { return static_cast<uint16_t>(m[at] << 8 | m[at + 1]); }

using shardclient::sendLine;

// The tip of the day's window (the world entry asks for it), the newest one open, or null.
inline CTipsGump* tipWindow()
{
    CTipsGump* tip = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* t = dynamic_cast<CTipsGump*>(g)) tip = t;
    return tip;
}

// A window's picture as a list of pixels, row by row (empty without a picture).
inline std::vector<uint16_t> picturePixels(const GumpBitmap* p)
{
    return p ? std::vector<uint16_t>(p->pixels(), p->pixels() + size_t{p->width} * p->height) : std::vector<uint16_t>{};
}
// How many pixels of two pictures differ; a pixel one of them lacks counts as differing.
inline size_t differingPixels(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
}

// The pixels of picture `now` that differ from `before` (its pixels taken earlier), and how many of
// them lie outside the rows [top, top + rows): what a change such as a caret drew, and where.
struct RowChange {
    int changed = 0, outside = 0;
};
inline RowChange changeOutsideRows(const std::vector<uint16_t>& before, const GumpBitmap& now, int top, int rows)
{
    RowChange c;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            const size_t i = static_cast<size_t>(y) * now.width + x;
            if (i < before.size() && before[i] == now.pixels()[i]) continue;
            ++c.changed;
            c.outside += y < top || y >= top + rows;
        }
    return c;
}

// The frame pixel equals a 5-5-5 colour.
inline bool pixelIs(const testkit::RgbImage& image, int x, int y, uint16_t colour555)
{
    uint8_t rgb[3];
    platform::pixelToRgb(colour555, platform::PixelFormat::Rgb555, rgb);
    return x >= 0 && y >= 0 && x < image.width && y < image.height && std::memcmp(image.at(x, y), rgb, 3) == 0;
}

class ShardWindowTest : public shardclient::ShardClientTest {
public:
    std::unique_ptr<shard::TestShard> shard;
    testkit::TempDir dir{"zqwindows"};
    uint32_t loopStart = 0;

    // From `afterMs` into the loop on, the network pass waits until `count` messages `id` came.
    struct Due {
        uint32_t afterMs;
        uint8_t id;
        int count;
    };
    std::vector<Due> dues;
    // Where the player stands (on the ground, z 0): the demo's place unless a test moves it first.
    int standX = w::kStandX, standY = w::kStandY;
    // How long a phase of the demo world's day lasts (0: the sky stands); with a day that turns, the
    // shard keeps the test's clock, so that the phases come at the script's times.
    uint32_t skyTurnMs = 0;

    // A test that failed before its finish leaves the shard waiting, on the test's clock perhaps,
    // which no longer moves: it is stopped before it is joined.
    ~ShardWindowTest() override
    {
        if (shard) shard->stop();
    }

    bool answerPending() const override
    {
        if (!loopStart) return false;
        for (const Due& d : dues)
            if (clock.ticks() - loopStart >= d.afterMs && shardclient::g_counts[d.id] < d.count) return true;
        return false;
    }

    // The shard: the handshake of a direct game connection, the demo fill, then `steps` (scenario
    // text) or, when `steps` is empty, the demo world played with the player placed at the demo's
    // place. The client connects and stands there once the fill (and the placement) is handled.
    void start(const std::string& steps = "")
    {
        datagen::KeyFileValues keys;
        ASSERT_TRUE(datagen::readKeyFile(testkit::demoInstallDir() + "/" + datagen::kKeyFileName, keys));
        shard = std::make_unique<shard::TestShard>(keys);
        server = shard.get();
        ASSERT_TRUE(shard->listen());
        shard::Scenario scenario;
        std::string error;
        char walk[128];
        std::snprintf(walk, sizeof walk, "walk requests=0 at=%d,%d,0,2 serial=%u\n", standX, standY, kPlayer);
        // The client's single clicks on the fill's named objects and its uses are passed over.
        ASSERT_TRUE(shard::parseScenario("accept\nseed 0x5EED0002\ngame\nignore 0xB6 0x34 0x09 0xA7 0xBB 0xBD\nexpect 0x91\n",
                                         scenario, error))
            << error;
        shard::DemoPlayerPlan player;
        player.serial = kPlayer;
        player.x = standX;
        player.y = standY;
        player.facing = 2;
        player.placeFirst = true;
        player.skyTurnMs = skyTurnMs;
        if (skyTurnMs) shard->setClock(&clock);
        shard::appendDemoWorldEntry(scenario, player);
        int initial = 1;
        if (steps.empty()) {
            shard::Step play;
            play.kind = shard::Step::Play;
            play.world = [player](const std::vector<shard::Bytes>& received) {
                shard::DemoPlayerPlan played = player;
                shard::noteWorldEntryRequests(played, received);
                return shard::demoWorldSession(played);
            };
            play.timeoutMs = 20000;
            // What the world sends first (the placement, its walk keys, the player's clothes, what
            // the player sees of the world), the labels answering the single clicks the client sends
            // for the mobiles that come into view, and what it answers for the requests of world
            // entry: the messenger number, the skills list and the tip.
            auto world = shard::demoWorldSession(player);
            for (const shard::Bytes& m : world->takeSent()) initial += m[0] == 0x78 ? 2 : 1;
            // A day that turns begins with its first phase.
            if (skyTurnMs) initial += static_cast<int>(world->onTime(0).size());
            initial += 3;
            scenario.steps.push_back(std::move(play));
        } else {
            // The demo fill, then the walk step's placement and keys.
            shard::Scenario filled;
            shard::appendDemoWorldFill(filled);
            for (shard::Step& s : filled.steps) scenario.steps.push_back(std::move(s));
            initial += static_cast<int>(shard::demoWorldFill().size()) + 2;
            shard::Scenario more;
            ASSERT_TRUE(shard::parseScenario(walk + steps, more, error)) << error;
            // The sends before the scenario's first wait arrive with the fill.
            for (size_t i = 1; i < more.steps.size() && more.steps[i].kind == shard::Step::Send; ++i) ++initial;
            for (shard::Step& s : more.steps) scenario.steps.push_back(std::move(s));
        }
        shard->start(scenario);
        static uint8_t every[256];
        for (int i = 0; i < 256; ++i) every[i] = static_cast<uint8_t>(i);
        startClient(options(shard->port()), every, initial);
    }
    ClientOptions options(uint16_t port)
    {
        ClientOptions o;
        std::string why;
        std::string place = std::to_string(standX) + "," + std::to_string(standY) + ",0";
        EXPECT_TRUE(parseClientOptions({"--headless", "--data", testkit::demoInstallDir(), "--world", place,
                                        "--game-server", "127.0.0.1:" + std::to_string(port), "--game-key",
                                        std::to_string(kGameKey)},
                                       o, why))
            << why;
        return o;
    }
    // Runs the script through the real main loop until its quit.
    void runScript(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;
        MainLoop loop(theApp());
        loop.begin();
        loopStart = clock.ticks();
        EXPECT_EQ(loop.run(), 0);
        EXPECT_FALSE(networkStalled) << server->failure() << "\n" << transcript();
        EXPECT_TRUE(platform::inputScriptFinished());
    }
    std::string transcript() const
    {
        std::string t;
        for (const std::string& line : shard->transcript()) t += line + "\n";
        return t;
    }
    // The client asks the server to use an object (0x06), as a double-click does; a scenario's
    // "expect 0x06" lets the shard go on.
    static void sendUse(uint32_t serial)
    {
        PacketStorage<kUseObjectLength> m;
        BuildUseObject(m, serial);
        if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
    }
    // The client messages the shard read with one of the ids, in order.
    std::vector<shard::Bytes> received(std::initializer_list<uint8_t> ids) const
    {
        std::vector<shard::Bytes> out;
        for (const shard::Bytes& m : shard->received())
            if (!m.empty() && std::find(ids.begin(), ids.end(), m[0]) != ids.end()) out.push_back(m);
        return out;
    }
    // A saved frame; with ZQ_KEEP_FRAMES=DIR it is copied there as well (how the screenshots of
    // docs/screenshots are made).
    testkit::RgbImage frame(const std::string& name)
    {
        if (const char* keep = std::getenv("ZQ_KEEP_FRAMES")) std::filesystem::copy_file(dir.file(name), std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
        testkit::RgbImage image;
        std::string error;
        EXPECT_TRUE(testkit::readPng(dir.file(name), image, &error)) << error;
        return image;
    }
    void finish()
    {
        stopClient();
        EXPECT_TRUE(shard->wait(10000)) << shard->failure();
    }
};

}  // namespace windowtest
