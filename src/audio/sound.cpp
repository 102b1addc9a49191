// The sound manager and its voices.
#include "audio/sound.h"
#include "config/config.h"
#include "data/cdhdcache.h"

#include "audio/audio_device.h"
#include "base/busy_lock.h"
#include "base/report.h"
#include "platform/clock.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// At two bytes a sample the 64 KB ring holds about 1.49 s and each half about 0.74 s at the
// original frequency. Update has to come round within a half's time, or the cursor runs into old
// data; a raised frequency shortens that time.
const platform::AudioFormat kVoiceFormat{SoundManager::kSampleRate, 1, 16};

// Null until createSoundManager runs, and null again once the exit handler has reset it.
std::unique_ptr<SoundManager> g_soundManager;

// The sound file names by id. The table only records them; nothing looks a name up.
std::vector<std::string> soundNames()
{
    std::vector<std::string> names(SoundManager::kSoundCount);
    char buf[32];
    for (int id = 0; id < SoundManager::kSoundCount; ++id) {
        std::snprintf(buf, sizeof buf, "sfx_%03d", id);
        names[id] = buf;
    }
    names.front() = "aaaenvir_d_frst01";
    names.back() = "monster_lava_lizard_5";
    return names;
}

}  // namespace

bool SoundItemSamples(const uint8_t* item, int32_t itemLength, const uint8_t** samples, uint32_t* bytes)
{
    // The output arguments are written only on success. A trailing odd byte is dropped: an item of
    // 45 bytes has 5 after its header and yields 4, while one of 41 yields none and is refused.
    if (!item || itemLength <= SoundManager::kHeaderBytes) return false;
    uint32_t n = static_cast<uint32_t>(itemLength - SoundManager::kHeaderBytes) & ~1u;
    if (n == 0) return false;
    if (samples) *samples = item + SoundManager::kHeaderBytes;
    if (bytes) *bytes = n;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// CStreamBuf

CStreamBuf::CStreamBuf(SoundManager& owner, platform::AudioDevice& device) : m_owner(owner), m_device(device)
{
    platform::AudioResult result;
    m_buffer = device.createBuffer(kVoiceFormat, kBufferBytes, &result);
    // A voice without a buffer stays in the array but is not valid: PlaySound passes it over, and
    // Start, Stop and Update return at once.
    if (!m_buffer) {
        owner.ReportError("Failed to create sound buffer", result, "");
        return;
    }
    BusyLockGuard busy;
    applyVolume();  // (a new buffer holds silence: it needs no fill)
    m_buffer->play(true);
}

CStreamBuf::~CStreamBuf()
{
    if (m_buffer) m_device.releaseBuffer(m_buffer);
}

void CStreamBuf::fillSilence()
{
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    // A lock of the whole ring from offset 0 does not wrap, so the first piece covers everything.
    // Callers have already checked that m_buffer exists.
    if (m_buffer->lock(0, kBufferBytes, &p1, &n1, &p2, &n2) != platform::AudioResult::Ok) return;
    std::memset(p1, 0, n1);
    m_buffer->unlock(p1, n1, p2, n2);
}

const uint8_t* CStreamBuf::fetchData(uint32_t* length) const
{
    const SoundLinks& links = m_owner.links();
    // The lookup uses m_soundId, so Start sets the id before it calls this. Samples are fetched
    // anew for every refill and no pointer is kept, because the item's bytes last only until the
    // next fetch.
    if (!links.getSoundItem || m_soundId == kFree) return nullptr;
    int32_t itemLength = 0, extra = 0;
    const uint8_t* item = links.getSoundItem(m_soundId, &itemLength, &extra);
    // The bytes and their length both come from the item: a patched item has its own length.
    const uint8_t* samples = nullptr;
    if (!SoundItemSamples(item, itemLength, &samples, length)) return nullptr;
    return samples;
}

void CStreamBuf::copyNext(uint8_t* dst, uint32_t n, const uint8_t* data)
{
    // A short loop may wrap several times in one call: with 10000 bytes of data and n = 32768, it
    // copies 10000 three times and then 2768, which leaves m_readPos at 2768.
    while (n > 0) {
        if (m_loop && m_readPos >= m_loopEnd) m_readPos = m_loopStart;
        uint32_t available = m_readPos < m_dataLength ? m_dataLength - m_readPos : 0;
        // An empty loop range counts as no data, so the rest becomes silence.
        if (m_loop && m_loopEnd <= m_loopStart) available = 0;
        // At the end of the data m_readPos stays where it is; Update compares it with m_dataLength
        // to see that a sound is used up.
        if (available == 0) {
            std::memset(dst, 0, n);
            return;
        }
        uint32_t take = std::min(available, n);
        std::memcpy(dst, data + m_readPos, take);
        m_readPos += take;
        dst += take;
        n -= take;
    }
}

// A free voice holds only silence; it is also muted, so that the mixer need not read it.
void CStreamBuf::applyVolume()
{
    if (m_buffer) m_buffer->setVolume(isFree() ? SoundManager::kSilence : SoundManager::MapLevel(m_level, m_gain));
}

void CStreamBuf::SetGain(float gain)
{
    // m_level keeps the level before the gain, so a new gain is mapped from the original value and
    // repeated volume changes do not add up.
    m_gain = gain;
    applyVolume();
}

void CStreamBuf::SetLevel(int level)
{
    m_level = level;
    applyVolume();
}

bool CStreamBuf::Start(int id, int pan, int level, bool loop, uint32_t frequency)
{
    // 0xFFFF marks a free voice and so cannot be a sound. The id is stored in 16 bits; PlaySound
    // admits only ids below kSoundCount.
    if (!m_buffer || id < 0 || id == kFree) return false;
    BusyLockGuard busy;
    // The voice may still be playing another sound. If the new one has no data, putting the old id
    // back lets that sound go on, since nothing else has changed yet.
    uint16_t previousId = m_soundId;
    m_soundId = static_cast<uint16_t>(id);
    uint32_t length = 0;
    const uint8_t* data = fetchData(&length);
    if (!data) {
        m_soundId = previousId;
        return false;
    }
    if (m_buffer->isLost()) m_buffer->restore();
    m_readPos = 0;
    m_dataLength = length;
    m_itemLength = static_cast<int32_t>(length) + SoundManager::kHeaderBytes;
    m_loopStart = 0;
    m_loopEnd = length;
    m_loop = loop;

    // From here on the old sound's read state is overwritten, so a failed device call frees and
    // mutes the voice instead of going back to the previous id.
    auto failed = [this](const char* message, platform::AudioResult r) {
        m_owner.ReportError(message, r, "");
        m_soundId = kFree;
        m_loop = false;
        applyVolume();
        return false;
    };
    platform::AudioResult r = m_buffer->setPan(std::clamp(pan, platform::kAudioPanLeft, platform::kAudioPanRight));
    if (r != platform::AudioResult::Ok) return failed("DirectSound SetPan failed.", r);
    m_level = level;
    // Called directly rather than through applyVolume, which does not report the device's result.
    r = m_buffer->setVolume(SoundManager::MapLevel(level, m_gain));
    if (r != platform::AudioResult::Ok) return failed("DirectSound SetVolume failed.", r);
    r = m_buffer->setFrequency(frequency);
    if (r != platform::AudioResult::Ok) return failed("DirectSound SetFrequency failed.", r);

    m_startTime = platform::clock().ticks();
    uint32_t play = 0, write = 0;
    m_buffer->getCurrentPosition(&play, &write);
    // Only the stretch from the write cursor round to the play cursor may be written; what lies
    // between play and write is already committed to the device. With play = 1000 and write = 3000
    // that is 63536 bytes. Equal cursors give 0, which stands for the whole ring.
    uint32_t bytes = (play + kBufferBytes - write) % kBufferBytes;
    if (bytes == 0) bytes = kBufferBytes;
    // Which half the next refill writes, and where that half starts.
    uint32_t nextStart;
    // The next refill goes to the half that the play cursor enters or occupies second to last,
    // matching the test in Update. The other half's silent flag is cleared, so the voice cannot be
    // freed before that half too has been refilled with silence.
    if (write < play) {
        m_fillNext = 1;
        m_silent[0] = false;
    } else if (play < kHalfBytes) {
        m_fillNext = 0;
        m_silent[1] = false;
    } else {
        m_fillNext = 1;
        m_silent[0] = false;
    }
    nextStart = m_fillNext == 0 ? 0 : kHalfBytes;
    // The refill of that half continues the sound from the data that belongs at its start, so the
    // read position is taken where the fill reaches it: nothing between the half's start and the
    // play cursor is skipped.
    uint32_t toNextStart = (nextStart + kBufferBytes - write) % kBufferBytes;

    uint8_t *p1, *p2;
    uint32_t n1, n2;
    // The region usually wraps past the end of the ring, and the lock then returns it as two
    // pieces. They are filled in order as one run of data.
    r = m_buffer->lock(write, bytes, &p1, &n1, &p2, &n2);
    if (r != platform::AudioResult::Ok) return failed("DirectSound Lock failed.", r);
    uint32_t readAtNextStart = m_readPos;
    bool snapped = false;
    uint8_t* pieces[2] = {p1, p2};
    uint32_t sizes[2] = {n1, n2};
    uint32_t written = 0;
    for (int i = 0; i < 2; ++i) {
        uint8_t* dst = pieces[i];
        uint32_t n = sizes[i];
        // Remembers the read position at the start of the next half. With play = 1000 and write =
        // 3000 the pieces are 62536 and 1000 bytes and toNextStart is 62536, so the mark falls at
        // the start of the second piece.
        if (!snapped && toNextStart >= written && toNextStart < written + n) {
            uint32_t before = toNextStart - written;
            copyNext(dst, before, data);
            readAtNextStart = m_readPos;
            snapped = true;
            copyNext(dst + before, n - before, data);
        } else {
            copyNext(dst, n, data);
        }
        written += n;
    }
    m_buffer->unlock(p1, n1, p2, n2);
    // The bytes past the mark are written again by the next refill, so reading goes back to it. In
    // the example a long sound has been read to 63536 and returns to 62536, the data that belongs
    // at ring offset 0.
    if (snapped) m_readPos = readAtNextStart;
    // SetEnabled(false) halts the buffers, so the first sound after it has to set the ring going
    // again.
    if (!m_buffer->isPlaying()) m_buffer->play(true);
    return true;
}

void CStreamBuf::Stop()
{
    // Takes the busy lock, which is not recursive, so it must not be called by code that already
    // holds it. The level and gain are kept; the ring goes on looping over silence.
    if (!m_buffer) return;
    BusyLockGuard busy;
    fillSilence();
    m_silent[0] = m_silent[1] = true;
    m_soundId = kFree;
    m_loop = false;
    m_readPos = 0;
    m_dataLength = 0;
    m_buffer->setFrequency(platform::kAudioFrequencyOriginal);
    applyVolume();
}

void CStreamBuf::Update()
{
    if (!m_buffer || m_soundId == kFree) return;
    uint32_t length = 0;
    // The fetch comes before the busy lock because the failure path calls Stop, which takes that
    // lock itself and would otherwise wait forever.
    const uint8_t* data = fetchData(&length);
    if (!data) {
        // The item went away under a playing sound: end it rather than loop what the ring holds.
        ZQReport::warning("CStreamBuf::Update: sound %u can no longer be fetched; stopping it.\n", m_soundId);
        Stop();
        return;
    }
    BusyLockGuard busy;
    // A lost buffer has lost its contents, so the sound is dropped rather than resumed: the ring
    // is cleared, the voice freed and the silent loop restarted.
    if (m_buffer->isLost()) {
        m_buffer->restore();
        fillSilence();
        m_silent[0] = m_silent[1] = true;
        m_soundId = kFree;
        m_readPos = 0;
        m_dataLength = 0;
        m_loop = false;
        applyVolume();
        m_buffer->play(true);
        return;
    }
    if (!m_buffer->isPlaying()) m_buffer->play(true);
    // A patched item may be shorter than when the sound started.
    if (length < m_dataLength) {
        // Only shrinking is followed; a longer item keeps the old limits. A read position now past
        // the end makes a loop wrap and a single sound finish.
        m_dataLength = length;
        m_loopEnd = std::min(m_loopEnd, length);
    }

    uint32_t play = 0;
    m_buffer->getCurrentPosition(&play, nullptr);
    // A half is refilled only while the cursor is in the other one, and once per pass. At play =
    // 40000 with m_fillNext = 0 the first half is written and m_fillNext becomes 1; a call at
    // 45000 then does nothing.
    int half = -1;
    if (play < kHalfBytes && m_fillNext == 1) half = 1;
    else if (play >= kHalfBytes && m_fillNext == 0) half = 0;
    if (half >= 0) {
        uint8_t *p1, *p2;
        uint32_t n1, n2;
        if (m_buffer->lock(half * kHalfBytes, kHalfBytes, &p1, &n1, &p2, &n2) == platform::AudioResult::Ok) {
            // A half counts as silent only if the data had run out before it began. The half that
            // holds the sound's tail, padded with silence by copyNext, does not.
            if (!m_loop && m_readPos >= m_dataLength) {
                std::memset(p1, 0, n1);
                m_silent[half] = true;
            } else {
                copyNext(p1, n1, data);
                m_silent[half] = false;
            }
            m_buffer->unlock(p1, n1, p2, n2);
            // Moves on only after a successful lock, so a failed one is tried again at the next
            // Update.
            m_fillNext = 1 - half;
        }
    }
    // Both halves silent means the cursor has left the half with the tail, so freeing the voice
    // cuts nothing off.
    if (m_silent[0] && m_silent[1]) {
        m_loop = false;
        m_soundId = kFree;
        m_buffer->setFrequency(platform::kAudioFrequencyOriginal);
        applyVolume();
    }
}

// ---------------------------------------------------------------------------------------------------
// SoundManager

SoundManager::SoundManager()
    : m_enabled(config().Sound), m_volume(std::clamp(config().SoundVol, 0, 255)),
      m_random(platform::clock().ticks())
{
    m_links.distance = [](int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); };
    m_links.getSoundItem = [](int id, int32_t* length, int32_t* extra) {
        return CDHDCache::GetCacheItem(7, 8, id, length, extra);
    };
    m_names = soundNames();
    m_nameTable.resize(kNameBuckets);
    // The table points into m_names, so that vector must not be resized or reassigned while the
    // table is in use.
    for (const std::string& name : m_names) m_nameTable[NameBucket(name)].push_back(&name);
    m_primaryFormat = platform::AudioFormat{kSampleRate, 2, 16};
}

