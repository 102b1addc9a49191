// The movie's sound: the audio format of the header chunks, the three codings (16-bit PCM, the 4-bit
// ADPCM with XA prediction filters, headerless IMA ADPCM stereo) decoded into 16-bit stereo blocks,
// and the feeder that moves the queued blocks into a stream of the client's audio device and keeps
// the audio clock the video is paced against (on an emulated play cursor when there is no device).
#pragma once

#include <cstddef>
#include <cstdint>

struct MoviePlayer;

// Compression values of the audio format.
constexpr int kMovieAudioPcm = 0;
constexpr int kMovieAudioXa = 7;
constexpr int kMovieAudioIma = 10;

struct MovieAudioFormat {
    int bitsPerSample = 0;  // recorded; every coding gives 16-bit samples
    int channels = 0;       // 2 is stereo, anything else mono
    int sampleRate = 0;
    int compression = 0;
};

// The defaults a header starts from, and what a "SEAD" chunk sets.
MovieAudioFormat MovieAudioHeaderDefaults();
MovieAudioFormat MovieAudioFixedFormat();

// Reads an audio header payload into the format (which starts from the defaults): 4 bytes, a list of
// items ended by 0xFD (skipped), then a list ended by 0x8A whose tags 0x81-0x84 give bits, channels,
// compression and rate. False when the payload ends before a list does (what was read stands).
bool MovieParseAudioHeaderPayload(const uint8_t* payload, size_t length, MovieAudioFormat& format);

// The two samples an XA-style channel predicts from: s1 the most recent, s2 the one before.
struct XaPredictor {
    int32_t s1 = 0;
    int32_t s2 = 0;
};
// An IMA ADPCM channel: its predicted sample and its step index (0-88).
struct ImaChannel {
    int32_t predictor = 0;
    int32_t index = 0;
};

// 28 frames per unit (15 bytes mono, 30 bytes stereo) written as stereo frames (left, right); a mono
// unit writes each sample to both channels. Filters 4-15 use the row of filter & 3.
void DecodeXaAdpcmMono(const uint8_t* units, size_t unitCount, XaPredictor& channel, int16_t* stereoOut);
void DecodeXaAdpcmStereo(const uint8_t* units, size_t unitCount, XaPredictor& left, XaPredictor& right,
                         int16_t* stereoOut);
// One stereo frame per byte (left in the high nibble).
void DecodeImaAdpcmStereo(const uint8_t* input, size_t bytes, ImaChannel& left, ImaChannel& right, int16_t* stereoOut);
// count mono samples: a sample at an even position (counted from startPosition) comes from the high
// nibble of the current byte, one at an odd position from its low nibble, which then moves on a byte.
void DecodeImaAdpcmMono(int startPosition, const uint8_t* input, size_t count, ImaChannel& channel, int16_t* out);

// The decoder state that lasts from chunk to chunk: the IMA channels (for the whole movie).
struct MovieAudioDecoder {
    ImaChannel ima[2];
};

// Bytes of 16-bit stereo a data payload decodes to in the format (PCM counts never reach past the
// payload); -1 for a compression the movie player does not know.
long MovieDecodedAudioBytes(const MovieAudioFormat& format, const uint8_t* payload, size_t length);
// Decodes a data payload into out (MovieDecodedAudioBytes bytes of room: left and right samples) and
// returns the bytes written.
size_t MovieDecodeAudioPayload(const MovieAudioFormat& format, MovieAudioDecoder& decoder, const uint8_t* payload,
                               size_t length, int16_t* out);

// The feeder's steps.
// At PlayMovie, with movieflag::Audio: takes the client's audio device when the control record has
// none. Always 0.
int MovieAudioInitDevice(MoviePlayer& player);
// In the first playing cycle: the stream buffer at the movie's rate, playing looping; the emulated
// cursor when there is no device, no buffer or the device's output is stopped.
void MovieAudioCreateBuffer(MoviePlayer& player);
// Non-zero when no feeder could be started. On a manual clock the feeder runs inside the player's
// own waits instead of on a thread of its own.
int MovieAudioStartThread(MoviePlayer& player);
void MovieAudioStopThread(MoviePlayer& player);
void MovieAudioReleaseBuffer(MoviePlayer& player);
void MovieAudioShutdownDevice(MoviePlayer& player);
// One feeder cycle (the thread runs one every 15 ms).
void MovieAudioFeederCycle(MoviePlayer& player);
// The player's waits: sleeps ms (0 yields); on a manual clock it advances the clock, lets the headless
// audio output render what is due and runs the feeder cycles that fall due.
void MovieSleep(MoviePlayer& player, uint32_t ms);
