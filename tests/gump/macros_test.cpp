// Keyboard macros: the files read and written (key names from "keynames.txt", the flags found from
// the end of a header, skipped macros, an unknown action in its slot and written back as its line
// was read, bounded lines), the key matching, and macros played step by step against a recording
// connection (say, walk, open, delay, wait for a target, retries, the last spell).
#include "recording_connection.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"
#include "datagen/desktop_writer.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/desktop/macros.h"
#include "platform/keys.h"

#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class Macros : public testing::Test {
protected:
    void SetUp() override
    {
        ZQReport::start();
        keyNames() = ParseKeyNames(datagen::keyNamesText(datagen::pcKeyNames()));
        ReplaceMacros({});
        macroState() = MacroState{};
        macroLinks() = MacroLinks{};
    }
    void TearDown() override
    {
        ReplaceMacros({});
        macroLinks() = MacroLinks{};
        ClearGumpNumbers();
        CGumpManager::shutdown();
        deleteAllConnections();
        theApp().inGame = false;
        theApp().CancelTarget();
        config() = ClientConfig{};
    }
    static std::vector<KeyMacro> parse(const std::string& text) { return ParseMacros(text, keyNames()); }
    static void play(const std::string& text)
    {
        ReplaceMacros(parse(text));
        CApp::StartMacro(0);
    }
    static std::string textOf(const Bytes& m) { return std::string(m.begin(), m.end()); }
};

TEST_F(Macros, HeaderFlagsAreTheLastThreeDigitsOfTheLine)
{
    struct Case {
        const char* header;
        int scan;  // -1: skipped
        int ctrl, alt, shift;
    } cases[] = {
        {"F10 1 0 0", 68, 1, 0, 0},  // a key name ending in a digit stays whole
        {"F1 0 1 1", 59, 0, 1, 1},
        {"Num 7 1 1 0", 71, 1, 1, 0},
        {"F1\t0\t0\t1", 59, 0, 0, 1},
        {"F1 1 0", -1, 0, 0, 0},     // fewer than three flags: the scan stops at the line start
        {"1 0 0", -1, 0, 0, 0},      // no key name
        {"f1 0 0 0", -1, 0, 0, 0},   // names match case-sensitively
        {"NoSuchKey 0 0 0", -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<KeyMacro> m = parse(std::string(c.header) + "\nSay hi\n########\n");
        if (c.scan < 0) {
            EXPECT_TRUE(m.empty()) << c.header;
            continue;
        }
        ASSERT_EQ(m.size(), 1u) << c.header;
        EXPECT_EQ(m[0].scanCode, c.scan << 16) << c.header;
        EXPECT_EQ(m[0].virtualKey, static_cast<int>(platform::virtualKeyOfScanCode(static_cast<uint32_t>(c.scan))));
        EXPECT_EQ(m[0].ctrl, c.ctrl) << c.header;
        EXPECT_EQ(m[0].alt, c.alt) << c.header;
        EXPECT_EQ(m[0].shift, c.shift) << c.header;
    }
}

TEST_F(Macros, UnknownKeySkipsToItsHashLineAndTheNextMacroReads)
{
    std::vector<KeyMacro> m = parse("Bogus 0 0 0\nSay lost\nWalk N\n########\nF2 0 0 0\r\nSay found\r\n#\r\n");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].scanCode >> 16, 60);
    ASSERT_EQ(m[0].actionCount, 1);
    EXPECT_EQ(m[0].actions[0].text, "found");
}

TEST_F(Macros, ActionArgumentsAndLimits)
{
    std::string text = "F3 0 0 0\n";
    text += "Say   many   spaced    words\n";
    text += "Walk SW\n";
    text += "Open Backpack\n";
    text += "Minimize Mail\n";
    text += "Arm/Disarm lefthand\n";
    text += "Arm/Disarm\n";
    text += "Delay 5\n";
    text += "Yell " + std::string(400, 'y') + "\n";  // cut at the line, then at 127 characters
    text += "Walk Nowhere\n";
    text += "Bow\n";
    text += "Salute\n";  // the eleventh action is ignored
    text += "########\n";
    std::vector<KeyMacro> m = parse(text);
    ASSERT_EQ(m.size(), 1u);
    const KeyMacro& k = m[0];
    ASSERT_EQ(k.actionCount, 10);
    EXPECT_EQ(k.actions[0].text, "many spaced words");
    EXPECT_EQ(k.actions[1].argument, 6);
    EXPECT_EQ(k.actions[2].argument, macro::Backpack);
    EXPECT_EQ(k.actions[3].argument, macro::Mail);
    EXPECT_EQ(k.actions[4].argument, 1);
    EXPECT_EQ(k.actions[5].argument, 2);
    EXPECT_EQ(k.actions[6].text, "5");
    EXPECT_EQ(k.actions[7].text, std::string(127, 'y'));
    EXPECT_EQ(k.actions[8].kind, macro::Walk);
    EXPECT_EQ(k.actions[8].argument, 0);
    EXPECT_EQ(k.actions[9].kind, macro::Bow);
}

