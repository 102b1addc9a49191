// The world fill of the test shard against the client over a real loopback socket, Huffman-coded:
// in this process (the world model checked object by object, the names asked for by the client
// read back from the shard), and the whole `zq` headless with `--world-server` (the items drawn
// where the shard put them, compared with the bare island).
#include "message_fixture.h"

#include "../net/net_test_util.h"

#include "base/options.h"
#include "datagen/keyfile_writer.h"
#include "net/client_sock.h"
#include "platform/events.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "shard/world_fill.h"

#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using namespace msgtest;
namespace f = shard::demofill;
namespace w = datagen::demoworld;

class WorldFill : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        platform::setClock(nullptr);  // the real clock: the loop waits on the socket
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        // The shard below is built from the same key values, so both ends of the connection cipher
        // alike.
        keys = nettest::installTestKeys(23, 64);
        // The test casts the chest's object to CContainerObj and reads its contents, so its tile
        // needs the container flag before the fill arrives.
        tile(w::kChest).flags = TileFlag::Container;
        MapManager::mapX = w::kStandX;
        MapManager::mapY = w::kStandY;
        CObjectManager::player = new CPlayerMobile(kPlayer, 400, 0);
        CObjectManager::player->AddToWorld(w::kStandX, w::kStandY, 0);
    }
    // The connections go first, while the platform layer their sockets use is still up; the
    // platform is shut down last.
    void TearDown() override
    {
        deleteAllConnections();
        MessageTest::TearDown();
        platform::shutdown();
    }
    static bool pump(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        return nettest::pumpNetwork(done, timeoutMs);
    }
    datagen::KeyFileValues keys;
};

