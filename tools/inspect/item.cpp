// zq-inspect item: one item of a data file exactly as CDHDCache::GetCacheItem returns it.
#include "datafiles.h"

#include "data/cdhdcache.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] FILE_ID N   item N of data file FILE_ID (2, 4, ... 16)";

int runItem(const InspectArgs& given)
{
    DataFolders folders;
    int32_t fileId = 0, item = 0;
    // parseFileArguments has already printed the reason, so only the exit code is left to return.
    if (!parseFileArguments(given, "item", folders, fileId, item)) return 2;
    if (fileId < 2 || fileId >= kNumDataFiles || fileId % 2 != 0) {
        return badArguments("item", "FILE_ID must name a data file with an index: 2, 4, ... 16");
    }
    openDataFiles(folders);
    int32_t length = 0, extra = 0;
    // The index file's id is one below that of its data file, which is why odd ids are refused
    // above: FILE_ID 4 reads index 3 and data 4.
    const uint8_t* bytes = CDHDCache::GetCacheItem(fileId - 1, fileId, item, &length, &extra);
    // Null means no such item, which is still exit code 0. The bytes are not freed here, and they
    // are hashed before closeDataFiles runs.
    if (bytes)
        std::printf("length=%d extra=%d sha256=%s\n", length, extra,
                    sha256Hex(bytes, static_cast<size_t>(length)).c_str());
    else
        std::printf("no item\n");
    closeDataFiles();
    return 0;
}

const ZqInspectVerb kItem("item", kUsage, runItem);

}  // namespace
