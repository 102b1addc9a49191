// The playback loop: the state word, the per-frame callback, pacing against the sound, frames
// skipped when behind, subtitles, threaded play with pause and stop, and damaged movies ending cleanly.
#include "movie_helpers.h"

#include "datagen/language_files.h"
#include "language/language.h"
#include "support/hang_guard.h"

#include <chrono>
#include <thread>

namespace {

using movietest::MemoryMovie;
using movietest::MovieBytes;

std::vector<uint8_t> header() { return datagen::movieAudioHeader(2, 22050, 0); }

// A movie of n flat 16 x 16 frames (luma byte 8i: each a grey of its own), each followed by a sound
// block when `blockFrames`.
std::vector<uint8_t> movieOf(int frames, int blockFrames, bool withEnd = true)
{
    MovieBytes m;
    if (blockFrames) m.chunk("SCHl", header());
    for (int i = 0; i < frames; ++i) {
        m.chunk("pQGT", movietest::flatFrame(static_cast<uint8_t>(8 * i)));
        if (blockFrames) m.chunk("SCDl", movietest::pcm(blockFrames));
    }
    if (withEnd) m.chunk("SCEl");
    return m.bytes;
}

struct Player : testing::Test {
    movietest::ManualClockScope clock;
    std::vector<int32_t> statesSeen;
    std::vector<int32_t> clocksSeen;

    // Plays inline with the callback recording the state word and the frame clock; it returns
    // `stopAt` == calls to stop.
    void play(MemoryMovie& m, int stopAt = -1)
    {
        int calls = 0;
        m.control.flags |= movieflag::FrameCallback;
        m.control.frameCallback = [&] {
            statesSeen.push_back(m.control.state.load());
            clocksSeen.push_back(m.control.frameClock.load());
            return ++calls == stopAt ? 1 : 0;
        };
        EXPECT_EQ(PlayMovie(nullptr, &m.control), nullptr);
    }
};

TEST_F(Player, ACallbackThatStopsOnTheFirstFrameEndsPlayWithFrameClockOne)
{
    MemoryMovie m(movieOf(5, 0));
    play(m, 1);
    EXPECT_EQ(statesSeen, std::vector<int32_t>{kMoviePlaying});
    EXPECT_EQ(m.control.state.load(), kMovieFreed);
    EXPECT_EQ(m.control.player.load(), nullptr);
    EXPECT_EQ(m.control.frameClock.load(), 1);
    EXPECT_EQ(m.front.presents, 1);
}

TEST_F(Player, EveryFrameIsShownOnceInOrderAndThePlayEndsWithTheQueues)
{
    for (int sound : {0, 1470}) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        statesSeen.clear();
        clocksSeen.clear();
        MemoryMovie m(movieOf(30, sound));
        std::vector<uint16_t> shown;
        m.front.surface.present = [&] { shown.push_back(m.front.at(0, 0)); };
        play(m);
        ASSERT_EQ(clocksSeen.size(), 30u);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(clocksSeen[static_cast<size_t>(i)], i);
        for (int32_t s : statesSeen) EXPECT_EQ(s, kMoviePlaying);
        EXPECT_EQ(m.control.state.load(), kMovieFreed);
        // A paced movie shows all 30 pictures, each different from the one before.
        ASSERT_EQ(shown.size(), 30u);
        for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
    }
}

TEST_F(Player, TheVideoIsPacedAgainstTheSound)
{
    // 30 frames of 1470 sound frames each (1/15 s): on the emulated cursor 882 bytes go by every
    // 15 ms, so the picture follows at the sound's pace (the manual clock moves only in the waits).
    MemoryMovie m(movieOf(30, 1470));
    uint64_t start = clock.clock.monotonicMs();
    std::vector<uint64_t> at;
    m.front.surface.present = [&] { at.push_back(clock.clock.monotonicMs() - start); };
    play(m);
    ASSERT_EQ(at.size(), 30u);
    // 5,880 bytes a block at 882 bytes per 15 ms: 100 ms a picture once the first ones are out.
    double perFrame = static_cast<double>(at[29] - at[10]) / 19.0;
    EXPECT_GT(perFrame, 80.0);
    EXPECT_LT(perFrame, 120.0);
}

