// Speech, numbered texts and prompts through the receive path: every speech type's route to an
// overhead text, a label, a system line and the journal (with its speaker tag), the bounded texts,
// the numbered texts' sections and their error texts, the prompts and the exact bytes of their
// answers over a real connection, and the shard's greeting after world entry.
#include "message_fixture.h"

#include "../gump/shard_link.h"

#include "app/winmain.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "datagen/font_writer.h"
#include "datagen/language_files.h"
#include "gfx/unicode_font.h"
#include "gump/text/bark_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_window.h"
#include "gump/text/text_manager.h"
#include "language/language.h"
#include "platform/system.h"
#include "messages/speech_messages.h"
#include "net/net_hooks.h"
#include "shard/speech_messages.h"
#include "shard/world_fill.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using namespace msgtest;

// Serial of the mobile that SetUp puts one tile from the player. Cases that need a speaker the
// client doesn't know use 0x999 instead.
constexpr uint32_t kGuard = 0x00000055;

// Eight-bit texts end in the createBark hook and are kept in barks, while UTF-16 texts make real
// gumps and journal entries, which the two static helpers look up. A test of one encoding
// therefore checks a different place than a test of the other.
class Speech : public MessageTest {
public:
    // One call of the createBark hook. The tag's mode and name are copied here because the prefix
    // is back to kNone by the time receive returns.
    struct Bark {
        CObj* owner;
        std::string text;
        int prefixMode;
        std::string prefixName;
        CGump* parent;
        int speechType;
    };
    std::vector<Bark> barks;
    // The font slots are given a pointer into this vector, so it must not be resized or replaced
    // between SetUp and TearDown, which unloads the fonts.
    std::vector<uint8_t> unicodeFont = blockFont();

    // Every printable character and the accented letters the tests use as a 5 x 10 block.
    static std::vector<uint8_t> blockFont()
    {
        std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
        datagen::UnicodeGlyphBits g;
        g.width = 5;
        g.height = 10;
        // One entry per pixel: 5 x 10 gives 50, so a change of the glyph size needs a change here
        // too.
        g.ink.assign(50, true);
        // Runs from '!' to '~'. The space (32) gets no glyph.
        for (char16_t c = 33; c < 127; ++c) glyphs[c] = g;
        for (char16_t c : std::u16string(u"\u00BF\u00E9\u00FC\u00DF")) glyphs[c] = g;
        return datagen::encodeUnicodeFont(glyphs);
    }

    void SetUp() override
    {
        MessageTest::SetUp();
        // Every font slot shares the same bytes, so no result depends on the font a message asks
        // for.
        for (int f = 0; f < kUnicodeFonts; ++f)
            UnicodeUseFontData(f, UnicodeFontData{unicodeFont.data(), unicodeFont.size()});
        // The prompt state, the application's lists and the configuration are global and outlive a
        // test, so each test starts from known values here and TearDown puts them back.
        promptState() = PromptState{};
        TextManager::startup();
        // Texts must arrive unchanged to be compared; the one test about masking turns the filter
        // on itself.
        config().ObscenityFilter = false;
        theApp().ignored.clear();
        // The objects' 8-bit texts: what the bark would be made of, with the journal tag set for it.
        worldHooks().createBark = [this](CObj& owner, const char* text, uint16_t, int, CGump* parent,
                                         int type) -> void* {
            // The tag has to be read during the call, as it is only set around the making of the
            // bark.
            const BarkPrefix& p = TextManager::prefix();
            barks.push_back(Bark{&owner, text, p.mode, p.name, parent, type});
            return nullptr;
        };
        placePlayer();
        receive(shard::mobileIncoming(state(kGuard, 400, kX + 1, kY), {}));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use this
        // mobile without checking it again.
        ASSERT_NE(mobile(kGuard), nullptr);
    }
    // Gumps go first, while the text manager and the fonts they were made with still exist. The
    // loop ends only because deleting a gump takes it off the manager's list.
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        theApp().ignored.clear();
        config().ObscenityFilter = true;
        TextManager::shutdown();
        UnicodeFontsUnload();
        promptState() = PromptState{};
        MessageTest::TearDown();
    }
    // An 8-bit entry is widened so that both kinds compare alike, and an empty journal gives a
    // readable marker instead of a null access.
    static std::u16string newestJournal()
    {
        JournalEntry* e = TextManager::newest();
        if (!e) return u"(none)";
        return e->kind == JournalEntry::Wide ? e->wide : utf8ToUnicode(e->text);
    }
    static CUnicodeBarkGump* newestUnicodeBark()
    {
        // Stops at the first bark from the head, so it is the newest only as long as new gumps are
        // put in front. If that bark is not a UTF-16 one the result is null; older ones are not
        // searched.
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsBarkGump()) return dynamic_cast<CUnicodeBarkGump*>(g);
        return nullptr;
    }
};

