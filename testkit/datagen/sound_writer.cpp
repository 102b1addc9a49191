/*
 * Synthesises sound effects as 16-bit samples and packs them into an index file and a data file.
 * The tone, noise and chirp generators compute in double and saturate through one shared clamp; no
 * outside state enters, so equal arguments give equal samples. writeSoundFiles builds both files
 * in memory, noting each item's offset and length by id as its bytes are appended, and goes to the
 * disk only once every id has been accepted.
 */
#include "datagen/sound_writer.h"

#include "datagen/file_out.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The clamp comes before the rounding, so the narrowing cast always gets a value that fits: 40000
// becomes 32767 and does not wrap to a negative sample.
int16_t clampSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))); }

// The shift works on the unsigned value, so an offset of -1 goes out as four 0xFF bytes.
void putLe32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Rounds down: 90 ms gives 90 * 22048 / 1000 = 1984 samples. ms must not be negative, as the
// widening to unsigned would make it a huge count.
size_t samplesFor(int ms) { return static_cast<size_t>(static_cast<uint64_t>(ms) * kSoundRate / 1000); }

}  // namespace

std::vector<int16_t> toneSamplesCount(double hz, size_t samples, int amplitude)
{
    std::vector<int16_t> out(samples);
    // The phase comes from the index, so no rounding error builds up. At 689 Hz a period is
    // exactly 22048 / 689 = 32 samples.
    for (size_t i = 0; i < samples; ++i) out[i] = clampSample(amplitude * std::sin(2 * kPi * hz * i / kSoundRate));
    return out;
}

std::vector<int16_t> toneSamples(double hz, int ms, int amplitude) { return toneSamplesCount(hz, samplesFor(ms), amplitude); }

std::vector<int16_t> noiseBurstSamples(int ms, int amplitude, uint32_t seed)
{
    size_t n = samplesFor(ms);
    std::vector<int16_t> out(n);
    // A xorshift generator never leaves state 0, so a zero seed is replaced by 1.
    uint32_t x = seed ? seed : 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        double white = (static_cast<double>(x) / 4294967295.0) * 2.0 - 1.0;
        // Used squared below, so halfway through the burst the level is already down to a quarter.
        double envelope = 1.0 - static_cast<double>(i) / static_cast<double>(n);
        out[i] = clampSample(amplitude * white * envelope * envelope);
    }
    return out;
}

std::vector<int16_t> chirpSamples(double fromHz, double toHz, int ms, int amplitude)
{
    size_t n = samplesFor(ms);
    std::vector<int16_t> out(n);
    // The phase is summed step by step because the frequency changes; the sine of the current
    // frequency times the elapsed time would sweep too far.
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double hz = fromHz + (toHz - fromHz) * static_cast<double>(i) / static_cast<double>(n);
        phase += 2 * kPi * hz / kSoundRate;
        out[i] = clampSample(amplitude * std::sin(phase));
    }
    return out;
}

std::vector<int16_t> rampSamples(size_t samples, int16_t start)
{
    std::vector<int16_t> out(samples);
    // Added as int and then narrowed, not clamped: a ramp that passes 32767 goes on from -32768.
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(start + static_cast<int>(i));
    return out;
}

std::vector<uint8_t> soundItemBytes(const std::string& name, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out(kSoundHeaderBytes, 0);
    // Copies at most 39 characters, so the header's last byte stays zero however long the name is.
    std::copy_n(name.begin(), std::min(name.size(), kSoundHeaderBytes - 1), out.begin());
    out.reserve(kSoundHeaderBytes + 2 * samples.size());
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s)));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

bool writeSoundFiles(const std::string& dir, const std::vector<SoundItem>& items, int indexCount, std::string* error)
{
    // A negative indexCount is taken as 0, since it would otherwise convert to an enormous vector
    // size.
    std::vector<int32_t> offsets(static_cast<size_t>(std::max(indexCount, 0)), -1);
    std::vector<int32_t> lengths(offsets.size(), 0);
    std::vector<uint8_t> data;
    for (const SoundItem& item : items) {
        // Must come before the id is used as a subscript below.
        if (item.id < 0 || item.id >= indexCount) {
            if (error) *error = "sound id " + std::to_string(item.id) + " is outside the index";
            return false;
        }
        std::vector<uint8_t> bytes = soundItemBytes(item.name, item.samples);
        // Taken before the append, so it points at the item's header; the length counts the 40
        // header bytes too. If an id occurs twice, its record points at the later item.
        offsets[item.id] = static_cast<int32_t>(data.size());
        lengths[item.id] = static_cast<int32_t>(bytes.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> index;
    index.reserve(offsets.size() * 12);
    for (size_t i = 0; i < offsets.size(); ++i) {
        putLe32(index, offsets[i]);
        putLe32(index, lengths[i]);
        putLe32(index, 0);
    }
    return writeDataFile(dir + "/soundidx.mul", index, error) && writeDataFile(dir + "/sound.mul", data, error);
}

std::vector<SoundItem> demoSounds()
{
    std::vector<SoundItem> items;
    // A forest: soft noise with a few bird chirps, three seconds that loop.
    std::vector<int16_t> forest(samplesFor(3000));
    uint32_t x = 99;
    for (size_t i = 0; i < forest.size(); ++i) {
        // Only the upper 16 bits of the state are used; centred and divided by 24 they give quiet
        // noise within -1365..1365.
        x = x * 1664525u + 1013904223u;
        forest[i] = static_cast<int16_t>((static_cast<int32_t>(x >> 16) - 32768) / 24);
    }
    for (int bird = 0; bird < 4; ++bird) {
        std::vector<int16_t> chirp = chirpSamples(2600 + 300 * bird, 3600 + 200 * bird, 120, 6000);
        // Spreads the chirps over the 66144 samples: they start at 2000, 18536, 35072 and 51608.
        size_t at = static_cast<size_t>(bird) * forest.size() / 4 + 2000;
        for (size_t i = 0; i < chirp.size() && at + i < forest.size(); ++i)
            forest[at + i] = clampSample(forest[at + i] + chirp[i]);
    }
    items.push_back({0, "aaaenvir_d_frst01", forest});
    items.push_back({22, "wind", chirpSamples(300, 180, 1500, 5000)});
    items.push_back({45, "chest_open", chirpSamples(200, 90, 250, 14000)});
    items.push_back({47, "bag_open", noiseBurstSamples(180, 9000, 47)});
    items.push_back({72, "drawer_open", chirpSamples(400, 250, 200, 11000)});
    items.push_back({79, "box_open", noiseBurstSamples(220, 12000, 79)});
    // The windows' own sound: the messages window opening, a minimised window restored, a drop
    // the place refuses.
    items.push_back({81, "page_turn", chirpSamples(900, 1400, 250, 7000)});
    items.push_back({85, "chime", toneSamples(1318.5, 600, 12000)});
    // The id doubles as the noise seed, so the four footsteps differ from each other.
    for (int id = 297; id <= 300; ++id)
        items.push_back({id, "footstep" + std::to_string(id - 296), noiseBurstSamples(90, 16000, static_cast<uint32_t>(id))});
    return items;
}

}  // namespace datagen
