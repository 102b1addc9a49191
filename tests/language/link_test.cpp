// The translation link against the fake translation server over loopback.
#include "link_fixture.h"

#include "app/services.h"
#include "base/report.h"
#include "config/config_hooks.h"
#include "platform/message_box.h"
#include "platform/named_lock.h"
#include "platform/process.h"

#include <algorithm>
#include <sstream>

namespace translation_test {
namespace {

using LTS = LanguageTranslationServer;

// How the fake server answers, and whether the two replies come newest first.
struct ServerMode {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Lines for the fake server's options file, written by addServer() before the server starts.
    std::vector<std::string> options;
    // Tells the test at which index of the received list each request's reply is expected.
    bool reversed;
    bool split;  // replies come in pieces, so the client must hold a partial one at some poll
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter.
// Without it a failure would print the bytes of the struct.
void PrintTo(const ServerMode& m, std::ostream* os) { *os << m.name; }

class RepliesTest : public LinkFixture, public testing::WithParamInterface<ServerMode> {};

// Makes two requests that differ in source language, prefix and user value, so a reply handed to
// the wrong request shows up in at least one field. The same checks run for each way of answering
// listed in the instantiation.
TEST_P(RepliesTest, EachReplyReachesItsOwnRequestsCallback)
{
    addServer(GetParam().options);
    ASSERT_TRUE(startConnected()) << clientLog();

    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    // The source language in force at this call belongs to the request; changing it to "fra"
    // afterwards does not touch this one. The ids are 1 and 2 because the fixture resets the
    // counter.
    EXPECT_EQ(LTS::translate(u"Anna: ", u"guten tag", record, &got, 11), 1);
    ASSERT_TRUE(LTS::setSourceLanguage("fra"));
    EXPECT_EQ(LTS::translate(nullptr, u"bonjour", record, &got, 22), 2);
    EXPECT_EQ(LTS::openRequests(), 2u);

    bool sawPartial = false;
    // The condition is evaluated after each poll, which makes it the place to see an incomplete
    // reply in the buffer. Looking after the loop would be too late, since both replies are
    // complete by then.
    ASSERT_TRUE(pollUntil([&] {
        sawPartial = sawPartial || LTS::bufferedReplyBytes() > 0;
        return got.size() >= 2;
    })) << serverLog();
    if (GetParam().split) {
        EXPECT_TRUE(sawPartial) << "the pieces came in separate receives";
    }
    ASSERT_EQ(got.size(), 2u);
    // With the replies reversed, the answer to the first request is the second one received, so
    // the indexes swap while the expected contents stay the same.
    const Received& first = got[GetParam().reversed ? 1 : 0];
    const Received& second = got[GetParam().reversed ? 0 : 1];
    EXPECT_EQ(first.value, 11u);
    EXPECT_TRUE(first.hadPrefix);
    EXPECT_EQ(first.prefix, "Anna: ");
    EXPECT_EQ(first.text, "[deu>enu] GUTEN TAG");
    EXPECT_EQ(second.value, 22u);
    EXPECT_FALSE(second.hadPrefix);
    EXPECT_EQ(second.text, "[fra>enu] BONJOUR");
    EXPECT_EQ(LTS::openRequests(), 0u) << "answered requests leave the list";

    // The requests as the server read them: the language words are the code's third letter x 65536
    // plus its id (deu 103, fra 104, enu 101).
    std::string log = serverLog();
    // For "deu" the letter 'u' is 0x75 and the id 103 is 0x67, which gives 0x00750067; for "fra"
    // 'a' is 0x61 and 104 is 0x68, which gives 0x00610068. The target "enu" is 0x00750065 in both.
    EXPECT_NE(log.find("request id=1 source=0x00750067 target=0x00750065 text=guten tag\n"), std::string::npos) << log;
    EXPECT_NE(log.find("request id=2 source=0x00610068 target=0x00750065 text=bonjour\n"), std::string::npos) << log;
}

// The batch size of 2 matches the two requests the test makes. A mode that changes the order or
// splits the replies must say so in its last two fields, because the test takes its expectations
// from them and not from the options.
INSTANTIATE_TEST_SUITE_P(
    Link, RepliesTest,
    testing::Values(ServerMode{"OneByOne", {}, false, false}, ServerMode{"Delayed", {"--delay-ms=50"}, false, false},
                    ServerMode{"SplitOverSeveralWrites", {"--split=5"}, false, true},
                    ServerMode{"JoinedInOneWrite", {"--batch=2", "--join"}, false, false},
                    ServerMode{"ReverseOrder", {"--batch=2", "--reverse"}, true, false},
                    ServerMode{"ReversedJoinedAndSplit", {"--batch=2", "--reverse", "--join", "--split=7"}, true, true}),
    [](const testing::TestParamInfo<ServerMode>& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, ServerIsStartedWithItsPortAndTheInstallFolder)
{
    addServer();
    ASSERT_TRUE(startConnected()) << clientLog();
    EXPECT_GT(LTS::serverProcess(), 0);
    EXPECT_TRUE(LTS::isServerAvailable());
    std::string dir = FileManager::getHDPath();
    // The fake server logs the port and folder it was given. The port was picked for this test, so
    // a match shows that the configured value was passed on.
    EXPECT_NE(serverLog().find("port=" + std::to_string(port) + " dir=" + dir + "\n"), std::string::npos)
        << serverLog();
    EXPECT_STREQ(LTS::userLanguageCode(), "enu");
    EXPECT_EQ(LTS::translatorName(), "Systran") << "the default translator name";
}

// The reader cannot tell garbage from the start of a long reply until it holds more than a reply
// may have. It then drops exactly kMaxReply bytes, which is the amount of garbage sent, and so
// stands at the beginning of the real reply.
TEST_F(LinkFixture, RepliesAfterAMalformedOneStillArrive)
{
    // More bytes than any reply can have, without a terminated text, come before the first reply.
    addServer({"--garbage=" + std::to_string(TranslationReplyReader::kMaxReply)});
    ASSERT_TRUE(startConnected());
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    ASSERT_EQ(LTS::translate(nullptr, u"ja", record, &got, 1), 1);
    ASSERT_TRUE(pollUntil([&] { return !got.empty(); })) << serverLog();
    EXPECT_EQ(got[0].text, "[deu>enu] JA");
    EXPECT_NE(clientLog().find("without the end of its text; " + std::to_string(TranslationReplyReader::kMaxReply) +
                               " bytes dropped"),
              std::string::npos)
        << clientLog();
}

TEST_F(LinkFixture, LongTextsAreTranslatedAndTheRepliesAfterThemStayInStep)
{
    // Replies far longer than one receive (up to the longest text a request takes), each followed
    // by a short one: every reply reaches its own request.
    addServer({"--split=3"});
    ASSERT_TRUE(startConnected());
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    // Exactly the limit, so it must still be accepted; the text one unit longer at the end of the
    // test must not.
    std::u16string longest(LTS::kMaxTextUnits, u'a');
    EXPECT_EQ(LTS::translate(nullptr, std::u16string(700, u'b').c_str(), record, &got, 1), 1);
    EXPECT_EQ(LTS::translate(nullptr, u"eins", record, &got, 2), 2);
    EXPECT_EQ(LTS::translate(nullptr, longest.c_str(), record, &got, 3), 3);
    // Waits for an empty request list before the fourth request. Bytes left over from the longest
    // reply would then spoil the answer to "zwei", which is how a reader out of step would show
    // itself.
    ASSERT_TRUE(pollUntil([&] { return LTS::openRequests() == 0; })) << serverLog();
    EXPECT_EQ(LTS::translate(nullptr, u"zwei", record, &got, 4), 4);
    ASSERT_TRUE(pollUntil([&] { return got.size() == 4; })) << serverLog() << clientLog();
    EXPECT_EQ(got[0].value, 1u);
    EXPECT_EQ(got[0].text, "[deu>enu] " + std::string(700, 'B'));
    EXPECT_EQ(got[1].value, 2u);
    EXPECT_EQ(got[1].text, "[deu>enu] EINS");
    EXPECT_EQ(got[2].value, 3u);
    EXPECT_EQ(got[2].text, "[deu>enu] " + std::string(LTS::kMaxTextUnits, 'A'));
    EXPECT_EQ(got[3].text, "[deu>enu] ZWEI");
    // A text longer than a request takes is not sent: the caller shows it as it is.
    std::u16string tooLong(LTS::kMaxTextUnits + 1, u'c');
    // The refusal is the return value -1. No request is made and no callback follows, so the
    // caller has to act on it at once.
    EXPECT_EQ(LTS::translate(nullptr, tooLong.c_str(), record, &got, 5), -1);
    // The reader logs "dropped" when it gives up on bytes as malformed. The long replies must not
    // have been mistaken for such.
    EXPECT_EQ(clientLog().find("dropped"), std::string::npos) << clientLog();
}

// Follows one unanswered request to its time limit, then fills the list of open requests to its
// bound and lets all of them expire together.
TEST_F(LinkFixture, ServerThatNeverAnswersLeavesTheClientResponsive)
{
    addServer({"--silent"});
    ASSERT_TRUE(startConnected());
    // The manual clock is set once the link is connected, so connecting still runs on real time.
    // From here the link's time moves only through advance(), while the waiting helpers keep using
    // the real clock.
    platform::ManualClock manual(5000);
    platform::setClock(&manual);
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("jpn"));
    ASSERT_EQ(LTS::translate(u"Ken: ", u"konnichiwa", record, &got, 7), 1);
    ASSERT_TRUE(serverLogHas("request id=1 "));
    // Every poll returns at once; the request stays open until its time is up.
    for (int i = 0; i < 200; ++i) LTS::Packet::update();
    // One millisecond short of the limit, counted from the request at 5000: the request must still
    // be open. The single millisecond added below brings its age to exactly kRequestTimeoutMs,
    // which is already enough to end it.
    manual.advance(LTS::kRequestTimeoutMs - 1);
    LTS::Packet::update();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(LTS::openRequests(), 1u);
    EXPECT_TRUE(LTS::isConnected());

    // Then its callback gets the text untranslated, with its prefix and value.
    manual.advance(1);
    LTS::Packet::update();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 7u);
    EXPECT_EQ(got[0].prefix, "Ken: ");
    EXPECT_EQ(got[0].text, "konnichiwa");
    EXPECT_EQ(LTS::openRequests(), 0u);
    EXPECT_TRUE(LTS::isConnected()) << "the link stays";
    EXPECT_NE(clientLog().find("1 request(s) had no reply after"), std::string::npos) << clientLog();

