// Item fetches through the data cache: in place from the install folder (a bounds check and a
// pointer), and through the scratch cache file from the second folder, with every fetch a hit, and
// with a cache too small for the items so that most fetches miss and evict.
//
//   cmake --build build --target bench_datacache && build/bench/bench_datacache
#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "datagen/datafiles.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 4000;
constexpr int kIndex = 3;  // artidx.mul, with art.mul as its data file

fs::path g_root;

// 4,000 items of 16 to 4,096 bytes (2 KB on average) in art.mul; every other file small.
void writeInstall(const std::string& install, const std::string& cd)
{
    fs::create_directories(install);
    fs::create_directories(cd);
    std::mt19937 random(7);
    std::vector<datagen::Item> items;
    for (int n = 0; n < kItems; ++n)
        items.push_back({n, std::vector<uint8_t>(16 + random() % 4081, static_cast<uint8_t>(n)), n});
    datagen::IndexedFile art = datagen::layOutItems(items);
    datagen::IndexedFile small = datagen::layOutItems({{0, {1, 2, 3, 4}, 0}});
    for (int id = 0; id < datagen::kDataFileCount; ++id) {
        std::string path = install + "/" + datagen::kDataFileNames[id];
        if (id == 0) datagen::writeMapFile(path, {}, 64);
        else if (id == kIndex) datagen::writeFile(path, datagen::encodeIndex(art.records));
        else if (id == kIndex + 1) datagen::writeFile(cd + "/" + datagen::kDataFileNames[id], art.data);
        else if (id % 2 == 1) datagen::writeFile(path, datagen::encodeIndex(small.records));
        else datagen::writeFile(path, small.data);
    }
    fs::copy_file(cd + "/art.mul", install + "/art.mul", fs::copy_options::overwrite_existing);
}

// Brings the data cache up with art.mul in place, or only on the second folder.
void startCache(bool inPlace, int32_t cacheMb)
{
    std::string install = (g_root / (inPlace ? "install" : "install-no-art")).string();
    FileManager::useInstallFolder(install);
    FileManager::useCdFolder((g_root / "cd").string());
    dataSettings().hdConfig = inPlace ? HdConfig::MaxHD : HdConfig::CachedHD;
    dataSettings().CacheSize = cacheMb;
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
}

void stopCache()
{
    CDHDCache::shutdown();
    FileManager::shutdown();
}

std::vector<int32_t> randomItems()
{
    std::mt19937 random(11);
    std::vector<int32_t> order(65536);
    for (int32_t& n : order) n = static_cast<int32_t>(random() % kItems);
    return order;
}

void fetchLoop(benchmark::State& state)
{
    std::vector<int32_t> order = randomItems();
    size_t i = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        int32_t length = 0, extra = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(kIndex, kIndex + 1, order[i++ & 0xFFFF], &length, &extra);
        benchmark::DoNotOptimize(p);
        bytes += length;
    }
    state.SetBytesProcessed(bytes);
}

void BM_FetchInPlace(benchmark::State& state)
{
    startCache(true, 0);
    fetchLoop(state);
    stopCache();
}
BENCHMARK(BM_FetchInPlace);

void BM_FetchFromCacheHit(benchmark::State& state)
{
    startCache(false, 16);  // room for every item: after one pass every fetch is a hit
    for (int32_t n = 0; n < kItems; ++n) {
        int32_t length = 0, extra = 0;
        CDHDCache::GetCacheItem(kIndex, kIndex + 1, n, &length, &extra);
    }
    fetchLoop(state);
    stopCache();
}
BENCHMARK(BM_FetchFromCacheHit);

void BM_FetchFromCacheMissWithEviction(benchmark::State& state)
{
    startCache(false, 1);  // 0.9 MB of room for 8 MB of items: most fetches miss and evict
    fetchLoop(state);
    stopCache();
}
BENCHMARK(BM_FetchFromCacheMissWithEviction);

}  // namespace

int main(int argc, char** argv)
{
    // Logs and the cache file go to a folder of the run's own, removed at the end.
    g_root = fs::temp_directory_path() / ("zq-bench-datacache-" + std::to_string(std::random_device{}()));
    for (const char* var : {"XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        fs::create_directories(g_root / var);
        setenv(var, (g_root / var).c_str(), 1);
    }
    writeInstall((g_root / "install").string(), (g_root / "cd").string());
    fs::create_directories(g_root / "install-no-art");
    for (const auto& e : fs::directory_iterator(g_root / "install"))
        if (e.path().filename() != "art.mul") fs::copy_file(e.path(), g_root / "install-no-art" / e.path().filename());
    ZQReport::start();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ZQReport::stop();
    fs::remove_all(g_root);
    return 0;
}