// A line that names no action takes its slot: the actions after it keep their places (and the
// tenth line is still the last one read), and playing it is a step that does nothing.
TEST_F(Macros, AnUnknownActionTakesItsSlotAndItsStepDoesNothing)
{
    std::string text = "F4 0 0 0\nSay one\nJump high\nSay two\n";
    for (int i = 0; i < 7; ++i) text += "Bow\n";
    text += "Salute\n########\n";  // the eleventh line
    std::vector<KeyMacro> m = parse(text);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].actionCount, 10);
    EXPECT_EQ(m[0].actions[1].kind, 0);
    EXPECT_EQ(m[0].actions[2].kind, macro::Say);
    EXPECT_EQ(m[0].actions[2].text, "two");
    EXPECT_EQ(m[0].actions[9].kind, macro::Bow) << "the Salute after ten lines is left out";

    testkit::RecordingConnection conn;
    ASSERT_TRUE(conn.open());
    theApp().inGame = true;
    play("F4 0 0 0\nSay one\nJump high\nSay two\n########\n");
    std::vector<std::string> said;
    for (int i = 0; i < 3; ++i) {
        CApp::StepMacro();
        std::vector<Bytes> sent = conn.take();
        said.push_back(sent.empty() ? "" : textOf(sent[0]).find("one") != std::string::npos ? "one" : "two");
    }
    EXPECT_EQ(said, (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(macroState().running, -1);
}

// A hand-written macros.txt: each unknown key and each unknown action is told by its name, however
// many there are (the player's own file, whose size bounds them), so that the player can mend each.
TEST_F(Macros, EachUnknownKeyAndActionIsToldByItsName)
{
    const std::vector<std::string> keys = {"Bogus", "Hyperdrive", "Warpkey", "Notakey", "Sidewise", "Zigzag"};
    const std::vector<std::string> actions = {"Jump high", "Dance", "Fly", "Swim", "Juggle", "Whistle"};
    std::string text;
    for (const std::string& k : keys) text += k + " 0 0 0\nSay lost\n########\n";
    text += "F4 0 0 0\n";
    for (const std::string& a : actions) text += a + "\n";
    text += "########\n";
    std::vector<KeyMacro> m = ParseMacros(text, keyNames(), "macros.txt");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].actionCount, 6);
    ZQReport::log().writeCounts();
    const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
    for (const std::string& k : keys)
        EXPECT_EQ(testkit::countOccurrences(log, "'macros.txt': unknown key '" + k + "'; the macro is skipped."), 1u) << k;
    for (const std::string& a : actions)
        EXPECT_EQ(testkit::countOccurrences(log, "'macros.txt': unknown action '" + a + "'; its step does nothing."), 1u)
            << a;
    EXPECT_EQ(log.find("more like this."), std::string::npos);
}

// zq-inspect shows such a line in its place, as the step it is, with the line the client keeps.
TEST_F(Macros, InspectShowsAnUnknownActionInItsPlace)
{
    testkit::TempDir dir("zqmacros");
    ASSERT_TRUE(testkit::writeTextFile(dir.file("keynames.txt"), datagen::keyNamesText(datagen::pcKeyNames())));
    ASSERT_TRUE(testkit::writeTextFile(dir.file("macros.txt"), "F4 0 0 0\nSay one\nJump high\nSay two\n########\n"));
    testkit::ProcessResult r = testkit::runProcess({ZQ_INSPECT_BINARY, "macros", dir.file("macros.txt")});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("3 actions\n  Say \"one\"\n  (an unknown action: its step does nothing) \"Jump high\"\n  Say \"two\"\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Macros, WrittenWithTheKeyNamesTheyAreReadWith)
{
    std::string text = datagen::macrosText(datagen::sampleMacros());
    std::vector<KeyMacro> m = parse(text);
    ASSERT_EQ(m.size(), 4u);
    std::string written = WriteMacros(m, keyNames());
    EXPECT_EQ(written, text) << "the sample's key names are the table's, so the file comes back whole";
    EXPECT_NE(written.find("War/Peace \n"), std::string::npos) << "an action without argument: its name and a space";

    // A table whose names differ from the system's: the table's name is written.
    KeyNameTable odd = keyNames();
    odd.names[59] = "Funktion1";
    std::vector<KeyMacro> back = ParseMacros(WriteMacros(m, odd), odd);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].scanCode, m[0].scanCode);
}

