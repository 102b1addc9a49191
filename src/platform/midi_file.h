// Standard MIDI Files: a bounds-checked reader that turns a file of format 0, 1 or 2 into its channel
// events in time order, with their times in microseconds from the tempo map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MidiEvent {
    uint64_t timeUs = 0;
    uint8_t status = 0;  // 0x80-0xEF: a channel message
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiSong {
    int format = 0;
    int trackCount = 0;     // tracks read
    int division = 0;       // ticks per quarter note, or the SMPTE word (negative high byte)
    int tempoChanges = 0;
    std::vector<MidiEvent> events;  // channel events only, in time order (file order among equal times)
    uint64_t lengthUs = 0;          // the time of the last track end (or of the last event)
};

// Limits on what a file may make the reader hold.
constexpr size_t kMidiMaxFileBytes = 8u << 20;
constexpr size_t kMidiMaxEvents = 1'000'000;
constexpr uint64_t kMidiMaxLengthUs = 6ull * 3600 * 1'000'000;  // six hours

// Parses a whole file; false (with a reason, and out cleared) for a file that is not a valid SMF.
// A track whose stated length runs past the end of the file is read up to the end.
bool parseMidiFile(const uint8_t* data, size_t size, MidiSong& out, std::string* error);
// Reads and parses the file at path.
bool loadMidiFile(const std::string& path, MidiSong& out, std::string* error);

}  // namespace platform
