// The speech line: typing, the mode prefixes, the limits, walking keys and recall, the shown line
// with its prompt and caret, and what Enter sends (speech, prompt answers, commands) to a test
// shard over a real connection.
#include "shard_link.h"
#include "text_fixture.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "net/builders.h"
#include "net/net_hooks.h"
#include "platform/keys.h"

namespace gumptest {
namespace {

// Drives the speech line by calling its OnChar and OnKeyDown directly, then checks the text, the
// mode, the drawn gump and, over a shard link, the bytes sent. SetUp installs a walking hook that
// records directions and puts the app in the game, where typing is accepted; a test then calls
// startLine, which creates the line, before it touches the line pointer. Modifiers come from the
// event polled last, so hold has to run before a key that depends on them. SpeechLineSends adds
// the link: start it, type, then read the messages from finish in the order they were sent.
class SpeechLine : public TextTest {
public:
    CInputWindow* line = nullptr;
    std::vector<int> walked;

    void SetUp() override
    {
        TextTest::SetUp();
        appHooks() = AppHooks{};
        appHooks().walkKeyStep = [this](int d) { walked.push_back(d); };
        theApp().inGame = true;
        theApp().ResetSpeechAllowance();
    }
    void TearDown() override
    {
        // The walking hook captures this fixture, so it is dropped before the object goes away; a
        // later step would otherwise write to a dead vector.
        appHooks() = AppHooks{};
        theApp().inGame = false;
        TextTest::TearDown();
    }
    // Called by the tests themselves, not by SetUp, which leaves room to change the configuration
    // first: the Unicode test sets UnicodeSpeech before it.
    void startLine()
    {
        startText();
        windowHooks().addSystemText = [](const char* text) { TextManager::AddSystemText(0, 3, text); };
        CreateInputWindow();
        line = inputWindow();
        ASSERT_NE(line, nullptr);
    }
    void type(const std::string& text)
    {
        // The unsigned char keeps bytes above 127 from reaching OnChar as negative values.
        for (unsigned char c : text) line->OnChar(c);
    }
    void typeUnicode(const std::u16string& text)
    {
        for (char16_t c : text) line->OnChar(c);
    }
    // The key state of the next key: modifiers of the event taken last.
    static void hold(uint16_t modifiers)
    {
        platform::Event e;
        e.kind = platform::EventKind::KeyDown;
        e.modifiers = modifiers;
        platform::postEvent(e);
        platform::Event got;
        // Only the modifiers matter here: polling the event makes them the current key state, and
        // the loop leaves nothing queued for later.
        while (platform::pollEvent(got)) {}
    }
    std::string lineText() const { return unicodeToUtf8(line->line().c_str()); }
    // Without a gump the width is -1, so a comparison fails cleanly and no null pointer is
    // followed.
    int shownWidth() const { return line->gump() ? line->gump()->width : -1; }
};

TEST_F(SpeechLine, ThePrefixesOfTheFirstCharacterChooseTheMode)
{
    startLine();
    struct Case {
        const char* typed;
        int before;
        int mode;
        const char* kept;
    };
    // A prefix counts only when a space follows it as the second character, and both then vanish
    // from the line: ": " leaves an empty line in Emote, while "::" stays as text. The apostrophe
    // case starts from Whisper because starting from Say would not show a change.
    const Case cases[] = {{": ", CInputWindow::Say, CInputWindow::Emote, ""},
                          {"! ", CInputWindow::Say, CInputWindow::Yell, ""},
                          {"; ", CInputWindow::Say, CInputWindow::Whisper, ""},
                          {"' ", CInputWindow::Whisper, CInputWindow::Say, ""},
                          {"a b", CInputWindow::Say, CInputWindow::Say, "a b"},
                          {"::", CInputWindow::Say, CInputWindow::Say, "::"}};
    for (const Case& c : cases) {
        line->SetMode(c.before);
        type(c.typed);
        EXPECT_EQ(line->mode(), c.mode) << c.typed;
        EXPECT_EQ(lineText(), c.kept) << c.typed;
        while (!line->line().empty()) line->OnChar(8);
    }
    // The text is "hi" once the prefix is taken. The first backspace leaves "h" and the mode
    // stays; the second empties the line and resets it.
    type(": hi");
    EXPECT_EQ(line->mode(), CInputWindow::Emote);
    line->OnChar(8);
    EXPECT_EQ(line->mode(), CInputWindow::Emote);
    line->OnChar(8);
    EXPECT_EQ(line->mode(), CInputWindow::Say) << "an emptied line says again";
}

TEST_F(SpeechLine, TheLineTakes128CharactersAndStopsAt600Pixels)
{
    startLine();
    // Spaces are narrow enough for the count limit to be met before the pixel limit; the run of
    // 'a' below meets the pixel limit first.
    type(std::string(129, ' '));
    EXPECT_EQ(line->line().size(), 128u) << "the 129th character does nothing";
    while (!line->line().empty()) line->OnChar(8);
    type(std::string(130, 'a'));
    EXPECT_EQ(line->line().size(), 600u / kGlyphWidth) << "no character joins a line 600 pixels wide";
    while (!line->line().empty()) line->OnChar(8);
    line->OnChar(200);  // no glyph in the font
    line->OnChar(7);    // a control code
    EXPECT_TRUE(line->line().empty());
    theApp().inGame = false;
    type("x");
    EXPECT_TRUE(line->line().empty()) << "no typing outside the world";
}

TEST_F(SpeechLine, NavigationKeysWalkOnlyWhileTheLineIsEmpty)
{
    startLine();
    namespace vk = platform::vk;
    hold(0);
    const uint32_t keys[] = {vk::Prior, vk::Next, vk::End, vk::Home, vk::Left, vk::Up, vk::Right, vk::Down};
    for (uint32_t k : keys) EXPECT_TRUE(line->OnKeyDown(k, 0));
    // Directions run clockwise from Up as 0: Prior 1, Right 2, Next 3, Down 4, End 5, Left 6, Home
    // 7.
    EXPECT_EQ(walked, (std::vector<int>{1, 3, 5, 7, 6, 0, 2, 4}));
    EXPECT_FALSE(line->OnKeyDown('A', 0)) << "other keys are not used";
    type("x");
    walked.clear();
    EXPECT_TRUE(line->OnKeyDown(vk::Up, 0)) << "swallowed";
    EXPECT_TRUE(walked.empty());
    // The line is emptied again so that only the modal box can be what holds back the step.
    line->OnChar(8);
    TestGump* box = add(0, 0, 10, 10, uint16_t{1});
    CGumpManager::setModalGump(box);
    EXPECT_TRUE(line->OnKeyDown(vk::Up, 0));
    EXPECT_TRUE(walked.empty()) << "not while a modal box is open";
    CGumpManager::setModalGump(nullptr);
    hold(platform::ModAlt);
    EXPECT_FALSE(line->OnKeyDown(vk::F1 + 3, 0)) << "Alt+F4 is the system's";
    EXPECT_FALSE(line->OnKeyDown(vk::Tab, 0));
}

TEST_F(SpeechLine, CtrlQBringsBackTheLastLineWithItsMode)
{
    startLine();
    type(": waves");
    line->OnChar('\r');
    EXPECT_TRUE(line->line().empty());
    EXPECT_EQ(line->mode(), CInputWindow::Say);
    hold(platform::ModCtrl);
    // The mode is recalled apart from the text: the line comes back as "waves" without its ": ",
    // and Emote is set again.
    EXPECT_TRUE(line->OnKeyDown('Q', 0));
    EXPECT_EQ(lineText(), "waves");
    EXPECT_EQ(line->mode(), CInputWindow::Emote);
    line->OnChar(0x11);  // the character Ctrl+Q types is swallowed
    line->OnChar('!');
    EXPECT_EQ(lineText(), "waves!");
}

TEST_F(SpeechLine, TheShownLineHasItsPromptAndACaretWhileNoGumpHasTheFocus)
{
    startLine();
    type("ab");
    CInputGump* g = line->gump();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsInputGump());
    EXPECT_FALSE(g->IsClosedByCloseGumps());
    EXPECT_EQ(shownWidth(), 3 * kGlyphWidth) << "\"ab_\"";
    EXPECT_EQ(g->y, 480 - kGlyphHeight);
    EXPECT_EQ(g->x, 0);
    TestGump* field = add(0, 0, 10, 10, uint16_t{1});
    CGumpManager::SetFocusGump(field);  // the focus change redraws the line through its link
    gumpLinks().redrawInputWindow = [this] { line->Redraw(); };
    // The link was installed after the first focus change, so the focus is released and given
    // again to make the redraw run through it.
    CGumpManager::ReleaseFocus();
    CGumpManager::SetFocusGump(field);
    EXPECT_EQ(shownWidth(), 2 * kGlyphWidth) << "no caret while a gump has the keyboard";
    EXPECT_EQ(CGumpManager::focusGump(), field) << "redrawing the line keeps the focus";
    CGumpManager::ReleaseFocus();
    line->SetMode(CInputWindow::Emote);
    line->Redraw();
    // "Emote:" is six glyphs, then one space, then the three of "ab_".
    EXPECT_EQ(shownWidth(), 6 * kGlyphWidth + kSpaceWidth + 3 * kGlyphWidth) << "\"Emote: ab_\"";
    EXPECT_EQ(CGumpManager::head(), g) << "raised to the top";

