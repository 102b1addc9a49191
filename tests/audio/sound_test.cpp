// The sound manager on the headless mixer: pan and distance, seamless refills, pitch spread, voice
// stealing, the ambient stream's fades, the master volume, sound off, and the items it is given.
#include "audio_helpers.h"

#include "audio/sound.h"
#include "base/lifecycle.h"
#include "config/config.h"
#include "platform/clock.h"
#include "platform/message_box.h"

#include "datagen/sound_writer.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        config() = ClientConfig{};
        makeManager();
    }
    void TearDown() override
    {
        sound.reset();
        platform::setClock(nullptr);
    }

    void makeManager()
    {
        sound = std::make_unique<SoundManager>();
        SoundLinks links;
        // The items come straight from the generator's bytes, as the data cache would serve them.
        links.getSoundItem = [this](int id, int32_t* length, int32_t* extra) -> const uint8_t* {
            ++fetches;
            auto it = items.find(id);
            if (it == items.end()) return nullptr;
            *length = static_cast<int32_t>(it->second.size());
            *extra = 0;
            return it->second.data();
        };
        links.playerPosition = [this](int* x, int* y) {
            if (!hasPlayer) return false;
            *x = playerX;
            *y = playerY;
            return true;
        };
        sound->SetLinks(links);
        sound->SetRandomSeed(7);
        sound->Init();
        ASSERT_TRUE(sound->IsAvailable());
        device()->setCapture(true);
    }

    platform::AudioDevice* device() { return sound->device(); }
    void stopAll()
    {
        for (int i = 0; i < SoundManager::kVoiceCount; ++i) sound->voice(i)->Stop();
    }
    void add(int id, const std::vector<int16_t>& samples) { items[id] = datagen::soundItemBytes("test", samples); }

    // Renders ms of audio, updating the sound manager every 10 ms as the main loop does.
    std::vector<int16_t> run(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            device()->renderFrames(device()->mixRate() / 100);
            sound->Update();
        }
        return device()->takeCaptured();
    }

    platform::ManualClock clock{1000};
    std::map<int, std::vector<uint8_t>> items;
    int fetches = 0;
    bool hasPlayer = true;
    int playerX = 100, playerY = 100;
    std::unique_ptr<SoundManager> sound;
};

TEST_F(SoundTest, PrimaryFormatAndVoices)
{
    const platform::AudioFormat& f = sound->primaryFormat();
    EXPECT_EQ(f.samplesPerSecond, 22048u);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.blockAlign(), 4u);
    EXPECT_EQ(f.bytesPerSecond(), 88192u);
    for (int v = 0; v < SoundManager::kVoiceCount; ++v) {
        ASSERT_TRUE(sound->voice(v));
        EXPECT_TRUE(sound->voice(v)->isFree());
        EXPECT_TRUE(sound->voice(v)->buffer()->isPlaying()) << "every voice loops its silence";
        EXPECT_EQ(sound->voice(v)->buffer()->size(), 65536u);
    }
    EXPECT_EQ(sound->soundName(0), "aaaenvir_d_frst01");
    EXPECT_EQ(sound->soundName(653), "monster_lava_lizard_5");
    int named = 0;
    for (int b = 0; b < SoundManager::kNameBuckets; ++b) named += sound->nameBucketSize(b);
    EXPECT_EQ(named, 654);
}