SoundManager::~SoundManager() { Shutdown(); }

int SoundManager::NameBucket(const std::string& name)
{
    int h = 0;
    // Taking the remainder at each step keeps h below 293, so the product cannot overflow. "ab"
    // gives 97, then (98 + 97 * 64) % 293 = 153.
    for (unsigned char c : name) h = (c + h * 64) % kNameBuckets;
    return h;
}

int SoundManager::nameBucketSize(int bucket) const
{
    return bucket >= 0 && bucket < kNameBuckets ? static_cast<int>(m_nameTable[bucket].size()) : 0;
}

const std::string& SoundManager::soundName(int id) const
{
    // Static, so that the reference returned for an unknown id stays valid.
    static const std::string none;
    return id >= 0 && id < kSoundCount ? m_names[id] : none;
}

void SoundManager::SetLinks(SoundLinks links)
{
    // PlaySound3D calls distance without testing it, so an empty one keeps the present function.
    // The other two links are tested before use and may be empty.
    if (!links.distance) links.distance = m_links.distance;
    m_links = std::move(links);
}

CStreamBuf* SoundManager::voice(int n) const
{
    return n >= 0 && n < kVoiceCount ? m_voices[n].get() : nullptr;
}

int SoundManager::MapLevel(int level, float gain)
{
    // The gain scales the distance of a level above -2500: 0 at gain 0.5 becomes -1250, and -1250
    // becomes -1875. A level of -2500 stays there at every gain above 0.
    if (level <= kSilence || gain <= 0.0f) return kSilence;
    double mapped = -2500.0 * (1.0 - (1.0 + level / 2500.0) * gain);
    return static_cast<int>(std::clamp(mapped, static_cast<double>(kSilence), 0.0));
}

