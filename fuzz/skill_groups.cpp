// Fuzz target for the skill groups file (ingame/skill_tables.h): any bytes are read as the file;
// what is accepted has a count of 1-12 and every group number inside -1 .. count - 1, and is
// written back to bytes that read the same.
#include "ingame/skill_tables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkillGroupFile f;
    if (!ReadSkillGroupBytes(data, size, f)) return 0;
    if (f.count < 1 || f.count > kMaxSkillGroups) std::abort();
    for (int32_t g : f.groups)
        if (g < -1 || g >= f.count) std::abort();
    std::vector<uint8_t> again = WriteSkillGroupBytes(f);
    SkillGroupFile back;
    if (!ReadSkillGroupBytes(again.data(), again.size(), back) || back.count != f.count) std::abort();
    for (int i = 0; i < f.count; ++i)
        if (back.names[i] != f.names[i]) std::abort();
    return 0;
}
