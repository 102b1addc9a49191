// The option tables: accessors, side effects and the whole-file writers.
#include "app/winmain.h"
#include "appstate/app.h"
#include "config/config.h"
#include "config/config_hooks.h"
#include "config/config_tables.h"
#include "platform/system.h"

#include "support/files.h"
#include "support/test_env.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Each test starts on a headless platform with fresh values, because config(), configHooks() and
// restartNoticeFlag() give access to shared state that one test would otherwise pass on to the
// next. SetUp creates the config folder but empties nothing, so a test that calls a writer first
// writes the zq.cfg it relies on.
struct TablesFixture : testing::Test {
    std::string cfg = testkit::configDir();
    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(platform::init(opts, nullptr));
        setClientOptions(ClientOptions{});
        std::filesystem::create_directories(cfg);
        config() = ClientConfig{};
        // Tests install lambdas that capture their locals by reference. Replacing the whole set
        // keeps a later setter from calling into a test that has ended.
        configHooks() = ConfigHooks{};
        restartNoticeFlag() = false;
    }
    void TearDown() override { platform::shutdown(); }
    std::string file(const std::string& rel) { return testkit::readTextFile(cfg + "/" + rel); }
};

TEST_F(TablesFixture, AccessorsReadSetAndResetByKey)
{
    EXPECT_TRUE(BoolOptionExists(u"Footsteps"));
    EXPECT_FALSE(BoolOptionExists(u"footsteps"));  // the tables match keys exactly
    EXPECT_TRUE(BoolOptionExists(u"UnicodeSpeech$"));
    EXPECT_FALSE(BoolOptionExists(u"UnicodeSpeech"));
    EXPECT_TRUE(GetBoolOptionValue(u"AssumePlayAsGhost"));   // the variable starts on...
    EXPECT_FALSE(GetBoolOptionDefault(u"AssumePlayAsGhost"));  // ...while its default is off
    SetBoolOptionValue(u"Footsteps", false);
    EXPECT_FALSE(config().Footsteps);

    // Chat colours are 15-bit values with five bits each for red, green and blue, so 0x7C1F is
    // full red plus full blue. The highlight options tested next hold a hue number instead.
    EXPECT_EQ(GetColorOptionValue(u"ChatColorOpsText"), 0x7C1F);
    EXPECT_EQ(GetColorOptionValue(u"HighlightColorMurderer"), 34);
    SetColorOptionValue(u"HighlightColorMurderer", 40);
    EXPECT_EQ(config().HighlightHue[6], 40);
    EXPECT_EQ(GetIntOptionDefault(u"SoundVol"), 255);
    EXPECT_EQ(GetFontOptionValue(u"ChatFontNumber"), 2);
    EXPECT_EQ(GetChoiceOptionValue(u"Language"), "English");
    // An unknown key gives 0 or an empty string, which are also possible real values; only the
    // Exists call tells the two apart.
    EXPECT_EQ(GetIntOptionValue(u"NoSuchKey"), 0);
    EXPECT_EQ(GetChoiceOptionValue(u"NoSuchKey"), "");

    // Only the range of this default is checked, not one fixed number.
    int def = GetColorOptionDefault(u"%SpeechHue");
    EXPECT_GE(def, 1);
    EXPECT_LE(def, 1000);
    // DefaultChar picks the slot of speechHues that the setter fills besides speechHue, so it has
    // to be set first: with 2, the hue 77 lands in speechHues[2].
    config().DefaultChar = 2;
    SetColorOptionValue(u"%SpeechHue", 77);
    EXPECT_EQ(theApp().speechHue, 77);
    EXPECT_EQ(theApp().speechHues[2], 77);
}

TEST_F(TablesFixture, SettersReachTheManagers)
{
    bool soundOn = true;
    int volume = -1, radius = -1;
    // Keeping every call in order, rather than the last value, also exposes a switch that should
    // not have happened.
    std::vector<bool> fullScreen;
    ConfigHooks& h = configHooks();
    h.soundSetEnabled = [&](bool on) { soundOn = on; };
    h.musicSetVolume = [&](int v) { volume = v; };
    h.transCircleSetRadius = [&](int r) { radius = r; };
    h.setFullScreenMode = [&](bool on) { fullScreen.push_back(on); };
    SetBoolOptionValue(u"Sound", false);
    SetIntOptionValue(u"MusicVol", 99);
    SetIntOptionValue(u"CircleTransRadius", 80);
    SetBoolOptionValue(u"FullScreen", false);  // no change: no switch
    SetBoolOptionValue(u"FullScreen", true);
    EXPECT_FALSE(soundOn);
    EXPECT_EQ(volume, 99);
    EXPECT_EQ(radius, 80);
    EXPECT_EQ(fullScreen, (std::vector<bool>{true}));
    SetSavedRadioConfigOption(u"FullScreenRes", u"1024x768");  // re-enters full screen at the new size
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false, true}));
}

TEST_F(TablesFixture, DollarOptionsWaitForTheNextStart)
{
    // The new value of a "$" key is held apart from the running one: the config field stays false
    // while the accessor already reports true.
    SetBoolOptionValue(u"UnicodeSpeech$", true);
    EXPECT_FALSE(config().UnicodeSpeech);
    EXPECT_TRUE(GetBoolOptionValue(u"UnicodeSpeech$"));
    EXPECT_TRUE(restartNoticeFlag());
    ASSERT_TRUE(testkit::writeTextFile(cfg + "/zq.cfg", "Sound=on\r\n"));
    SaveConfigOptionsOldWay();
    // The file gets the waiting value, under the key without its "$". The line ends on both sides
    // of the search text make it match a whole line.
    EXPECT_NE(file("zq.cfg").find("\r\nUnicodeSpeech=on\r\n"), std::string::npos);

    restartNoticeFlag() = false;
    SetBoolOptionValue(u"PageFlip$", true);  // already on: no notice
    EXPECT_FALSE(restartNoticeFlag());
}

