// The sequencer on FluidSynth. The file is read and parsed on the caller's thread; the mixer's thread
// only steps through the parsed events and renders the synthesiser, under the device lock.
// FluidSynth (and the thirty libraries it brings: sound servers, codecs, OpenMP) is loaded with
// dlopen by the thread that loads the soundfont, after the first frame: the client's start does not
// pay for linking it, and a machine without it plays the music silently, in time.
#include "platform/midi.h"

#include "platform/audio_output.h"
#include "platform/display.h"
#include "platform/file_io.h"
#include "platform/midi_file.h"

#include <dlfcn.h>
#include <malloc.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#ifndef ZQ_FLUIDSYNTH_SONAME
#define ZQ_FLUIDSYNTH_SONAME "libfluidsynth.so.3"
#endif

namespace platform {

namespace {

#define ZQ_FLUID_FUNCTIONS(X)                                                                                    \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setint)            \
    X(new_fluid_synth) X(delete_fluid_synth) X(new_fluid_defsfloader) X(fluid_sfloader_set_callbacks)           \
    X(fluid_synth_add_sfloader) X(fluid_synth_sfload) X(fluid_synth_noteoff) X(fluid_synth_noteon)              \
    X(fluid_synth_key_pressure) X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_channel_pressure) \
    X(fluid_synth_pitch_bend) X(fluid_synth_get_active_voice_count) X(fluid_synth_write_float)                  \
    X(fluid_synth_system_reset) X(fluid_synth_all_sounds_off) X(fluid_set_log_function)

// The FluidSynth functions the sequencer calls, looked up once per process.
struct FluidApi {
#define ZQ_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    ZQ_FLUID_FUNCTIONS(ZQ_FLUID_MEMBER)
#undef ZQ_FLUID_MEMBER
    void (*setOpenMpThreads)(int) = nullptr;  // OpenMP's, when FluidSynth was built with it
};

// Null (with the reason in *why) when the library or one of its functions is missing.
const FluidApi* fluidApi(std::string* why)
{
    static std::once_flag once;
    static FluidApi api;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        void* handle = dlopen(ZQ_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            failure = std::string("FluidSynth cannot be loaded (") + (e ? e : ZQ_FLUIDSYNTH_SONAME) + ")";
            return;
        }
        bool complete = true;
#define ZQ_FLUID_LOOKUP(name)                                                      \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));         \
    if (!api.name) {                                                               \
        complete = false;                                                          \
        if (failure.empty()) failure = "FluidSynth lacks " #name;                  \
    }
        ZQ_FLUID_FUNCTIONS(ZQ_FLUID_LOOKUP)
#undef ZQ_FLUID_LOOKUP
        api.setOpenMpThreads = reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_num_threads"));
        loaded = complete;  // the library stays loaded for the rest of the process
    });
    if (!loaded && why) *why = failure;
    return loaded ? &api : nullptr;
}

// FluidSynth's log goes to the string of the thread that asked for it (the soundfont loader), and is
// dropped elsewhere (the mixer's thread must not wait on anything).
thread_local std::string* t_logSink = nullptr;

extern "C" void fluidLog(int level, const char* message, void*)
{
    if (t_logSink && level <= FLUID_WARN && message) {
        if (!t_logSink->empty()) *t_logSink += "; ";
        *t_logSink += message;
    }
}

void installFluidLog(const FluidApi& fluid)
{
    static std::once_flag once;
    std::call_once(once, [&fluid] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid.fluid_set_log_function(level, fluidLog, nullptr);
    });
}

constexpr float kSynthGain = 0.5f;

// FluidSynth reads the soundfont through these, so that its file is opened close-on-exec like
// every other file of the client (its own loader's fopen is not).
extern "C" void* soundFontOpen(const char* filename) { return filename ? openFile(filename, "rb") : nullptr; }

extern "C" int soundFontRead(void* buf, fluid_long_long_t count, void* handle)
{
    if (count < 0) return FLUID_FAILED;
    size_t n = static_cast<size_t>(count);
    return std::fread(buf, 1, n, static_cast<std::FILE*>(handle)) == n ? FLUID_OK : FLUID_FAILED;
}

