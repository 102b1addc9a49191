#include "datafiles_fixture.h"

#include "base/lifecycle.h"
#include "data/mmf.h"
#include "support/test_env.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using datatest::DataFilesTest;
using datatest::Folder;

// Every item, index record and map block reads back exactly as written.
void expectEverythingReadsBack(const std::map<int, datagen::IndexedFile>& pairs,
                               const std::map<int32_t, datagen::MapBlock>& blocks, int32_t blockCount)
{
    for (const auto& [index, file] : pairs) {
        for (size_t n = 0; n < file.records.size(); ++n) {
            const datagen::IndexRecord& r = file.records[n];
            auto got = DataFilesTest::item(index + 1, static_cast<int32_t>(n));
            ASSERT_TRUE(got.ok) << "file " << index + 1 << " item " << n;
            EXPECT_EQ(got.length, r.length);
            EXPECT_EQ(got.extra, r.extra);
            std::vector<uint8_t> expected(file.data.begin() + r.offset, file.data.begin() + r.offset + r.length);
            EXPECT_EQ(got.bytes, expected) << "file " << index + 1 << " item " << n;

            const uint8_t* rec = CDHDCache::GetIndexRecord(index, static_cast<int32_t>(n));
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(rec, rec + 12), datagen::encodeIndex({r}));
        }
    }
    for (int32_t b = 0; b < blockCount; ++b) {
        const uint8_t* rec = CDHDCache::GetIndexRecord(0, b);
        ASSERT_NE(rec, nullptr) << "block " << b;
        auto it = blocks.find(b);
        std::vector<uint8_t> expected =
            it == blocks.end() ? std::vector<uint8_t>(196, 0) : datagen::encodeMapBlock(it->second);
        EXPECT_EQ(std::vector<uint8_t>(rec, rec + 196), expected) << "block " << b;
    }
}

TEST_F(DataFilesTest, MaximumInstallReadsEveryItemInPlaceAndMakesNoCacheFile)
{
    writeAll(Folder::Install);
    start(HdConfig::MaxHD);
    expectEverythingReadsBack(pairs, mapBlocks, mapBlockCount);
    for (int id = 0; id < kNumDataFiles; ++id) EXPECT_TRUE(CDHDCache::onInstallPath(id)) << id;
    EXPECT_FALSE(CDHDCache::hasCacheFile());
    EXPECT_FALSE(testkit::fileExists(CDHDCache::cacheFilePath()));
    EXPECT_EQ(errorLines(), 0u) << log();
}

