// The mixer: sound buffers resampled to the output rate with linear interpolation, levels and pan in
// hundredths of a decibel, plus the music sources; and the headless output.
#include "platform/audio.h"

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/wav.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace platform {

// createBuffer relies on this before it divides by blockAlign(): a format that passes has frames
// of 1, 2 or 4 bytes, not 0.
bool AudioFormat::valid() const
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           samplesPerSecond >= kAudioFrequencyMin && samplesPerSecond <= kAudioFrequencyMax;
}

// Amplitudes take 20 per decade of decibels, hence 2000 for hundredths: -600 gives 10^-0.3, about
// 0.5, and -2000 gives 0.1. The floor returns exactly 0, which mixInto compares against to skip
// silent buffers. Levels above 0 are held at 1, so nothing is amplified.
float levelToGain(int32_t hundredthsOfDb)
{
    if (hundredthsOfDb <= kAudioVolumeMin) return 0.0f;
    if (hundredthsOfDb >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(hundredthsOfDb) / 2000.0f);
}

// ---------------------------------------------------------------------------------------------------
// SoundBuffer

namespace {
constexpr uint32_t kMaxBufferBytes = 16u << 20;
constexpr double kFixedOne = 4294967296.0;  // 1 << 32
}  // namespace

SoundBuffer::SoundBuffer(AudioDevice& device, const AudioFormat& format, uint32_t size)
    : m_device(device), m_format(format), m_size(size), m_ring(size, format.bitsPerSample == 8 ? 0x80 : 0)
{
}

// Call with the device lock held after changing m_volume or m_pan, as mixInto only reads the two
// cached gains. Pan comes on top of the volume: volume -600 with pan 600 gives about 0.25 on the
// left and 0.5 on the right.
void SoundBuffer::updateGainsLocked()
{
    float v = levelToGain(m_volume);
    m_gainLeft = v * (m_pan > 0 ? levelToGain(-m_pan) : 1.0f);
    m_gainRight = v * (m_pan < 0 ? levelToGain(m_pan) : 1.0f);
}

AudioResult SoundBuffer::setFrequency(uint32_t hz)
{
    if (hz != kAudioFrequencyOriginal && (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax))
        return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    m_frequency = hz;
    return AudioResult::Ok;
}

uint32_t SoundBuffer::frequency() const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    return m_frequency ? m_frequency : m_format.samplesPerSecond;
}

AudioResult SoundBuffer::setVolume(int32_t level)
{
    if (level < kAudioVolumeMin || level > kAudioVolumeMax) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    m_volume = level;
    updateGainsLocked();
    return AudioResult::Ok;
}

int32_t SoundBuffer::volume() const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    return m_volume;
}

AudioResult SoundBuffer::setPan(int32_t pan)
{
    if (pan < kAudioPanLeft || pan > kAudioPanRight) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    m_pan = pan;
    updateGainsLocked();
    return AudioResult::Ok;
}

int32_t SoundBuffer::pan() const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    return m_pan;
}

// Playback goes on from the current cursor, which neither play nor stop moves. On a buffer that is
// already playing, only the looping flag can change.
AudioResult SoundBuffer::play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    if (m_lost) return AudioResult::BufferLost;
    m_playing = true;
    m_looping = looping;
    return AudioResult::Ok;
}

AudioResult SoundBuffer::stop()
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    m_playing = false;
    return AudioResult::Ok;
}

bool SoundBuffer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    return m_playing;
}

bool SoundBuffer::isLooping() const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    return m_looping;
}

bool SoundBuffer::isLost() const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    return m_lost;
}

// A buffer that is not lost keeps its content and cursor. A lost one comes back silent, at frame 0
// and stopped, so the caller refills it and calls play again.
AudioResult SoundBuffer::restore()
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    if (!m_lost) return AudioResult::Ok;
    std::fill(m_ring.begin(), m_ring.end(), m_format.bitsPerSample == 8 ? 0x80 : 0);
    m_lost = false;
    m_position = 0;
    return AudioResult::Ok;
}

