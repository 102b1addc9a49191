/*
 * Holds one shared table of skill names, flags and group numbers, and converts the grouping to and
 * from the bytes of a little-endian file. LoadSkillGroups resets the whole table to placeholder
 * names and a single group before it reads a file, so ReloadSkillNames must run after it for the
 * client's own names to stand. Both end in SortSkillNames, which rebuilds the alphabetical order.
 * Groups are stored by skill index, not by alphabetical position, so sorting again moves no skill
 * to another group.
 */
#include "ingame/skill_tables.h"

#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "config/config_file.h"
#include "gfx/skill_names.h"
#include "gump/text/text_manager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kFileName = "skillgrp.mul";
constexpr const char* kFirstGroup = "Miscellaneous";
constexpr const char* kPlaceholderNames[] = {"Magic Defense", "Battle Defense", "Stealing", "Hiding", "First Aid",
                                             "Peek", "Melee", "Ranged Weapons", "Alchemy"};

bool g_pending = false;
// Set at the first failed save and not cleared again, so the player is told once per run while the
// report is written at each failure.
bool g_toldSaveFailure = false;

// Built from single bytes, so neither alignment nor the host's byte order matters: 01 02 00 00
// gives 513.
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void putLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

SkillTables& skillTables()
{
    static SkillTables t;
    return t;
}

// Fills order with skill indices; the placeholder names give 8, 1, 4, 3, 0, 6, 5, 7, 2. Entries
// past sortedCount are 0, which is also a real skill index, so readers must stop at sortedCount.
void SortSkillNames()
{
    SkillTables& t = skillTables();
    t.sortedCount = 0;
    std::fill(std::begin(t.order), std::end(t.order), uint8_t{0});
    // Skills with an empty name are left out, so sortedCount can be below count.
    for (int i = 0; i < t.count && i < kSkillSlots; ++i)
        if (t.names[i][0]) t.order[t.sortedCount++] = static_cast<uint8_t>(i);
    // Compares bytes, so capitals sort before small letters; equal names keep their index order.
    std::stable_sort(t.order, t.order + t.sortedCount, [&](uint8_t a, uint8_t b) {
        return std::strcmp(t.names[a], t.names[b]) < 0;
    });
}

void ReloadSkillNames()
{
    LoadSkillNames();
    const SkillNameTable& n = skillNames();
    SkillTables& t = skillTables();
    t.count = std::min(n.count, kSkillSlots);
    for (int i = 0; i < kSkillSlots; ++i) {
        if (i < t.count) {
            CopyTerminated(t.names[i], sizeof t.names[i], n.names[i]);
            t.flags[i] = n.flags[i];
        } else {
            // Blanks the slots past the new count, or names from an earlier, longer list would
            // remain.
            t.names[i][0] = 0;
            t.flags[i] = 0;
        }
    }
    SortSkillNames();
}

// Counts through the sorted list, so a skill without a name is not counted; group -1 counts the
// skills of no group.
int SkillsInGroup(int group)
{
    const SkillTables& t = skillTables();
    int n = 0;
    for (int k = 0; k < t.sortedCount; ++k)
        if (t.group[t.order[k]] == group) ++n;
    return n;
}

// Writes out only on success and why only on refusal, so a caller's data survives a bad file.
bool ReadSkillGroupBytes(const uint8_t* bytes, size_t length, SkillGroupFile& out, std::string* why, int* clamped)
{
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (clamped) *clamped = 0;
    if (!bytes || length < 4) return fail("shorter than its group count");
    const uint32_t count = le32(bytes);
    // Must precede the size sum: a count of 0 would make count - 1 wrap around.
    if (count < 1 || count > kMaxSkillGroups)
        return fail("group count " + std::to_string(count) + " is outside 1-" + std::to_string(kMaxSkillGroups));
    // The first group's name is not in the file, so 3 groups need two name records. Extra bytes at
    // the end are accepted.
    const size_t need = 4 + (count - 1) * kGroupNameBytes + kSkillSlots * 4;
    if (length < need)
        return fail(std::to_string(length) + " bytes, not the " + std::to_string(need) + " its " +
                    std::to_string(count) + " groups need");
    SkillGroupFile f;
    f.count = static_cast<int>(count);
    f.names[0] = kFirstGroup;
    const uint8_t* p = bytes + 4;
    for (uint32_t g = 1; g < count; ++g, p += kGroupNameBytes) {
        // A name that fills its field may lack a terminator, so the scan is bounded.
        size_t n = 0;
        while (n < kGroupNameChars && p[n]) ++n;
        f.names[g].assign(reinterpret_cast<const char*>(p), n);
    }
    for (int s = 0; s < kSkillSlots; ++s, p += 4) {
        // Read as signed so that FF FF FF FF becomes -1, no group. With 3 groups, 2 is kept, while
        // 3 becomes 0 and is counted in clamped.
        int32_t g = static_cast<int32_t>(le32(p));
        if (g < -1 || g >= f.count) {
            g = 0;
            if (clamped) ++*clamped;
        }
        f.groups[s] = g;
    }
    out = f;
    return true;
}