TEST_F(DataFilesTest, FilesOnlyInTheCdFolderAreServedThroughTheCacheFile)
{
    // Odd rows in the install folder, even rows on the CD: every pair mixes the two paths.
    writeFiles([](int id) { return id % 2 == 1 ? Folder::Install : Folder::Cd; });
    start(HdConfig::CachedHD, 2);
    for (int id = 0; id < kNumDataFiles; ++id) EXPECT_EQ(CDHDCache::onInstallPath(id), id % 2 == 1) << id;
    expectEverythingReadsBack(pairs, mapBlocks, mapBlockCount);
    // And again, now from the cache's copies.
    expectEverythingReadsBack(pairs, mapBlocks, mapBlockCount);

    std::string cacheFile = CDHDCache::cacheFilePath();
    EXPECT_EQ(cacheFile, testkit::cacheDir() + "/cache0.zq");
    struct stat st;
    ASSERT_EQ(::stat(cacheFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2000000);
    EXPECT_GE(st.st_blocks * 512, 2000000);  // reserved, not sparse

    CDHDCache::Lists l = CDHDCache::lists();
    EXPECT_EQ(l.blockHeaders, 8000);
    EXPECT_EQ(l.dataStart, 24 + 8000 * 24);
    // 8 data files x 10 items and the 64 map blocks went into the cache.
    EXPECT_EQ(l.used.size(), 8u * 10u + 64u);
    EXPECT_EQ(errorLines(), 0u) << log();

    CDHDCache::shutdown();
    EXPECT_FALSE(testkit::fileExists(cacheFile));
}

TEST_F(DataFilesTest, WholeCdInstallReadsBackToo)
{
    writeAll(Folder::Cd);
    start(HdConfig::CachedHD, 1);
    expectEverythingReadsBack(pairs, mapBlocks, mapBlockCount);
}

struct Damage {
    const char* name;
    datagen::IndexRecord record;  // written as record 3 of the art index
    bool logged;                  // a damaged record is an error report; an absent item is not
    int32_t extra;                // the extra the caller is given
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedIndexTest : public DataFilesTest, public testing::WithParamInterface<std::tuple<Damage, bool>> {};

TEST_P(DamagedIndexTest, GivesNoItem)
{
    const Damage& damage = std::get<0>(GetParam());
    const bool throughCache = std::get<1>(GetParam());
    pairs[3].records[3] = damage.record;
    writeFiles([&](int id) { return throughCache && id == 4 ? Folder::Cd : Folder::Install; });
    start(throughCache ? HdConfig::CachedHD : HdConfig::MaxHD);
    CDHDCache::Lists before = CDHDCache::lists();

    auto got = item(4, 3);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.length, 0);
    EXPECT_EQ(got.extra, damage.extra);
    EXPECT_EQ(errorLines(), damage.logged ? 1u : 0u) << log();
    // Nothing reached the cache's allocator, and the neighbours are still served.
    EXPECT_EQ(CDHDCache::lists().used.size(), before.used.size());
    EXPECT_TRUE(item(4, 2).ok);
    EXPECT_TRUE(item(4, 4).ok);
}

INSTANTIATE_TEST_SUITE_P(
    DataCache, DamagedIndexTest,
    testing::Combine(testing::Values(Damage{"NoItemOffset", {-1, 0, 77}, false, 77},
                                     Damage{"EmptyItem", {5, 0, 78}, false, 78},
                                     Damage{"NegativeLength", {5, -40, 79}, true, 79},
                                     Damage{"PastTheDataFile", {5, 1 << 30, 80}, true, 80},
                                     Damage{"OffsetPastTheEnd", {0x7FFFFFF0, 16, 81}, true, 81}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<Damage, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ThroughTheCache" : "InPlace");
    });

// A number past the end of an index is an item the file does not hold (a short index is normal):
// a line in words at the debug level, no error. A negative number is an error.
TEST_F(DataFilesTest, ItemNumbersOutsideTheIndexAreLoggedAndLeaveTheOutValuesAlone)
{
    ZQReport::setDebugging(true);
    writeFiles([](int id) { return id == 9 || id == 10 ? Folder::Cd : Folder::Install; });
    start(HdConfig::CachedHD);
    for (int dataFile : {4, 10}) {  // in place, and through the cache
        for (int32_t n : {10, 4096, -1, 0x7FFFFFFF}) {
            int32_t length = 1234, extra = 5678;
            EXPECT_EQ(CDHDCache::GetCacheItem(dataFile - 1, dataFile, n, &length, &extra), nullptr);
            EXPECT_EQ(length, 1234);
            EXPECT_EQ(extra, 5678);
        }
    }
    EXPECT_EQ(CDHDCache::GetIndexRecord(0, mapBlockCount), nullptr);
    EXPECT_EQ(CDHDCache::GetIndexRecord(0, -5), nullptr);
    EXPECT_EQ(CDHDCache::GetIndexRecord(2, 0), nullptr);  // a data file has no fixed-size records
    size_t pastTheEnd = 0;
    for (const std::string& line : testkit::splitLines(log()))
        if (line.find(" records, so item ") != std::string::npos) {
            ++pastTheEnd;
            EXPECT_EQ(line.rfind("ZQReport::debug: ", 0), 0u) << line;
        }
    EXPECT_EQ(pastTheEnd, 7u) << "10, 4096 and the largest number of each file, and the map's count\n" << log();
    EXPECT_EQ(errorLines(), 3u) << "-1 of each file and -5\n" << log();
}

TEST_F(DataFilesTest, TruncatedDataFileGivesNoItemForWhatItLost)
{
    pairs[5].data.resize(pairs[5].records[6].offset + 3);  // items 7-9 lost, item 6 cut short
    writeAll(Folder::Install);
    start();
    EXPECT_TRUE(item(6, 5).ok);
    for (int32_t n : {6, 7, 9}) EXPECT_FALSE(item(6, n).ok) << n;
    EXPECT_EQ(errorLines(), 3u) << log();
}

TEST_F(DataFilesTest, WrongFilePairIsRefused)
{
    writeAll(Folder::Install);
    start();
    int32_t length = 0, extra = 0;
    EXPECT_EQ(CDHDCache::GetCacheItem(3, 6, 0, &length, &extra), nullptr);
    EXPECT_EQ(CDHDCache::GetCacheItem(4, 5, 0, &length, &extra), nullptr);
    EXPECT_EQ(CDHDCache::GetCacheItem(17, 18, 0, &length, &extra), nullptr);
}

TEST_F(DataFilesTest, NothingIsServedOnceTheShutdownBegan)
{
    writeAll(Folder::Install);
    start();
    shutdownSequenceStarted = true;
    int32_t length = 55, extra = 0;
    EXPECT_EQ(CDHDCache::GetCacheItem(3, 4, 0, &length, &extra), nullptr);
    EXPECT_EQ(length, 0);
    shutdownSequenceStarted = false;
    EXPECT_TRUE(item(4, 0).ok);
}

TEST_F(DataFilesTest, SecondInitDoesNothing)
{
    writeAll(Folder::Cd);
    start(HdConfig::CachedHD);
    ASSERT_TRUE(item(4, 1).ok);
    size_t used = CDHDCache::lists().used.size();
    CDHDCache::Init();
    EXPECT_EQ(CDHDCache::lists().used.size(), used);  // the cache was not made again
    EXPECT_TRUE(item(4, 1).ok);
}

TEST_F(DataFilesTest, CacheSizeOutsideItsRangeIsClamped)
{
    writeAll(Folder::Cd);
    for (int32_t n : {0, -7}) {
        start(HdConfig::CachedHD, n);
        EXPECT_EQ(CDHDCache::lists().blockHeaders, 4000) << n;
        EXPECT_NE(log().find("CDHDCache::Init(): CacheSize " + std::to_string(n) + " is outside 1-1024 megabytes"),
                  std::string::npos);
        EXPECT_TRUE(item(4, 2).ok);
        CDHDCache::shutdown();
        FileManager::shutdown();
    }
}

// The LRU tests use one data file of big items on the CD and a 1 MB cache (903,976 bytes of data).
class CacheHeapTest : public DataFilesTest {
protected:
    static constexpr int kData = 8;  // sound.mul
    void SetUp() override
    {
        DataFilesTest::SetUp();
        std::vector<datagen::Item> items;
        for (int32_t n = 0; n < 8; ++n) items.push_back({n, datatest::itemBytes(kData, n, 200000), n});
        items.push_back({8, datatest::itemBytes(kData, 8, 300000), 8});
        items.push_back({9, datatest::itemBytes(kData, 9, 500000), 9});
        items.push_back({10, datatest::itemBytes(kData, 10, 1000000), 10});
        pairs[kData - 1] = datagen::layOutItems(items);
        writeFiles([](int id) { return id == kData ? Folder::Cd : Folder::Install; });
        start(HdConfig::CachedHD, 1);
        lists = CDHDCache::lists();
        ASSERT_EQ(lists.dataSize, 903976);
    }
    void fetch(int32_t n)
    {
        auto got = item(kData, n);
        ASSERT_TRUE(got.ok) << n;
        ASSERT_EQ(got.bytes, datatest::itemBytes(kData, n, got.bytes.size())) << n;
    }
    std::vector<int32_t> usedItems()
    {
        std::vector<int32_t> out;
        for (const auto& e : CDHDCache::lists().used) out.push_back(e.firstItem);
        return out;
    }
    CDHDCache::Lists lists;
};

TEST_F(CacheHeapTest, LeastRecentlyUsedBlockIsEvictedFirst)
{
    for (int32_t n : {0, 1, 2, 3}) fetch(n);
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{3, 2, 1, 0}));
    fetch(0);  // a hit moves it to the front
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{0, 3, 2, 1}));
    fetch(4);  // no room: item 1, the least recently used, goes
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{4, 0, 3, 2}));
    fetch(1);
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{1, 4, 0, 3}));
}

