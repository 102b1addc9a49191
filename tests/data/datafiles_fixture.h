// A generated install for the data-cache tests: every file of the data-file table written by the
// data generator, each into the install folder or the second ("CD") folder, and the client's file
// manager, data cache and patch file brought up on them.
#pragma once

#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "datagen/datafiles.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace datatest {

enum class Folder { Install, Cd, Nowhere };

// Deterministic bytes for item n of a file.
inline std::vector<uint8_t> itemBytes(int fileId, int32_t n, size_t size)
{
    std::vector<uint8_t> out(size);
    uint32_t x = 2654435761u * static_cast<uint32_t>(fileId * 100003 + n + 1);
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

class DataFilesTest : public testing::Test {
public:
    testkit::TempDir install{"zqinstall"};
    testkit::TempDir cd{"zqcd"};
    // The index + data pairs, by index file id, as written.
    std::map<int, datagen::IndexedFile> pairs;
    std::map<int32_t, datagen::MapBlock> mapBlocks;
    int32_t mapBlockCount = 64;

    // Items of every pair: items 0-9 of sizes that vary with the item, extra = item * 3 + file.
    void SetUp() override
    {
        for (int index = 1; index < datagen::kDataFileCount; index += 2) {
            std::vector<datagen::Item> items;
            for (int32_t n = 0; n < 10; ++n)
                items.push_back({n, itemBytes(index + 1, n, static_cast<size_t>(1 + n * 37 + index)), n * 3 + index});
            pairs[index] = datagen::layOutItems(items);
        }
        for (int32_t b = 0; b < mapBlockCount; b += 3) {
            datagen::MapBlock block;
            block.header = static_cast<uint32_t>(b);
            for (int c = 0; c < 64; ++c)
                block.cells[c] = {static_cast<uint16_t>(b * 64 + c), static_cast<int8_t>(c - 32)};
            mapBlocks[b] = block;
        }
    }

    void TearDown() override
    {
        CDHDCache::shutdown();
        FileManager::shutdown();
    }

    std::string folderPath(Folder f) const { return f == Folder::Install ? install.path() : cd.path(); }

    // Writes every file into the folder `where` picks for it.
    void writeFiles(const std::function<Folder(int fileId)>& where)
    {
        for (int id = 0; id < datagen::kDataFileCount; ++id) {
            Folder f = where(id);
            if (f == Folder::Nowhere) continue;
            std::string path = folderPath(f) + "/" + datagen::kDataFileNames[id];
            bool ok = id == 0                 ? datagen::writeMapFile(path, mapBlocks, mapBlockCount)
                      : id % 2 == 1           ? datagen::writeFile(path, datagen::encodeIndex(pairs[id].records))
                                              : datagen::writeFile(path, pairs[id - 1].data);
            ASSERT_TRUE(ok) << path;
        }
    }
    void writeAll(Folder f)
    {
        writeFiles([f](int) { return f; });
    }

    // Brings the client's data files up: the file manager, the data cache and the patch file.
    void start(HdConfig kind = HdConfig::MaxHD, int32_t cacheMb = 1, bool useVerData = true)
    {
        ZQReport::start();
        FileManager::useInstallFolder(install.path());
        FileManager::useCdFolder(cd.path());
        dataSettings().hdConfig = kind;
        dataSettings().CacheSize = cacheMb;
        dataSettings().UseVerData = useVerData;
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
    }

    // The item as the cache serves it; empty with ok false for null.
    struct Got {
        bool ok = false;
        std::vector<uint8_t> bytes;
        int32_t length = -99;
        int32_t extra = -99;
    };
    static Got item(int dataFile, int32_t n)
    {
        Got g;
        const uint8_t* p = CDHDCache::GetCacheItem(dataFile - 1, dataFile, n, &g.length, &g.extra);
        g.ok = p != nullptr;
        if (p && g.length > 0) g.bytes.assign(p, p + g.length);
        return g;
    }

    // The report log so far.
    static std::string log() { return testkit::readTextFile(ZQReport::log().currentPath()); }
    static size_t errorLines()
    {
        size_t n = 0;
        for (const std::string& line : testkit::splitLines(log()))
            if (line.rfind("ZQReport::error: ", 0) == 0) ++n;
        return n;
    }
};

}  // namespace datatest
