// The data-file table, start-up and shutdown of the data cache, and the reads of items and
// records. The scratch cache file's lists are in cdhdcache_blocks.cpp.
#include "data/cdhdcache.h"

#include "base/bytes.h"
#include "base/lifecycle.h"
#include "base/report.h"
#include "data/cdhdcache_state.h"
#include "data/data_settings.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_io.h"

#include <climits>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

// Each row gives the name, the records cached together in one block, and the record size, -1 for
// files without fixed-size records. The order is a rule: apart from "map0.mul" at 0, each index
// file has an odd number and its data file the next one. validPair depends on it, so new files
// must keep the pattern.
const DataFileInfo kDataFiles[kNumDataFiles] = {
    {"map0.mul", 1, 196},        {"staidx0.mul", 4096, 12}, {"statics0.mul", 1, -1}, {"artidx.mul", 4096, 12},
    {"art.mul", 1, -1},          {"anim.idx", 4096, 12},    {"anim.mul", 1, -1},     {"soundidx.mul", 4096, 12},
    {"sound.mul", 1, -1},        {"texidx.mul", 4096, 12},  {"texmaps.mul", 1, -1},  {"gumpidx.mul", 4096, 12},
    {"gumpart.mul", 1, -1},      {"multi.idx", 4096, 12},   {"multi.mul", 1, -1},    {"skills.idx", 256, 12},
    {"skills.mul", 1, -1},
};

CacheIndexRecord decodeIndexRecord(const uint8_t* record)
{
    return CacheIndexRecord{readLe32(record), readLe32(record + 4), readLe32(record + 8)};
}

namespace cdhd {

// The state that all the functions here work on; startup() and shutdown() bring it back to empty.
CacheState g;

bool validFile(int file) { return file >= 0 && file < kNumDataFiles; }

int32_t firstItemOf(int file, int32_t n)
{
    int32_t perBlock = kDataFiles[file].itemsPerBlock;
    // A block is looked up by the number of its first record. With 4096 records a block, record
    // 5000 gives 5000 - 904 = 4096; with one record a block, the number stands for itself.
    return perBlock < 2 ? n : n - n % perBlock;
}

}  // namespace cdhd

using namespace cdhd;

