// The skill name table: the names of the skills from the skills data ("skills.idx"/"skills.mul"),
// whether each has a use action, and their alphabetical order, for the macros, the macro editor,
// the skill window and character creation.
#pragma once

#include <cstdint>

constexpr int kMaxSkills = 49;
constexpr int kSkillNameBytes = 80;  // a name holds at most 79 bytes and its terminating 0

struct SkillNameTable {
    // Slots 0..count - 1 are in use: count is one more than the last skill the data holds. Slot k
    // is skill item k (the index the client sends for it); a slot whose item is missing (or holds
    // no name) has an empty name and flags 0.
    int count = 0;
    uint8_t flags[kMaxSkills] = {};                // bit 0: the skill has a use action
    char names[kMaxSkills][kSkillNameBytes] = {};  // zero-terminated
    // order[0..sortedCount - 1]: the indexes of the skills with a name, in ascending byte order of
    // their names (unsigned, case-sensitive; equal names keep their index order). The rest are 0.
    uint8_t order[kMaxSkills + 1] = {};
    int sortedCount = 0;
};

constexpr uint8_t kSkillUsable = 0x01;

// The process's table (empty until LoadSkillNames).
SkillNameTable& skillNames();

// (Re)builds the whole table from items 0-48 of the skills data: each item is a flag byte and then
// the name (the rest of the item, not necessarily terminated, cut to 79 bytes).
void LoadSkillNames();