    // Open requests are bounded: beyond the limit no request is made and the text shows as it is,
    // but only until the waiting ones have had their time.
    got.clear();
    int32_t last = 0;
    // The clock stands still in this loop, so none of the requests can expire while the list
    // fills, however long the loop takes. The poll in each round keeps the link moving as in a
    // running client.
    while (LTS::openRequests() < LTS::kMaxOpenRequests) {
        last = LTS::translate(nullptr, u"mata", record, &got, 2);
        ASSERT_GT(last, 0);
        LTS::Packet::update();
    }
    EXPECT_EQ(LTS::translate(nullptr, u"mata", record, &got, 2), -1);
    EXPECT_NE(clientLog().find("requests wait for the translation server; this one is not made"), std::string::npos);
    // The last accepted request did reach the server, so reaching the bound holds back the refused
    // request and not those made before it.
    EXPECT_TRUE(serverLogHas("request id=" + std::to_string(last) + " "));
    manual.advance(LTS::kRequestTimeoutMs);
    LTS::Packet::update();
    // The list was cleared before the loop, so the count is exact: one callback for each accepted
    // request and none for the refused one.
    EXPECT_EQ(got.size(), LTS::kMaxOpenRequests);
    EXPECT_EQ(LTS::openRequests(), 0u);
    EXPECT_GT(LTS::translate(nullptr, u"mata", record, &got, 3), 0) << "translation goes on";
}

// Two clocks make the order certain: the server delays its reply by 300 ms of real time, while the
// manual clock jumps past the limit right after the request. The time-out therefore comes first.
TEST_F(LinkFixture, ReplyAfterTheTimeOutIsDropped)
{
    addServer({"--delay-ms=300"});
    ASSERT_TRUE(startConnected());
    platform::ManualClock manual(5000);
    platform::setClock(&manual);
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    ASSERT_EQ(LTS::translate(nullptr, u"spaet", record, &got, 1), 1);
    manual.advance(LTS::kRequestTimeoutMs);
    LTS::Packet::update();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "spaet");
    // Waits until the server has sent the late reply. Otherwise the check for a second callback
    // could run before there was anything to drop.
    ASSERT_TRUE(serverLogHas("reply id=1"));
    // Both conditions are needed: the log line shows that the late reply was recognised by its id,
    // and the empty buffer that all of its bytes were taken out, so later replies stay in step.
    ASSERT_TRUE(pollUntil([] { return LTS::bufferedReplyBytes() == 0 && clientLog().find("reply for id 1") != std::string::npos; }))
        << clientLog();
    EXPECT_EQ(got.size(), 1u) << "no second callback";
}

// The silent server closes after two requests, so both are open when the link goes. Their
// callbacks must have run by the time isConnected() turns false, since the list is checked right
// after the wait without another poll.
TEST_F(LinkFixture, RequestsOpenWhenTheServerGoesAreShownUntranslated)
{
    addServer({"--silent", "--close-after=2"});
    ASSERT_TRUE(startConnected());
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("fra"));
    ASSERT_EQ(LTS::translate(nullptr, u"un", record, &got, 1), 1);
    ASSERT_EQ(LTS::translate(u"P: ", u"deux", record, &got, 2), 2);
    ASSERT_TRUE(pollUntil([] { return !LTS::isConnected(); })) << serverLog();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "un");
    EXPECT_EQ(got[1].text, "deux");
    EXPECT_EQ(got[1].prefix, "P: ");
    EXPECT_EQ(LTS::openRequests(), 0u);
}

