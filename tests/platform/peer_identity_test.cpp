// Which local process holds a listening port or a file lock: the two /proc tables and a
// descriptor's fdinfo read from fixture texts, then the answers for sockets and locks held by this
// process and by a child.
#include "platform/named_lock.h"
#include "platform/peer_identity.h"
#include "platform/tcp_socket.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// An address as the kernel prints it in the tables: each 32-bit word of its bytes (network order)
// as a native integer in eight hex digits.
std::string tableAddress(std::initializer_list<uint8_t> bytes)
{
    std::vector<uint8_t> b(bytes);
    std::string out;
    for (size_t w = 0; w + 4 <= b.size(); w += 4) {
        uint32_t word = 0;
        std::memcpy(&word, b.data() + w, 4);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", word);
        out += hex;
    }
    return out;
}

std::string row(int slot, const std::string& local, uint16_t port, const char* state, uint64_t inode, bool ipv6 = false)
{
    char text[400];
    const std::string remote = ipv6 ? std::string(32, '0') : std::string(8, '0');
    std::snprintf(text, sizeof text,
                  "  %d: %s:%04X %s:0000 %s 00000000:00000000 00:00000000 00000000  1000        0 %llu 1 "
                  "0000000000000000 100 0 0 10 0\n",
                  slot, local.c_str(), port, remote.c_str(), state, static_cast<unsigned long long>(inode));
    return text;
}

const char* kHeading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

