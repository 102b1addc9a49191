// SDL's audio device as the output of an AudioDevice: 16-bit stereo, the mixer in SDL's callback.
// When the device goes away (headphones unplugged) the default device is opened in its place and the
// buffers become lost, so that their owners refill them.
#include "platform/audio_output.h"

#include <SDL.h>

#include <dlfcn.h>
#include <mutex>

// The ALSA library's error handler that says nothing (its default prints a dozen "ALSA lib ..."
// lines on a machine without a sound card, while the device's failure is reported as one warning).
extern "C" {
static void zqQuietAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

namespace platform::detail {

namespace {
class SdlAudioOutput;
std::mutex g_outputMutex;

// Quiets the ALSA library before SDL's ALSA driver (which loads the library itself) first uses it.
// The library stays loaded, so SDL's own load finds this copy with its handler.
void quietAlsaLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler"))) set(zqQuietAlsaError);
    });
}
SdlAudioOutput* g_output = nullptr;  // the open SDL output, if any (one per process)

class SdlAudioOutput final : public AudioDevice::Output {
public:
    SdlAudioOutput(AudioDevice& device, uint32_t rate) : m_device(device), m_rate(rate) {}
    ~SdlAudioOutput() override { stop(); }

    bool start(std::string* driverName, std::string* error)
    {
        if (!m_subsystem) {
            quietAlsaLibrary();
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                if (error) *error = SDL_GetError();
                return false;
            }
            m_subsystem = true;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(m_rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware wants.
        m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_id == 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        if (driverName) {
            const char* name = SDL_GetCurrentAudioDriver();
            *driverName = name ? name : "sdl";
        }
        {
            std::lock_guard<std::mutex> lock(g_outputMutex);
            g_output = this;
        }
        SDL_PauseAudioDevice(m_id, 0);
        return true;
    }

    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock(g_outputMutex);
            if (g_output == this) g_output = nullptr;
        }
        if (m_id != 0) {
            SDL_CloseAudioDevice(m_id);  // waits for a running callback
            m_id = 0;
        }
        if (m_subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
        }
    }

    SDL_AudioDeviceID id() const { return m_id; }

    // The device went away: open the default one in its place; the buffers' contents count as lost.
    void reopen()
    {
        if (m_id != 0) {
            SDL_CloseAudioDevice(m_id);
            m_id = 0;
        }
        std::string ignored;
        start(nullptr, &ignored);
        m_device.loseBuffers();
    }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlAudioOutput*>(userdata);
        self->m_device.render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
    }

    AudioDevice& m_device;
    uint32_t m_rate;
    SDL_AudioDeviceID m_id = 0;
    bool m_subsystem = false;
};
}  // namespace

std::unique_ptr<AudioDevice::Output> makeSdlAudioOutput(AudioDevice& device, uint32_t rate, std::string* driverName,
                                                        std::string* error)
{
    auto output = std::make_unique<SdlAudioOutput>(device, rate);
    if (!output->start(driverName, error)) return nullptr;
    return output;
}

void onSdlAudioDeviceRemoved(uint32_t deviceId)
{
    SdlAudioOutput* output = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        output = g_output;
    }
    if (output && output->id() == deviceId) output->reopen();
}

}  // namespace platform::detail
