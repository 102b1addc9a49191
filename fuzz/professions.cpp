// Fuzz target for "prof.txt" (frontend/professions.h): any bytes are read as the file; every
// parent link names a record of the list, every skill number is -1 or in the table, and the names
// keep to their length.
#include "frontend/professions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<ProfessionRecord> records = ParseProfessions(text);
    for (const ProfessionRecord& r : records) {
        if (r.parent < -1 || r.parent >= static_cast<int>(records.size())) std::abort();
        if (r.name.size() > static_cast<size_t>(kProfessionTextChars) ||
            r.trueName.size() > static_cast<size_t>(kProfessionTextChars))
            std::abort();
        for (const ProfessionSkill& s : r.skills)
            if (s.skill < -1 || s.skill >= kProfessionSkillCount) std::abort();
    }
    return 0;
}
