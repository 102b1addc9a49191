// zq-inspect sound --data DIR N [--wav OUT]: sound item N of "soundidx.mul"/"sound.mul" as the client
// reads it: the index record, the header, the samples it plays and whether it plays at all; --wav
// writes those samples as a mono WAV at 22048 samples a second.
// The item comes through the data cache, with its verdata patches, as the sound manager fetches it.
#include "datafiles.h"
#include "verbs.h"

#include "audio/sound.h"
#include "data/cdhdcache.h"
#include "platform/wav.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Shows the header twice. The text stops at the first zero byte and puts '.' for bytes outside
// 32-126, while the hex rows, 20 bytes each, run on past that zero, so bytes left behind the name
// stay visible.
void printHeader(const uint8_t* item, int32_t length)
{
    // An item shorter than the header is shown only as far as it goes, so neither loop reads past
    // its end.
    int n = length < SoundManager::kHeaderBytes ? length : SoundManager::kHeaderBytes;
    std::string text;
    for (int i = 0; i < n && item[i]; ++i) text += (item[i] >= 32 && item[i] < 127) ? static_cast<char>(item[i]) : '.';
    std::printf("header:      \"%s\"\n", text.c_str());
    for (int row = 0; row < n; row += 20) {
        std::printf("             ");
        for (int i = row; i < n && i < row + 20; ++i) std::printf("%02x ", item[i]);
        std::printf("\n");
    }
}

// An item that is absent or has no samples is an answer, not a failure, so those paths return 0.
// Every return after openDataFiles has closeDataFiles before it; a new early return needs it too.
int run(const InspectArgs& input)
{
    InspectArgs args = input;
    std::string dir = takeOption(args, "--data");
    std::string wav = takeOption(args, "--wav");
    if (dir.empty()) return badArguments("sound", "--data DIR is needed");
    long long n = 0;
    if (args.size() != 1 || !parseInteger(args[0], n)) return badArguments("sound", "one sound id is needed");

    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "zq-inspect sound: no folder '%s'\n", dir.c_str());
        return 1;
    }
    openDataFiles(DataFolders{dir, std::string()});
    std::printf("sound:       %lld\n", n);
    // An id out of range does not end the run: its index record is still looked up and shown. The
    // same range test near the end keeps "yes" from following this "no".
    if (n < 0 || n >= SoundManager::kSoundCount) std::printf("plays:       no (ids run from 0 to %d)\n", SoundManager::kSoundCount - 1);
    const uint8_t* raw = CDHDCache::GetIndexRecord(7, static_cast<int32_t>(n));
    if (!raw) {
        std::printf("record:      none\n");
        closeDataFiles();
        return 0;
    }
    CacheIndexRecord record = decodeIndexRecord(raw);
    std::printf("record:      offset %d, length %d, extra %d\n", record.offset, record.length, record.extra);
    int32_t length = 0, extra = 0;
    const uint8_t* item = CDHDCache::GetCacheItem(7, 8, static_cast<int32_t>(n), &length, &extra);
    if (!item) {
        std::printf("plays:       no (%s)\n", record.offset < 0 ? "no item" : "the item cannot be read");
        closeDataFiles();
        return 0;
    }
    printHeader(item, length);
    const uint8_t* samples = nullptr;
    uint32_t bytes = 0;
    if (!SoundItemSamples(item, length, &samples, &bytes)) {
        std::printf("plays:       no (no samples after the %d-byte header)\n", SoundManager::kHeaderBytes);
        closeDataFiles();
        return 0;
    }
    // An odd last byte is dropped: 5 bytes make 2 samples. The vector is a copy, so the WAV can be
    // written after the data files are closed.
    std::vector<int16_t> pcm(bytes / 2);
    double sum = 0;
    int peak = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Low byte first: 34 12 gives 0x1234, and FF FF gives 65535, which the cast turns into -1.
        pcm[i] = static_cast<int16_t>(samples[2 * i] | samples[2 * i + 1] << 8);
        sum += static_cast<double>(pcm[i]) * pcm[i];
        // Widened to int before abs, so that -32768 counts as 32768.
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    }
    double seconds = static_cast<double>(pcm.size()) / SoundManager::kSampleRate;
    // Samples 3 and -4 give a sum of 25, a mean of 12.5 and an rms printed as 3.5, with a peak of
    // 4. The empty case avoids dividing by zero.
    double rms = pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.size()));
    std::printf("samples:     %zu (16-bit mono at %u a second: %.3f s)\n", pcm.size(), SoundManager::kSampleRate, seconds);
    std::printf("level:       peak %d, rms %.1f\n", peak, rms);
    if (n >= 0 && n < SoundManager::kSoundCount) std::printf("plays:       yes\n");
    closeDataFiles();
    if (!wav.empty()) {
        std::string error;
        if (!platform::writeWavFile(wav, SoundManager::kSampleRate, 1, pcm, &error)) {
            std::fprintf(stderr, "zq-inspect sound: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote:       %s\n", wav.c_str());
    }
    return 0;
}

const ZqInspectVerb kVerb("sound", "--data DIR N [--wav OUT]   sound item N as the client plays it", run);

}  // namespace
