// Internal: the outputs behind an AudioDevice (SDL's device, the headless pacing thread), and the
// events the audio side hands to the event queue.
#pragma once

#include "platform/audio.h"
#include "platform/events.h"

#include <memory>
#include <string>

namespace platform {

class AudioDevice::Output {
public:
    virtual ~Output() = default;
    // Stops calling AudioDevice::render; when it returns no render runs or will run.
    virtual void stop() = 0;
};

namespace detail {

// SDL's default output at the rate, calling device.render from its callback; null with a reason.
std::unique_ptr<AudioDevice::Output> makeSdlAudioOutput(AudioDevice& device, uint32_t rate, std::string* driverName,
                                                        std::string* error);
// The sdl backend tells the audio side that an output device went away.
void onSdlAudioDeviceRemoved(uint32_t deviceId);

// A music-notify event waiting for the event queue (set from the audio thread, lock-free).
void setPendingMusicNotify(uint32_t status, uint32_t serial);
bool takePendingAudioEvent(Event& out);

}  // namespace detail
}  // namespace platform