namespace {

// Largest item number AddVersionedItem accepts: bounds how far a server can grow an index file.
constexpr int32_t kMaxVersionedItem = 0x100000;

// Assigning f.map destroys the mapping it held, so a caller that may have handed out pointers must
// retire that one first.
void mapFile(int id, std::string path, bool installPath)
{
    MappedDataFile& f = g.files[id];
    f.path = path;
    f.onInstallPath = installPath;
    f.map = std::make_unique<CMMF>(path.c_str());
    f.base = f.map->Open();
    // A failed mapping has size 0, so the range checks refuse its records before the null base is
    // used.
    f.size = f.base ? f.map->Size() : 0;
}

// Drops a file's mapping (a caller that handed out pointers into it has retired it first). The file's
// next mapping has handed nothing out yet, also after a shutdown and a fresh start-up.
void unmapFile(int id)
{
    MappedDataFile& f = g.files[id];
    f.map.reset();
    f.base = nullptr;
    f.size = 0;
    f.handedOut = false;
}

// Opens the file instead of asking whether it exists, which also catches missing permission. An
// empty path, locate()'s answer for an absent file, counts as unreadable.
bool readable(const std::string& path)
{
    if (path.empty()) return false;
    std::FILE* s = platform::openFile(path, "rb");
    if (!s) return false;
    std::fclose(s);
    return true;
}

// The file `name` in `folder` (ending in "/"), found as FileManager finds names; empty when absent.
std::string locate(const std::string& folder, const char* name)
{
    if (folder.empty()) return std::string();
    std::error_code ec;
    std::string exact = folder + name;
    // The exact name is tried first, and the folder is searched only when that misses. The
    // error-code form makes an unreadable folder a plain miss instead of an exception.
    if (fs::is_regular_file(exact, ec)) return exact;
    return FileManager::findIgnoringCase(folder, name);
}

int32_t clampedCacheSize()
{
    int32_t n = dataSettings().CacheSize;
    // A size outside the range moves to the nearer bound, so the arithmetic on it below has known
    // limits.
    int32_t clamped = n < CDHDCache::kMinCacheSize   ? CDHDCache::kMinCacheSize
                      : n > CDHDCache::kMaxCacheSize ? CDHDCache::kMaxCacheSize
                                                     : n;
    if (clamped != n)
        ZQReport::warning("CDHDCache::Init(): CacheSize %d is outside %d-%d megabytes; using %d.\n", n,
                          CDHDCache::kMinCacheSize, CDHDCache::kMaxCacheSize, clamped);
    return clamped;
}

void initMaxInstall(const std::string& hd)
{
    ZQReport::debug("CDHDCache::Init(): CApp::hdConfig == MaxHD.\n");
    // Two passes: each file is found and opened once before the first is mapped, so a missing one
    // is reported while nothing is mapped yet.
    std::string paths[kNumDataFiles];
    for (int id = 0; id < kNumDataFiles; ++id) {
        paths[id] = locate(hd, kDataFiles[id].name);
        if (!readable(paths[id])) {
            ZQReport::error("CDHDCache::Init(): cannot open file '%s'.\n", (hd + kDataFiles[id].name).c_str());
            ZQReport::fatal("Failed to open '%s' from HD using a maximum install. Either this file is not readable, "
                            "your system needs to be rebooted, or the file does not exist and you either need to "
                            "reinstall or switch to a non-maximum install.\n",
                            kDataFiles[id].name);
        }
    }
    for (int id = 0; id < kNumDataFiles; ++id) mapFile(id, paths[id], true);
}

void initCachedInstall(const std::string& hd, const std::string& cd)
{
    int32_t mb = clampedCacheSize();
    int64_t fileBytes = static_cast<int64_t>(mb) * CDHDCache::kBytesPerMegabyte;
    g.numBlocks = mb * CDHDCache::kBlocksPerMegabyte;
    // The scratch file holds its header, then one header for each block, then the data. The
    // headers come out of the configured size, so the data area is somewhat smaller than
    // CacheSize.
    g.dataStart = CDHDCache::kCacheHeaderSize + static_cast<int64_t>(g.numBlocks) * CDHDCache::kBlockHeaderSize;
    g.dataSize = fileBytes - g.dataStart;
    // There are as many lookup nodes as blocks, all unused at first.
    g.nodes.assign(static_cast<size_t>(g.numBlocks), LookupNode{});
    resetLookup();
    ZQReport::debug("CDHDCache::Init(): making a cache of size %lld bytes.\n", static_cast<long long>(fileBytes));

    // A new, empty cache every run. The space is reserved, not written: it reads as zeros.
    ZQReport::debug("CDHDCache::Init(): creating cache...\n");
    if (g.cachePath.empty()) {
        ZQReport::error("CDHDCache::Init(): there is no cache folder; files from the CD folder are unavailable.\n");
    } else {
        std::error_code ec;
        // Removes what an earlier run left behind. The error is ignored, since there is usually no
        // such file.
        fs::remove(g.cachePath, ec);
        g.cacheFile = std::make_unique<CMMF_Wr>(g.cachePath.c_str(), fileBytes);
        ZQReport::debug("CDHDCache::Init(): opening cache...\n");
        g.cacheBase = g.cacheFile->Open();
        // A failure here is not fatal: g.cacheBase stays null, files in the install folder are
        // still read in place, and copies from the CD folder are refused.
        if (!g.cacheBase) g.cacheFile.reset();
    }
    if (g.cacheBase) {
        g.cacheSize = fileBytes;
        ZQReport::debug("CDHDCache::Init(): re-interpreting cache memory...\n");
        ZQReport::debug("CDHDCache::Init(): copying data into cache memory...\n");
        layOutLists();
    }
    ZQReport::debug("CDHDCache::Init(): building cache lookup table...\n");

    ZQReport::debug("CDHDCache::Init(): memory-mapping CD files...\n");
    // The choice is made for each file, install folder first, so an index and its data file may
    // come from different folders; GetCacheItem has a branch for that.
    for (int id = 0; id < kNumDataFiles; ++id) {
        const char* name = kDataFiles[id].name;
        ZQReport::debug("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n", (hd + name).c_str());
        std::string path = locate(hd, name);
        if (readable(path)) {
            mapFile(id, path, true);
            continue;
        }
        ZQReport::debug("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n", (cd + name).c_str());
        path = locate(cd, name);
        if (readable(path)) {
            mapFile(id, path, false);
            continue;
        }
        // The files mapped so far are released before the fatal report.
        for (int before = 0; before < id; ++before) unmapFile(before);
        ZQReport::fatal("CDHDCache::Init(): cannot open file '%s' from either HD or CD. Please insert the Oravne "
                        "Online CD and try again. If the problems persist, try a re-installation of the game. For "
                        "help, write to support@orvane.example.invalid.\n",
                        name);
    }
}

bool validPair(int indexFile, int dataFile)
{
    // Files 3 and 4 form a pair. Files 2 and 3 are neighbours too, but 2 is even and so is no
    // index file.
    return validFile(indexFile) && validFile(dataFile) && dataFile == indexFile + 1 && indexFile % 2 == 1;
}

// Checks an index record's item against its data file; a bad one is reported and gives no item.
bool itemInside(int dataFile, int32_t item, const CacheIndexRecord& r)
{
    const MappedDataFile& d = g.files[dataFile];
    // Both values are widened, so the sum cannot wrap. GetCacheItem has already turned away
    // negative offsets, which this cast would make huge.
    if (r.length < 0 || static_cast<uint64_t>(r.offset) + static_cast<uint64_t>(r.length) > d.size) {
        ZQReport::error("CDHDCache::GetCacheItem: item %d of '%s' (%d bytes at %d) lies outside the file's %llu "
                        "bytes.\n",
                        item, kDataFiles[dataFile].name, r.length, r.offset, static_cast<unsigned long long>(d.size));
        return false;
    }
    return true;
}

// A negative record number is a caller's fault; one past the end is an item the file does not
// hold, as an index shorter than the numbering (the animations of bodies a data set lacks) is
// normal: said in words at the debug level, as no fault.
bool recordReachable(int file, int32_t n, const char* who)
{
    const MappedDataFile& f = g.files[file];
    int64_t size = kDataFiles[file].recordSize;
    if (n < 0) {
        ZQReport::error("%s: record %d of '%s' is not a record number.\n", who, n, kDataFiles[file].name);
        return false;
    }
    // Adding 1 tests the end of the record: 30 bytes of 12-byte records hold records 0 and 1, and
    // the torn third does not count. Callers must have ruled out files with a record size of -1,
    // which would become a huge number here.
    if ((static_cast<uint64_t>(n) + 1) * static_cast<uint64_t>(size) > f.size) {
        const unsigned long long records = f.size / static_cast<uint64_t>(size);
        ZQReport::debug("%s: '%s' holds %llu records, so item %d is not in it.\n", who, kDataFiles[file].name, records,
                        n);
        return false;
    }
    return true;
}

}  // namespace

