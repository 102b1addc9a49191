// Writing 16-bit PCM WAV files: whole, or streamed with the sizes filled in when the file closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file and writes a header whose sizes close() fills in; false (with a reason) on failure.
    bool open(const std::string& path, uint32_t samplesPerSecond, uint16_t channels, std::string* error);
    // Appends interleaved samples.
    bool write(const int16_t* samples, size_t count);
    // Fills in the sizes and closes; false when a write failed on the way.
    bool close();
    bool isOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
    uint64_t m_dataBytes = 0;
    bool m_failed = false;
};

// Writes a whole file of interleaved samples.
bool writeWavFile(const std::string& path, uint32_t samplesPerSecond, uint16_t channels,
                  const std::vector<int16_t>& samples, std::string* error);

}  // namespace platform