const char* SoundManager::ResultName(platform::AudioResult result)
{
    using R = platform::AudioResult;
    switch (result) {
    case R::Unsupported: return "(DSERR_UNSUPPORTED)";
    case R::Generic: return "(DSERR_GENERIC)";
    case R::NoAggregation: return "(DSERR_NOAGGREGATION)";
    case R::OutOfMemory: return "(DSERR_OUTOFMEMORY)";
    case R::InvalidParam: return "(DSERR_INVALIDPARAM)";
    case R::Allocated: return "(DSERR_ALLOCATED)";
    case R::ControlUnavail: return "(DSERR_CONTROLUNAVAIL)";
    case R::InvalidCall: return "(DSERR_INVALIDCALL)";
    case R::PrioLevelNeeded: return "(DSERR_PRIOLEVELNEEDED)";
    case R::BadFormat: return "(DSERR_BADFORMAT)";
    case R::NoDriver: return "(DSERR_NODRIVER)";
    case R::AlreadyInitialized: return "(DSERR_ALREADYINITIALIZED)";
    case R::BufferLost: return "(DSERR_BUFFERLOST)";
    case R::OtherAppHasPrio: return "(DSERR_OTHERAPPHASPRIO)";
    case R::Ok: break;
    }
    return "";
}

void SoundManager::ReportError(const char* message, platform::AudioResult result, const std::string& detail)
{
    std::string text = std::string(message) + " " + ResultName(result) + " " + detail;
    ZQReport::error("SoundManager::ReportError: %s\n", text.c_str());
    platform::messageBox(text, "DirectSound Error", platform::MessageBoxIcon::Error);
}

