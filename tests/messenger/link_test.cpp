// The link against the fake messenger program: the program's arguments, input and descriptors, the
// token checks both ways (the client refuses an impostor and gives up a silent listener; the program
// refuses a peer without the client's token), hostile lines, a mail composed and sent (and dated when
// it was sent), and a link target that cannot add command lines.
#include "appstate/app.h"
#include "base/unicode.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "net/client_sock.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"

#include "datagen/font_writer.h"
#include "support/ports.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

namespace {

bool pollUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
    for (;;) {
        if (CGMSSock* link = messengerLink()) link->Poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A UTF-16 font of solid letters, for the notices the program sends.
std::vector<uint8_t> letterFont()
{
    std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
    for (char16_t c = u'!'; c <= u'~'; ++c) {
        datagen::UnicodeGlyphBits g;
        g.yOffset = 4;
        g.width = 4;
        g.height = 7;
        g.ink.assign(28, true);
        glyphs[c] = g;
    }
    return datagen::encodeUnicodeFont(glyphs);
}

struct LinkTest : testing::Test {
    testkit::TempDir install{"zqmsgr"};
    std::vector<uint8_t> font = letterFont();
    std::string recordPath;
    uint16_t port = 0;

    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        FileManager::useInstallFolder(install.path());
        FileManager::startup();
        std::filesystem::create_symlink(ZQ_FAKE_MESSENGER_BINARY, install.file("vqn"));
        recordPath = install.file("record.txt");
        ::setenv("ZQ_FAKE_MESSENGER_RECORD", recordPath.c_str(), 1);
        ::unsetenv("ZQ_FAKE_MESSENGER_MODE");
        port = testkit::portForAListener();
        messengerSettings().port = port;
        messengerState() = MessengerState{};
        messengerState().ownNumber = 77;
        theApp().accountPassword = "open sesame";
        config().AcctID = "demo";
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
        CreateMessengerLink();
        UnicodeFontsUnload();
        for (int f = 0; f < 3; ++f) UnicodeUseFontData(f, UnicodeFontData{font.data(), font.size()});
    }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        UnicodeFontsUnload();
        DeleteMessengerLink();
        StopMessengerProgram();
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
        ::unsetenv("ZQ_FAKE_MESSENGER_RECORD");
        ::unsetenv("ZQ_FAKE_MESSENGER_MODE");
        FileManager::shutdown();
        platform::shutdown();
    }
    std::string recorded() const { return testkit::readTextFile(recordPath); }
    bool recordHas(const std::string& text, int timeoutMs = 10000) const
    {
        return testkit::waitForFileContaining(recordPath, text, timeoutMs);
    }
};

}  // namespace

TEST_F(LinkTest, TheProgramGetsItsArgumentsAndThePasswordPrivately)
{
    ASSERT_TRUE(CGMSSock::Launch(port));
    EXPECT_EQ(messengerState().launch, kLaunchStarted);
    ASSERT_TRUE(pollUntil([] { return MessengerConnected(); }));
    EXPECT_EQ(messengerState().launch, kLaunchConnected);
    // The first "/b" and "/s" were held until the program proved itself, then answered.
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 3 && Messenger::addressCount() == 3; }));
    EXPECT_EQ(messengerState().viewState, kViewListed);
    ASSERT_TRUE(recordHas("recv: /s \\r\\n"));
    const std::string r = recorded();
    EXPECT_NE(r.find("arg: -U:77@mail.zq.invalid\n"), std::string::npos) << r;
    EXPECT_NE(r.find("arg: -O:" + std::to_string(port) + "\n"), std::string::npos);
    EXPECT_NE(r.find("arg: -D:"), std::string::npos);
    EXPECT_NE(r.find("stdin: password given, token given, client token given"), std::string::npos);
    EXPECT_NE(r.find("peer proved itself"), std::string::npos) << "the client showed its token first";
    EXPECT_NE(messengerState().clientToken, messengerState().token);
    EXPECT_EQ(r.find("sesame"), std::string::npos) << "the password is in the program's arguments";
    EXPECT_EQ(r.find("-P:"), std::string::npos);
    // Only the standard descriptors: none of the client's sockets or files.
    std::string fds;
    for (size_t at = r.find("fd: "); at != std::string::npos; at = r.find("fd: ", at + 1))
        fds += r.substr(at + 4, r.find('\n', at) - at - 4) + " ";
    EXPECT_EQ(fds, "0 1 2 ");
    // The program runs in the install folder, by its absolute path; a second start is not made
    // while it runs.
    const int pid = messengerState().childPid;
    EXPECT_TRUE(platform::processRunning(pid));
    messengerLink()->close();
    messengerState().launch = kLaunchConnected;
    ASSERT_TRUE(CGMSSock::Launch(port));
    EXPECT_EQ(messengerState().childPid, pid);
    ASSERT_TRUE(pollUntil([] { return MessengerConnected(); }));
}

