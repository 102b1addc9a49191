// The connection object over real loopback sockets: the seed, the send buffer's edge, partial
// sends of the game stream, a lost connection and the retry, the key file refusal.
#include "app/services.h"
#include "base/report.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net_test_util.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "shard/shard_protocol.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "test_hooks.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using nettest::Bytes;
using nettest::hex;

namespace {

// Runs a client connection against a listener in the same process, with each test playing the
// server through the accepted peer. The fixture starts the log, installs one set of test keys and
// opens the listener before each test, so the client enciphers and the test deciphers from the
// same key values. Bytes go in through SendPacket or Append, leave on Flush or
// pollCurrentConnection, and are read back with readExactly, the four seed bytes ahead of anything
// enciphered. The current connection, the connection seed, the installed keys and the clock are
// shared outside the objects, so the order of setting them before connecting or polling matters.
class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZQReport::start();
        // The second argument is the number of bytes under one key, so the game stream changes
        // keys every 64 bytes. The returned values are kept because the server-side deciphers are
        // built from them.
        keys = nettest::installTestKeys(5, 64);
        ASSERT_TRUE(listener.listen());
        // The retry takes its server from these two fields, while the other tests pass the
        // listener's port to the connect call themselves.
        hooks.app.serverAddress = platform::kLoopbackAddress;
        hooks.app.serverPort = listener.port();
    }

    std::string reportText() { return testkit::readTextFile(ZQReport::log().currentPath()); }

    // Reads exactly n bytes from the accepted peer, within a time-out.
    Bytes readExactly(platform::TcpSocket& peer, size_t n, uint32_t timeoutMs = 5000)
    {
        // The result is shorter than n when the time runs out or a receive does not return Ok, so
        // callers check the size before they index into it.
        Bytes out;
        auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
        while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
            // The wait is cut into slices of 50 ms so that the deadline is looked at again even
            // when the peer sends nothing.
            if (!peer.poll(false, 50).readable) continue;
            uint8_t buffer[65536];
            // Never asks for more than is still missing, so bytes after the n wanted stay in the
            // socket for the next call. The tests read the seed first and the messages later this
            // way.
            size_t want = std::min(n - out.size(), sizeof buffer);
            platform::IoResult r = peer.recv(buffer, want);
            if (r.status != platform::IoStatus::Ok) break;
            out.insert(out.end(), buffer, buffer + r.bytes);
        }
        return out;
    }

    // Needs at least four bytes. The first is the most significant: 0A 00 00 01 gives 0x0A000001.
    // The widening comes before the shift because a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    static uint32_t be32(const Bytes& b) { return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]; }

    // Declared first and so destroyed last, after the key values and the listener.
    nettest::ScopedHooks hooks;
    datagen::KeyFileValues keys;
    platform::TcpListener listener;
};

TEST_F(Connection, SeedIsTheLocalAddressUntilAKeyCame)
{
    CClientSock first;
    ASSERT_TRUE(nettest::connectNow(first, listener.port()));
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    ASSERT_TRUE(peer);
    EXPECT_EQ(be32(readExactly(*peer, 4)), first.localAddress());
    // Connecting without a preset seed also stores the address as the shared seed, which is where
    // the next connection finds it.
    EXPECT_EQ(connectionSeed(), first.localAddress());
    EXPECT_TRUE(first.loginCipherArmed());

    CClientSock again;
    ASSERT_TRUE(nettest::connectNow(again, listener.port()));
    auto peer2 = listener.accept(testkit::hangGuardMs(5000u));
    EXPECT_EQ(be32(readExactly(*peer2, 4)), first.localAddress()) << "no key came: the same seed again";

    // The seed lives outside any connection object, so setting it here changes what the next
    // connect sends. It goes out with the highest byte first: CA FE BA BE.
    setConnectionSeed(0xCAFEBABE);  // as message 0x8C does
    CClientSock third;
    ASSERT_TRUE(nettest::connectNow(third, listener.port()));
    auto peer3 = listener.accept(testkit::hangGuardMs(5000u));
    EXPECT_EQ(readExactly(*peer3, 4), hex("CA FE BA BE"));
}

