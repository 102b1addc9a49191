/*
 * Checks the RIFF header, then walks the chunks, taking the format from one and the samples from
 * another and skipping the rest. A failure returns at once with a reason, and the output may then
 * be partly filled.
 */
#include "support/wav_reader.h"

#include "support/files.h"

#include <cstring>

namespace testkit {

namespace {
// The top byte is cast first: promoted to int, a value of 128 or more shifted by 24 would reach
// the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
bool fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}
}  // namespace

bool readWavFile(const std::string& path, WavData& out, std::string* error)
{
    out = WavData{};
    std::vector<uint8_t> b = readBinaryFile(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    // The size field leaves out its own 8-byte header: a 144-byte file must say 136.
    if (le32(b.data() + 4) != b.size() - 8) return fail(error, "RIFF size does not match the file");
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        uint32_t size = le32(b.data() + at + 4);
        if (at + 8 + size > b.size()) return fail(error, "chunk runs past the end");
        const uint8_t* body = b.data() + at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (le16(body) != 1) return fail(error, "not PCM");
            out.channels = le16(body + 2);
            out.samplesPerSecond = le32(body + 4);
            out.bitsPerSample = le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            out.dataBytes = size;
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(le16(body + 2 * i));
            haveData = true;
        }
        // Chunks start on even offsets, so a 5-byte body advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) return fail(error, "no fmt or data chunk");
    // Checked after the loop, so the samples above were already decoded as 16-bit.
    if (out.bitsPerSample != 16) return fail(error, "not 16-bit");
    return true;
}

}  // namespace testkit
