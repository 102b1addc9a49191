// Writers of the sound effect files: "soundidx.mul" (one 12-byte record per sound id: offset, length
// and extra word, little-endian 32-bit; offset -1 for no sound) and "sound.mul" (items of a 40-byte
// header and 16-bit signed mono samples at 22048 a second), plus synthesised sounds that tests can
// recognise: tones, noise bursts and chirps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr uint32_t kSoundRate = 22048;
constexpr int kSoundIds = 654;
constexpr size_t kSoundHeaderBytes = 40;

struct SoundItem {
    int id = 0;
    std::string name;              // written into the header (at most 39 characters kept)
    std::vector<int16_t> samples;  // mono, 22048 a second
};

// A sine tone.
std::vector<int16_t> toneSamples(double hz, int ms, int amplitude);
// A sine tone of exactly `samples` samples (a whole number of periods loops without a click).
std::vector<int16_t> toneSamplesCount(double hz, size_t samples, int amplitude);
// White noise with a falling envelope (footsteps, doors).
std::vector<int16_t> noiseBurstSamples(int ms, int amplitude, uint32_t seed);
// A sine sweep from one frequency to another.
std::vector<int16_t> chirpSamples(double fromHz, double toHz, int ms, int amplitude);
// A ramp that counts up by one each sample from `start`: every sample tells its own position.
std::vector<int16_t> rampSamples(size_t samples, int16_t start);

// One item as "sound.mul" holds it: the header (the name, zero padded) and the samples.
std::vector<uint8_t> soundItemBytes(const std::string& name, const std::vector<int16_t>& samples);

// Writes both files into dir; ids without an item get offset -1. Items with an id outside
// 0..indexCount-1 are an error.
bool writeSoundFiles(const std::string& dir, const std::vector<SoundItem>& items, int indexCount = kSoundIds,
                     std::string* error = nullptr);

// The demo install's sounds: an ambient forest (id 0), wind (22), container sounds (45, 47, 72, 79),
// a chime (85) and footsteps (297-300).
std::vector<SoundItem> demoSounds();

}  // namespace datagen
