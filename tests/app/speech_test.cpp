// The speech allowance and queue on the manual clock, the word lists and masking, and the name rules.
#include "app/speech.h"
#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/unicode.h"
#include "config/config.h"
#include "config/config_file.h"
#include "data/filemanager.h"
#include "platform/system.h"

#include "support/files.h"
#include "support/test_env.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Runs the speech allowance, speech queue, word lists and name checks inside the test process, on
// a clock that moves only when a test advances it. The fixture installs hooks that record what
// would be sent and what notices appear; the speech hook sends a line while the allowance permits
// and queues it otherwise. A test then steps time forward, which lowers the allowance and lets
// queued lines go out through the same hook. The app object, configuration and hooks are shared by
// the whole process, so they are put into a known state before each test.
struct Speech : testing::Test {
    platform::ManualClock clock{50'000};
    std::vector<std::string> sent;
    std::vector<std::string> notices;
    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        platform::setClock(&clock);
        std::filesystem::create_directories(testkit::configDir());
        FileManager::startup();
        config() = ClientConfig{};
        appHooks() = AppHooks{};
        appHooks().addSystemText = [this](const char* t) { notices.push_back(t); };
        // The 8-bit sender as the text manager will do it: within the allowance, or queued.
        appHooks().sendSpeech = [this](const char* text, int value, int mode) {
            CApp& app = theApp();
            if (app.CanSpeak()) {
                sent.push_back(text);
                app.AddSpeechCost(static_cast<int32_t>(std::strlen(text)));
            } else {
                // The notice comes before the line joins the queue, so the waiting time leaves out
                // the line that caused it: "third" is reported against an empty queue, "fourth"
                // against the 5 characters of "third".
                CApp::ShowSpamMessage();
                CApp::QueueSpeech(text, value, mode);
            }
        };
        theApp().ResetSpeechAllowance();
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they must go before it is destroyed.
        appHooks() = AppHooks{};
        FileManager::shutdown();
        // The clock is a member of the fixture; the platform must let go of the pointer before the
        // member dies.
        platform::setClock(nullptr);
        platform::shutdown();
    }
    // Advances in steps of 100 ms, so a time that is not a multiple is rounded up: 250 runs three
    // steps. Each step lowers the allowance before it tries the queue, so a line can go in the
    // very step that brings the allowance under the limit.
    void stepFor(int ms)
    {
        for (int t = 0; t < ms; t += 100) {
            clock.advance(100);
            CApp& app = theApp();
            app.Update(true);
            CApp::SendQueuedSpeech();
        }
    }
};

TEST_F(Speech, LinesBeyondTheAllowanceWaitAndGoInOrder)
{
    CApp& app = theApp();
    SendSpeech(std::string(25, 'a').c_str(), 0, 0);
    EXPECT_EQ(app.speechAllowance(), 25);
    SendSpeech(std::string(10, 'b').c_str(), 0, 0);  // 25 < 30: still sent
    EXPECT_EQ(app.speechAllowance(), 35);
    SendSpeech("third", 0, 0);
    SendUnicodeSpeech(u"fourth", 0, 0x35);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(app.speechQueue().size(), 2u);
    // (35 + 0 - 30) / 30 seconds for the first; (35 + 5 - 30) / 30 for the second.
    EXPECT_EQ(notices, (std::vector<std::string>{"[Spam detected, speech queued for 0 seconds]",
                                                 "[Spam detected, speech queued for 0 seconds]"}));
    stepFor(100);
    EXPECT_EQ(sent.size(), 2u);  // 35 - 3 = 32: not yet
    stepFor(100);                // 29: the first queued line goes, and its cost stops the next
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], "third");
    ASSERT_EQ(app.speechQueue().size(), 1u);
    EXPECT_TRUE(app.speechQueue().front().unicode);
    // "third" raised 29 to 34; at 3 a step that becomes 31, then 28, so "fourth" leaves in the
    // second of these ten steps.
    stepFor(1000);
    EXPECT_TRUE(app.speechQueue().empty());
}

TEST_F(Speech, NoticeCountsTheWholeQueue)
{
    config().SpamLimit = 10;
    CApp& app = theApp();
    app.AddSpeechCost(30);
    // Queued directly, past the allowance check, so the cost stays 30 and the 60 characters count
    // only as waiting text.
    for (int i = 0; i < 3; ++i) CApp::QueueSpeech(std::string(20, 'x').c_str(), 0, 0);
    CApp::ShowSpamMessage();
    EXPECT_EQ(notices.back(), "[Spam detected, speech queued for 8 seconds]");  // (30 + 60 - 10) / 10
}

