// The movie's sound: the header lists, the three codings sample by sample, and the feeder's ring on
// an emulated cursor and on the client's headless audio device.
#include "movie_helpers.h"

#include "audio/audio_device.h"
#include "movie/codec_tables.h"
#include "platform/audio.h"

#include <climits>

namespace {

using movietest::MemoryMovie;
using movietest::MovieBytes;

std::vector<uint8_t> list2(std::initializer_list<uint8_t> items)
{
    std::vector<uint8_t> p = {9, 9, 9, 9, 0x10, 2, 0xAA, 0xBB, 0xFD};  // 4 bytes, a skipped item, the first list's end
    p.insert(p.end(), items);
    p.push_back(0x8A);
    return p;
}

TEST(MovieAudioHeader, ListsAndTheirValues)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        MovieAudioFormat expected;
        bool whole;
    } cases[] = {
        {"no items: the defaults", list2({}), {16, 1, 22050, 0}, true},
        {"one-byte values", list2({0x82, 1, 2, 0x83, 1, 7, 0x81, 1, 8}), {8, 2, 22050, 7}, true},
        {"rate in four bytes", list2({0x84, 4, 0x00, 0x00, 0xAC, 0x44}), {16, 1, 44100, 0}, true},
        {"rate in two bytes is signed", list2({0x84, 2, 0xAC, 0x44}), {16, 1, -21436, 0}, true},
        {"three bytes signed", list2({0x84, 3, 0x80, 0x00, 0x00}), {16, 1, -8388608, 0}, true},
        {"one byte signed", list2({0x82, 1, 0xFF}), {16, -1, 22050, 0}, true},
        {"four bytes unsigned, clamped", list2({0x84, 4, 0xFF, 0xFF, 0xFF, 0xFF}), {16, 1, INT32_MAX, 0}, true},
        {"unknown tags skipped", list2({0x99, 3, 1, 2, 3, 0x83, 1, 10}), {16, 1, 22050, 10}, true},
        {"an empty first list", {0, 0, 0, 0, 0xFD, 0x82, 1, 2, 0x8A}, {16, 2, 22050, 0}, true},
        {"ends inside the second list", {0, 0, 0, 0, 0xFD, 0x82, 1, 2, 0x83, 4, 1}, {16, 2, 22050, 0}, false},
        {"ends inside the first list", {0, 0, 0, 0, 0x10, 9}, {16, 1, 22050, 0}, false},
        {"shorter than its 4 bytes", {0, 0}, {16, 1, 22050, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieAudioFormat f = MovieAudioHeaderDefaults();
        EXPECT_EQ(MovieParseAudioHeaderPayload(c.payload.data(), c.payload.size(), f), c.whole);
        EXPECT_EQ(f.bitsPerSample, c.expected.bitsPerSample);
        EXPECT_EQ(f.channels, c.expected.channels);
        EXPECT_EQ(f.sampleRate, c.expected.sampleRate);
        EXPECT_EQ(f.compression, c.expected.compression);
    }
}

TEST(MovieAudioXa, ChosenNibbles)
{
    struct Case {
        const char* what;
        int nibble, filter, shift;
        int32_t s1, s2;
        int16_t expected;
    } cases[] = {
        {"filter 0, shift 12: 7", 7, 0, 12, 0, 0, 7},
        {"filter 0, shift 12: 8 is -8", 8, 0, 12, 0, 0, -8},
        {"filter 1 predicts 240/256 of the last", 0, 1, 12, 1000, 0, 938},
        {"filter 1, shift 0", 1, 1, 0, 937, 0, 4974},
        {"filter 2 uses both samples", 0, 2, 12, 1000, 500, 1391},    // (460000 - 104000 + 128) >> 8
        {"filter 3", 15, 3, 4, -2000, -1000, -2459},  // (-65536 - 784000 + 220000 + 128) >> 8
        {"clamped high", 7, 2, 0, 30000, 0, 32767},
        {"clamped low", 8, 2, 0, -30000, 0, -32768},
        {"filters 4-15 use filter & 3: 5 is 1", 0, 5, 12, 1000, 0, 938},
        {"filter 12 is 0", 3, 12, 12, 1000, 1000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A mono unit whose first sample is the nibble (high nibble of byte 1).
        uint8_t unit[15] = {};
        unit[0] = static_cast<uint8_t>(c.filter << 4 | c.shift);
        unit[1] = static_cast<uint8_t>(c.nibble << 4);
        XaPredictor p{c.s1, c.s2};
        int16_t out[56];
        DecodeXaAdpcmMono(unit, 1, p, out);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[1], c.expected);  // both channels
    }
}

TEST(MovieAudioXa, StereoUnitsHaveAFilterAndShiftPerChannel)
{
    uint8_t unit[30] = {};
    unit[0] = 0x01;  // left filter 0, right filter 1
    unit[1] = 0xC0;  // left shift 12, right shift 0
    unit[2] = 0x71;  // left 7, right 1
    unit[3] = 0x80;  // left -8, right 0
    XaPredictor left, right{937, 0};
    int16_t out[56];
    DecodeXaAdpcmStereo(unit, 1, left, right, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 4974);
    EXPECT_EQ(out[2], -8);
    EXPECT_EQ(out[3], (240 * 4974 - 0 * 937 + 128) >> 8);
    EXPECT_EQ(left.s1, out[54]);
    EXPECT_EQ(right.s2, out[53]);
}

TEST(MovieAudioXa, AChunkDecodesWholeUnitsFromItsPredictorsAndIgnoresTrailingBytes)
{
    MovieAudioFormat f{16, 1, 22050, kMovieAudioXa};
    std::vector<uint8_t> payload = {0, 0, 0, 0};
    datagen::putLe16(payload, 1000);  // previous
    datagen::putLe16(payload, 0);     // before it
    datagen::putLe16(payload, 0);
    datagen::putLe16(payload, 0);
    std::vector<uint8_t> unit(15, 0);
    unit[0] = 0x1C;  // filter 1, shift 12
    payload.insert(payload.end(), unit.begin(), unit.end());
    payload.insert(payload.end(), {1, 2, 3, 4, 5, 6, 7});  // not a whole unit
    EXPECT_EQ(MovieDecodedAudioBytes(f, payload.data(), payload.size()), 112);
    MovieAudioDecoder d;
    std::vector<int16_t> out(56);
    EXPECT_EQ(MovieDecodeAudioPayload(f, d, payload.data(), payload.size(), out.data()), 112u);
    EXPECT_EQ(out[0], 938);
    EXPECT_EQ(out[2], (240 * 938 + 128) >> 8);
    f.channels = 2;
    EXPECT_EQ(MovieDecodedAudioBytes(f, payload.data(), payload.size()), 0);  // 22 bytes hold no stereo unit
}

TEST(MovieAudioIma, ChosenNibblesAndTheStateAcrossChunks)
{
    ImaChannel left, right;
    int16_t out[4];
    const uint8_t first[] = {0x7F};
    DecodeImaAdpcmStereo(first, 1, left, right, out);
    EXPECT_EQ(out[0], 11);  // step 7: 0 + 7 + 3 + 1
    EXPECT_EQ(out[1], -11);
    EXPECT_EQ(left.index, 8);
    EXPECT_EQ(right.index, 8);
    const uint8_t second[] = {0x80, 0x00};
    DecodeImaAdpcmStereo(second, 1, left, right, out);
    EXPECT_EQ(out[0], 9);    // step 16: -(16 >> 3)
    EXPECT_EQ(out[1], -9);   // +2
    EXPECT_EQ(left.index, 7);

    // The movie's decoder keeps both channels from chunk to chunk, and codes stereo whatever the
    // header says about the channels.
    MovieAudioFormat f{16, 1, 22050, kMovieAudioIma};
    MovieAudioDecoder d;
    std::vector<int16_t> samples(4);
    EXPECT_EQ(MovieDecodeAudioPayload(f, d, first, 1, samples.data()), 4u);
    EXPECT_EQ(MovieDecodeAudioPayload(f, d, second, 1, samples.data()), 4u);
    EXPECT_EQ(samples[0], 9);
    EXPECT_EQ(samples[1], -9);
}

TEST(MovieAudioIma, TheStepTableGrowsByATenthAStepFromSevenTo32767)
{
    EXPECT_EQ(moviecodec::kImaSteps[0], 7);
    EXPECT_EQ(moviecodec::kImaSteps[88], 32767);
    for (int i = 1; i < 89; ++i) {
        EXPECT_GT(moviecodec::kImaSteps[i], moviecodec::kImaSteps[i - 1]) << i;
        if (i > 20) {
            EXPECT_NEAR(moviecodec::kImaSteps[i] / static_cast<double>(moviecodec::kImaSteps[i - 1]), 1.1, 0.011) << i;
        }
    }
}

TEST(MovieAudioIma, TheMonoDecoderTakesTheHighNibbleAtEvenPositions)
{
    const uint8_t in[] = {0x70, 0x07};
    ImaChannel c;
    int16_t out[3];
    DecodeImaAdpcmMono(1, in, 3, c, out);  // starting at an odd position: low nibble first
    EXPECT_EQ(out[0], 0);   // the low nibble 0 of the first byte: 7 >> 3 = 0
    EXPECT_EQ(out[1], 0);   // the high nibble 0 of the second byte
    EXPECT_EQ(out[2], 11);  // its low nibble 7 at step 7 (the index stayed 0)
}

TEST(MovieAudioPcm, TheFrameCountNeverReachesPastThePayload)
{
    std::vector<uint8_t> p;
    datagen::putLe32(p, 1000);
    for (int i = 0; i < 10; ++i) datagen::putLe16(p, static_cast<uint16_t>(i * 100));
    MovieAudioFormat mono{16, 1, 22050, kMovieAudioPcm};
    EXPECT_EQ(MovieDecodedAudioBytes(mono, p.data(), p.size()), 40);
    MovieAudioDecoder d;
    std::vector<int16_t> out(20);
    MovieDecodeAudioPayload(mono, d, p.data(), p.size(), out.data());
    EXPECT_EQ(out[18], 900);
    EXPECT_EQ(out[19], 900);
    MovieAudioFormat stereo{16, 2, 22050, kMovieAudioPcm};
    EXPECT_EQ(MovieDecodedAudioBytes(stereo, p.data(), p.size()), 20);
    EXPECT_EQ(MovieDecodedAudioBytes(stereo, p.data(), 3), 0);
    MovieAudioFormat other{16, 2, 22050, 3};
    EXPECT_EQ(MovieDecodedAudioBytes(other, p.data(), p.size()), -1);
}

// The feeder on the emulated cursor (no sound device): 882 bytes a cycle in a 32,768-byte ring.
struct Feeder : testing::Test {
    std::unique_ptr<MemoryMovie> movie;
    std::unique_ptr<MoviePlayer> player;

    void open(const MovieBytes& m)
    {
        movie = std::make_unique<MemoryMovie>(m.bytes);
        player = movietest::openPlayer(*movie);
    }
};

TEST_F(Feeder, WithNothingQueuedTheClockStillAdvancesAndTheRoomIsFilled)
{
    open(MovieBytes().chunk("SCHl", datagen::movieAudioHeader(2, 22050, 0)));
    MovieAudioCreateBuffer(*player);
    EXPECT_TRUE(player->emulated);
    EXPECT_EQ(player->ringSize, 32768u);
    player->audioClock.store(0);
    for (int i = 1; i <= 5; ++i) {
        MovieAudioFeederCycle(*player);
        EXPECT_EQ(player->audioClock.load(), i);
        EXPECT_EQ(player->writeCursor, player->emulatedCursor & ~3u);
    }
}

TEST_F(Feeder, ABlockWaitsForRoomAndSetsTheClockToItsFrame)
{
    MovieBytes m;
    m.chunk("SCHl", datagen::movieAudioHeader(2, 22050, 0)).chunk("pQGT", movietest::flatFrame()).chunk("pQGT", movietest::flatFrame());
    m.chunk("SCDl", movietest::pcm(400));  // 1,600 bytes: two cycles of room
    open(m);
    for (int i = 0; i < 4; ++i) MovieReadChunk(*player);
    ASSERT_EQ(player->audioQueued.load(), 1);
    MovieAudioCreateBuffer(*player);
    player->audioClock.store(0);
    MovieAudioFeederCycle(*player);  // 882 bytes of room: not yet
    EXPECT_EQ(player->audioQueued.load(), 1);
    EXPECT_EQ(player->audioClock.load(), 0);
    MovieAudioFeederCycle(*player);
    EXPECT_EQ(player->audioQueued.load(), 0);
    EXPECT_EQ(player->audioClock.load(), 2);  // the block came after two video chunks
    EXPECT_EQ(player->writeCursor, 1600u);
}

TEST_F(Feeder, ABlockLargerThanTheRingGoesInPieces)
{
    MovieBytes m;
    m.chunk("SEAD").chunk("SCDl", std::vector<uint8_t>(32768, 0x11));  // 131,072 bytes of sound
    open(m);
    MovieReadChunk(*player);
    ASSERT_EQ(MovieReadChunk(*player), kChunkAudio);
    MovieAudioCreateBuffer(*player);
    int cycles = 0;
    while (player->audioQueued.load() > 0 && cycles < 1000) {
        MovieAudioFeederCycle(*player);
        ++cycles;
    }
    EXPECT_EQ(player->audioQueued.load(), 0);
    EXPECT_LE(cycles, 131072 / 880 + 2);
}

// On the client's audio device (headless, rendered on request) the blocks reach the mix.
TEST_F(Feeder, BlocksPlayInAStreamOfTheClientsDevice)
{
    movietest::ManualClockScope clock;
    platform::AudioDevice* device = acquireAudioDevice();
    ASSERT_NE(device, nullptr);
    device->playPrimary();
    device->setCapture(true);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 1000; ++i) {
        ramp.push_back(static_cast<int16_t>(i * 20));
        ramp.push_back(static_cast<int16_t>(-i * 20));
    }
    MovieBytes m;
    m.chunk("SCHl", datagen::movieAudioHeader(2, 22050, 0)).chunk("SCDl", datagen::moviePcmData(ramp, 2));
    open(m);
    movie->control.flags |= movieflag::Audio;
    movie->control.soundDevice = device;
    MovieReadChunk(*player);
    ASSERT_EQ(MovieReadChunk(*player), kChunkAudio);
    MovieAudioCreateBuffer(*player);
    ASSERT_FALSE(player->emulated);
    ASSERT_NE(movie->control.streamBuffer, nullptr);
    EXPECT_EQ(movie->control.streamBuffer->size(), 32768u);
    // The block goes in once the play cursor has moved past its length: a whole ring of silence
    // first, then the ramp.
    for (int i = 0; i < 120; ++i) {
        device->renderFrames(441);  // 10 ms at 44,100 Hz
        MovieAudioFeederCycle(*player);
    }
    EXPECT_EQ(player->audioQueued.load(), 0);
    std::vector<int16_t> mixed = device->takeCaptured();
    // At 44,100 Hz every other output frame is a sample of the 22,050 Hz block.
    size_t start = 0;
    while (start + 1 < mixed.size() && !(mixed[start] == 20 && mixed[start + 1] == -20)) start += 2;
    ASSERT_LT(start + 4000, mixed.size());
    for (int i = 1; i < 1000; i += 37) {
        EXPECT_EQ(mixed[start + 4 * (i - 1)], i * 20) << i;
        EXPECT_EQ(mixed[start + 4 * (i - 1) + 1], -i * 20) << i;
    }
    MovieAudioReleaseBuffer(*player);
    releaseAudioDevice();
}

