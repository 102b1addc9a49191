// The credits roll: "credits.dat" read into lines with their colours and fonts, the songs, and the
// defaults that outlive a roll; the roll on the headless window and a manual clock, its frames
// compared by pixels, its pace, the songs it plays one after another through the music manager,
// the messages that end it, and `zq-inspect credits` on the demo install.
#include "../gfx/gfx_fixture.h"

#include "audio/music.h"
#include "audio/songs.h"
#include "frontend/credits.h"
#include "gfx/unicode_font.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include "datagen/credits_writer.h"
#include "datagen/font_writer.h"
#include "datagen/midi_writer.h"
#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "zq_test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using datagen::CreditsWriter;

constexpr uint16_t kRed = 0x7C00;
constexpr uint16_t kGreen = 0x03E0;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kGrey = CCredits::kDefaultColour;
constexpr uint16_t kRollBackground = datagen::rgb555(2, 2, 10);
constexpr uint16_t kFrontScreen = datagen::rgb555(3, 9, 3);
// The glyph width of every letter in fonts 0, 1 and 2: the advance is one more.
constexpr int kGlyphWidth[3] = {4, 7, 10};
constexpr int kGlyphTop = 4;  // glyph rows below the line's top
constexpr int kGlyphRows = 10;

// A UTF-16 font in which every letter is a solid block of the given width.
std::vector<uint8_t> blockFont(int width)
{
    std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
    for (char16_t c = u'A'; c <= u'z'; ++c) {
        datagen::UnicodeGlyphBits g;
        g.yOffset = kGlyphTop;
        g.width = static_cast<int8_t>(width);
        g.height = kGlyphRows;
        g.ink.assign(static_cast<size_t>(width * kGlyphRows), true);
        glyphs[c] = g;
    }
    return datagen::encodeUnicodeFont(glyphs);
}

// The width of a line of n letters in a font.
int lineWidth(int font, int letters) { return letters * (kGlyphWidth[font] + 1); }
// The width of any text in a font: letters and spaces (units without a glyph count 0).
int textWidth(int font, const std::string& text)
{
    int width = 0;
    for (char c : text)
        width += (c >= 'A' && c <= 'z') ? kGlyphWidth[font] + 1 : c == ' ' ? UnicodeGetSpaceWidth() : 0;
    return width;
}

struct Expected {
    std::string text;
    uint16_t colour;
    int font;
};

// Reading "credits.dat" from text, measured in the block fonts.
class CreditsFile : public testing::Test {
protected:
    std::vector<uint8_t> fonts[3] = {blockFont(kGlyphWidth[0]), blockFont(kGlyphWidth[1]), blockFont(kGlyphWidth[2])};

    void SetUp() override
    {
        for (int f = 0; f < 3; ++f)
            UnicodeUseFontData(f, UnicodeFontData{fonts[f].data(), fonts[f].size()});
        CCredits::ResetDefaults();
    }
    void TearDown() override { UnicodeFontsUnload(); }

    static bool load(CCredits& credits, const std::string& text)
    {
        std::string copy = text;
        std::FILE* f = copy.empty() ? nullptr : fmemopen(copy.data(), copy.size(), "r");
        bool loaded = credits.Load(f);
        if (f) std::fclose(f);
        return loaded;
    }
};