TEST_F(Player, AMovieOfSoundOnlyEndsWhenItsQueueDrains)
{
    MovieBytes b;
    b.chunk("SCHl", header());
    for (int i = 0; i < 10; ++i) b.chunk("SCDl", movietest::pcm(400));
    MemoryMovie m(b.bytes);
    uint64_t start = clock.clock.monotonicMs();
    play(m);
    EXPECT_TRUE(clocksSeen.empty());  // no video: the callback never comes
    EXPECT_EQ(m.control.state.load(), kMovieFreed);
    EXPECT_EQ(m.front.presents, 0);
    // 16,000 bytes of sound at 882 bytes a 15 ms cycle: the player waited for them.
    EXPECT_GE(clock.clock.monotonicMs() - start, 250u);
}

// A slow picture: every frame takes 200 ms of the clock (twice its sound's length), so the video
// falls behind the sound. Every chunk is still taken from the queue (and its callback made); frames
// are shown only now and then, and indexed ones are decoded even when not shown.
TEST_F(Player, FramesBehindTheSoundAreConsumedAndOnlyIndexedOnesStillDecoded)
{
    for (int kind : {3, 1}) {
        SCOPED_TRACE(kind);
        MovieBytes b;
        b.chunk("SCHl", header());
        for (int i = 0; i < 40; ++i) {
            datagen::IndexedPicture p(8, 4);
            p.palette = {{static_cast<uint8_t>(8 * (i % 32)), 0, 0}};
            b.chunk(kind == 1 ? "kVGT" : "pQGT", kind == 1 ? datagen::movieKeyFrame(p) : movietest::flatFrame(static_cast<uint8_t>(8 * i)));
            b.chunk("SCDl", movietest::pcm(1470));
        }
        b.chunk("SCEl");
        MemoryMovie m(b.bytes);
        int calls = 0, presents = 0;
        m.control.flags |= movieflag::FrameCallback;
        m.control.frameCallback = [&] {
            if (kind == 1) {
                EXPECT_EQ(m.control.currentFrame->pixels[0], movietest::pixel555(8 * (calls % 32), 0, 0)) << calls;
            }
            ++calls;
            clock.clock.advance(200);
            return 0;
        };
        m.front.surface.present = [&] { ++presents; };
        PlayMovie(nullptr, &m.control);
        EXPECT_EQ(calls, 40);
        EXPECT_LT(presents, 30);
        EXPECT_GT(presents, 0);
        EXPECT_EQ(m.control.state.load(), kMovieFreed);
    }
}

TEST_F(Player, TheCallbackIsCalledOnlyWithItsFlag)
{
    MemoryMovie m(movieOf(3, 0));
    int calls = 0;
    m.control.frameCallback = [&] { return ++calls, 1; };
    PlayMovie(nullptr, &m.control);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m.front.presents, 3);
}

// Damaged movies: a good start of three frames with sound, then the damage.
std::vector<uint8_t> damagedMovie(int which)
{
    std::vector<uint8_t> b = movieOf(3, 1470, false);
    MovieBytes tail;
    switch (which) {
    case 0: tail.rawHeader("SCDl", 3); break;
    case 1: tail.chunk("SCDl", std::vector<uint8_t>(40000, 1)); break;
    case 2: tail.chunk("pIQT", std::vector<uint8_t>(700001, 1)); break;
    case 3: tail.rawHeader("pQGT", 5000); break;
    case 4: tail.chunk("XXXX", {1, 2}).chunk("YYYY"); break;
    case 5: return std::vector<uint8_t>(997, 0xA5);
    case 6: return {};
    case 7: return MovieBytes().chunk("pIQT", {16, 0, 16, 0, 100, 0, 0, 0, 0xFF, 0xFF}).chunk("fVGT", {1}).chunk("kVGT", {8}).bytes;
    default: return MovieBytes().chunk("SCHl", datagen::movieAudioHeader(2, 0, 99)).chunk("SCDl", movietest::pcm(10)).bytes;
    }
    b.insert(b.end(), tail.bytes.begin(), tail.bytes.end());
    return b;
}

