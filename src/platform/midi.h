// The MIDI sequencer: plays one Standard MIDI File at a time through a General MIDI synthesiser
// (FluidSynth with a soundfont) rendered into the audio device's mixer. The natural end of a song
// reaches the event queue as an MciNotify event. With no soundfont it plays silently, in time.
#pragma once

#include "platform/audio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// MciNotify's wParam for a song that reached its end.
constexpr uint32_t kMusicNotifySuccessful = 1;

// The soundfont to use: $ZQ_SOUNDFONT when set (an empty value means none), else the first General
// MIDI soundfont of the system's packages, larger ones first. Empty when none is installed.
std::string findSoundFont();

class MidiPlayer {
public:
    struct Options {
        bool searchSoundFont = true;  // use findSoundFont() when soundFont is empty
        std::string soundFont;
        bool preload = true;  // load the soundfont in the background now, else at the first open()
        // Tests: run on the loading thread before the soundfont is read.
        std::function<void()> beforeLoad;
    };

    // Finds the soundfont and (with preload) starts loading it in the background. open() and play()
    // do not wait for it: a song played before it is ready begins (from its start) once it is.
    MidiPlayer(AudioDevice& device, const Options& options);
    explicit MidiPlayer(AudioDevice& device);
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Waits for the soundfont; empty when it is ready, else why the music is silent.
    std::string warning();
    // The soundfont's load is over (loaded or failed), so warning() answers at once.
    bool ready() const;
    std::string soundFontPath() const;

    // Reads the file and keeps it ready to play (the sequencer's "open"); closes any song before.
    // False (with a reason) for a missing or malformed file; nothing is open afterwards.
    bool open(const std::string& path, std::string* error);
    bool isOpen() const;
    // Plays the open song from its start; each play gets a new serial that its end notification carries.
    bool play();
    // Stops at once, silences the synthesiser and forgets the song. No notification follows.
    void close();

    // Open, started and not yet at its end.
    bool isPlaying() const;
    uint32_t playSerial() const;
    uint64_t positionUs() const;
    uint64_t lengthUs() const;

    // Linear output gain, 0 to 1 (the MIDI output volume).
    void setVolume(float gain);
    float volume() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