TEST_F(CreditsFile, DirectivesSetTheNextLineTheDefaultsAndTheSongs)
{
    std::vector<int> manySongs;
    std::string manyText = "!";
    for (int i = 0; i < 40; ++i) manyText += " song " + std::to_string(i);
    for (int i = 0; i < 32; ++i) manySongs.push_back(i);

    const struct Case {
        const char* name;
        std::string text;
        std::vector<Expected> lines;
        std::vector<int> songs;
    } cases[] = {
        {"colour and font hold for the next line only", "! color #FF0000 font 1\nAb\nCd\n",
         {{"Ab", kRed, 1}, {"Cd", kGrey, 0}}, {}},
        {"a bang without a separator is a line of text", "!color #FF0000\nA\n",
         {{"!color #FF0000", kGrey, 0}, {"A", kGrey, 0}}, {}},
        {"empty lines are lines, whatever ends them", "A\n\nB\r\n\r\nC\rD\n\rE",
         {{"A", kGrey, 0}, {"", kGrey, 0}, {"B", kGrey, 0}, {"", kGrey, 0}, {"C", kGrey, 0}, {"D", kGrey, 0},
          {"E", kGrey, 0}}, {}},
        {"fonts are clamped to 0-2", "! font 7\nA\n! font -3\nB\n! defaultfont 99\nC\nD\n",
         {{"A", kGrey, 2}, {"B", kGrey, 0}, {"C", kGrey, 2}, {"D", kGrey, 2}}, {}},
        {"defaultcolor colours every later line", "A\n! defaultcolor #00FF00\nB\n! color #0000FF\nC\nD\n",
         {{"A", kGrey, 0}, {"B", kGreen, 0}, {"C", kBlue, 0}, {"D", kGreen, 0}}, {}},
        {"other tokens are passed over", "! foo color #0000FF bar font 2 baz\nA\n", {{"A", kBlue, 2}}, {}},
        {"a keyword without a value ends the line", "! song 2 color\nA\n", {{"A", kGrey, 0}}, {2}},
        {"a keyword takes the next token as its value", "! color song 3\nA\n", {{"A", 0, 0}}, {}},
        {"decimal colours; blanks before the bang; '=' after it", " \t! color 16744448 song 4\nA\n!=song 5\n",
         {{"A", 0x7E00, 0}}, {4, 5}},
        {"songs in file order", "! song 3 song 5\n! song 3\nA\n", {{"A", kGrey, 0}}, {3, 5, 3}},
        {"songs beyond 32 are left out", manyText + "\nA\n", {{"A", kGrey, 0}}, manySongs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCredits::ResetDefaults();
        CCredits credits;
        ASSERT_TRUE(load(credits, c.text));
        ASSERT_EQ(credits.lines().size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const CreditLine& line = credits.lines()[i];
            EXPECT_EQ(unicodeToUtf8(line.text.text()), c.lines[i].text) << "line " << i;
            EXPECT_EQ(line.colour, c.lines[i].colour) << "line " << i;
            EXPECT_EQ(line.font, c.lines[i].font) << "line " << i;
            EXPECT_EQ(line.width, textWidth(line.font, c.lines[i].text)) << "line " << i;
            EXPECT_EQ(line.height, kUnicodeLineHeight) << "line " << i;
        }
        IntRing ring = credits.songs();
        ASSERT_EQ(ring.count(), static_cast<int>(c.songs.size()));
        for (size_t i = 0; i < c.songs.size(); ++i) EXPECT_EQ(i == 0 ? ring.Current() : ring.Next(), c.songs[i]);
        EXPECT_EQ(credits.offset(), CCredits::kStartOffset);
        EXPECT_EQ(credits.firstLine(), 0);
    }
}

TEST_F(CreditsFile, AFileWithoutCreditLinesIsNoRoll)
{
    CCredits credits;
    EXPECT_FALSE(load(credits, "! song 1 color #FF0000\n!\n"));
    EXPECT_TRUE(credits.lines().empty());
    EXPECT_FALSE(load(credits, ""));
    EXPECT_FALSE(credits.Load(nullptr));
}

TEST_F(CreditsFile, TheDefaultsHoldForLaterRolls)
{
    {
        CCredits first;
        ASSERT_TRUE(load(first, "! defaultcolor #00FF00 defaultfont 1\nA\n"));
    }
    EXPECT_EQ(CCredits::DefaultColour(), kGreen);
    EXPECT_EQ(CCredits::DefaultFont(), 1);
    CCredits later;
    ASSERT_TRUE(load(later, "B\n! color #FF0000\nC\nD\n"));
    ASSERT_EQ(later.lines().size(), 3u);
    EXPECT_EQ(later.lines()[0].colour, kGreen);
    EXPECT_EQ(later.lines()[0].font, 1);
    EXPECT_EQ(later.lines()[1].colour, kRed);
    EXPECT_EQ(later.lines()[2].colour, kGreen) << "after a line the colour is the default again";
    EXPECT_EQ(CreditLine().colour, kGreen);
}

// The roll itself: an install with the two backgrounds, the block fonts and short songs; the headless
// window; the client's music manager; a manual clock.
class CreditsRoll : public gfxtest::GfxDataTest {
protected:
    platform::ManualClock clock{100000};
    std::vector<platform::Frame> kept;  // frames the test asked to keep
    int frames = 0;

    void SetUp() override
    {
        ::setenv("ZQ_SOUNDFONT", "", 1);  // the sequencer keeps time without a soundfont
        platform::setClock(&clock);
        config() = ClientConfig{};
        CCredits::ResetDefaults();
        addGump(CCredits::kBackgroundArt, datagen::Picture(640, 480, kRollBackground));
        addGump(CCredits::kFrontScreenArt, datagen::Picture(640, 480, kFrontScreen));
        const char* names[3] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
        for (int f = 0; f < 3; ++f) extraFiles[names[f]] = blockFont(kGlyphWidth[f]);
        std::filesystem::create_directories(install.path() + "/music");
        for (int n : {0, 3, 4, 5, 8}) song(n, 400);
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
    }
    void TearDown() override
    {
        if (MusicManager* m = musicManager()) m->Shutdown();
        UnicodeFontsUnload();
        platform::shutdown();
        platform::setClock(nullptr);
        GfxDataTest::TearDown();
    }

    void song(int n, int ms)
    {
        testkit::writeBinaryFile(install.path() + "/music/" + kSongFiles[n], datagen::shortSongBytes(ms, 50 + n));
    }
    void credits(const CreditsWriter& w) { extraFiles["credits.dat"] = bytesOf(w.text()); }
    static std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

    // The data files, the window and its back buffer, and the music manager.
    void open()
    {
        start();
        ASSERT_TRUE(CreateMainWindow());
        platform::Event e;
        while (platform::pollEvent(e)) MainWindowProc(e);
        ASSERT_NE(screenSurfaces().backBuffer, nullptr);
        createMusicManager();
        ASSERT_NE(musicManager(), nullptr);
        ASSERT_NE(musicManager()->player(), nullptr);
    }

    // Runs a roll; onFrame sees it after each presented frame (frames counts them).
    bool run(const std::function<void(CCredits&)>& onFrame = {})
    {
        CCredits roll;
        frames = 0;
        roll.SetFrameCallback([&] {
            ++frames;
            if (onFrame) onFrame(roll);
        });
        return roll.Run();
    }
    void keepFrame()
    {
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        ASSERT_TRUE(f.has_value());
        kept.push_back(*f);
    }
    static void post(platform::EventKind kind, uint32_t wParam = 0)
    {
        platform::Event e;
        e.kind = kind;
        e.wParam = wParam;
        platform::postEvent(e);
    }
    // Takes every waiting event; the exit code of a quit among them, or -1.
    static int takeQuit()
    {
        int code = -1;
        platform::Event e;
        while (platform::pollEvent(e))
            if (e.kind == platform::EventKind::Quit) code = static_cast<int>(e.wParam);
        return code;
    }

    // A line of `letters` block glyphs of the font drawn with its top at y: every glyph's columns in
    // the colour and the one-pixel gaps, the columns beside the line and the row above it in the
    // background.
    static void expectLine(const platform::Frame& f, int y, int font, int letters, uint16_t colour)
    {
        int width = lineWidth(font, letters), x = (640 - width) / 2;
        int row = y + kGlyphTop + kGlyphRows / 2;
        ASSERT_GE(row, 0);
        for (int k = 0; k < letters; ++k) {
            int left = x + k * (kGlyphWidth[font] + 1);
            for (int i = 0; i < kGlyphWidth[font]; ++i)
                ASSERT_EQ(f.pixel(left + i, row), colour) << "glyph " << k << " column " << i << " at row " << row;
            ASSERT_EQ(f.pixel(left + kGlyphWidth[font], row), kRollBackground) << "the gap after glyph " << k;
        }
        EXPECT_EQ(f.pixel(x - 1, row), kRollBackground);
        if (y + kGlyphTop - 1 >= 0) {
            EXPECT_EQ(f.pixel(x, y + kGlyphTop - 1), kRollBackground);
        }
    }
};

TEST_F(CreditsRoll, LinesRollUpCentredInTheirColoursAndFontsOverTheBackground)
{
    credits(CreditsWriter()
                .directive({{"color", CreditsWriter::colour(255, 0, 0)}, {"font", "1"}})
                .line("XX")
                .line("XXX")
                .directive({{"defaultcolor", CreditsWriter::colour(0, 255, 0)}, {"font", "2"}})
                .line("X")
                .line("XXXX"));
    open();
    std::vector<int> offsets;
    EXPECT_TRUE(run([&](CCredits& roll) {
        offsets.push_back(roll.offset());
        if (roll.firstLine() == 0 && (roll.offset() == 100 || roll.offset() == 485)) keepFrame();
    }));
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(kept[0].width, 640);
    ASSERT_EQ(kept[0].height, 480);
    ASSERT_EQ(kept[0].format, platform::PixelFormat::Rgb555);

    // Offset 100: the lines stand 18 pixels apart from y = 480 - 100.
    const platform::Frame& f = kept[0];
    expectLine(f, 380, 1, 2, kRed);
    expectLine(f, 398, 0, 3, kGrey);
    expectLine(f, 416, 2, 1, kGreen);
    expectLine(f, 434, 0, 4, kGreen);
    EXPECT_EQ(f.pixel(5, 5), kRollBackground);
    EXPECT_EQ(f.pixel(320, 470), kRollBackground) << "nothing below the last line";

    // Offset 485: the first line is cut at the top edge (its glyphs' top row is row -1).
    const platform::Frame& g = kept[1];
    for (int i = 0; i < kGlyphWidth[1]; ++i) EXPECT_EQ(g.pixel(312 + i, 0), kRed);
    expectLine(g, 13, 0, 3, kGrey);

    // One pixel a frame from 30 below the screen; each line leaves the top before the next is first.
    ASSERT_GE(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], CCredits::kStartOffset + 1);
    EXPECT_EQ(offsets[1], CCredits::kStartOffset + 2);
    EXPECT_EQ(offsets.size(), static_cast<size_t>(30 + 480 + 4 * 18)) << "the roll ends when the last line has left";
}