// Launch on a link that is open and trusted sets launch state 3 (whatever the state said) and
// starts nothing.
TEST_F(LinkTest, LaunchOnAnOpenLinkMarksItConnected)
{
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(pollUntil([] { return MessengerConnected(); }));
    const int pid = messengerState().childPid;
    for (MessengerLaunch before : {kLaunchNone, kLaunchStarted}) {
        messengerState().launch = before;
        EXPECT_TRUE(CGMSSock::Launch(port));
        EXPECT_EQ(messengerState().launch, kLaunchConnected) << "from state " << before;
        EXPECT_EQ(messengerState().childPid, pid) << "no second program";
        EXPECT_TRUE(MessengerConnected());
    }
}

TEST_F(LinkTest, AnImpostorListenerIsNotTrusted)
{
    ::setenv("ZQ_FAKE_MESSENGER_MODE", "impostor", 1);
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(recordHas("listening"));
    // It answers with a wrong token: the link closes and sends it nothing.
    ASSERT_TRUE(pollUntil([this] { return messengerLink()->trusted() || recorded().find("client gone") != std::string::npos; }));
    EXPECT_FALSE(messengerLink()->trusted());
    EXPECT_FALSE(MessengerConnected());
    EXPECT_EQ(Messenger::messageCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorded().find("recv:"), std::string::npos) << recorded();
}

TEST_F(LinkTest, HostileLinesLeaveTheLinkUp)
{
    ::setenv("ZQ_FAKE_MESSENGER_MODE", "hostile", 1);
    ASSERT_TRUE(CGMSSock::Launch(port));
    // Joined and split lines, a short one and one longer than the receive area, then "/p": each
    // "/p" is answered with a list request, the last one after the long line.
    auto requests = [this] {
        const std::string r = recorded();
        int n = 0;
        for (size_t at = r.find("recv: /s "); at != std::string::npos; at = r.find("recv: /s ", at + 1)) ++n;
        return n;
    };
    ASSERT_TRUE(pollUntil([&] { return requests() >= 3; })) << recorded();
    EXPECT_TRUE(MessengerConnected());
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 3; }));
    // The joined and the split notices each showed once, as UTF-16 system texts.
    int first = 0, split = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBarkGump() && dynamic_cast<CUnicodeBarkGump*>(g)) {
            first += static_cast<CBarkGump*>(g)->KeptText() == "First notice";
            split += static_cast<CBarkGump*>(g)->KeptText() == "Split notice";
        }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(split, 1);
}

TEST_F(LinkTest, AComposedMailReachesTheProgram)
{
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 3; }));
    config().PlayerName = "Kit";
    theApp().shardName = "";
    ASSERT_TRUE(ComposeMessengerMail(false, u"1001@mail.zq.invalid", u"Irsa", false, false, u"Reeds\r\nBcc: x", false,
                                     u"Ten bundles.", u"", nullptr));
    const std::string sent = "recv: /x\\r\\nTo: <1001@mail.zq.invalid> \"Irsa\" (dummy)\\r\\n"
                             "From: <77@mail.zq.invalid> \"Kit of Nowhere\"\\r\\n"
                             "Subject: ReedsBcc: x\\r\\n\\r\\nTen bundles.\\r\\n\n";
    ASSERT_TRUE(pollUntil([&] { return recorded().find(sent) != std::string::npos; })) << recorded();
    // The program files it and says so ("/p"): the list comes again with the new mail.
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 4; }));
    // A mail that does not fit the send area is refused, and nothing of it is queued.
    const size_t before = messengerLink()->pendingBytes();
    EXPECT_FALSE(ComposeMessengerMail(false, u"1@x", u"A", false, false, u"long", false, std::u16string(40000, u'x'),
                                      u"", nullptr));
    EXPECT_EQ(messengerLink()->pendingBytes(), before);
}