TEST_F(Speech, MaskingReplacesEveryOccurrence)
{
    CApp& app = theApp();
    app.obscenities = {u"darn", u"aa", u"", u"@@"};
    // A writable array, because the signs overwrite the text in place. Matching ignores case, but
    // each sign is computed from the character actually typed, so "Darn" and "DARN" mask
    // differently.
    char16_t text[] = u"Darn it, DARN! baaad @@@@";
    MaskObscenitiesInPlace(text);
    // d(100)%7=2 '#', a(97)%7=6 '*', r(114)%7=2 '#', n(110)%7=5 '&'; capitals: D(68)%7=5, A(65)%7=2,
    // R(82)%7=5, N(78)%7=1; '@'(64)%7=1 is its own sign, and the search goes on after it.
    EXPECT_EQ(unicodeToUtf8(text), "&*#& it, &#&@! b**ad @@@@");

    std::string longText(20000, 'a');
    longText += "darn";
    app.obscenities = {u"darn"};
    MaskObscenities(longText.data());  // longer than any fixed buffer
    EXPECT_EQ(longText.substr(20000), "#*#&");
}

TEST_F(Speech, ListsAreReadAndWrittenBack)
{
    CApp& app = theApp();
    app.obscenities = {u"darn", u"\u00e9t\u00e9"};
    CApp::SaveLists(0);
    std::vector<uint8_t> stored = testkit::readBinaryFile(testkit::configDir() + "/zqbscene.lst");
    // Two bytes for each UTF-16 unit, with one line feed unit after each word.
    ASSERT_EQ(stored.size(), (4 + 1 + 3 + 1) * 2u);
    EXPECT_EQ(stored[0], 'd' + 13);
    EXPECT_EQ(stored[8], 23);  // a line feed plus 13
    // Emptied so that the words checked after loading can only have come from the file.
    app.obscenities.clear();

    // An ignore list of 21 records, the first name without its terminator.
    std::vector<uint8_t> ignore;
    for (int i = 0; i < 21; ++i) {
        std::string name = i == 0 ? std::string(30, 'N') : "player" + std::to_string(i);
        name.resize(30, '\0');
        ignore.insert(ignore.end(), name.begin(), name.end());
        // The serial follows the 30 name bytes, lowest byte first: 1000 is stored as E8 03 00 00,
        // making a record of 34 bytes.
        for (int b = 0; b < 4; ++b) ignore.push_back(static_cast<uint8_t>((1000 + i) >> (8 * b)));
    }
    ASSERT_TRUE(testkit::writeBinaryFile(testkit::configDir() + "/ignore.lst", ignore));
    CApp::LoadLists();
    EXPECT_EQ(app.obscenities, (std::vector<std::u16string>{u"darn", u"\u00e9t\u00e9"}));
    ASSERT_EQ(app.ignored.size(), 20u);
    // The last of the 30 bytes gives way to a terminator, so an unterminated name loses its final
    // character.
    EXPECT_EQ(std::string(app.ignored[0].name), std::string(29, 'N'));
    EXPECT_TRUE(CApp::IsIgnored(1019));
    // Serial 1020 belongs to the twenty-first record, which is past the 20 that are kept.
    EXPECT_FALSE(CApp::IsIgnored(1020));

    // A list that cannot be written is an error line, not silence.
    std::filesystem::remove(testkit::configDir() + "/ignore.lst");
    // A directory under the file's name makes opening it for writing fail whatever permissions the
    // test runs with.
    std::filesystem::create_directory(testkit::configDir() + "/ignore.lst");
    CApp::SaveLists(1);
    EXPECT_NE(testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log").find("CApp::SaveLists: cannot write 'ignore.lst'"),
              std::string::npos);
}

TEST_F(Speech, NameRules)
{
    // Separators may not lead or stand side by side, though one may end the name. Reserved titles
    // are refused as whole words in any position, so "Robin the Mage" fails while "Magellan"
    // passes; "GM" is refused even as the start of a longer word.
    struct Case {
        const char* name;
        bool rejected;
    } cases[] = {
        {"Robin", false},          {"Robin Hood", false},     {"O'Neil", false},        {"Anne-Marie", false},
        {"-Robin", true},          {"Robin  Hood", true},     {"Robin.-Hood", true},    {"Robin9", true},
        {"", true},                {"lord Robin", true},      {"GMabc", true},          {"Seer", true},
        {"Robin the Mage", true},  {"Magellan", false},       {"Idiot Savant", true},   {"Quarne", true},
        {"Robin.", false},         {"Tailorsson", false},     {"Sir Mage-Smith", true}, {"Ra\xe9", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CApp::IsNameRejected(c.name), c.rejected) << c.name;
    EXPECT_TRUE(CApp::IsNameSeparator('\''));
    EXPECT_FALSE(CApp::IsNameSeparator('_'));
    EXPECT_TRUE(CApp::IsNameInvalidChar('1'));
    EXPECT_FALSE(CApp::IsNameInvalidChar('z'));
}

}  // namespace