TEST_F(SoundTest, HardLeftComesOutOfTheLeftAndReverseSpeakersSwapsIt)
{
    add(1, datagen::toneSamples(689, 2000, 10000));
    // Hard left of the player, at scale 0 so that the distance does not lower it.
    int v = sound->PlaySound3D(1, 82, 118, 0.0f, false, 0, false);
    ASSERT_GE(v, 0);
    EXPECT_EQ(sound->voice(v)->buffer()->pan(), -2500);
    std::vector<int16_t> out = run(300);
    double left = audiotest::rms(audiotest::channel(out, 0), 2000);
    double right = audiotest::rms(audiotest::channel(out, 1), 2000);
    EXPECT_GT(left, 5000);
    EXPECT_NEAR(right / left, 0.05623, 0.0005) << "the other side is 25 dB down";

    config().ReverseSpeakers = true;
    int w = sound->PlaySound3D(1, 82, 118, 0.0f, false, 0, true);
    ASSERT_GE(w, 0);
    EXPECT_EQ(sound->voice(w)->buffer()->pan(), 2500);

    // The full pan of the mixer silences the other channel completely.
    sound->SetEnabled(false);
    sound->SetEnabled(true);
    device()->takeCaptured();
    ASSERT_GE(sound->PlaySound(1, -10000, 0, false, 0, false), 0);
    out = run(200);
    EXPECT_GT(audiotest::rms(audiotest::channel(out, 0)), 3000);
    EXPECT_TRUE(audiotest::allZero(audiotest::channel(out, 1)));
}

struct Placement {
    int x, y;
    int level, pan;
};

TEST_F(SoundTest, LevelAndPanFollowTheDistanceFromThePlayer)
{
    add(2, datagen::toneSamples(689, 3000, 8000));
    const Placement cases[] = {
        {100, 100, 0, 0},  {103, 100, -416, 208}, {100, 103, -416, -208},
        {118, 100, -2500, 1250}, {130, 130, -2500, 0}, {64, 136, -2500, -2500},
    };
    for (const Placement& c : cases) {
        int v = sound->PlaySound3D(2, c.x, c.y, 1.0f, false, 0, true);
        ASSERT_GE(v, 0);
        EXPECT_EQ(sound->voice(v)->level(), c.level) << c.x << "," << c.y;
        EXPECT_EQ(sound->voice(v)->buffer()->pan(), c.pan) << c.x << "," << c.y;
        sound->voice(v)->Stop();
    }
    // Without a player the sound plays where the listener would be.
    hasPlayer = false;
    int v = sound->PlaySound3D(2, 500, 900, 1.0f, false, 0, true);
    EXPECT_EQ(sound->voice(v)->level(), 0);

    // What is heard: 3 tiles away is 4.16 dB below the same sound at the player.
    hasPlayer = true;
    stopAll();
    run(20);
    sound->PlaySound3D(2, 100, 100, 1.0f, false, 0, false);
    double near = audiotest::rms(audiotest::channel(run(500), 1), 2000);
    stopAll();
    run(20);
    sound->PlaySound3D(2, 103, 100, 1.0f, false, 0, false);  // right of the player: its right channel is not panned down
    double far = audiotest::rms(audiotest::channel(run(500), 1), 2000);
    EXPECT_NEAR(far / near, platform::levelToGain(-416), 0.003);
    EXPECT_NEAR(far / near, 0.6194, 0.003);
}

struct StartCursor {
    uint32_t play;
    const char* where;
};

// A looping sound, started with the play cursor anywhere in the ring, plays seamlessly across every
// refill: the ramp it carries climbs without a skip or a repeat, wrapping only at its loop end.
TEST_F(SoundTest, LoopingSoundLoopsSeamlesslyAcrossRefills)
{
    const StartCursor cursors[] = {
        {0, "ring start"},     {13228, "first half"},   {32766, "end of the first half"},
        {32768, "second half"}, {44096, "second half"}, {65532, "write cursor wraps"},
        {65534, "at the end"},
    };
    for (int period : {5000, 300}) {  // longer and shorter than a half
        add(3, datagen::rampSamples(static_cast<size_t>(period), 0));
        for (const StartCursor& c : cursors) {
            SCOPED_TRACE(std::string(c.where) + ", period " + std::to_string(period));
            stopAll();
            run(10);
            ASSERT_EQ(sound->voice(0)->buffer()->setCurrentPosition(c.play), platform::AudioResult::Ok);
            ASSERT_EQ(sound->PlaySound(3, 0, 0, true, 0, false), 0);
            std::vector<int16_t> left = audiotest::channel(run(3500), 0);
            size_t fault = 0;
            int wraps = audiotest::rampWraps(left, period, 0.5, &fault);
            ASSERT_GE(wraps, 0) << "discontinuity at output sample " << fault << ": " << left[fault] << " -> "
                                << left[fault + 1];
            double played = 3.5 * 22048;
            EXPECT_NEAR(wraps, played / period, 1.5);
        }
    }
}

