// Language sections and the language manager on generated language files.
#include "app/winmain.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "language/language.h"
#include "platform/system.h"

#include "datagen/demo_chat.h"
#include "datagen/iff_writer.h"
#include "datagen/language_files.h"
#include "support/demo_install.h"
#include "support/process.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Turns a null lookup result into "<null>", so a text that was not found fails its comparison with
// a readable value instead of crashing the test.
std::string text(const UnicodeString* s) { return s ? unicodeToUtf8(GetFirstMember(*s)) : std::string("<null>"); }

// Gives each test an empty install folder of its own and a headless platform. The language manager
// is not started here: what startup finds depends on the files, the locale and the configuration,
// so a test first puts those in place and then calls LanguageManager::startup() itself.
struct LanguageFixture : testing::Test {
    testkit::TempDir data{"zqlang"};
    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        ClientOptions o;
        o.dataDir = data.path();
        setClientOptions(o);
        // The folder is named before startup, so that the file manager works on the temporary
        // folder and not on a real install.
        FileManager::useInstallFolder(data.path());
        FileManager::startup();
        std::filesystem::create_directories(data.path() + "/language");
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
    }
    void TearDown() override
    {
        // The parts end in the reverse order of their start. The manager's shutdown also runs
        // after a test that never started it, such as the locale test, so it has to accept that.
        LanguageManager::shutdown();
        FileManager::shutdown();
        platform::shutdown();
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(testkit::writeBinaryFile(data.path() + "/language/" + name, bytes));
    }
    void putSection(const std::string& file, const std::string& code, std::vector<std::u16string> texts,
                    int charSize = 1)
    {
        datagen::SectionFile s;
        s.code = code;
        s.name = file;
        s.charSize = charSize;
        s.texts = std::move(texts);
        put(file + "." + code, datagen::sectionIff(s));
    }
    // Reads the whole report log afresh on each call, so a test can compare the log before and
    // after a step. It also holds the lines that earlier steps of the same test wrote.
    std::string log() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }
};

// Starts the manager three times in one test, changing one source of the user language each time.
// The shutdown between the starts matters because the language is chosen during startup.
TEST_F(LanguageFixture, UserLanguageComesFromConfigThenSystemThenDefault)
{
    put("langcode.iff", datagen::langCodeIff(datagen::standardLanguageCodes()));
    ::setenv("LANG", "de_DE.UTF-8", 1);
    LanguageManager::startup();
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "deu");
    EXPECT_STREQ(LanguageManager::getLanguageName(), "German");
    EXPECT_EQ(LanguageManager::getLanguageId(), 103);
    EXPECT_EQ(LanguageManager::getLanguageId("kor"), 106);
    // A code that is not in the list gives 101, the id of "enu", rather than an error value.
    EXPECT_EQ(LanguageManager::getLanguageId("xyz"), 101);
    LanguageManager::shutdown();

    ::setenv("LANG", "it_IT.UTF-8", 1);  // "ita" is not in the list
    LanguageManager::startup();
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
    EXPECT_NE(log().find("not supported by the Translation Server"), std::string::npos);
    LanguageManager::shutdown();

    std::filesystem::create_directories(testkit::configDir());
    // LANG still names Italian here, so "jpn" can come from the configuration alone. The value is
    // also normalised: "JPNx" is cut to three characters and put in lower case.
    ASSERT_TRUE(testkit::writeTextFile(testkit::configDir() + "/zq.cfg", "UserLanguageCodeString=JPNx\r\n"));
    LanguageManager::startup();
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "jpn");
}