TEST_F(CreditsRoll, TheTextColourIsConvertedForAFiveSixFiveScreen)
{
    config().use565 = true;
    credits(CreditsWriter().directive({{"color", CreditsWriter::colour(0, 255, 0)}}).line("XX").line("X"));
    open();
    EXPECT_TRUE(run([&](CCredits& roll) {
        if (roll.offset() == 200) keepFrame();
    }));
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0].format, platform::PixelFormat::Rgb565);
    int row = 280 + kGlyphTop + 2;
    EXPECT_EQ(kept[0].pixel((640 - lineWidth(0, 2)) / 2, row), Pixel555To565(kGreen)) << "green in 5-6-5";
    EXPECT_EQ(kept[0].pixel((640 - lineWidth(0, 1)) / 2, row + 18), Pixel555To565(kGrey));
    EXPECT_EQ(kept[0].pixel(2, 2), Pixel555To565(kRollBackground));
}

TEST_F(CreditsRoll, ItKeepsThirtyThreeMillisecondsAFrameAndCatchesUpASlowFrame)
{
    credits(CreditsWriter().line("XX").line("X"));
    open();
    uint32_t start = clock.ticks();
    uint64_t presented = platform::presentedFrameCount();
    std::vector<int> offsets;
    std::vector<uint32_t> ticks;
    EXPECT_TRUE(run([&](CCredits& roll) {
        offsets.push_back(roll.offset());
        ticks.push_back(clock.ticks() - start);
        if (frames == 10) clock.advance(100);  // a frame that took 100 ms
    }));
    // The first frame does not wait; each later one waits out its 33 ms.
    EXPECT_EQ(ticks[0], 0u);
    EXPECT_EQ(ticks[1], 33u);
    EXPECT_EQ(ticks[9], 9u * 33);
    // The frame after the slow one owes two periods and a millisecond: no wait, three pixels at once.
    EXPECT_EQ(offsets[9], -20);
    EXPECT_EQ(ticks[10], 9u * 33 + 100);
    EXPECT_EQ(offsets[10], -17);
    EXPECT_EQ(ticks[11], 9u * 33 + 100 + 32);
    EXPECT_EQ(offsets[11], -16);
    EXPECT_EQ(ticks[12] - ticks[11], 33u);
    // 30 + 480 + 18 pixels to take the first line off the top, 18 more for the second; two of them
    // scrolled in the slow frame's catch-up.
    EXPECT_EQ(platform::presentedFrameCount() - presented, static_cast<uint64_t>(30 + 480 + 18 + 18 - 2));
    EXPECT_EQ(static_cast<int>(offsets.size()), frames);

    // Then the music is stopped and the back buffer shows the front screen's background.
    EXPECT_FALSE(musicManager()->deviceOpen());
    const ScreenSurfaces& s = screenSurfaces();
    EXPECT_EQ(s.backBuffer[0], kFrontScreen);
    EXPECT_EQ(s.backBuffer[static_cast<size_t>(s.backBufferWidth) * 240 + 320], kFrontScreen);
}