TEST_F(LinkFixture, StartedServerHoldsNoneOfTheClientsFiles)
{
    // The client's log is open (this process writes it) when the link starts the server: the server
    // must start with nothing but its standard descriptors.
    addServer({"--log-fds"});
    ZQReport::message("LinkFixture: the report log is open.\n");
    ASSERT_TRUE(startConnected());
    // Waits for a line the server writes once it is running, so the log can then be read in one
    // go.
    ASSERT_TRUE(serverLogHas("accepted"));
    std::string log = serverLog();
    std::vector<std::string> extra;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // The lines of interest look like "fd 3 -> target". The number starts at offset 3 and atoi
        // stops at the space after it; descriptors 0 to 2 are the standard ones and are allowed.
        if (line.rfind("fd ", 0) != 0) continue;
        int fd = std::atoi(line.c_str() + 3);
        if (fd > 2) extra.push_back(line);
    }
    EXPECT_TRUE(extra.empty()) << log;
    // Shows that the server listed its descriptors at all. Without this check an empty listing
    // would pass as a server without extra files.
    EXPECT_NE(log.find("fd 0 -> "), std::string::npos) << log;
}

// Here the server answers once and then closes, so the reply and the end of the connection may
// reach the client close together. The reply has to be handled before the link is given up.
TEST_F(LinkFixture, ServerClosingTheLinkTurnsTranslationOff)
{
    addServer({"--close-after=1"});
    ASSERT_TRUE(startConnected());
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("kor"));
    ASSERT_EQ(LTS::translate(nullptr, u"annyeong", record, &got, 1), 1);
    ASSERT_TRUE(pollUntil([] { return !LTS::isConnected(); })) << serverLog();
    ASSERT_EQ(got.size(), 1u) << "the reply that came before the close is handed on";
    EXPECT_EQ(got[0].text, "[kor>enu] ANNYEONG");
    // After the close a request is refused at once with -1; it is not kept for a later connection.
    EXPECT_EQ(LTS::translate(nullptr, u"annyeong", record, &got, 1), -1);
    EXPECT_NE(clientLog().find("the translation server closed the link"), std::string::npos) << clientLog();
}

