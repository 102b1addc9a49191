// The headless mixer: levels and pan as DirectSound applies them, resampling, the ring's cursors,
// locks, lost buffers, sources (quiet ones left out while nothing plays) and the WAV output.
#include "audio_helpers.h"

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/wav.h"

#include "datagen/sound_writer.h"
#include "support/temp_dir.h"
#include "support/wav_reader.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::AudioDevice;
using platform::AudioFormat;
using platform::AudioResult;
using platform::SoundBuffer;

// Feeds known samples to a manually pumped headless device and compares the mix with computed
// values. A test takes its device from manualDevice(), which starts the primary and the capture,
// fills a buffer through lock and unlock, plays it, renders a number of frames and takes the
// captured samples, left and right interleaved. Sources are added beside the buffers where a test
// needs music-like input. Time advances by the frames rendered, except in the pump test, which
// sets it through a manual clock. Buffers come from the device as raw pointers that the tests do
// not delete.
std::unique_ptr<AudioDevice> manualDevice()
{
    AudioDevice::Options options;
    options.manualPump = true;
    std::string error;
    auto device = AudioDevice::open(options, &error);
    EXPECT_TRUE(device) << error;
    device->playPrimary();
    device->setCapture(true);
    return device;
}

// Writes samples (mono 16-bit, little-endian) into a buffer from offset through lock/unlock.
void fill(SoundBuffer* b, uint32_t offset, const std::vector<int16_t>& samples)
{
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    // The lock counts in bytes, two a sample, and may return two pieces, because a range that
    // passes the end of the ring goes on at its start.
    ASSERT_EQ(b->lock(offset, static_cast<uint32_t>(samples.size() * 2), &p1, &n1, &p2, &n2), AudioResult::Ok);
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    std::memcpy(p1, bytes.data(), n1);
    // A range that does not wrap leaves the second piece empty, so there is nothing to copy to p2.
    if (n2) std::memcpy(p2, bytes.data() + n1, n2);
    ASSERT_EQ(b->unlock(p1, n1, p2, n2), AudioResult::Ok);
}

SoundBuffer* dcBuffer(AudioDevice& d, int16_t value, uint32_t rate)
{
    // 4096 samples of two bytes fill the 8192-byte ring completely, so a looping buffer gives the
    // same value without a gap.
    SoundBuffer* b = d.createBuffer(AudioFormat{rate, 1, 16}, 8192, nullptr);
    fill(b, 0, std::vector<int16_t>(4096, value));
    return b;
}

TEST(Mixer, LevelsInHundredthsOfADecibel)
{
    EXPECT_FLOAT_EQ(platform::levelToGain(0), 1.0f);
    // -600 is -6 dB, and 10^(-6/20) is 0.501187.
    EXPECT_NEAR(platform::levelToGain(-600), 0.501187f, 1e-5);
    EXPECT_NEAR(platform::levelToGain(-2500), 0.056234f, 1e-6);
    // The bottom of the scale is true silence; the formula alone would give 0.00001.
    EXPECT_EQ(platform::levelToGain(-10000), 0.0f);
}

// Volume and pan are in hundredths of a decibel; left and right are the samples expected from an
// input of 10000.
struct PanCase {
    int32_t volume, pan;
    int left, right;
};

TEST(Mixer, VolumeAndPanAttenuateAsDirectSoundDoes)
{
    // A negative pan lowers the right channel and a positive one the left, on top of the volume.
    // In the last case -20 dB turns 10000 into 1000 on the right, and a further -10 dB leaves 316
    // on the left.
    const PanCase cases[] = {
        {0, 0, 10000, 10000},       {0, -10000, 10000, 0}, {0, 10000, 0, 10000},  {0, -2500, 10000, 562},
        {0, 2500, 562, 10000},      {-600, 0, 5012, 5012}, {-10000, 0, 0, 0},     {-2000, 1000, 316, 1000},
    };
    for (const PanCase& c : cases) {
        auto d = manualDevice();
        SoundBuffer* b = dcBuffer(*d, 10000, d->mixRate());
        ASSERT_EQ(b->setVolume(c.volume), AudioResult::Ok);
        ASSERT_EQ(b->setPan(c.pan), AudioResult::Ok);
        b->play(true);
        d->renderFrames(256);
        std::vector<int16_t> out = d->takeCaptured();
        ASSERT_EQ(out.size(), 512u);
        SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan));
        // Even indexes are left and odd ones right, so 200 and 201 are the two sides of frame 100.
        EXPECT_EQ(out[200], c.left);
        EXPECT_EQ(out[201], c.right);
    }
}