    config().FrameCounter = true;
    line->SetMode(CInputWindow::Say);
    line->RedrawRaw();
    // "%3d fps %s" of "ab": the rate first.
    EXPECT_GT(shownWidth(), 3 * kGlyphWidth + 3 * kGlyphWidth);
}

TEST_F(SpeechLine, UnicodeSpeechShowsTheLineInTheBarkFont)
{
    config().UnicodeSpeech = true;
    startLine();
    line->OnChar(0x013A);  // its low byte is ':', but it is no prefix
    line->OnChar(' ');
    // The whole unit is compared with the prefixes. Cut to its low byte, this input would read as
    // ": " and switch the line to Emote.
    EXPECT_EQ(line->line(), u"\u013a ");
    EXPECT_EQ(line->mode(), CInputWindow::Say);
    line->OnChar(8);
    line->OnChar(8);
    typeUnicode(u"h\u00e9");
    EXPECT_EQ(line->line(), u"h\u00e9");
    // The picture is 2 pixels larger than the text in height and width, and the width includes the
    // caret.
    EXPECT_EQ(line->gump()->height, kUnicodeLineHeight + 2);
    EXPECT_EQ(line->gump()->width, UnicodeTextWidth(u"h\u00e9_") + 2);
    line->OnChar(0x4E00);  // no glyph
    EXPECT_EQ(line->line().size(), 2u);
}

TEST(NextWord, CopiesTheNextWordLoweredAndSkipsOneSpace)
{
    char word[8];
    const char* rest = NextWord("  Hello World", word, sizeof word);
    EXPECT_STREQ(word, "hello");
    EXPECT_STREQ(rest, "World");
    // Seven letters and the terminator fill the 8 bytes. The rest of the long word is skipped, not
    // returned, and just one of the two spaces after it goes too.
    rest = NextWord("ABCDEFGHIJK  x", word, sizeof word);
    EXPECT_STREQ(word, "abcdefg") << "cut to the buffer";
    EXPECT_STREQ(rest, " x");
    rest = NextWord("", word, sizeof word);
    EXPECT_STREQ(word, "");
    EXPECT_STREQ(rest, "");
}

// ---- what goes to the server

class SpeechLineSends : public SpeechLine {
public:
    ShardLink shard;
    static std::string speech(uint8_t mode, const std::string& text)
    {
        const NetAppHooks& h = netAppHooks();
        shard::Bytes m = {0x03, 0, 0, mode};
        // Only mode 2, the emote, has its own hue and font; a whisper uses those of plain speech.
        uint16_t hue = mode == 2 ? h.emoteHue() : h.speechHue(), font = mode == 2 ? h.emoteFont() : h.speechFont();
        m.insert(m.end(), {static_cast<uint8_t>(hue >> 8), static_cast<uint8_t>(hue), static_cast<uint8_t>(font >> 8),
                           static_cast<uint8_t>(font)});
        m.insert(m.end(), text.begin(), text.end());
        m.push_back(0);
        // Only the low length byte is filled in, so the message must stay below 256 bytes. "hello
        // world" gives 8 + 11 + 1 = 20.
        m[2] = static_cast<uint8_t>(m.size());
        return hexOf(m);
    }
    static void prompt(bool unicode)
    {
        promptState() = PromptState{true, unicode, 0x01020304, 0x0A0B0C0D};
    }
};

TEST_F(SpeechLineSends, SpeechWithCollapsedSpacesAndEmotesBetweenAsterisks)
{
    startLine();
    ASSERT_TRUE(shard.start({0x03, 0x03, 0x03}, install.file("zqkeys.dat")));
    type("hello   world\r");
    type(": waves\r");
    type("; psst\r");
    std::vector<shard::Bytes> got = shard.finish();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(hexOf(got[0]), speech(0, "hello world"));
    EXPECT_EQ(hexOf(got[1]), speech(2, "*waves*"));
    EXPECT_EQ(hexOf(got[2]), speech(8, "psst"));
    // The charge ignores both the collapsing and the added asterisks: "hello   world" counts 13
    // though 11 characters are sent, and "waves" counts 5 without its prefix.
    EXPECT_EQ(theApp().speechAllowance(), 13 + 5 + 4) << "charged with the typed lengths";
}

TEST_F(SpeechLineSends, TheLineAnswersAPendingPrompt)
{
    startLine();
    ASSERT_TRUE(shard.start({0x9A, 0xC2, 0x9A, 0x9A}, install.file("zqkeys.dat")));
    prompt(false);
    type("yes\r");
    EXPECT_FALSE(promptState().active);
    config().UnicodeSpeech = true;
    prompt(true);
    typeUnicode(u"n\u00e9\r");
    EXPECT_FALSE(promptState().active);
    EXPECT_FALSE(promptState().unicode);
    // UnicodeSpeech is still on here, yet the reply goes out as 9A: the prompt's own flag picks
    // the message. An answer ends the prompt, so a new one is set up before each reply.
    prompt(false);
    typeUnicode(u"n\u00e9\r");  // an 8-bit prompt takes the units below 128
    config().UnicodeSpeech = false;
    prompt(false);
    type("typed");
    // The first argument ends up in the four bytes after the ids, 1 for an answer and 0 for a
    // cancel. The half-typed text is dropped, not sent.
    line->SendPromptReply(0, "");  // Escape cancels
    EXPECT_TRUE(line->line().empty());

    std::vector<shard::Bytes> got = shard.finish();
    ASSERT_EQ(got.size(), 4u);
    const std::string ids = "01 02 03 04 0A 0B 0C 0D";
    // Length 0x13 is 19: 3 bytes of header, 8 of ids, 4 for the answer flag, and "yes" with its
    // terminator.
    EXPECT_EQ(hexOf(got[0]), "9A 00 13 " + ids + " 00 00 00 01 79 65 73 00");
    char code[4] = {};
    // The language is read from the same hook the client uses, so the expected bytes do not depend
    // on the machine's setting.
    netAppHooks().userLanguageCode(code);
    char lang[16];
    std::snprintf(lang, sizeof lang, "%02X %02X %02X 00", static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1]),
                  static_cast<uint8_t>(code[2]));
    EXPECT_EQ(hexOf(got[1]), "C2 00 17 " + ids + " 00 00 00 01 " + lang + " 6E 00 E9 00")
        << "little-endian units without a terminator";
    EXPECT_EQ(hexOf(got[2]), "9A 00 11 " + ids + " 00 00 00 01 6E 00");
    EXPECT_EQ(hexOf(got[3]), "9A 00 10 " + ids + " 00 00 00 00 00");
}