void SoundManager::Init()
{
    if (m_primary) return;
    // Without an audio device the manager stays silent (the device logged why, once).
    m_device = acquireAudioDevice();
    if (!m_device) return;
    // On failure the device is given back and m_primary stays false, which makes PlaySound and
    // Update return at once.
    platform::AudioResult r = m_device->setPrimaryFormat(m_primaryFormat);
    if (r != platform::AudioResult::Ok) {
        ReportError("Failed to create primary sound buffer", r, "");
        releaseAudioDevice();
        m_device = nullptr;
        return;
    }
    m_primary = true;
    for (auto& v : m_voices) v = std::make_unique<CStreamBuf>(*this, *m_device);
    // With sound off the voices exist but keep their initial gain, and the primary buffer stays
    // stopped; SetEnabled(true) later does both steps.
    if (m_enabled) {
        for (auto& v : m_voices) v->SetGain(m_volume / 255.0f);
        r = m_device->playPrimary();
        if (r != platform::AudioResult::Ok) ReportError("Failed to start playing primary buffer", r, "");
    }
}

void SoundManager::Shutdown()
{
    if (!m_primary) return;
    // The voices go first, because their destructors release buffers into the device. The current
    // stream loses its voice but keeps its id.
    for (auto& v : m_voices) v.reset();
    m_device->stopPrimary();
    m_primary = false;
    m_current.voice = -1;
    m_previous = Stream{};
    releaseAudioDevice();
    m_device = nullptr;
}

