// The audio device: one stereo 16-bit output and our own mixer of sound buffers (looping PCM rings
// with their own frequency, pan and volume, applied the way DirectSound applies them) and of music
// sources (the MIDI synthesiser). SDL plays it; headless, it renders into memory (and a WAV file).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct AudioFormat {
    uint32_t samplesPerSecond = 22048;
    uint16_t channels = 1;       // 1 or 2
    uint16_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)

    uint32_t blockAlign() const { return static_cast<uint32_t>(channels) * bitsPerSample / 8; }
    uint32_t bytesPerSecond() const { return samplesPerSecond * blockAlign(); }
    bool valid() const;
};

// Result of a device or buffer call. The client's error box names each one.
enum class AudioResult {
    Ok,
    Unsupported,
    Generic,
    NoAggregation,
    OutOfMemory,
    InvalidParam,
    Allocated,
    ControlUnavail,
    InvalidCall,
    PrioLevelNeeded,
    BadFormat,
    NoDriver,
    AlreadyInitialized,
    BufferLost,
    OtherAppHasPrio,
};

// Levels are in hundredths of a decibel: 0 is full, -10000 is silence.
constexpr int32_t kAudioVolumeMax = 0;
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioPanLeft = -10000;   // right channel silent
constexpr int32_t kAudioPanRight = 10000;   // left channel silent
constexpr uint32_t kAudioFrequencyOriginal = 0;  // the buffer's own rate
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 200000;

// The amplitude factor of a level in hundredths of a decibel: 10^(level / 2000); 0 at -10000 or below.
float levelToGain(int32_t hundredthsOfDb);

class AudioDevice;

// A secondary buffer: a ring of PCM frames that the mixer plays from its play cursor at the
// buffer's frequency. Made by AudioDevice::createBuffer; every call is for the main thread.
class SoundBuffer {
public:
    const AudioFormat& format() const { return m_format; }
    uint32_t size() const { return m_size; }  // bytes

    AudioResult setFrequency(uint32_t hz);  // kAudioFrequencyOriginal or 100..200000
    uint32_t frequency() const;             // the rate it plays at now
    AudioResult setVolume(int32_t level);   // -10000..0
    int32_t volume() const;
    AudioResult setPan(int32_t pan);  // -10000..10000: the other channel is attenuated by |pan|
    int32_t pan() const;

    AudioResult play(bool looping);
    AudioResult stop();
    bool isPlaying() const;
    bool isLooping() const;

    // A lost buffer plays nothing and refuses play and lock until restored; restoring keeps no content.
    bool isLost() const;
    AudioResult restore();

    // The play cursor (the next byte the mixer reads) and the write cursor (the first byte that is
    // safe to write, just ahead of the play cursor), in bytes from the ring's start.
    AudioResult getCurrentPosition(uint32_t* play, uint32_t* write) const;
    AudioResult setCurrentPosition(uint32_t offset);

    // Gives up to two pieces of the ring from offset (the second from the ring's start when the
    // region wraps). What is written there becomes audible at unlock, which hands it to the mixer.
    AudioResult lock(uint32_t offset, uint32_t bytes, uint8_t** piece1, uint32_t* bytes1, uint8_t** piece2,
                     uint32_t* bytes2);
    AudioResult unlock(uint8_t* piece1, uint32_t bytes1, uint8_t* piece2, uint32_t bytes2);

private:
    friend class AudioDevice;
    SoundBuffer(AudioDevice& device, const AudioFormat& format, uint32_t size);
    void mixInto(float* left, float* right, size_t frames, uint32_t mixRate);  // under the device lock
    void updateGainsLocked();
    uint32_t frameCount() const { return m_size / m_format.blockAlign(); }
    float sampleAt(uint32_t frame, int channel) const;

    AudioDevice& m_device;
    AudioFormat m_format;
    uint32_t m_size;
    std::vector<uint8_t> m_ring;     // what the mixer plays (written only under the device lock)
    std::vector<uint8_t> m_staging;  // what lock() hands out (made at the first); unlock() copies it into the ring
    uint32_t m_lockOffset = 0;
    uint32_t m_lockBytes = 0;
    bool m_locked = false;