TEST_F(Speech, EightBitTypesTakeTheirRoutes)
{
    CMobile* guard = mobile(kGuard);
    // Each message carries the name "Guard", whoever its serial belongs to. That shows the name is
    // not always used: type 1 from kNobody prints "[System]: ", and type 0 from the unknown 0x999
    // prints the bare text. Types 5 and 11 leave neither a line nor a bark, and type 10 makes a
    // bark whose speech type is 1.
    struct Case {
        uint32_t serial;
        uint8_t type;
        const char* text;
        const char* system;  // the system line, or null
        int prefixMode;      // the bark's journal tag, 0 for no bark
        int speechType;
    } cases[] = {
        {shard::kNobody, 1, "restart soon", "52 3 [System]: restart soon", 0, 0},
        {kGuard, 1, "hear ye", "52 3 Guard: hear ye", 0, 0},
        {kGuard, 0, "hail", nullptr, BarkPrefix::kSpeaker, 0},
        {kGuard, 2, "*waves*", nullptr, BarkPrefix::kSpeaker, 0},
        {kGuard, 9, "HALT", nullptr, BarkPrefix::kSpeaker, 0},
        {kGuard, 5, "secret", nullptr, 0, 0},
        {kGuard, 11, "beyond", nullptr, 0, 0},
        {kGuard, 6, "a guard", nullptr, BarkPrefix::kYouSee, 0},
        {shard::kNobody, 6, "a label of nobody", "52 3 a label of nobody", 0, 0},
        {kGuard, 10, "kept", nullptr, BarkPrefix::kSpeaker, 1},
        {0x999, 0, "who said that", "52 3 who said that", 0, 0},
    };
    for (const Case& c : cases) {
        systemTexts.clear();
        barks.clear();
        receive(shard::speech(c.serial, 0, c.type, 52, 3, "Guard", c.text));
        // A system line is recorded as the two numbers from the message, 52 and 3, followed by the
        // text. The whole vector is compared, so a second line would fail too.
        if (c.system) EXPECT_EQ(systemTexts, std::vector<std::string>{c.system}) << c.text;
        else EXPECT_TRUE(systemTexts.empty()) << c.text;
        if (c.prefixMode) {
            ASSERT_EQ(barks.size(), 1u) << c.text;
            EXPECT_EQ(barks[0].owner, guard);
            EXPECT_EQ(barks[0].text, c.text);
            EXPECT_EQ(barks[0].prefixMode, c.prefixMode) << c.text;
            // For a "you see" label only the mode is checked, not the name left in the prefix.
            if (c.prefixMode == BarkPrefix::kSpeaker) {
                EXPECT_EQ(barks[0].prefixName, "Guard");
            }
            EXPECT_EQ(barks[0].speechType, c.speechType) << c.text;
        } else {
            EXPECT_TRUE(barks.empty()) << c.text;
        }
        // A tag that stayed set would be put before the next text, whoever it came from.
        EXPECT_EQ(TextManager::prefix().mode, BarkPrefix::kNone) << "no tag is left behind";
    }
}

TEST_F(Speech, ReplacingTextDeletesTheSpeakersSpeechFirst)
{
    CMobile* guard = mobile(kGuard);
    receive({shard::speech(kGuard, 0, 0, 52, 3, "Guard", "one"), shard::speech(kGuard, 0, 0, 52, 3, "Guard", "two")});
    EXPECT_EQ(guard->TextCount(), 2);
    receive(shard::speech(kGuard, 0, 7, 52, 3, "Guard", "only this"));
    // One, not three and not zero: both earlier texts are gone and the new one was added after the
    // deletion. Deleting afterwards would have removed it as well.
    EXPECT_EQ(guard->TextCount(), 1);
    EXPECT_EQ(barks.back().text, "only this");
}