TEST_F(Player, DamagedMoviesEndCleanly)
{
    const char* what[] = {"a chunk size below 8", "an audio payload too big", "a video payload as big as its ring",
                          "cut inside a chunk", "unknown tags", "garbage", "an empty file", "damaged frames",
                          "sound of an unknown coding at rate 0"};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(what[i]);
        MemoryMovie m(damagedMovie(i), movieflag::Audio);
        PlayMovie(nullptr, &m.control);
        EXPECT_EQ(m.control.state.load(), kMovieFreed);
        EXPECT_EQ(m.control.player.load(), nullptr);
    }
}

TEST_F(Player, AMovieThatCannotBeOpenedPlaysNothing)
{
    MovieControl c;
    EXPECT_EQ(PlayMovie("/nonexistent/intro.wve", &c), nullptr);
    EXPECT_EQ(c.state.load(), kMovieOpened);
    EXPECT_EQ(c.player.load(), nullptr);
    EXPECT_EQ(PlayMovie("/nonexistent/intro.wve", nullptr), nullptr);
}

TEST_F(Player, SubtitlesFollowTheFrameClockAndAreClippedToTheFrame)
{
    datagen::SectionFile s;
    s.name = "intro";
    s.texts = {u"one", u"two"};
    s.frames = {{2, 4}, {8, 9}};
    std::vector<uint8_t> iff = datagen::sectionIff(s);
    LanguageSection section;
    ASSERT_TRUE(section.loadFromBytes(iff.data(), iff.size(), "intro.enu"));

    struct Drawn {
        std::u16string text;
        int clock, x, y;
        uint32_t colour;
        MovieClip clip;
        int pitch;
    };
    std::vector<Drawn> drawn;
    MemoryMovie m(movieOf(12, 0));
    SetMovieTextSection(&section);
    SetMovieTextMeasureCallback([](const char16_t* text, int& w, int& h, const MovieSurfaceDescription& d) {
        EXPECT_EQ(d.width, 16);
        w = 10 * static_cast<int>(std::u16string(text).size());
        h = 12;
        return w;
    });
    SetMovieTextDrawCallback([&](uint16_t* pixels, int pitch, const char16_t* text, int x, int y, uint32_t colour,
                                 const MovieClip& clip) {
        EXPECT_EQ(pixels, m.control.currentFrame->pixels);
        drawn.push_back({text, m.control.frameClock.load(), x, y, colour, clip, pitch});
    });
    PlayMovie(nullptr, &m.control);
    SetMovieTextSection(nullptr);
    SetMovieTextMeasureCallback(nullptr);
    SetMovieTextDrawCallback(nullptr);

    ASSERT_EQ(drawn.size(), 5u);
    const int clocks[5] = {2, 3, 4, 8, 9};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(drawn[i].clock, clocks[i]);
        EXPECT_EQ(drawn[i].text, i < 3 ? u"one" : u"two");
        EXPECT_EQ(drawn[i].x, (640 - 30) / 2);
        EXPECT_EQ(drawn[i].y, 200);
        EXPECT_EQ(drawn[i].colour, 31u);
        // The frame is 16 x 16: the clip is the frame's, not 640 x 470.
        EXPECT_EQ(drawn[i].clip.right, 15);
        EXPECT_EQ(drawn[i].clip.bottom, 15);
        EXPECT_EQ(drawn[i].pitch, 16);
    }
}