TEST_F(SpeechLineSends, TheCommandModeRunsItsTable)
{
    startLine();
    inputLinks().playerLocation = [](int& x, int& y, int& z, std::string& area) {
        x = 1;
        y = 2;
        z = 3;
        area = "Town";
        return true;
    };
    ASSERT_TRUE(shard.start({0x12, 0x9B, 0x9B}, install.file("zqkeys.dat")));
    // Enter puts the line back to Say, so the command mode has to be set before every command.
    auto command = [this](const char* text) {
        line->SetMode(CInputWindow::Command);
        type(text);
        line->OnChar('\r');
    };
    command("ACTION bow deeply");
    command("helpme stuck here");
    command("where");
    command("version");
    command("who");
    command("nonsense");
    SendHelpRequest();
    std::vector<shard::Bytes> got = shard.finish();
    // One message each from "ACTION", "helpme" and the direct SendHelpRequest; "who" and
    // "nonsense" add neither a message nor a journal line.
    ASSERT_EQ(got.size(), 3u);
    // The command word matches in capitals and is not sent; the rest keeps its spaces. Length 0x0F
    // is 3 + 1 + 10 + 1.
    EXPECT_EQ(hexOf(got[0]), "12 00 0F C7 62 6F 77 20 64 65 65 70 6C 79 00");
    ASSERT_EQ(got[1].size(), kHelpRequestLength);
    EXPECT_EQ(got[1][1], 0) << "help type 0";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got[1][2])), "stuck here");
    ASSERT_EQ(got[2].size(), kHelpRequestLength);
    EXPECT_EQ(got[2][2], 0) << "the help request's empty text";
    std::vector<std::string> lines = journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "You are at: 1 2 3 in Town.");
    EXPECT_EQ(lines[1].rfind("ZQ Version ", 0), 0u);
}

}  // namespace
}  // namespace gumptest
