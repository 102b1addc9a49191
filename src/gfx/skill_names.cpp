#include "gfx/skill_names.h"

#include "base/report.h"
#include "data/cdhdcache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kSkillsIndexFile = 15;
constexpr int kSkillsDataFile = 16;

}  // namespace

SkillNameTable& skillNames()
{
    static SkillNameTable table;
    return table;
}

void LoadSkillNames()
{
    SkillNameTable& t = skillNames();
    t = SkillNameTable{};
    // Slot k is item k whatever is missing before it: the slot number is the skill's index on the
    // wire, so a missing item must not move the skills after it.
    for (int i = 0; i < kMaxSkills; ++i) {
        int32_t length = 0, extra = 0;
        const uint8_t* bytes = CDHDCache::GetCacheItem(kSkillsIndexFile, kSkillsDataFile, i, &length, &extra);
        if (!bytes || length < 1) continue;
        size_t n = std::min<size_t>(static_cast<size_t>(length) - 1, kSkillNameBytes - 1);
        std::memcpy(t.names[i], bytes + 1, n);
        t.names[i][n] = 0;  // a name may end early at a 0 of its own
        if (!t.names[i][0]) continue;
        t.flags[i] = bytes[0];
        t.count = i + 1;
    }
    for (int i = 0; i < t.count; ++i)
        if (t.names[i][0]) t.order[t.sortedCount++] = static_cast<uint8_t>(i);
    std::stable_sort(t.order, t.order + t.sortedCount,
                     [&](uint8_t a, uint8_t b) { return std::strcmp(t.names[a], t.names[b]) < 0; });
    ZQReport::debug("LoadSkillNames: %d skills, %d named.\n", t.count, t.sortedCount);
}