AudioResult SoundBuffer::getCurrentPosition(uint32_t* play, uint32_t* write) const
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    uint32_t align = m_format.blockAlign();
    // The high half of m_position is the whole frame, so the fraction is dropped. With 4-byte
    // frames in a 16-byte ring, frame 3 gives play 12 and write (12 + 8) % 16 = 4.
    uint32_t p = static_cast<uint32_t>(m_position >> 32) * align;
    if (p >= m_size) p = 0;
    // Linear interpolation reads one frame past the cursor; the write cursor keeps clear of it.
    uint32_t w = (p + 2 * align) % m_size;
    if (play) *play = p;
    if (write) *write = w;
    return AudioResult::Ok;
}

AudioResult SoundBuffer::setCurrentPosition(uint32_t offset)
{
    if (offset >= m_size) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    // The division rounds down to a whole frame: offset 7 with 4-byte frames selects frame 1, at
    // byte 4.
    m_position = static_cast<uint64_t>(offset / m_format.blockAlign()) << 32;
    return AudioResult::Ok;
}

// Hands out staging memory instead of the ring, so the caller can write at leisure while the mixer
// goes on reading the ring. One region can be locked at a time. The checks come before any output
// is set, so a refused call changes nothing.
AudioResult SoundBuffer::lock(uint32_t offset, uint32_t bytes, uint8_t** piece1, uint32_t* bytes1, uint8_t** piece2,
                              uint32_t* bytes2)
{
    if (!piece1 || !bytes1 || offset >= m_size || bytes == 0 || bytes > m_size) return AudioResult::InvalidParam;
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    if (m_lost) return AudioResult::BufferLost;
    if (m_locked) return AudioResult::InvalidCall;
    // The region is cut at the ring's end: in a 100-byte ring, 40 bytes from offset 80 become 20
    // bytes at 80 and 20 at 0.
    uint32_t first = std::min(bytes, m_size - offset);
    uint32_t second = bytes - first;
    if (second > 0 && (!piece2 || !bytes2)) return AudioResult::InvalidParam;
    // The staging copy is made at the first lock: a buffer that is only played never needs it.
    if (m_staging.empty()) m_staging.resize(m_size);
    // The pieces start with what the ring holds, as a locked DirectSound region would.
    std::memcpy(m_staging.data() + offset, m_ring.data() + offset, first);
    if (second) std::memcpy(m_staging.data(), m_ring.data(), second);
    *piece1 = m_staging.data() + offset;
    *bytes1 = first;
    if (piece2) *piece2 = second ? m_staging.data() : nullptr;
    if (bytes2) *bytes2 = second;
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes = bytes;
    return AudioResult::Ok;
}

// The pointers must be those that lock gave, but the counts may be smaller, and only that many
// bytes of each piece reach the ring. A refused argument leaves the region locked, so the call can
// be repeated.
AudioResult SoundBuffer::unlock(uint8_t* piece1, uint32_t bytes1, uint8_t* piece2, uint32_t bytes2)
{
    std::lock_guard<std::mutex> lock(m_device.m_mutex);
    if (!m_locked) return AudioResult::InvalidCall;
    uint32_t first = std::min(m_lockBytes, m_size - m_lockOffset);
    uint32_t second = m_lockBytes - first;
    if (piece1 != m_staging.data() + m_lockOffset || bytes1 > first || (bytes2 > 0 && piece2 != m_staging.data()) ||
        bytes2 > second)
        return AudioResult::InvalidParam;
    // The region is given up even if the buffer was lost meanwhile; the written bytes are then
    // dropped and the caller must restore and lock again.
    m_locked = false;
    if (m_lost) return AudioResult::BufferLost;
    std::memcpy(m_ring.data() + m_lockOffset, piece1, bytes1);
    if (bytes2) std::memcpy(m_ring.data(), piece2, bytes2);
    return AudioResult::Ok;
}

// Both sample sizes come out on the 16-bit scale: 8-bit values 0, 128 and 255 become -32768, 0 and
// 32512. The caller keeps frame below frameCount() and asks for channel 1 only when the buffer is
// stereo.
inline float SoundBuffer::sampleAt(uint32_t frame, int channel) const
{
    const uint8_t* p = m_ring.data() + static_cast<size_t>(frame) * m_format.blockAlign();
    if (m_format.bitsPerSample == 8) return (static_cast<float>(p[channel]) - 128.0f) * 256.0f;
    int16_t s;
    std::memcpy(&s, p + 2 * channel, 2);  // the ring holds little-endian samples, as does the host
    return static_cast<float>(s);
}

