/*
 * Turns the bytes of a Standard MIDI File into one time-ordered list of channel events stamped in
 * microseconds. loadMidiFile reads the file into memory and hands it to parseMidiFile, which
 * checks the header, walks the chunks and has readTrack append each track's events and tempo
 * changes to two lists shared by all tracks. Both lists are then sorted by absolute tick, and a
 * single forward pass converts ticks to time. The result is filled in only after every check has
 * passed, so a failure leaves it cleared.
 */
#include "platform/midi_file.h"

#include "platform/file_io.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Tracks are read one after another and sorted stably, so simultaneous events keep the file's order.
struct RawEvent {
    uint64_t tick;
    uint8_t status, data1, data2;
};

struct Tempo {
    uint64_t tick;
    uint32_t usPerQuarter;
};

// A cursor over bytes it does not own, so the buffer must outlive it. Reads test what is left
// before touching memory. A failed be16, be32 or skip leaves the position alone, while a failed
// vlq may already have consumed bytes.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    size_t left() const { return m_n - m_pos; }
    size_t pos() const { return m_pos; }
    bool byte(uint8_t& v)
    {
        if (m_pos >= m_n) return false;
        v = m_p[m_pos++];
        return true;
    }
    bool be16(uint16_t& v)
    {
        if (left() < 2) return false;
        v = static_cast<uint16_t>(m_p[m_pos] << 8 | m_p[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool be32(uint32_t& v)
    {
        if (left() < 4) return false;
        // The first byte is widened before its shift: as a promoted int, a value of 0x80 or more
        // shifted by 24 would not fit.
        v = static_cast<uint32_t>(m_p[m_pos]) << 24 | m_p[m_pos + 1] << 16 | m_p[m_pos + 2] << 8 | m_p[m_pos + 3];
        m_pos += 4;
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool vlq(uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(b)) return false;
            // Seven bits a byte, highest first, with the top bit meaning more follow: 0x81 0x48
            // gives 1 * 128 + 72 = 200.
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool skip(size_t n)
    {
        if (left() < n) return false;
        m_pos += n;
        return true;
    }
    const uint8_t* here() const { return m_p + m_pos; }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

bool fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// Reads one track's events; the track ends at its end-of-track event or its last byte.
bool readTrack(const uint8_t* data, size_t size, std::vector<RawEvent>& events, std::vector<Tempo>& tempos,
               uint64_t& endTick, std::string* error)
{
    Reader r(data, size);
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.left() > 0) {
        uint32_t delta;
        if (!r.vlq(delta)) return fail(error, "bad delta time");
        tick += delta;
        uint8_t status;
        if (!r.byte(status)) return fail(error, "track ends inside an event");
        if (status == 0xFF) {
            // Meta and system exclusive events cancel running status, so a data byte straight
            // after one is an error.
            running = 0;
            uint8_t type;
            uint32_t len;
            if (!r.byte(type) || !r.vlq(len) || r.left() < len) return fail(error, "meta event runs past its track");
            const uint8_t* body = r.here();
            r.skip(len);
            if (type == 0x2F) {
                // The longest track decides the song's end. Bytes after this event are ignored,
                // and the caller still steps over the whole chunk.
                endTick = std::max(endTick, tick);
                return true;
            }
            if (type == 0x51 && len == 3) {
                uint32_t us = static_cast<uint32_t>(body[0]) << 16 | body[1] << 8 | body[2];
                if (us == 0) return fail(error, "tempo of zero");
                tempos.push_back(Tempo{tick, us});
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t len;
            if (!r.vlq(len) || !r.skip(len)) return fail(error, "system exclusive event runs past its track");
            continue;
        }
        uint8_t d1 = 0, d2 = 0;
        if (status < 0x80) {
            if (!running) return fail(error, "data byte without a running status");
            // Running status: the byte just read is already the first data byte, and the previous
            // channel status applies. After 90 3C 40, the bytes 3E 40 (following their delta time)
            // are another 0x90 event.
            d1 = status;
            status = running;
        } else if (status >= 0xF0) {
            return fail(error, "unexpected system message in a track");
        } else {
            running = status;
            if (!r.byte(d1)) return fail(error, "track ends inside an event");
        }
        uint8_t kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so d2 stays 0 for
        // them.
        if (kind != 0xC0 && kind != 0xD0) {
            if (!r.byte(d2)) return fail(error, "track ends inside an event");
        }
        if ((d1 | d2) & 0x80) return fail(error, "data byte with its top bit set");
        // The list is shared between tracks, so this limit covers the whole song.
        if (events.size() >= kMidiMaxEvents) return fail(error, "too many events");
        events.push_back(RawEvent{tick, status, d1, d2});
    }
    endTick = std::max(endTick, tick);
    return true;
}

}  // namespace

bool parseMidiFile(const uint8_t* data, size_t size, MidiSong& out, std::string* error)
{
    out = MidiSong{};
    if (!data || size > kMidiMaxFileBytes) return fail(error, "not a MIDI file of a usable size");
    Reader r(data, size);
    uint32_t headerLen = 0;
    uint16_t format = 0, tracks = 0, division = 0;
    if (r.left() < 4 || std::memcmp(r.here(), "MThd", 4) != 0) return fail(error, "no MThd header");
    r.skip(4);
    if (!r.be32(headerLen) || headerLen < 6 || r.left() < headerLen) return fail(error, "short MThd header");
    r.be16(format);
    r.be16(tracks);
    r.be16(division);
    // Longer headers are allowed and their extra bytes passed over. The length check above keeps
    // this subtraction from wrapping and guarantees that the three reads succeed.
    r.skip(headerLen - 6);
    if (format > 2) return fail(error, "unknown MIDI file format " + std::to_string(format));
    if (division == 0) return fail(error, "division of zero");

    std::vector<RawEvent> events;
    std::vector<Tempo> tempos;
    uint64_t endTick = 0;
    int read = 0;
    // Fewer tracks than the header announces are accepted, as long as there is one. Foreign chunks
    // do not count towards the total.
    while (r.left() >= 8 && read < tracks) {
        bool isTrack = std::memcmp(r.here(), "MTrk", 4) == 0;
        r.skip(4);
        uint32_t len = 0;
        r.be32(len);
        size_t take = std::min<size_t>(len, r.left());
        if (isTrack) {
            std::string why;
            if (!readTrack(r.here(), take, events, tempos, endTick, &why))
                return fail(error, "track " + std::to_string(read) + ": " + why);
            ++read;
        }
        r.skip(take);  // chunks of other types are skipped
    }
    if (read == 0) return fail(error, "no track");

    std::stable_sort(events.begin(), events.end(),
                     [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });

    // Ticks to microseconds: SMPTE time is fixed; metrical time follows the tempo map.
    bool smpte = (division & 0x8000) != 0;
    double smpteUsPerTick = 0;
    if (smpte) {
        // The high byte is the negated frame rate, the low byte the ticks per frame: 0xE728 is 25
        // frames of 40 ticks, so 1000 microseconds a tick.
        int fps = -static_cast<int8_t>(division >> 8);
        int perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return fail(error, "bad SMPTE division");
        // 29 is the code for 30 drop-frame, which really runs at about 29.97 frames a second.
        double rate = fps == 29 ? 29.97 : fps;
        smpteUsPerTick = 1e6 / (rate * perFrame);
    }
    size_t nextTempo = 0;
    uint64_t segmentTick = 0;
    double segmentUs = 0;
    double usPerTick = 500000.0 / division;  // 120 beats a minute until a tempo says otherwise
    // Carries the tempo position from call to call, so ticks must never decrease between calls.
    // With division 480 and a change to 250000 at tick 480, tick 960 gives 500000 + 480 * 520.83,
    // about 750000 microseconds. A change on the event's own tick is applied first, which adds no
    // time.
    auto toUs = [&](uint64_t tick) -> double {
        if (smpte) return static_cast<double>(tick) * smpteUsPerTick;
        while (nextTempo < tempos.size() && tempos[nextTempo].tick <= tick) {
            segmentUs += static_cast<double>(tempos[nextTempo].tick - segmentTick) * usPerTick;
            segmentTick = tempos[nextTempo].tick;
            usPerTick = static_cast<double>(tempos[nextTempo].usPerQuarter) / division;
            ++nextTempo;
        }
        return segmentUs + static_cast<double>(tick - segmentTick) * usPerTick;
    };

    std::vector<MidiEvent> timed;
    timed.reserve(events.size());
    for (const RawEvent& e : events) {
        double us = toUs(e.tick);
        // Tested while still a double, since converting a value too large for uint64_t would be
        // undefined.
        if (us > static_cast<double>(kMidiMaxLengthUs)) return fail(error, "song longer than six hours");
        timed.push_back(MidiEvent{static_cast<uint64_t>(us), e.status, e.data1, e.data2});
    }
    // Comes after the events because endTick is at least as large as any event's tick, which keeps
    // the calls in order.
    double endUs = toUs(endTick);
    if (endUs > static_cast<double>(kMidiMaxLengthUs)) return fail(error, "song longer than six hours");
    out.events = std::move(timed);
    out.lengthUs = std::max<uint64_t>(static_cast<uint64_t>(endUs), out.events.empty() ? 0 : out.events.back().timeUs);
    out.format = format;
    out.trackCount = read;
    out.division = division;
    out.tempoChanges = static_cast<int>(tempos.size());
    return true;
}

bool loadMidiFile(const std::string& path, MidiSong& out, std::string* error)
{
    out = MidiSong{};
    std::FILE* in = openFile(path, "rb");
    if (!in) return fail(error, "cannot open '" + path + "'");
    long size = std::fseek(in, 0, SEEK_END) == 0 ? std::ftell(in) : -1;
    if (size < 0 || static_cast<uint64_t>(size) > kMidiMaxFileBytes) {
        std::fclose(in);
        return fail(error, "'" + path + "' is too large");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips fread and is left for parseMidiFile to reject.
    bool read = std::fseek(in, 0, SEEK_SET) == 0 &&
                (size == 0 || std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size());
    std::fclose(in);
    if (!read) return fail(error, "cannot read '" + path + "'");
    return parseMidiFile(bytes.data(), bytes.size(), out, error);
}

}  // namespace platform