void SoundManager::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 255);
    for (auto& v : m_voices)
        if (v) v->SetGain(m_volume / 255.0f);
}

bool SoundManager::voicePlays(int voice, int id) const
{
    // A stored voice number can go stale when the sound ends or another takes the voice, so the id
    // is compared as well.
    return voice >= 0 && voice < kVoiceCount && m_voices[voice] && m_voices[voice]->valid() &&
           m_voices[voice]->soundId() == id;
}

void SoundManager::stopVoice(int voice)
{
    if (voice >= 0 && voice < kVoiceCount && m_voices[voice]) m_voices[voice]->Stop();
}

void SoundManager::clearPrevious()
{
    m_previous = Stream{0, -1, kSilence};
}

int SoundManager::PlaySound(int id, int pan, int level, bool loop, int spreadPercent, bool allowSecond)
{
    if (!m_enabled || !m_primary || id < 0 || id >= kSoundCount) return -1;
    // A sound already playing is neither restarted nor given the new pan and level; the caller
    // just gets its voice number.
    if (!allowSecond) {
        for (int i = 0; i < kVoiceCount; ++i)
            if (voicePlays(i, id)) return i;
    }
    int chosen = -1;
    for (int i = 0; i < kVoiceCount; ++i) {
        if (m_voices[i] && m_voices[i]->valid() && m_voices[i]->isFree()) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        // The quietest voice (the later one among equals), never the ambient stream's.
        int quietest = 1;
        // With levels -500, -1200 and -1200 the third voice is taken. A previous stream that is
        // fading out is not protected.
        for (int i = 0; i < kVoiceCount; ++i) {
            if (!m_voices[i] || !m_voices[i]->valid() || i == m_current.voice) continue;
            if (chosen < 0 || m_voices[i]->level() <= quietest) {
                chosen = i;
                quietest = m_voices[i]->level();
            }
        }
    }
    if (chosen < 0) return -1;
    // The item's bytes and length both come from the data cache; a removed or empty item plays nothing.
    int32_t length = 0, extra = 0;
    const uint8_t* item = m_links.getSoundItem ? m_links.getSoundItem(id, &length, &extra) : nullptr;
    // Checked before Start, so a missing item leaves the sound on the chosen voice alone.
    if (!SoundItemSamples(item, length, nullptr, nullptr)) return -1;

    uint32_t frequency = platform::kAudioFrequencyOriginal;
    // A spread of 10 draws r from 0 to 9, so d is at most 1984 and the frequency lies between
    // 20064 and 24032. The clamp also catches spreads above 100, where the difference could turn
    // negative.
    if (spreadPercent > 0) {
        int r = static_cast<int>(m_random() % static_cast<unsigned>(spreadPercent));
        int d = static_cast<int>(r * 0.01 * kSampleRate);
        int f = (m_random() & 1) ? static_cast<int>(kSampleRate) + d : static_cast<int>(kSampleRate) - d;
        frequency = static_cast<uint32_t>(std::clamp(f, static_cast<int>(platform::kAudioFrequencyMin),
                                                     static_cast<int>(platform::kAudioFrequencyMax)));
    }
    if (!m_voices[chosen]->Start(id, pan, level, loop, frequency)) return -1;
    return chosen;
}

