/*
 * Streams 16-bit samples into a WAV file whose sizes are known only at the end. open() writes a
 * header with a data size of 0, write() appends and counts bytes, and close() goes back to rewrite
 * the header. The first failed write sets m_failed, which blocks later writes and makes close()
 * return false.
 */
#include "platform/wav.h"

#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
constexpr uint32_t kHeaderBytes = 44;
// Keeps 36 + dataBytes within 32 bits, so the limit is 4294967259 bytes of samples.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes + 8;  // the RIFF size field is 32 bits

void putLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putLe32(uint8_t* p, uint32_t v)
{
    // Shifting puts the low byte first whatever the host's byte order.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void buildHeader(uint8_t* h, uint32_t rate, uint16_t channels, uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    putLe32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);  // PCM
    putLe16(h + 22, channels);
    putLe32(h + 24, rate);
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400, with 4 bytes per frame
    // below.
    putLe32(h + 28, rate * channels * 2u);
    putLe16(h + 32, static_cast<uint16_t>(channels * 2));
    putLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putLe32(h + 40, dataBytes);
}
}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, uint32_t samplesPerSecond, uint16_t channels, std::string* error)
{
    close();
    // The file must be readable as well, because close() takes the rate and channel count back
    // from the header.
    m_file = openFile(path, "w+b");
    if (!m_file) {
        if (error) *error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    m_dataBytes = 0;
    m_failed = false;
    uint8_t header[kHeaderBytes];
    buildHeader(header, samplesPerSecond, channels, 0);
    if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
        if (error) *error = "cannot write '" + path + "'";
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

bool WavWriter::write(const int16_t* samples, size_t count)
{
    if (!m_file || m_failed) return false;
    // Tested before anything is written, so a refused call adds no partial data. `count` is
    // samples over all channels, not frames.
    if (m_dataBytes + count * 2 > kMaxDataBytes) {
        m_failed = true;  // a WAV file cannot hold more; what is there stays valid
        return false;
    }
    uint8_t chunk[4096];
    size_t done = 0;
    while (done < count) {
        // At most 2048 samples a pass: 10000 go out as four full chunks and one of 1808.
        size_t n = std::min(count - done, sizeof chunk / 2);
        for (size_t i = 0; i < n; ++i) putLe16(chunk + 2 * i, static_cast<uint16_t>(samples[done + i]));
        if (std::fwrite(chunk, 2, n, m_file) != n) {
            m_failed = true;
            return false;
        }
        done += n;
    }
    // Counted only once the whole call succeeded; chunks written before a failure stay out of the
    // header's size.
    m_dataBytes += count * 2;
    return true;
}

bool WavWriter::close()
{
    if (!m_file) return !m_failed;
    // Re-read the format fields written at open so the header keeps them.
    uint8_t header[kHeaderBytes];
    // The seek is also what C stdio requires between writing and reading the same stream, and
    // again before the rewrite below.
    bool ok = std::fseek(m_file, 0, SEEK_SET) == 0 && std::fread(header, 1, sizeof header, m_file) == sizeof header;
    if (ok) {
        uint32_t rate = header[24] | header[25] << 8 | header[26] << 16 | static_cast<uint32_t>(header[27]) << 24;
        uint16_t channels = static_cast<uint16_t>(header[22] | header[23] << 8);
        buildHeader(header, rate, channels, static_cast<uint32_t>(m_dataBytes));
        ok = std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
    }
    // fclose comes first in the test so that the file is closed even after an error; it also
    // flushes, so a late write failure shows here.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok && !m_failed;
}

bool writeWavFile(const std::string& path, uint32_t samplesPerSecond, uint16_t channels,
                  const std::vector<int16_t>& samples, std::string* error)
{
    WavWriter w;
    if (!w.open(path, samplesPerSecond, channels, error)) return false;
    bool ok = w.write(samples.data(), samples.size());
    // close() stands on the left so that it runs even when write() failed.
    ok = w.close() && ok;
    if (!ok && error) *error = "cannot write '" + path + "'";
    return ok;
}

}  // namespace platform