TEST_F(Macros, SavedAndLoadedThroughTheFiles)
{
    ASSERT_TRUE(writeClientFile("keynames.txt", datagen::keyNamesText(datagen::pcKeyNames()), false));
    ASSERT_TRUE(writeClientFile("macros.txt", datagen::macrosText(datagen::sampleMacros()), false));
    CApp::LoadMacros();
    ASSERT_EQ(macroState().macros.size(), 4u);
    macroState().macros.pop_back();
    CApp::SaveMacros();
    CApp::LoadMacros();
    EXPECT_EQ(macroState().macros.size(), 3u);

    // With the names of a character, the character's own copy wins once it exists.
    config().AcctID = "acct";
    config().ShardName = "Shard";
    config().PlayerName = "Hero";
    ASSERT_TRUE(writeClientFile(perCharacterPath("macros.txt"), "F5 0 0 0\nSay mine\n########\n", true));
    CApp::LoadMacros();
    ASSERT_EQ(macroState().macros.size(), 1u);
    EXPECT_EQ(macroState().macros[0].actions[0].text, "mine");

    // A character name that is no folder name is refused: the shared file is used.
    config().PlayerName = "../../evil";
    CApp::LoadMacros();
    EXPECT_EQ(macroState().macros.size(), 3u);
}

// A line a player wrote by hand that names no action (a typo, an action of another version) is
// kept: every save of the desktop writes the macros back, and the line comes back as it was read,
// in its place, its spaces and all.
TEST_F(Macros, AnUnknownActionsLineIsWrittenBackAsItWasRead)
{
    const std::string text = "F4 0 0 0\nSay one\nJump  high\n  Cast Fireball \nSay two\n########\n"
                             "F5 1 0 0\nBow \nSalte\n########\n";
    ASSERT_TRUE(writeClientFile("keynames.txt", datagen::keyNamesText(datagen::pcKeyNames()), false));
    ASSERT_TRUE(writeClientFile("macros.txt", text, false));
    CApp::LoadMacros();
    ASSERT_EQ(macroState().macros.size(), 2u);
    ASSERT_EQ(macroState().macros[0].actionCount, 4);
    EXPECT_EQ(macroState().macros[0].actions[1].kind, 0);
    EXPECT_EQ(macroState().macros[0].actions[2].kind, 0);
    CApp::SaveMacros();
    std::string written;
    ASSERT_TRUE(readClientFile("macros.txt", written));
    EXPECT_EQ(written, text);
    CApp::LoadMacros();
    CApp::SaveMacros();
    ASSERT_TRUE(readClientFile("macros.txt", written));
    EXPECT_EQ(written, text) << "saved again, still the same";
}

TEST_F(Macros, KeyMatchingStartsTheFirstMatchAndAnIndexPastTheListIsIgnored)
{
    ReplaceMacros(parse("F1 1 0 0\nBow\n########\nF1 0 0 0\nSalute\n########\n"));
    EXPECT_FALSE(StartMatchingMacro(platform::vk::F1, true, false, true));
    EXPECT_TRUE(StartMatchingMacro(platform::vk::F1, false, false, false));
    EXPECT_EQ(macroState().running, 1);
    macroState().running = -1;
    CApp::StartMacro(7);
    EXPECT_EQ(macroState().running, -1);
}

