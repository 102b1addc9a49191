// The link against the fake messenger program: the program's arguments, input and descriptors, the
// token check that refuses an impostor, hostile lines, and a mail composed and sent.
#include "appstate/app.h"
#include "base/unicode.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "gfx/unicode_font.h"
#include "gump/bark_gump.h"
#include "gump/gump_manager.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"

#include "datagen/font_writer.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

namespace {

uint16_t freePort()
{
    platform::TcpListener probe;
    EXPECT_TRUE(probe.listen(0));
    return probe.port();
}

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
        port = freePort();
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
    EXPECT_NE(r.find("stdin: password given, token given"), std::string::npos);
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
