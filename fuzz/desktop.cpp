// Fuzz target for desktop files (gump/desktop/desktop_file.h): the input is a whole file, read record by
// record; what was read is written again and must read back to the same records.
#include "gump/desktop/desktop_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DesktopFile f;
    if (!ReadDesktopFile(data, size, f, "fuzz")) return 0;
    std::vector<uint8_t> again = WriteDesktopFile(f);
    DesktopFile g;
    if (!ReadDesktopFile(again.data(), again.size(), g, "fuzz") || g.records.size() != f.records.size() ||
        g.truncated || g.skippedBytes)
        std::abort();
    for (size_t i = 0; i < f.records.size(); ++i)
        if (!(f.records[i] == g.records[i])) std::abort();
    return 0;
}