TEST_F(LinkFixture, SpeakersOfTheUsersLanguageNeedNoTranslation)
{
    // Replaces the fixture's en_US before the manager starts, as the user's code is taken from the
    // locale at startup.
    setUserLocale("en_GB.UTF-8");
    addServer();
    ASSERT_TRUE(startConnected());
    ASSERT_STREQ(LTS::userLanguageCode(), "eng");

    struct Case {
        const char* code;
        bool needsTranslation;
    };
    // The user speaks "eng", yet "enu", "ENU" and "en" count as the same language: the first two
    // letters decide, in either case. An empty or missing code asks for no translation. "fra"
    // comes last on purpose, since the check after the loop expects it as the stored source.
    for (const Case& c : {Case{"enu", false}, Case{"ENU", false}, Case{"en", false}, Case{"", false},
                          Case{nullptr, false}, Case{"deu", true}, Case{"fra", true}})
        EXPECT_EQ(LTS::setSourceLanguage(c.code), c.needsTranslation) << (c.code ? c.code : "(none)");
    EXPECT_STREQ(LTS::sourceLanguageCode(), "fra");

    std::vector<Received> got;
    // A missing text is refused even though the link is connected and a foreign source language is
    // set.
    EXPECT_EQ(LTS::translate(nullptr, nullptr, record, &got, 1), -1) << "no text";
    LanguageManager::shutdown();

    // A fresh link: enu speaking to eng stores no source, so nothing is translated.
    ASSERT_TRUE(startConnected());
    // The restart cleared the "fra" of the first part. With no source stored, the next call has
    // nothing to translate from and returns -1.
    EXPECT_FALSE(LTS::setSourceLanguage("enu"));
    EXPECT_EQ(LTS::translate(nullptr, u"hello", record, &got, 1), -1);
    EXPECT_TRUE(serverLogHas("accepted")) << serverLog();  // the server notes it after the connect
    EXPECT_EQ(serverLog().find("request"), std::string::npos) << serverLog();
}