namespace {
// Goes up whenever the content served may have changed and is not reset by a new start-up, so a
// caller that kept an older number can tell that its copies may be stale.
uint64_t g_generation = 0;
}  // namespace

uint64_t CDHDCache::generation() { return g_generation; }
void CDHDCache::noteContentChanged() { ++g_generation; }

void CDHDCache::startup()
{
    ZQReport::debug("CDHDCache::startup(): begin.\n");
    // Clears whatever an earlier run left, so start-up may follow a shutdown or another start-up.
    // No data file is mapped yet; Init() does that.
    for (int id = 0; id < kNumDataFiles; ++id) {
        unmapFile(id);
        g.files[id].onInstallPath = false;
        g.files[id].path.clear();
    }
    g.cacheFile.reset();
    g.cacheBase = nullptr;
    g.cacheSize = 0;
    g.numBlocks = 0;
    g.nodes.clear();
    g.retired.clear();
    resetLookup();
    UnloadVersionFile();
    g.initDone = false;

    int instance = ZQReport::getInstanceCount();
    if (instance != 0 && instance != 1)
        ZQReport::fatal("CDHDCache::startup: currently no support for running >2 god clients.\n");
    std::string dir = platform::userDir(platform::UserDir::Cache);
    // The two instances get a scratch file each, so neither overwrites the other's. Without a
    // cache folder the path stays empty, which initCachedInstall takes as having no scratch file.
    g.cachePath = dir.empty() ? std::string() : platform::joinPath(dir, instance == 0 ? "cache0.zq" : "cache1.zq");
    g.started = true;
    noteContentChanged();
}