// The program dates a mail it files with the time it was sent, in the form the mail list reads: the
// list shows the day it was sent, and a mail sent now sorts after the demo's older mails instead of
// between the two of Guildmaster Irsa, which then stay one sender's group.
TEST_F(LinkTest, ASentMailIsDatedWhenItWasSentAndKeepsTheSendersGroupsWhole)
{
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 3; }));
    config().PlayerName = "Kit";
    theApp().shardName = "";
    // The time of the send as a mail header of the form the program writes, read by the client's
    // own reader: the short date and time value a mail sent then has.
    auto now = [] {
        const std::time_t t = std::time(nullptr);
        std::tm u{};
        gmtime_r(&t, &u);
        char header[64];
        std::strftime(header, sizeof header, "Xxx, %b %d %H:%M:%S %Y UT", &u);
        std::pair<std::u16string, int64_t> out;
        EXPECT_TRUE(Messenger::ShortDate(std::u16string(header, header + std::strlen(header)), out.first, out.second));
        return out;
    };
    const auto before = now();
    ASSERT_TRUE(ComposeMessengerMail(false, u"1001@mail.zq.invalid", u"Irsa", false, false, u"Reeds", false,
                                     u"Ten bundles.", u"", nullptr));
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 4; }));
    const auto after = now();

    std::lock_guard<std::mutex> guard(Messenger::lock());
    const MessengerMessage* sent = nullptr;
    std::vector<std::u16string> senders;
    for (int i = 0; i < Messenger::messageCount(); ++i) {
        const MessengerMessage* m = Messenger::message(i);
        if (m->subject == u"Reeds") sent = m;
        senders.push_back(m->fromName);
    }
    ASSERT_NE(sent, nullptr);
    EXPECT_GE(sent->time, before.second) << "dated when it was sent";
    EXPECT_LE(sent->time, after.second);
    EXPECT_TRUE(sent->date == before.first || sent->date == after.first)
        << std::string(sent->date.begin(), sent->date.end()) << " (not the year 2000's first day)";
    EXPECT_EQ(Messenger::findMessage(sent->id), Messenger::messageCount() - 1) << "the newest mail, last";
    // Each sender's mails stand together, so the list shows one group for each.
    for (size_t i = 0; i < senders.size(); ++i)
        for (size_t j = i + 2; j < senders.size(); ++j)
            if (senders[i] == senders[j]) {
                for (size_t k = i + 1; k < j; ++k)
                    EXPECT_EQ(senders[k], senders[i]) << "mail " << k << " splits the group of mail " << i;
            }
}