    // Under the device lock.
    bool m_playing = false;
    bool m_looping = false;
    bool m_lost = false;
    uint32_t m_frequency = 0;  // 0: the format's own rate
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    float m_gainLeft = 1.0f;
    float m_gainRight = 1.0f;
    uint64_t m_position = 0;  // in frames, 32.32 fixed point
};

// One audio output. The mixer runs on the output's thread (SDL's callback, or headless a pacing
// thread or the caller's pump); it locks only the device lock and never allocates.
class AudioDevice {
public:
    struct Options {
        uint32_t mixRate = 44100;
        // Headless only: render only when pump() or renderFrames() is called (tests on a manual clock);
        // otherwise a thread renders as the clock advances, as a sound card would.
        bool manualPump = false;
    };

    // A source of stereo float samples mixed after the buffers (the MIDI synthesiser). render() is
    // called under the device lock with frames <= kMaxBlockFrames and adds into left and right.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void render(float* left, float* right, size_t frames) = 0;
        // Nothing to add now (under the device lock): the mixer may leave render() uncalled.
        virtual bool quiet() const { return false; }
    };

    static constexpr size_t kMaxBlockFrames = 1024;

    // Opens the output of the running backend: SDL's audio device, or headless memory. Null (with a
    // reason) when the sdl backend finds no audio device.
    static std::unique_ptr<AudioDevice> open(const Options& options, std::string* error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    uint32_t mixRate() const { return m_mixRate; }
    bool isHeadless() const { return m_headless; }
    std::string driverName() const { return m_driverName; }

    // The primary buffer: the format the client mixes its effects in, and whether it plays. While it
    // is stopped the sound buffers neither sound nor advance; sources still play.
    AudioResult setPrimaryFormat(const AudioFormat& format);
    AudioFormat primaryFormat() const;
    AudioResult playPrimary();
    AudioResult stopPrimary();
    bool isPrimaryPlaying() const;

    // Sound buffers live until released (or until the device goes).
    SoundBuffer* createBuffer(const AudioFormat& format, uint32_t bytes, AudioResult* result);
    void releaseBuffer(SoundBuffer* buffer);
    // What a lost output does to the buffers: each becomes lost and must be restored and refilled.
    void loseBuffers();

    void addSource(Source* source);
    void removeSource(Source* source);  // after it returns, render() is never called again

    // The device lock, which the mixer holds while it mixes.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

    // Mixes frames of interleaved stereo 16-bit samples into out (the output's work).
    void render(int16_t* out, size_t frames);

    // Headless: renders the frames that the clock says have passed since the device opened.
    void pump();
    // Headless: renders this many frames now.
    void renderFrames(size_t frames);
    uint64_t framesRendered() const { return m_framesRendered.load(); }

    // Headless: keeps every rendered sample in memory for takeCaptured().
    void setCapture(bool on);
    std::vector<int16_t> takeCaptured();
    // Headless: streams every rendered sample into a 16-bit stereo WAV file, closed with the device.
    bool startWavOutput(const std::string& path, std::string* error);

    // The output: SDL's device or the headless one (internal).
    class Output;

private:
    friend class SoundBuffer;
    explicit AudioDevice(const Options& options);
    void renderHeadless(size_t frames);

    uint32_t m_mixRate;
    bool m_headless = true;
    bool m_manualPump = false;
    std::string m_driverName;
    std::unique_ptr<Output> m_output;

    mutable std::mutex m_mutex;  // the device lock
    AudioFormat m_primaryFormat{22048, 2, 16};
    bool m_primaryPlaying = false;
    std::vector<std::unique_ptr<SoundBuffer>> m_buffers;
    std::vector<Source*> m_sources;
    float m_mixLeft[kMaxBlockFrames];
    float m_mixRight[kMaxBlockFrames];

    // Headless output state.
    std::mutex m_headlessMutex;  // one headless render at a time; guards capture and the WAV file
    uint64_t m_pumpStartMs = 0;
    std::atomic<uint64_t> m_framesRendered{0};
    bool m_capture = false;
    std::vector<int16_t> m_captured;
    std::vector<int16_t> m_block;
    struct WavSink;
    std::unique_ptr<WavSink> m_wav;
};

}  // namespace platform
