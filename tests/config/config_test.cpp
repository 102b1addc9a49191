// The configuration reader, setter and single-key writers, on files in a private config folder.
#include "app/winmain.h"
#include "base/report.h"
#include "appstate/app.h"
#include "config/config.h"
#include "config/config_file.h"
#include "config/config_tables.h"
#include "config/config_hooks.h"
#include "data/filemanager.h"
#include "platform/host_lookup.h"
#include "platform/credential_store.h"
#include "platform/system.h"

#include "datagen/config_files.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <sys/resource.h>
#include <csignal>
#include <filesystem>

namespace {

// Gives each test its own data folder, used as the install folder, beside the config folder that
// the writers fill. SetUp resets config() and the hooks but not dataSettings(), so checks on that
// state depend on a value the test's own file sets.
struct ConfigFixture : testing::Test {
    testkit::TempDir data{"zqdata"};
    std::string cfg = testkit::configDir();

    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;  // memory credential store
        ASSERT_TRUE(platform::init(opts, nullptr));
        ClientOptions o;
        o.dataDir = data.path();
        setClientOptions(o);
        // Sends install-folder reads to the temporary folder, where a test can place a file that
        // exists only there.
        FileManager::useInstallFolder(data.path());
        FileManager::startup();
        std::filesystem::create_directories(cfg);
        config() = ClientConfig{};
        configHooks() = ConfigHooks{};
    }
    void TearDown() override
    {
        // One test switches the store to modes that take nothing. Restoring it here covers an
        // early return from a failed assertion, which would otherwise leave the next test without
        // a working store.
        platform::CredentialStore::setMemoryMode(platform::CredentialStore::MemoryMode::Works);
        FileManager::shutdown();
        platform::shutdown();
    }

    // The path may name subfolders, which are created as needed. A failed assertion here leaves
    // only this helper; the calling test goes on.
    void writeConfig(const std::string& rel, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(cfg + "/" + rel).parent_path());
        ASSERT_TRUE(testkit::writeTextFile(cfg + "/" + rel, text));
    }
    std::string configFile(const std::string& rel) { return testkit::readTextFile(cfg + "/" + rel); }
    // From here on saveConfigDirective writes to the character's file, and readConfig with true as
    // its second argument applies that file after the global one. The folder has to match the
    // three names.
    void enterCharacter()
    {
        config().AcctID = "acct";
        config().ShardName = "Lakeshire";
        config().PlayerName = "Robin";
        std::filesystem::create_directories(cfg + "/Desktop/acct/Lakeshire/Robin");
    }
};

TEST_F(ConfigFixture, ReaderTokenRules)
{
    // Sound starts on, so "true" can mean either accepted or ignored: "Sound=", "Sound" and the
    // unknown key leave it alone. Any value other than on or yes turns it off, even "true", and
    // blanks around the equals sign spoil the value too.
    struct Case {
        const char* line;
        bool sound;
    } cases[] = {
        {"Sound=OFF", false}, {"Sound=Yes", true},     {"sOuNd=on", true},   {"Sound = on", false},
        {"Sound=on\t# x", true}, {"  Sound=yes", true}, {"Sound=", true},    {"Sound", true},
        {"Bogus=off", true},  {"Sound=true", false},
    };
    for (const Case& c : cases) {
        // Without this, a case that turned Sound off would decide the result of a later case that
        // changes nothing.
        config() = ClientConfig{};
        writeConfig("zq.cfg", std::string(c.line) + "\r\n");
        CApp::readConfig("zq.cfg", false);
        EXPECT_EQ(config().Sound, c.sound) << c.line;
    }
    // Numbers are read from their leading digits: 12abc gives 12, and x, which has none, gives 0.
    writeConfig("zq.cfg", "PlayerName=Sir Robin of Camelot\r\nAcctID=\r\nLastTip=12abc\r\nCacheSize=x\r\n");
    CApp::readConfig("zq.cfg", false);
    EXPECT_EQ(config().PlayerName, "Sir Robin of Camelot");  // blanks stay in a value
    EXPECT_EQ(config().AcctID, "");
    EXPECT_EQ(config().LastTip, 12);
    EXPECT_EQ(dataSettings().CacheSize, 0);
}