extern "C" int soundFontSeek(void* handle, fluid_long_long_t offset, int origin)
{
    return fseeko(static_cast<std::FILE*>(handle), static_cast<off_t>(offset), origin) == 0 ? FLUID_OK
                                                                                             : FLUID_FAILED;
}

extern "C" fluid_long_long_t soundFontTell(void* handle)
{
    return static_cast<fluid_long_long_t>(ftello(static_cast<std::FILE*>(handle)));
}

extern "C" int soundFontClose(void* handle)
{
    return std::fclose(static_cast<std::FILE*>(handle)) == 0 ? FLUID_OK : FLUID_FAILED;
}

void useOwnFileCallbacks(const FluidApi& fluid, fluid_synth_t* synth, fluid_settings_t* settings)
{
    fluid_sfloader_t* loader = fluid.new_fluid_defsfloader(settings);
    if (!loader) return;
    fluid.fluid_sfloader_set_callbacks(loader, soundFontOpen, soundFontRead, soundFontSeek, soundFontTell,
                                       soundFontClose);
    fluid.fluid_synth_add_sfloader(synth, loader);  // the synthesiser owns it; tried before its own
}

}  // namespace

std::string findSoundFont()
{
    if (const char* env = std::getenv("ZQ_SOUNDFONT")) return env;
    static const char* const kCandidates[] = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",     // fluid-soundfont-gm (large)
        "/usr/share/sounds/sf3/MuseScore_General.sf3",
        "/usr/share/sounds/sf2/default-GM.sf2",     // the system's chosen one
        "/usr/share/sounds/sf2/TimGM6mb.sf2",       // timgm6mb-soundfont (small)
        "/usr/share/sounds/sf3/default-GM.sf3",
    };
    std::error_code ec;
    for (const char* path : kCandidates) {
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return std::string();
}

struct MidiPlayer::Impl final : AudioDevice::Source {
    explicit Impl(AudioDevice& d) : device(d) {}

    AudioDevice& device;
    // The library, the settings and the synthesiser are made by prepare(); until soundFontReady the
    // loading thread owns them, and the mixer leaves an open song where it is.
    const FluidApi* fluid = nullptr;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string soundFont;
    std::thread loader;
    std::function<void()> beforeLoad;
    std::string loadWarning;
    bool loadJoined = false;
    // Someone waits for the load (or the player goes): the loading thread stops waiting for the
    // first frame.
    std::atomic<bool> hurry{false};
    std::atomic<bool> soundFontReady{false};
    bool attached = false;

    // Under the device lock.
    std::unique_ptr<MidiSong> song;
    size_t next = 0;
    uint64_t positionFrames = 0;
    uint64_t endFrame = 0;
    float left[AudioDevice::kMaxBlockFrames];
    float right[AudioDevice::kMaxBlockFrames];

    std::atomic<bool> playing{false};
    std::atomic<uint32_t> serial{0};
    std::atomic<float> gain{1.0f};
    std::atomic<uint64_t> positionUs{0};
    std::atomic<uint64_t> lengthUs{0};

    uint64_t frameOf(uint64_t us) const { return us * device.mixRate() / 1'000'000; }

    // Loads FluidSynth, makes the synthesiser and loads the soundfont into it. Without a soundfont,
    // the library or the synthesiser the player keeps time silently.
    void prepare()
    {
        if (soundFont.empty()) {
            loadWarning = "no General MIDI soundfont is installed (package timgm6mb-soundfont or fluid-soundfont-gm); "
                          "music plays silently";
        } else {
            makeSynthesiser();
        }
        device.lock();
        soundFontReady.store(true);
        device.unlock();
    }

