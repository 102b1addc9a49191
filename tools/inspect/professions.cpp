// zq-inspect professions FILE: a "prof.txt" as the character creation screens read it: each record
// with its key fields, its parent, a record of the same name before it (every End appends the
// current record, so a stray End repeats one), its children, its statistics and its skills (a name
// the file's skill table does not know shows as -1).
#include "frontend/professions.h"
#include "platform/file_io.h"
#include "verbs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMaxFileBytes = 1ull << 20;

int runProfessions(const InspectArgs& args)
{
    if (args.size() != 1) return badArguments("professions", "one file expected");
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(args[0], bytes, kMaxFileBytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 0;
    }
    const std::vector<ProfessionRecord> records = ParseProfessions(std::string(bytes.begin(), bytes.end()));
    std::printf("%zu records\n", records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const ProfessionRecord& r = records[i];
        std::printf("%zu \"%s\" (\"%s\") %s%s desc %d gump %d parent %s\n", i, r.name.c_str(), r.trueName.c_str(),
                    r.type ? "category" : "profession", r.topLevel ? ", top level" : "", r.desc, r.gump,
                    r.parent >= 0 ? ("\"" + records[static_cast<size_t>(r.parent)].name + "\"").c_str() : "none");
        // An End outside a block appends the current record again: show where a name repeats.
        for (size_t j = 0; j < i; ++j)
            if (records[j].name == r.name) {
                std::printf("  again: the name of record %zu\n", j);
                break;
            }
        if (!r.children.empty()) {
            std::printf("  children:");
            for (const std::string& c : r.children) std::printf(" \"%s\"", c.c_str());
            std::printf("\n");
        }
        if (r.str || r.dex || r.intel) std::printf("  str %d dex %d int %d\n", r.str, r.dex, r.intel);
        for (const ProfessionSkill& s : r.skills)
            std::printf("  skill %d %s %d\n", s.skill, s.skill >= 0 ? ProfessionSkillName(s.skill) : "(unknown)",
                        s.value);
    }
    return 0;
}

const ZqInspectVerb verb("professions", "FILE", runProfessions);

}  // namespace