TEST_F(ConfigFixture, ValueForms)
{
    // Some keys act through a hook as well as a field, so the hooks must be in place before the
    // file is read.
    bool reset565 = false;
    configHooks().resetPixelFormat = [&] { reset565 = true; };
    writeConfig("zq.cfg",
                "OrderCache=cache,Startup,x\r\nSkillReportDiff=150\r\nLastServerID=-5\r\nToolTipFont=7\r\n"
                "PopupHelpPreDelay=20\r\nChatColorSelfName=#FF8000\r\nCombatHueColor=16744448\r\n"
                "CensoredBloodColor=-38\r\nHighlightColorEnemy=#00F800\r\nHighlightColorFriend=77\r\n"
                "AllowWindowResize=maybe\r\nMouse=slow\r\nPageFlip=gdi\r\nDefaultChar=7\r\nNextLoginKey=300\r\n"
                "HdUsage=cd\r\nCircleTransPos=10,20\r\nTranslationServerIPAddress=10.0.0.1,1234\r\nuse565=on\r\n"
                "SpamLimit=0\r\nEnableMessenger=true\r\nZQMessengerPing=1\r\nPopupHelpPersistant=0\r\n"
                "GamePlayWindowSize=800x600\r\nLanguage=Deutsch\r\n");
    int w = 0, h = 0;
    configHooks().setGameplayWindowSize = [&](int a, int b) { w = a, h = b; };
    CApp::readConfig("zq.cfg", false);
    ClientConfig& c = config();
    EXPECT_TRUE(c.OrderCacheOnStartup);
    // Numbers outside a key's range are replaced rather than refused: 150 becomes 100, -5 becomes
    // 0, font 7 becomes 2 and a delay of 20 is raised to 100.
    EXPECT_EQ(c.SkillReportDiff, 100);
    EXPECT_EQ(c.LastServerID, 0);
    EXPECT_EQ(c.ToolTipFont, 2);
    EXPECT_EQ(c.PopupHelpPreDelay, 100);
    // Each 8-bit part loses its low three bits: FF becomes 31 and 80 becomes 16, so the result is
    // 31 * 1024 + 16 * 32 = 0x7E00. The next key gives the same colour in decimal, since 16744448
    // is 0xFF8000.
    EXPECT_EQ(c.ChatColorSelfName, 0x7E00);
    EXPECT_EQ(c.CombatHueColor, 0x7E00);
    // A negative number is kept as it stands and is not converted as a colour.
    EXPECT_EQ(c.CensoredBloodColor, -38);
    // A highlight value starting with "#" goes to HighlightColor, here full green with the lowest
    // bit set as well, and leaves the hue of that slot at 0. A plain number, like 77 for the
    // friend slot, goes to HighlightHue.
    EXPECT_EQ(c.HighlightColor[5], 0x03E0 | 1);
    EXPECT_EQ(c.HighlightHue[5], 0);
    EXPECT_EQ(c.HighlightHue[2], 77);
    EXPECT_TRUE(c.AllowWindowResize);  // an unknown value leaves it
    EXPECT_FALSE(c.CursorTimer);
    // The value gdi does two things: it turns page flipping off and GDI full screen on.
    EXPECT_FALSE(c.PageFlip);
    EXPECT_TRUE(c.GDIFullScreen);
    // Unlike the numbers above, a character slot that is too high falls back to the first slot,
    // not to the nearest valid one.
    EXPECT_EQ(c.DefaultChar, 0);
    // Only the low eight bits are kept: 300 - 256 = 44.
    EXPECT_EQ(c.NextLoginKey, 44);
    EXPECT_EQ(dataSettings().hdConfig, HdConfig::CachedHD);
    EXPECT_EQ(c.CircleTransX, 10);
    EXPECT_EQ(c.CircleTransY, 20);
    // The first group of the address is the highest byte.
    EXPECT_EQ(c.TranslationServerAddress, 0x0A000001u);
    EXPECT_EQ(c.TranslationServerPort, 1234);
    EXPECT_TRUE(c.use565);
    EXPECT_TRUE(reset565);
    EXPECT_EQ(c.SpamLimit, 1);
    EXPECT_TRUE(c.EnableMessenger);
    EXPECT_FALSE(c.ZQMessengerPing);  // this key takes "true" but not "1"
    EXPECT_FALSE(c.PopupHelpPersistant);
    // The size text is split at the "x" and handed to the hook as two numbers.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(c.Language, "Deutsch");

    writeConfig("zq.cfg", "GDIFullScreen=off\r\nPageFlip=gdi\r\nTranslationServerIPAddress=nonsense\r\nHdUsage=MAX\r\n");
    config() = ClientConfig{};
    CApp::readConfig("zq.cfg", false);
    EXPECT_FALSE(config().GDIFullScreen);  // given explicitly: "gdi" does not turn it on
    EXPECT_EQ(config().TranslationServerAddress, 0x7F000001u);
    EXPECT_EQ(config().TranslationServerPort, 28888);
    EXPECT_EQ(dataSettings().hdConfig, HdConfig::MaxHD);
}