TEST_F(SoundTest, LongSoundPlaysThroughTheRingToItsEndAndFreesTheVoice)
{
    // Three seconds, twice the ring: a ramp that wraps every 20000 samples.
    std::vector<int16_t> ramp(66144);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 20000);
    add(4, ramp);
    run(100);
    sound->voice(0)->buffer()->setCurrentPosition(20000);
    ASSERT_EQ(sound->PlaySound(4, 0, 0, false, 0, false), 0);
    std::vector<int16_t> left = audiotest::channel(run(5500), 0);
    // The part that carries the sound: 3 s of it after the 2-frame write lead.
    std::vector<int16_t> body(left.begin(), left.begin() + 132200);
    size_t fault = 0;
    EXPECT_EQ(audiotest::rampWraps(body, 20000, 0.5, &fault), 3) << "at " << fault;
    EXPECT_TRUE(audiotest::allZero(std::vector<int16_t>(left.begin() + 132400, left.end())));
    EXPECT_TRUE(sound->voice(0)->isFree());
}

TEST_F(SoundTest, PitchSpreadStaysWithinItsPercent)
{
    add(5, datagen::toneSamples(500, 3000, 1000));
    std::set<int> offsets;
    for (int i = 0; i < 300; ++i) {
        int v = sound->PlaySound(5, 0, 0, false, 10, true);
        ASSERT_GE(v, 0);
        int d = static_cast<int>(sound->voice(v)->buffer()->frequency()) - 22048;
        offsets.insert(d);
    }
    std::set<int> allowed;
    for (int r = 0; r < 10; ++r) {
        int d = static_cast<int>(r * 0.01 * 22048);
        allowed.insert(d);
        allowed.insert(-d);
    }
    for (int d : offsets) EXPECT_TRUE(allowed.count(d)) << d;
    EXPECT_TRUE(offsets.count(1984) && offsets.count(-1984)) << "the ends of a 10 % spread are reached";
    EXPECT_EQ(*offsets.begin(), -1984);
    EXPECT_EQ(*offsets.rbegin(), 1984);

    // The mixer plays the voice at its frequency, and the frequency returns to the buffer's own at the end.
    stopAll();
    int v = sound->PlaySound(5, 0, 0, false, 10, false);
    uint32_t hz = sound->voice(v)->buffer()->frequency();
    uint32_t before = 0, after = 0;
    sound->voice(v)->buffer()->getCurrentPosition(&before, nullptr);
    device()->renderFrames(22050);
    sound->voice(v)->buffer()->getCurrentPosition(&after, nullptr);
    EXPECT_NEAR(((after + 65536 - before) % 65536) / 2.0, hz / 2.0, 1.0);
    run(5000);
    EXPECT_TRUE(sound->voice(v)->isFree());
    EXPECT_EQ(sound->voice(v)->buffer()->frequency(), 22048u);
}

