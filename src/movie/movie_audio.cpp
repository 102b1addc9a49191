/*
 * Turns a movie's sound payloads into interleaved 16-bit stereo samples and feeds them into a
 * stream buffer used as a ring. The parsed header gives the format, which picks the decoder and
 * the size of its output. Each feeder cycle copies queued blocks in behind the play cursor and
 * moves the audio clock; without a usable stream it runs on an emulated cursor, so the clock still
 * moves. The cycles run on their own thread, or inside MovieSleep when the clock is manual. At the
 * end the thread stops first, then the buffer goes, then the device.
 */
#include "movie/movie_audio.h"

#include "audio/audio_device.h"
#include "base/bytes.h"
#include "base/report.h"
#include "movie/codec_tables.h"
#include "movie/movie_player.h"
#include "platform/audio.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cstring>

MovieAudioFormat MovieAudioHeaderDefaults() { return MovieAudioFormat{16, 1, 22050, kMovieAudioPcm}; }
MovieAudioFormat MovieAudioFixedFormat() { return MovieAudioFormat{16, 2, 22050, kMovieAudioIma}; }

// Skips four bytes, then walks two lists of tag, length byte and data, the first ended by 0xFD and
// the second by 0x8A. A field without an item keeps the value the caller put in f. Every read is
// checked against the length; on false, fields read before the break have already been changed.
bool MovieParseAudioHeaderPayload(const uint8_t* p, size_t length, MovieAudioFormat& f)
{
    if (!p || length < 4) return false;
    size_t pos = 4;
    for (;;) {  // the first list: every item skipped
        if (pos >= length) return false;
        uint8_t tag = p[pos++];
        if (tag == 0xFD) break;
        if (pos >= length) return false;
        size_t n = p[pos++];
        if (n > length - pos) return false;
        pos += n;
    }
    for (;;) {
        if (pos >= length) return false;
        uint8_t tag = p[pos++];
        if (tag == 0x8A) break;
        if (pos >= length) return false;
        size_t n = p[pos++];
        if (n > length - pos) return false;
        uint32_t v = 0;
        // Big-endian; of an item longer than four bytes only the last four remain.
        for (size_t i = 0; i < n; ++i) v = v << 8 | p[pos + i];
        pos += n;
        int64_t value = v;
        // Values of one to three bytes are signed. Bytes 56 22 give 22050, but AC 44 has its top
        // bit set and gives 44100 - 65536 = -21436, so 44100 needs the three bytes 00 AC 44.
        // Four-byte values stay unsigned here and are clamped below.
        if (n >= 1 && n <= 3 && ((v >> (8 * n - 1)) & 1)) value = static_cast<int64_t>(v) - (int64_t{1} << (8 * n));
        int field = static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        switch (tag) {
        case 0x81: f.bitsPerSample = field; break;
        case 0x82: f.channels = field; break;
        case 0x83: f.compression = field; break;
        case 0x84: f.sampleRate = field; break;
        default: break;
        }
    }
    return true;
}