int SoundManager::PlaySound3D(int id, int x, int y, float scale, bool loop, int spreadPercent, bool allowSecond)
{
    int px = x, py = y;
    if (!m_links.playerPosition || !m_links.playerPosition(&px, &py)) {
        px = x;  // without a player the listener stands at the sound
        py = y;
    }
    // With the default distance, a listener at (100, 100) and a sound at (109, 91) with scale 1
    // give d = 9, level -1250 and pan 1250. From 18 on the level falls no further. Equal steps in
    // x and y leave the pan unchanged.
    int d = m_links.distance(x, y, px, py);
    int level = static_cast<int>(-2500.0f * scale * std::min(1.0f, d / 18.0f));
    float side = std::clamp(((x - y) - (px - py)) * 0.5f / 18.0f, -1.0f, 1.0f);
    int pan = static_cast<int>(side * 2500.0f);
    if (config().ReverseSpeakers) pan = -pan;
    return PlaySound(id, pan, level, loop, spreadPercent, allowSecond);
}

int SoundManager::PlaySimple(int id, int pan, int level)
{
    if (!m_enabled) return -1;
    return PlaySound(id, pan, level, false, 0, false);
}

void SoundManager::SwitchStream(int id)
{
    bool none = id == 0 || id == CStreamBuf::kFree;
    if (!none && (id < 0 || id >= kSoundCount)) {
        ZQReport::warning("SoundManager::SwitchStream: sound id %d is out of range; ignored.\n", id);
        return;
    }
    if (id == m_current.id) return;
    // The returning stream keeps the level its fade had reached, so it rises from there without a
    // jump.
    if (!none && id == m_previous.id && voicePlays(m_previous.voice, id)) {
        std::swap(m_current, m_previous);  // the fading one comes back, the other fades out
        return;
    }
    // A stream still fading out is replaced by the one that starts fading now: end it.
    if (m_previous.id != 0 && m_previous.id != CStreamBuf::kFree && voicePlays(m_previous.voice, m_previous.id) &&
        m_previous.voice != m_current.voice)
        stopVoice(m_previous.voice);
    m_previous = m_current;
    m_current = Stream{id, -1, kQuiet};
    if (!none) {
        // While sound is off this returns -1, but the id is already recorded and SetEnabled(true)
        // starts the stream.
        m_current.voice = PlaySound(id, 0, kQuiet, true, 0, false);
        // m_current.voice was -1 during the call, so the new stream may have taken the outgoing
        // one's voice; nothing is left to fade then.
        if (m_current.voice >= 0 && m_current.voice == m_previous.voice) clearPrevious();
    }
}