TEST_F(ConfigFixture, PerCharacterFileOverridesButSkipsItsKeys)
{
    writeConfig("zq.cfg", "FullScreen=on\r\nFootsteps=off\r\nLoginServer=1.2.3.4,5000\r\nAcctID=acct\r\n");
    CApp::readConfig("zq.cfg", true);
    EXPECT_TRUE(config().FullScreen);
    EXPECT_FALSE(config().Footsteps);
    EXPECT_EQ(config().mainServers.count, 0);  // login servers only come from the login server file

    enterCharacter();
    writeConfig("Desktop/acct/Lakeshire/Robin/zq.cfg", "FullScreen=off\r\nFootsteps=on\r\nNextLoginKey=9\r\n");
    // The global file is applied first and the character's file second, so Footsteps ends on
    // although the global file says off. FullScreen and NextLoginKey are skipped in the second
    // file, which is why the display mode stays on and the key stays 0.
    CApp::readConfig("zq.cfg", true);
    EXPECT_TRUE(config().FullScreen);  // the character's file does not change the display mode
    EXPECT_TRUE(config().Footsteps);
    EXPECT_EQ(config().NextLoginKey, 0);
}

TEST_F(ConfigFixture, LoginServerFileBuildsBothListsInOrder)
{
    // The three main entries cover a numeric address, a host name, and text that looks like an
    // address but is not one. The last two keep their whole text, port included, for a later
    // look-up.
    datagen::writeLoginCfg(cfg + "/login.cfg", {"127.0.0.1,7775", "login.example.invalid,2593", "999.1.1.1,5"},
                           {"10.1.1.1,2593"});
    CApp::readConfig("login.cfg", false);
    const LoginServerList& main = config().mainServers;
    ASSERT_EQ(main.count, 3);
    EXPECT_EQ(main.current, 0);
    EXPECT_TRUE(main.entries[0].numeric);
    EXPECT_EQ(main.entries[0].address, 0x7F000001u);
    EXPECT_EQ(main.entries[0].port, 7775);
    EXPECT_FALSE(main.entries[1].numeric);
    EXPECT_EQ(main.entries[1].hostText, "login.example.invalid,2593");
    EXPECT_FALSE(main.entries[2].numeric);  // 999 is no address group
    ASSERT_EQ(config().backupServers.count, 1);
    EXPECT_EQ(config().backupServers.entries[0].address, 0x0A010101u);

    std::string many;
    // Twelve lines are more than the list takes; it stops at kMaxEntries and the remaining lines
    // are dropped. The test needs that limit to be no higher than 12.
    for (int i = 0; i < 12; ++i) many += "LoginServer=1.1.1." + std::to_string(i) + ",1\r\n";
    writeConfig("login.cfg", many);
    config() = ClientConfig{};
    CApp::readConfig("login.cfg", false);
    EXPECT_EQ(config().mainServers.count, LoginServerList::kMaxEntries);
}