    void makeSynthesiser()
    {
        std::string why;
        fluid = fluidApi(&why);
        if (fluid) {
            installFluidLog(*fluid);
            settings = fluid->new_fluid_settings();
        }
        if (settings) {
            fluid->fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(device.mixRate()));
            fluid->fluid_settings_setnum(settings, "synth.gain", kSynthGain);
            fluid->fluid_settings_setint(settings, "synth.polyphony", 96);
            fluid->fluid_settings_setint(settings, "synth.threadsafe-api", 0);  // every call is under the device lock
            synth = fluid->new_fluid_synth(settings);
            if (synth) useOwnFileCallbacks(*fluid, synth, settings);
        }
        if (!synth) {
            loadWarning = (why.empty() ? std::string("the MIDI synthesiser could not be made") : why) +
                          "; music plays silently";
            return;
        }
        // FluidSynth prepares the samples in OpenMP loops whose idle threads would spin.
        if (fluid->setOpenMpThreads) fluid->setOpenMpThreads(1);
        if (beforeLoad) beforeLoad();
        std::string log;
        t_logSink = &log;
        int id = fluid->fluid_synth_sfload(synth, soundFont.c_str(), 1);
        t_logSink = nullptr;
        if (id == FLUID_FAILED)
            loadWarning = "cannot load the soundfont '" + soundFont + "'" + (log.empty() ? "" : ": " + log) +
                          "; music plays silently";
        // Reading the soundfont's presets and zones freed most of what it allocated on this thread;
        // give those pages back rather than keep them in this thread's heap for the whole run.
        malloc_trim(0);
    }

    // The background load: after the first frame, unless someone waits for it sooner.
    void startLoader()
    {
        loader = std::thread([this] {
            waitForFirstPresentedFrame([this] { return hurry.load(); });
            prepare();
        });
    }

    void hurryLoader()
    {
        hurry.store(true);
        wakeFirstFrameWaiters();
    }

    // Waits for the background load, or loads now when none was started.
    void joinLoader()
    {
        if (loadJoined) return;
        loadJoined = true;
        if (loader.joinable()) {
            hurryLoader();
            loader.join();
        } else {
            prepare();
        }
    }

    void apply(const MidiEvent& e)
    {
        if (!synth) return;  // keeping time only
        int ch = e.status & 0x0F;
        switch (e.status & 0xF0) {
        case 0x80: fluid->fluid_synth_noteoff(synth, ch, e.data1); break;
        case 0x90:
            if (e.data2 == 0) fluid->fluid_synth_noteoff(synth, ch, e.data1);
            else fluid->fluid_synth_noteon(synth, ch, e.data1, e.data2);
            break;
        case 0xA0: fluid->fluid_synth_key_pressure(synth, ch, e.data1, e.data2); break;
        case 0xB0: fluid->fluid_synth_cc(synth, ch, e.data1, e.data2); break;
        case 0xC0: fluid->fluid_synth_program_change(synth, ch, e.data1); break;
        case 0xD0: fluid->fluid_synth_channel_pressure(synth, ch, e.data1); break;
        case 0xE0: fluid->fluid_synth_pitch_bend(synth, ch, e.data1 | e.data2 << 7); break;
        default: break;
        }
    }

    // After a song's end the synthesiser still sounds while its notes release and its reverb fades;
    // once no voice has sounded for this long it has nothing more to give.
    uint64_t quietFrames = 0;
    uint64_t tailFrames() const { return 2ull * device.mixRate(); }

    bool quiet() const override
    {
        if (!song || !soundFontReady.load(std::memory_order_acquire)) return true;
        if (!synth) return !playing.load(std::memory_order_relaxed);
        return !playing.load(std::memory_order_relaxed) && quietFrames >= tailFrames();
    }

    void render(float* outLeft, float* outRight, size_t frames) override
    {
        if (quiet()) return;
        bool voices = synth && fluid->fluid_synth_get_active_voice_count(synth) > 0;
        if (playing.load(std::memory_order_relaxed) || voices) quietFrames = 0;
        else quietFrames += frames;
        size_t done = 0;
        const std::vector<MidiEvent>& events = song->events;
        while (done < frames) {
            size_t segment = frames - done;
            if (playing.load(std::memory_order_relaxed)) {
                while (next < events.size() && frameOf(events[next].timeUs) <= positionFrames) apply(events[next++]);
                uint64_t until = next < events.size() ? frameOf(events[next].timeUs) : endFrame;
                if (next >= events.size() && positionFrames >= endFrame) {
                    playing.store(false);
                    detail::setPendingMusicNotify(kMusicNotifySuccessful, serial.load());
                } else {
                    segment = static_cast<size_t>(std::min<uint64_t>(segment, until - positionFrames));
                }
            }
            if (synth)
                fluid->fluid_synth_write_float(synth, static_cast<int>(segment), left, static_cast<int>(done), 1, right,
                                               static_cast<int>(done), 1);
            if (playing.load(std::memory_order_relaxed)) positionFrames += segment;
            done += segment;
        }
        if (synth) {
            const float g = gain.load(std::memory_order_relaxed) * 32767.0f;
            for (size_t i = 0; i < frames; ++i) {
                outLeft[i] += left[i] * g;
                outRight[i] += right[i] * g;
            }
        }
        positionUs.store(positionFrames * 1'000'000 / device.mixRate(), std::memory_order_relaxed);
    }
};

