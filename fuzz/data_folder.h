// Helpers of the data-file fuzz targets: a scratch folder removed at exit, small stand-in data
// files, and reading every byte the cache hands out.
#pragma once

#include "data/cdhdcache.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzdata {

// stdio rather than a stream: a file stream's buffers are allocated and freed unevenly between
// inputs, which makes libFuzzer run its costly leak check after nearly every input.
inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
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

// Touches every byte handed out, so that a read outside a mapping is seen by the sanitizers.
inline unsigned readAll(const uint8_t* p, int32_t length)
{
    unsigned sum = 0;
    for (int32_t i = 0; p && i < length; ++i) sum += p[i];
    return sum;
}

}  // namespace fuzzdata