// The script is put together from three parts that run in order: the handshake, the generated
// fill, and a tail that expects two 0x09 requests. The tail is parsed separately because the fill
// is appended as steps, not as text.
TEST_F(WorldFill, TheShardsWorldFillStandsWhereItWasPut)
{
    // The fill after world entry, then the two name requests it draws from the client.
    shard::Scenario scenario;
    std::string error;
    ASSERT_TRUE(shard::parseScenario("accept\nseed\ngame\n", scenario, error)) << error;
    shard::appendDemoWorldFill(scenario);
    shard::Scenario tail;
    ASSERT_TRUE(shard::parseScenario("expect 0x09\nexpect 0x09\nwait-close\n", tail, error)) << error;
    scenario.steps.insert(scenario.steps.end(), tail.steps.begin(), tail.steps.end());
    shard::TestShard server(keys);
    ASSERT_TRUE(server.listen());
    server.start(scenario);
    auto* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_EQ(sock->Connect(platform::kLoopbackAddress, server.port()), 1);
    // Both flags are set before the first network pass, so the first bytes from the shard are
    // already read as the game stream.
    sock->setGameServerFlag(true);
    sock->setGameStreamFlag(true);
    // The dog's queued step serves as the sign that the fill has arrived. If it does not come
    // within the default ten seconds the shard's own failure text is shown.
    ASSERT_TRUE(pump([] {
        CMobile* dog = mobile(f::kDog);
        return dog && dog->moveQueueCount == 1;
    })) << server.failure();

    struct Placed {
        uint32_t serial;
        int x, y;
    } placed[] = {{f::kChest, f::kChestX, f::kChestY},
                  {f::kGroundCoins, f::kGroundCoinsX, f::kGroundCoinsY},
                  {f::kGroundLamp, f::kGroundLampX, f::kGroundLampY},
                  {f::kCottage, w::kCottageX, w::kCottageY},
                  {f::kHall, w::kHallX, w::kHallY},
                  {f::kGuard, f::kGuardX, f::kGuardY},
                  {f::kDog, f::kDogX, f::kDogY}};
    for (const Placed& p : placed) {
        CDynamicObj* o = find(p.serial);
        ASSERT_NE(o, nullptr) << std::hex << p.serial;
        EXPECT_EQ(o->locX, p.x) << std::hex << p.serial;
        EXPECT_EQ(o->locY, p.y) << std::hex << p.serial;
        EXPECT_TRUE(CObjectManager::worldList.contains(o)) << std::hex << p.serial;
    }
    CDynamicObj* coins = find(f::kGroundCoins);
    EXPECT_EQ(coins->amount, f::kGroundCoinsAmount);
    EXPECT_EQ(coins->hue, f::kGroundCoinsHue);

    auto* chest = static_cast<CContainerObj*>(find(f::kChest));
    std::vector<uint32_t> inChest = contents(*chest);
    // The order inside the container is not part of the check, so the serials are sorted and the
    // expected pair is written in ascending order.
    std::sort(inChest.begin(), inChest.end());
    EXPECT_EQ(inChest, (std::vector<uint32_t>{f::kChestCoins, f::kChestLamp}));
    EXPECT_EQ(find(f::kChestCoins)->amount, f::kChestCoinsAmount);

    CMobile* guard = mobile(f::kGuard);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->layers[f::kShirtLayer], find(f::kGuardShirt));
    EXPECT_EQ(find(f::kGuardShirt)->hue, f::kShirtHue);
    EXPECT_EQ(guard->layers[f::kLampLayer], find(f::kGuardLamp));
    EXPECT_EQ(guard->layers[f::kPackLayer], find(f::kGuardPack));
    EXPECT_EQ(find(f::kPackCoins)->ContainerObj(), find(f::kGuardPack));
    EXPECT_EQ(find(f::kPackCoins)->amount, f::kPackCoinsAmount);
    CMobile* dog = mobile(f::kDog);
    EXPECT_EQ(dog->graphic, f::kDogBody);
    EXPECT_EQ(dog->notoriety, 3);
    // The step is still waiting in the queue: the dog's own position was checked above to be its
    // starting cell.
    EXPECT_EQ(dog->moveQueue[0].y, f::kDogStepY);

    // Both mobiles came into view: the client asked for their names.
    ASSERT_TRUE(pump([sock] { return sock->pendingCount() == 0; }));
    // Closing comes after the outgoing bytes are gone, or the name requests could be lost. The
    // close also ends the script's wait-close, and the received messages are read once the shard
    // has finished.
    sock->Close();
    ASSERT_TRUE(server.wait(5000)) << server.failure();
    std::vector<uint32_t> clicked;
    // A name request is 0x09 and a serial, high byte first: 09 40 00 03 33 would give 0x40000333.
    // The requests must come in the order guard, dog.
    for (const Bytes& m : server.received())
        if (m.size() == 5 && m[0] == 0x09)
            clicked.push_back((uint32_t(m[1]) << 24) | (uint32_t(m[2]) << 16) | (uint32_t(m[3]) << 8) | m[4]);
    EXPECT_EQ(clicked, (std::vector<uint32_t>{f::kGuard, f::kDog}));
}

// ---- the whole client

uint16_t colourAt(const testkit::RgbImage& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    // Each channel keeps its upper five bits, packed as red, green, blue: (255, 0, 8) becomes 31
    // << 10 | 0 | 1 = 0x7C01. Differences below that precision are not counted.
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}

// The pixels that differ between two frames in the box over the lower half of cell (stand + dx,
// stand + dy) of an 800 x 600 view centred on the stand position.
int differingAbove(const testkit::RgbImage& a, const testkit::RgbImage& b, int dx, int dy)
{
    // One step in x moves 22 pixels right and 22 down, one in y 22 left and 22 down. For (1, 1)
    // the centre is (399, 343), and the box covers x 385 to 413 and y 319 to 365, 29 x 47 = 1363
    // pixels.
    const int cx = 399 + (dx - dy) * 22, cy = 277 + (dx + dy) * 22 + 22;
    int n = 0;
    for (int y = cy - 24; y <= cy + 22; ++y)
        for (int x = cx - 14; x <= cx + 14; ++x) n += colourAt(a, x, y) != colourAt(b, x, y);
    return n;
}

