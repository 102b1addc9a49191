// Reading 16-bit PCM WAV files in tests: the RIFF "WAVE" chunks "fmt " and "data".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct WavData {
    uint32_t samplesPerSecond = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataBytes = 0;        // as the data chunk's header says
    std::vector<int16_t> samples;  // interleaved
};

// False (with a reason) when the file is not a 16-bit PCM WAV file whose chunks fit in it.
bool readWavFile(const std::string& path, WavData& out, std::string* error);

}  // namespace testkit