TEST(Mixer, ResamplesWithInterpolationAndAdvancesAtTheBuffersFrequency)
{
    auto d = manualDevice();
    SoundBuffer* b = d->createBuffer(AudioFormat{22048, 1, 16}, 65536, nullptr);
    // The ramp fills all 65536 bytes and climbs by one a sample, so an output value shows directly
    // which source position it was read from.
    fill(b, 0, datagen::rampSamples(32768, 0));
    b->play(true);
    d->renderFrames(4410);
    std::vector<int16_t> left = audiotest::channel(d->takeCaptured(), 0);
    // 22048 played at 44100: each output sample moves half a source sample, so the ramp climbs by
    // 0.49995 a sample, values between source samples interpolated (no steps of two equal pairs).
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR(left[i], i * 22048.0 / 44100.0, 1.0) << "at " << i;

    for (uint32_t hz : {11024u, 20064u, 22048u, 24032u, 44100u}) {
        // The frequency changes while the buffer plays, and the position goes back to 0 so that
        // each rate is measured from the same start.
        ASSERT_EQ(b->setFrequency(hz), AudioResult::Ok);
        ASSERT_EQ(b->setCurrentPosition(0), AudioResult::Ok);
        d->renderFrames(22050);
        uint32_t play = 0, write = 0;
        b->getCurrentPosition(&play, &write);
        double expected = 22050.0 * hz / 44100.0;
        // Cursors are byte offsets, hence the halving to samples: at 11024 Hz half a second of
        // output moves the cursor by 5512 samples.
        EXPECT_NEAR(play / 2.0, expected, 1.0) << hz << " Hz";
        // The write cursor runs two 16-bit samples ahead of the play cursor and wraps with the
        // ring.
        EXPECT_EQ(write, (play + 4) % 65536);
    }
    // A silent buffer is not read, but its cursor moves on all the same.
    d->takeCaptured();
    b->setVolume(platform::kAudioVolumeMin);
    b->setFrequency(22048);
    b->setCurrentPosition(60000);
    d->renderFrames(44100);
    uint32_t play = 0;
    b->getCurrentPosition(&play, nullptr);
    // From byte 60000 one second moves 44096 bytes on, to 104096, which wraps to 38560. Adding the
    // ring size before subtracting keeps the unsigned difference from going below zero.
    EXPECT_NEAR(((play + 65536 - 60000) % 65536) / 2.0, 22048.0, 1.0) << "and wraps round the ring";
    EXPECT_TRUE(audiotest::allZero(d->takeCaptured()));
}