TEST_F(CacheHeapTest, FreedExtentsCoalesceWithBothNeighbours)
{
    for (int32_t n : {0, 1, 2, 3}) fetch(n);  // cut from the end: 3 lowest, 0 highest
    auto now = CDHDCache::lists();
    ASSERT_EQ(now.free.size(), 1u);
    EXPECT_EQ(now.free[0].size, 903976 - 4 * 200000);

    CDHDCache::ForgetItem(kData, 1);  // between 2 and 0: a free extent of its own
    now = CDHDCache::lists();
    ASSERT_EQ(now.free.size(), 2u);
    int32_t spare = now.spareHeaders;
    CDHDCache::ForgetItem(kData, 3);  // touches the first free extent: merged into it
    now = CDHDCache::lists();
    ASSERT_EQ(now.free.size(), 2u);
    EXPECT_EQ(now.spareHeaders, spare + 1);
    CDHDCache::ForgetItem(kData, 2);  // touches free space on both sides: one extent, two headers back
    now = CDHDCache::lists();
    ASSERT_EQ(now.free.size(), 1u);
    EXPECT_EQ(now.free[0].offset, lists.dataStart);
    EXPECT_EQ(now.free[0].size, 903976 - 200000);
    EXPECT_EQ(now.spareHeaders, spare + 3);
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{0}));
}

