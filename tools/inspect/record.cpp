// zq-inspect record: one fixed-size record (a map block or an index record) exactly as
// CDHDCache::GetIndexRecord returns it.
#include "datafiles.h"

#include "data/cdhdcache.h"

#include <cstdio>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] FILE_ID N   record N of file FILE_ID (0, 1, 3, ... 15)";

// Prints the record's length and hash rather than its bytes; a null record still ends with exit
// code 0.
int runRecord(const InspectArgs& given)
{
    DataFolders folders;
    int32_t fileId = 0, n = 0;
    if (!parseFileArguments(given, "record", folders, fileId, n)) return 2;
    // The range test comes first because fileId then indexes kDataFiles; a negative recordSize
    // marks a file this verb refuses.
    if (fileId < 0 || fileId >= kNumDataFiles || kDataFiles[fileId].recordSize < 0) {
        return badArguments("record", "FILE_ID must name a file of fixed-size records: 0 or 1, 3, ... 15");
    }
    openDataFiles(folders);
    const uint8_t* bytes = CDHDCache::GetIndexRecord(fileId, n);
    // GetIndexRecord returns only a pointer, so the number of bytes to hash comes from the file
    // table.
    int32_t length = kDataFiles[fileId].recordSize;
    if (bytes)
        std::printf("length=%d sha256=%s\n", length, sha256Hex(bytes, static_cast<size_t>(length)).c_str());
    else
        std::printf("no record\n");
    closeDataFiles();
    return 0;
}

const ZqInspectVerb kRecord("record", kUsage, runRecord);

}  // namespace