TEST_F(CreditsRoll, AKeyOrAMouseButtonPressedOrReleasedEndsTheRoll)
{
    credits(CreditsWriter().line("XX"));
    open();
    using K = platform::EventKind;
    for (K ending : {K::KeyDown, K::SysKeyDown, K::LButtonDown, K::LButtonUp, K::RButtonDown, K::RButtonUp}) {
        SCOPED_TRACE(static_cast<int>(ending));
        EXPECT_TRUE(run([&](CCredits&) {
            // Other input changes nothing.
            if (frames == 3)
                for (K other : {K::MouseMove, K::Char, K::KeyUp, K::MButtonDown, K::MouseWheel}) post(other, 'a');
            if (frames == 5) post(ending, platform::vk::Escape);
        }));
        EXPECT_EQ(frames, 5) << "the frame after the message is not drawn";
        EXPECT_EQ(takeQuit(), -1);
        EXPECT_EQ(screenSurfaces().backBuffer[0], kFrontScreen);
    }
}

TEST_F(CreditsRoll, ClosingTheWindowEndsTheRollAndTheClientWithCodeOne)
{
    credits(CreditsWriter().line("XX"));
    open();
    using K = platform::EventKind;
    for (K closing : {K::Close, K::Destroy, K::Quit}) {
        SCOPED_TRACE(static_cast<int>(closing));
        EXPECT_TRUE(run([&](CCredits&) {
            if (frames == 2) post(closing, 0);
        }));
        EXPECT_EQ(frames, 2);
        EXPECT_EQ(takeQuit(), 1);
    }
}