TEST_F(CacheHeapTest, ExactFitTakesAFreeExtentWholeWithoutASpareHeader)
{
    for (int32_t n : {0, 1, 2, 3}) fetch(n);
    int32_t hole = 0;
    for (const auto& e : CDHDCache::lists().used)
        if (e.firstItem == 1) hole = e.offset;
    CDHDCache::ForgetItem(kData, 1);
    int32_t spare = CDHDCache::lists().spareHeaders;
    fetch(5);  // the first extent (103,976 bytes) is too small; the 200,000-byte hole fits exactly
    auto now = CDHDCache::lists();
    EXPECT_EQ(now.used.front().firstItem, 5);
    EXPECT_EQ(now.used.front().offset, hole);
    EXPECT_EQ(now.spareHeaders, spare);
    ASSERT_EQ(now.free.size(), 1u);
}

TEST_F(CacheHeapTest, BigRequestEvictsUntilTheMergedSpaceIsLargeEnough)
{
    for (int32_t n : {0, 1, 2, 3}) fetch(n);
    fetch(9);  // 500,000 bytes: 0 and 1 merge to 400,000, not enough; 2 makes 600,000
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{9, 3}));
    auto now = CDHDCache::lists();
    ASSERT_EQ(now.free.size(), 2u);
    EXPECT_EQ(now.free[1].size, 600000 - 500000);
    fetch(3);
    fetch(0);  // evicted before: a miss, and 9, now the least recently used, makes room
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{0, 3}));
}

