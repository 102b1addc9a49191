// The translation link and the processes that may listen on its port: a program that took the port
// without the server's lock is refused (once, with the reason in the log) and speech stays as it
// was said; a server that put itself in the background and holds the lock is trusted, also one that
// took the lock before it forked, and a listener holding the lock through its own descriptor of the
// lock file, whoever took it. And what a server can repeat without end (replies no request waits
// for, text without an end) grows the log by a line and a count, not a line per repeat.
#include "link_fixture.h"

#include "base/report.h"
#include "platform/named_lock.h"

#include "support/process.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace translation_test {
namespace {

using LTS = LanguageTranslationServer;

struct PeerFixture : LinkFixture {
    std::string squatterLogPath = install.file("squatter.log");
    std::unique_ptr<testkit::ChildProcess> squatter;

    // Another program on the port, started before the client: it serves as a server would, but
    // holds no lock.
    void startSquatter()
    {
        squatter = std::make_unique<testkit::ChildProcess>(std::vector<std::string>{
            ZQ_FAKE_TRANSERV_BINARY, "-p=" + std::to_string(port), "--squat", "--log=" + squatterLogPath});
        ASSERT_TRUE(squatter->started());
        ASSERT_TRUE(testkit::waitForFileContaining(squatterLogPath, "listening port=", 10000));
    }
};

TEST_F(PeerFixture, AProgramOnThePortWithoutTheServersLockIsNotTrusted)
{
    startSquatter();
    if (HasFatalFailure()) return;
    addServer();
    LanguageManager::startup();
    // The client's own server cannot listen and ends; the link reaches the squatter and lets go.
    ASSERT_TRUE(pollUntil([] { return !LTS::isConnecting(); })) << clientLog();
    EXPECT_FALSE(LTS::isConnected());
    ASSERT_TRUE(serverLogHas("cannot listen on port"));
    // Polled on, the link stays off and says why once.
    for (int i = 0; i < 200; ++i) LTS::Packet::update();
    const std::string log = clientLog();
    EXPECT_EQ(testkit::countOccurrences(log, "is not trusted"), 1u) << log;
    EXPECT_NE(log.find("it is neither the translation server this client started"), std::string::npos) << log;
    EXPECT_NE(log.find("(it is process " + std::to_string(squatter->pid())), std::string::npos) << log;
    EXPECT_NE(log.find("speech is shown as it was said"), std::string::npos) << log;
    // A speech in another language is not sent: the caller shows it as it was said.
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    EXPECT_EQ(LTS::translate(nullptr, u"geheim", record, &got, 1), -1);
    for (int i = 0; i < 50; ++i) {
        LTS::Packet::update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(testkit::readTextFile(squatterLogPath).find("request"), std::string::npos)
        << testkit::readTextFile(squatterLogPath);
}

// The decision itself, for the listeners there are: nothing, this test process (which neither
// started a server nor holds the lock), the same while it holds the lock, and a child it started.
TEST_F(PeerFixture, OnlyTheStartedServerOrTheLockHolderIsTrusted)
{
    EXPECT_EQ(LTS::untrustedListener(port, -1), "no process listens on the port any more");
    {
        platform::TcpListener own;
        ASSERT_TRUE(own.listen(port));
        const std::string why = LTS::untrustedListener(port, -1);
        EXPECT_NE(why.find("neither the translation server this client started nor the one holding the server's lock"),
                  std::string::npos)
            << why;
        EXPECT_NE(why.find("(it is process " + std::to_string(::getpid())), std::string::npos) << why;
        auto lock = platform::NamedLock::tryAcquire(LTS::kServerLockName);
        ASSERT_TRUE(lock);
        EXPECT_EQ(LTS::untrustedListener(port, -1), "") << "the lock's holder listens";
    }
    startSquatter();
    if (HasFatalFailure()) return;
    // A child of this process, but not one it started as its server (testkit's, not the link's).
    EXPECT_NE(LTS::untrustedListener(port, -1), "");
    EXPECT_NE(LTS::untrustedListener(port, 1), "") << "a process that is no child started here";
}

// The decision for a listener that holds the lock file open: this test process listens and holds a
// descriptor of the lock file. The descriptor alone is no lock; a lock a child took through that
// descriptor (the child then ends) is held by this process too, whoever the lock table names, and
// makes it trusted; a program that took the port is not trusted for the lock this process holds;
// and once the descriptor is closed the lock is gone.
TEST_F(PeerFixture, AListenerIsTrustedForTheLockItHoldsThroughItsOwnDescriptor)
{
    const std::string path = platform::NamedLock::path(LTS::kServerLockName);
    ASSERT_FALSE(path.empty());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct Close {
        int fd;
        ~Close()
        {
            if (fd >= 0) ::close(fd);
        }
    } closed{fd};
    {
        platform::TcpListener own;
        ASSERT_TRUE(own.listen(port));
        EXPECT_NE(LTS::untrustedListener(port, -1), "") << "the lock file open, not locked";
        EXPECT_FALSE(platform::NamedLock::heldBy(LTS::kServerLockName, ::getpid()));
        // A lock on another file is not the server's.
        const int other = ::open(install.file("other.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_FALSE(platform::NamedLock::heldBy(LTS::kServerLockName, ::getpid()));
        EXPECT_NE(LTS::untrustedListener(port, -1), "") << "another file locked";
        ::close(other);
        // The child locks the open file it shares with this process and ends at once.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child took the lock";
        EXPECT_TRUE(platform::NamedLock::isHeld(LTS::kServerLockName));
        EXPECT_NE(platform::NamedLock::holder(LTS::kServerLockName), ::getpid()) << "the table names the child";
        EXPECT_TRUE(platform::NamedLock::heldBy(LTS::kServerLockName, ::getpid()));
        EXPECT_EQ(LTS::untrustedListener(port, -1), "") << "this process listens and holds the lock";
    }
    startSquatter();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(platform::NamedLock::heldBy(LTS::kServerLockName, squatter->pid()));
    const std::string why = LTS::untrustedListener(port, -1);
    EXPECT_NE(why.find("(it is process " + std::to_string(squatter->pid())), std::string::npos) << why;
    ::close(fd);
    closed.fd = -1;
    EXPECT_FALSE(platform::NamedLock::isHeld(LTS::kServerLockName)) << "the last descriptor took the lock with it";
    EXPECT_FALSE(platform::NamedLock::heldBy(LTS::kServerLockName, ::getpid()));
}

// A server in the background: the process the client started ends at once and its child serves,
// holding the lock. The child takes the lock itself (--daemon), and the lock table names it; or the
// parent took it before it forked (--lock-then-daemon), and the table names the parent, which has
// ended, while the child holds the lock through the descriptor it inherited. Either way the child
// is trusted, though the process the client started has ended.
struct Background {
    const char* name;
    const char* option;
    bool tableNamesTheChild;
};

void PrintTo(const Background& b, std::ostream* os) { *os << b.name; }

class ServerInTheBackground : public PeerFixture, public testing::WithParamInterface<Background> {};

TEST_P(ServerInTheBackground, HoldingTheLockIsTrusted)
{
    addServer({GetParam().option});
    const bool connected = startConnected();
    int daemon = -1;
    if (testkit::waitForFileContaining(serverLogPath, "daemon pid=", 10000)) {
        const std::string text = serverLog();
        daemon = std::atoi(text.c_str() + text.find("daemon pid=") + 11);
    }
    ASSERT_GT(daemon, 0) << serverLog();
    struct EndDaemon {
        int pid;
        ~EndDaemon() { ::kill(pid, SIGTERM); }
    } end{daemon};
    ASSERT_TRUE(connected) << clientLog();
    EXPECT_EQ(platform::NamedLock::holder(LTS::kServerLockName) == daemon, GetParam().tableNamesTheChild);
    EXPECT_TRUE(platform::NamedLock::heldBy(LTS::kServerLockName, daemon));
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    ASSERT_GT(LTS::translate(nullptr, u"im hintergrund", record, &got, 1), 0);
    ASSERT_TRUE(pollUntil([&] { return !got.empty(); })) << serverLog();
    EXPECT_EQ(got[0].text, "[deu>enu] IM HINTERGRUND");
    EXPECT_EQ(clientLog().find("is not trusted"), std::string::npos) << clientLog();
}

INSTANTIATE_TEST_SUITE_P(Peer, ServerInTheBackground,
                         testing::Values(Background{"TakingTheLockItself", "--daemon", true},
                                         Background{"LockedBeforeItForked", "--lock-then-daemon", false}),
                         [](const testing::TestParamInfo<Background>& info) { return std::string(info.param.name); });

// A flood from the server: the log grows by its first line and a few counts, and the link still
// answers the request made after it.
struct Flood {
    const char* name;
    std::string option;
    const char* firstLine;    // the one full report of the flood
    const char* countedAs;    // the words of its count lines
    std::string sentLine;     // what the fake writes to its log when the flood is out
};

void PrintTo(const Flood& f, std::ostream* os) { *os << f.name; }

class ServerFlood : public PeerFixture, public testing::WithParamInterface<Flood> {};

TEST_P(ServerFlood, GrowsTheLogByALineAndACount)
{
    addServer({GetParam().option});
    ASSERT_TRUE(startConnected()) << clientLog();
    // The link reads as it is polled; the flood is out once the fake has written it all.
    ASSERT_TRUE(pollUntil([this] { return serverLog().find(GetParam().sentLine) != std::string::npos; }, 60000))
        << serverLog();
    // The request after the flood is answered once the flood is read: the stream stayed in step.
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    ASSERT_GT(LTS::translate(nullptr, u"danach", record, &got, 1), 0);
    ASSERT_TRUE(pollUntil([&] { return !got.empty(); }, 60000)) << serverLog();
    EXPECT_EQ(got[0].text, "[deu>enu] DANACH");
    LanguageManager::shutdown();  // the link ends: the last count is written
    // What the log gained from the connection on: the flood's lines and the link's end.
    const std::string log = clientLog();
    const size_t grown = testkit::bytesAfterLineWith(log, "connected to the translation server");
    const std::string tail = log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_EQ(testkit::countOccurrences(log, GetParam().firstLine), 1u) << tail;
    EXPECT_GE(testkit::countOccurrences(log, GetParam().countedAs), 1u) << tail;
    EXPECT_LT(grown, 4096u) << tail;
}

INSTANTIATE_TEST_SUITE_P(
    Peer, ServerFlood,
    testing::Values(Flood{"UnaskedReplies", "--flood=100000", "which no request waits for",
                          "more replies for ids no request waits for", "flooded replies=100000"},
                    Flood{"TextWithoutAnEnd", "--flood-garbage=" + std::to_string(200 * TranslationReplyReader::kMaxReply),
                          "without the end of its text",
                          "more pieces of replies without the end of their text",
                          "flooded garbage=" + std::to_string(200 * TranslationReplyReader::kMaxReply)}),
    [](const testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace translation_test