TEST_F(Speech, IgnoredSpeakersAndTheDeathFadeShowNothing)
{
    CApp::Ignored who;
    std::snprintf(who.name, sizeof who.name, "Guard");
    who.serial = kGuard;
    theApp().ignored.push_back(who);
    receive(shard::speech(kGuard, 0, 0, 52, 3, "Guard", "psst"));
    receive(shard::unicodeSpeech(kGuard, 0, 0, 52, 3, "enu", "Guard", u"psst"));
    EXPECT_TRUE(barks.empty());
    // An ignored text is kept out of the journal as well as off the screen.
    EXPECT_EQ(TextManager::count(), 0);
    // With the list empty again, only the death fade can be what silences the next two messages.
    theApp().ignored.clear();
    GraphicManager::setDeathFadeStep(3);
    // Without the fade this would print a system line, and the next message would make a bark and
    // a journal entry.
    receive(shard::speech(shard::kNobody, 0, 1, 52, 3, "", "fading"));
    receive(shard::unicodeSpeech(kGuard, 0, 0, 52, 3, "enu", "Guard", u"fading"));
    EXPECT_TRUE(systemTexts.empty());
    EXPECT_EQ(TextManager::count(), 0);
}

TEST_F(Speech, NamesAndTextsStayInsideTheirMessage)
{
    // A name of 30 letters without a zero keeps 29 of them; a text without its zero ends at the
    // message's end.
    shard::Bytes m = shard::speech(kGuard, 0, 0, 52, 3, std::string(30, 'N'), "unended");
    // Takes away the text's closing zero.
    m.pop_back();
    // The length field must follow the new size. Only its low byte is written, which is enough
    // while the message stays below 256 bytes.
    m[2] = static_cast<uint8_t>(m.size());
    receive(m);
    ASSERT_EQ(barks.size(), 1u);
    EXPECT_EQ(barks[0].text, "unended");
    EXPECT_EQ(barks[0].prefixName, std::string(29, 'N'));

    shard::Bytes u = shard::unicodeSpeech(kGuard, 0, 0, 52, 3, "enu", "Guard", u"sans fin", false);
    u.push_back(0x41);  // an odd last byte is no unit
    u[2] = static_cast<uint8_t>(u.size());
    receive(u);
    EXPECT_EQ(newestJournal(), u"Guard: sans fin");

    // A body that ends inside the name is dropped.
    shard::Bytes cut = shard::speech(kGuard, 0, 0, 52, 3, "Guard", "x");
    // Twenty bytes cannot hold the 30-byte name field, let alone a text after it.
    cut.resize(20);
    cut[2] = 20;
    // The bark of the first message is still in the list and would hide the result.
    barks.clear();
    receive(cut);
    EXPECT_TRUE(barks.empty());
}

TEST_F(Speech, UnicodeTypesTakeTheirRoutes)
{
    CMobile* guard = mobile(kGuard);
    receive(shard::unicodeSpeech(kGuard, 0, 0, 52, 3, "deu", "Guard", u"Gr\u00FC\u00DF dich"));
    EXPECT_EQ(newestJournal(), u"Guard: Gr\u00FC\u00DF dich");
    CUnicodeBarkGump* bark = newestUnicodeBark();
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(bark->owner, guard);
    // The language code of the message travels with the text to its gump.
    EXPECT_STREQ(bark->language, "deu");

    // Compared with the count before, because the journal already holds the first text. Types 1
    // and 10 differ from the 8-bit route here, where both are shown.
    int before = TextManager::count();
    receive(shard::unicodeSpeech(shard::kNobody, 0, 1, 52, 3, "enu", "", u"broadcast"));
    receive(shard::unicodeSpeech(kGuard, 0, 5, 52, 3, "enu", "Guard", u"hidden"));
    receive(shard::unicodeSpeech(kGuard, 0, 10, 52, 3, "enu", "Guard", u"ten"));
    EXPECT_EQ(TextManager::count(), before) << "types 1, 5 and above 9 show nothing in UTF-16";

    receive(shard::unicodeSpeech(kGuard, 0, 6, 52, 3, "enu", "Guard", u"a guard"));
    EXPECT_EQ(newestJournal(), u"You see: a guard");
    receive(shard::unicodeSpeech(0x999, 0, 0, 52, 3, "enu", "Ghost", u"boo"));
    EXPECT_EQ(newestJournal(), u"boo") << "an unknown speaker's text is a system text";
    bark = newestUnicodeBark();
    ASSERT_NE(bark, nullptr);
    // A system text still gets a bark gump, but one without an owner, and the sent name "Ghost" is
    // dropped.
    EXPECT_EQ(bark->owner, nullptr);
    receive(shard::unicodeSpeech(shard::kNobody, 0, 6, 52, 3, "enu", "", u"nobody's label"));
    EXPECT_EQ(newestJournal(), u"nobody's label");
    EXPECT_EQ(newestUnicodeBark()->owner, nullptr);
}

