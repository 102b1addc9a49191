// zq-inspect skillgroups FILE: a skill groups file as the client reads it: refused with the reason,
// or its groups and which skills stand in each (numbers clamped to the first group are counted).
#include "ingame/skill_tables.h"
#include "platform/file_io.h"
#include "verbs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMaxFileBytes = 1ull << 20;

int runSkillGroups(const InspectArgs& args)
{
    if (args.size() != 1) return badArguments("skillgroups", "one file expected");
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(args[0], bytes, kMaxFileBytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 0;
    }
    SkillGroupFile f;
    std::string why;
    int clamped = 0;
    if (!ReadSkillGroupBytes(bytes.data(), bytes.size(), f, &why, &clamped)) {
        std::printf("refused: %s; every skill stays in the first group\n", why.c_str());
        return 0;
    }
    std::printf("%d groups, %zu bytes", f.count, bytes.size());
    if (clamped) std::printf(", %d group numbers outside the groups taken as the first group", clamped);
    std::printf("\n");
    std::string none;
    for (int s = 0; s < kSkillSlots; ++s)
        if (f.groups[s] == -1) none.append(" ").append(std::to_string(s));
    if (!none.empty()) std::printf("no group:%s\n", none.c_str());
    for (int g = 0; g < f.count; ++g) {
        std::printf("group %d \"%s\":", g, f.names[g].c_str());
        for (int s = 0; s < kSkillSlots; ++s)
            if (f.groups[s] == g) std::printf(" %d", s);
        std::printf("\n");
    }
    return 0;
}

const ZqInspectVerb verb("skillgroups", "FILE", runSkillGroups);

}  // namespace
