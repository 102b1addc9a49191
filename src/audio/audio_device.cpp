/*
 * Opens one shared audio device on first demand and counts its users, so that the last release
 * closes it. Both functions change the pointer and the count under one mutex.
 */
#include "audio/audio_device.h"

#include "base/options.h"
#include "base/report.h"
#include "platform/clock.h"

#include <memory>
#include <mutex>

namespace {
std::mutex g_mutex;
std::unique_ptr<platform::AudioDevice> g_device;
// Successful acquires not yet released; g_device is set exactly while this is above 0.
int g_users = 0;
// Never reset: each later acquire tries to open again, but a repeated failure stays quiet.
bool g_warned = false;
}  // namespace

platform::AudioDevice* acquireAudioDevice()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_device) {
        platform::AudioDevice::Options options;
        // On a clock that only moves when told, the headless device renders only when pumped.
        options.manualPump = platform::clock().isManual();
        std::string error;
        g_device = platform::AudioDevice::open(options, &error);
        if (!g_device) {
            if (!g_warned) {
                g_warned = true;
                ZQReport::warning("AudioDevice: no audio device (%s); sound and music are silent.\n", error.c_str());
            }
            // A failed open is not counted, so a caller that got null owes no release.
            return nullptr;
        }
        ZQReport::message("AudioDevice: %s output at %u samples per second.\n", g_device->driverName().c_str(),
                          g_device->mixRate());
        const std::string& wav = clientOptions().audioOut;
        if (!wav.empty()) {
            // A failure here is only reported; the device still opens and is counted.
            if (g_device->startWavOutput(wav, &error))
                ZQReport::message("AudioDevice: writing everything mixed to '%s'.\n", wav.c_str());
            else
                ZQReport::error("AudioDevice: cannot write the audio to '%s': %s\n", wav.c_str(), error.c_str());
        }
    }
    ++g_users;
    return g_device.get();
}

void releaseAudioDevice()
{
    // Declared outside the locked block, so the device is destroyed after the mutex is released.
    std::unique_ptr<platform::AudioDevice> closing;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_users == 0) return;
        // With two users, the first release leaves 1 and the device stays; the second reaches 0
        // and empties g_device, so a later acquire opens anew.
        if (--g_users == 0) closing = std::move(g_device);
    }
}
