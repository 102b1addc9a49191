// Standard MIDI Files of our own: a writer of format 0/1 files (header "MThd", tracks "MTrk" of
// delta-timed events with variable-length times, big-endian lengths), and the 49 songs of the demo
// install, each a short tune composed here from its number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class SmfWriter {
public:
    explicit SmfWriter(uint16_t ticksPerQuarter = 480) : m_division(ticksPerQuarter) {}

    // Adds a track and returns its number; events below name it.
    int addTrack();
    void tempo(int track, uint32_t tick, uint32_t usPerQuarter);
    void program(int track, uint32_t tick, int channel, int program);
    void controller(int track, uint32_t tick, int channel, int controller, int value);
    void note(int track, uint32_t tick, int channel, int key, int velocity, uint32_t durationTicks);
    // Any event bytes (a status and its data, or a meta event 0xFF type length data).
    void raw(int track, uint32_t tick, const std::vector<uint8_t>& bytes);
    // Where a track's end-of-track event goes (default: its last event).
    void endAt(int track, uint32_t tick);

    uint16_t division() const { return m_division; }
    // The file: format 0 with one track, else format 1.
    std::vector<uint8_t> bytes() const;

private:
    struct Event {
        uint32_t tick;
        uint32_t order;
        std::vector<uint8_t> bytes;
    };
    struct Track {
        std::vector<Event> events;
        uint32_t end = 0;
    };
    void add(int track, uint32_t tick, std::vector<uint8_t> bytes);

    uint16_t m_division;
    std::vector<Track> m_tracks;
    uint32_t m_order = 0;
};

// A file of one note held for `ms` milliseconds at 120 beats a minute (tests of song ends).
std::vector<uint8_t> shortSongBytes(int ms, int key = 60);
// Song n (0-48) of the demo: its tempo, key, instruments and tune follow from n.
std::vector<uint8_t> songBytes(int n);
// Writes the 49 songs as dir/music/<name> under the client's song names.
bool writeSongs(const std::string& dir, std::string* error = nullptr);

}  // namespace datagen