TEST_F(SoundTest, NinthSoundTakesTheQuietestVoiceButNeverTheAmbientStreams)
{
    for (int id = 10; id < 20; ++id) add(id, datagen::toneSamples(300 + id, 500, 1000));
    // Voice 0 carries the ambient stream at -2500, the quietest of all.
    sound->SwitchStream(10);
    EXPECT_EQ(sound->currentStream().voice, 0);
    const int levels[7] = {0, -100, -700, -300, -700, -200, -50};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sound->PlaySound(11 + i, 0, levels[i], true, 0, false), i + 1);
    // The quietest besides the stream: -700 on voices 3 and 5; the later one goes.
    EXPECT_EQ(sound->PlaySound(18, 0, 0, false, 0, false), 5);
    EXPECT_EQ(sound->voice(5)->soundId(), 18);
    EXPECT_EQ(sound->voice(0)->soundId(), 10);
    // Asked again without a second voice, a playing sound keeps its voice and goes on.
    uint32_t read = sound->voice(2)->readPosition();
    run(100);
    EXPECT_EQ(sound->PlaySound(12, 0, 0, true, 0, false), 2);
    EXPECT_GE(sound->voice(2)->readPosition(), read);
    EXPECT_EQ(sound->voice(2)->level(), -100) << "not restarted";
    // With a second voice allowed it takes another.
    EXPECT_NE(sound->PlaySound(12, 0, 0, true, 0, true), 2);
}

TEST_F(SoundTest, AmbientStreamFadesOutWhileTheNextFadesIn)
{
    add(20, datagen::toneSamplesCount(689, 32 * 600, 12000));   // 689 Hz: 32 samples a period
    add(21, datagen::toneSamplesCount(1378, 16 * 1200, 12000));  // 1378 Hz
    sound->SwitchStream(20);
    EXPECT_EQ(sound->currentStream().level, -2500);
    for (int i = 0; i < 20; ++i) sound->Update();
    EXPECT_EQ(sound->currentStream().level, -2200) << "rises by 20 an update, to -2200 at most";
    EXPECT_EQ(sound->voice(sound->currentStream().voice)->buffer()->volume(), -2200);
    run(200);

    sound->SwitchStream(21);
    int oldVoice = sound->previousStream().voice;
    EXPECT_EQ(sound->previousStream().id, 20);
    EXPECT_EQ(sound->previousStream().level, -2200);
    EXPECT_EQ(sound->currentStream().id, 21);
    EXPECT_EQ(sound->currentStream().level, -2500);
    // Each update moves both by 20: after 7 the old one is at -2340 and the new at -2360.
    std::vector<double> a, b;
    for (int step = 0; step < 16; ++step) {
        std::vector<int16_t> left = audiotest::channel(run(10), 0);
        a.push_back(audiotest::toneAmplitude(left, 0, 441, 689, 44100));
        b.push_back(audiotest::toneAmplitude(left, 0, 441, 1378, 44100));
        if (step == 6) {
            EXPECT_EQ(sound->previousStream().level, -2340);
            EXPECT_EQ(sound->currentStream().level, -2360);
        }
    }
    EXPECT_EQ(sound->previousStream().id, 0) << "the old stream stopped at -2500";
    EXPECT_EQ(sound->previousStream().voice, -1);
    EXPECT_TRUE(sound->voice(oldVoice)->isFree());
    // From -22 dB down to -25 dB, 20 hundredths an update, then cut.
    EXPECT_GT(a[0], a[6] * 1.05) << "the old stream fades out";
    EXPECT_GT(a[6], a[12] * 1.05);
    EXPECT_LT(a.back(), 0.01 * a[0]) << "and is silent (what is left is the other tone's leakage)";
    EXPECT_LT(b[1], b.back()) << "the new one fades in";

    // Switching back to a stream that is still fading brings it back from where it is.
    sound->SwitchStream(20);
    for (int i = 0; i < 5; ++i) sound->Update();
    sound->SwitchStream(21);
    int level = sound->previousStream().level;
    EXPECT_EQ(sound->previousStream().id, 20);
    EXPECT_EQ(sound->currentStream().id, 21);
    sound->Update();
    sound->SwitchStream(20);
    EXPECT_EQ(sound->currentStream().id, 20);
    EXPECT_EQ(sound->currentStream().level, level - 20) << "swapped, at its current level";
    EXPECT_EQ(sound->previousStream().id, 21);

    // A third stream ends the one still fading out instead of leaving it looping.
    add(22, datagen::toneSamples(900, 1000, 5000));
    int fadingVoice = sound->previousStream().voice;
    sound->SwitchStream(22);
    EXPECT_NE(sound->voice(fadingVoice)->soundId(), 21);
    EXPECT_EQ(sound->previousStream().id, 20);
    sound->SwitchStream(0);
    EXPECT_EQ(sound->currentStream().voice, -1);
    // An id outside the table is ignored.
    sound->SwitchStream(700);
    EXPECT_EQ(sound->currentStream().id, 0);
}

