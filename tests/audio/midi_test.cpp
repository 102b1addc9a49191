// Standard MIDI Files and the sequencer: times from the tempo map, malformed files refused, the
// natural end of a song as an MciNotify event, the synthesiser's sound, and a song played while the
// soundfont still loads.
#include "audio_helpers.h"

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/system.h"
#include "platform/midi.h"
#include "platform/midi_file.h"

#include "datagen/midi_writer.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::MidiSong;

// Checks the MIDI parser on byte arrays, then the player on a manually pumped audio device. The
// parser tests go through parse(), which returns the song after a failure too, so a refused file
// can be checked for leftover events. The player tests write a song to a temporary folder, open
// and play it, and move song time on by rendering frames, so positions and end notifications do
// not hang on the wall clock. The soundfont loads on a thread of its own; the last tests hold that
// load back through beforeLoad or the first presented frame.
MidiSong parse(const std::vector<uint8_t>& bytes, bool* ok = nullptr, std::string* error = nullptr)
{
    MidiSong song;
    std::string why;
    bool parsed = platform::parseMidiFile(bytes.data(), bytes.size(), song, &why);
    if (ok) *ok = parsed;
    if (error) *error = why;
    return song;
}

TEST(MidiFile, TimesFollowTheTempoMapAcrossTracks)
{
    // With 480 ticks to the beat and 500000 microseconds a beat, tick 480 falls at 500 ms.
    datagen::SmfWriter w(480);
    int conductor = w.addTrack();
    int tune = w.addTrack();
    w.tempo(conductor, 0, 500000);    // 120 a minute
    w.tempo(conductor, 960, 250000);  // 240 a minute from the third beat
    w.note(tune, 0, 0, 60, 100, 480);
    w.note(tune, 1440, 0, 64, 100, 480);
    w.endAt(tune, 2400);
    // The conductor track ends before the tune does, so the song's length has to come from the
    // track that ends last.
    w.endAt(conductor, 960);
    bool ok = false;
    std::string error;
    MidiSong song = parse(w.bytes(), &ok, &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.trackCount, 2);
    EXPECT_EQ(song.tempoChanges, 2);
    // Two notes give an on and an off each; tempo changes and track ends are not kept among the
    // events.
    ASSERT_EQ(song.events.size(), 4u);
    EXPECT_EQ(song.events[0].timeUs, 0u);
    EXPECT_EQ(song.events[1].timeUs, 500000u);   // the first note's end at tick 480
    EXPECT_EQ(song.events[2].timeUs, 1250000u);  // 960 ticks at 120, then 480 at 240
    EXPECT_EQ(song.events[2].status, 0x90);
    EXPECT_EQ(song.events[2].data1, 64);
    // The first 960 ticks take 1000000 us, and the remaining 1440 are three beats of 250000 us,
    // 750000 together.
    EXPECT_EQ(song.lengthUs, 1750000u);          // the tune's end at tick 2400
}

TEST(MidiFile, RunningStatusAndSmpteTime)
{
    // Format 0, 25 frames a second of 40 ticks: a tick is one millisecond.
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 40};
    // Delta times carry seven bits a byte, the top bit saying that more follow: 0x81 0x00 is 1 *
    // 128 + 0. The second note has no status byte and takes over 0x90 from the first.
    std::vector<uint8_t> track = {0x00, 0x90, 60, 100,  // note on
                                  0x81, 0x00, 62, 90,   // 128 ticks later, running status
                                  0x10, 0xF0, 0x02, 0x01, 0xF7,  // sysex, skipped
                                  0x00, 0xFF, 0x2F, 0x00};
    // Only the low byte of the chunk length is filled in, which is enough for the 17 bytes of this
    // track.
    f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())});
    f.insert(f.end(), track.begin(), track.end());
    bool ok = false;
    std::string error;
    MidiSong song = parse(f, &ok, &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(song.events.size(), 2u);
    // The event carries the full status even though the file left it out, so a reader of the
    // events needs no running status.
    EXPECT_EQ(song.events[1].status, 0x90);
    EXPECT_EQ(song.events[1].data1, 62);
    EXPECT_EQ(song.events[1].timeUs, 128000u);
    // The skipped sysex still moves time on: its delta of 0x10 adds 16 ticks to the 128 before it.
    EXPECT_EQ(song.lengthUs, 144000u);
}