TEST_F(CacheHeapTest, ItemLargerThanTheWholeCacheIsRefused)
{
    fetch(0);
    auto got = item(kData, 10);  // 1,000,000 bytes in a 903,976-byte data area
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.length, 0);
    EXPECT_NE(log().find("do not fit the cache's 903976 bytes"), std::string::npos);
    EXPECT_EQ(usedItems(), (std::vector<int32_t>{0}));  // nothing was evicted for it
    fetch(9);
}

TEST_F(CacheHeapTest, ForgettingAnItemThatIsNotCachedDoesNothing)
{
    fetch(0);
    auto before = CDHDCache::lists();
    CDHDCache::ForgetItem(kData, 1);
    CDHDCache::ForgetItem(kData, 4095);
    CDHDCache::ForgetItem(kData - 1, 0);  // the index is read in place
    auto after = CDHDCache::lists();
    EXPECT_EQ(after.used.size(), before.used.size());
    EXPECT_EQ(after.free.size(), before.free.size());
    EXPECT_EQ(after.spareHeaders, before.spareHeaders);
}

TEST_F(DataFilesTest, IndexRecordsComeIntoTheCacheAsOneBlock)
{
    std::vector<datagen::Item> items;
    for (int32_t n = 0; n < 5000; ++n) items.push_back({n, {static_cast<uint8_t>(n)}, n});
    pairs[3] = datagen::layOutItems(items);
    writeFiles([](int id) { return id == 3 ? Folder::Cd : Folder::Install; });
    start(HdConfig::CachedHD);

    for (int32_t n : {7, 8, 4095, 0}) ASSERT_NE(CDHDCache::GetIndexRecord(3, n), nullptr);
    auto l = CDHDCache::lists();
    ASSERT_EQ(l.used.size(), 1u);  // one miss brought records 0-4095 together
    EXPECT_EQ(l.used[0].fileId, 3);
    EXPECT_EQ(l.used[0].firstItem, 0);
    EXPECT_EQ(l.used[0].size, 4096 * 12);

    // The file's last block is short: its records are there, those past the end are not.
    const uint8_t* last = CDHDCache::GetIndexRecord(3, 4999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(last, last + 12), datagen::encodeIndex({pairs[3].records[4999]}));
    EXPECT_EQ(CDHDCache::GetIndexRecord(3, 5000), nullptr);
    EXPECT_EQ(CDHDCache::lists().used.size(), 2u);
    auto got = item(4, 4998);
    EXPECT_EQ(got.bytes, std::vector<uint8_t>{static_cast<uint8_t>(4998 & 0xFF)});
    EXPECT_EQ(got.extra, 4998);
}

TEST_F(DataFilesTest, VersionedItemsAreWrittenIntoTheInstallFolder)
{
    writeAll(Folder::Install);
    start();
    std::vector<uint8_t> longer(500, 0x11), shorter(3, 0x22);
    uint64_t sizeBefore = CDHDCache::fileSize(12);

    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 4, 901, longer.data(), 500}));  // grows: appended
    auto got = item(12, 4);
    EXPECT_EQ(got.bytes, longer);
    EXPECT_EQ(got.extra, 901);
    EXPECT_EQ(CDHDCache::fileSize(12), sizeBefore + 500);

    // A shorter item is appended too: the bytes of the old one are never overwritten.
    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 5, 902, shorter.data(), 3}));
    EXPECT_EQ(item(12, 5).bytes, shorter);
    EXPECT_EQ(CDHDCache::fileSize(12), sizeBefore + 503);
    EXPECT_EQ(item(12, 6).bytes, datatest::itemBytes(12, 6, pairs[11].records[6].length));

    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 6, 903, nullptr, 0}));  // removed
    got = item(12, 6);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.extra, 903);
    EXPECT_EQ(CDHDCache::fileSize(12), sizeBefore + 503);

    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 12, 904, shorter.data(), 3}));  // a new item
    EXPECT_EQ(item(12, 12).bytes, shorter);
    got = item(12, 11);  // the gap reads as records without an item
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.length, 0);
    EXPECT_EQ(got.extra, 0);

    // The files themselves hold the change, as the next run reads them.
    std::vector<uint8_t> index = testkit::readBinaryFile(install.file("gumpidx.mul"));
    ASSERT_EQ(index.size(), 13u * 12u);
    CacheIndexRecord r = decodeIndexRecord(index.data() + 4 * 12);
    EXPECT_EQ(r.offset, static_cast<int32_t>(sizeBefore));
    EXPECT_EQ(r.length, 500);
    r = decodeIndexRecord(index.data() + 11 * 12);
    EXPECT_EQ(r.offset, -1);
    CDHDCache::shutdown();
    start();
    EXPECT_EQ(item(12, 5).bytes, shorter);
    EXPECT_EQ(item(12, 12).bytes, shorter);

    EXPECT_FALSE(CDHDCache::AddVersionedItem({11, 12, -1, 0, shorter.data(), 3}));
    EXPECT_FALSE(CDHDCache::AddVersionedItem({3, 6, 1, 0, shorter.data(), 3}));
}