namespace {


inline void putSample(int16_t* out, int32_t v) { *out = static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Decodes one nibble: its scaled difference plus a prediction from the two samples before, all in
// 1/256 units, with 128 added to round. With filter 0 and shift 0, nibble 7 becomes 7340032 and
// then the sample 28672.
inline int32_t xaSample(int nibble, int filter, int shift, XaPredictor& p)
{
    int32_t n = nibble >= 8 ? nibble - 16 : nibble;
    // The nibble goes into the top four bits, by way of unsigned because shifting a negative value
    // left was undefined before C++20; the right shift then brings it down with its sign.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(n) << 28) >> (shift + 8);
    int f = filter & 3;
    int32_t x = (d + moviecodec::kXaPrevious[f] * p.s1 + moviecodec::kXaBefore[f] * p.s2 + 128) >> 8;
    // Clamped before it is stored, so the history stays within 16 bits and the products above fit
    // in 32.
    x = std::clamp(x, -32768, 32767);
    p.s2 = p.s1;
    p.s1 = x;
    return x;
}


// The signed difference of every nibble at every step.
const std::array<std::array<int32_t, 16>, 89>& imaDifferences()
{
    static const auto table = [] {
        std::array<std::array<int32_t, 16>, 89> t{};
        for (int s = 0; s < 89; ++s) {
            int step = moviecodec::kImaSteps[s];
            for (int n = 0; n < 16; ++n) {
                // Each part is shifted by itself and loses its own fraction, so the sum must not
                // be folded into one multiplication: step 7 with nibble 7 gives 0 + 7 + 3 + 1 =
                // 11, not 13.
                int32_t d = step >> 3;
                if (n & 4) d += step;
                if (n & 2) d += step >> 1;
                if (n & 1) d += step >> 2;
                t[static_cast<size_t>(s)][static_cast<size_t>(n)] = (n & 8) ? -d : d;
            }
        }
        return t;
    }();
    return table;
}

// The nibble uses the step index left by the one before and then moves it. From predictor 0 and
// index 0, nibble 7 gives the sample 11 and index 8, so the next step is 16. The index is clamped
// on entry too, as it picks the table row.
inline int32_t imaSample(int nibble, ImaChannel& c)
{
    int index = std::clamp<int>(c.index, 0, 88);
    c.predictor = std::clamp(c.predictor + imaDifferences()[static_cast<size_t>(index)][static_cast<size_t>(nibble)], -32768, 32767);
    c.index = std::clamp(index + moviecodec::kImaIndexStep[nibble & 7], 0, 88);
    return c.predictor;
}

}  // namespace

// A unit is one byte of filter and shift, then 14 bytes of two nibbles, high one first. Each of
// the 28 samples is written twice, to left and right, so a unit fills 112 bytes of out.
void DecodeXaAdpcmMono(const uint8_t* units, size_t unitCount, XaPredictor& channel, int16_t* out)
{
    for (size_t u = 0; u < unitCount; ++u) {
        const uint8_t* unit = units + 15 * u;
        int filter = unit[0] >> 4, shift = unit[0] & 15;
        for (int i = 1; i < 15; ++i) {
            for (int nibble : {unit[i] >> 4, unit[i] & 15}) {
                int32_t x = xaSample(nibble, filter, shift, channel);
                putSample(out++, x);
                putSample(out++, x);
            }
        }
    }
}

// A unit is 30 bytes: the filters, the shifts, then 28 bytes with the left nibble high and the
// right one low. That makes 28 stereo pairs, again 112 bytes.
void DecodeXaAdpcmStereo(const uint8_t* units, size_t unitCount, XaPredictor& left, XaPredictor& right, int16_t* out)
{
    for (size_t u = 0; u < unitCount; ++u) {
        const uint8_t* unit = units + 30 * u;
        int leftFilter = unit[0] >> 4, rightFilter = unit[0] & 15;
        int leftShift = unit[1] >> 4, rightShift = unit[1] & 15;
        for (int i = 2; i < 30; ++i) {
            putSample(out++, xaSample(unit[i] >> 4, leftFilter, leftShift, left));
            putSample(out++, xaSample(unit[i] & 15, rightFilter, rightShift, right));
        }
    }
}

void DecodeImaAdpcmStereo(const uint8_t* input, size_t bytes, ImaChannel& left, ImaChannel& right, int16_t* out)
{
    for (size_t i = 0; i < bytes; ++i) {
        putSample(out++, imaSample(input[i] >> 4, left));
        putSample(out++, imaSample(input[i] & 15, right));
    }
}

// Unlike the XA mono decoder this writes each sample once. An even position is a high nibble, an
// odd one a low nibble, and input must point at the byte holding the first. Start 1 with count 2
// reads the low nibble of byte 0, then the high nibble of byte 1.
void DecodeImaAdpcmMono(int startPosition, const uint8_t* input, size_t count, ImaChannel& channel, int16_t* out)
{
    for (size_t i = 0; i < count; ++i) {
        bool high = ((static_cast<size_t>(startPosition) + i) & 1) == 0;
        putSample(out++, imaSample(high ? *input >> 4 : *input & 15, channel));
        if (!high) ++input;
    }
}

namespace {
bool stereo(const MovieAudioFormat& f) { return f.channels == 2; }
size_t xaUnitBytes(const MovieAudioFormat& f) { return stereo(f) ? 30 : 15; }
constexpr size_t kXaHeaderBytes = 12;
}  // namespace

// Bytes of stereo output a payload gives: 0 when it is too short, -1 for an unknown compression.
// PCM starts with a 32-bit count of sample frames; a 12-byte payload holds at most two stereo or
// four mono ones, so 8 or 16 bytes. XA counts whole units only, and IMA gives four bytes for each
// input byte whatever the channel count.
long MovieDecodedAudioBytes(const MovieAudioFormat& f, const uint8_t* payload, size_t length)
{
    switch (f.compression) {
    case kMovieAudioPcm: {
        if (length < 4) return 0;
        size_t n = readLeU32(payload);
        n = std::min(n, (length - 4) / (stereo(f) ? 4 : 2));  // never past the payload
        return static_cast<long>(n * 4);
    }
    case kMovieAudioXa:
        return length < kXaHeaderBytes ? 0 : static_cast<long>((length - kXaHeaderBytes) / xaUnitBytes(f) * 112);
    case kMovieAudioIma:
        return static_cast<long>(length * 4);
    default:
        return -1;
    }
}

// The caller must give samples room for what MovieDecodedAudioBytes returns for the same
// arguments. IMA state lives in the decoder and runs on from one payload to the next, so those
// payloads must be decoded in order and without gaps.
size_t MovieDecodeAudioPayload(const MovieAudioFormat& f, MovieAudioDecoder& decoder, const uint8_t* payload,
                               size_t length, int16_t* samples)
{
    long bytes = MovieDecodedAudioBytes(f, payload, length);
    if (bytes <= 0) return 0;
    switch (f.compression) {
    case kMovieAudioPcm: {
        size_t n = static_cast<size_t>(bytes) / 4;
        const uint8_t* p = payload + 4;
        for (size_t i = 0; i < n; ++i) {
            int16_t left = static_cast<int16_t>(readLe16(p));
            int16_t right = stereo(f) ? static_cast<int16_t>(readLe16(p + 2)) : left;
            p += stereo(f) ? 4 : 2;
            samples[2 * i] = left;
            samples[2 * i + 1] = right;
        }
        break;
    }
    case kMovieAudioXa: {
        // XA carries its starting history in each payload, so nothing is kept between payloads.
        XaPredictor left{static_cast<int16_t>(readLe16(payload + 4)), static_cast<int16_t>(readLe16(payload + 6))};
        XaPredictor right{static_cast<int16_t>(readLe16(payload + 8)), static_cast<int16_t>(readLe16(payload + 10))};
        size_t units = static_cast<size_t>(bytes) / 112;
        if (stereo(f)) DecodeXaAdpcmStereo(payload + kXaHeaderBytes, units, left, right, samples);
        else DecodeXaAdpcmMono(payload + kXaHeaderBytes, units, left, samples);
        break;
    }
    case kMovieAudioIma:
        DecodeImaAdpcmStereo(payload, length, decoder.ima[0], decoder.ima[1], samples);
        break;
    default:
        return 0;
    }
    return static_cast<size_t>(bytes);
}

// ---------------------------------------------------------------------------------------------------
// The feeder.

namespace {

constexpr uint32_t kDefaultStreamBytes = 32768;
constexpr uint32_t kEmulatedStep = 882;  // bytes the emulated cursor moves a cycle
constexpr uint32_t kFeederPeriodMs = 15;
// Cycles of a stream whose play cursor does not move before the feeder goes on without it: the
// output stopped (sound switched off), so the video keeps its pace on the emulated cursor.
constexpr int kStallCycles = 100;

uint32_t wantedStreamBytes(const MoviePlayer& player)
{
    const MovieControl& c = *player.control;
    uint32_t bytes = kDefaultStreamBytes;
    if ((c.flags & movieflag::StreamSizeFromCaller) && c.callerBuffer) bytes = c.callerBuffer->size();
    // Whole 4-byte stereo frames only, so 1002 becomes 1000.
    bytes &= ~3u;
    return std::max<uint32_t>(bytes, 64);
}

// For a movie that has no stream from the start. writeStream then does nothing, while both cursors
// still go round a ring of the default size.
void useEmulatedCursor(MoviePlayer& player)
{
    player.emulated = true;
    player.ringSize = kDefaultStreamBytes;
    player.emulatedCursor = 0;
    player.writeCursor = 0;
}

// Copies (or, with a null source, zeroes) bytes into the stream at the write cursor. A lost stream
// is restored and locked again; another failure leaves it unwritten.
void writeStream(MoviePlayer& player, const uint8_t* source, uint32_t bytes)
{
    platform::SoundBuffer* stream = player.control->streamBuffer;
    if (player.emulated || !stream || bytes == 0) return;
    uint8_t *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    platform::AudioResult r = platform::AudioResult::BufferLost;
    // The result starts as BufferLost just to enter the loop. When no lock succeeds the caller
    // still advances the write cursor, so that stretch of sound is lost but the timing holds.
    for (int tries = 0; tries < 3 && r == platform::AudioResult::BufferLost; ++tries) {
        r = stream->lock(player.writeCursor, bytes, &p1, &n1, &p2, &n2);
        if (r == platform::AudioResult::BufferLost) stream->restore();
    }
    if (r != platform::AudioResult::Ok) return;
    if (source) {
        std::memcpy(p1, source, n1);
        if (n2) std::memcpy(p2, source + n1, n2);
    } else {
        std::memset(p1, 0, n1);
        if (n2) std::memset(p2, 0, n2);
    }
    stream->unlock(p1, n1, p2, n2);
}

void advanceWrite(MoviePlayer& player, uint32_t bytes) { player.writeCursor = (player.writeCursor + bytes) % player.ringSize; }

}  // namespace

// A missing device is not an error: MovieAudioCreateBuffer then picks the emulated cursor.
// deviceCreated marks a device acquired here, which MovieAudioShutdownDevice must release.
int MovieAudioInitDevice(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    if (!(c.flags & movieflag::Audio)) return 0;
    if (!c.soundDevice) {
        c.soundDevice = acquireAudioDevice();
        player.deviceCreated = c.soundDevice != nullptr;
    }
    if (!c.soundDevice) c.callerBuffer = nullptr;
    return 0;
}

// Needs audioFormat filled in, for the sample rate. The stream is always 16-bit stereo, as the
// payload decoder's output is. It starts playing before any block is written, since the feeder
// finds room only once the play cursor moves.
void MovieAudioCreateBuffer(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    platform::AudioDevice* device = c.soundDevice;
    const int rate = player.audioFormat.sampleRate;
    platform::SoundBuffer* stream = nullptr;
    const char* why = nullptr;
    if (!device) {
        why = "there is no sound device";
    } else if (!device->isPrimaryPlaying()) {
        why = "the sound output is stopped";
    } else if (rate < static_cast<int>(platform::kAudioFrequencyMin) || rate > static_cast<int>(platform::kAudioFrequencyMax)) {
        why = "the sample rate is outside what the mixer plays";
    } else {
        platform::AudioFormat format{static_cast<uint32_t>(rate), 2, 16};
        platform::AudioResult r = platform::AudioResult::Ok;
        stream = device->createBuffer(format, wantedStreamBytes(player), &r);
        if (stream && (stream->setFrequency(platform::kAudioFrequencyOriginal) != platform::AudioResult::Ok ||
                       stream->play(true) != platform::AudioResult::Ok)) {
            device->releaseBuffer(stream);
            stream = nullptr;
        }
        if (!stream) why = "the stream buffer cannot be made";
    }
    c.streamBuffer = stream;
    if (stream) {
        player.emulated = false;
        player.ringSize = stream->size();
        player.writeCursor = 0;
        player.lastPlayCursor = 0;
        player.stalledCycles = 0;
    } else {
        ZQReport::message("MovieAudioCreateBuffer: %s; the movie keeps time on an emulated play cursor.\n", why);
        useEmulatedCursor(player);
    }
    player.blockDone = 0;
    // Set last, because a feeder cycle returns at once until it reads true and must not see a
    // half-made ring.
    player.bufferStarted.store(true);
}

void MovieAudioFeederCycle(MoviePlayer& player)
{
    if (!player.bufferStarted.load()) return;
    MovieControl& c = *player.control;
    uint32_t play = 0;
    if (!player.emulated && c.streamBuffer) {
        c.streamBuffer->getCurrentPosition(&play, nullptr);
        // The count goes up only in cycles where the cursor stood still and returns to zero when
        // it moves, so 100 in a row, about 1.5 seconds, are needed. The emulated cursor goes on
        // from where the real one stopped, in the same ring, so the write cursor stays valid.
        if (play == player.lastPlayCursor && ++player.stalledCycles >= kStallCycles) {
            ZQReport::warning("MovieAudioFeederThread: the stream has stopped playing; the movie keeps time on an emulated play cursor.\n");
            player.emulated = true;
            player.emulatedCursor = play;
        } else if (play != player.lastPlayCursor) {
            player.stalledCycles = 0;
        }
        player.lastPlayCursor = play;
    }
    if (player.emulated) {
        player.emulatedCursor = (player.emulatedCursor + kEmulatedStep) % player.ringSize;
        play = player.emulatedCursor;
    }
    // The room runs from the write cursor forward to the play cursor. In a ring of 32768 with
    // write at 30000 and play at 2000 it is 2000 - 30000 + 32768 = 4768; the unsigned subtraction
    // wraps and the addition brings it back. Equal cursors mean no room.
    uint32_t room = play - player.writeCursor;
    if (player.writeCursor > play) room += player.ringSize;
    // The emulated step is no multiple of four: a room of 882 is used as 880, and the other two
    // bytes count in the next cycle.
    room &= ~3u;

    const MovieAudioEntry* e = MoviePeekAudio(player);
    if (!e) {
        // Nothing queued: silence into all the room, and the clock goes on.
        writeStream(player, nullptr, room);
        // The silence takes up all the room, so a block queued next waits until the play cursor
        // has moved on far enough.
        advanceWrite(player, room);
        player.audioClock.fetch_add(1);
        return;
    }
    const uint8_t* block = e->block.load();
    uint32_t remaining = e->length - player.blockDone;
    uint32_t piece = 0;
    // A block normally goes in whole or waits. Room is always less than the ring, so a block as
    // long as the ring would wait for ever; it goes in pieces, with blockDone counting the bytes
    // already written.
    if (remaining <= room) piece = remaining;
    else if (e->length >= player.ringSize) piece = room;  // a block the ring cannot hold goes in pieces
    // An empty block passes, so that it sets the clock and leaves the queue instead of blocking
    // it.
    if (piece == 0 && remaining != 0) return;
    writeStream(player, block + player.blockDone, piece);
    advanceWrite(player, piece);
    // Only a block's first piece sets the clock, at the time it is written.
    if (player.blockDone == 0) player.audioClock.store(e->frame);
    player.blockDone += piece;
    if (player.blockDone >= e->length) {
        player.blockDone = 0;
        MovieFreeAudio(player);
    }
}

// The thread holds a reference to the player, which must therefore outlive it until
// MovieAudioStopThread has joined it. feederRun is set first, or the loop would end at once.
int MovieAudioStartThread(MoviePlayer& player)
{
    player.feederRun.store(true);
    if (platform::clock().isManual()) {
        // A clock that moves only when told: the player's waits run the feeder's cycles.
        player.feederStepped = true;
        player.feederDueMs = platform::clock().monotonicMs() + kFeederPeriodMs;
        return 0;
    }
    player.feederThread = std::thread([&player] {
        platform::clock().sleepMs(kFeederPeriodMs);
        while (player.feederRun.load()) {
            MovieAudioFeederCycle(player);
            platform::clock().sleepMs(kFeederPeriodMs);
        }
    });
    return player.feederThread.joinable() ? 0 : 1;
}

// Call this before MovieAudioReleaseBuffer: a running cycle uses the stream without a lock. The
// join can take the rest of one feeder period.
void MovieAudioStopThread(MoviePlayer& player)
{
    player.feederRun.store(false);
    if (player.feederThread.joinable()) player.feederThread.join();
    player.feederStepped = false;
}

// Must come before MovieAudioShutdownDevice, which clears the device that the release needs.
void MovieAudioReleaseBuffer(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    if (c.streamBuffer) {
        c.streamBuffer->stop();
        if (c.soundDevice) c.soundDevice->releaseBuffer(c.streamBuffer);
        c.streamBuffer = nullptr;
    }
    player.bufferStarted.store(false);
}

// A device the caller supplied is left alone.
void MovieAudioShutdownDevice(MoviePlayer& player)
{
    MovieControl& c = *player.control;
    if (!(c.flags & movieflag::Audio) || !player.deviceCreated) return;
    releaseAudioDevice();
    c.soundDevice = nullptr;
    player.deviceCreated = false;
}

// The player's waits must go through here, since with a manual clock nothing else runs the feeder.
void MovieSleep(MoviePlayer& player, uint32_t ms)
{
    platform::Clock& clock = platform::clock();
    if (!player.feederStepped) {
        if (ms == 0) std::this_thread::yield();
        else clock.sleepMs(ms);
        return;
    }
    clock.sleepMs(ms);
    platform::AudioDevice* device = player.control->soundDevice;
    // Pumped before the cycles, so that they read the play cursor as it stands after the wait.
    if (device && device->isHeadless()) device->pump();
    uint64_t now = clock.monotonicMs();
    // Catches up on each period that passed: with the first cycle due at 15, a wait from 0 to 40
    // runs those of 15 and 30 and leaves 45 due. Cycles beyond the limit of 1000 stay due for the
    // next call.
    for (int cycles = 0; now >= player.feederDueMs && cycles < 1000; ++cycles) {
        MovieAudioFeederCycle(player);
        player.feederDueMs += kFeederPeriodMs;
    }
}
