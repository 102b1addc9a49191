// Fuzz target for the Standard MIDI File reader: any bytes give either a refusal or a song whose
// events are in time order within its length, never a crash, a hang or a read outside the buffer.
#include "platform/midi_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::MidiSong song;
    std::string error;
    if (!platform::parseMidiFile(data, size, song, &error)) {
        if (error.empty() || !song.events.empty()) std::abort();
        return 0;
    }
    uint64_t last = 0;
    for (const platform::MidiEvent& e : song.events) {
        if (e.timeUs < last || e.status < 0x80 || e.status >= 0xF0 || (e.data1 | e.data2) & 0x80) std::abort();
        last = e.timeUs;
    }
    if (song.lengthUs < last || song.events.size() > platform::kMidiMaxEvents) std::abort();
    return 0;
}