void SoundManager::Update()
{
    if (!m_enabled || !m_primary) return;
    // Voices are refilled first, so that one whose sound has just ended is already free when the
    // streams are checked.
    for (auto& v : m_voices)
        if (v) v->Update();
    if (m_previous.voice >= 0) {
        if (!voicePlays(m_previous.voice, m_previous.id)) {
            clearPrevious();
        } else {
            // From -2200 in steps of 20 the fade takes 15 updates: the last reaches -2500 and ends
            // the stream. Fading in takes the same 15.
            m_previous.level -= kStreamStep;
            if (m_previous.level > kQuiet) {
                m_voices[m_previous.voice]->SetLevel(m_previous.level);
            } else {
                stopVoice(m_previous.voice);
                clearPrevious();
            }
        }
    }
    if (m_current.voice >= 0) {
        if (!voicePlays(m_current.voice, m_current.id)) {
            m_current.voice = -1;
        } else {
            m_current.level = std::min(m_current.level + kStreamStep, kStreamLoudest);
            m_voices[m_current.voice]->SetLevel(m_current.level);
        }
    }
}

void SoundManager::SetEnabled(bool on)
{
    // Set before anything else, as PlaySound below refuses while it is false. Without a device
    // only this flag changes, and Init reads it.
    m_enabled = on;
    if (!m_primary) return;
    platform::AudioResult r;
    if (on) {
        for (auto& v : m_voices)
            if (v) v->SetGain(m_volume / 255.0f);
        r = m_device->playPrimary();
        if (r != platform::AudioResult::Ok) ReportError("Failed to start playing primary buffer", r, "");
        bool streamSet = m_current.id != 0 && m_current.id != CStreamBuf::kFree;
        // Starts a stream chosen while sound was off, or ended by switching it off. The latter
        // restarts at kQuiet and Update fades it in.
        if (streamSet && m_current.voice < 0) m_current.voice = PlaySound(m_current.id, 0, m_current.level, true, 0, false);
    } else {
        if (m_previous.voice >= 0) stopVoice(m_previous.voice);
        clearPrevious();
        m_current.level = kQuiet;
        m_current.voice = -1;
        for (auto& v : m_voices) {
            if (!v) continue;
            v->Stop();
            // Stop only silences the ring; this halts it as well. Start sets it going again.
            if (v->buffer()) v->buffer()->stop();
        }
        r = m_device->stopPrimary();
        if (r != platform::AudioResult::Ok) ReportError("Failed to stop playing primary buffer", r, "");
    }
}

SoundManager* soundManager() { return g_soundManager.get(); }

void createSoundManager()
{
    // A second call replaces the manager, and the old one shuts down in its destructor. The new
    // one has no device until Init.
    g_soundManager = std::make_unique<SoundManager>();
    // A program that ends through exit with the manager alive (a fatal error) ends it here, while
    // the audio device it releases its buffers into is still open: left to the static destructors,
    // the device could go first.
    static const bool atExit = [] {
        std::atexit([] { g_soundManager.reset(); });
        return true;
    }();
    (void)atExit;
}

bool toggleSound()
{
    SoundManager* s = soundManager();
    // False also means that there is no manager, not only that sound is now off.
    if (!s) return false;
    s->SetEnabled(!s->IsEnabled());
    return s->IsEnabled();
}