TEST_F(DataFilesTest, VersionedItemLeavesWhatWasHandedOutAndWhatOthersMapUntouched)
{
    writeAll(Folder::Install);
    start();
    // Pointers a caller got earlier in this frame, and another client's view of the same files.
    int32_t length = 0, extra = 0;
    const uint8_t* oldItem = CDHDCache::GetCacheItem(11, 12, 5, &length, &extra);
    ASSERT_NE(oldItem, nullptr);
    const std::vector<uint8_t> oldBytes(oldItem, oldItem + length);
    const uint8_t* oldRecord = CDHDCache::GetIndexRecord(11, 5);
    ASSERT_NE(oldRecord, nullptr);
    const std::vector<uint8_t> oldRecordBytes(oldRecord, oldRecord + 12);
    CMMF otherIndex(install.file("gumpidx.mul").c_str());
    const uint8_t* otherBase = otherIndex.Open();
    ASSERT_NE(otherBase, nullptr);
    const CacheIndexRecord oldOnDisk = decodeIndexRecord(otherBase + 5 * 12);

    std::vector<uint8_t> shorter(3, 0x5A), longer(700, 0xA5);
    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 5, 77, shorter.data(), 3}));
    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 6, 78, longer.data(), 700}));

    // What was handed out still reads as it did; the cache serves the new items.
    EXPECT_EQ(std::vector<uint8_t>(oldItem, oldItem + length), oldBytes);
    EXPECT_EQ(std::vector<uint8_t>(oldRecord, oldRecord + 12), oldRecordBytes);
    EXPECT_EQ(item(12, 5).bytes, shorter);
    EXPECT_EQ(item(12, 5).extra, 77);
    EXPECT_EQ(item(12, 6).bytes, longer);
    EXPECT_GT(CDHDCache::retiredMappings(), 0u);

    // On disk the old item's bytes are where they were (the new ones went after the end), and a
    // mapping another client made of the old index still names the old item: the new index
    // replaced it whole.
    std::vector<uint8_t> data = testkit::readBinaryFile(install.file("gumpart.mul"));
    ASSERT_GE(data.size(), static_cast<size_t>(oldOnDisk.offset + oldOnDisk.length));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + oldOnDisk.offset, data.begin() + oldOnDisk.offset + oldOnDisk.length),
              oldBytes);
    EXPECT_EQ(std::vector<uint8_t>(otherBase + 5 * 12, otherBase + 6 * 12), oldRecordBytes);
    EXPECT_EQ(otherIndex.Size(), pairs[11].records.size() * 12);

    // The next frame step lets the old mappings go.
    CDHDCache::ReleaseRetiredMappings();
    EXPECT_EQ(CDHDCache::retiredMappings(), 0u);
    // Updates with nothing handed out since keep no mapping.
    ASSERT_TRUE(CDHDCache::AddVersionedItem({11, 12, 7, 79, shorter.data(), 3}));
    EXPECT_EQ(CDHDCache::retiredMappings(), 0u);
    EXPECT_EQ(item(12, 7).bytes, shorter);
    EXPECT_EQ(errorLines(), 0u) << log();
}