TEST(MidiFile, MalformedFilesAreRefused)
{
    // Format and track count are written as their low bytes alone, so they must stay below 256;
    // the division is written whole, high byte first.
    auto header = [](uint16_t format, uint16_t tracks, uint16_t division) {
        return std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0,
                                    static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8),
                                    static_cast<uint8_t>(division)};
    };
    // The stated length is separate from the body so that a track can claim more bytes than it
    // has.
    auto withTrack = [&](std::vector<uint8_t> body, uint32_t statedLength) {
        std::vector<uint8_t> f = header(0, 1, 96);
        f.insert(f.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(statedLength >> 24),
                           static_cast<uint8_t>(statedLength >> 16), static_cast<uint8_t>(statedLength >> 8),
                           static_cast<uint8_t>(statedLength)});
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The withTrack entries state their true lengths, so it is the content that gets them refused.
    // The meta event, for one, claims 0x7F (127) bytes where a single one is left, and the long
    // delta uses five bytes where the format allows four.
    const Case cases[] = {
        {"empty", {}},
        {"not MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}},
        {"format 3", header(3, 1, 96)},
        {"division 0", header(0, 1, 0)},
        {"no track", header(0, 1, 96)},
        {"data without running status", withTrack({0x00, 0x40, 0x40}, 3)},
        {"meta past its track", withTrack({0x00, 0xFF, 0x01, 0x7F, 'a'}, 5)},
        {"five-byte delta", withTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}, 8)},
        {"system message in a track", withTrack({0x00, 0xF1, 0x00}, 3)},
        {"note cut short", withTrack({0x00, 0x90, 60}, 3)},
        {"data byte with the top bit", withTrack({0x00, 0x90, 0x80, 0x40}, 4)},
        {"zero tempo", withTrack({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, 7)},
    };
    for (const Case& c : cases) {
        bool ok = true;
        std::string error;
        MidiSong song = parse(c.bytes, &ok, &error);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // A refusal must not hand out the events read before the error, or a caller could play
        // half a song.
        EXPECT_TRUE(song.events.empty()) << c.name;
    }
    // A track whose stated length runs past the file is read to the end of the file.
    bool ok = false;
    // The body is 8 bytes against the 1000 stated. Note on and note off both survive, and the
    // missing end-of-track event is no reason to refuse.
    MidiSong song = parse(withTrack({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, 1000), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(song.events.size(), 2u);
}

// Tests declare their player as a local, so it is gone before the device it was built on, which
// the fixture destroys later.
class MidiPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::AudioDevice::Options options;
        // With a manual pump nothing is mixed until renderFrames() is called, so a test decides
        // exactly how much song time passes.
        options.manualPump = true;
        std::string error;
        device = platform::AudioDevice::open(options, &error);
        ASSERT_TRUE(device) << error;
        device->setCapture(true);
    }
    // The file name is fixed, so a second call in the same test overwrites the first song.
    std::string writeSong(const std::vector<uint8_t>& bytes)
    {
        std::string path = dir.file("song.mid");
        testkit::writeBinaryFile(path, bytes);
        return path;
    }
    // Multiplying before dividing keeps the precision: 300 ms at 44100 a second is 13230 frames,
    // while 300 / 1000 would be 0.
    void renderMs(int ms) { device->renderFrames(static_cast<size_t>(ms) * device->mixRate() / 1000); }

    testkit::TempDir dir;
    std::unique_ptr<platform::AudioDevice> device;
};

