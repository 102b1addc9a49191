// CDHDCache: serves the items of the 17 large data files by number. Files in the install folder
// are mapped and read in place; files found only in the second ("CD") folder are copied on demand
// into the scratch cache file, a disk-backed heap with least-recently-used eviction. Patches from
// "verdata.mul" come before both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of the data-file table; a file is named by its row number (its file id).
struct DataFileInfo {
    const char* name;
    int32_t itemsPerBlock;  // records brought into the cache together
    int32_t recordSize;     // bytes of a fixed-size record; -1 for a file of variable-size items
};

constexpr int kNumDataFiles = 17;
extern const DataFileInfo kDataFiles[kNumDataFiles];

// The 12-byte record of every index file, decoded field by field.
struct CacheIndexRecord {
    int32_t offset;  // of the item in its data file; negative: no such item
    int32_t length;  // bytes
    int32_t extra;   // a word whose meaning belongs to the data file's reader
};
constexpr int kIndexRecordSize = 12;
CacheIndexRecord decodeIndexRecord(const uint8_t* record);

// An item written into the install folder's index and data file pair.
struct VersionedItem {
    int indexFile;
    int dataFile;
    int32_t item;
    int32_t extra;
    const uint8_t* bytes;
    int32_t length;  // 0 or less removes the item
};

class CDHDCache {
public:
    static constexpr int32_t kBucketsPerFile = 4096;
    static constexpr int32_t kCacheHeaderSize = 24;
    static constexpr int32_t kBlockHeaderSize = 24;
    static constexpr int32_t kBlocksPerMegabyte = 4000;
    static constexpr int64_t kBytesPerMegabyte = 1000000;
    static constexpr int32_t kMinCacheSize = 1;     // megabytes
    static constexpr int32_t kMaxCacheSize = 1024;  // megabytes

    // Clears the tables and names the cache file ("cache0.zq" or "cache1.zq" in the user's cache
    // folder, by the client's instance number).
    static void startup();
    // Maps the data files and, without the maximum install, creates the cache file. Once per run.
    static void Init();
    // Unmaps everything, frees the patch table and deletes the cache file.
    static void shutdown();

    // Item `item` of the data file, located by its index file (the pairs 1-2, 3-4, ... 15-16).
    // Returns the item's bytes (valid until the next call that may evict) with its length and
    // extra, or null: with length 0 for an item without data, a removed or damaged one; without
    // touching length and extra when its index record cannot be reached.
    static const uint8_t* GetCacheItem(int indexFile, int dataFile, int32_t item, int32_t* length, int32_t* extra);
    // Fixed-size record n of file 0 (a map block) or of an index file, or null.
    static const uint8_t* GetIndexRecord(int file, int32_t n);
    // Writes an item into the install folder's file pair; false (with an error report) when it
    // could not be written. The item's bytes are appended to the data file (bytes already there
    // are never overwritten) and the index file is replaced whole by a new copy that names them
    // (written beside it, then renamed over it), all under a lock on the data file that other
    // clients writing the same pair wait for. A crash leaves the old item or the new one, never a
    // mix. Pointers handed out before stay valid: the old mappings are kept until
    // ReleaseRetiredMappings.
    static bool AddVersionedItem(const VersionedItem& item);
    // Maps data file `file` again as it now stands on disk, for a file replaced or moved while the
    // client runs: found as Init finds it (the install folder first, then, without the maximum
    // install, the second folder), its cached blocks dropped. Pointers into the old mapping handed
    // out before stay valid until ReleaseRetiredMappings. False (with an error report) when the
    // cache is not initialised or the file is in neither folder; it then holds no items.
    static bool ReloadFile(int file);
    // Unmaps the mappings AddVersionedItem and ReloadFile replaced. Called at the start of each
    // frame step, where no caller holds a pointer from GetCacheItem or GetIndexRecord.
    static void ReleaseRetiredMappings();

    // The cache's own steps (public as the cache's interface; the reads above use them).
    static const uint8_t* CacheIn(int file, int32_t n);
    // A new used block of `size` bytes for (file, firstItem), or -1 when none can be had.
    static int32_t GetCacheSpace(int file, int32_t firstItem, int64_t size);
    // Returns a block's extent to the free list; the free block that now holds it.
    static int32_t FreeBlock(int32_t block);
    static void MoveToFront(int32_t block);
    // Drops the cached block holding item n of the file; nothing when none is cached.
    static void ForgetItem(int file, int32_t n);

    // What the cache holds (tests and zq-inspect).
    struct Extent {
        int32_t block;
        int32_t fileId;
        int32_t firstItem;
        int32_t offset;
        int32_t size;
    };
    struct Lists {
        std::vector<Extent> used;  // most recently used first
        std::vector<Extent> free;  // ascending offset
        int32_t spareHeaders = 0;
        int32_t freeNodes = 0;
        int32_t blockHeaders = 0;
        int64_t dataStart = 0;
        int64_t dataSize = 0;
    };
    static Lists lists();
    static bool isInitialised();
    static bool hasCacheFile();
    static const std::string& cacheFilePath();
    static bool onInstallPath(int file);

    // Grows whenever the bytes an item number stands for may have changed: the files were mapped or
    // unmapped, an item was rewritten, the patch file was loaded or dropped. While it stays the same,
    // an item number gives the same bytes (perhaps at another address, when the cache moved them), so
    // readers may keep what they checked of an item.
    static uint64_t generation();
    static void noteContentChanged();
    static const std::string& filePath(int file);
    static uint64_t fileSize(int file);
    static size_t retiredMappings();
};
