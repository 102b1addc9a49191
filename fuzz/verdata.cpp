// Fuzz target for the patch file: the input is "verdata.mul". It is loaded the way the client
// loads it at start-up (item patches into the patch table, group patches into the kept tables),
// and then every patched item and record is fetched through the data cache and read to its end.
#include "base/report.h"
#include "data/cdhdcache.h"
#include "data/data_settings.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "data_folder.h"

#include <cstdint>
#include <string>

namespace {

using fuzzdata::readAll;

volatile unsigned g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;  // an empty file cannot be mapped: nothing to test
    const std::string& dir = fuzzdata::installFolder("zq-fuzz-verdata");
    UnloadVersionFile();
    fuzzdata::writeFile(dir + "/verdata.mul", data, size);
    LoadVersionFile();

    unsigned sum = 0;
    // The item numbers the file names (up to 1000 entries), and a few around them.
    for (size_t at = 4; at + 20 <= size && at < 4 + 20 * 1000; at += 20) {
        int32_t fileId = static_cast<int32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                              (static_cast<uint32_t>(data[at + 3]) << 24));
        int32_t item = static_cast<int32_t>(data[at + 4] | (data[at + 5] << 8) | (data[at + 6] << 16) |
                                            (static_cast<uint32_t>(data[at + 7]) << 24));
        if (fileId < 0 || fileId >= kNumDataFiles) continue;
        if (kDataFiles[fileId].recordSize > 0) {
            sum += readAll(CDHDCache::GetIndexRecord(fileId, item), kDataFiles[fileId].recordSize);
        } else {
            int32_t length = 0, extra = 0;
            sum += readAll(CDHDCache::GetCacheItem(fileId - 1, fileId, item, &length, &extra), length);
        }
    }
    for (const auto& [i, font] : verdataPatchStore().fonts)
        for (const FontGlyphPatch& g : font.glyphs) sum += static_cast<unsigned>(g.pixels.size()) + g.descent;
    verdataPatchStore().clear();
    g_sink = g_sink + sum;
    return 0;
}