TEST_F(DataFilesTest, VersionedItemOfAReadOnlyInstallLeavesItAsItWas)
{
    writeAll(Folder::Install);
    start();
    std::vector<uint8_t> before = testkit::readBinaryFile(install.file("gumpidx.mul"));
    std::vector<uint8_t> dataBefore = testkit::readBinaryFile(install.file("gumpart.mul"));
    ASSERT_EQ(::chmod(install.file("gumpart.mul").c_str(), 0444), 0);
    std::vector<uint8_t> bytes(10, 1);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(CDHDCache::AddVersionedItem({11, 12, 2, 0, bytes.data(), 10}));
        EXPECT_EQ(testkit::readBinaryFile(install.file("gumpidx.mul")), before);
        EXPECT_EQ(testkit::readBinaryFile(install.file("gumpart.mul")), dataBefore);
        EXPECT_EQ(item(12, 2).bytes, datatest::itemBytes(12, 2, pairs[11].records[2].length));
        EXPECT_NE(log().find("failed to write file"), std::string::npos) << log();
    }
    ::chmod(install.file("gumpart.mul").c_str(), 0644);
}

TEST_F(DataFilesTest, VersionedItemOfACdFileOnlyDropsTheCachedCopy)
{
    writeFiles([](int id) { return id == 12 ? Folder::Cd : Folder::Install; });
    start(HdConfig::CachedHD);
    ASSERT_TRUE(item(12, 2).ok);
    ASSERT_EQ(CDHDCache::lists().used.size(), 1u);
    std::vector<uint8_t> bytes(10, 1);
    EXPECT_FALSE(CDHDCache::AddVersionedItem({11, 12, 2, 0, bytes.data(), 10}));
    EXPECT_TRUE(CDHDCache::lists().used.empty());
    EXPECT_EQ(item(12, 2).bytes, datatest::itemBytes(12, 2, pairs[11].records[2].length));
}

TEST_F(DataFilesTest, FileNamesMatchIgnoringCase)
{
    writeAll(Folder::Install);
    std::filesystem::rename(install.file("art.mul"), install.file("ART.MUL"));
    start();
    EXPECT_EQ(CDHDCache::filePath(4), install.file("ART.MUL"));
    EXPECT_TRUE(item(4, 3).ok);
}

