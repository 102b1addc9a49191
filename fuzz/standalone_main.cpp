// Runs a fuzz target over files without libFuzzer: every file named on the command line, or every
// file of every folder named there, is fed to the target once. With ZQ_FUZZ_REPEAT=N in the
// environment each file is read once and fed once more than N times in a row, and a line per file
// gives the processor time of one of the last N runs (the first sets up what a process sets up
// once): the measure of scripts/fuzz-speed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static long g_repeat = 1;

static int runFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool timed = std::getenv("ZQ_FUZZ_REPEAT") != nullptr;
    if (timed) LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    const std::clock_t start = std::clock();
    for (long i = 0; i < g_repeat; ++i) LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    if (timed) {
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::printf("%s: %.1f us a run (%ld runs)\n", path.filename().string().c_str(), seconds * 1e6 / g_repeat,
                    g_repeat);
    }
    return 1;
}

int main(int argc, char** argv)
{
    if (const char* repeat = std::getenv("ZQ_FUZZ_REPEAT")) g_repeat = std::max(1L, std::strtol(repeat, nullptr, 10));
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(p))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());  // the same order on every system
            for (const auto& f : files) count += runFile(f);
        } else {
            count += runFile(p);
        }
    }
    std::printf("ran %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