TEST_F(MidiPlayerTest, NaturalEndPostsTheNotificationOfThatPlay)
{
    platform::MidiPlayer::Options silent;
    silent.searchSoundFont = false;  // timing does not need the soundfont
    platform::MidiPlayer player(*device, silent);
    // Having no soundfont is a warning, not a failure: the song still opens, runs and ends on
    // time.
    EXPECT_FALSE(player.warning().empty());
    std::string error;
    ASSERT_TRUE(player.open(writeSong(datagen::shortSongBytes(500)), &error)) << error;
    EXPECT_EQ(player.lengthUs(), 500000u);
    ASSERT_TRUE(player.play());
    // The serial names this one start, which lets a receiver tell its end from that of an earlier
    // play.
    uint32_t serial = player.playSerial();
    renderMs(450);
    EXPECT_TRUE(player.isPlaying());
    platform::Event event;
    EXPECT_FALSE(platform::pollEvent(event));
    // This brings the total to 550 ms, past the song's end at 500.
    renderMs(100);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.isOpen()) << "the device stays open after the end, as the sequencer's does";
    ASSERT_TRUE(platform::pollEvent(event));
    EXPECT_EQ(event.kind, platform::EventKind::MciNotify);
    EXPECT_EQ(event.wParam, platform::kMusicNotifySuccessful);
    EXPECT_EQ(static_cast<uint32_t>(event.lParam), serial);
    EXPECT_FALSE(platform::pollEvent(event)) << "one notification per end";

    // Closing before the end notifies nothing.
    ASSERT_TRUE(player.play());
    renderMs(200);
    player.close();
    // Left running, the song would have reached its end at 500 ms within these frames, so a
    // notification sent after close() would show.
    renderMs(600);
    EXPECT_FALSE(platform::pollEvent(event));
    EXPECT_FALSE(player.isOpen());
}