// Goes through three states in which translate() must return -1: before the link is installed,
// installed without a server program, and switched off in the configuration.
TEST_F(LinkFixture, TranslateMakesNoRequestUnlessConnected)
{
    std::vector<Received> got;
    // Not installed yet.
    EXPECT_FALSE(LTS::isInstalled());
    EXPECT_EQ(LTS::translate(nullptr, u"hallo", record, &got, 1), -1);

    // No server program in the install folder: the link is installed, translation is off.
    LanguageManager::startup();
    EXPECT_TRUE(LTS::isInstalled());
    EXPECT_FALSE(LTS::isServerAvailable());
    // The source language can be set without a connection, so the -1 that follows comes from the
    // missing server and not from a missing source.
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    EXPECT_EQ(LTS::translate(nullptr, u"hallo", record, &got, 1), -1);
    EXPECT_NE(clientLog().find("LanguageTranslationServer::install: there is no translation server"), std::string::npos)
        << clientLog();
    LanguageManager::shutdown();

    // Switched off in the configuration: no server is started.
    addServer();
    // The server program is in the folder this time, so the setting alone keeps it from being
    // started.
    config().TranslationServer = false;
    LanguageManager::startup();
    EXPECT_FALSE(LTS::isEnabled());
    EXPECT_EQ(LTS::serverProcess(), -1);
    EXPECT_EQ(LTS::translate(nullptr, u"hallo", record, &got, 1), -1);
    // A started fake server would write this log. No server ran earlier in this test, so its
    // absence shows that none was started.
    EXPECT_FALSE(testkit::fileExists(serverLogPath));
}