// Adds to what left and right already hold, so render clears them before the first buffer. The
// cursor, fraction included, is saved in m_position, and the next block carries on from there.
void SoundBuffer::mixInto(float* left, float* right, size_t frames, uint32_t mixRate)
{
    if (!m_playing || m_lost) return;
    const uint32_t n = frameCount();
    if (n == 0) return;
    const uint32_t rate = m_frequency ? m_frequency : m_format.samplesPerSecond;
    // The cursor's advance per output frame in 32.32 fixed point: 22050 Hz mixed at 44100 gives
    // half a frame, 1 << 31.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / mixRate;
    const uint64_t end = static_cast<uint64_t>(n) << 32;
    const bool stereo = m_format.channels == 2;
    const float gl = m_gainLeft;
    const float gr = m_gainRight;
    uint64_t pos = m_position;
    if (gl == 0.0f && gr == 0.0f) {
        // Silent: the cursor moves on as if it played.
        uint64_t advance = step * frames;
        // The advance fits in 64 bits: a step is at most 25 frames (200000 / 8000) and render
        // passes at most 1024 frames at a time.
        if (m_looping) {
            m_position = (pos + advance) % end;
        } else if (pos + advance >= end) {
            m_playing = false;
            m_position = 0;
        } else {
            m_position = pos + advance;
        }
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        uint32_t f = static_cast<uint32_t>(pos >> 32);
        float frac = static_cast<float>(static_cast<double>(pos & 0xFFFFFFFFu) / kFixedOne);
        uint32_t g = f + 1;
        // After the last frame a looping ring interpolates towards frame 0, so the seam is joined
        // like any other pair of frames; a one-shot buffer holds its last frame.
        if (g >= n) g = m_looping ? 0 : f;
        float a = sampleAt(f, 0);
        float l = a + (sampleAt(g, 0) - a) * frac;
        float r = l;
        if (stereo) {
            float b = sampleAt(f, 1);
            r = b + (sampleAt(g, 1) - b) * frac;
        }
        left[i] += l * gl;
        right[i] += r * gr;
        pos += step;
        if (pos >= end) {
            if (!m_looping) {
                // A one-shot buffer rewinds as it ends, so the next play starts from frame 0. It
                // adds nothing to the rest of this block.
                m_playing = false;
                pos = 0;
                break;
            }
            // A remainder, as one subtraction may not be enough: a 4-frame ring stepped by 25
            // frames passes its end several times in one step.
            pos %= end;
        }
    }
    m_position = pos;
}

// ---------------------------------------------------------------------------------------------------
// The headless output: a thread that renders as the clock advances, as a sound card would.

namespace {
// Wakes about every 10 ms and lets pump work out what is due, so the exact moment does not matter:
// a late wake renders more, an early one less or nothing.
class HeadlessPacer final : public AudioDevice::Output {
public:
    explicit HeadlessPacer(AudioDevice& device) : m_device(device), m_thread([this] { run(); }) {}
    ~HeadlessPacer() override { stop(); }

    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // After the first join the thread is no longer joinable, so the destructor can call stop a
        // second time.
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
            if (m_stop) break;
            // Unlocked while rendering, so that stop can set the flag meanwhile. A notify sent
            // during pump wakes nobody, which is why the loop tests the flag again after
            // relocking.
            lock.unlock();
            m_device.pump();
            lock.lock();
        }
    }

    AudioDevice& m_device;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Declared last, so that the mutex, the condition and the flag exist before the thread starts
    // to use them.
    std::thread m_thread;
};
}  // namespace

struct AudioDevice::WavSink {
    WavWriter writer;
};

// ---------------------------------------------------------------------------------------------------
// AudioDevice

AudioDevice::AudioDevice(const Options& options)
    : m_mixRate(options.mixRate), m_manualPump(options.manualPump), m_block(kMaxBlockFrames * 2, 0)
{
}