TEST(PeerIdentity, TheTcpTablesGiveTheListenersALoopbackConnectionReaches)
{
    const std::string loopback = tableAddress({127, 0, 0, 1});
    const std::string any = tableAddress({0, 0, 0, 0});
    const std::string other = tableAddress({127, 0, 0, 2});
    std::string v4 = kHeading;
    v4 += row(0, loopback, 28888, "0A", 1001);  // listening on 127.0.0.1
    v4 += row(1, any, 28888, "0A", 1002);       // listening on every address
    v4 += row(2, other, 28888, "0A", 1003);     // another loopback address: not reached
    v4 += row(3, loopback, 28888, "01", 1004);  // a connection, not a listener
    v4 += row(4, loopback, 28889, "0A", 1005);  // another port
    v4 += row(5, loopback, 28888, "0A", 0);     // no inode: nothing to hold it
    v4 += "  6: garbage\n";
    v4 += "  7: ZZZZZZZZ:70B8 00000000:0000 0A 00000000:00000000 00:00000000 00000000 0 0 1007 1\n";
    EXPECT_EQ(platform::detail::listenersInTable(v4, false, 28888), (std::vector<uint64_t>{1001, 1002}));
    EXPECT_EQ(platform::detail::listenersInTable(v4, false, 28889), (std::vector<uint64_t>{1005}));
    EXPECT_TRUE(platform::detail::listenersInTable(v4, false, 5300).empty());
    EXPECT_TRUE(platform::detail::listenersInTable("", false, 28888).empty());

    std::string v6 = kHeading;
    v6 += row(0, tableAddress({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 28888, "0A", 2001, true);  // ::
    v6 += row(1, tableAddress({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1}), 28888, "0A", 2002,
              true);  // ::ffff:127.0.0.1
    v6 += row(2, tableAddress({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 28888, "0A", 2003, true);  // ::1
    v6 += row(3, tableAddress({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1}), 28888, "0A", 2004,
              true);  // not a mapped address
    EXPECT_EQ(platform::detail::listenersInTable(v6, true, 28888), (std::vector<uint64_t>{2001, 2002}));
    EXPECT_TRUE(platform::detail::listenersInTable(v4, true, 28888).empty()) << "IPv4 rows are no IPv6 addresses";
}

TEST(PeerIdentity, TheLockTableGivesTheHolderOfTheFilesLock)
{
    const std::string locks = "1: POSIX  ADVISORY  WRITE 500 fe:00:777 0 EOF\n"
                              "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10953761 0 EOF\n"
                              "2: -> FLOCK  ADVISORY  WRITE 5151 fe:00:10953761 0 EOF\n"
                              "3: OFDLCK ADVISORY  WRITE -1 fe:00:888 0 EOF\n"
                              "4: FLOCK  ADVISORY  WRITE 6161 00:1c:10953761 0 EOF\n"
                              "5: FLOCK broken line\n";
    struct Case {
        unsigned major, minor;
        uint64_t inode;
        int holder;
    };
    const Case cases[] = {
        {0xfe, 0, 10953761, 4242},  // the holder, not the process waiting for it
        {0, 0x1c, 10953761, 6161},  // the same inode on another device
        {0xfe, 0, 777, 500},        // a POSIX lock
        {0xfe, 0, 888, -1},         // an open file description's lock names no process
        {0xfe, 0, 999, -1},         // no lock on the file
        {0xfe, 1, 10953761, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::detail::lockHolderInTable(locks, c.major, c.minor, c.inode), c.holder)
            << std::hex << c.major << ":" << c.minor << ":" << std::dec << c.inode;
    EXPECT_EQ(platform::detail::lockHolderInTable("", 0xfe, 0, 777), -1);
}

// A descriptor's fdinfo lists the locks its open file holds, each as a line of the lock table
// after "lock:"; the pid there is the taker's, or none.
TEST(PeerIdentity, ADescriptorsInfoTellsTheLocksItsFileHolds)
{
    const std::string info = "pos:\t0\nflags:\t02100002\nmnt_id:\t27\nino:\t10953761\n"
                             "lock:\t1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953761 0 EOF\n"
                             "lock:\t2: POSIX  ADVISORY  WRITE 0 fe:00:777 0 EOF\n"
                             "lock:\t3: OFDLCK ADVISORY  WRITE -1 fe:00:888 0 EOF\n"
                             "lock:\t4: -> FLOCK  ADVISORY  WRITE 5151 fe:00:999 0 EOF\n"
                             "lock:\t5: FLOCK broken line\n"
                             "1: FLOCK  ADVISORY  WRITE 6161 fe:00:555 0 EOF\n";
    struct Case {
        unsigned major, minor;
        uint64_t inode;
        bool held;
    };
    const Case cases[] = {
        {0xfe, 0, 10953761, true},  // a flock, its taker named
        {0xfe, 0, 777, true},       // a POSIX lock whose taker the kernel does not name here
        {0xfe, 0, 888, false},      // an open file description's lock is not the server's kind
        {0xfe, 0, 999, false},      // a waiting request holds nothing
        {0xfe, 0, 555, false},      // a line that is not a "lock:" line
        {0xfe, 1, 10953761, false}, // another device
        {0xfe, 0, 123, false},      // no lock on the file
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::detail::fdinfoHoldsLock(info, c.major, c.minor, c.inode), c.held)
            << std::hex << c.major << ":" << c.minor << ":" << std::dec << c.inode;
    EXPECT_FALSE(platform::detail::fdinfoHoldsLock("", 0xfe, 0, 777));
}

TEST(PeerIdentity, AListenerOfThisProcessIsFoundAndGoesWithItsSocket)
{
    uint16_t port = 0;
    {
        platform::TcpListener listener;
        ASSERT_TRUE(listener.listen(0));
        port = listener.port();
        std::optional<std::vector<uint64_t>> found = platform::loopbackListeners(port);
        ASSERT_TRUE(found.has_value()) << "this system has /proc/net/tcp";
        ASSERT_EQ(found->size(), 1u);
        const uint64_t socket = found->front();
        EXPECT_TRUE(platform::processHoldsSocket(::getpid(), socket));
        const std::vector<int> holders = platform::socketHolders(socket);
        ASSERT_FALSE(holders.empty());
        EXPECT_EQ(holders.front(), ::getpid()) << "the first holder found";
        EXPECT_FALSE(platform::processHoldsSocket(::getppid(), socket));
        EXPECT_FALSE(platform::processHoldsSocket(-1, socket));
        // A connection to it is no listener.
        platform::TcpSocket client;
        ASSERT_TRUE(client.open());
        ASSERT_TRUE(client.connect(platform::kLoopbackAddress, port, testkit::hangGuardMs(5000u)));
        EXPECT_EQ(platform::loopbackListeners(port)->size(), 1u);
    }
    std::optional<std::vector<uint64_t>> after = platform::loopbackListeners(port);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->empty());
    EXPECT_EQ(platform::processName(::getpid()).empty(), false);
    EXPECT_EQ(platform::processName(-1), "");
}

TEST(PeerIdentity, LocksAreHeldByTheirHolderAndByNoOneOnceFree)
{
    testkit::TempDir dir{"zqlocks"};
    const std::string path = dir.file("plain.lock");
    EXPECT_EQ(platform::fileLockHolder(path), -1) << "no file";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::fileLockHolder(path), -1) << "not locked";
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(platform::fileLockHolder(path), ::getpid());
    EXPECT_TRUE(platform::processHoldsFileLock(::getpid(), path));
    EXPECT_FALSE(platform::processHoldsFileLock(::getppid(), path)) << "a process without the file open";
    // A second descriptor opened anew on the file holds nothing: the lock is the first one's.
    const int again = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    ::close(fd);
    EXPECT_EQ(platform::fileLockHolder(path), -1);
    EXPECT_FALSE(platform::processHoldsFileLock(::getpid(), path)) << "the file open, unlocked";
    ::close(again);
    EXPECT_FALSE(platform::processHoldsFileLock(::getpid(), dir.file("none.lock"))) << "no file";
    EXPECT_FALSE(platform::processHoldsFileLock(-1, path));

    EXPECT_EQ(platform::NamedLock::holder("ZqPeerTest"), -1);
    {
        auto lock = platform::NamedLock::tryAcquire("ZqPeerTest");
        ASSERT_TRUE(lock);
        EXPECT_EQ(platform::NamedLock::holder("ZqPeerTest"), ::getpid());
    }
    EXPECT_EQ(platform::NamedLock::holder("ZqPeerTest"), -1);
}

// The fake translation server as a child: it holds the server's lock and listens; this process
// holds neither.
TEST(PeerIdentity, AChildsListenerAndLockAreTheChilds)
{
    testkit::TempDir dir{"zqpeer"};
    const std::string portFile = dir.file("port.txt");
    testkit::ChildProcess server({ZQ_FAKE_TRANSERV_BINARY, "-p=0", "--port-file=" + portFile});
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(testkit::waitForFileContaining(portFile, "\n", 10000));
    const uint16_t port = static_cast<uint16_t>(std::atoi(testkit::readTextFile(portFile).c_str()));
    ASSERT_NE(port, 0);
    std::optional<std::vector<uint64_t>> found = platform::loopbackListeners(port);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_TRUE(platform::processHoldsSocket(server.pid(), found->front()));
    EXPECT_FALSE(platform::processHoldsSocket(::getpid(), found->front()));
    EXPECT_EQ(platform::socketHolders(found->front()), std::vector<int>{server.pid()});
    EXPECT_EQ(platform::NamedLock::holder("Orvane Online Local Translation Server"), server.pid());
    EXPECT_TRUE(platform::NamedLock::heldBy("Orvane Online Local Translation Server", server.pid()));
    EXPECT_FALSE(platform::NamedLock::heldBy("Orvane Online Local Translation Server", ::getpid()));
    EXPECT_EQ(platform::processName(server.pid()), std::string(ZQ_FAKE_TRANSERV_BINARY).substr(
                                                       std::string(ZQ_FAKE_TRANSERV_BINARY).rfind('/') + 1, 15));
}

}  // namespace