TEST_F(LinkFixture, ConnectGivesUpAfterItsTimeWithAnError)
{
    // The clock is replaced before startup, because the time allowed for connecting is measured
    // from there.
    platform::ManualClock manual(1000);
    platform::setClock(&manual);
    // The server runs and holds its lock but never listens: every connect is refused.
    addServer({"--no-listen"});
    LanguageManager::startup();
    ASSERT_TRUE(LTS::isConnecting());
    // Waits until the server is up without a listening socket, so the polls below meet a refusing
    // port.
    ASSERT_TRUE(serverLogHas("not listening"));
    // Stops short of the limit: after each round t + 50 ms have passed, and the loop condition
    // keeps that below kConnectTimeoutMs. With a limit of 200, for example, the rounds would end
    // at 50, 100 and 150.
    for (uint32_t t = 0; t + 50 < LTS::kConnectTimeoutMs; t += 50) {
        manual.advance(50);
        LTS::Packet::update();
        ASSERT_TRUE(LTS::isConnecting()) << "at " << t;
    }
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    // A request is not queued while the link is still connecting; the caller gets -1 as it would
    // without a server.
    EXPECT_EQ(LTS::translate(nullptr, u"hallo", record, &got, 1), -1) << "not while connecting";
    manual.advance(LTS::kConnectTimeoutMs);
    LTS::Packet::update();
    EXPECT_FALSE(LTS::isConnecting());
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(LTS::translate(nullptr, u"hallo", record, &got, 1), -1);
    EXPECT_NE(clientLog().find("no connection to the translation server at 127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << clientLog();
    // The reason of the refused attempts is kept for the final message, so the log names the cause
    // and not just the elapsed time.
    EXPECT_NE(clientLog().find("Connection refused"), std::string::npos) << clientLog();
}

TEST_F(LinkFixture, UninstallEndsTheServerItStarted)
{
    addServer();
    ASSERT_TRUE(startConnected());
    // The process id has to be taken before the shutdown, which resets serverProcess() to -1.
    int pid = LTS::serverProcess();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(platform::processRunning(pid));
    EXPECT_TRUE(platform::NamedLock::isHeld(LTS::kServerLockName));

    // The checks follow without a wait, so the shutdown itself must not return before the server
    // process has ended and its lock is free.
    LanguageManager::shutdown();
    EXPECT_FALSE(platform::processRunning(pid));
    EXPECT_FALSE(platform::NamedLock::isHeld(LTS::kServerLockName));
    EXPECT_FALSE(LTS::isInstalled());
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(LTS::serverProcess(), -1);
    EXPECT_STREQ(LTS::userLanguageCode(), "");
}

// The server ignores the polite request to end. The shutdown then has to end it by force and wait
// for that, so the process and the lock are gone here too, and the log tells that it was
// necessary.
TEST_F(LinkFixture, UninstallEndsAServerThatIgnoresTheRequest)
{
    addServer({"--ignore-term"});
    ASSERT_TRUE(startConnected());
    int pid = LTS::serverProcess();
    LanguageManager::shutdown();
    EXPECT_FALSE(platform::processRunning(pid));
    EXPECT_FALSE(platform::NamedLock::isHeld(LTS::kServerLockName));
    EXPECT_NE(clientLog().find("did not end when asked; ending it"), std::string::npos) << clientLog();
}

TEST_F(LinkFixture, ServerFoundRunningIsLeftAloneAndNothingIsSent)
{
    // Another client's server holds the lock.
    auto held = platform::NamedLock::tryAcquire(LTS::kServerLockName);
    ASSERT_TRUE(held);
    addServer();
    LanguageManager::startup();
    // Available means that a server is running somewhere, not that this client may use it: there
    // is no process of its own, no connection, and translate() refuses.
    EXPECT_TRUE(LTS::isServerAvailable());
    EXPECT_EQ(LTS::serverProcess(), -1);
    EXPECT_FALSE(LTS::isConnecting());
    EXPECT_FALSE(LTS::isConnected());
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    EXPECT_EQ(LTS::translate(nullptr, u"hallo", record, &got, 1), -1);
    EXPECT_FALSE(testkit::fileExists(serverLogPath)) << "no server was started";
    EXPECT_NE(clientLog().find("a translation server is running already"), std::string::npos);

    // Shutting down leaves another's server alone.
    LanguageManager::shutdown();
    // The lock is still the test's own, so the shutdown neither released it nor took the missing
    // process for one of its own.
    EXPECT_TRUE(platform::NamedLock::isHeld(LTS::kServerLockName));
}

TEST_F(LinkFixture, IdsWrapToOneWithOneWarning)
{
    // The recorded boxes are not cleared between tests, so the new ones are counted from here.
    size_t boxesBefore = platform::recordedMessageBoxes().size();
    // Starts two ids before the wrap: the calls give 2147483646, 2147483647, then 1, 2 and 3.
    // Neither 0 nor a negative id is handed out, which leaves -1 free as the sign that no request
    // was made.
    LTS::Packet::setNextId(INT32_MAX - 1);
    std::vector<int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(LTS::Packet::generateId());
    EXPECT_EQ(ids, (std::vector<int32_t>{INT32_MAX - 1, INT32_MAX, 1, 2, 3}));
    std::vector<platform::RecordedMessageBox> boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, "Warning. Text Id has wrapped. Restarting at id=1.");
    EXPECT_EQ(boxes.back().caption, "LanguageTranslationServer::Packet::generateId:");
}

TEST_F(LinkFixture, RequestsAfterTheWrapCarryTheNewIds)
{
    addServer();
    ASSERT_TRUE(startConnected());
    // Set after connecting, so the first request takes the largest id and the second wraps to 1.
    // Each reply must still find its request by the id it carries, across the wrap.
    LTS::Packet::setNextId(INT32_MAX);
    std::vector<Received> got;
    ASSERT_TRUE(LTS::setSourceLanguage("deu"));
    EXPECT_EQ(LTS::translate(nullptr, u"eins", record, &got, 1), INT32_MAX);
    EXPECT_EQ(LTS::translate(nullptr, u"zwei", record, &got, 2), 1);
    ASSERT_TRUE(pollUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].text, "[deu>enu] EINS");
    EXPECT_EQ(got[1].text, "[deu>enu] ZWEI");
    EXPECT_NE(serverLog().find("request id=2147483647 "), std::string::npos);
    EXPECT_NE(serverLog().find("request id=1 "), std::string::npos);
}