void CDHDCache::Init()
{
    ZQReport::debug("CDHDCache::Init(): begin.\n");
    if (g.initDone) return;
    // Set before the work, so a second call does nothing even if the first one failed; startup()
    // or shutdown() lowers it again.
    g.initDone = true;
    noteContentChanged();
    std::string hd = FileManager::getHDPath();
    std::string cd = FileManager::getCDPath();
    // Kept for later as well: ReloadFile() looks in the CD folder only when this is false.
    g.maxInstall = dataSettings().hdConfig == HdConfig::MaxHD;
    if (g.maxInstall)
        initMaxInstall(hd);
    else
        initCachedInstall(hd, cd);
}

void CDHDCache::shutdown()
{
    ZQReport::debug("CDHDCache::shutdown: shutting down...\n");
    g.nodes.clear();
    g.nodes.shrink_to_fit();
    resetLookup();
    // The file is deleted next: unmap it without writing the view back.
    if (g.cacheFile) g.cacheFile->Discard();
    g.cacheFile.reset();
    g.cacheBase = nullptr;
    g.cacheSize = 0;
    g.numBlocks = 0;
    g.retired.clear();
    for (int id = 0; id < kNumDataFiles; ++id) {
        // Must be asked before unmapFile(), which destroys the mapping that knows the answer.
        if (g.files[id].map && g.files[id].map->Damaged())
            ZQReport::error("CDHDCache::shutdown: '%s' shrank while the client ran; part of it read as zeros.\n",
                            g.files[id].path.c_str());
        unmapFile(id);
        g.files[id].onInstallPath = false;
    }
    UnloadVersionFile();
    ZQReport::debug("CDHDCache::shutdown: removing cache file '%s'\n", g.cachePath.c_str());
    if (!g.cachePath.empty()) {
        std::error_code ec;
        fs::remove(g.cachePath, ec);
    }
    ZQReport::debug("CDHDCache::shutdown: shut down\n");
    g.initDone = false;
    noteContentChanged();
}