TEST_F(Connection, LoginStreamIsWhatTheServerDeciphers)
{
    // Set before the connect, because the login stream is derived from the seed and the decipher
    // below has to start from the same number.
    setConnectionSeed(0x0A000001);
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, listener.port()));
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    PacketStorage<kAccountLoginLength> login;
    BuildAccountLogin(login, "tester", "secret", 9);
    ASSERT_TRUE(sock->SendPacket(login));
    while (sock->pendingCount()) pollCurrentConnection();
    // Four bytes of seed and 62 of login message, 66 in all.
    Bytes wire = readExactly(*peer, 4 + 62);
    ASSERT_EQ(wire.size(), 66u);
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), hex("0A 00 00 01")) << "the seed goes in the clear";
    Bytes body(wire.begin() + 4, wire.end());
    EXPECT_NE(body, Bytes(login.bytes(), login.bytes() + 62));
    // The login stream begins at the first byte after the seed, so the seed is cut off before
    // deciphering. Counting it in would shift the keystream by four bytes.
    shard::LoginDecipher decipher(0x0A000001, keys);
    decipher.apply(body.data(), body.size());
    // Comparing with the packet itself also shows that SendPacket left the caller's bytes as they
    // were and enciphered a copy.
    EXPECT_EQ(body, Bytes(login.bytes(), login.bytes() + 62));

    // With the game-server flag set the login stream leaves the bytes alone.
    sock->setGameServerFlag(true);
    PacketStorage<kPingLength> ping;
    BuildPing(ping, 0);
    ASSERT_TRUE(sock->SendPacket(ping));
    while (sock->pendingCount()) pollCurrentConnection();
    EXPECT_EQ(readExactly(*peer, 2), hex("73 00"));
}

TEST_F(Connection, SendBufferHoldsExactly65536Bytes)
{
    // Never connected, so nothing can drain the buffer and the counts below are exact.
    CClientSock sock;
    // 65526 bytes, which leaves room for exactly the ten that follow.
    Bytes big(65536 - 10, 0x20);
    EXPECT_TRUE(sock.Append(big.data(), static_cast<uint32_t>(big.size())));
    Bytes ten(10, 0x21);
    EXPECT_TRUE(sock.Append(ten.data(), 10));
    EXPECT_EQ(sock.pendingCount(), 65536u);
    Bytes one = hex("73");
    // A message that does not fit is refused whole: the count stays at 65536, and the log names
    // the message by its first byte, 0x73.
    EXPECT_FALSE(sock.Append(one.data(), 1));
    EXPECT_EQ(sock.pendingCount(), 65536u);
    EXPECT_NE(reportText().find("CClientSock::Append: message 0x73 of 1 bytes does not fit the send buffer"),
              std::string::npos);
}

TEST_F(Connection, PartialSendsKeepOneGameStream)
{
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, listener.port()));
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    sock->setGameServerFlag(true);
    sock->setGameStreamFlag(true);
    // Takes the seed off the wire, so that what is read later starts at the first byte of the game
    // stream.
    readExactly(*peer, 4);

    // Fill the sockets until a flush cannot send everything, while the server does not read.
    std::mt19937 rng(1);
    Bytes plain;
    bool partial = false;
    // The round limit keeps the loop finite if the system's socket buffers are very large: 2000
    // rounds of 60000 bytes are 120 MB.
    for (int round = 0; round < 2000 && !partial; ++round) {
        Bytes chunk(60000);
        for (auto& b : chunk) b = static_cast<uint8_t>(rng());
        if (!sock->Append(chunk.data(), static_cast<uint32_t>(chunk.size()))) break;
        plain.insert(plain.end(), chunk.begin(), chunk.end());
        // Flush returns 1 while bytes remain unsent, which is the state this test needs.
        partial = sock->Flush() == 1;
    }
    ASSERT_TRUE(partial) << "the socket never filled";
    // Appends after the partial send join the same stream.
    Bytes tail(5000, 0x5A);
    // It fits beside the unsent rest: at most 60000 bytes of the last chunk are waiting, and 60000
    // + 5000 = 65000 is below 65536.
    ASSERT_TRUE(sock->Append(tail.data(), static_cast<uint32_t>(tail.size())));
    plain.insert(plain.end(), tail.begin(), tail.end());

    Bytes wire;
    // Reading has to run alongside the flushes, since a full socket takes no more until the peer
    // reads. The thread writes wire and reads plain, so neither is touched here before the join.
    // No ASSERT may stand between this line and the join, because an early return would destroy a
    // running thread object and end the program.
    std::thread reader([&] { wire = readExactly(*peer, plain.size(), 20000); });
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(20));
    while (sock->pendingCount() && std::chrono::steady_clock::now() < deadline) {
        sock->Flush();
        std::this_thread::yield();
    }
    reader.join();
    ASSERT_EQ(wire.size(), plain.size());
    shard::GameDecipher decipher(keys);
    decipher.apply(wire.data(), wire.size());
    EXPECT_TRUE(wire == plain) << "every byte enciphered once, in order";
    // A switch comes with the first byte after each full 64. Even with a single chunk the stream
    // has 65000 bytes, and 64999 / 64 gives 1015 switches.
    EXPECT_GT(decipher.switches(), 1000);
}