MidiPlayer::MidiPlayer(AudioDevice& device) : MidiPlayer(device, Options{}) {}

MidiPlayer::MidiPlayer(AudioDevice& device, const Options& options) : m_impl(std::make_unique<Impl>(device))
{
    Impl& m = *m_impl;
    m.soundFont = options.soundFont;
    m.beforeLoad = options.beforeLoad;
    if (m.soundFont.empty() && options.searchSoundFont) m.soundFont = findSoundFont();
    // A large soundfont takes a while: it loads in the background once the first frame is on the
    // screen, or, when no preloading was asked for (or there is nothing to load), at the first open().
    if (options.preload && !m.soundFont.empty()) m.startLoader();
}

MidiPlayer::~MidiPlayer()
{
    Impl& m = *m_impl;
    m.device.removeSource(&m);
    if (m.loader.joinable()) {
        m.hurryLoader();
        m.loader.join();
    }
    if (m.synth) m.fluid->delete_fluid_synth(m.synth);
    if (m.settings) m.fluid->delete_fluid_settings(m.settings);
}

std::string MidiPlayer::warning()
{
    m_impl->joinLoader();
    return m_impl->loadWarning;
}

bool MidiPlayer::ready() const { return m_impl->soundFontReady.load(); }

std::string MidiPlayer::soundFontPath() const { return m_impl->soundFont; }

bool MidiPlayer::open(const std::string& path, std::string* error)
{
    Impl& m = *m_impl;
    close();
    // A background load goes on (the song waits for it in the mixer); without one the synthesiser
    // is made now. Without a synthesiser a song still plays, silently and in time.
    if (!m.loader.joinable()) m.joinLoader();
    auto song = std::make_unique<MidiSong>();
    if (!loadMidiFile(path, *song, error)) return false;
    if (!m.attached) {
        m.device.addSource(&m);
        m.attached = true;
    }
    m.lengthUs.store(song->lengthUs);
    m.device.lock();
    m.song = std::move(song);
    m.next = 0;
    m.positionFrames = 0;
    m.endFrame = m.frameOf(m.song->lengthUs);
    m.device.unlock();
    m.positionUs.store(0);
    return true;
}

bool MidiPlayer::isOpen() const
{
    m_impl->device.lock();
    bool open = m_impl->song != nullptr;
    m_impl->device.unlock();
    return open;
}

bool MidiPlayer::play()
{
    Impl& m = *m_impl;
    m.device.lock();
    bool ok = m.song != nullptr;
    if (ok) {
        if (m.soundFontReady.load() && m.synth) m.fluid->fluid_synth_system_reset(m.synth);
        m.next = 0;
        m.positionFrames = 0;
        m.serial.store(m.serial.load() + 1);
        m.playing.store(true);
    }
    m.device.unlock();
    m.positionUs.store(0);
    return ok;
}

void MidiPlayer::close()
{
    Impl& m = *m_impl;
    std::unique_ptr<MidiSong> old;
    m.device.lock();
    m.playing.store(false);
    old = std::move(m.song);
    if (old && m.soundFontReady.load() && m.synth) {
        m.fluid->fluid_synth_all_sounds_off(m.synth, -1);
        m.fluid->fluid_synth_system_reset(m.synth);
    }
    m.device.unlock();
    m.lengthUs.store(0);
    m.positionUs.store(0);
}  // the song is freed here, outside the lock

bool MidiPlayer::isPlaying() const { return m_impl->playing.load(); }
uint32_t MidiPlayer::playSerial() const { return m_impl->serial.load(); }
uint64_t MidiPlayer::positionUs() const { return m_impl->positionUs.load(); }
uint64_t MidiPlayer::lengthUs() const { return m_impl->lengthUs.load(); }

void MidiPlayer::setVolume(float gain) { m_impl->gain.store(std::clamp(gain, 0.0f, 1.0f)); }
float MidiPlayer::volume() const { return m_impl->gain.load(); }

}  // namespace platform