// Looks for the item in the patches first, then through its index record in the mapped data file
// or the scratch cache. The bytes belong to the cache: a pointer into a mapping lasts as long as
// that mapping, and one into the scratch file only while its block keeps the item.
const uint8_t* CDHDCache::GetCacheItem(int indexFile, int dataFile, int32_t item, int32_t* length, int32_t* extra)
{
    int32_t ignoredLength = 0, ignoredExtra = 0;
    if (!length) length = &ignoredLength;
    if (!extra) extra = &ignoredExtra;
    if (shutdownSequenceStarted) {
        ZQReport::error("CDHDCache::GetCacheItem: 'shutdownSequenceStarted'. program would probably crash if we did "
                        "not set '*size = 0' and 'return NULL'!");
        *length = 0;
        return nullptr;
    }
    // Here and for a negative item, null alone tells of the refusal; *length and *extra are not
    // written.
    if (!validPair(indexFile, dataFile)) {
        ZQReport::warning("CDHDCache::GetCacheItem: files %d and %d are not an index file and its data file. "
                          "returning 0 instead.\n",
                          indexFile, dataFile);
        return nullptr;
    }
    if (item < 0) {
        ZQReport::error("CDHDCache::GetCacheItem: item %d of '%s' is not an item number.\n", item,
                        kDataFiles[dataFile].name);
        return nullptr;
    }

    // A patch wins over the files and is taken before any range check, so it can also supply an
    // item past the index's end.
    if (const PatchEntry* patch = findPatch(dataFile, item)) {
        *length = patch->length;
        *extra = patch->extra;
        return patchData(*patch);
    }

    const MappedDataFile& ix = g.files[indexFile];
    const MappedDataFile& data = g.files[dataFile];
    CacheIndexRecord r;
    // With both files in the install folder the record is read straight from the mapping. It is
    // decoded into r at once and no pointer to it leaves, so the index file need not be marked as
    // handed out.
    if (ix.onInstallPath && data.onInstallPath) {
        if (!ix.base) {
            ZQReport::warning("CDHDCache::GetCacheItem(1): code would have crashed. returning 0 instead.\n");
            return nullptr;
        }
        if (!recordReachable(indexFile, item, "CDHDCache::GetCacheItem")) return nullptr;
        r = decodeIndexRecord(ix.base + static_cast<int64_t>(item) * kIndexRecordSize);
    } else {
        // One of the pair lies in the CD folder, so the index record may have to come through the
        // scratch cache.
        const uint8_t* record = GetIndexRecord(indexFile, item);
        if (!record) {
            ZQReport::warning("CDHDCache::GetCacheItem(2): code would have crashed. returning 0 instead.\n");
            return nullptr;
        }
        r = decodeIndexRecord(record);
    }
    *extra = r.extra;
    *length = 0;
    // *extra already holds the record's word even for a missing item. Length 0 counts as missing
    // too, which is how AddVersionedItem records a removal.
    if (r.offset < 0 || r.length == 0) return nullptr;  // no such item
    if (!data.base) {
        ZQReport::warning("CDHDCache::GetCacheItem(3): code would have crashed. returning 0 instead.\n");
        return nullptr;
    }
    if (!itemInside(dataFile, item, r)) return nullptr;
    if (data.onInstallPath) {
        *length = r.length;
        // Tells remap() and ReloadFile() that someone may hold a pointer into this mapping, so
        // they retire it instead of unmapping it.
        g.files[dataFile].handedOut = true;
        return data.base + r.offset;
    }

    // Data from the CD folder is cached as whole items, each under its own number and not under
    // that of a group.
    int32_t block = findBlock(dataFile, item);
    if (block >= 0) {
        const uint8_t* p = blockBytes(block, r.length);
        if (!p) return nullptr;
        // A hit brings its block to the front of the list, which keeps the blocks in order of last
        // use.
        MoveToFront(block);
        *length = r.length;
        return p;
    }
    block = GetCacheSpace(dataFile, item, r.length);
    if (block < 0) return nullptr;
    uint8_t* copy = blockBytes(block, r.length);
    if (!copy) return nullptr;
    std::memcpy(copy, data.base + r.offset, static_cast<size_t>(r.length));
    // The node is added after the copy, so a look-up never finds a block that is not filled yet.
    addNode(dataFile, item, block);
    *length = r.length;
    return copy;
}