TEST(Mixer, LockedPiecesWrapAndSoundOnlyAfterUnlock)
{
    auto d = manualDevice();
    SoundBuffer* b = d->createBuffer(AudioFormat{44100, 1, 16}, 8192, nullptr);
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    // 200 bytes from offset 8092 split into the last 100 of the ring and its first 100.
    ASSERT_EQ(b->lock(8192 - 100, 200, &p1, &n1, &p2, &n2), AudioResult::Ok);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    std::vector<int16_t> dc(100, 7000);
    std::memcpy(p1, dc.data(), 100);
    std::memcpy(p2, dc.data(), 100);
    // A second lock while one is held is refused.
    uint8_t *q1, *q2;
    uint32_t m1, m2;
    // The refused call must leave the first lock in force, as its pointers are still handed to
    // unlock() below.
    EXPECT_EQ(b->lock(0, 16, &q1, &m1, &q2, &m2), AudioResult::InvalidCall);

    b->setCurrentPosition(8192 - 100);
    b->play(true);
    d->renderFrames(100);
    EXPECT_TRUE(audiotest::allZero(d->takeCaptured())) << "written before unlock";

    ASSERT_EQ(b->unlock(p1, n1, p2, n2), AudioResult::Ok);
    // The silent render moved the play cursor on, so it goes back to hear the same bytes again.
    b->setCurrentPosition(8192 - 100);
    d->renderFrames(120);
    std::vector<int16_t> left = audiotest::channel(d->takeCaptured(), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(left[i], 7000) << i;  // 50 frames before the wrap, 50 after
    // The rest of the ring was never written: a new buffer starts out silent.
    for (int i = 100; i < 120; ++i) ASSERT_EQ(left[i], 0) << i;
}

TEST(Mixer, OneShotBufferStopsAtItsEnd)
{
    auto d = manualDevice();
    SoundBuffer* b = dcBuffer(*d, 3000, d->mixRate());
    b->play(false);
    d->renderFrames(5000);
    std::vector<int16_t> left = audiotest::channel(d->takeCaptured(), 0);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(left[4000], 3000);
    // The buffer holds samples 0 to 4095, so 4096 is the first frame after its end, and without
    // looping it must be silent.
    EXPECT_EQ(left[4096], 0);
    EXPECT_EQ(left[4999], 0);
}

// render() adds to the mix instead of overwriting it, because buffers and other sources share the
// same arrays. The opposite signs show up swapped channels.
class ConstantSource : public AudioDevice::Source {
public:
    explicit ConstantSource(float v) : m_value(v) {}
    void render(float* left, float* right, size_t frames) override
    {
        for (size_t i = 0; i < frames; ++i) {
            left[i] += m_value;
            right[i] -= m_value;
        }
    }

private:
    float m_value;
};

TEST(Mixer, StoppedPrimaryHoldsTheBuffersButNotTheSources)
{
    auto d = manualDevice();
    SoundBuffer* b = dcBuffer(*d, 1000, d->mixRate());
    b->play(true);
    // 40000 is beyond the 16-bit range, so the output has to be clipped; a plain conversion could
    // wrap to the other sign.
    ConstantSource music(40000.0f);
    d->addSource(&music);
    d->stopPrimary();
    d->renderFrames(100);
    std::vector<int16_t> out = d->takeCaptured();
    // Starting from 1 proves that the call really wrote the 0.
    uint32_t play = 1;
    b->getCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u) << "buffers do not advance while the primary is stopped";
    EXPECT_EQ(out[0], 32767) << "sources still play, clipped";
    EXPECT_EQ(out[1], -32768);
    // The source is a local declared after the device and is destroyed before it, so the device
    // must forget it first.
    d->removeSource(&music);
    d->playPrimary();
    d->renderFrames(10);
    // The buffer was still marked as playing, so it sounds again without a second play().
    EXPECT_EQ(d->takeCaptured()[0], 1000);
}

// A source that says it is quiet, and counts the frames it was asked for.
class QuietSource : public ConstantSource {
public:
    // It delivers 500 even while it claims to be quiet, so a mixer that asked it anyway would be
    // heard.
    QuietSource() : ConstantSource(500.0f) {}
    void render(float* left, float* right, size_t frames) override
    {
        asked += frames;
        ConstantSource::render(left, right, frames);
    }
    bool quiet() const override { return isQuiet; }
    bool isQuiet = true;
    size_t asked = 0;
};

TEST(Mixer, AQuietDeviceMixesNothingButPlaysWhatStarts)
{
    auto d = manualDevice();
    QuietSource music;
    d->addSource(&music);
    SoundBuffer* b = dcBuffer(*d, 1000, d->mixRate());
    d->renderFrames(100);
    EXPECT_TRUE(audiotest::allZero(d->takeCaptured()));
    EXPECT_EQ(music.asked, 0u) << "nothing plays and the source is quiet: it is not asked";
    b->play(true);
    d->renderFrames(100);
    std::vector<int16_t> out = d->takeCaptured();
    EXPECT_EQ(out[0], 1500) << "a playing buffer is mixed, and the source with it";
    // The mono buffer gives 1000 to both sides; the source adds 500 on the left and takes 500 away
    // on the right.
    EXPECT_EQ(out[1], 500);
    b->stop();
    music.isQuiet = false;
    // The render with the playing buffer was counted too, so the count starts afresh.
    music.asked = 0;
    d->renderFrames(100);
    out = d->takeCaptured();
    EXPECT_EQ(music.asked, 100u);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -500);
    d->removeSource(&music);
}

TEST(Mixer, LostBufferRefusesUntilRestoredEmpty)
{
    auto d = manualDevice();
    SoundBuffer* b = dcBuffer(*d, 1000, d->mixRate());
    b->play(true);
    d->loseBuffers();
    EXPECT_TRUE(b->isLost());
    EXPECT_FALSE(b->isPlaying());
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(b->lock(0, 16, &p1, &n1, &p2, &n2), AudioResult::BufferLost);
    EXPECT_EQ(b->play(true), AudioResult::BufferLost);
    EXPECT_EQ(b->restore(), AudioResult::Ok);
    // Restoring does not resume the sound: the loss stopped the buffer, so it has to be played
    // again.
    EXPECT_EQ(b->play(true), AudioResult::Ok);
    d->renderFrames(64);
    // The old samples of 1000 are gone, so whoever restores a buffer must also fill it again.
    EXPECT_TRUE(audiotest::allZero(d->takeCaptured()));
}

