// The professions of character creation as "prof.txt" describes them: Begin ... End blocks of
// key lines (Name, TrueName, Desc, TopLevel, Gump, Type, Children, Skill, Stat) read into records
// and linked to their parents by the categories' child lists; the skill names of the file; the
// rebalancing of a group of three sliders that keeps its sum; and the skills a new character may
// start with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kProfessionTextChars = 127;  // Name and TrueName keep at most this many characters
constexpr int kProfessionLineChars = 254;  // a longer line is read as several lines
constexpr int kProfessionSkillCount = 49;  // the file's skill names, 0 .. 48
// Bounds on what a file can make: records (every End appends one, so a file of End lines would
// otherwise copy one record without end), and the children and skills of one record.
constexpr int kProfessionMaxRecords = 1000;
constexpr int kProfessionMaxListEntries = 100;

struct ProfessionSkill {
    int16_t skill = -1;  // 0 .. 48, -1 for a name the table does not know
    int16_t value = 0;
};

struct ProfessionRecord {
    std::string name;      // the key children are found by
    std::string trueName;
    int32_t desc = 0;      // its entry in the "professn" texts
    int32_t gump = 0;      // its picture; the pressed look is gump + 1
    uint8_t type = 0;      // 1: a category
    uint8_t topLevel = 0;  // 1: a button of the first level
    int16_t str = 0, dex = 0, intel = 0;
    std::vector<ProfessionSkill> skills;
    std::vector<std::string> children;
    int parent = -1;       // the index of the parent record, -1 for none
};

// The skill number of a name of the file (case-insensitive), -1 for a name it does not know.
int ProfessionSkillIndex(const char* name);
// The file's name of a skill number, "" outside 0 .. 48.
const char* ProfessionSkillName(int skill);

// Reads the file's text. A line holding "Begin" (anywhere, case-sensitive) starts a new, empty
// record; else a line holding "End" appends the current record as it stands (so that a TrueName
// such as "Endurance" appends its record early, as stored files expect, and a stray End appends it
// again); else its first word is the key, applied to the current record inside a block or not.
// Lines of more than 254 characters are read in pieces; CR and LF end lines. Then the records are
// linked (LinkProfessions).
std::vector<ProfessionRecord> ParseProfessions(const std::string& text);
// For every record in order and every child name of it in order, the first record of that name
// (case-insensitive) gets it as its parent; a later link overwrites an earlier one.
void LinkProfessions(std::vector<ProfessionRecord>& records);

// Three sliders of one group: the values are moved so that the group keeps its sum `target`, each
// within lo .. hi; the moved slider keeps the value the player gave it. Two passes share the
// difference between the other two (the second of them takes the odd unit), then a deficit below
// `floor` goes whole to the first other slider with room for it.
void RebalanceSliders(int32_t (&values)[3], int moved, int32_t target, int32_t floor, int32_t lo, int32_t hi);

// False for the skills a new character may not start with (named, case-insensitively, "stealth",
// "remove trap" or "necromancy").
bool IsStartingSkillAllowedName(const char* name);
