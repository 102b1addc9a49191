// Fuzz target for the data cache's reads of index records and items: the input becomes one index
// and data file pair (in the install folder, or only in the second folder so that it is read
// through the cache file), and its first records, and numbers around its end, the index block
// boundary and beyond, are fetched and read to the last byte. Damaged records must give "no item", never a read outside.
//
// Input: byte 0 = mode (bit 0: through the cache; bits 1-3: which pair), bytes 1-4 = the index
// file's length (little-endian), then the index file, then the data file.
#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fuzzdata::readAll;
using fuzzdata::writeDefaultDataFile;
using fuzzdata::writeFile;

volatile unsigned g_sink;

// Records read from the start of the index, besides the numbers around its end and the index
// block boundary; more only repeat the same paths at a higher cost per input.
constexpr int32_t kRecordsRead = 64;

struct Folders {
    std::string install;
    std::string cd;
};

// Two folders, the install one holding every data file with a little content; made once per
// process and removed at its end.
const Folders& folders()
{
    static Folders f = [] {
        Folders made;
        made.install = fuzzdata::scratchFolder("zq-fuzz-datacache-install");
        made.cd = fuzzdata::scratchFolder("zq-fuzz-datacache-cd");
        for (int id = 0; id < kNumDataFiles; ++id) writeDefaultDataFile(made.install, id);
        ZQReport::start();
        FileManager::useInstallFolder(made.install);
        FileManager::useCdFolder(made.cd);
        FileManager::startup();
        return made;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    const Folders& f = folders();
    bool throughCache = (data[0] & 1) != 0;
    int indexFile = 1 + 2 * ((data[0] >> 1) & 7);
    uint32_t indexLength = static_cast<uint32_t>(data[1]) | (static_cast<uint32_t>(data[2]) << 8) |
                           (static_cast<uint32_t>(data[3]) << 16) | (static_cast<uint32_t>(data[4]) << 24);
    size_t rest = size - 5;
    if (indexLength > rest) indexLength = static_cast<uint32_t>(rest);
    const uint8_t* index = data + 5;
    const uint8_t* items = index + indexLength;
    size_t itemsLength = rest - indexLength;

    // The pair goes where the mode says and the other folder must not hold it. Only the pair of
    // the last input moved, so only it goes back to the install folder as it was.
    static int lastPair = -1;
    static bool lastThroughCache = false;
    if (lastPair >= 0) {
        for (int id : {lastPair, lastPair + 1}) {
            if (lastThroughCache) fs::remove(f.cd + "/" + kDataFiles[id].name);
            writeDefaultDataFile(f.install, id);
        }
    }
    std::string where = throughCache ? f.cd : f.install;
    if (throughCache)
        for (int id : {indexFile, indexFile + 1}) fs::remove(f.install + "/" + kDataFiles[id].name);
    writeFile(where + "/" + kDataFiles[indexFile].name, index, indexLength);
    writeFile(where + "/" + kDataFiles[indexFile + 1].name, items, itemsLength);
    lastPair = indexFile;
    lastThroughCache = throughCache;

    dataSettings().hdConfig = throughCache ? HdConfig::CachedHD : HdConfig::MaxHD;
    dataSettings().CacheSize = 1;
    CDHDCache::startup();
    CDHDCache::Init();

    int32_t records = static_cast<int32_t>(indexLength / 12);
    const int32_t extraNumbers[] = {-1,          4095,    4096,          records - 1, records,
                                    records + 1, records + 4096, INT32_MAX, INT32_MIN};
    unsigned sum = 0;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass hits what the first cached
        for (int32_t n = 0; n < records && n < kRecordsRead; ++n) {
            int32_t length = 0, extra = 0;
            sum += readAll(CDHDCache::GetCacheItem(indexFile, indexFile + 1, n, &length, &extra), length);
            sum += readAll(CDHDCache::GetIndexRecord(indexFile, n), 12);
            if ((n & 7) == 3) CDHDCache::ForgetItem(indexFile + 1, n);
        }
        for (int32_t n : extraNumbers) {
            int32_t length = 0, extra = 0;
            sum += readAll(CDHDCache::GetCacheItem(indexFile, indexFile + 1, n, &length, &extra), length);
            sum += readAll(CDHDCache::GetIndexRecord(indexFile, n), 12);
            sum += readAll(CDHDCache::GetIndexRecord(0, n), 196);
        }
    }
    g_sink = g_sink + sum;
    CDHDCache::shutdown();
    return 0;
}