TEST_F(Speech, ObscenitiesAreMaskedInBothEncodings)
{
    // The list is in UTF-16 but has to match 8-bit texts too.
    theApp().obscenities = {u"darn"};
    config().ObscenityFilter = true;
    receive(shard::speech(kGuard, 0, 0, 52, 3, "Guard", "oh darn it"));
    ASSERT_EQ(barks.size(), 1u);
    // Only the word's absence is checked, so the test does not fix which characters replace it.
    EXPECT_EQ(barks[0].text.find("darn"), std::string::npos) << barks[0].text;
    receive(shard::unicodeSpeech(kGuard, 0, 0, 52, 3, "enu", "Guard", u"\u00E9 darn \u00E9"));
    EXPECT_EQ(newestJournal().find(u"darn"), std::u16string::npos);
    EXPECT_NE(newestJournal().find(u"\u00E9"), std::u16string::npos) << "other units stay";
    // The application object is shared, and the fixture's TearDown does not clear this list.
    theApp().obscenities.clear();
}

// ---- numbered texts

class NumberedTexts : public Speech {
public:
    testkit::TempDir data{"zqcliloc"};
    // The language files must be written before LanguageManager starts, and the file manager must
    // know the folder before that. LANG alone is to choose the language, so the LC_ variables that
    // outrank it are removed.
    void SetUp() override
    {
        Speech::SetUp();
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        ClientOptions o;
        o.dataDir = data.path();
        setClientOptions(o);
        FileManager::useInstallFolder(data.path());
        FileManager::startup();
        std::filesystem::create_directories(data.path() + "/language");
        ::setenv("LANG", "de_DE.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        // German is the user's language, English (the list's last) the default.
        std::vector<datagen::LanguageCodeEntry> codes = {{"deu", 103, "German", "Germany"},
                                                         {"enu", 101, "English", "United States"}};
        put("langcode.iff", datagen::langCodeIff(codes));
        putSection("cliloc-1", "deu", {u"Hallo", u"Welt"});
        // The line numbers matter: 2 exists in English only, 3 is one unit too long with 1024, and
        // 4 is the longest allowed with 1023.
        putSection("cliloc-1", "enu", {u"Hello", u"World", u"only in English", std::u16string(1024, u'x'),
                                       std::u16string(1023, u'y')});
        std::vector<std::u16string> lines(6, u"");
        lines[5] = u"line five of cliloc02";
        putSection("cliloc02", "deu", lines);
        LanguageManager::startup();
        ASSERT_STREQ(LanguageManager::getUserLanguageCodeString(), "deu");
    }
    void TearDown() override
    {
        // Shut down in the reverse order of SetUp, with the base fixture last.
        LanguageManager::shutdown();
        FileManager::shutdown();
        platform::shutdown();
        Speech::TearDown();
    }
    // A failed ASSERT here leaves only this helper; the calling SetUp goes on and the test is
    // still marked as failed.
    void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(testkit::writeBinaryFile(data.path() + "/language/" + name, bytes));
    }
    // The file is named after section and language, as in "cliloc-1.deu", and both are stored
    // inside it as well.
    void putSection(const std::string& file, const std::string& code, std::vector<std::u16string> texts)
    {
        datagen::SectionFile s;
        s.code = code;
        s.name = file;
        s.texts = std::move(texts);
        put(file + "." + code, datagen::sectionIff(s));
    }
};

TEST_F(NumberedTexts, NumbersNameTheirSectionAndLine)
{
    // From 500000 on, the offset is the line in cliloc-1. In 1002005, 02 is the section and 005
    // the line. 499999 lies one below the first line, 500009 is past the last line in both
    // languages, and 500003 is found through the English fallback before its length is refused.
    struct Case {
        uint32_t number;
        std::u16string text;
    } cases[] = {
        {500000, u"Hallo"},
        {500001, u"Welt"},
        {500002, u"only in English"},  // the default language's line where the user's has none
        {1002005, u"line five of cliloc02"},
        {499999, u"Error (TID): Line number less than zero : 499999"},
        {500009, u"Error (TID): Null string : 500009"},
        {1007001, u"Error (TID): Null string : 1007001"},  // no such section
        {500003, u"Error (TID): String too Long : 500003"},
        {500004, std::u16string(1023, u'y')},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberedText(c.number), c.text) << c.number;

    receive(shard::numberedText(kGuard, 0, 0, 52, 3, 500000, "Guard"));
    EXPECT_EQ(newestJournal(), u"Guard: Hallo");
    EXPECT_STREQ(newestUnicodeBark()->language, "deu") << "the user's language";
    // Error texts take the same way as any other text: a label of nobody goes into the journal
    // without a tag.
    receive(shard::numberedText(shard::kNobody, 0, 6, 52, 3, 499999, ""));
    EXPECT_EQ(newestJournal(), u"Error (TID): Line number less than zero : 499999");
}