TEST_F(Connection, OrderlyCloseShowsConnectionLost)
{
    hooks.app.setConnectingFlag(true);
    hooks.app.setInGameFlag(true);
    platform::ManualClock clock;
    platform::setClock(&clock);
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, listener.port()));
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    peer->close();
    // The close reaches the client some time later, so the passes repeat until it is noticed. The
    // loop stops at the pass that closes the socket, which is why exactly one box, one frame and
    // one step of the clock are expected.
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    while (sock->isOpen() && std::chrono::steady_clock::now() < deadline) pollCurrentConnection();
    EXPECT_FALSE(sock->isOpen());
    ASSERT_EQ(hooks.gumps.boxes.size(), 1u);
    EXPECT_EQ(hooks.gumps.boxes[0], "Connection lost");
    EXPECT_TRUE(hooks.gumps.boxLogOut[0]);
    EXPECT_EQ(hooks.gumps.heldItemDeletes, 1);
    EXPECT_EQ(hooks.gumps.frames, 1);
    EXPECT_EQ(clock.monotonicMs(), 76u) << "one frame and 76 ms per call";
    // The clock is a local object, so it is taken out of use before it goes out of scope.
    platform::setClock(nullptr);
    const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
    EXPECT_NE(log.find("ZQReport::warning: CClientSock: the connection to the server is lost (the socket is in error or the server hung up).\n"),
              std::string::npos)
        << "the log tells why the box came up:\n" << log;
}

TEST_F(Connection, RetriesTheLoginServerOnThe1st14th27thCall)
{
    hooks.app.setConnectingFlag(true);
    platform::ManualClock clock;
    platform::setClock(&clock);
    replaceCurrentConnection(new CClientSock());  // never connected: every pass is a lost connection
    std::vector<int> retries;
    for (int call = 1; call <= 30; ++call) {
        // A retry is recognised by a new entry in chooseCalls during this one call.
        size_t before = hooks.app.chooseCalls.size();
        CClientSock* polled = currentConnection();
        pollCurrentConnection();
        if (hooks.app.chooseCalls.size() > before) {
            retries.push_back(call);
            EXPECT_NE(currentConnection(), polled) << "a fresh connection replaces the lost one";
            auto peer = listener.accept(testkit::hangGuardMs(5000u));
            ASSERT_TRUE(peer) << "the retry connects to the chosen server";
            // Its passes carry the connect on (no lost-connection call among them); once made, it
            // logs in again.
            auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
            // Polls the connection directly. Going through pollCurrentConnection could count as a
            // further lost-connection call and shift the numbers being tested.
            while (currentConnection()->connectPending() && std::chrono::steady_clock::now() < deadline)
                currentConnection()->Poll();
            EXPECT_TRUE(currentConnection()->isConnected());
            peer->close();
            // Closed on both sides, so the next call finds a lost connection again and the count
            // goes on.
            currentConnection()->Close();
        }
    }
    // Thirteen calls lie between retries: 1, 14, 27. The next would be call 40, past the end of
    // this loop.
    EXPECT_EQ(retries, (std::vector<int>{1, 14, 27}));
    EXPECT_EQ(hooks.app.verifyCalls, 3) << "each retry logs in again";
    EXPECT_EQ(hooks.gumps.boxes.size(), 1u) << "the box stays open, it is not opened again";
    // Every one of the 30 calls costs 76 ms, those that retry included, 2280 ms together. The
    // direct polls add nothing.
    EXPECT_EQ(clock.monotonicMs(), 30u * 76u);
    platform::setClock(nullptr);
}