// Finds one record in the patches, the mapping or the scratch cache, and reads a whole block
// through CacheIn() when it is not cached. The pointer has the same limited life as
// GetCacheItem's.
const uint8_t* CDHDCache::GetIndexRecord(int file, int32_t n)
{
    if (!validFile(file) || kDataFiles[file].recordSize < 0) {
        ZQReport::warning("CDHDCache::GetIndexRecord: file %d has no fixed-size records. returning 0 instead.\n", file);
        return nullptr;
    }
    // A negative number skips the patches and goes to recordReachable(), which reports it.
    if (n >= 0) {
        if (const PatchEntry* patch = findPatch(file, n)) return patchData(*patch);
    }
    if (!recordReachable(file, n, "CDHDCache::GetIndexRecord")) return nullptr;
    const MappedDataFile& f = g.files[file];
    int64_t recordSize = kDataFiles[file].recordSize;
    if (f.onInstallPath) {
        g.files[file].handedOut = true;
        return f.base + n * recordSize;
    }

    // Record 5000 of an index with 4096 12-byte records a block is looked up as 4096 and stands
    // 904 * 12 = 10848 bytes into the block.
    int32_t first = firstItemOf(file, n);
    int32_t block = findBlock(file, first);
    if (block >= 0) {
        uint8_t* p = blockBytes(block, static_cast<int64_t>(kDataFiles[file].itemsPerBlock) * recordSize);
        if (!p) return nullptr;
        MoveToFront(block);
        return p + (n - first) * recordSize;
    }
    return CacheIn(file, n);
}

const uint8_t* CDHDCache::CacheIn(int file, int32_t n)
{
    // Without a scratch file there is nowhere to put a copy.
    if (!g.cacheBase) {
        ZQReport::warning("CDHDCache::CacheIn: code would have crashed. returning 0 instead.\n");
        return nullptr;
    }
    if (!validFile(file) || kDataFiles[file].recordSize < 0 || !recordReachable(file, n, "CDHDCache::CacheIn"))
        return nullptr;
    const MappedDataFile& f = g.files[file];
    int64_t recordSize = kDataFiles[file].recordSize;
    int32_t first = firstItemOf(file, n);
    int64_t blockSize = static_cast<int64_t>(kDataFiles[file].itemsPerBlock) * recordSize;
    int32_t block = GetCacheSpace(file, first, blockSize);
    if (block < 0) return nullptr;
    uint8_t* p = blockBytes(block, blockSize);
    if (!p) return nullptr;
    // The file's last block may be short: copy what is there and zero the rest (records past the
    // file's end are refused before they are looked up).
    uint64_t from = static_cast<uint64_t>(first) * static_cast<uint64_t>(recordSize);
    // Cannot go below zero: record n was found to lie inside the file, and its block starts at or
    // before it.
    uint64_t available = f.size - from;
    // In an index of 5000 records, the block from 4096 on has 904 records left: 10848 bytes are
    // copied and the other 38304 of its 49152 are zeroed.
    uint64_t count = available < static_cast<uint64_t>(blockSize) ? available : static_cast<uint64_t>(blockSize);
    std::memcpy(p, f.base + from, count);
    if (count < static_cast<uint64_t>(blockSize)) std::memset(p + count, 0, static_cast<size_t>(blockSize) - count);
    addNode(file, first, block);
    return p + (n - first) * recordSize;
}

void CDHDCache::ForgetItem(int file, int32_t n)
{
    // Files in the install folder are read in place, so they have no copy to forget.
    if (!validFile(file) || n < 0 || g.files[file].onInstallPath || !g.cacheBase) return;
    // For an index file this drops the whole block, neighbours included; they are read again when
    // next asked for.
    int32_t first = firstItemOf(file, n);
    int32_t node = findNode(file, first);
    if (node < 0) return;  // not cached
    // Read before removeNode(), since the node is what leads to the block. The block then leaves
    // the used list and the lookup before it is freed.
    int32_t block = g.nodes[static_cast<size_t>(node)].block;
    unlinkUsed(block);
    removeNode(node);
    FreeBlock(block);
}