TEST_F(ConfigFixture, NumericAddresses)
{
    // A numeric address is four groups from 0 to 255, a comma, and a port from 1 to 65535 with
    // nothing after it. Port 0 and 65536 are the values just outside the range.
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {
        {"127.0.0.1,7775", true}, {"255.255.255.255,65535", true}, {"0.0.0.0,1", true},
        {"256.0.0.1,80", false},  {"1.2.3.4,0", false},           {"1.2.3.4,65536", false},
        {"1.2.3.4,99999", false}, {"1.2.3,80", false},            {"1.2.3.4:80", false},
        {"1.2.3.4,80x", false},   {"a.b.c.d,1", false},           {"1234.1.1.1,1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumericAddress(c.text), c.numeric) << c.text;
    EXPECT_FALSE(IsNumericAddress(nullptr));
}

// Polls a started look-up until its thread has answered.
LoginServerLookup::Status lookUp(const char* text, uint32_t& address, uint16_t& port)
{
    LoginServerLookup lookup;
    // Idle stands for text that was refused before any look-up started, which keeps it apart from
    // Failed, where a name was asked for and not found.
    if (!ResolveLoginServerName(text, lookup)) return LoginServerLookup::Status::Idle;
    // If the thread never answers, the loop ends at this deadline and the caller sees Pending, so
    // the test fails instead of hanging.
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
    LoginServerLookup::Status st = lookup.poll(address, port);
    while (st == LoginServerLookup::Status::Pending && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        st = lookup.poll(address, port);
    }
    return st;
}

TEST_F(ConfigFixture, LoginServerNamesAreLookedUpWithTheirPortAndTheirAddressesInTurn)
{
    // A resolver that answers at once: two addresses for one name, none for another.
    platform::setResolverForTests([](const std::string& name) {
        // An empty list means that the name has no address.
        return name == "twin.example" ? std::vector<uint32_t>{0x0A000001, 0x0A000002} : std::vector<uint32_t>{};
    });
    uint32_t address = 0;
    uint16_t port = 0;
    EXPECT_EQ(lookUp("twin.example,2593", address, port), LoginServerLookup::Status::Resolved);
    EXPECT_EQ(port, 2593);
    // Which of the two addresses comes first is left open; the checks only require the second
    // look-up to give the other one.
    uint32_t first = address;
    EXPECT_EQ(lookUp("twin.example,2594", address, port), LoginServerLookup::Status::Resolved);
    EXPECT_EQ(port, 2594);
    EXPECT_NE(address, first) << "the next look-up takes the next address";
    EXPECT_TRUE((first == 0x0A000001 && address == 0x0A000002) || (first == 0x0A000002 && address == 0x0A000001));
    EXPECT_EQ(lookUp("twin.example", address, port), LoginServerLookup::Status::Idle);  // no port: not started
    EXPECT_EQ(lookUp("twin.example,0", address, port), LoginServerLookup::Status::Idle);
    EXPECT_EQ(lookUp("nowhere.example,2593", address, port), LoginServerLookup::Status::Failed);
    // The resolver above knows no such name and would answer with an empty list, so this result
    // must come from reading the address directly.
    EXPECT_EQ(lookUp("10.9.8.7,2593", address, port), LoginServerLookup::Status::Resolved);
    EXPECT_EQ(address, 0x0A090807u);
    // The resolver is shared by the whole process, and TearDown does not put it back.
    platform::setResolverForTests({});
}

TEST_F(ConfigFixture, ScrambleIsUndoneForEveryPrintableCharacter)
{
    std::string all;
    // Covers the printable ASCII characters, from the blank (32) to the tilde (126).
    for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
    std::string s = all;
    CApp::ScrambleText(s);
    CApp::UnscrambleText(s);
    EXPECT_EQ(s, all);
    std::string abc = "abc";
    CApp::ScrambleText(abc);
    // Pins the actual mapping, in which these letters move 13 places on. The round trip alone
    // would also pass if neither call changed anything.
    EXPECT_EQ(abc, "nop");
    CApp::UnscrambleText(abc);
    EXPECT_EQ(abc, "abc");
}

TEST_F(ConfigFixture, SingleKeyWriterReplacesOneLineAndKeepsEveryOtherByte)
{
    // Mixes CR LF, bare LF, an empty line, trailing blanks and a key in capitals, so that any
    // tidying of other lines would show.
    std::string before = "; my settings\r\nSound=on\n\nDEFAULTCHAR=2\r\nMusic=off   \r\n";
    writeConfig("zq.cfg", before);
    saveConfigDirective("DefaultChar", "4");
    // The key is found whatever its case and rewritten in the caller's spelling, in the same place
    // and with the line end it had.
    EXPECT_EQ(configFile("zq.cfg"), "; my settings\r\nSound=on\n\nDefaultChar=4\r\nMusic=off   \r\n");

    saveConfigDirective("LastServerID", "3");
    EXPECT_EQ(configFile("zq.cfg"), "; my settings\r\nSound=on\n\nDefaultChar=4\r\nMusic=off   \r\nLastServerID=3\r\n");
}

// Each write of "zq.cfg" by the single-key writer names the keys it saved (never their values), so
// the log says what each write changed; inside a batch the one write names them all, once each.
TEST_F(ConfigFixture, TheLogNamesTheKeysEachWriteSaved)
{
    writeConfig("zq.cfg", "Sound=on\r\n");
    ZQReport::setDebugging(true);  // the writes are told at the debug level
    // The log may already hold lines from before this point, so its present length marks where the
    // checked part starts.
    const std::string before = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log");
    saveConfigDirective("AcctID", "miriam");
    {
        // Writes are held back while the batch lives and go out together when it is destroyed at
        // the closing brace. Of the two values for PlayerName the log shows just one key, in the
        // place where it was first saved.
        ClientFileBatch batch;
        saveConfigDirective("PlayerName", "Ravena");
        saveConfigDirective("DefaultChar", "1");
        saveConfigDirective("PlayerName", "Ravena2");
    }
    saveConfigDirective("AcctID", "miriam");  // no change: no write, no line
    const std::string log = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log").substr(before.size());
    std::vector<std::string> writes;
    for (const std::string& line : testkit::splitLines(log))
        if (line.find("writeClientFile: wrote '") != std::string::npos) writes.push_back(line.substr(line.rfind(": ") + 2));
    // Two entries stand for two writes: the single save before the batch and the batch itself. The
    // text after the last colon is the list of keys.
    EXPECT_EQ(writes, (std::vector<std::string>{"AcctID.", "PlayerName, DefaultChar."})) << log;
    EXPECT_EQ(log.find("miriam"), std::string::npos) << "no value in the log";
}

// Settings files that cannot be written (here each is a folder in the file's place) are each named
// in the log, however many fail at once: the player goes to mend each. None is counted away.
TEST_F(ConfigFixture, EachSettingsFileThatCannotBeWrittenIsNamed)
{
    const std::vector<std::string> names = {"zq.cfg", "macros.txt", "ignore.lst", "chardata.mul", "skillgrp.mul",
                                            "Desktop/acct/Lakeshire/Robin/zq.cfg"};
    // A folder under the file's own name cannot be replaced by a file, so each write must fail.
    for (const std::string& name : names) std::filesystem::create_directories(cfg + "/" + name);
    {
        ClientFileBatch batch;
        // Inside a batch the call only queues the text, so it returns true even here; the failure
        // shows up when the batch ends, and then only in the log.
        for (const std::string& name : names) EXPECT_TRUE(writeClientFile(name, "Sound=on\r\n", false)) << name;
    }
    // Makes the log write out its counts of held-back lines, so that a failure that was merely
    // counted would appear as "more like this." and be caught below.
    ZQReport::log().writeCounts();
    const std::string log = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log");
    for (const std::string& name : names)
        EXPECT_EQ(testkit::countOccurrences(log, "writeClientFile: cannot write '" + cfg + "/" + name + "'.\n"), 1u) << name;
    EXPECT_EQ(log.find("more like this."), std::string::npos) << log;
}

TEST_F(ConfigFixture, WritersKeepTheFilesOwnLineEnd)
{
    // New lines take the line end the file already uses, and LF when there is no file or no line
    // end to go by. A last line without an end is given one first, or the added key would run on
    // from it.
    struct Case {
        const char* name;
        const char* before;  // null: no file yet
        const char* key;
        const char* after;
    } cases[] = {
        {"LF, replaced", "Sound=on\nDefaultChar=1\n", "DefaultChar", "Sound=on\nDefaultChar=4\n"},
        {"LF, appended", "Sound=on\n", "LastServerID", "Sound=on\nLastServerID=4\n"},
        {"LF, last line without an end", "Sound=on", "LastServerID", "Sound=on\nLastServerID=4\n"},
        {"CR LF, last line without an end", "Sound=on\r\nMusic=off", "LastServerID",
         "Sound=on\r\nMusic=off\r\nLastServerID=4\r\n"},
        {"CR LF, replaced", "DefaultChar=1\r\nSound=on\r\n", "DefaultChar", "DefaultChar=4\r\nSound=on\r\n"},
        {"one line without an end", "DefaultChar=1", "DefaultChar", "DefaultChar=4\n"},
        {"a new file", nullptr, "LastServerID", "LastServerID=4\n"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's file, which the case with no starting text would otherwise
        // find.
        std::filesystem::remove(cfg + "/zq.cfg");
        if (c.before) writeConfig("zq.cfg", c.before);
        saveConfigDirectiveGlobal(c.key, "4");
        EXPECT_EQ(configFile("zq.cfg"), c.after) << c.name;
    }

    // The whole-file writer of the options window keeps it too.
    writeConfig("zq.cfg", "; mine\nSound=on\n");
    // The switched-off value gives the writer a table line whose line end can be checked.
    config().Sound = false;
    SaveConfigOptionsOldWay();
    std::string written = configFile("zq.cfg");
    EXPECT_EQ(written.find('\r'), std::string::npos) << written;
    EXPECT_NE(written.find("; mine\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Sound=off\n"), std::string::npos) << written;
}

TEST_F(ConfigFixture, CharacterFileIsACopyOfTheGlobalOneWithTheChangedLine)
{
    writeConfig("zq.cfg", "Sound=on\r\nDefaultChar=1\r\n");
    enterCharacter();
    // The character has no file yet, so the global text is copied to its folder and only the
    // changed line differs. The global file keeps DefaultChar=1.
    saveConfigDirective("DefaultChar", "2");
    EXPECT_EQ(configFile("Desktop/acct/Lakeshire/Robin/zq.cfg"), "Sound=on\r\nDefaultChar=2\r\n");
    EXPECT_EQ(configFile("zq.cfg"), "Sound=on\r\nDefaultChar=1\r\n");
    // The global writer ignores the character that is entered.
    saveConfigDirectiveGlobal("DefaultChar", "3");
    EXPECT_EQ(configFile("zq.cfg"), "Sound=on\r\nDefaultChar=3\r\n");

    // A shard name that would leave the character folders is refused: the global file takes it.
    config().ShardName = "../../..";
    // The name is used as a folder in the path, so one that climbs upwards gives no character path
    // at all, and the save goes to the global file instead.
    saveConfigDirective("LastServerID", "5");
    EXPECT_NE(configFile("zq.cfg").find("LastServerID=5"), std::string::npos);
    EXPECT_TRUE(perCharacterPath("zq.cfg").empty());
    // Names with a slash or a control character, the two dot names and the empty name are all
    // refused.
    for (const char* bad : {"a/b", ".", "..", "tab\there", ""}) {
        config().ShardName = bad;
        EXPECT_TRUE(perCharacterPath("zq.cfg").empty()) << bad;
    }
}

TEST_F(ConfigFixture, RawLookupEndsAtTheFirstBlank)
{
    writeConfig("zq.cfg", "UserLanguageCodeString=deu extra\r\nOther=1\r\n");
    std::string v;
    // The key matches without regard to case. The value stops at the blank, while readConfig keeps
    // blanks in a value such as PlayerName.
    EXPECT_TRUE(getZQCfgDirective("userlanguagecodestring", v));
    EXPECT_EQ(v, "deu");
    EXPECT_FALSE(getZQCfgDirective("Missing", v));
}

TEST_F(ConfigFixture, PasswordsLiveInTheCredentialStoreNeverInAFile)
{
    config().AcctID = "acct";
    writeConfig("zq.cfg", "AcctID=acct\r\nRememberAcctPW=yes\r\n");
    // Callers pass the password scrambled. The store receives it in plain form, and the file only
    // gets the key with an empty value.
    std::string scrambled = "Xyzzy-42";
    CApp::ScrambleText(scrambled);
    saveConfigDirective("AcctPassword", scrambled.c_str());
    EXPECT_EQ(configFile("zq.cfg"), "AcctID=acct\r\nRememberAcctPW=yes\r\nAcctPassword=\r\n");
    // Entries are found by key name and account together, so AcctID has to be set before a
    // password is saved.
    auto stored = platform::CredentialStore::lookup({{"key", "AcctPassword"}, {"account", "acct"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "Xyzzy-42");

    // Read back: the empty value takes the password from the store.
    config() = ClientConfig{};
    CApp::readConfig("zq.cfg", false);
    EXPECT_EQ(config().AcctPassword, "Xyzzy-42");

    // Turning remembering off forgets it.
    saveConfigDirective("RememberAcctPW", "no");
    // The entry for this account is removed from the store, not just the setting in the file.
    EXPECT_FALSE(platform::CredentialStore::lookup({{"key", "AcctPassword"}, {"account", "acct"}}));
    EXPECT_EQ(testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log").find("Xyzzy-42"), std::string::npos);
}

TEST_F(ConfigFixture, LegacyScrambledPasswordMovesToTheStoreWhenRead)
{
    std::string scrambled = "Hunter2";
    CApp::ScrambleText(scrambled);
    // The password line stands before the AcctID line, yet the entry must be stored under "acct",
    // so the move may not rely on the account having been read first.
    writeConfig("zq.cfg", "AcctPassword=" + scrambled + "\r\nAcctID=acct\r\nSound=off\r\n");
    CApp::readConfig("zq.cfg", false);
    EXPECT_EQ(config().AcctPassword, "Hunter2");
    EXPECT_EQ(configFile("zq.cfg"), "AcctPassword=\r\nAcctID=acct\r\nSound=off\r\n");
    auto stored = platform::CredentialStore::lookup({{"key", "AcctPassword"}, {"account", "acct"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "Hunter2");

    // A legacy file in the read-only install folder gets a blanked copy in the config folder.
    std::filesystem::remove(cfg + "/zq.cfg");
    // With no zq.cfg in the config folder, the reader falls back to the install folder. That file
    // must stay as it is, so the blanked text is written to the config folder, where later reads
    // find it first.
    ASSERT_TRUE(testkit::writeTextFile(data.file("zq.cfg"), "Password=" + scrambled + "\r\n"));
    config() = ClientConfig{};
    CApp::readConfig("zq.cfg", false);
    EXPECT_EQ(config().Password, "Hunter2");
    EXPECT_EQ(configFile("zq.cfg"), "Password=\r\n");
    EXPECT_EQ(testkit::readTextFile(data.file("zq.cfg")), "Password=" + scrambled + "\r\n");
}

TEST_F(ConfigFixture, PasswordStaysInItsFileWhenTheStoreDoesNotTakeIt)
{
    using Mode = platform::CredentialStore::MemoryMode;
    // Two ways for the store to fail: nothing answers, or it answers and says no. Each has its own
    // log message, but the file must be treated alike in both.
    struct Case {
        Mode mode;
        const char* logLine;
    };
    for (const Case& c : {Case{Mode::Absent, "no credential store answers"},
                          Case{Mode::Refuses, "the credential store refused the AcctPassword"}}) {
        SCOPED_TRACE(c.logLine);
        platform::CredentialStore::setMemoryMode(c.mode);
        std::string scrambled = "Hunter2";
        CApp::ScrambleText(scrambled);
        const std::string legacy = "AcctPassword=" + scrambled + "\r\nAcctID=acct\r\nSound=off\r\n";
        writeConfig("zq.cfg", legacy);
        // Marks where this case's log text begins, so that messages from the other mode are not
        // counted.
        std::string logBefore = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log");

        // Moving: the password is used this run, and the file keeps it as it was.
        config() = ClientConfig{};
        // The password still reaches config() for this run; false only says that it could not be
        // moved out of the file. Blanking the line now would lose the only saved copy.
        EXPECT_FALSE(applyConfigText(legacy, ConfigReadContext{}, "zq.cfg")) << "the caller is told";
        EXPECT_EQ(config().AcctPassword, "Hunter2");
        EXPECT_EQ(configFile("zq.cfg"), legacy);
        CApp::readConfig("zq.cfg", false);
        EXPECT_EQ(configFile("zq.cfg"), legacy);

        // Writing: refused, and the file is left as it was.
        std::string other = "Other-1";
        CApp::ScrambleText(other);
        // The new password is not written to the file in place of the store, and the old line is
        // not blanked either.
        EXPECT_FALSE(saveConfigDirective("AcctPassword", other.c_str()));
        EXPECT_EQ(configFile("zq.cfg"), legacy);
        EXPECT_TRUE(saveConfigDirective("Sound", "on")) << "other keys are written";

        std::string log = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log").substr(logBefore.size());
        EXPECT_EQ(log.find("moved the AcctPassword"), std::string::npos) << log;
        size_t first = log.find(c.logLine);
        ASSERT_NE(first, std::string::npos) << log;
        // By now the store has been tried by two reads and one save, so a message for each attempt
        // would be found again here.
        EXPECT_EQ(log.find(c.logLine, first + 1), std::string::npos) << "said once\n" << log;
        EXPECT_EQ(log.find("Hunter2"), std::string::npos);
    }

    // With a store that takes it, the same file's password moves.
    platform::CredentialStore::setMemoryMode(Mode::Works);
    std::string scrambled = "Hunter2";
    CApp::ScrambleText(scrambled);
    writeConfig("zq.cfg", "AcctPassword=" + scrambled + "\r\n");
    // The same call now returns true, and the line is blanked once the store holds the password.
    EXPECT_TRUE(applyConfigText("AcctPassword=" + scrambled + "\r\n", ConfigReadContext{}, "zq.cfg"));
    EXPECT_EQ(configFile("zq.cfg"), "AcctPassword=\r\n");
}

TEST_F(ConfigFixture, PasswordNotToBeRememberedIsNotStored)
{
    config().AcctID = "acct";
    config().DontRememberPassword = true;
    // Choosing not to remember is no failure, so the call returns true although nothing is stored.
    // The text is "abc" in scrambled form.
    EXPECT_TRUE(saveConfigDirective("AcctPassword", "nop"));
    EXPECT_FALSE(platform::CredentialStore::lookup({{"key", "AcctPassword"}, {"account", "acct"}}));
}

TEST_F(ConfigFixture, NotRememberingRemovesTheRememberLines)
{
    // With remembering off, saving a password removes its line instead of leaving an empty value,
    // and -1 does the same for NumPassTries. RememberAcctPW stays until it is itself saved as
    // "no".
    writeConfig("zq.cfg", "AcctPassword=\r\nRememberAcctPW=yes\r\nNumPassTries=3\r\nSound=on\r\n");
    config().DontRememberPassword = true;
    saveConfigDirective("AcctPassword", "abc");
    saveConfigDirectiveGlobal("NumPassTries", "-1");
    EXPECT_EQ(configFile("zq.cfg"), "RememberAcctPW=yes\r\nSound=on\r\n");
    saveConfigDirective("RememberAcctPW", "no");
    EXPECT_EQ(configFile("zq.cfg"), "Sound=on\r\n");
}

TEST_F(ConfigFixture, MissingFileKeepsTheDefaults)
{
    // A file that cannot be opened is reported in the log and changes no setting.
    CApp::readConfig("zq.cfg", true);
    EXPECT_TRUE(config().Sound);
    EXPECT_EQ(config().PlayerName, "ZQ Player");
    EXPECT_NE(testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log").find("CApp::readConfig: cannot open file"),
              std::string::npos);
}

TEST_F(ConfigFixture, ReadLineHandlesEveryLineEnd)
{
    std::string path = cfg + "/lines.txt";
    std::string longLine(400, 'x');
    // CR LF and LF CR each count as one line end, as do CR and LF alone, while two LFs in a row
    // give an empty line. The long line is cut at kReadLineMax and its remainder is dropped, since
    // the next read returns "last".
    ASSERT_TRUE(testkit::writeTextFile(path, "one\r\ntwo\n\rthree\rfour\n\n" + longLine + "\nlast"));
    // Binary mode hands the line ends to ReadLine untouched.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < 7; ++i) lines.push_back(CApp::ReadLine(f));
    std::fclose(f);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", std::string(CApp::kReadLineMax, 'x'),
                                               "last"}));
}

// A writer that dies in the middle of writing (here: stopped by a file-size limit) leaves the old file.
TEST_F(ConfigFixture, AWriterKilledMidwayLeavesTheOldFile)
{
    std::string old = "Sound=on\r\nMusic=on\r\n";
    writeConfig("zq.cfg", old);
    // One megabyte goes far beyond the 4096-byte limit set below, so the write is cut off partway.
    std::string big(1 << 20, 'z');
    auto writeWithLimit = [&] {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        saveConfigDirective("JournalSaveFile", big.c_str());
        // Reached only if the write was not stopped. The child then exits normally, and the check
        // for a killing signal fails.
        std::_Exit(0);
    };
    // The lambda runs in a child process, so neither the limit nor the signal touches the test
    // program. The child works on the same config folder, which lets the parent check what was
    // left behind.
    EXPECT_EXIT(writeWithLimit(), testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(configFile("zq.cfg"), old);
}

}  // namespace
