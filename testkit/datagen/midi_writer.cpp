/*
 * Builds Standard MIDI Files in memory and composes small songs with them. Events are collected
 * per track at absolute ticks and in any order; SmfWriter::bytes() later sorts them, turns ticks
 * into deltas and writes the chunks. The song functions add their tracks first, because events for
 * an unknown track number are dropped, then the events, and set the track ends last. writeSongs
 * saves each composed song in the music folder.
 */
#include "datagen/midi_writer.h"

#include "audio/songs.h"
#include "datagen/file_out.h"

#include <algorithm>
#include <filesystem>

namespace datagen {

namespace {
void putBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putBe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// Seven bits go in each byte, highest group first, with bit 7 set on all but the last byte. The
// groups are collected lowest first and then popped in reverse: 480 = 3 * 128 + 96 becomes 0x83
// 0x60. Five bytes are enough for any 32-bit value.
void putVlq(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) out.push_back(tmp[--n]);
}
uint8_t b(int v) { return static_cast<uint8_t>(v); }
}  // namespace

int SmfWriter::addTrack()
{
    m_tracks.emplace_back();
    return static_cast<int>(m_tracks.size()) - 1;
}

void SmfWriter::add(int track, uint32_t tick, std::vector<uint8_t> bytes)
{
    if (track < 0 || track >= static_cast<int>(m_tracks.size())) return;
    Track& t = m_tracks[track];
    // The order number is shared by all tracks and settles ties between events at one tick.
    t.events.push_back(Event{tick, m_order++, std::move(bytes)});
    // The end follows the latest event, so an event added after endAt can move it out again. Call
    // endAt last.
    t.end = std::max(t.end, tick);
}

void SmfWriter::tempo(int track, uint32_t tick, uint32_t us)
{
    // The tempo is a three-byte big-endian number of microseconds: 500000 is sent as 07 A1 20.
    add(track, tick, {0xFF, 0x51, 0x03, b(us >> 16), b(us >> 8), b(us)});
}

void SmfWriter::program(int track, uint32_t tick, int channel, int program)
{
    add(track, tick, {b(0xC0 | (channel & 15)), b(program & 0x7F)});
}

void SmfWriter::controller(int track, uint32_t tick, int channel, int controller, int value)
{
    add(track, tick, {b(0xB0 | (channel & 15)), b(controller & 0x7F), b(value & 0x7F)});
}

void SmfWriter::note(int track, uint32_t tick, int channel, int key, int velocity, uint32_t duration)
{
    add(track, tick, {b(0x90 | (channel & 15)), b(key & 0x7F), b(velocity & 0x7F)});
    // The release is a separate event, so it also moves the track's end to tick + duration.
    add(track, tick + duration, {b(0x80 | (channel & 15)), b(key & 0x7F), 0x40});
}

void SmfWriter::raw(int track, uint32_t tick, const std::vector<uint8_t>& bytes) { add(track, tick, bytes); }

void SmfWriter::endAt(int track, uint32_t tick)
{
    if (track >= 0 && track < static_cast<int>(m_tracks.size())) m_tracks[track].end = tick;
}

