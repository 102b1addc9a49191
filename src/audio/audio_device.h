// The client's one audio device, shared by the sound and music managers: opened by the first that
// needs it and closed when the last lets it go. Without an audio device the client runs silent,
// with one warning in the report log.
#pragma once

#include "platform/audio.h"

// The open device (opening it when none is), counted; null when there is no audio device.
platform::AudioDevice* acquireAudioDevice();
// Lets go of one acquireAudioDevice; the last closes the device (and finishes the --audio-out file).
void releaseAudioDevice();