TEST_F(SoundTest, MasterVolumeScalesTheSpanAboveMinus25AndZeroIsSilence)
{
    struct Map {
        int level;
        float gain;
        int mapped;
    };
    const Map maps[] = {{0, 1.0f, 0},         {-2500, 1.0f, -2500}, {0, 0.5f, -1250},   {-1000, 0.5f, -1750},
                        {-300, 0.0f, -10000}, {-10000, 0.7f, -10000}, {-5000, 1.0f, -5000}};
    for (const Map& m : maps) EXPECT_EQ(SoundManager::MapLevel(m.level, m.gain), m.mapped) << m.level << " " << m.gain;

    add(6, datagen::toneSamples(689, 3000, 10000));
    int v = sound->PlaySound(6, 0, -400, true, 0, false);
    double full = audiotest::rms(audiotest::channel(run(300), 0), 2000);
    sound->SetVolume(128);
    EXPECT_EQ(sound->voice(v)->buffer()->volume(), SoundManager::MapLevel(-400, 128 / 255.0f));
    EXPECT_EQ(sound->voice(v)->level(), -400) << "re-mapped from its own level";
    run(20);
    double half = audiotest::rms(audiotest::channel(run(300), 0), 2000);
    EXPECT_NEAR(half / full, platform::levelToGain(SoundManager::MapLevel(-400, 128 / 255.0f) + 400), 0.01);
    sound->SetVolume(0);
    run(20);
    EXPECT_TRUE(audiotest::allZero(run(300)));
    sound->SetVolume(255);
    EXPECT_EQ(sound->voice(v)->buffer()->volume(), -400);
}

TEST_F(SoundTest, SoundOffSilencesEverythingAndOnRestartsTheStream)
{
    add(7, datagen::toneSamples(689, 3000, 10000));
    add(8, datagen::toneSamples(900, 3000, 10000));
    sound->SwitchStream(7);
    sound->PlaySound(8, 0, 0, true, 0, false);
    run(100);
    sound->SetEnabled(false);
    EXPECT_FALSE(sound->IsEnabled());
    EXPECT_EQ(sound->PlaySound(8, 0, 0, false, 0, false), -1);
    EXPECT_EQ(sound->PlaySimple(8, 0, 0), -1);
    for (int i = 0; i < SoundManager::kVoiceCount; ++i) EXPECT_TRUE(sound->voice(i)->isFree());
    EXPECT_FALSE(device()->isPrimaryPlaying());
    EXPECT_TRUE(audiotest::allZero(run(200)));
    EXPECT_EQ(sound->currentStream().level, -2500);

    sound->SetEnabled(true);
    EXPECT_TRUE(device()->isPrimaryPlaying());
    ASSERT_GE(sound->currentStream().voice, 0) << "the stream starts again";
    EXPECT_EQ(sound->voice(sound->currentStream().voice)->soundId(), 7);
    EXPECT_TRUE(sound->voice(sound->currentStream().voice)->looping());
    EXPECT_GE(sound->PlaySimple(8, 0, 0), 0);
}