TEST_F(MidiPlayerTest, MissingOrMalformedFilesDoNotOpen)
{
    platform::MidiPlayer::Options silent;
    silent.searchSoundFont = false;
    platform::MidiPlayer player(*device, silent);
    std::string error;
    EXPECT_FALSE(player.open(dir.file("none.mid"), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // These six bytes break off inside the header chunk's length field.
    EXPECT_FALSE(player.open(writeSong({'M', 'T', 'h', 'd', 0, 0}), &error));
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.play());
}

TEST_F(MidiPlayerTest, TheSynthesiserSoundsAtTheVolumeAsked)
{
    if (platform::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed (scripts/setup installs one)";
    platform::MidiPlayer player(*device);
    // warning() waits for the load to finish, so the soundfont is in place before any time is
    // rendered.
    ASSERT_EQ(player.warning(), "");
    std::string error;
    std::string path = writeSong(datagen::shortSongBytes(2000, 69));
    // Each call reopens the song and throws away its first 300 ms, so the volumes are compared
    // over the same stretch, 300 to 800 ms, of a note that lasts 2000.
    auto window = [&](float volume) {
        EXPECT_TRUE(player.open(path, &error)) << error;
        player.setVolume(volume);
        player.play();
        renderMs(300);
        device->takeCaptured();
        renderMs(500);
        return audiotest::channel(device->takeCaptured(), 0);
    };
    std::vector<int16_t> full = window(1.0f);
    std::vector<int16_t> half = window(0.5f);
    std::vector<int16_t> none = window(0.0f);
    double a = audiotest::rms(full), b = audiotest::rms(half);
    EXPECT_GT(a, 100.0) << "the note is heard";
    // The volume is a linear factor, so half of it gives half the RMS; the tolerance accepts
    // ratios from 0.45 to 0.55.
    EXPECT_NEAR(b / a, 0.5, 0.05);
    EXPECT_TRUE(audiotest::allZero(none));
    // A4 (440 Hz) dominates.
    double at440 = audiotest::toneAmplitude(full, 0, 22050, 440.0, 44100.0);
    double at300 = audiotest::toneAmplitude(full, 0, 22050, 300.0, 44100.0);
    EXPECT_GT(at440, 5 * at300);
}

TEST_F(MidiPlayerTest, ASongPlayedWhileTheSoundfontLoadsBeginsOnceItIsLoaded)
{
    if (platform::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed (scripts/setup installs one)";
    // The load is held at its start until the song is open and playing: open() and play() must not
    // wait for it (the loading thread gives up holding after a while, and the test then fails).
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> heldToTheEnd{true};
    platform::MidiPlayer::Options options;
    // This runs on the loading thread. The future is captured by value, the flag by reference, so
    // the flag has to be declared before the player to outlive it. The timeout turns an open() or
    // play() that waits for the load into a failed check instead of a deadlock.
    options.beforeLoad = [released, &heldToTheEnd] {
        if (released.wait_for(std::chrono::seconds(20)) != std::future_status::ready) heldToTheEnd = false;
    };
    platform::MidiPlayer player(*device, options);
    std::string error;
    ASSERT_TRUE(player.open(writeSong(datagen::shortSongBytes(2000, 69)), &error)) << error;
    ASSERT_TRUE(player.play());
    // ready() only reports the state; unlike warning() it does not wait, so it can be asked while
    // the load is held.
    EXPECT_FALSE(player.ready());
    renderMs(300);
    EXPECT_TRUE(audiotest::allZero(audiotest::channel(device->takeCaptured(), 0)));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.positionUs(), 0u) << "the song waits at its start for the soundfont";
    release.set_value();
    // Asking for the warning waits for the released load to end, which makes the ready() check
    // below certain rather than a race.
    EXPECT_EQ(player.warning(), "");
    EXPECT_TRUE(heldToTheEnd) << "open() or play() waited for the soundfont";
    EXPECT_TRUE(player.ready());
    renderMs(500);
    EXPECT_GT(audiotest::rms(audiotest::channel(device->takeCaptured(), 0)), 100.0) << "the note is heard";
    EXPECT_GT(player.positionUs(), 400000u);
}

// The soundfont's load (and FluidSynth's with it) waits for the first presented frame, so that on one
// processor it does not hold the main menu back; the song played meanwhile waits at its start.
TEST_F(MidiPlayerTest, TheSoundfontLoadsOnlyOnceTheFirstFrameIsPresented)
{
    if (platform::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed (scripts/setup installs one)";
    platform::InitOptions init;
    init.backend = platform::BackendKind::Headless;
    ASSERT_TRUE(platform::init(init, nullptr));
    // -1 means that no load has begun; a load that began before any frame would store 0 instead.
    std::atomic<long long> framesAtLoad{-1};
    platform::MidiPlayer::Options options;
    options.beforeLoad = [&framesAtLoad] { framesAtLoad = static_cast<long long>(platform::presentedFrameCount()); };
    {
        // The inner scope ends the player before platform::shutdown() is called.
        platform::MidiPlayer player(*device, options);
        std::string error;
        ASSERT_TRUE(player.open(writeSong(datagen::shortSongBytes(2000, 69)), &error)) << error;
        ASSERT_TRUE(player.play());
        // Time for a load that did not wait to begin; the frame comes after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(player.ready());
        EXPECT_EQ(framesAtLoad.load(), -1);
        const uint16_t pixels[4] = {};
        // One small frame recorded by hand counts as presented, so the test needs no drawing.
        platform::detail::recordPresentedFrame(pixels, 2, 2, 2, platform::PixelFormat::Rgb565, false);
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
        // The loop polls ready() because warning() would itself end the wait for the frame and so
        // hide a load that never starts on its own. The deadline keeps such a failure from hanging
        // the run.
        while (!player.ready() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(player.ready());
        EXPECT_EQ(framesAtLoad.load(), 1) << "the load began once the first frame was presented, without being asked";
        EXPECT_EQ(player.warning(), "");
        renderMs(500);
        EXPECT_GT(audiotest::rms(audiotest::channel(device->takeCaptured(), 0)), 100.0) << "the note is heard";
    }
    platform::shutdown();
}

// A player that goes before the first frame does not wait for one.
TEST_F(MidiPlayerTest, APlayerEndedBeforeTheFirstFrameDoesNotWaitForIt)
{
    platform::InitOptions init;
    init.backend = platform::BackendKind::Headless;
    ASSERT_TRUE(platform::init(init, nullptr));
    platform::MidiPlayer::Options options;
    options.soundFont = dir.file("missing.sf2");  // something to load, so a loading thread waits
    {
        platform::MidiPlayer player(*device, options);
        EXPECT_FALSE(player.ready());
    }  // would hang here if the ending player waited for a frame
    platform::MidiPlayer asked(*device, options);
    // No frame is presented in this test, so it is the question alone that lets the load go ahead
    // and fail on the missing file.
    EXPECT_NE(asked.warning().find("cannot load the soundfont"), std::string::npos) << "asking ends the wait too";
    platform::shutdown();
}

}  // namespace