std::unique_ptr<AudioDevice> AudioDevice::open(const Options& options, std::string* error)
{
    if (options.mixRate < 8000 || options.mixRate > 192000) {
        if (error) *error = "unsupported mixing rate";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<AudioDevice> device(new AudioDevice(options));
    if (isInitialised() && backendKind() == BackendKind::Sdl) {
        device->m_headless = false;
        device->m_output = detail::makeSdlAudioOutput(*device, options.mixRate, &device->m_driverName, error);
        if (!device->m_output) return nullptr;
    } else {
        device->m_headless = true;
        device->m_driverName = "headless";
        // Set before the pacer is made, because its thread calls pump, which reads this and
        // m_headless.
        device->m_pumpStartMs = clock().monotonicMs();
        if (!options.manualPump) device->m_output = std::make_unique<HeadlessPacer>(*device);
    }
    return device;
}

// The output is stopped before anything else goes: the pacer's thread is joined there, and until
// then it may be using the buffers, the sources and the WAV writer.
AudioDevice::~AudioDevice()
{
    if (m_output) m_output->stop();
    m_output.reset();
    std::lock_guard<std::mutex> lock(m_headlessMutex);
    if (m_wav) m_wav->writer.close();
}

// The format is stored and reported back; render takes its rate from m_mixRate and does not read
// it.
AudioResult AudioDevice::setPrimaryFormat(const AudioFormat& format)
{
    if (!format.valid()) return AudioResult::BadFormat;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_primaryFormat = format;
    return AudioResult::Ok;
}

AudioFormat AudioDevice::primaryFormat() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_primaryFormat;
}

AudioResult AudioDevice::playPrimary()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_primaryPlaying = true;
    return AudioResult::Ok;
}

AudioResult AudioDevice::stopPrimary()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_primaryPlaying = false;
    return AudioResult::Ok;
}

bool AudioDevice::isPrimaryPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_primaryPlaying;
}

// Returns null on failure, with the reason in result if that is given. The ring must hold at least
// 4 whole frames, 16 bytes for 16-bit stereo, which keeps the write cursor, two frames ahead,
// apart from the play cursor.
SoundBuffer* AudioDevice::createBuffer(const AudioFormat& format, uint32_t bytes, AudioResult* result)
{
    AudioResult r = AudioResult::Ok;
    SoundBuffer* made = nullptr;
    if (!format.valid()) {
        r = AudioResult::BadFormat;
    } else if (bytes < 4 * format.blockAlign() || bytes > kMaxBufferBytes || bytes % format.blockAlign() != 0) {
        r = AudioResult::InvalidParam;
    } else {
        // Made outside the lock: the ring's memory is allocated here, never in the mixer.
        std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(*this, format, bytes));
        made = buffer.get();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buffers.reserve(m_buffers.size() + 1);
        m_buffers.push_back(std::move(buffer));
    }
    if (result) *result = r;
    return made;
}

// Taking the lock waits for a render in progress, and once the buffer is off the list the mixer
// cannot reach it. A pointer that is not on the list is ignored.
void AudioDevice::releaseBuffer(SoundBuffer* buffer)
{
    if (!buffer) return;
    std::unique_ptr<SoundBuffer> dying;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
            if (it->get() == buffer) {
                dying = std::move(*it);
                m_buffers.erase(it);
                break;
            }
        }
    }
    // freed outside the lock
}

void AudioDevice::loseBuffers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& b : m_buffers) {
        b->m_lost = true;
        b->m_playing = false;
    }
}

// The device keeps a plain pointer and does not own the source, so remove it before destroying it.
// Adding a source again has no effect, which keeps it from being mixed twice.
void AudioDevice::addSource(Source* source)
{
    if (!source) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) {
        m_sources.reserve(m_sources.size() + 1);
        m_sources.push_back(source);
    }
}