TEST_F(Feeder, AStoppedOutputLeavesTheMovieOnTheEmulatedCursor)
{
    movietest::ManualClockScope clock;
    platform::AudioDevice* device = acquireAudioDevice();
    ASSERT_NE(device, nullptr);
    MovieBytes m;
    m.chunk("SCHl", datagen::movieAudioHeader(2, 22050, 0));
    open(m);
    movie->control.soundDevice = device;
    ASSERT_EQ(MovieReadChunk(*player), kChunkHeader);  // the rate the stream plays at

    device->stopPrimary();  // sound switched off
    MovieAudioCreateBuffer(*player);
    EXPECT_TRUE(player->emulated);
    EXPECT_EQ(movie->control.streamBuffer, nullptr);

    // Playing, but its cursor never moves (nothing renders): after a while the feeder goes on alone.
    device->playPrimary();
    player->bufferStarted.store(false);
    MovieAudioCreateBuffer(*player);
    ASSERT_FALSE(player->emulated);
    int before = player->audioClock.load();
    for (int i = 0; i < 150; ++i) MovieAudioFeederCycle(*player);
    EXPECT_TRUE(player->emulated);
    EXPECT_GT(player->audioClock.load(), before + 40);
    MovieAudioReleaseBuffer(*player);
    releaseAudioDevice();
}

}  // namespace