TEST_F(TablesFixture, GlobalWriterKeepsOwnLinesAndRewritesTheTable)
{
    // Sound=off belongs to the table and leaves the upper part, as do the two blank lines at the
    // end; the other three lines stay in their order.
    ASSERT_TRUE(testkit::writeTextFile(cfg + "/zq.cfg", "; hand-written\r\nfootsteps=off\r\nPlayerName=Robin\r\n"
                                                         "Sound=off\r\n\r\n\r\n"));
    // Written as #f80000: red is 31 in five bits, and 31 shifted left by three is 248, or f8.
    config().ChatColorSelfName = 0x7C00;
    config().SoundVol = 10;
    SaveConfigOptionsOldWay();
    std::string first = file("zq.cfg");
    SaveConfigOptionsOldWay();
    EXPECT_EQ(file("zq.cfg"), first);  // table lines are replaced, not added

    // A line whose key differs from a table key only in case stays above the separator.
    EXPECT_EQ(first.rfind("; hand-written\r\nfootsteps=off\r\nPlayerName=Robin\r\n;------------------------------\r\n", 0),
              0u);
    EXPECT_NE(first.find("\r\nFootsteps=on\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nChatColorSelfName=#f80000\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nSoundVol=10\r\n"), std::string::npos);
    EXPECT_EQ(first.find("ChatColorOpsText"), std::string::npos);  // at its default
    EXPECT_EQ(first.find("MusicVol"), std::string::npos);

    // On reading, the table's own line (the later one) wins.
    config() = ClientConfig{};
    // The file now holds footsteps=off above the separator and Footsteps=on below it. The reader
    // ignores the case of keys, so both lines apply in turn.
    CApp::readConfig("zq.cfg", false);
    EXPECT_TRUE(config().Footsteps);
    EXPECT_EQ(config().ChatColorSelfName, 0x7C00);
}

TEST_F(TablesFixture, PasswordLinesGoWhenNotRemembered)
{
    ASSERT_TRUE(testkit::writeTextFile(cfg + "/zq.cfg", "AcctPassword=\r\nRememberAcctPW=yes\r\nNumPassTries=-1\r\n"));
    config().DontRememberPassword = true;
    SaveConfigOptionsOldWay();
    std::string text = file("zq.cfg");
    // Searching for the bare key also catches a line left behind with an empty value.
    EXPECT_EQ(text.find("AcctPassword"), std::string::npos);
    EXPECT_EQ(text.find("RememberAcctPW"), std::string::npos);
    EXPECT_EQ(text.find("NumPassTries"), std::string::npos);
}

TEST_F(TablesFixture, CharacterFileIsRewrittenOnceWithoutThePasswordLines)
{
    config().AcctID = "acct";
    config().ShardName = "Lakeshire";
    config().PlayerName = "Robin";
    // The character's folder is built from account, shard and player name, so these must match the
    // three fields set above.
    std::string dir = cfg + "/Desktop/acct/Lakeshire/Robin";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(testkit::writeTextFile(cfg + "/zq.cfg", "Sound=on\r\n"));
    ASSERT_TRUE(testkit::writeTextFile(dir + "/zq.cfg", "AcctPassword=\r\nMacroNote=1\r\nRememberAcctPW=yes\r\n"));
    SaveConfigOptions();
    SaveConfigOptions();
    std::string text = file("Desktop/acct/Lakeshire/Robin/zq.cfg");
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("MacroNote=1\r\n;------------------------------\r\n", 0), 0u);
    EXPECT_EQ(text.find("RememberAcctPW"), std::string::npos);
    EXPECT_EQ(text.find("AcctPassword"), std::string::npos);
    size_t sep = text.find(kOptionSeparatorLine);
    EXPECT_EQ(text.find(kOptionSeparatorLine, sep + 1), std::string::npos);  // once, not appended twice
    EXPECT_TRUE(testkit::fileExists(dir + "/chardata.mul"));
}

TEST_F(TablesFixture, PlayWindowSizeNeedsTheFullScreenResolution)
{
    // The one call sets both sizes and asks for a restart.
    SetSavedRadioConfigOption(u"GamePlayWindowSize", u"800x600");
    EXPECT_EQ(config().GamePlayWindowSize, "800x600");
    EXPECT_EQ(config().FullScreenRes, "800x600");
    EXPECT_TRUE(restartNoticeFlag());
}

TEST_F(TablesFixture, TableLinesAreRecognised)
{
    // Keys are compared with their case, and a "$" option is recognised by the name it has in the
    // file, without the "$". The separator counts as a table line; empty and blank lines do not.
    struct Case {
        const char* line;
        bool owned;
    } cases[] = {{";------------------------------", true}, {"Sound=on", true},  {"sound=on", false},
                 {"UnicodeSpeech=on", true},                {"%SpeechHue=5", true}, {"PlayerName=x", false},
                 {"Language=English", true},                {"", false},         {"   ", false}};
    for (const Case& c : cases) EXPECT_EQ(IsOptionTableLine(c.line), c.owned) << c.line;
}

}  // namespace