TEST_F(SoundTest, ItemsAreTakenWithTheirOwnLengthAndCheckedIds)
{
    add(9, datagen::toneSamples(689, 1000, 10000));
    items[653] = items[9];
    items[0] = items[9];
    struct Id {
        int id;
        bool plays;
    };
    for (Id c : {Id{-1, false}, Id{654, false}, Id{1000, false}, Id{653, true}, Id{0, true}, Id{30, false}})
        EXPECT_EQ(sound->PlaySound(c.id, 0, 0, false, 0, true) >= 0, c.plays) << c.id;

    // A patched item shorter than the original: its own length is what plays.
    stopAll();
    items[9] = datagen::soundItemBytes("short patch", datagen::toneSamplesCount(689, 501, 10000));
    items[9].push_back(0);
    int v = sound->PlaySound(9, 0, 0, false, 0, false);
    EXPECT_EQ(sound->voice(v)->dataLength(), 1002u) << "an odd byte count is cut to whole samples";
    // An item of a header and nothing more, or one byte of sound, does not play.
    items[31] = datagen::soundItemBytes("empty", {});
    items[32] = items[31];
    items[32].push_back(0x11);
    EXPECT_EQ(sound->PlaySound(31, 0, 0, false, 0, false), -1);
    EXPECT_EQ(sound->PlaySound(32, 0, 0, false, 0, false), -1);

    // An item that shrinks under a playing sound is followed; one that goes away ends the sound.
    add(33, datagen::toneSamples(689, 2500, 10000));
    int w = sound->PlaySound(33, 0, 0, true, 0, false);
    run(50);
    items[33] = datagen::soundItemBytes("shrunk", datagen::toneSamplesCount(689, 1000, 10000));
    run(1500);
    EXPECT_EQ(sound->voice(w)->dataLength(), 2000u);
    items.erase(33);
    run(20);
    EXPECT_TRUE(sound->voice(w)->isFree());
}

TEST_F(SoundTest, LostBuffersAreRestoredAndFreed)
{
    add(34, datagen::toneSamples(689, 2000, 10000));
    int v = sound->PlaySound(34, 0, 0, true, 0, false);
    run(50);
    device()->loseBuffers();
    sound->Update();
    EXPECT_TRUE(sound->voice(v)->isFree());
    EXPECT_FALSE(sound->voice(v)->buffer()->isLost());
    EXPECT_TRUE(sound->voice(v)->buffer()->isPlaying());
    EXPECT_GE(sound->PlaySound(34, 0, 0, false, 0, false), 0) << "the voice plays again";
}

TEST_F(SoundTest, ShutdownAndInitAgainAsTheIntroFilmDoes)
{
    add(35, datagen::toneSamples(689, 2000, 10000));
    sound->SwitchStream(35);
    sound->Shutdown();
    EXPECT_FALSE(sound->IsAvailable());
    EXPECT_EQ(sound->PlaySound(35, 0, 0, false, 0, false), -1);
    sound->Update();  // nothing, and no crash
    sound->Init();
    ASSERT_TRUE(sound->IsAvailable());
    EXPECT_GE(sound->PlaySound(35, 0, 0, false, 0, false), 0);
}

TEST(SoundErrors, TheBoxNamesTheResultCode)
{
    EXPECT_STREQ(SoundManager::ResultName(platform::AudioResult::InvalidParam), "(DSERR_INVALIDPARAM)");
    EXPECT_STREQ(SoundManager::ResultName(platform::AudioResult::BufferLost), "(DSERR_BUFFERLOST)");
    EXPECT_STREQ(SoundManager::ResultName(platform::AudioResult::OtherAppHasPrio), "(DSERR_OTHERAPPHASPRIO)");
    EXPECT_STREQ(SoundManager::ResultName(platform::AudioResult::Ok), "");
    SoundManager manager;
    manager.ReportError("Failed to create sound buffer", platform::AudioResult::OutOfMemory, "");
    manager.ReportError("Failed to set cooperative level", platform::AudioResult::Ok, "detail");
    auto boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "DirectSound Error");
    EXPECT_EQ(boxes[0].text, "Failed to create sound buffer (DSERR_OUTOFMEMORY) ");
    EXPECT_EQ(boxes[1].text, "Failed to set cooperative level  detail");
}

}  // namespace
