// The client's connection against the test shard over loopback: a login connection, then a game
// connection, with enciphered messages going out and compressed, split and grouped ones coming in.
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net_test_util.h"
#include "platform/events.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "shard/test_shard.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "test_hooks.h"
#include "zq_test_paths.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using nettest::Bytes;
using nettest::hex;

namespace {

// Filled by record while the network is pumped and read by each test afterwards. It is file-scope
// state that outlives a fixture, so SetUp empties it, and the first test empties it again between
// its two connections.
std::vector<Bytes> g_handled;
// Copies the message's bytes, so that comparisons made after the pump do not depend on the storage
// the view points into.
void record(const PacketView& m) { g_handled.emplace_back(m.data, m.data + m.length); }

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InitOptions init;
        init.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(init, nullptr));
        // The client's tables and each in-process TestShard use these same values; both ends must
        // agree or the shard could not decipher what is sent. The child-process test writes its
        // key file with the same 21 and 64, so the two places change together.
        keys = nettest::installTestKeys(21, 64);
        g_handled.clear();
        // These are the ids the scripts below send. A new message in a script needs its id here
        // too, or it would not show up in g_handled. The group marker is not among them, so the
        // expected lists hold just a group's contents.
        for (uint8_t id : {0x1B, 0x1C, 0x22, 0x29, 0x31, 0x55, 0x82, 0xA8, 0xAE}) setPacketHandler(id, record);
    }
    void TearDown() override { platform::shutdown(); }

    static bool pump(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        return nettest::pumpNetwork(done, timeoutMs);
    }

    // Built before SetUp and destroyed after TearDown, as a fixture member, so the application
    // flags and the recorded boxes last through the platform's shutdown.
    nettest::ScopedHooks hooks;
    datagen::KeyFileValues keys;
};

TEST_F(EndToEnd, LoginThenGameConnection)
{
    // The login server: reads the account log-in, answers with a server list, split and grouped.
    shard::TestShard login(keys);
    ASSERT_TRUE(login.listen());
    std::string error;
    shard::Scenario loginScript;
    // The five messages of this script are the A8, the group's three and the 55. The 55 comes
    // after the group, which shows that plain delivery resumes once a group has ended.
    ASSERT_TRUE(shard::parseScenario("accept\nseed\nlogin\nexpect 0x80\n"
                                     "send A8 00 08 5D 00 00 00 00 split=1,2,6\n"
                                     "group 29 | 22 01 02 | 31 split=3\n"
                                     "send 55\n"
                                     "wait-close\n",
                                     loginScript, error))
        << error;
    login.start(loginScript);

    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_EQ(sock->Connect(platform::kLoopbackAddress, login.port()), 1);
    PacketStorage<kAccountLoginLength> account;
    BuildAccountLogin(account, "tester", "secret", 0);
    ASSERT_TRUE(sock->SendPacket(account));
    ASSERT_TRUE(pump([] { return g_handled.size() >= 5; })) << login.failure();
    // The grouped messages arrive as separate entries in the order they were sent, between the A8
    // and the 55.
    EXPECT_EQ(g_handled, (std::vector<Bytes>{hex("A8 00 08 5D 00 00 00 00"), hex("29"), hex("22 01 02"), hex("31"),
                                            hex("55")}));
    // 62 bytes are the id, 30 for the name, 30 for the password and one last byte: 1 + 30 + 30 +
    // 1.
    EXPECT_EQ(login.received().front(), Bytes(account.bytes(), account.bytes() + 62)) << "deciphered by the server";

    // The game server: the key is the seed; everything the client sends is the game stream.
    const uint32_t key = 0x5EED1234;
    // The same number stands in the game script's seed line and in the first field of the 0x91, so
    // a new value has to go into all three. It is set before the second socket connects.
    setConnectionSeed(key);
    // The login script ends with wait-close, so the client has to close before the shard can be
    // waited for; the other way round, the wait would run into its time limit.
    sock->Close();
    ASSERT_TRUE(login.wait(5000)) << login.failure();

    shard::TestShard game(keys);
    ASSERT_TRUE(game.listen());
    shard::Scenario gameScript;
    // The script sends nothing until all five expected messages have come in: the 0x91, three
    // moves and the speech. What the client handles afterwards is six messages: the 1B, the
    // group's three, the 1C and the 55.
    ASSERT_TRUE(shard::parseScenario("accept\nseed 0x5EED1234\ngame\nexpect 0x91\n"
                                     "expect 0x02\nexpect 0x02\nexpect 0x02\nexpect 0xAD\n"
                                     "send 1B 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                     "00 00 00 00 00 00 00 00 00 00 00 00 00 split=1,2,3,4,5,6,7\n"
                                     "group 29 | AE 00 05 41 00 | 31 split=1,5,9\n"
                                     "send 1C 00 06 4F 4B 00 split=2\n"
                                     "send 55\n"
                                     "wait-close\n",
                                     gameScript, error))
        << error;
    game.start(gameScript);

    CClientSock* gameSock = new CClientSock();
    replaceCurrentConnection(gameSock);
    ASSERT_EQ(gameSock->Connect(platform::kLoopbackAddress, game.port()), 1);
    gameSock->setGameServerFlag(true);
    // 65 bytes: 1 for the id, 4 for the key and 30 for each of the two texts.
    PacketStorage<65> logIn;  // 0x91: key, account, password
    PacketManager::beginPacket(logIn, 0x91);
    PacketManager::putLong(logIn, key);
    PacketManager::putFixedText(logIn, "tester", 30);
    PacketManager::putFixedText(logIn, "secret", 30);
    ASSERT_TRUE(gameSock->SendPacket(logIn));
    // Set after the 0x91 has been handed over and before the first move, whereas the server flag
    // was set before the first message.
    gameSock->setGameStreamFlag(true);
    for (uint8_t seq = 0; seq < 3; ++seq) {
        PacketStorage<kMoveRequestLength> step;
        BuildMoveRequest(step, 2, seq, 0x01020304u + seq);
        ASSERT_TRUE(gameSock->SendPacket(step));
        pollCurrentConnection();  // some flushes between the messages
    }
    // Sixteen-bit units with a closing 0, which marks the end of the text since no length is
    // passed. The message's size varies with the text, so the check below takes it from
    // speech.length() and not from the cap.
    const uint16_t words[] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0};
    PacketStorage<kUnicodeSpeechCap> speech;
    BuildUnicodeSpeech(speech, words, 0);
    ASSERT_TRUE(gameSock->SendPacket(speech));

    // Without this the five log-in messages would still be counted, and the pump would stop after
    // a single game message. No game message can be lost here, because the script holds its first
    // one back until the speech has arrived.
    g_handled.clear();
    ASSERT_TRUE(pump([] { return g_handled.size() >= 6; })) << game.failure();
    // The pump stops at six or more, so the exact count is checked before the list is indexed.
    ASSERT_EQ(g_handled.size(), 6u);
    EXPECT_EQ(g_handled[0][0], 0x1B);
    EXPECT_EQ(g_handled[0].size(), 37u);
    EXPECT_EQ(g_handled[1], hex("29"));
    EXPECT_EQ(g_handled[2], hex("AE 00 05 41 00"));
    EXPECT_EQ(g_handled[3], hex("31"));
    EXPECT_EQ(g_handled[4], hex("1C 00 06 4F 4B 00"));
    EXPECT_EQ(g_handled[5], hex("55")) << "a one-byte message last in the stream";
    gameSock->Close();
    ASSERT_TRUE(game.wait(5000)) << game.failure();
    std::vector<Bytes> got = game.received();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], Bytes(logIn.bytes(), logIn.bytes() + 65));
    // The third move, seq 2: id 02, direction 02, sequence 02, then 0x01020304 + 2 = 0x01020306
    // with its high byte first. Index 0 is the 0x91, so the moves are 1 to 3.
    EXPECT_EQ(got[3], hex("02 02 02 01 02 03 06"));
    EXPECT_EQ(got[4], Bytes(speech.bytes(), speech.bytes() + speech.length()));
    EXPECT_GE(game.keySwitches(), 1) << "the stream crossed a key switch";
}