// Runs without starting the manager, so the mapping needs no code list from disk. A region with a
// code of its own gets it (de_CH gives "des"), another region gets the language's general code
// (en_ZA gives "enu"), and the parts after "." or "@" do not count. An unknown language or an
// empty locale gives an empty string.
TEST_F(LanguageFixture, LocalesMapToTheListsCodes)
{
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {{"en_US.UTF-8", "enu"}, {"en_GB", "eng"}, {"en_ZA.UTF-8", "enu"}, {"de_CH.UTF-8", "des"},
                 {"de", "deu"},          {"ja_JP.eucJP", "jpn"}, {"zh_TW.UTF-8", "cht"}, {"zh_CN", "chs"},
                 {"pt_BR@x", "ptb"},     {"xx_YY", ""},     {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(LanguageManager::codeForLocale(c.locale), c.code) << c.locale;
}

// With no langcode.iff in the folder, startup still completes: the user language and the file
// extension are both "enu", and the log tells that the list could not be read.
TEST_F(LanguageFixture, MissingCodeListLeavesTheDefault)
{
    LanguageManager::startup();
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
    EXPECT_STREQ(LanguageManager::getDefaultFileExtension(), "enu");
    EXPECT_NE(log().find("file 'langcode.iff'. no bytes read."), std::string::npos);
}

TEST_F(LanguageFixture, SectionsFallBackToTheUserAndDefaultLanguage)
{
    put("langcode.iff", datagen::langCodeIff(datagen::standardLanguageCodes()));
    ::setenv("LANG", "fr_FR", 1);
    // The user language becomes "fra" here, before any section is loaded. It is the second choice
    // in the searches below, after the code asked for and before "enu".
    LanguageManager::startup();
    putSection("menu", "enu", {u"Start", u"Quit"});
    putSection("menu", "fra", {u"D\u00e9marrer", u"Quitter"});
    LanguageSection* fr = LanguageManager::loadSection("menu", "deu", "menu");  // no German file: the user's
    ASSERT_NE(fr, nullptr);
    // Both menu.enu and menu.fra exist, so this shows the order of the fallbacks: the user's
    // language is taken before the default one.
    EXPECT_STREQ(fr->code(), "fra");
    EXPECT_EQ(text(fr->getStr(0)), "D\u00e9marrer");
    // The same pointer comes back although the first call asked for "deu": the section is kept
    // under the language that was really loaded, and the file is not read into a second object.
    EXPECT_EQ(LanguageManager::loadSection("menu", "fra", "menu"), fr);  // loaded once

    // A forced reload replaces the section.
    putSection("menu", "fra", {u"Jouer", u"Fin"});
    // The fourth argument forces the load. Without it the section already in memory would be
    // returned and the new file would go unread. From here the test reads through the new pointer,
    // not through the replaced one.
    LanguageSection* again = LanguageManager::loadSection("menu", "fra", "menu", true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text(again->getStr(0)), "Jouer");

    putSection("help", "enu", {u"Help"});
    LanguageSection* help = LanguageManager::loadSection("help", "fra", "help");
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help->code(), "enu");
    EXPECT_EQ(LanguageManager::loadSection("absent", "fra", "absent"), nullptr);
}

// A section that no file holds is searched for and logged once; later asks return at once, without
// a line, until a forced load looks again.
TEST_F(LanguageFixture, ASectionNoFileHoldsIsSearchedForOnce)
{
    put("langcode.iff", datagen::langCodeIff(datagen::standardLanguageCodes()));
    LanguageManager::startup();
    // Startup has written to the log already, so its size is noted to tell the line about the miss
    // from those before it.
    const size_t before = log().size();
    EXPECT_EQ(LanguageManager::loadSection("absent", "enu", "absent", false, true), nullptr);
    const std::string once = log();
    ASSERT_GT(once.size(), before) << "the miss is logged";
    // The first name is spelled with a capital here, and the remembered miss still matches: names
    // are compared without regard to case.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(LanguageManager::loadSection("Absent", "enu", "absent", false, true), nullptr);
    EXPECT_EQ(log(), once) << "no search and no line for a section known to be missing";
    putSection("absent", "enu", {u"Here now"});
    LanguageSection* found = LanguageManager::loadSection("absent", "enu", "absent", true);
    ASSERT_NE(found, nullptr) << "a forced load looks again";
    EXPECT_EQ(text(found->getStr(0)), "Here now");
}

// zq-inspect text starts the data folders as the client does, so it finds the demo's own sections.
TEST(InspectText, FindsTheTextsOfTheDemoInstall)
{
    // The demo's chat texts are plain ASCII: each unit is one byte of the printed line.
    auto chatText = [](size_t i) {
        // texts.at() throws on a number past the end, so a demo with fewer texts fails the test
        // instead of reading beyond the list.
        const std::vector<std::u16string> texts = datagen::demoChatTexts();
        std::string s;
        for (char16_t ch : texts.at(i)) s += static_cast<char>(ch);
        return s + "\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"chat", "1"}, chatText(1)},
        {{"--lang", "enu", "chat", "2"}, chatText(2)},
        {{"chat", "999"}, "no text\n"},
    };
    // The case's arguments follow the data folder, so "--lang enu" is also accepted after
    // "--data". A number without a text is an ordinary answer for the tool: it prints "no text"
    // and still exits with 0.
    for (const Case& c : cases) {
        std::vector<std::string> argv = {ZQ_INSPECT_BINARY, "text", "--data", testkit::demoInstallDir()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        testkit::ProcessResult r = testkit::runProcess(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
}

// The generator and the client each have a list of startup sections. Comparing them first makes a
// section added to one list alone fail here, before the loop asks for each section by name.
TEST_F(LanguageFixture, PreloadedSectionsAreThereAfterStartup)
{
    ASSERT_TRUE(datagen::writeLanguageFiles(data.path(), {"enu"}));
    LanguageManager::startup();
    EXPECT_EQ(LanguageManager::preloadedSectionNames(), datagen::startupSectionNames());
    for (const std::string& name : LanguageManager::preloadedSectionNames()) {
        LanguageSection* s = LanguageManager::loadSection(name.c_str(), "enu", name.c_str(), false, false, true);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GT(s->getCount(), 0);
    }
    EXPECT_EQ(log().find("cannot load from file"), std::string::npos);
}

// The client starts the manager without the preload and loads the sections after its first frame:
// a section asked for before then is loaded when asked, and the later preload loads the rest.
TEST_F(LanguageFixture, AStartThatPreloadsLaterLoadsWhatIsAskedForAndTheRestAfterwards)
{
    ASSERT_TRUE(datagen::writeLanguageFiles(data.path(), {"enu"}));
    // This has to come before startup. With debug lines off, the check that no preload line was
    // written would pass without proving anything, and the later check for that line would fail.
    ZQReport::setDebugging(true);  // the preload is told at the debug level
    LanguageManager::startup(LanguageManager::Preload::Later);
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
    EXPECT_EQ(log().find("LanguageManager::preLoad."), std::string::npos) << "nothing preloaded yet";
    LanguageSection* asked = LanguageManager::loadSection("gt_1010", "enu", "gt_1010");
    ASSERT_NE(asked, nullptr);
    EXPECT_GT(asked->getCount(), 0);

    LanguageManager::loadStartupSections();
    EXPECT_NE(log().find("LanguageManager::preLoad."), std::string::npos);
    for (const std::string& name : LanguageManager::preloadedSectionNames()) {
        LanguageSection* s = LanguageManager::loadSection(name.c_str(), "enu", name.c_str(), false, false, true);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GT(s->getCount(), 0);
    }
    // The preload passes over a section that is loaded already, so a pointer handed out before the
    // preload stays the current one.
    EXPECT_EQ(LanguageManager::loadSection("gt_1010", "enu", "gt_1010"), asked) << "the section asked for is kept";
    EXPECT_EQ(log().find("cannot load from file"), std::string::npos);
}

TEST_F(LanguageFixture, ExtraChunksAndLookups)
{
    LanguageManager::startup();
    datagen::SectionFile s;
    s.name = "intro";
    // The Japanese text does not fit one byte per character, so this file is written with two.
    s.charSize = 2;
    s.texts = {u"\u65e5\u672c", u"second", u"third"};
    s.colours = {{{255, 0, 0}}, {{0, 128, 0}}, {{1, 2, 3}}};
    s.fonts = {1, 2, 3};
    s.positions = {{10, 20}, {30, 40}, {50, 60}};
    s.frames = {{0, 100}, {50, 150}, {200, 300}};
    put("intro.enu", datagen::sectionIff(s));
    LanguageSection* sec = LanguageManager::loadSection("intro", "enu", "intro");
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->getCount(), 3);
    EXPECT_EQ(text(sec->getStr(0)), "\u65e5\u672c");
    uint32_t colour = 0;
    ASSERT_TRUE(sec->getColor(1, colour));
    // The three colour bytes are packed into one number with green in bits 8 to 15: 128 is 0x80,
    // which gives 0x008000.
    EXPECT_EQ(colour, 0x008000u);
    int font = 0;
    ASSERT_TRUE(sec->getFont(2, font));
    EXPECT_EQ(font, 3);
    EXPECT_EQ(sec->getX(1), 30);
    EXPECT_EQ(sec->getY(2), 60);
    // Index 3 is one past the last entry. A position gives 0 there, while a colour reports the
    // failure through its return value.
    EXPECT_EQ(sec->getX(3), 0);
    EXPECT_FALSE(sec->getColor(3, colour));
    int number = 0;
    EXPECT_EQ(text(sec->getStrForFrame(75, number)), "\u65e5\u672c");  // overlapping: the lowest number
    EXPECT_EQ(number, 0);
    // Frame 175 lies in the gap between the ranges 50-150 and 200-300, so there is no text and the
    // number is set to -1, not left at the 0 of the call before.
    EXPECT_EQ(sec->getStrForFrame(175, number), nullptr);
    EXPECT_EQ(number, -1);

    EXPECT_EQ(sec->getStr(3), nullptr);
    std::string l = log();
    EXPECT_NE(l.find("given string number (3) out of range (0-2)"), std::string::npos);
    EXPECT_NE(l.find("LanguageSection::getStr:string number (3) is NULL !"), std::string::npos);
}

TEST_F(LanguageFixture, SearchKeysNameTheirText)
{
    LanguageManager::startup();
    datagen::SectionFile s;
    s.name = "keys";
    s.texts = {u"zero", u"one", u"two"};
    // Each record is a text index followed by the keys that name it: keys 100 and 0 lead to text
    // 2, key 7 to text 0, and key 55 to text 9, which the section does not have.
    s.keys = {{2, {100, 0}}, {0, {7}}, {9, {55}}};
    put("keys.enu", datagen::sectionIff(s));
    LanguageSection* sec = LanguageManager::loadSection("keys", "enu", "keys");
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(text(sec->getStr(0)), "two");  // key 0 names text 2, not text 0
    EXPECT_EQ(text(sec->getStr(100)), "two");
    EXPECT_EQ(text(sec->getStr(7)), "zero");
    EXPECT_EQ(sec->getStr(55, true), nullptr);  // its record names a text that does not exist
    // Text 1 exists but no key 1 does. In a section with keys the number is looked up as a key,
    // and it does not fall back to being an index.
    EXPECT_EQ(sec->getStr(1, true), nullptr);
}

TEST_F(LanguageFixture, OddTextChunkAndUnknownChunksArePassedOver)
{
    LanguageManager::startup();
    // The file is written by hand because it needs chunks that the section generator is not asked
    // for. INFO ends with the text count, 2, which must agree with the two strings in TEXT.
    datagen::IffWriter w;
    w.beginForm("DATA");
    w.beginForm("LANG");
    w.beginChunk("INFO");
    w.appendString("enu");
    w.appendInt32(1);
    w.appendInt32(0);
    w.appendString("odd");
    w.appendInt32(0);
    w.appendInt32(2);
    w.endChunk();
    w.beginChunk("TEXT");
    w.appendString("ab");
    w.appendString("c");  // 5 bytes: an odd chunk with its pad byte
    w.endChunk();
    // An unknown chunk, itself of odd length, and a nested form follow TEXT. If the reader did not
    // step over the pad byte after the 5 bytes, it would read this chunk's header one byte too
    // early.
    w.chunk("XTRA", {1, 2, 3});
    w.beginForm("SUBF");
    w.chunk("INNR", {});
    w.endForm();
    w.endForm();
    w.endForm();
    put("odd.enu", w.bytes());
    LanguageSection* sec = LanguageManager::loadSection("odd", "enu", "odd");
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(text(sec->getStr(1)), "c");
    EXPECT_NE(log().find("Ignoring Unexpected FORM or CHUNK."), std::string::npos);
}

TEST_F(LanguageFixture, DamagedFilesLoadNothingAndNeverCrash)
{
    LanguageManager::startup();
    datagen::SectionFile s;
    s.name = "dmg";
    s.texts = {u"alpha", u"beta"};
    s.fonts = {1, 2};
    std::vector<uint8_t> good = datagen::sectionIff(s);
    // Cuts the file at every length from 0 to one byte short of the whole. The load is forced each
    // time, because a remembered miss would otherwise answer for all later cuts without opening
    // the file.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        put("dmg.enu", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_EQ(LanguageManager::loadSection("dmg", "enu", "dmg", true), nullptr) << cut;
    }
    // Text counts that do not match the texts.
    for (int count : {1, 3, 0, -4, 1 << 30}) {
        datagen::SectionFile bad = s;
        datagen::IffWriter w;
        std::vector<uint8_t> bytes = datagen::sectionIff(bad);
        // The count is INFO's last field: FORM(12) FORM(12) INFO header(8) + "enu\0" 4 + 3 ints + "dmg\0" + int.
        size_t countAt = 12 + 12 + 8 + 4 + 4 + 4 + 4 + 4;
        // The count is stored low byte first: 3 becomes 03 00 00 00 and -4 becomes FC FF FF FF.
        // The field keeps its width, so the chunk sizes around it stay right and the count is the
        // only damage.
        bytes[countAt] = static_cast<uint8_t>(count);
        bytes[countAt + 1] = static_cast<uint8_t>(count >> 8);
        bytes[countAt + 2] = static_cast<uint8_t>(count >> 16);
        bytes[countAt + 3] = static_cast<uint8_t>(count >> 24);
        put("dmg.enu", bytes);
        EXPECT_EQ(LanguageManager::loadSection("dmg", "enu", "dmg", true), nullptr) << count;
    }
    std::string l = log();
    EXPECT_NE(l.find("TOO MUCH DATA! Check string count."), std::string::npos);
    EXPECT_NE(l.find("stringCount <= 0."), std::string::npos);

    // A damaged code list leaves the languages read before the damage.
    std::vector<uint8_t> codes = datagen::langCodeIff(datagen::standardLanguageCodes());
    codes.resize(codes.size() - 7);
    put("langcode.iff", codes);
    // The code list is read at startup, so the manager has to be restarted to meet the damaged
    // file.
    LanguageManager::shutdown();
    LanguageManager::startup();
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
}

}  // namespace