TEST(Mixer, RefusesBadFormatsAndValues)
{
    auto d = manualDevice();
    AudioResult r;
    EXPECT_EQ(d->createBuffer(AudioFormat{22048, 3, 16}, 4096, &r), nullptr);
    EXPECT_EQ(r, AudioResult::BadFormat);
    // A frame of 16-bit stereo is 4 bytes, and 4098 is not a multiple of that.
    EXPECT_EQ(d->createBuffer(AudioFormat{22048, 2, 16}, 4098, &r), nullptr);
    EXPECT_EQ(r, AudioResult::InvalidParam);
    EXPECT_EQ(d->setPrimaryFormat(AudioFormat{22048, 2, 12}), AudioResult::BadFormat);
    SoundBuffer* b = d->createBuffer(AudioFormat{22048, 1, 16}, 4096, &r);
    ASSERT_TRUE(b);
    // 50 and 200001 lie outside DirectSound's range of 100 to 200000 Hz.
    EXPECT_EQ(b->setFrequency(50), AudioResult::InvalidParam);
    EXPECT_EQ(b->setFrequency(200001), AudioResult::InvalidParam);
    // 0 is full volume and the top of the scale, so a buffer can be lowered but not amplified.
    EXPECT_EQ(b->setVolume(1), AudioResult::InvalidParam);
    EXPECT_EQ(b->setPan(-10001), AudioResult::InvalidParam);
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    // Offset 4096 is the first byte past the buffer, and 4097 bytes are more than it holds;
    // neither is wrapped or cut to fit.
    EXPECT_EQ(b->lock(4096, 2, &p1, &n1, &p2, &n2), AudioResult::InvalidParam);
    EXPECT_EQ(b->lock(0, 4097, &p1, &n1, &p2, &n2), AudioResult::InvalidParam);
}

TEST(Mixer, StereoEightBitBuffersKeepTheirChannels)
{
    auto d = manualDevice();
    SoundBuffer* b = d->createBuffer(AudioFormat{d->mixRate(), 2, 8}, 1024, nullptr);
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->lock(0, 1024, &p1, &n1, &p2, &n2), AudioResult::Ok);
    // 8-bit samples are unsigned with silence at 0x80, so 0xC0 is +64, and times 256 that gives
    // 16384. Locking the whole ring from 0 does not wrap, so the first piece covers it all.
    for (uint32_t i = 0; i < n1; i += 2) {
        p1[i] = 0xC0;      // +64
        p1[i + 1] = 0x40;  // -64
    }
    b->unlock(p1, n1, p2, n2);
    b->play(true);
    d->renderFrames(16);
    std::vector<int16_t> out = d->takeCaptured();
    EXPECT_EQ(out[10], 16384);
    EXPECT_EQ(out[11], -16384);
}

TEST(Mixer, PumpRendersWhatTheClockSaysAndTheWavFileHoldsIt)
{
    platform::ManualClock clock(5000);
    platform::setClock(&clock);
    testkit::TempDir dir;
    std::string path = dir.file("out.wav");
    {
        auto d = manualDevice();
        ConstantSource source(1234.0f);
        d->addSource(&source);
        std::string error;
        // Output starts before the clock moves, so the file holds the frames from the very first
        // one.
        ASSERT_TRUE(d->startWavOutput(path, &error)) << error;
        clock.advance(100);
        d->pump();
        EXPECT_EQ(d->framesRendered(), 4410u);
        d->pump();
        EXPECT_EQ(d->framesRendered(), 4410u) << "no time passed";
        clock.advance(1);
        d->pump();
        // One more millisecond is 44.1 frames, of which the 44 whole ones are rendered.
        EXPECT_EQ(d->framesRendered(), 4454u);
        d->removeSource(&source);
    }  // closing the device finishes the file
    // The manual clock is a local of this test, so it must be taken out of use before it goes.
    platform::setClock(nullptr);
    testkit::WavData wav;
    std::string error;
    ASSERT_TRUE(testkit::readWavFile(path, wav, &error)) << error;
    EXPECT_EQ(wav.samplesPerSecond, 44100u);
    EXPECT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.samples.size(), 2u * 4454);
    EXPECT_EQ(wav.samples[0], 1234);
    EXPECT_EQ(wav.samples[1], -1234);
    EXPECT_EQ(wav.samples.back(), -1234);
}

}  // namespace