TEST_F(Connection, NoReconnectInTheWorld)
{
    hooks.app.setConnectingFlag(true);
    hooks.app.setInGameFlag(true);
    platform::ManualClock clock;
    platform::setClock(&clock);
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    // Forty calls reach the 1st, 14th, 27th and 40th, each of which would retry at the login
    // server if the in-game flag were clear.
    for (int call = 0; call < 40; ++call) pollCurrentConnection();
    EXPECT_TRUE(hooks.app.chooseCalls.empty());
    EXPECT_EQ(currentConnection(), sock);
    EXPECT_EQ(hooks.gumps.boxes, std::vector<std::string>{"Connection lost"});
    platform::setClock(nullptr);
}

TEST_F(Connection, QuietWithoutTheConnectingFlag)
{
    // Not connected, as in the retry test, but with neither flag set by this test: the loss then
    // shows no box and draws no frame.
    replaceCurrentConnection(new CClientSock());
    for (int call = 0; call < 3; ++call) pollCurrentConnection();
    EXPECT_TRUE(hooks.gumps.boxes.empty());
    EXPECT_EQ(hooks.gumps.frames, 0);
}

// In the world a connection that was made reports its loss even when the connecting flag was
// cleared meanwhile (a log-in error the server sent in the world, its idle warning, clears it); one
// that was never made (a world without a server) stays quiet.
TEST_F(Connection, InTheWorldAMadeConnectionReportsItsLossWithoutTheConnectingFlag)
{
    hooks.app.setConnectingFlag(false);
    hooks.app.setInGameFlag(true);
    platform::ManualClock clock;
    platform::setClock(&clock);
    replaceCurrentConnection(new CClientSock());
    for (int call = 0; call < 3; ++call) pollCurrentConnection();
    EXPECT_TRUE(hooks.gumps.boxes.empty()) << "never made: nothing was lost";
    // The same flags as before, but this object gets a real connection. Having been connected once
    // is the only difference that makes the loss worth reporting.
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, listener.port()));
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    ASSERT_TRUE(peer);
    peer->close();
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    while (hooks.gumps.boxes.empty() && std::chrono::steady_clock::now() < deadline) pollCurrentConnection();
    EXPECT_FALSE(sock->isOpen());
    EXPECT_EQ(hooks.gumps.boxes, std::vector<std::string>{"Connection lost"});
    EXPECT_TRUE(hooks.app.chooseCalls.empty()) << "no reconnect in the world";
    platform::setClock(nullptr);
}

TEST_F(Connection, LostDuringAPassDoesNotDeleteThePolledObject)
{
    // A server that sends a broken stream: the connection is closed and replaced while its own
    // pass runs; the old object lives until the pass is over (AddressSanitizer would see it).
    hooks.app.setConnectingFlag(true);
    platform::ManualClock clock;
    platform::setClock(&clock);
    // Static, so that the lambda can count without capturing anything.
    static int handled = 0;
    setPacketHandler(0x29, [](const PacketView&) { ++handled; });
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(nettest::connectNow(*sock, listener.port()));
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    // The first 29 is a complete message and reaches the handler. The bytes 1C 00 02 break the
    // stream, and the last 29 is there to show that parsing stops: were it handled, the count
    // would be 2.
    Bytes bad = hex("29 1C 00 02 29");
    ASSERT_TRUE(peer->sendAll(bad.data(), bad.size(), 1000));
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    while (currentConnection() == sock && std::chrono::steady_clock::now() < deadline) pollCurrentConnection();
    // From here on sock is only compared as a pointer and not dereferenced, since the object may
    // be gone once the pass has ended.
    EXPECT_NE(currentConnection(), sock);
    EXPECT_EQ(handled, 1) << "what came before the break was handled, nothing after it";
    EXPECT_NE(reportText().find("the server's stream is broken"), std::string::npos);
    platform::setClock(nullptr);
}

TEST_F(Connection, WithoutTheKeyFileConnectSaysSo)
{
    // Undoes the installation made in SetUp. Connect then returns 0 and opens no socket, even
    // though the listener is ready.
    NetKeys::clear();
    CClientSock sock;
    EXPECT_EQ(sock.Connect(platform::kLoopbackAddress, listener.port()), 0);
    EXPECT_FALSE(sock.isOpen());
    EXPECT_NE(reportText().find("the key file \"zqkeys.dat\" of the install folder is missing"), std::string::npos);
}