TEST_F(EndToEnd, ShardClosingMidMessageIsALostConnection)
{
    // Both flags are set before the connection drops, so the loss happens to a client that counts
    // as in the game.
    hooks.app.setConnectingFlag(true);
    hooks.app.setInGameFlag(true);
    shard::TestShard server(keys);
    ASSERT_TRUE(server.listen());
    shard::Scenario script;
    std::string error;
    // The 1C declares 8 bytes and keep=3 cuts it short, so its end never comes. The 55 before it
    // is whole and has to be delivered all the same.
    ASSERT_TRUE(shard::parseScenario("accept\nseed\ngame\nsend 55\nclose-mid 1C 00 08 41 42 43 44 00 keep=3\n", script,
                                     error));
    server.start(script);
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_EQ(sock->Connect(platform::kLoopbackAddress, server.port()), 1);
    sock->setGameServerFlag(true);
    sock->setGameStreamFlag(true);
    // Waits for the box and not for the 55, because the 55 is handled before the loss is noticed.
    ASSERT_TRUE(pump([&] { return !hooks.gumps.boxes.empty(); })) << server.failure();
    EXPECT_EQ(g_handled, std::vector<Bytes>{hex("55")}) << "the cut message never reaches a handler";
    EXPECT_EQ(hooks.gumps.boxes.front(), "Connection lost");
    EXPECT_TRUE(server.wait(5000)) << server.failure();
}

TEST_F(EndToEnd, TestShardCommandPlaysAScenarioFile)
{
    // Declared before the child process and so destroyed after it: the directory with the key,
    // scenario and port files outlasts the process object.
    testkit::TempDir dir;
    // Must be made from the same two numbers as installTestKeys in SetUp, since the child reads
    // its keys from this file and not from the fixture.
    ASSERT_TRUE(datagen::writeKeyFile(dir.file("zqkeys.dat"), 21, 64));
    ASSERT_TRUE(testkit::writeTextFile(dir.file("login.scenario"),
                                       "# a denial\naccept\nseed\nlogin\nexpect 0x80\nsend 82 03\nwait-close\n"));
    testkit::ChildProcess shardProcess({ZQ_TESTSHARD_BINARY, "--data", dir.path(), "--scenario",
                                        dir.file("login.scenario"), "--port-file", dir.file("port")});
    // Waiting for the line end, and not just for the file, keeps stoi from reading a port number
    // that is half written.
    ASSERT_TRUE(testkit::waitForFileContaining(dir.file("port"), "\n", 10000));
    int port = std::stoi(testkit::readTextFile(dir.file("port")));

    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_EQ(sock->Connect(platform::kLoopbackAddress, static_cast<uint16_t>(port)), 1);
    PacketStorage<kAccountLoginLength> account;
    BuildAccountLogin(account, "tester", "wrong", 0);
    ASSERT_TRUE(sock->SendPacket(account));
    ASSERT_TRUE(pump([] { return !g_handled.empty(); }));
    EXPECT_EQ(g_handled.front(), hex("82 03"));
    // Lets the scenario's wait-close finish, which the process needs before it can exit with 0.
    sock->Close();
    testkit::ProcessResult r = shardProcess.wait(10000);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("recv 0x80 length=62"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scenario passed"), std::string::npos) << r.out;
}

}  // namespace
