// Fuzz target for "regions.mul": the input is read in whichever layout its first word picks, and
// every stored record is read back field by field.
#include "world/model/regions.h"

#include <cstdint>
#include <cstring>

namespace {
volatile unsigned g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegionManager::readRegions(data, size);
    unsigned sum = 0;
    for (int id = 0; id < RegionManager::kMaxRegions; ++id) {
        const RegionRecord* r = RegionManager::get(id);
        if (!r) continue;
        sum += static_cast<unsigned>(std::strlen(r->name) + std::strlen(r->secondName)) + r->a + r->b + r->c + r->d +
               r->e + static_cast<unsigned>(r->numbers[0]);
    }
    RegionManager::clear();
    g_sink = g_sink + sum;
    return 0;
}