std::vector<uint8_t> WriteSkillGroupBytes(const SkillGroupFile& file)
{
    std::vector<uint8_t> out;
    const int count = std::clamp(file.count, 1, kMaxSkillGroups);
    putLe32(out, static_cast<uint32_t>(count));
    for (int g = 1; g < count; ++g) {
        // Zeroed first, so each record has the same size and holds no stray bytes after the name.
        char name[kGroupNameBytes] = {};
        CopyTerminated(name, sizeof name, file.names[g].c_str());
        out.insert(out.end(), name, name + kGroupNameBytes);
    }
    for (int32_t g : file.groups) putLe32(out, static_cast<uint32_t>(g));
    return out;
}

std::string skillGroupFileName()
{
    std::string perChar = perCharacterPath(kFileName);
    return perChar.empty() ? std::string(kFileName) : perChar;
}

void LoadSkillGroups()
{
    SkillTables& t = skillTables();
    t.count = static_cast<int>(std::size(kPlaceholderNames));
    for (int i = 0; i < kSkillSlots; ++i) {
        CopyTerminated(t.names[i], sizeof t.names[i], i < t.count ? kPlaceholderNames[i] : "");
        t.flags[i] = 0;
        // Every skill starts in the first group: numbers of another character must not hide skills
        // behind a group this character does not have.
        t.group[i] = 0;
    }
    SortSkillNames();
    t.groupCount = 1;
    for (auto& name : t.groupNames) name[0] = 0;
    CopyTerminated(t.groupNames[0], kGroupNameBytes, kFirstGroup);

    std::string bytes;
    std::string perChar = perCharacterPath(kFileName);
    std::string name = perChar;
    // The shared file is tried only when the character's own cannot be read; one that is read but
    // refused leaves the defaults in place.
    if (perChar.empty() || !readClientFile(perChar, bytes)) {
        name = kFileName;
        if (!readClientFile(kFileName, bytes)) return;
    }
    SkillGroupFile f;
    std::string why;
    int clamped = 0;
    if (!ReadSkillGroupBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), f, &why, &clamped)) {
        ZQReport::playerFileError("LoadSkillGroups: '%s' is refused (%s); every skill stays in '%s'.\n", name.c_str(),
                                  why.c_str(), kFirstGroup);
        return;
    }
    if (clamped)
        ZQReport::playerFileError("LoadSkillGroups: '%s' names %d groups it does not have; those skills go to '%s'.\n",
                                  name.c_str(), clamped, kFirstGroup);
    t.groupCount = f.count;
    // Starts at 1 because the first group's name was set with the defaults.
    for (int g = 1; g < f.count; ++g) CopyTerminated(t.groupNames[g], kGroupNameBytes, f.names[g].c_str());
    std::copy(std::begin(f.groups), std::end(f.groups), t.group);
}

bool SaveSkillGroups()
{
    const SkillTables& t = skillTables();
    SkillGroupFile f;
    f.count = std::clamp(t.groupCount, 1, kMaxSkillGroups);
    for (int g = 0; g < f.count; ++g) f.names[g] = t.groupNames[g];
    std::copy(std::begin(t.group), std::end(t.group), f.groups);
    std::vector<uint8_t> bytes = WriteSkillGroupBytes(f);
    const std::string text(bytes.begin(), bytes.end());
    std::string perChar = perCharacterPath(kFileName);
    // A failed write to the character's file falls through to the shared one, and success there
    // also counts as saved.
    if (!perChar.empty() && writeClientFile(perChar, text, true)) return true;
    if (writeClientFile(kFileName, text, false)) return true;
    ZQReport::playerFileError("SaveSkillGroups: cannot write '%s'; the skill groups are not saved.\n",
                              clientFilePath(perChar.empty() ? kFileName : perChar).c_str());
    if (!g_toldSaveFailure) {
        g_toldSaveFailure = true;
        TextManager::AddSystemText(0, 3, "Your skill groups could not be saved.");
    }
    return false;
}

void SetSkillGumpPending(bool pending) { g_pending = pending; }
bool IsSkillGumpPending() { return g_pending; }