TEST_F(CreditsRoll, ItsSongsPlayOneAfterAnotherRoundAndRound)
{
    CreditsWriter w;
    w.directive({{"song", "3"}, {"song", "5"}});
    for (int i = 0; i < 4; ++i) w.line("XX");
    credits(w);
    open();
    MusicManager& music = *musicManager();
    // The menu's song is 3 too: the roll starts it afresh.
    ASSERT_TRUE(music.PlaySong(3, true, false));
    uint32_t menuSerial = music.player()->playSerial();

    struct Play {
        int song;
        uint32_t serial;
    };
    std::vector<Play> plays;
    auto record = [&] {
        uint32_t serial = music.player()->playSerial();
        if (music.songPlaying() && (plays.empty() || plays.back().serial != serial))
            plays.push_back({music.currentSong(), serial});
    };
    EXPECT_TRUE(run([&](CCredits&) {
        record();
        if (frames == 120) post(platform::EventKind::KeyDown, platform::vk::Escape);  // about 4 s
    }));
    // 400 ms songs over 4 seconds.
    ASSERT_GE(plays.size(), 8u);
    EXPECT_NE(plays[0].serial, menuSerial);
    for (size_t i = 0; i < plays.size(); ++i) EXPECT_EQ(plays[i].song, i % 2 == 0 ? 3 : 5) << "play " << i;
    EXPECT_FALSE(music.deviceOpen()) << "the music stops with the roll";
}

TEST_F(CreditsRoll, ASingleSongFollowsItself)
{
    credits(CreditsWriter().directive({{"song", "4"}}).line("XX"));
    open();
    MusicManager& music = *musicManager();
    std::vector<uint32_t> serials;
    EXPECT_TRUE(run([&](CCredits&) {
        if (music.songPlaying() && (serials.empty() || serials.back() != music.player()->playSerial())) {
            EXPECT_EQ(music.currentSong(), 4);
            serials.push_back(music.player()->playSerial());
        }
        if (frames == 60) post(platform::EventKind::KeyDown, platform::vk::Escape);
    }));
    EXPECT_GE(serials.size(), 4u);
}

