// The process-wide skill tables (names, flags, groups, alphabetical order, the player's values and
// lock states, the group names), the skill groups file "skillgrp.mul" of each character (its bytes
// read and written here, so that the inspector and the fuzzer see what the client sees), and the
// pending flag that makes the next skill list open the skills window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSkillSlots = 50;        // skills 0-49
constexpr int kSkillNameChars = 79;    // a name holds at most this many characters
constexpr int kMaxSkillGroups = 12;    // group 0 included
constexpr int kGroupNameBytes = 17;    // a stored name: at most 16 characters and a 0
constexpr int kGroupNameChars = 16;

constexpr uint8_t kSkillHasUseButton = 0x01;
constexpr uint8_t kSkillWideHitZone = 0x02;

enum SkillLock : uint8_t { kLockRaise = 0, kLockLower = 1, kLockLocked = 2 };

struct SkillTables {
    int count = 0;                                   // skills 0 .. count - 1 are known
    char names[kSkillSlots][kSkillNameChars + 1] = {};
    uint8_t flags[kSkillSlots] = {};
    int32_t group[kSkillSlots] = {};                 // -1: no group (listed first, without a header)
    int32_t widening[kSkillSlots] = {};              // 0 when flag bit 1 is set, else -1
    uint8_t order[kSkillSlots] = {};                 // skill numbers sorted by name
    int sortedCount = 0;
    uint16_t value[kSkillSlots] = {};                // the player's, in tenths
    uint16_t base[kSkillSlots] = {};
    uint8_t lock[kSkillSlots] = {};
    int groupCount = 1;
    char groupNames[kMaxSkillGroups][kGroupNameBytes] = {};
    int lastSkillUsed = -1;
};
SkillTables& skillTables();

// The names and flags from the skills data (LoadSkillNames), and the alphabetical order.
void ReloadSkillNames();
// Sorts order[] by name (byte-wise, equal names keep their numbers' order) over skills 0 .. count - 1.
void SortSkillNames();
// The number of skills of a group (among the named ones the list shows).
int SkillsInGroup(int group);

// The contents of a skill groups file.
struct SkillGroupFile {
    int count = 1;
    std::string names[kMaxSkillGroups];  // names[0] is not stored in the file
    int32_t groups[kSkillSlots] = {};
};
// Reads a file's bytes: false (with the reason) for a count of 0 or above 12 or bytes too short for
// the count. Names are cut at 16 characters; a group number outside -1 .. count - 1 becomes 0 (and
// is counted in `clamped` when given).
bool ReadSkillGroupBytes(const uint8_t* bytes, size_t length, SkillGroupFile& out, std::string* why = nullptr,
                         int* clamped = nullptr);
std::vector<uint8_t> WriteSkillGroupBytes(const SkillGroupFile& file);

// The character's file: "Desktop/<account>/<shard>/<character>/skillgrp.mul" when the names are set,
// else the plain "skillgrp.mul".
std::string skillGroupFileName();

// Resets the tables (the placeholder names, one group "Miscellaneous", every skill in group 0),
// then takes the groups of the character's file when it opens and is sound.
void LoadSkillGroups();
// Writes the groups atomically; false (an error line, and the player is told once) when the file
// cannot be written. The program goes on either way.
bool SaveSkillGroups();

void SetSkillGumpPending(bool pending);
bool IsSkillGumpPending();