std::vector<uint8_t> SmfWriter::bytes() const
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    putBe32(out, 6);
    putBe16(out, m_tracks.size() == 1 ? 0 : 1);
    putBe16(out, static_cast<uint16_t>(m_tracks.size()));
    putBe16(out, m_division);
    for (const Track& t : m_tracks) {
        // Sorting a copy leaves the tracks as they were, so bytes() can be called again after more
        // events are added.
        std::vector<Event> events = t.events;
        // Note-offs before note-ons at the same tick, then the order they were added in.
        std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
            if (x.tick != y.tick) return x.tick < y.tick;
            // With the release first, a key struck again at the tick where its last note ends is
            // not silenced at once. Reading bytes[0] requires each event to have at least one
            // byte.
            bool xOff = (x.bytes[0] & 0xF0) == 0x80, yOff = (y.bytes[0] & 0xF0) == 0x80;
            if (xOff != yOff) return xOff;
            return x.order < y.order;
        });
        std::vector<uint8_t> body;
        uint32_t now = 0;
        for (const Event& e : events) {
            // endAt may have cut the track short. The events are sorted, so all later ones go too,
            // and t.end - now below cannot wrap around.
            if (e.tick > t.end) break;
            putVlq(body, e.tick - now);
            now = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        putVlq(body, t.end - now);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length comes before the events, which is why the body is built separately
        // first.
        putBe32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

std::vector<uint8_t> shortSongBytes(int ms, int key)
{
    SmfWriter w(480);
    int t = w.addTrack();
    w.tempo(t, 0, 500000);  // a quarter note is 500 ms: 480 ticks
    // The product is taken in 64 bits so that long times do not overflow; 1000 ms gives 960 ticks.
    uint32_t ticks = static_cast<uint32_t>(static_cast<uint64_t>(ms) * 480 / 500);
    w.program(t, 0, 0, 0);
    w.note(t, 0, 0, key, 100, ticks);
    w.endAt(t, ticks);
    return w.bytes();
}

std::vector<uint8_t> songBytes(int n)
{
    // The character of each role: combat is fast with drums, death slow and low, victory bright.
    bool combat = n >= kFirstCombatSong && n < kFirstCombatSong + kCombatSongCount;
    bool death = n == kDeathSong;
    bool victory = n == 43;
    // The same n gives the same song, as unsigned arithmetic wraps alike everywhere. Each draw
    // shifts the ones after it, so adding or moving a next() call changes the rest of the tune.
    uint32_t seed = 2654435761u * static_cast<uint32_t>(n + 1);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 30 are used because the low bits of such a generator repeat quickly.
        return (seed >> 16) & 0x7FFF;
    };
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = (death || combat || n % 3 == 1) ? kMinor : kMajor;
    int root = 55 + static_cast<int>(next() % 8);
    int bpm = combat ? 150 : death ? 60 : victory ? 132 : 84 + static_cast<int>(next() % 40);
    static const int kLeads[] = {73, 0, 46, 24, 71, 68, 11, 40, 79};  // flute, piano, harp, guitar, ...
    int lead = combat ? 56 : death ? 19 : victory ? 56 : kLeads[next() % 9];
    int bass = combat ? 33 : 32;
    int bars = n == kFrontEndSong ? 16 : combat ? 8 : 8 + static_cast<int>(next() % 5);

    SmfWriter w(480);
    const uint32_t q = 480;
    int conductor = w.addTrack();
    int melody = w.addTrack();
    int low = w.addTrack();
    w.tempo(conductor, 0, 60'000'000u / static_cast<uint32_t>(bpm));
    w.program(melody, 0, 0, lead);
    w.controller(melody, 0, 0, 7, 100);
    w.program(low, 0, 1, bass);
    w.controller(low, 0, 1, 7, 90);
    int drums = combat ? w.addTrack() : -1;

    static const int kProgression[4] = {0, 5, 3, 4};  // I vi IV V as scale degrees
    int degree = 0;
    for (int bar = 0; bar < bars; ++bar) {
        uint32_t barStart = static_cast<uint32_t>(bar) * 4 * q;
        int chord = kProgression[bar % 4];
        int chordRoot = root - 24 + scale[chord % 7];
        for (int beat = 0; beat < 4; ++beat) w.note(low, barStart + beat * q, 1, chordRoot, beat == 0 ? 96 : 72, q - 40);
        // The tune: steps of one or two degrees around the chord, quarters and eighths.
        uint32_t t = barStart;
        while (t < barStart + 4 * q) {
            uint32_t len = (next() % 3 == 0) ? q / 2 : q;
            // The last note is cut at the bar line: a quarter drawn at tick 1680 of the bar
            // becomes an eighth, 240 ticks, to end at 1920.
            if (t + len > barStart + 4 * q) len = barStart + 4 * q - t;
            int step = static_cast<int>(next() % 5) - 2;
            degree = std::clamp(degree + step, -3, 9);
            if (t == barStart) degree = chord;  // each bar starts on its chord
            // Degrees below 0 belong to the octave under the root. Degree -1 gives octave -1 and
            // scale step 6, so in major with root 60 the key is 60 - 12 + 11 = 59.
            int octave = degree < 0 ? -1 : degree / 7;
            int inScale = ((degree % 7) + 7) % 7;
            int key = root + 12 * octave + scale[inScale];
            w.note(melody, t, 0, key, 84 + static_cast<int>(next() % 30), len - 20);
            t += len;
        }
        if (drums >= 0) {
            for (int eighth = 0; eighth < 8; ++eighth) {
                uint32_t at = barStart + eighth * q / 2;
                w.note(drums, at, 9, 42, 70, q / 4);                            // closed hat
                if (eighth % 4 == 0) w.note(drums, at, 9, 36, 110, q / 4);      // kick
                if (eighth % 4 == 2) w.note(drums, at, 9, 38, 100, q / 4);      // snare
            }
        }
    }
    uint32_t end = static_cast<uint32_t>(bars) * 4 * q;
    // A last chord held for a bar.
    w.note(melody, end, 0, root + scale[0] + 12, 90, 4 * q - 60);
    w.note(low, end, 1, root - 24, 90, 4 * q - 60);
    end += 4 * q;
    for (int t = 0; t < (drums >= 0 ? 4 : 3); ++t) w.endAt(t, end);
    return w.bytes();
}

bool writeSongs(const std::string& dir, std::string* error)
{
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(dir) / "music";
    // With the error_code form a failure is reported through ec instead of thrown, and a folder
    // that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot make '" + folder.string() + "': " + ec.message();
        return false;
    }
    for (int n = 0; n < kSongCount; ++n) {
        // The first failure stops the loop; songs written before it stay on disk.
        if (!writeDataFile((folder / kSongFiles[n]).string(), songBytes(n), error)) return false;
    }
    return true;
}

}  // namespace datagen
