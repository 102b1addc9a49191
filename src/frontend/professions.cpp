/*
 * Turns the text of a profession list into records and does the arithmetic that keeps three slider
 * values at a fixed sum. ParseProfessions cuts the text into lines, hands the key lines between
 * the markers to readKeyLine, which splits them with Words, and finally calls LinkProfessions,
 * since a child can be named before its own record appears. Skills are stored by number, which is
 * their position in one name table used for both directions of lookup. The rebalancing and the
 * starting-skill test work on their arguments alone and share no state with the parser.
 */
#include "frontend/professions.h"

#include "base/report.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The position is the skill number, so the order must not change. Names hold no spaces because a
// word of the file ends at one. A count larger than the list would leave null entries, which
// equalNoCase would pass to strlen.
const char* const kSkillNames[kProfessionSkillCount] = {
    "Alchemy",      "Anatomy",       "AnimalLore",   "ItemID",        "ArmsLore",
    "Parrying",     "Begging",       "Blacksmith",   "Bowcraft",      "Peacemaking",
    "Camping",      "Carpentry",     "Cartography",  "Cooking",       "DetectHidden",
    "Enticement",   "EvaluateIntelligence", "Healing", "Fishing",     "ForensicEvaluation",
    "Herding",      "Hiding",        "Provocation",  "Inscription",   "Lockpicking",
    "Magery",       "ResistingSpells", "Tactics",    "Snooping",      "Musicianship",
    "Poisoning",    "Archery",       "SpiritSpeak",  "Stealing",      "Tailoring",
    "AnimalTaming", "TasteIdentification", "Tinkering", "Tracking",   "Veterinary",
    "Swordsmanship", "MaceFighting", "Fencing",      "Wrestling",     "Lumberjacking",
    "Mining",       "Meditation",    "Stealth",      "Disarm",
};

bool equalNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    // The casts matter because tolower is undefined for negative values, which bytes above 127
    // become where char is signed.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The words of a line after a position, cut at any of the separators.
class Words {
public:
    Words(const std::string& line, size_t from) : m_line(line), m_at(from) {}
    // The next word, "" when the line has no more.
    std::string next(const char* separators)
    {
        while (m_at < m_line.size() && std::strchr(separators, m_line[m_at])) ++m_at;
        const size_t start = m_at;
        while (m_at < m_line.size() && !std::strchr(separators, m_line[m_at])) ++m_at;
        return m_line.substr(start, m_at - start);
    }
    size_t at() const { return m_at; }

private:
    // Held by reference, so the line must outlive the Words object.
    const std::string& m_line;
    size_t m_at;
};

constexpr const char* kKeySeparators = " \t\n\r";
constexpr const char* kNameSeparators = " \t\n\r\"";
constexpr const char* kListSeparators = " ,.\t\n\r\"";

// Record names and child names go through the same cut, so an overlong name still matches its
// entry in a Children list.
std::string cut(std::string s)
{
    if (s.size() > static_cast<size_t>(kProfessionTextChars)) s.resize(kProfessionTextChars);
    return s;
}

void readKeyLine(const std::string& line, ProfessionRecord& r)
{
    Words words(line, 0);
    const std::string key = words.next(kKeySeparators);
    if (key.empty()) return;
    if (equalNoCase(key, "Name")) {
        r.name = cut(words.next(kNameSeparators));
    } else if (equalNoCase(key, "TrueName")) {
        // After the key's separator: from the first character that is not a quote to the next
        // quote or the end of the line.
        size_t at = std::min(words.at() + 1, line.size());
        while (at < line.size() && line[at] == '"') ++at;
        size_t end = at;
        while (end < line.size() && line[end] != '"' && line[end] != '\n' && line[end] != '\r') ++end;
        r.trueName = cut(line.substr(at, end - at));
    } else if (equalNoCase(key, "Desc")) {
        r.desc = std::atoi(words.next(kKeySeparators).c_str());
    } else if (equalNoCase(key, "TopLevel")) {
        // Only "true" has an effect; any other word leaves the field as it was.
        if (equalNoCase(words.next(kKeySeparators), "true")) r.topLevel = 1;
    } else if (equalNoCase(key, "Gump")) {
        r.gump = std::atoi(words.next(kKeySeparators).c_str());
    } else if (equalNoCase(key, "Type")) {
        r.type = equalNoCase(words.next(kKeySeparators), "Category") ? 1 : 0;
    } else if (equalNoCase(key, "Children")) {
        for (std::string w = words.next(kListSeparators); !w.empty(); w = words.next(kListSeparators)) {
            if (r.children.size() >= static_cast<size_t>(kProfessionMaxListEntries)) {
                ZQReport::error("ParseProfessions: more than %d children in a record; the rest are left out.\n",
                                kProfessionMaxListEntries);
                break;
            }
            r.children.push_back(cut(w));
        }
    } else if (equalNoCase(key, "Skill")) {
        const std::string name = words.next(kListSeparators);
        const std::string value = words.next(kListSeparators);
        ProfessionSkill s;
        // An unknown name is stored as -1 and still takes one of the record's entries.
        s.skill = static_cast<int16_t>(ProfessionSkillIndex(name.c_str()));
        // Clamped before narrowing so that a large number saturates instead of wrapping: 40000
        // becomes 32767. A missing value reads as 0.
        s.value = static_cast<int16_t>(std::clamp(std::atoi(value.c_str()), -32768, 32767));
        if (r.skills.size() < static_cast<size_t>(kProfessionMaxListEntries)) r.skills.push_back(s);
        else ZQReport::error("ParseProfessions: more than %d skills in a record; the rest are left out.\n", kProfessionMaxListEntries);
    } else if (equalNoCase(key, "Stat")) {
        const std::string which = words.next(kKeySeparators);
        const int16_t value = static_cast<int16_t>(std::clamp(std::atoi(words.next(kKeySeparators).c_str()), -32768, 32767));
        if (equalNoCase(which, "Str")) r.str = value;
        else if (equalNoCase(which, "Dex")) r.dex = value;
        else if (equalNoCase(which, "Int")) r.intel = value;
    }
}

}  // namespace

