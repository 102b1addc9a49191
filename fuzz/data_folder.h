// Helpers of the data-file fuzz targets: a scratch folder removed at exit, small stand-in data
// files, and reading every byte the cache hands out.
#pragma once

#include "base/report.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzdata {

// A descriptor rather than a stream: a file stream's buffers are allocated and freed unevenly
// between inputs, which makes libFuzzer run its costly leak check after nearly every input, and
// even stdio's buffer is an allocation per file written.
inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// A folder of this process's own under the system's temporary folder, removed when it ends.
inline std::string scratchFolder(const std::string& name)
{
    static std::vector<std::filesystem::path> made;
    std::filesystem::path p = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    if (made.empty()) {
        std::atexit([] {
            std::error_code ec;
            for (const auto& dir : made) std::filesystem::remove_all(dir, ec);
        });
    }
    made.push_back(p);
    return p.string();
}

// Data file `id` of the table with a little valid content: four empty map blocks, one index record
// of a 4-byte item, or a 4-byte data file.
inline void writeDefaultDataFile(const std::string& folder, int id)
{
    static const uint8_t record[12] = {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    static const uint8_t four[4] = {1, 2, 3, 4};
    static const uint8_t blocks[196 * 4] = {};
    std::string path = folder + "/" + kDataFiles[id].name;
    if (id == 0) writeFile(path, blocks, sizeof blocks);
    else if (id % 2 == 1) writeFile(path, record, sizeof record);
    else writeFile(path, four, sizeof four);
}

// An install folder with every data file and the file manager and the data cache up on it; made once.
// With `fullSizeMap` the map and the statics index are full size (sparse and empty), so that every
// block number can be read.
inline const std::string& installFolder(const std::string& name, bool fullSizeMap = false);

// Serves `size` bytes as item `item` of data file `fileId` (with `extra`): writes them as the one
// item patch of the folder's "verdata.mul" and loads it, as the client does at start-up.
inline void serveAsPatch(const std::string& folder, int32_t fileId, int32_t item, int32_t extra, const uint8_t* data,
                         size_t size);

// Several item patches at once.
struct Patch {
    int32_t fileId;
    int32_t item;
    int32_t extra;
    const uint8_t* data;
    size_t size;
};
inline void servePatches(const std::string& folder, const std::vector<Patch>& patches);

// Touches every byte handed out, so that a read outside a mapping is seen by the sanitizers.
inline unsigned readAll(const uint8_t* p, int32_t length)
{
    unsigned sum = 0;
    for (int32_t i = 0; p && i < length; ++i) sum += p[i];
    return sum;
}

inline const std::string& installFolder(const std::string& name, bool fullSizeMap)
{
    static std::string dir = [&] {
        std::string made = scratchFolder(name);
        for (int id = 0; id < kNumDataFiles; ++id) writeDefaultDataFile(made, id);
        if (fullSizeMap) {
            std::error_code ec;
            std::filesystem::resize_file(made + "/" + kDataFiles[0].name, 393216ull * 196, ec);
            std::filesystem::resize_file(made + "/" + kDataFiles[1].name, 393216ull * 12, ec);
        }
        ZQReport::start();
        FileManager::useInstallFolder(made);
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        return made;
    }();
    return dir;
}

inline void servePatches(const std::string& folder, const std::vector<Patch>& patches)
{
    static std::vector<uint8_t> file;  // kept: an input allocates nothing for it once it has grown
    file.clear();
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(patches.size()));
    uint32_t at = 4 + 20 * static_cast<uint32_t>(patches.size());  // the data follows the entries
    for (const Patch& p : patches) {
        put32(static_cast<uint32_t>(p.fileId));
        put32(static_cast<uint32_t>(p.item));
        put32(at);
        put32(static_cast<uint32_t>(p.size));
        put32(static_cast<uint32_t>(p.extra));
        at += static_cast<uint32_t>(p.size);
    }
    for (const Patch& p : patches) file.insert(file.end(), p.data, p.data + p.size);
    UnloadVersionFile();
    writeFile(folder + "/verdata.mul", file.data(), file.size());
    LoadVersionFile();
}

inline void serveAsPatch(const std::string& folder, int32_t fileId, int32_t item, int32_t extra, const uint8_t* data,
                         size_t size)
{
    servePatches(folder, {Patch{fileId, item, extra, data, size}});
}

}  // namespace fuzzdata