namespace {

// A game connection that stands open (its socket made, connected nowhere): the messenger link only
// tries again while the game connection is up.
struct OpenGameConnection : CClientSock {
    OpenGameConnection() { m_socket.open(); }
};

// A local process that took the port first: it accepts every connection and says nothing.
struct Squatter {
    platform::TcpListener listener;
    std::atomic<int> accepted{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::unique_ptr<platform::TcpSocket>> held;
    std::thread thread;

    bool start(uint16_t port)
    {
        if (!listener.listen(port)) return false;
        thread = std::thread([this] {
            while (!stop) {
                std::unique_ptr<platform::TcpSocket> s = listener.accept(50);
                if (!s) continue;
                std::lock_guard<std::mutex> lock(mutex);
                held.push_back(std::move(s));
                ++accepted;
            }
        });
        return true;
    }
    ~Squatter()
    {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

// Reads what the peer sends within waitMs: the bytes, and whether it closed the connection.
std::pair<std::vector<uint8_t>, bool> readUntilClosed(platform::TcpSocket& s, int waitMs)
{
    std::vector<uint8_t> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::hangGuardMs(waitMs));
    while (std::chrono::steady_clock::now() < deadline) {
        platform::SocketReadiness r = s.poll(false, 50);
        if (r.failed) return {got, true};
        if (!r.readable) continue;
        uint8_t chunk[512];
        platform::IoResult n = s.recv(chunk, sizeof chunk);
        if (n.status == platform::IoStatus::WouldBlock) continue;
        if (n.status != platform::IoStatus::Ok || n.bytes == 0) return {got, true};
        got.insert(got.end(), chunk, chunk + n.bytes);
    }
    return {got, false};
}

}  // namespace

// A listener that accepts and never proves itself is given up after the deadline, and the link is
// tried again as a lost one is; it is never trusted.
TEST_F(LinkTest, ASilentListenerIsGivenUpAndTheLinkTriedAgain)
{
    Squatter squatter;
    ASSERT_TRUE(squatter.start(port));
    messengerSettings().trustDeadlineMs = 300;
    messengerSettings().reconnectSeconds = 0;
    auto* game = new OpenGameConnection();
    replaceCurrentConnection(game);
    ASSERT_TRUE(game->isOpen());

    ASSERT_TRUE(CGMSSock::Launch(port));
    bool everTrusted = false;
    const bool retried = pollUntil([&] {
        everTrusted = everTrusted || messengerLink()->trusted();
        return squatter.accepted >= 3;
    });
    EXPECT_TRUE(retried) << "accepted " << squatter.accepted << ": the silent listener holds the link";
    EXPECT_FALSE(everTrusted);
    EXPECT_FALSE(MessengerConnected());
    EXPECT_EQ(Messenger::messageCount(), 0);
    replaceCurrentConnection(nullptr);
    deleteRetiredConnections();
}

// The program takes only the client that started it: a peer whose first line is not the client's
// token (a wrong one, the program's own token echoed back, a command, or nothing at all) gets
// nothing and is closed; the client is served afterwards.
TEST_F(LinkTest, TheProgramRefusesAPeerWithoutTheClientsToken)
{
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(pollUntil([] { return MessengerConnected(); }));
    const std::string programToken = messengerState().token;
    struct Case {
        const char* name;
        std::u16string first;  // empty: the peer says nothing
    };
    const Case cases[] = {
        {"a wrong token", u"/t 0123456789abcdef0123456789abcdef\r\n"},
        {"the program's own token", u"/t " + std::u16string(programToken.begin(), programToken.end()) + u"\r\n"},
        {"a command first", u"/s \r\n"},
        {"nothing", u""},
    };
    // The program serves one peer at a time: the client lets go first.
    messengerLink()->close();
    ASSERT_TRUE(recordHas("client gone"));
    for (const Case& c : cases) {
        platform::TcpSocket stranger;
        ASSERT_TRUE(stranger.open()) << c.name;
        platform::ConnectStatus st = stranger.startConnect(platform::kLoopbackAddress, port);
        ASSERT_NE(st, platform::ConnectStatus::Failed) << c.name;
        for (int i = 0; i < 1000 && st == platform::ConnectStatus::Pending; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            st = stranger.connectStatus();
        }
        ASSERT_EQ(st, platform::ConnectStatus::Connected) << c.name;
        if (!c.first.empty()) {
            std::vector<uint8_t> b;
            messenger::AppendLineBytes(b, c.first);
            ASSERT_TRUE(stranger.sendAll(b.data(), b.size(), 5000)) << c.name;
        }
        auto [got, closed] = readUntilClosed(stranger, 8000);
        EXPECT_TRUE(got.empty()) << c.name << ": the program sent " << got.size() << " bytes to a stranger";
        EXPECT_TRUE(closed) << c.name << ": the program kept the stranger";
    }
    const std::string r = recorded();
    size_t refused = 0;
    for (size_t at = r.find("peer refused"); at != std::string::npos; at = r.find("peer refused", at + 1)) ++refused;
    EXPECT_EQ(refused, std::size(cases)) << r;
    EXPECT_EQ(r.find("recv: /s"), r.rfind("recv: /s")) << "only the client's list request was taken";
    // The client that started it is served again.
    messengerState().launch = kLaunchConnected;
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(pollUntil([] { return MessengerConnected(); }));
}

// A mail's internal link target with line breaks reaches the program as one "/g" line: nothing
// after the first CR or LF goes out, so no delete or send command rides along.
TEST_F(LinkTest, ALinkTargetCannotAddCommandLines)
{
    ASSERT_TRUE(CGMSSock::Launch(port));
    ASSERT_TRUE(pollUntil([] { return Messenger::messageCount() == 3; }));
    ASSERT_GT(SendMessengerText(messenger::kPage, "page\r\n/o 1\r\n/x\r\nTo: <1@x>\r\n\r\nhi"), 0u);
    ASSERT_TRUE(pollUntil([this] { return recorded().find("recv: /g page\\r\\n\n") != std::string::npos; }))
        << recorded();
    // The page came back ("/h") and the three mails are all still there.
    SendMessengerCommand(messenger::kMessageList, std::u16string());
    ASSERT_TRUE(pollUntil([] { return messengerState().viewState == kViewListed; }));
    EXPECT_EQ(Messenger::messageCount(), 3);
    const std::string r = recorded();
    EXPECT_EQ(r.find("recv: /o"), std::string::npos) << r;
    EXPECT_EQ(r.find("recv: /g page\\r\\n/o"), std::string::npos) << r;
}

namespace {

std::string clientLog() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }

bool noticeShown(const std::string& text)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBarkGump() && dynamic_cast<CUnicodeBarkGump*>(g) && static_cast<CBarkGump*>(g)->KeptText() == text)
            return true;
    return false;
}

}  // namespace

// A program that took the port streams without end (one endless line, or zero units): the client
// reads a bounded amount per pass and refuses it with one line in the log (at once for the line,
// since the token line is short; at the trust deadline for the zero units, which make no line).
// It tries again as a lost link is: at once the first time, then not for a minute.
struct SquatterStream {
    const char* name;
    const char* what;
    const char* why;  // the log's reason
};