TEST(WorldServer, ZqHeadlessShowsTheShardsItemsWhereItPutThem)
{
    testkit::TempDir dir("zqworldserver");
    const std::string demo = testkit::demoInstallDir();
    datagen::KeyFileValues keys;
    // The client process reads its data from the same install, so the shard must take its keys
    // from there too.
    ASSERT_TRUE(datagen::readKeyFile(demo + "/" + datagen::kKeyFileName, keys));
    shard::TestShard server(keys);
    ASSERT_TRUE(server.listen());
    server.start(shard::demoWorldScenario(60000));

    const std::string at = std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + "," + std::to_string(w::kStandZ);
    // The two runs differ in the server option and the output file alone, so a pixel that differs
    // between the pictures comes from what the shard sent.
    auto run = [&](const std::string& png, bool withServer) {
        std::vector<std::string> argv = {ZQ_BINARY, "--headless", "--data", demo, "--world", at, "--world-size", "800x600",
                                         "--screenshot-last", png, "--exit-after-ms", "2500"};
        if (withServer) argv.insert(argv.end(), {"--world-server", std::to_string(server.port())});
        return testkit::runProcess(argv, {}, 90000);  // a sanitised start on a loaded machine is slow
    };
    testkit::ProcessResult filled = run(dir.file("filled.png"), true);
    ASSERT_TRUE(filled.exited) << filled.err;
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    ASSERT_TRUE(server.wait(10000)) << server.failure();
    testkit::ProcessResult bare = run(dir.file("bare.png"), false);
    ASSERT_EQ(bare.exitCode, 0) << bare.err;

    testkit::RgbImage a, b;
    std::string error;
    ASSERT_TRUE(testkit::readPng(dir.file("filled.png"), a, &error)) << error;
    ASSERT_TRUE(testkit::readPng(dir.file("bare.png"), b, &error)) << error;
    // The checks below use fixed pixel positions of an 800 pixel wide view, so another width must
    // stop the test here.
    ASSERT_EQ(a.width, 800);
    ASSERT_EQ(b.width, 800);
    // An item covers a part of its box of 1363 pixels, so the limits are low. The empty cell (1,
    // 1) is the control: a frame that was shifted or coloured differently as a whole would fail
    // there.
    EXPECT_GT(differingAbove(a, b, f::kChestX - w::kStandX, f::kChestY - w::kStandY), 40) << "the chest";
    EXPECT_GT(differingAbove(a, b, f::kGroundCoinsX - w::kStandX, f::kGroundCoinsY - w::kStandY), 20) << "the coins";
    EXPECT_GT(differingAbove(a, b, f::kGroundLampX - w::kStandX, f::kGroundLampY - w::kStandY), 20) << "the lamp";
    EXPECT_EQ(differingAbove(a, b, 1, 1), 0) << "grass where the shard put nothing";
    // The cottage's wall stands at its multi's place.
    int walls = 0;
    // Every fifth pixel is sampled, 42 columns by 36 rows or 1512 points, of which over 500 must
    // differ.
    for (int x = 250; x < 460; x += 5)
        for (int y = 0; y < 180; y += 5) walls += colourAt(a, x, y) != colourAt(b, x, y);
    EXPECT_GT(walls, 500) << "the cottage";
    // The greeting after the fill: the 8-bit system broadcast at the bottom left of the view.
    int greeting = 0;
    // The strip is 200 x 18 = 3600 pixels; over 100 changed ones count as text.
    for (int x = 0; x < 200; ++x)
        for (int y = 540; y < 558; ++y) greeting += colourAt(a, x, y) != colourAt(b, x, y);
    EXPECT_GT(greeting, 100) << "the system broadcast";
}

}  // namespace

namespace {

// The rejected ports lie just outside the 16-bit range on both sides (0 and 65536) or are no
// number, and the last case has a good port but no --world.
TEST(WorldServer, TheCommandLineTakesAPortWithTheWorldOnly)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int port;
    } cases[] = {
        {{"--world", "1056,1056,0", "--world-server", "4321"}, true, 4321},
        {{"--world", "1056,1056,0", "--world-server", "0"}, false, 0},
        {{"--world", "1056,1056,0", "--world-server", "65536"}, false, 0},
        {{"--world", "1056,1056,0", "--world-server", "port"}, false, 0},
        {{"--world-server", "4321"}, false, 0},
    };
    for (const Case& c : cases) {
        ClientOptions o;
        std::string error;
        EXPECT_EQ(parseClientOptions(c.args, o, error), c.ok) << c.args.back() << " " << error;
        // A refused command line has no port worth comparing, so the port in those rows is a
        // filler.
        if (!c.ok) continue;
        EXPECT_EQ(o.worldServerPort, c.port);
    }
}

}  // namespace
