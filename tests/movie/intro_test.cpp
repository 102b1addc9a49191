// The demo install's intro as the client plays it: on the headless display through PresentFrame,
// its sound in the client's audio device, its subtitles through the font hooks, stopped by a key, a
// click or the window's close; `zq --headless --audio-out` recording it; `zq-inspect movie`.
#include "movie_helpers.h"

#include "datagen/language_files.h"

#include "audio/audio_device.h"
#include "base/options.h"
#include "data/filemanager.h"
#include "language/language.h"
#include "movie/intro_movie.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/system.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/wav_reader.h"
#include "zq_test_paths.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Where in interleaved stereo samples the movie's first (PCM, so unchanged) sound frames are found,
// every `step`-th frame of the recording being one of the movie's; -1 when not there.
long findMovieSound(const std::vector<int16_t>& recorded, size_t step, size_t searchFrames)
{
    std::vector<int16_t> sound = datagen::demoMovieSound();
    const size_t from = 2000, count = 300;  // a stretch of the first note, well inside the PCM part
    size_t frames = recorded.size() / 2;
    for (size_t at = 0; at + step * (from + count) < frames && at < searchFrames; ++at) {
        bool same = true;
        for (size_t k = 0; k < count && same; ++k) {
            size_t r = 2 * (at + step * (from + k)), s = 2 * (from + k);
            same = std::abs(recorded[r] - sound[s]) <= 1 && std::abs(recorded[r + 1] - sound[s + 1]) <= 1;
        }
        if (same) return static_cast<long>(at);
    }
    return -1;
}

struct Intro : testing::Test {
    movietest::ManualClockScope clock;
    std::string demo = testkit::demoInstallDir();
    struct Drawn {
        std::u16string text;
        MovieClip clip;
    };
    std::vector<Drawn> drawn;

    void SetUp() override
    {
        ASSERT_FALSE(demo.empty());
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        ClientOptions o;
        o.dataDir = demo;
        setClientOptions(o);
        FileManager::useInstallFolder(demo);
        FileManager::startup();
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        LanguageManager::startup();
        ASSERT_TRUE(CreateMainWindow());
        platform::Event e;
        while (platform::pollEvent(e)) MainWindowProc(e);
        windowHooks().installPath = [this] { return demo + "/"; };
        windowHooks().playMovie = PlayIntroMovie;
        movieTextHooks().measure = [](const char16_t* text, int& w, int& h, const MovieSurfaceDescription&) {
            w = 6 * static_cast<int>(std::u16string(text).size());
            h = 10;
            return w;
        };
        movieTextHooks().draw = [this](uint16_t*, int, const char16_t* text, int, int, uint32_t, const MovieClip& clip) {
            drawn.push_back({text, clip});
        };
        platform::setKeptFrames(80);
    }
    void TearDown() override
    {
        movieTextHooks() = MovieTextHooks{};
        windowHooks() = WindowHooks{};
        LanguageManager::shutdown();
        FileManager::shutdown();
        platform::shutdown();
    }
};

TEST_F(Intro, TheDemoIntroPlaysWithItsPicturesSoundAndSubtitles)
{
    platform::AudioDevice* device = acquireAudioDevice();
    ASSERT_NE(device, nullptr);
    device->playPrimary();
    device->setCapture(true);
    uint64_t framesBefore = platform::presentedFrameCount();
    PlayIntroVideo();
    EXPECT_FALSE(mainWindowState().moviePlaying.load());
    // The 48 pictures and the black screen the pump shows at its second call.
    EXPECT_EQ(platform::presentedFrameCount() - framesBefore, 49u);

    // A picture of the second half (true colour): the title's gold on every even row, doubled in
    // width, and the odd rows left black by the interlace.
    std::vector<platform::Frame> frames = platform::presentedFrames();
    ASSERT_GE(frames.size(), 40u);
    const platform::Frame& f = frames[frames.size() - 10];
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    uint8_t rgb[3];
    platform::pixelToRgb(f.pixel(2 * 18, 2 * 50), f.format, rgb);  // the left stroke of the "O"
    EXPECT_NEAR(rgb[0], 250, 24);
    EXPECT_NEAR(rgb[1], 210, 24);
    EXPECT_NEAR(rgb[2], 60, 24);
    platform::pixelToRgb(f.pixel(2 * 18 + 1, 2 * 50 + 1), f.format, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    platform::pixelToRgb(f.pixel(2 * 100, 2 * 220), f.format, rgb);  // the grey ground
    EXPECT_NEAR(rgb[0], rgb[2], 10);

    // Subtitles 0-2 at their frame ranges, clipped to the frame (640 x 240 doubled pictures).
    ASSERT_EQ(drawn.size(), 36u);
    const std::vector<std::u16string> lines = datagen::demoIntroSubtitles();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(drawn[0].text, lines[0]);
    EXPECT_EQ(drawn[12].text, lines[1]);
    EXPECT_EQ(drawn[35].text, lines[2]);
    EXPECT_EQ(drawn[0].clip.right, 639);
    EXPECT_EQ(drawn[0].clip.bottom, 239);

    // The sound went into the client's one device: at 44,100 Hz every other frame is the movie's.
    std::vector<int16_t> mixed = device->takeCaptured();
    long at = findMovieSound(mixed, 2, 44100);
    EXPECT_GE(at, 0);
    releaseAudioDevice();

    // What follows starts from a black back buffer.
    ScreenSurfaces& s = screenSurfaces();
    for (int i = 0; i < s.backBufferWidth * s.backBufferHeight; i += 97) ASSERT_EQ(s.backBuffer[i], 0);
}

// With the client's own measure and draw, the subtitle is written in the UTF-16 font in colour 31
// (blue) into the frame, below the title.
TEST_F(Intro, SubtitlesAreDrawnInTheUtf16Font)
{
    movieTextHooks() = utf16MovieTextHooks();
    uint64_t framesBefore = platform::presentedFrameCount();
    PlayIntroVideo();
    std::vector<platform::Frame> frames = platform::presentedFrames();
    ASSERT_GT(platform::presentedFrameCount() - framesBefore, 30u);
    int blue = 0;
    const platform::Frame& f = frames[frames.size() - 20];
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            uint8_t rgb[3];
            platform::pixelToRgb(f.pixel(x, y), f.format, rgb);
            if (rgb[0] < 16 && rgb[1] < 16 && rgb[2] > 230) {
                ++blue;
                EXPECT_GE(y, 380) << x;  // the subtitle's row of the frame (200), doubled
            }
        }
    EXPECT_GT(blue, 20);
}