void PrintTo(const SquatterStream& s, std::ostream* os) { *os << s.name; }

class StreamingSquatter : public LinkTest, public testing::WithParamInterface<SquatterStream> {};

TEST_P(StreamingSquatter, IsRefusedWithOneLineAndNeverHoldsAPass)
{
    testkit::ChildProcess squatter({ZQ_FAKE_MESSENGER_BINARY, "-O:" + std::to_string(port),
                                    std::string("--squat=") + GetParam().what});
    ASSERT_TRUE(squatter.started());
    ASSERT_TRUE(recordHas("squatting"));
    messengerSettings().trustDeadlineMs = 1000;
    auto* game = new OpenGameConnection();
    replaceCurrentConnection(game);
    ASSERT_TRUE(game->isOpen());

    ASSERT_TRUE(CGMSSock::Launch(port));
    // The client's own program cannot listen (the port is taken) and ends.
    ASSERT_TRUE(recordHas("squatter accepted"));
    int polls = 0;
    bool everTrusted = false;
    const bool refusedTwice = pollUntil([&] {
        ++polls;
        everTrusted = everTrusted || messengerLink()->trusted();
        return testkit::countOccurrences(clientLog(), GetParam().why) >= 2;
    });
    EXPECT_TRUE(refusedTwice) << clientLog();
    EXPECT_LE(messengerLink()->bytesReceived(), static_cast<uint64_t>(polls) * CGMSSock::kMostReadPerPoll)
        << "one pass reads a bounded amount";
    // Polled on: nothing more is logged (the next try is a minute away).
    const size_t before = clientLog().size();
    for (int i = 0; i < 200; ++i) {
        messengerLink()->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string log = clientLog();
    EXPECT_EQ(log.size(), before) << log.substr(before);
    EXPECT_EQ(testkit::countOccurrences(log, GetParam().why), 2u) << log;
    EXPECT_EQ(log.find("being dropped"), std::string::npos);
    EXPECT_FALSE(everTrusted);
    EXPECT_EQ(Messenger::messageCount(), 0);
    replaceCurrentConnection(nullptr);
    deleteRetiredConnections();
}

INSTANTIATE_TEST_SUITE_P(
    Link, StreamingSquatter,
    testing::Values(SquatterStream{"EndlessLine", "line", "its first line is longer than the receive area"},
                    SquatterStream{"ZeroUnits", "zeros", "has not proved itself within 1000 ms"}),
    [](const testing::TestParamInfo<SquatterStream>& info) { return std::string(info.param.name); });

// What the proven program can repeat without end: a line and a count in the log, not a line each,
// and the link still up (the notice after the flood shows).
struct ProgramFlood {
    const char* name;
    const char* mode;
    const char* repeats;
    const char* firstLine;  // the one full report
};

void PrintTo(const ProgramFlood& f, std::ostream* os) { *os << f.name; }

class FloodingProgram : public LinkTest, public testing::WithParamInterface<ProgramFlood> {};

TEST_P(FloodingProgram, GrowsTheLogByALineAndACount)
{
    ::setenv("ZQ_FAKE_MESSENGER_MODE", GetParam().mode, 1);
    ::setenv("ZQ_FAKE_MESSENGER_FLOOD", GetParam().repeats, 1);
    ASSERT_TRUE(CGMSSock::Launch(port));
    int polls = 0;
    ASSERT_TRUE(pollUntil(
        [&] {
            ++polls;
            return noticeShown("after the flood");
        },
        120000))
        << recorded();
    EXPECT_TRUE(MessengerConnected());
    EXPECT_LE(messengerLink()->bytesReceived(), static_cast<uint64_t>(polls) * CGMSSock::kMostReadPerPoll);
    DeleteMessengerLink();  // the link ends: the last count is written
    ::unsetenv("ZQ_FAKE_MESSENGER_FLOOD");
    const std::string log = clientLog();
    const size_t grown = testkit::bytesAfterLineWith(log, "the messenger program is connected");
    const std::string tail = log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_EQ(testkit::countOccurrences(log, GetParam().firstLine), 1u) << tail;
    EXPECT_LT(grown, 4096u) << tail;
}

INSTANTIATE_TEST_SUITE_P(
    Link, FloodingProgram,
    testing::Values(ProgramFlood{"ListRequests", "flood-p", "100000", "does not fit the send area"},
                    ProgramFlood{"OverLongLines", "long-lines", "500", "a line longer than the receive area"},
                    ProgramFlood{"OneEndlessLine", "endless", "33554432", "a line longer than the receive area"}),
    [](const testing::TestParamInfo<ProgramFlood>& info) { return std::string(info.param.name); });