// A data file replaced or moved while the client runs is mapped again where Init would find it:
// the cache's copies of the old bytes go, pointers handed out before keep the old bytes until the
// next frame step, and a file in neither folder holds no items.
TEST_F(DataFilesTest, AReloadedFileServesItsNewBytesFromWhereInitWouldFindIt)
{
    writeFiles([](int id) { return id == 4 ? Folder::Cd : Folder::Install; });
    start(HdConfig::CachedHD);
    const std::vector<uint8_t> oldArt = item(4, 2).bytes;
    ASSERT_FALSE(oldArt.empty());
    ASSERT_EQ(CDHDCache::lists().used.size(), 1u);
    int32_t length = 0, extra = 0;
    const uint8_t* oldGump = CDHDCache::GetCacheItem(11, 12, 5, &length, &extra);
    ASSERT_NE(oldGump, nullptr);
    const std::vector<uint8_t> oldGumpBytes(oldGump, oldGump + length);

    // New bytes at the same places: replaced files, one on each path.
    auto replace = [](const std::string& path, std::vector<uint8_t> bytes) {
        for (uint8_t& b : bytes) b ^= 0xFF;
        std::filesystem::remove(path);
        ASSERT_TRUE(datagen::writeFile(path, bytes));
    };
    replace(cd.file("art.mul"), pairs[3].data);
    replace(install.file("gumpart.mul"), pairs[11].data);
    const uint64_t generation = CDHDCache::generation();
    EXPECT_TRUE(CDHDCache::ReloadFile(4));
    EXPECT_TRUE(CDHDCache::ReloadFile(12));
    EXPECT_GT(CDHDCache::generation(), generation);
    EXPECT_TRUE(CDHDCache::lists().used.empty());
    auto flipped = [](std::vector<uint8_t> bytes) {
        for (uint8_t& b : bytes) b ^= 0xFF;
        return bytes;
    };
    EXPECT_EQ(item(4, 2).bytes, flipped(oldArt));
    EXPECT_EQ(item(12, 5).bytes, flipped(oldGumpBytes));
    EXPECT_EQ(std::vector<uint8_t>(oldGump, oldGump + length), oldGumpBytes);
    EXPECT_EQ(CDHDCache::retiredMappings(), 1u);
    CDHDCache::ReleaseRetiredMappings();
    EXPECT_EQ(CDHDCache::retiredMappings(), 0u);

    // Moved into the install folder: read in place from there.
    std::filesystem::rename(cd.file("art.mul"), install.file("art.mul"));
    EXPECT_TRUE(CDHDCache::ReloadFile(4));
    EXPECT_TRUE(CDHDCache::onInstallPath(4));
    EXPECT_EQ(CDHDCache::filePath(4), install.file("art.mul"));
    EXPECT_EQ(item(4, 2).bytes, flipped(oldArt));
    EXPECT_TRUE(CDHDCache::lists().used.empty());
    EXPECT_EQ(errorLines(), 0u) << log();

    // Gone from both folders: no items, one error line.
    std::filesystem::remove(install.file("art.mul"));
    EXPECT_FALSE(CDHDCache::ReloadFile(4));
    EXPECT_FALSE(item(4, 2).ok);
    EXPECT_EQ(CDHDCache::fileSize(4), 0u);
    EXPECT_EQ(errorLines(), 1u) << log();
    EXPECT_FALSE(CDHDCache::ReloadFile(kNumDataFiles));
    CDHDCache::shutdown();
    EXPECT_FALSE(CDHDCache::ReloadFile(12));
    EXPECT_EQ(errorLines(), 3u) << log();
}

TEST_F(DataFilesTest, TheMaximumInstallReloadsOnlyFromTheInstallFolder)
{
    writeAll(Folder::Install);
    start(HdConfig::MaxHD);
    std::filesystem::rename(install.file("art.mul"), cd.file("art.mul"));
    EXPECT_FALSE(CDHDCache::ReloadFile(4));
    EXPECT_FALSE(item(4, 2).ok);
    std::filesystem::rename(cd.file("art.mul"), install.file("art.mul"));
    EXPECT_TRUE(CDHDCache::ReloadFile(4));
    EXPECT_EQ(item(4, 2).bytes, datatest::itemBytes(4, 2, pairs[3].records[2].length));
}

using DataFilesDeathTest = DataFilesTest;

TEST_F(DataFilesDeathTest, MaximumInstallWithoutAFileEnds)
{
    writeFiles([](int id) { return id == 7 ? Folder::Cd : Folder::Install; });
    EXPECT_EXIT(start(HdConfig::MaxHD), testing::ExitedWithCode(lifecycle::kFatalExitCode),
                "Failed to open 'soundidx.mul' from HD using a maximum install");
}

TEST_F(DataFilesDeathTest, FileInNeitherFolderEndsWithTheSupportAddress)
{
    writeFiles([](int id) { return id == 14 ? Folder::Nowhere : Folder::Cd; });
    EXPECT_EXIT(start(HdConfig::CachedHD), testing::ExitedWithCode(lifecycle::kFatalExitCode),
                "cannot open file 'multi.mul' from either HD or CD.*support@orvane.example.invalid");
}

}  // namespace