// A subtitle is drawn over the presented picture only: a motion frame after it builds on the
// decoded picture, so no subtitle smears into the frames that follow it.
TEST_F(Player, ASubtitleStaysOutOfThePictureTheNextFrameBuildsOn)
{
    datagen::RgbPicture still(16, 16);
    for (size_t i = 0; i < still.rgb.size(); ++i) still.rgb[i] = static_cast<uint8_t>(40 + (i * 7) % 150);
    datagen::MotionFrameOptions o;
    o.previous = &still;  // every block the previous picture's, moved by (0, 0)
    MovieBytes bytes;
    bytes.chunk("pQGT", datagen::movieDctFrame(still, 100)).chunk("pIQT", datagen::movieMotionFrame(still, o));
    bytes.chunk("pIQT", datagen::movieMotionFrame(still, o)).chunk("SCEl");

    // The front's pixels at each presented frame, with and without a subtitle on the first frame.
    auto playRecording = [&](bool subtitled) {
        datagen::SectionFile s;
        s.name = "intro";
        s.texts = {u"over"};
        s.frames = {{0, 0}};
        std::vector<uint8_t> iff = datagen::sectionIff(s);
        LanguageSection section;
        EXPECT_TRUE(section.loadFromBytes(iff.data(), iff.size(), "intro.enu"));
        MemoryMovie m(bytes.bytes);
        std::vector<std::vector<uint16_t>> shown;
        m.control.front->present = [&] { shown.push_back(m.front.pixels); };
        if (subtitled) {
            SetMovieTextSection(&section);
            SetMovieTextMeasureCallback([](const char16_t*, int& w, int& h, const MovieSurfaceDescription&) {
                w = 16, h = 16;
                return w;
            });
            // The subtitle covers the whole frame in white.
            SetMovieTextDrawCallback(
                [](uint16_t* pixels, int pitch, const char16_t*, int, int, uint32_t, const MovieClip& clip) {
                    for (int y = clip.top; y <= clip.bottom; ++y)
                        for (int x = clip.left; x <= clip.right; ++x) pixels[y * pitch + x] = 0x7FFF;
                });
        }
        PlayMovie(nullptr, &m.control);
        SetMovieTextSection(nullptr);
        SetMovieTextMeasureCallback(nullptr);
        SetMovieTextDrawCallback(nullptr);
        return shown;
    };
    const std::vector<std::vector<uint16_t>> plain = playRecording(false);
    const std::vector<std::vector<uint16_t>> titled = playRecording(true);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(titled.size(), 3u);
    EXPECT_EQ(titled[0][0], 0x7FFF) << "the first frame was shown with its subtitle";
    EXPECT_NE(plain[0][0], 0x7FFF);
    EXPECT_EQ(titled[1], plain[1]) << "the frame after the subtitle holds the movie's picture alone";
    EXPECT_EQ(titled[2], plain[2]);
}

// Threaded play (on the manual clock, whose waits the playback thread makes itself).
TEST_F(Player, ThreadedPlayStartsPausesAndStops)
{
    MemoryMovie m(movieOf(200, 1470), movieflag::Threaded | movieflag::FrameCallback);
    std::atomic<int> calls{0};
    m.control.frameCallback = [&] {
        if (++calls == 3) m.control.state.store(kMoviePaused);  // the owner pauses
        return 0;
    };
    ASSERT_EQ(PlayMovie(nullptr, &m.control), &m.control);
    int32_t s = m.control.state.load();
    EXPECT_TRUE(s == kMoviePlaying || s == kMoviePaused) << s;

    auto waitFor = [&](auto done) {
        auto until = testkit::hangGuardDeadline(std::chrono::seconds(20));
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return calls.load() >= 3 && m.control.state.load() == kMoviePaused; }));
    // Past the pacing of the third frame (at most 102 waits of 3 ms), the loop waits in its pause.
    uint64_t pausedAt = clock.clock.monotonicMs();
    ASSERT_TRUE(waitFor([&] { return clock.clock.monotonicMs() >= pausedAt + 400; }));
    int32_t clockWhenPaused = m.control.frameClock.load();
    ASSERT_TRUE(waitFor([&] { return clock.clock.monotonicMs() >= pausedAt + 900; }));  // 25 waits of 20 ms
    EXPECT_EQ(m.control.frameClock.load(), clockWhenPaused);
    EXPECT_EQ(calls.load(), 3);

    m.control.state.store(kMoviePlaying);  // resume
    ASSERT_TRUE(waitFor([&] { return calls.load() >= 6; }));
    m.control.state.store(kMovieStop);
    ASSERT_TRUE(waitFor([&] { return m.control.state.load() == kMovieFreed; }));
    EXPECT_LT(calls.load(), 200);
    EXPECT_EQ(m.control.player.load(), nullptr);
}

TEST(MovieStart, TheWaitEndsOnPlayingOrAnyLaterState)
{
    for (int32_t end : {kMoviePlaying, kMoviePaused, kMovieStop, kMovieFinished, kMovieFreed}) {
        movietest::ManualClockScope clock;
        MovieControl c;
        c.state.store(kMovieOpened);
        std::thread loop([&] {
            while (clock.clock.monotonicMs() < 100) std::this_thread::yield();
            c.state.store(end);
        });
        EXPECT_EQ(MovieWaitForStart(c), end);
        loop.join();
    }
}

}  // namespace
