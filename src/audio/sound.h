// SoundManager: the game's sound effects on eight voices (CStreamBuf), each a 64 KB looping buffer
// refilled half by half, with pan and level from the distance to the player, a random pitch spread,
// and the ambient stream that fades in and out.
#pragma once

#include "platform/audio.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>


// What the sound manager needs of other managers. Each default stands in until that manager joins.
struct SoundLinks {
    // Item `id` of "sound.mul" (index "soundidx.mul") with its length and extra word, through the data
    // cache: CDHDCache::GetCacheItem(7, 8, id, &length, &extra) (the default). Null when there is none.
    // The bytes stay valid until the next fetch.
    std::function<const uint8_t*(int id, int32_t* length, int32_t* extra)> getSoundItem;
    // The player's map position (of the player object); false without a player. Default: none.
    std::function<bool(int* x, int* y)> playerPosition;
    // MapManager::Distance between two map points. Default: the larger of |dx| and |dy|.
    std::function<int(int x1, int y1, int x2, int y2)> distance;
};

class SoundManager;

// The samples of a sound item as the client plays them: what follows the 40-byte header, in whole
// 16-bit samples. False for no item, or one with no sample after its header.
bool SoundItemSamples(const uint8_t* item, int32_t itemLength, const uint8_t** samples, uint32_t* bytes);

// One voice: a 64 KB looping mono buffer at 22048 samples a second, refilled half by half while a
// sound plays through it.
class CStreamBuf {
public:
    static constexpr uint32_t kBufferBytes = 65536;
    static constexpr uint32_t kHalfBytes = kBufferBytes / 2;
    static constexpr uint16_t kFree = 0xFFFF;

    // Creates the buffer, fills it with silence and starts it looping ("Failed to create sound buffer").
    CStreamBuf(SoundManager& owner, platform::AudioDevice& device);
    ~CStreamBuf();
    CStreamBuf(const CStreamBuf&) = delete;
    CStreamBuf& operator=(const CStreamBuf&) = delete;

    bool valid() const { return m_buffer != nullptr; }

    // Starts sound `id` on this voice; false when it cannot (no item, or a buffer call failed).
    bool Start(int id, int pan, int level, bool loop, uint32_t frequency);
    // Refills the half that the play cursor has left; frees the voice when its sound has ended.
    void Update();
    // Ends the sound at once: silence, and the voice is free.
    void Stop();
    // The level before the master volume, in hundredths of a dB; applied mapped with the gain.
    void SetLevel(int level);
    void SetGain(float gain);

    uint16_t soundId() const { return m_soundId; }
    bool isFree() const { return m_soundId == kFree; }
    int level() const { return m_level; }
    float gain() const { return m_gain; }
    bool looping() const { return m_loop; }
    uint32_t readPosition() const { return m_readPos; }
    uint32_t dataLength() const { return m_dataLength; }
    int halfToFill() const { return m_fillNext; }
    uint32_t startTime() const { return m_startTime; }
    platform::SoundBuffer* buffer() const { return m_buffer; }

private:
    // Copies the next n bytes of the sound (wrapping a loop, else silence after its end).
    void copyNext(uint8_t* dst, uint32_t n, const uint8_t* data);
    // The item's samples and their usable length, or null.
    const uint8_t* fetchData(uint32_t* length) const;
    void fillSilence();
    void applyVolume();

    SoundManager& m_owner;
    platform::AudioDevice& m_device;
    platform::SoundBuffer* m_buffer = nullptr;
    uint32_t m_startTime = 0;
    int m_fillNext = 0;  // 0: the first half is filled next, 1: the second
    uint32_t m_readPos = 0;
    uint32_t m_dataLength = 0;
    bool m_loop = false;
    uint32_t m_loopStart = 0;
    uint32_t m_loopEnd = 0;
    uint16_t m_soundId = kFree;
    int32_t m_itemLength = 0;
    bool m_silent[2] = {true, true};
    float m_gain = 1.0f;
    int m_level = -10000;
};

class SoundManager {
public:
    static constexpr int kVoiceCount = 8;
    static constexpr int kSoundCount = 654;  // ids 0 to 653
    static constexpr int kHeaderBytes = 40;
    static constexpr uint32_t kSampleRate = 22048;  // not 22050
    static constexpr int kNameBuckets = 293;
    static constexpr int kSilence = -10000;
    static constexpr int kQuiet = -2500;
    static constexpr int kStreamLoudest = -2200;
    static constexpr int kStreamStep = 20;

    // Takes the settings, builds the name table and the primary format; no device yet.
    SoundManager();
    ~SoundManager();

    // Opens the audio device, sets the primary format and makes the eight voices.
    void Init();
    // Releases the voices, the primary buffer and the device.
    void Shutdown();
    bool IsAvailable() const { return m_primary; }

    void SetVolume(int volume);
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    int Volume() const { return m_volume; }

    // The voice number, or -1. pan: -2500 (left) to 2500 (right); level: 0 down to -2500.
    int PlaySound(int id, int pan, int level, bool loop, int spreadPercent, bool allowSecond);
    int PlaySound3D(int id, int x, int y, float scale, bool loop, int spreadPercent, bool allowSecond);
    int PlaySimple(int id, int pan, int level);
    // Changes the ambient stream (0 or 0xFFFF for none).
    void SwitchStream(int id);
    // Refills every voice and steps the ambient fades.
    void Update();

    // The error box for a failed device call.
    void ReportError(const char* message, platform::AudioResult result, const std::string& detail);

    // A level in hundredths of a dB under the master volume: -2500 x (1 - (1 + level / 2500) x gain),
    // silence for silence and for a gain of 0.
    static int MapLevel(int level, float gain);
    // The error box's name of a result code ("(DSERR_...)", or empty).
    static const char* ResultName(platform::AudioResult result);

    // Wiring a manager that joins is one assignment, e.g. links().getSoundItem = ....
    SoundLinks& links() { return m_links; }
    const SoundLinks& links() const { return m_links; }
    void SetLinks(SoundLinks links);
    void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }

    // State for the tests and for zq-inspect.
    CStreamBuf* voice(int n) const;
    platform::AudioDevice* device() const { return m_device; }
    const platform::AudioFormat& primaryFormat() const { return m_primaryFormat; }
    const std::string& soundName(int id) const;
    int nameBucketSize(int bucket) const;
    struct Stream {
        int id = 0;
        int voice = -1;
        int level = kSilence;
    };
    const Stream& currentStream() const { return m_current; }
    const Stream& previousStream() const { return m_previous; }

private:
    friend class CStreamBuf;
    static int NameBucket(const std::string& name);
    bool voicePlays(int voice, int id) const;
    void stopVoice(int voice);
    void clearPrevious();

    SoundLinks m_links;
    bool m_enabled;
    int m_volume;
    std::vector<std::string> m_names;
    std::vector<std::vector<const std::string*>> m_nameTable;
    platform::AudioFormat m_primaryFormat;
    platform::AudioDevice* m_device = nullptr;
    bool m_primary = false;
    std::array<std::unique_ptr<CStreamBuf>, kVoiceCount> m_voices;
    Stream m_current;
    Stream m_previous;
    std::minstd_rand m_random;
};

// The client's sound manager (null until its start-up step made it).
SoundManager* soundManager();
void createSoundManager();
// Menu command 40074: sound on or off; returns the new state for the check mark.
bool toggleSound();
