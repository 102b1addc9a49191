// The data cache's state, shared by its two source files: the mapped data files, the scratch cache
// file with its lists of block headers, and the in-memory lookup of cached blocks.
#pragma once

#include "data/cdhdcache.h"
#include "data/mmf.h"

#include <memory>
#include <string>
#include <vector>

namespace cdhd {

struct MappedDataFile {
    std::unique_ptr<CMMF> map;
    const uint8_t* base = nullptr;
    uint64_t size = 0;
    bool onInstallPath = false;  // found in the install folder: read in place
    bool handedOut = false;      // a pointer into the mapping was handed out since the last release
    std::string path;
};

// One cached block's entry in the lookup: chained per (file, firstItem & 0xFFF), newest first.
struct LookupNode {
    int32_t fileId = -1;
    int32_t firstItem = -1;
    int32_t block = -1;
    int32_t next = -1;
    int32_t prev = -1;
};

struct CacheState {
    MappedDataFile files[kNumDataFiles];
    std::unique_ptr<CMMF_Wr> cacheFile;
    uint8_t* cacheBase = nullptr;
    int64_t cacheSize = 0;
    int32_t numBlocks = 0;
    int64_t dataStart = 0;
    int64_t dataSize = 0;
    std::string cachePath;
    std::vector<LookupNode> nodes;  // the pool, made at Init
    // Mappings replaced by AddVersionedItem while pointers into them may still be held; they are
    // unmapped at the next CDHDCache::ReleaseRetiredMappings.
    std::vector<std::unique_ptr<CMMF>> retired;
    int32_t freeNode = -1;          // head of the free node chain
    int32_t buckets[kNumDataFiles][CDHDCache::kBucketsPerFile];
    bool started = false;
    bool initDone = false;
    bool maxInstall = false;  // Init found every file in the install folder alone
};

extern CacheState g;

bool validFile(int file);
int32_t firstItemOf(int file, int32_t n);

// The lookup.
void resetLookup();  // every bucket empty, every node on the free chain
int32_t findNode(int file, int32_t firstItem);
int32_t findBlock(int file, int32_t firstItem);  // the block of that node, or -1
void addNode(int file, int32_t firstItem, int32_t block);
void removeNode(int32_t node);

// The cache file's lists.
void layOutLists();  // one free extent of the whole data area; every other header spare
void dropBlocksOf(int file);  // every cached block of the file freed, its lookup nodes removed
void unlinkUsed(int32_t block);
// The block's bytes when its extent holds `size` bytes inside the data area; null otherwise.
uint8_t* blockBytes(int32_t block, int64_t size);

}  // namespace cdhd
