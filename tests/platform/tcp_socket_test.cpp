/*
 * Checks the platform's TCP sockets over a real loopback connection with both ends in one process.
 * Pair listens, connects a client to the listener's own port and then accepts, so a test starts
 * with two joined ends. The tests push data, an orderly close and sends to a vanished peer through
 * such pairs, and try connects that must fail. The last test hands two client handles to the event
 * wait and checks that data on one of them ends it.
 */
#include "platform/events.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "support/hang_guard.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

struct Pair {
    platform::TcpListener listener;
    platform::TcpSocket client;
    std::unique_ptr<platform::TcpSocket> server;
    Pair()
    {
        // These are EXPECT_ checks because gtest's ASSERT_ macros return from the function, which
        // a constructor does not allow.
        EXPECT_TRUE(listener.listen());
        EXPECT_TRUE(client.open());
        EXPECT_TRUE(client.connect(platform::kLoopbackAddress, listener.port(), 5000));
        server = listener.accept(testkit::hangGuardMs(5000u));
        EXPECT_TRUE(server);
    }
};

TEST(TcpSocket, ConnectsSendsAndReceivesOnLoopback)
{
    Pair p;
    EXPECT_EQ(p.client.peerAddress(), platform::kLoopbackAddress);
    EXPECT_EQ(p.client.peerPort(), p.listener.port());
    EXPECT_EQ(p.server->localPort(), p.listener.port());
    // The client never chose a port, so the accepted end must report the one the system gave it.
    EXPECT_EQ(p.server->peerPort(), p.client.localPort());
    EXPECT_TRUE(p.client.setNoDelay(true));
    EXPECT_TRUE(p.client.setNonBlocking(true));

    // The first argument picks the direction, false for reading and true for writing; a time-out
    // of 0 only looks and does not wait.
    EXPECT_FALSE(p.client.poll(false, 0).readable) << "nothing has come yet";
    EXPECT_TRUE(p.client.poll(true, 0).writable);
    uint8_t buffer[8];
    // Relies on setNonBlocking above: with nothing sent yet, a blocking recv would hang here.
    EXPECT_EQ(p.client.recv(buffer, sizeof buffer).status, platform::IoStatus::WouldBlock);

    ASSERT_TRUE(p.server->sendAll("hello", 5, 1000));
    ASSERT_TRUE(p.client.poll(false, testkit::hangGuardMs(5000u)).readable);
    platform::IoResult r = p.client.recv(buffer, sizeof buffer);
    ASSERT_EQ(r.status, platform::IoStatus::Ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), r.bytes), "hello");

    p.server->close();
    ASSERT_TRUE(p.client.poll(false, 5000).readable) << "an orderly close is readable";
    // End of stream has its own status, so a caller can tell it from WouldBlock, when data may
    // still come.
    EXPECT_EQ(p.client.recv(buffer, sizeof buffer).status, platform::IoStatus::Closed);
}

TEST(TcpSocket, SendingToAClosedPeerIsAnErrorNotASignal)
{
    Pair p;
    p.server.reset();
    // The first send may still be taken; a later one meets the reset. SIGPIPE would end this test.
    platform::IoStatus last = platform::IoStatus::Ok;
    char data[1024] = {};
    // The limit keeps a missing error from looping for ever: 100 rounds of at most 100 ms each in
    // poll, about 10 seconds.
    for (int i = 0; i < 100 && last != platform::IoStatus::Error; ++i) {
        p.client.poll(true, 100);
        last = p.client.send(data, sizeof data).status;
    }
    EXPECT_EQ(last, platform::IoStatus::Error);
}

TEST(TcpSocket, RefusedConnectFails)
{
    platform::TcpListener l;
    ASSERT_TRUE(l.listen());
    // Listening and then closing yields a port that was free a moment ago and has no listener now;
    // it must be read before the close.
    uint16_t port = l.port();
    l.close();
    platform::TcpSocket s;
    ASSERT_TRUE(s.open());
    EXPECT_FALSE(s.connect(platform::kLoopbackAddress, port, 5000));
    platform::TcpSocket closed;
    EXPECT_FALSE(closed.connect(platform::kLoopbackAddress, port, 10)) << "no socket, no connect";
    EXPECT_TRUE(closed.poll(false, 0).failed);
}

// Each link's socket ends the wait when it is readable, while the other link's socket stays quiet.
TEST(TcpSocket, EventWaitEndsWhenAWatchedSocketIsReadable)
{
    platform::InitOptions init;
    init.backend = platform::BackendKind::Headless;
    ASSERT_TRUE(platform::init(init, nullptr));
    for (platform::WaitSlot slot : {platform::WaitSlot::GameConnection, platform::WaitSlot::TranslationLink}) {
        SCOPED_TRACE(static_cast<int>(slot));
        const platform::WaitSlot other = slot == platform::WaitSlot::GameConnection
                                             ? platform::WaitSlot::TranslationLink
                                             : platform::WaitSlot::GameConnection;
        Pair ready, quiet;
        ASSERT_TRUE(ready.server->sendAll("x", 1, 1000));
        ASSERT_TRUE(ready.client.poll(false, testkit::hangGuardMs(5000u)).readable);
        // The quiet socket is watched too, so a wait that looked at one slot only would fail in
        // one of the two rounds.
        platform::setWaitSocket(other, quiet.client.handle(), false);
        platform::setWaitSocket(slot, ready.client.handle(), false);
        auto start = std::chrono::steady_clock::now();
        // The bound is half the wait's time-out, both scaled for a loaded machine.
        platform::waitForEvents(testkit::hangGuardMs(20000u));
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_LT(waited, std::chrono::milliseconds(testkit::hangGuardMs(10000u)))
            << "the wait ended with the data, not the time-out";
        // Both slots are emptied before the pairs go out of scope and their handles with them.
        platform::setWaitSocket(slot, -1, false);
        platform::setWaitSocket(other, -1, false);
    }
    platform::shutdown();
}

}  // namespace