int ProfessionSkillIndex(const char* name)
{
    if (!name) return -1;
    const std::string n = name;
    for (int i = 0; i < kProfessionSkillCount; ++i)
        if (equalNoCase(n, kSkillNames[i])) return i;
    return -1;
}

const char* ProfessionSkillName(int skill)
{
    // The range test also covers the -1 that ProfessionSkillIndex gives for an unknown name.
    return skill >= 0 && skill < kProfessionSkillCount ? kSkillNames[skill] : "";
}

std::vector<ProfessionRecord> ParseProfessions(const std::string& text)
{
    std::vector<ProfessionRecord> records;
    ProfessionRecord current;
    bool full = false;
    size_t at = 0;
    while (at < text.size()) {
        // A line as a buffer of 255 bytes reads it: up to and with its line end, at most 254 bytes.
        size_t end = at;
        // A longer line continues as a line of its own: 300 bytes are handled as 254 and then 46,
        // and the second part is searched for markers and a key again.
        while (end < text.size() && end - at < static_cast<size_t>(kProfessionLineChars)) {
            if (text[end++] == '\n') break;
        }
        std::string line = text.substr(at, end - at);
        // Advanced before the line is shortened at a zero byte, so reading resumes after the whole
        // raw line.
        at = end;
        // A zero byte ends the line as the file's reader sees it.
        if (size_t zero = line.find('\0'); zero != std::string::npos) line.resize(zero);
        // The markers match anywhere in the line and with exact case, and they are tested before
        // any key is read.
        if (line.find("Begin") != std::string::npos) {
            current = ProfessionRecord{};
        } else if (line.find("End") != std::string::npos) {
            // Every End appends the record as it stands, which the lines after it go on filling.
            if (records.size() < static_cast<size_t>(kProfessionMaxRecords)) {
                records.push_back(current);
            } else if (!full) {
                // Set so that the error is reported once, however many records follow.
                full = true;
                ZQReport::error("ParseProfessions: more than %d records; the rest are left out.\n", kProfessionMaxRecords);
            }
        } else {
            readKeyLine(line, current);
        }
    }
    LinkProfessions(records);
    return records;
}

// The parent is an index into this vector, so records must not be reordered or removed afterwards.
// The first record bearing the child's name is linked; if several records list the same child, the
// last of them becomes its parent. Names without a record are passed over.
void LinkProfessions(std::vector<ProfessionRecord>& records)
{
    for (size_t i = 0; i < records.size(); ++i)
        for (const std::string& child : records[i].children)
            for (ProfessionRecord& r : records)
                if (equalNoCase(r.name, child.c_str())) {
                    r.parent = static_cast<int>(i);
                    break;
                }
}

// The moved value is never changed; the other two, a and b, absorb the difference from the target.
// An index outside 0 to 2 leaves all three alone.
void RebalanceSliders(int32_t (&v)[3], int moved, int32_t target, int32_t floor, int32_t lo, int32_t hi)
{
    if (moved < 0 || moved > 2) return;
    const int a = moved == 0 ? 1 : 0;
    const int b = moved == 2 ? 1 : 2;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t d = v[0] + v[1] + v[2] - target;
        if (d == 0) continue;
        // An odd difference gives the larger part to b: 5 splits into 2 and 3, and -5 into -2 and
        // -3.
        int32_t shareA = d / 2, shareB = d - shareA;
        const int32_t A = v[a], B = v[b];
        // What one value cannot give up passes to the other. With target 100, range 0 to 100 and
        // values 95, 2, 23 after moving the first, d is 20 and the shares 10 and 10; a can lose
        // only 2, so b loses 18, giving 95, 0, 5.
        if (A - shareA < lo) shareB += shareA - (A - lo), shareA = A - lo;
        if (B - shareB < lo) shareA += shareB - (B - lo), shareB = B - lo;
        if (A - shareA > hi) shareB += shareA - (A - hi), shareA = A - hi;
        if (B - shareB > hi) shareA += shareB - (B - hi), shareB = B - hi;
        // The clamp has the last word, because a share passed back from b may push a past its
        // limit; the range wins over the sum.
        v[a] = std::clamp(A - shareA, lo, hi);
        v[b] = std::clamp(B - shareB, lo, hi);
    }
    const int32_t sum = v[0] + v[1] + v[2];
    if (sum < floor) {
        const int32_t deficit = floor - sum;
        for (int k : {a, b})
            if (hi - v[k] >= deficit) {
                v[k] += deficit;
                break;
            }
    }
}

// Compares the whole name without regard to case, spaces included. A null name counts as allowed.
bool IsStartingSkillAllowedName(const char* name)
{
    if (!name) return true;
    const std::string n = name;
    return !equalNoCase(n, "stealth") && !equalNoCase(n, "remove trap") && !equalNoCase(n, "necromancy");
}