// ---- prompts

TEST_F(Speech, PromptsAreKeptAndAnsweredInTheirEncoding)
{
    testkit::TempDir dir("zqprompt");
    gumptest::ShardLink link;
    // The link plays these steps in order, so the second prompt is held back until the 0x9A answer
    // to the first has arrived.
    ASSERT_TRUE(link.start({gumptest::ShardLink::send(shard::prompt(0x01020304, 0x0A0B0C0D, 7, "Name?")),
                            gumptest::ShardLink::expect(0x9A),
                            gumptest::ShardLink::send(shard::unicodePrompt(0x05060708, 0x11121314, 7, u"Nom ?")),
                            gumptest::ShardLink::expect(0xC2)},
                           dir.file("zqkeys.dat")));
    ASSERT_TRUE(gumptest::ShardLink::pollUntil([] { return promptState().serial == 0x01020304; }));
    EXPECT_TRUE(promptState().active);
    EXPECT_FALSE(promptState().unicode);
    EXPECT_EQ(promptState().id, 0x0A0B0C0Du);
    CInputWindow line;
    line.SendPromptReply(1, "Ann\xE9");  // the 8-bit answer keeps its bytes
    // Answering ends the prompt at once, which is what lets the next wait on active mean the
    // second prompt.
    EXPECT_FALSE(promptState().active);
    ASSERT_TRUE(gumptest::ShardLink::pollUntil([] { return promptState().active; }));
    EXPECT_TRUE(promptState().unicode);
    EXPECT_EQ(promptState().serial, 0x05060708u);
    line.SendUnicodePromptReply(1, u"Ann\u00E9");
    EXPECT_FALSE(promptState().active);
    // The encoding flag is reset too, so it cannot carry over to a later 8-bit prompt.
    EXPECT_FALSE(promptState().unicode);

    std::vector<shard::Bytes> got = link.finish();
    ASSERT_EQ(got.size(), 2u);
    // After the id 9A comes the length 00 14, 20 bytes in all, then the prompt's serial and id
    // echoed back, the 1 passed to SendPromptReply, and the text with its closing zero. E9 stays a
    // single byte, not a UTF-8 pair.
    EXPECT_EQ(gumptest::hexOf(got[0]), "9A 00 14 01 02 03 04 0A 0B 0C 0D 00 00 00 01 41 6E 6E E9 00");
    shard::PromptAnswer answer;
    ASSERT_TRUE(shard::readPromptAnswer(got[1], answer));
    EXPECT_TRUE(answer.unicode);
    EXPECT_EQ(answer.serial, 0x05060708u);
    EXPECT_EQ(answer.promptId, 0x11121314u);
    EXPECT_EQ(answer.type, 1u);
    EXPECT_EQ(answer.text, u"Ann\u00E9");
    // Three letters and a closing zero. The code is asked for rather than written out, as it
    // depends on the user's language.
    char code[4] = {};
    netAppHooks().userLanguageCode(code);
    EXPECT_EQ(answer.language, code);
    deleteAllConnections();
}

// ---- the shard's greeting after world entry

TEST_F(Speech, TheShardGreetsThePlayerInBothEncodings)
{
    // The greeting's speaker has to be known first: an unknown speaker's text would enter the
    // journal without the name that is expected below.
    receive(shard::mobileIncoming(state(shard::demofill::kGuard, 400, kX + 2, kY), {}));
    std::vector<shard::Bytes> greeting = shard::demoWorldGreeting();
    receive(greeting, true);
    // Exactly one system line: the broadcast goes there, and the speech only to the journal.
    ASSERT_EQ(systemTexts.size(), 1u);
    EXPECT_EQ(systemTexts[0], std::string("53 3 [System]: ") + shard::kGreetingBroadcast);
    EXPECT_EQ(newestJournal(), utf8ToUnicode(std::string(shard::kGreetingSpeaker) + ": ") + shard::kGreetingSpeech);
}

}  // namespace