TEST_F(Intro, AKeyAClickOrTheWindowsCloseStopsIt)
{
    struct Case {
        const char* what;
        platform::EventKind kind;
        uint32_t wParam;
    } cases[] = {
        {"a key", platform::EventKind::KeyDown, 'A'},
        {"a left click", platform::EventKind::LButtonDown, 0},
        {"a right click", platform::EventKind::RButtonDown, 0},
        {"a restore command", platform::EventKind::SysCommand, platform::kSysCommandRestore},
        {"the window's close", platform::EventKind::Quit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Event e;
        e.kind = c.kind;
        e.wParam = c.wParam;
        platform::postEvent(e);
        uint64_t before = platform::presentedFrameCount();
        PlayIntroVideo();
        EXPECT_EQ(platform::presentedFrameCount() - before, 1u);  // the first picture, then the stop
        platform::Event left;
        bool quitKept = false;
        while (platform::pollEvent(left)) quitKept = quitKept || left.kind == platform::EventKind::Quit;
        EXPECT_EQ(quitKept, c.kind == platform::EventKind::Quit);  // the close is left for the main loop
    }
}

TEST(IntroRun, AHeadlessRunRecordsTheIntrosSoundAtTheStartOfTheWav)
{
    testkit::TempDir folder;
    std::string wav = folder.file("out.wav");
    // On the virtual clock the mix is rendered by the clock the intro is played on: where the sound
    // lies in the recording does not hang on how busy the machine is.
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--headless", "--virtual-clock", "--data", testkit::demoInstallDir(), "--config",
                             folder.file("config"), "--audio-out", wav, "--exit-after-ms", "200"});
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    testkit::WavData out;
    std::string error;
    ASSERT_TRUE(testkit::readWavFile(wav, out, &error)) << error;
    ASSERT_EQ(out.samplesPerSecond, 44100u);
    // The movie's sound at 22,050 Hz in the 44,100 Hz mix, beginning within the first second (one
    // ring of the stream's latency, 0.37 s, and the start-up before the intro).
    long at = findMovieSound(out.samples, 2, 44100);
    ASSERT_GE(at, 0);
    EXPECT_LT(at, 44100);
    EXPECT_GT(out.samples.size() / 2, 3u * 44100);  // the whole intro (3.2 s) was played
}

TEST(InspectMovie, ShowsTheChunksAndWritesTheSoundAndThePictures)
{
    testkit::TempDir folder;
    std::string wav = folder.file("intro.wav"), frames = folder.file("frames");
    testkit::ProcessResult r = testkit::runProcess(
        {ZQ_INSPECT_BINARY, "movie", "--data", testkit::demoInstallDir(), "music\\intro.wve", "--wav", wav, "--frames", frames});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("has audio:   yes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("chunk    0:  SCHl size 29 -> 0 (audio header)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("chunk    1:  SCCl size 12 -> 4 (skipped)"), std::string::npos);
    EXPECT_NE(r.out.find("frame 0: kind 1, 320 x 240"), std::string::npos);
    EXPECT_NE(r.out.find("frame 47: kind 4, 320 x 240"), std::string::npos);
    EXPECT_NE(r.out.find("audio: compression 7, 1456 frames"), std::string::npos);
    EXPECT_NE(r.out.find("frames:      48 (0 refused)"), std::string::npos);
    EXPECT_NE(r.out.find("sound:       70560 frames at 22050 Hz"), std::string::npos);
    EXPECT_NE(r.out.find("SCEl size 8 -> -1 (end)"), std::string::npos);

    testkit::WavData sound;
    std::string error;
    ASSERT_TRUE(testkit::readWavFile(wav, sound, &error)) << error;
    EXPECT_EQ(sound.samplesPerSecond, 22050u);
    EXPECT_EQ(findMovieSound(sound.samples, 1, 1), 0);  // the PCM part as it was written

    for (int i = 0; i < 48; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.png", i);
        EXPECT_TRUE(testkit::fileExists(frames + name)) << name;
    }
    testkit::RgbImage image;
    ASSERT_TRUE(testkit::readPng(frames + "/frame-020.png", image, &error)) << error;
    EXPECT_EQ(image.width, 320);
    const uint8_t* gold = image.at(18, 50);
    EXPECT_NEAR(gold[0], 250, 24);
    EXPECT_NEAR(gold[1], 210, 24);
}

}  // namespace