namespace {

// Replaces a file's mapping by a fresh one of the file as it now is. The old one is kept while a
// pointer into it may be held.
void remap(int id)
{
    MappedDataFile& f = g.files[id];
    // Moving the mapping to the retired list keeps its addresses valid until
    // ReleaseRetiredMappings().
    if (f.map && f.handedOut) g.retired.push_back(std::move(f.map));
    std::string path = f.path;
    unmapFile(id);
    // The file is marked as lying in the install folder, so remap() is for such files only;
    // AddVersionedItem checks this first.
    mapFile(id, path, true);
    f.handedOut = false;
}

// The index file's bytes with record `item` set to `record`; records between the old end and the
// item read as "no item".
std::vector<uint8_t> indexWithRecord(std::vector<uint8_t> index, int32_t item, const CacheIndexRecord& record)
{
    size_t at = static_cast<size_t>(item) * kIndexRecordSize;
    // An index of 10 records that gets item 12 grows from 120 to 156 bytes: records 10 to 12 are
    // added as empty, then 12 is filled in below.
    if (index.size() < at + kIndexRecordSize) {
        index.resize(index.size() / kIndexRecordSize * kIndexRecordSize);  // a torn last record goes
        uint8_t empty[kIndexRecordSize];
        // Offset -1 is what readers take as no item; zeros would name the start of the data file.
        writeLe32(empty, -1);
        writeLe32(empty + 4, 0);
        writeLe32(empty + 8, 0);
        while (index.size() < at + kIndexRecordSize) index.insert(index.end(), empty, empty + kIndexRecordSize);
    }
    writeLe32(index.data() + at, record.offset);
    writeLe32(index.data() + at + 4, record.length);
    writeLe32(index.data() + at + 8, record.extra);
    return index;
}

void reportUnwritable(const std::string& path)
{
    ZQReport::error("CDHDCache::AddVersionedItem: failed to write file '%s'. check file attributes. file should be "
                    "writable. old error message said 'You are using a maximum install, but do not have your "
                    "CdRomDataPath set to the installed directory in your zq.cfg file. With a maximum install, this "
                    "should not point to your cdrom drive, but instead to the location where the files are "
                    "installed.'\n",
                    path.c_str());
}

}  // namespace

// Appends the item's bytes to the data file, then replaces the index by a copy that names them. In
// this order a failure at any step leaves the old index, and so the old item, in force.
bool CDHDCache::AddVersionedItem(const VersionedItem& v)
{
    // The bound of 0x100000 items keeps an index within 1048576 * 12 bytes, or 12 MB.
    if (!validPair(v.indexFile, v.dataFile) || v.item < 0 || v.item >= kMaxVersionedItem) {
        ZQReport::error("CDHDCache::AddVersionedItem: item %d of files %d and %d cannot be written.\n", v.item,
                        v.indexFile, v.dataFile);
        return false;
    }
    // A length of zero or below removes the item: nothing is appended, and the index gets an empty
    // record.
    int32_t newLength = v.length < 0 ? 0 : v.length;
    if (newLength > 0 && !v.bytes) {
        ZQReport::error("CDHDCache::AddVersionedItem: item %d has a length but no bytes.\n", v.item);
        return false;
    }
    // Comes before the folder test, so a stale copy of an item from the CD folder is dropped even
    // though nothing is written for it.
    ForgetItem(v.dataFile, v.item);
    noteContentChanged();
    MappedDataFile& ix = g.files[v.indexFile];
    MappedDataFile& data = g.files[v.dataFile];
    // Only a pair that lies wholly in the install folder is written; any other ends here without a
    // message.
    if (!ix.onInstallPath || !data.onInstallPath) return false;

    // The data file's lock makes the whole update one step for every client writing this pair.
    platform::LockedAppendFile out;
    if (!out.open(data.path)) {
        reportUnwritable(data.path);
        return false;
    }
    // The index as it is on disk now: another client may have changed it since it was mapped.
    std::vector<uint8_t> index;
    if (!platform::readWholeFile(ix.path, index)) {
        ZQReport::error("CDHDCache::AddVersionedItem: cannot read '%s'.\n", ix.path.c_str());
        return false;
    }

    // Stays as it is for a removal: offset -1 and length 0, with the given extra word kept.
    CacheIndexRecord record{-1, 0, v.extra};
    if (newLength > 0) {
        // New bytes always go after the file's end: bytes in use are never overwritten.
        int64_t at = out.size();
        // Index offsets are signed 32-bit, so the new end must fit in one: 1000 bytes at
        // 2147483000 would end past 2147483647 and are refused.
        if (at < 0 || at + newLength > INT32_MAX) {
            ZQReport::error("CDHDCache::AddVersionedItem: '%s' would grow past 2 GB.\n", data.path.c_str());
            return false;
        }
        // The bytes must be on disk before the index names them, or a crash in between could leave
        // a record that points at missing data.
        if (!out.appendAndSync(v.bytes, static_cast<size_t>(newLength))) {
            ZQReport::error("CDHDCache::AddVersionedItem: cannot write item %d into '%s'.\n", v.item,
                            data.path.c_str());
            return false;
        }
        record = CacheIndexRecord{static_cast<int32_t>(at), newLength, v.extra};
    }
    std::vector<uint8_t> updated = indexWithRecord(std::move(index), v.item, record);
    // The index is replaced as a whole, so a reader finds either the old one or the new one, not a
    // half-written mix.
    if (!platform::writeFileAtomic(ix.path, std::string(updated.begin(), updated.end()))) {
        // The appended bytes stay unnamed; the old item is still the one served.
        reportUnwritable(ix.path);
        return false;
    }
    // The lock is held until the index is in place; given up sooner, another client could read the
    // old index and then write it back without this item.
    out.close();

    // A removal left the data file as it was, so only the index needs a new mapping.
    if (newLength > 0) remap(v.dataFile);
    remap(v.indexFile);
    return true;
}

