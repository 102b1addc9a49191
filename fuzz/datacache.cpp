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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fuzzdata::readAll;
using fuzzdata::writeDefaultDataFile;
using fuzzdata::writeFile;

volatile unsigned g_sink;

void replaceFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::remove(path.c_str());
    writeFile(path, data, size);
}

// Records read from the start of the index, besides the numbers around its end and the index
// block boundary; more only repeat the same paths at a higher cost per input.
constexpr int32_t kRecordsRead = 64;

struct Folders {
    std::string install;
    std::string cd;
};

// Two folders, the install one holding every data file with a little content, and the data cache
// up on them: made once per process, the cache shut down and the folders removed at its end. The
// maximum install starts once; the inputs run on the cached install, where a pair found in the
// install folder is read in place as in the maximum install, and one found only in the second
// folder through the cache file.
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
        dataSettings().hdConfig = HdConfig::MaxHD;
        CDHDCache::startup();
        CDHDCache::Init();
        CDHDCache::shutdown();
        dataSettings().hdConfig = HdConfig::CachedHD;
        dataSettings().CacheSize = 1;
        CDHDCache::startup();
        CDHDCache::Init();
        std::atexit([] { CDHDCache::shutdown(); });  // before the folders go: registered after them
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

    // The pair goes where the mode says and the other folder must not hold it; the other pairs
    // are never read, so they keep what they were last given. Both files are replaced (rather than
    // rewritten, so that the old mapping's pages are not torn away under it) and mapped again.
    static bool pairInCd[kNumDataFiles] = {};
    std::string where = throughCache ? f.cd : f.install;
    if (pairInCd[indexFile] != throughCache)
        for (int id : {indexFile, indexFile + 1})
            fs::remove((throughCache ? f.install : f.cd) + "/" + kDataFiles[id].name);
    pairInCd[indexFile] = throughCache;
    replaceFile(where + "/" + kDataFiles[indexFile].name, index, indexLength);
    replaceFile(where + "/" + kDataFiles[indexFile + 1].name, items, itemsLength);
    CDHDCache::ReloadFile(indexFile);
    CDHDCache::ReloadFile(indexFile + 1);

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
    // Every block the reads cached goes again, so that the next input finds the whole cache free.
    for (int32_t n = 0; n < records && n < kRecordsRead; ++n) {
        CDHDCache::ForgetItem(indexFile + 1, n);
        CDHDCache::ForgetItem(indexFile, n);
    }
    for (int32_t n : extraNumbers) {
        CDHDCache::ForgetItem(indexFile + 1, n);
        CDHDCache::ForgetItem(indexFile, n);
    }
    CDHDCache::ReleaseRetiredMappings();
    return 0;
}