TEST_F(Macros, PlayedStepByStepAgainstARecordingConnection)
{
    testkit::RecordingConnection conn;
    ASSERT_TRUE(conn.open());
    theApp().inGame = true;
    std::vector<int> steps;
    macroLinks().walkStep = [&](int d) { steps.push_back(d); };
    int journalOpened = 0;
    RegisterGumpNumber(gumpnumber::Journal, [&](const GumpOpenRequest&) -> CGump* {
        ++journalOpened;
        return new CGump(0, 0, nullptr, nullptr, 0, 10, 10);
    });
    CGumpManager::startup();

    play("F1 0 0 0\nSay hello there\nWalk E\nDelay 2\nOpen Journal\nOpen Spellbook\n########\n");
    CApp::StepMacro();  // Say
    std::vector<Bytes> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x03);
    EXPECT_NE(textOf(sent[0]).find("hello there"), std::string::npos);
    CApp::StepMacro();  // Walk
    EXPECT_EQ(steps, std::vector<int>{3});
    CApp::StepMacro();  // Delay 2: this step and three more
    for (int i = 0; i < 3; ++i) {
        CApp::StepMacro();
        EXPECT_EQ(journalOpened, 0) << "still delaying at " << i;
    }
    CApp::StepMacro();  // Open Journal
    EXPECT_EQ(journalOpened, 1);
    CApp::StepMacro();  // Open Spellbook: text command 0x43 with an empty text
    sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x12);
    EXPECT_EQ(sent[0][3], 0x43);
    EXPECT_EQ(macroState().running, -1) << "the last action played ends the macro";
}

TEST_F(Macros, LastTargetRetriesUntilATargetCursorAndStopsAfterTheEleventhFailure)
{
    testkit::RecordingConnection conn;
    ASSERT_TRUE(conn.open());
    theApp().inGame = true;
    macroState().lastTargetKind = 2;
    macroState().lastTargetX = 1000;
    macroState().lastTargetY = 1001;
    macroState().lastTargetZ = 5;

    play("F1 0 0 0\nLastTarget\n########\n");
    for (int i = 0; i < 10; ++i) {
        CApp::StepMacro();
        ASSERT_EQ(macroState().running, 0) << "failure " << i + 1 << " retries";
    }
    CApp::StepMacro();
    EXPECT_EQ(macroState().running, -1) << "the eleventh failure stops the macro";
    EXPECT_TRUE(conn.take().empty());

    // A fresh macro starts with no failures counted; with a target cursor up it answers at once.
    play("F1 0 0 0\nWaitForTarg\nLastTarget\n########\n");
    CApp::StepMacro();  // starts waiting
    CApp::StepMacro();
    CApp::StepMacro();
    theApp().BeginTarget();
    CApp::StepMacro();  // the wait sees the cursor
    CApp::StepMacro();  // LastTarget
    std::vector<Bytes> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x6C);
    EXPECT_FALSE(theApp().targeting());
    EXPECT_EQ(macroState().running, -1);
}

// No spell is the last one until one is cast (-1 at the start): LastSpell then casts nothing, where
// a last spell of 0 would cast the first spell; once one was cast it casts that one again.
TEST_F(Macros, LastSpellCastsNothingBeforeTheFirstCast)
{
    testkit::RecordingConnection conn;
    ASSERT_TRUE(conn.open());
    theApp().inGame = true;
    EXPECT_EQ(MacroState{}.lastSpell, -1);
    play("F1 0 0 0\nLastSpell\n########\n");
    CApp::StepMacro();
    EXPECT_TRUE(conn.take().empty()) << "no spell was cast yet";
    EXPECT_EQ(macroState().running, -1);

    macroState().lastSpell = 4;
    play("F1 0 0 0\nLastSpell\n########\n");
    CApp::StepMacro();
    std::vector<Bytes> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x12);
    EXPECT_EQ(sent[0][3], 'V');
    EXPECT_NE(textOf(sent[0]).find('5'), std::string::npos) << "the fifth spell, cast again";
}

TEST_F(Macros, StartingWhileDelayedEndsTheDelayOnly)
{
    theApp().inGame = true;
    play("F1 0 0 0\nDelay 50\nBow\n########\n");
    CApp::StepMacro();
    EXPECT_TRUE(macroState().delaying);
    CApp::StartMacro(0);
    EXPECT_FALSE(macroState().delaying);
    EXPECT_EQ(macroState().running, 0);
    EXPECT_EQ(macroState().step, 1) << "nothing restarted";
}

TEST_F(Macros, ArmDisarmWaitsTwentyTwoFrames)
{
    std::vector<std::string> texts;
    appHooks().addSystemText = [&](const char* t) { texts.push_back(t); };
    theApp().setArmCoolDown(0);
    CApp::ArmDisarm(3);
    EXPECT_EQ(texts.back(), "You must select the right or left arm in the macro options.");
    CApp::ArmDisarm(1);
    EXPECT_EQ(texts.back(), "You must wait to perform another action.");
    EXPECT_EQ(theApp().armCoolDown(), 22);
    appHooks() = AppHooks{};
}

}  // namespace