TEST_F(LinkFixture, OnlyTheLoopbackServerIsSupported)
{
    addServer();
    config().TranslationServerAddress = 0x0A000001;  // 10.0.0.1
    size_t boxesBefore = platform::recordedMessageBoxes().size();
    LanguageManager::startup();
    // An address other than the loopback one does not stop the installation. The link is there but
    // has no server process, and the user is told once through the box.
    EXPECT_TRUE(LTS::isInstalled());
    EXPECT_EQ(LTS::serverProcess(), -1);
    std::vector<platform::RecordedMessageBox> boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, "currently no support for translationServerIPAddress != 0x7f000001 (127.0.0.1)");
    EXPECT_EQ(boxes.back().caption, "LanguageTranslationServer::install:");
}

TEST_F(LinkFixture, ConfigurationReachesTheLinkAndZeroesTakeTheDefaults)
{
    // Connects the client's services, the poll of the translation link among them, before any
    // configuration text is applied.
    wireServices(services());
    EXPECT_TRUE(services().translationPoll);
    applyConfigText("TranslationServerIPAddress=10.1.2.3,4567\r\nTranslationServerTranslatorName=Babel\r\n"
                    "TranslationServerSystranNFWMarker=0123456789abcdefXYZ\r\nTranslationServerSystranDocumentType=xy\r\n",
                    ConfigReadContext{}, "zq.cfg");
    EXPECT_EQ(LTS::address(), 0x0A010203u);
    EXPECT_EQ(LTS::port(), 4567);
    EXPECT_EQ(LTS::translatorName(), "Babel");
    EXPECT_EQ(LTS::systranNFWMarker(), "0123456789abcde") << "at most 15 characters";
    EXPECT_EQ(LTS::systranDocumentType(), 'x');

    // An address and port of 0 become 127.0.0.1:28888 when the link is installed.
    config().TranslationServerAddress = 0;
    config().TranslationServerPort = 0;
    LanguageManager::startup();
    EXPECT_EQ(LTS::address(), LTS::kDefaultAddress);
    EXPECT_EQ(LTS::port(), LTS::kDefaultPort);
    EXPECT_EQ(LTS::translatorName(), "Babel");
}

// Uses no fixture, as the user's code can be set without an installed link. A null code shows the
// box, and the call returns normally, so a valid code can follow; a longer one such as "deutsch"
// is cut to its first three letters.
TEST(LinkWithoutInstall, MissingUserCodeShowsTheBox)
{
    size_t before = platform::recordedMessageBoxes().size();
    LanguageTranslationServer::setUserLanguageCode(nullptr);
    std::vector<platform::RecordedMessageBox> boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, "! ul. not setting user language code");
    EXPECT_EQ(boxes.back().caption, "LanguageTranslationServer::setUserLanguageCode:");
    LanguageTranslationServer::setUserLanguageCode("deutsch");
    EXPECT_STREQ(LanguageTranslationServer::userLanguageCode(), "deu");
}

}  // namespace
}  // namespace translation_test