// Maps one file again after it was changed or replaced, choosing its folder anew as Init() does.
// When it is found nowhere, it is left without a mapping and with size 0, so its records are
// refused.
bool CDHDCache::ReloadFile(int file)
{
    if (!validFile(file) || !g.initDone) {
        ZQReport::error("CDHDCache::ReloadFile: file %d cannot be mapped again: %s.\n", file,
                        validFile(file) ? "the cache is not initialised" : "no such file");
        return false;
    }
    // The cache's copies hold the old file's bytes.
    dropBlocksOf(file);
    MappedDataFile& f = g.files[file];
    // Must come before unmapFile(), which would destroy the mapping while a caller may still hold
    // a pointer into it.
    if (f.map && f.handedOut) g.retired.push_back(std::move(f.map));
    unmapFile(file);
    f.handedOut = false;
    f.onInstallPath = false;
    f.path.clear();
    noteContentChanged();

    const char* name = kDataFiles[file].name;
    std::string path = locate(FileManager::getHDPath(), name);
    if (readable(path)) {
        mapFile(file, path, true);
        return true;
    }
    // A maximum install has no scratch file through which a file in the CD folder could be read,
    // so that folder is not tried.
    if (!g.maxInstall) {
        path = locate(FileManager::getCDPath(), name);
        if (readable(path)) {
            mapFile(file, path, false);
            return true;
        }
    }
    ZQReport::error("CDHDCache::ReloadFile: '%s' is in neither data folder; it holds no items now.\n", name);
    return false;
}

// To be called when no pointer from GetCacheItem or GetIndexRecord is held any more. The flags of
// the current mappings are cleared too, so the next remap() of a file drops its mapping at once
// unless it has handed out bytes again.
void CDHDCache::ReleaseRetiredMappings()
{
    g.retired.clear();
    for (MappedDataFile& f : g.files) f.handedOut = false;
}

size_t CDHDCache::retiredMappings() { return g.retired.size(); }

bool CDHDCache::isInitialised() { return g.initDone; }
// Also false in a maximum install, which makes no scratch file.
bool CDHDCache::hasCacheFile() { return g.cacheBase != nullptr; }
const std::string& CDHDCache::cacheFilePath() { return g.cachePath; }
bool CDHDCache::onInstallPath(int file) { return validFile(file) && g.files[file].onInstallPath; }
const std::string& CDHDCache::filePath(int file)
{
    // Static, so the reference returned for a bad file number stays valid after the call.
    static const std::string none;
    return validFile(file) ? g.files[file].path : none;
}
uint64_t CDHDCache::fileSize(int file) { return validFile(file) ? g.files[file].size : 0; }