// The lock makes this wait for a render in progress. Do not call it from a source's own render or
// quiet: the lock is held there and is not recursive.
void AudioDevice::removeSource(Source* source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void AudioDevice::render(int16_t* out, size_t frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing playing and every source quiet: silence, without the float mix and its conversion.
    const bool buffersPlay =
        m_primaryPlaying && std::any_of(m_buffers.begin(), m_buffers.end(), [](const auto& b) { return b->m_playing && !b->m_lost; });
    // A playing buffer with zero gain still prevents this shortcut, because mixInto has to move
    // its cursor on.
    if (!buffersPlay && std::all_of(m_sources.begin(), m_sources.end(), [](const Source* s) { return s->quiet(); })) {
        std::fill(out, out + 2 * frames, int16_t{0});
        return;
    }
    while (frames > 0) {
        size_t n = std::min(frames, kMaxBlockFrames);
        std::fill(m_mixLeft, m_mixLeft + n, 0.0f);
        std::fill(m_mixRight, m_mixRight + n, 0.0f);
        if (m_primaryPlaying) {
            for (auto& b : m_buffers) b->mixInto(m_mixLeft, m_mixRight, n, m_mixRate);
        }
        for (Source* s : m_sources) s->render(m_mixLeft, m_mixRight, n);
        for (size_t i = 0; i < n; ++i) {
            // Clamped after everything is summed: two samples of 20000 make 40000, which is
            // clipped to 32767 instead of wrapping to a negative value.
            out[2 * i] = static_cast<int16_t>(std::lrint(std::clamp(m_mixLeft[i], -32768.0f, 32767.0f)));
            out[2 * i + 1] = static_cast<int16_t>(std::lrint(std::clamp(m_mixRight[i], -32768.0f, 32767.0f)));
        }
        out += 2 * n;
        frames -= n;
    }
}

// pump and renderFrames both end here, so the capture, the WAV file and the frame count cover the
// same blocks. render takes the device lock inside m_headlessMutex; code that needs both must keep
// that order.
void AudioDevice::renderHeadless(size_t frames)
{
    // Called with m_headlessMutex held.
    while (frames > 0) {
        size_t n = std::min(frames, kMaxBlockFrames);
        render(m_block.data(), n);
        if (m_capture) m_captured.insert(m_captured.end(), m_block.begin(), m_block.begin() + 2 * n);
        if (m_wav) m_wav->writer.write(m_block.data(), 2 * n);
        m_framesRendered += n;
        frames -= n;
    }
}

void AudioDevice::pump()
{
    if (!m_headless) return;
    std::lock_guard<std::mutex> lock(m_headlessMutex);
    uint64_t ms = clock().monotonicMs() - m_pumpStartMs;
    // Counted from the start and not from the last call, so rounding does not add up: at 44100 Hz,
    // 15 ms makes 661 frames due and 20 ms makes 882, leaving 221 for the second call.
    uint64_t due = ms * m_mixRate / 1000;
    uint64_t done = m_framesRendered.load();
    // renderFrames can run ahead of the clock; pump then renders nothing until the clock catches
    // up.
    if (due > done) renderHeadless(static_cast<size_t>(due - done));
}

void AudioDevice::renderFrames(size_t frames)
{
    if (!m_headless) return;
    std::lock_guard<std::mutex> lock(m_headlessMutex);
    renderHeadless(frames);
}

void AudioDevice::setCapture(bool on)
{
    std::lock_guard<std::mutex> lock(m_headlessMutex);
    m_capture = on;
    if (!on) m_captured.clear();
}

// The swap leaves m_captured empty while capture goes on, so successive calls return consecutive
// stretches of sound.
std::vector<int16_t> AudioDevice::takeCaptured()
{
    std::lock_guard<std::mutex> lock(m_headlessMutex);
    std::vector<int16_t> out;
    out.swap(m_captured);
    return out;
}

bool AudioDevice::startWavOutput(const std::string& path, std::string* error)
{
    if (!m_headless) {
        if (error) *error = "only the headless output writes a WAV file";
        return false;
    }
    auto sink = std::make_unique<WavSink>();
    if (!sink->writer.open(path, m_mixRate, 2, error)) return false;
    // Taken only after the file is open, so opening it does not hold up a render. The file gets
    // the frames rendered from here on.
    std::lock_guard<std::mutex> lock(m_headlessMutex);
    m_wav = std::move(sink);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Events from the audio side

namespace detail {
namespace {
std::atomic<uint64_t> g_pendingNotify{0};  // status << 32 | serial; 0 when none
}

// There is one slot, so a newer notification replaces one not yet taken. Packing both halves into
// a single atomic keeps a status from being read with another's serial: status 1 with serial 5 is
// stored as 0x100000005.
void setPendingMusicNotify(uint32_t status, uint32_t serial)
{
    g_pendingNotify.store(static_cast<uint64_t>(status) << 32 | serial);
}

// The exchange reads and empties the slot in one step, so each notification is taken once; one
// stored between a separate load and clear would be lost.
bool takePendingAudioEvent(Event& out)
{
    uint64_t v = g_pendingNotify.exchange(0);
    if (v == 0) return false;
    out = Event{};
    out.kind = EventKind::MciNotify;
    out.wParam = static_cast<uint32_t>(v >> 32);
    out.lParam = static_cast<int64_t>(v & 0xFFFFFFFFu);
    return true;
}
}  // namespace detail

}  // namespace platform
