/*
 * Loads the texts of the 64 spells from a language section into a fixed table, checking a spell's
 * three texts together before it takes any of them. The first call of spellTable() reads the
 * section, and later calls return the same static object until ResetSpellTable() empties it. Two
 * small lookups turn a reagent digit and a circle index into fixed English names.
 */
#include "ingame/spell_table.h"

#include "base/report.h"
#include "language/language.h"

namespace {

constexpr size_t kTextMin = 13, kTextMax = 34, kInitialsMin = 3, kInitialsMax = 7, kReagentsMax = 4;

// One byte comes out for each UTF-16 unit, '?' for units from 0x100 up, so the length limits count
// units of the source text. Null gives an empty string.
std::string narrow(const UnicodeString* s)
{
    std::string out;
    if (!s || !s->text()) return out;
    for (size_t i = 0; i < s->length(); ++i) {
        const char16_t u = s->text()[i];
        out.push_back(u < 0x100 ? static_cast<char>(u) : '?');
    }
    return out;
}

bool validReagents(const std::string& r)
{
    if (r.empty() || r.size() > kReagentsMax) return false;
    for (char c : r)
        if (c < '1' || c > '8') return false;
    return true;
}

SpellTable& table()
{
    static SpellTable t;
    return t;
}
bool g_read = false;

}  // namespace

SpellTable ReadSpellTable(const std::function<const UnicodeString*(int)>& text)
{
    SpellTable t;
    for (int i = 0; i < kSpellCount; ++i) {
        std::string full = narrow(text(3 * i)), initials = narrow(text(3 * i + 1)), reagents = narrow(text(3 * i + 2));
        const size_t open = full.find('(');
        // One bad text drops the whole spell. "Light (In Lor)" passes with 14 characters and "("
        // at 6, which leaves the name "Light"; "(" at 0 would leave no name.
        if (full.size() < kTextMin || full.size() > kTextMax || open == std::string::npos || open == 0 ||
            initials.size() < kInitialsMin || initials.size() > kInitialsMax || !validReagents(reagents)) {
            // Three empty texts are passed over silently, so a missing section does not log 64
            // lines.
            if (!full.empty() || !initials.empty() || !reagents.empty())
                ZQReport::warning("ReadSpellTable: spell %d breaks the table's form; it stays unnamed.\n", i + 1);
            continue;
        }
        SpellEntry& e = t.spells[static_cast<size_t>(i)];
        e.text = full;
        e.name = full.substr(0, open);
        while (!e.name.empty() && e.name.back() == ' ') e.name.pop_back();
        e.initials = initials;
        e.reagents = reagents;
        ++t.named;
    }
    return t;
}

const SpellTable& spellTable()
{
    if (!g_read) {
        // Set before the load, so a missing section is not looked up again on every call.
        g_read = true;
        LanguageSection* s = LanguageManager::loadSection("spells", LanguageManager::getUserLanguageCodeString(), "spells");
        if (!s) ZQReport::warning("spellTable: no \"spells\" section; the spells are unnamed.\n");
        table() = ReadSpellTable([s](int n) -> const UnicodeString* { return s ? s->getStr(n, true) : nullptr; });
    }
    return table();
}

void ResetSpellTable()
{
    g_read = false;
    table() = SpellTable{};
}

const char* ReagentName(char digit)
{
    static const char* const names[] = {"Bloodmoss",     "Nightshade",    "Garlic",        "Ginseng",
                                        "Mandrake root", "Spiders' silk", "Sulfurous ash", "Black pearl"};
    return digit >= '1' && digit <= '8' ? names[digit - '1'] : "Bad reagent";
}

const char* CircleName(int circle)
{
    static const char* const names[] = {"First Circle", "Second Circle", "Third Circle",   "Fourth Circle",
                                        "Fifth Circle", "Sixth Circle",  "Seventh Circle", "Eighth Circle"};
    return circle >= 0 && circle < kSpellCircles ? names[circle] : "Bad Circle";
}