TEST_F(Connection, RefusedConnectFails)
{
    // Read before the close, so that the connect goes to a port where nobody listens any more.
    uint16_t port = listener.port();
    listener.close();
    CClientSock sock;
    int outcomes = 0;
    // Starts as true so that the check below passes only if the callback really reported false.
    bool connected = true;
    // Refused at once (0, its outcome not reported) or on a later pass (reported once).
    if (sock.Connect(platform::kLoopbackAddress, port, [&](bool ok) { ++outcomes, connected = ok; })) {
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
        while (sock.connectPending() && std::chrono::steady_clock::now() < deadline) sock.Poll();
        EXPECT_EQ(outcomes, 1);
        EXPECT_FALSE(connected);
    }
    EXPECT_FALSE(sock.connectPending());
    EXPECT_FALSE(sock.isOpen());
    EXPECT_FALSE(sock.isConnected());
}

TEST_F(Connection, ASecondSessionStartsTheGameStreamAtItsFirstKey)
{
    // One connection object, used for two game sessions: each must be the stream a fresh server
    // deciphers from the first key (64 bytes per key: the first session crosses switches).
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    std::mt19937 rng(3);
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(nettest::connectNow(*sock, listener.port())) << session;
        // The count of bytes under the current key must start over with each connect. The first
        // session leaves it in the middle of a key: 300 bytes are four full keys of 64 and 44
        // more.
        EXPECT_EQ(sock->bytesUnderKey(), 0) << session;
        auto peer = listener.accept(testkit::hangGuardMs(5000u));
        ASSERT_TRUE(peer);
        readExactly(*peer, 4);
        // Both flags are set again for each session, after the seed has gone out.
        sock->setGameServerFlag(true);
        sock->setGameStreamFlag(true);
        Bytes plain(300);
        for (auto& b : plain) b = static_cast<uint8_t>(rng());
        ASSERT_TRUE(sock->Append(plain.data(), static_cast<uint32_t>(plain.size())));
        while (sock->pendingCount()) pollCurrentConnection();
        Bytes wire = readExactly(*peer, plain.size());
        ASSERT_EQ(wire.size(), plain.size());
        shard::GameDecipher decipher(keys);
        decipher.apply(wire.data(), wire.size());
        EXPECT_TRUE(wire == plain) << "session " << session;
        // 299 / 64 gives 4 switches for 300 bytes.
        EXPECT_GE(decipher.switches(), 4);
        // The object stays the current connection and is only closed, so the second round connects
        // the same one again.
        sock->Close();
    }
}

TEST_F(Connection, QueuedWhileConnectingGoesOutAfterTheSeed)
{
    // A message queued while the connect is still under way is enciphered as it is queued and
    // follows the seed, which is sent first and in the clear.
    setConnectionSeed(0x0A000002);
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    // A return of 1 means the connect has begun. Even on loopback it is completed by a later pass,
    // which leaves room to queue the message first.
    ASSERT_EQ(sock->Connect(platform::kLoopbackAddress, listener.port()), 1);
    EXPECT_TRUE(sock->connectPending());
    EXPECT_FALSE(sock->isConnected());
    PacketStorage<kAccountLoginLength> login;
    BuildAccountLogin(login, "tester", "secret", 1);
    ASSERT_TRUE(sock->SendPacket(login));
    EXPECT_EQ(sock->Flush(), 1) << "nothing is sent before the connect is made";
    auto peer = listener.accept(testkit::hangGuardMs(5000u));
    ASSERT_TRUE(peer);
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    // Both conditions are needed: the passes first complete the connect and then drain the buffer.
    while ((sock->connectPending() || sock->pendingCount()) && std::chrono::steady_clock::now() < deadline)
        pollCurrentConnection();
    Bytes wire = readExactly(*peer, 4 + 62);
    ASSERT_EQ(wire.size(), 66u);
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), hex("0A 00 00 02"));
    Bytes body(wire.begin() + 4, wire.end());
    shard::LoginDecipher decipher(0x0A000002, keys);
    decipher.apply(body.data(), body.size());
    EXPECT_EQ(body, Bytes(login.bytes(), login.bytes() + 62));
}

TEST_F(Connection, KeepAliveServiceSendsAPing)
{
    wireServices(services());
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    // No socket is opened in this test, so the answer follows the game stream flag alone: false
    // before it is set, true after.
    EXPECT_FALSE(testService(services().connectedToGameServer));
    sock->setGameStreamFlag(true);
    EXPECT_TRUE(testService(services().connectedToGameServer));
    callService(services().sendKeepAlive);
    // The ping is two bytes long and stays queued, because there is no connection to send it on.
    EXPECT_EQ(sock->pendingCount(), 2u);
}

}  // namespace