TEST_F(CreditsRoll, WithoutSongsTheRollPlaysNothing)
{
    credits(CreditsWriter().line("XX"));
    open();
    MusicManager& music = *musicManager();
    ASSERT_TRUE(music.PlaySong(8, true, false));
    // A song's end reaches the roll although its list is empty.
    platform::Event end;
    end.kind = platform::EventKind::MciNotify;
    end.wParam = platform::kMusicNotifySuccessful;
    end.lParam = music.player()->playSerial();
    platform::postEvent(end);
    int playing = 0;
    EXPECT_TRUE(run([&](CCredits&) {
        playing += music.deviceOpen() ? 1 : 0;
        if (frames == 40) post(platform::EventKind::KeyDown, platform::vk::Escape);
    }));
    EXPECT_EQ(playing, 0) << "the menu's song stopped and no other started";
    EXPECT_EQ(music.currentSong(), 8);
}

TEST_F(CreditsRoll, NoFileOrNoLineShowsNothingAndLeavesTheMusicAlone)
{
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        if (withFile) {
            credits(CreditsWriter().directive({{"song", "3"}}));
            restart();
        } else {
            open();
        }
        MusicManager& music = *musicManager();
        music.Stop();
        clock.advance(20000);
        ASSERT_TRUE(music.PlaySong(withFile ? 0 : 8, true, false));
        uint32_t serial = music.player()->playSerial();
        uint64_t presented = platform::presentedFrameCount();
        EXPECT_FALSE(run());
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(platform::presentedFrameCount(), presented);
        EXPECT_TRUE(music.songPlaying());
        EXPECT_EQ(music.player()->playSerial(), serial);
    }
}

TEST(CreditsInspect, ShowsTheDemoCreditsAsTheRollReadsThem)
{
    std::string demo = testkit::demoInstallDir();
    ASSERT_FALSE(demo.empty());
    testkit::TempDir out{"zq-credits-inspect"};
    std::string png = out.file("roll.png");
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_INSPECT_BINARY, "credits", "--data", demo, "--png", png, "--scroll", "200"});
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<int> songs = datagen::demoCreditsSongs();
    EXPECT_NE(r.out.find("songs: " + std::to_string(songs[0]) + " " + std::to_string(songs[1]) + "\n"),
              std::string::npos)
        << r.out;
    // The title: font 1 in gold (250, 210, 60); the line after it in the default the file set.
    uint16_t gold = datagen::rgb555(250 >> 3, 210 >> 3, 60 >> 3), white = datagen::rgb555(230 >> 3, 230 >> 3, 230 >> 3);
    char title[80], blank[80];
    std::snprintf(title, sizeof title, "line 0: font 1 colour 0x%04x size ", gold);
    std::snprintf(blank, sizeof blank, "line 1: font 0 colour 0x%04x size 0x18 \"\"", white);
    EXPECT_NE(r.out.find(title), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Orvane Online\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(blank), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Thank you for playing\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("first line 0 at offset 170"), std::string::npos) << r.out;

    // The picture: the demo's background where no text is, the title's gold where it is.
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    int goldPixels = 0;
    for (int y = 310; y < 328; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = image.at(x, y);
            if (p[0] == ((250 >> 3) << 3 | (250 >> 3) >> 2) && p[2] == ((60 >> 3) << 3 | (60 >> 3) >> 2)) ++goldPixels;
        }
    EXPECT_GT(goldPixels, 20) << "the title at y = 480 - 170";

    // No credits in an install without the file.
    std::string bare = out.file("bare");
    std::filesystem::create_directories(bare);
    for (const auto& entry : std::filesystem::directory_iterator(demo))
        if (entry.path().filename() != "credits.dat")
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(bare) / entry.path().filename());
    testkit::ProcessResult none = testkit::runProcess({ZQ_INSPECT_BINARY, "credits", "--data", bare});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("no credits"), std::string::npos);
}

}  // namespace
