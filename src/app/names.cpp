// The character-name rules.
#include "appstate/app.h"
#include "base/simplestring.h"

#include <cstring>

namespace {

// Titles of the skills, professions and reserved character names.
const char* const kTitles[] = {
    "Alchemist", "Archer",     "Armorer",   "Banker",   "Bard",      "Blacksmith", "Bowyer",  "Carpenter",
    "Cartographer", "Cook",    "Fisherman", "Guard",    "Healer",    "Herbalist",  "Innkeeper", "Jeweler",
    "Lumberjack", "Mage",      "Mapmaker",  "Merchant", "Miner",     "Paladin",    "Provisioner", "Ranger",
    "Scholar",   "Scribe",     "Shepherd",  "Tailor",   "Tamer",     "Tinker",     "Vendor",  "Corvessa",
};
// The maker's name and initials, and three staff status words.
const char* const kReserved[] = {"Quarne", "QWO", "Staff", "Admin", "Moderator"};
// Matched as whole words by listRejects, so a name that merely contains one, such as "Wormwood",
// is not refused.
const char* const kInsults[] = {
    "Idiot",  "Moron",   "Stupid", "Dumb",    "Loser",  "Fool",   "Dork",    "Dimwit",
    "Dunce",  "Imbecile", "Cretin", "Nitwit", "Halfwit", "Twit",  "Noob",    "Clown",
    "Creep",  "Lame",    "Slob",   "Weirdo",  "Jerk",   "Scum",   "Worm",
};
const char* const kObscene[] = {
    "Damn",  "Hell",   "Crap",  "Piss",  "Bastard", "Bitch", "Arse",  "Ass",   "Shit",  "Fuck",  "Cunt",
    "Dick",  "Cock",   "Prick", "Twat",  "Wank",    "Bollocks", "Slut", "Whore", "Tits", "Penis",
};

// Plain ASCII letters only, whatever the locale; digits and accented letters therefore make a name
// invalid.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Compares the beginning only, with no word boundary: "Lordan" starts with "Lord" and matches.
bool startsWithNoCase(const char* name, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (std::strlen(name) < n) return false;
    std::string head(name, n);
    return equalsNoCase(head.c_str(), prefix);
}

// The first occurrence of the word in the name rejects it when it stands as a whole word.
template <size_t N>
bool listRejects(const char* name, const char* const (&words)[N])
{
    size_t length = std::strlen(name);
    for (const char* word : words) {
        // A negative result means the word does not occur.
        int32_t at = FindNoCase(word, name);
        if (at < 0) continue;
        size_t end = static_cast<size_t>(at) + std::strlen(word);
        // The tests for the name's ends come first, so name[at - 1] is never read at 0. In
        // "Tom-Cook" the word "Cook" spans 4 to 8, after a hyphen and up to the end, and is
        // rejected; in "Cooke" an "e" follows, so it passes.
        bool startOk = at == 0 || CApp::IsNameSeparator(name[at - 1]);
        bool endOk = end == length || CApp::IsNameSeparator(name[end]);
        if (startOk && endOk) return true;
    }
    return false;
}
}  // namespace

bool CApp::IsNameSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '\''; }

bool CApp::IsNameInvalidChar(char c) { return !isLetter(c) && !IsNameSeparator(c); }

bool CApp::IsNameRejected(const char* name)
{
    // An empty name fails here too, since its first character is the terminator.
    if (!name || !isLetter(name[0])) return true;
    for (const char* p = name; *p; ++p) {
        if (IsNameInvalidChar(*p)) return true;
        // Two separators in a row are refused, while a single one at the end passes. Reading p[1]
        // is within bounds because *p is not the terminator.
        if (IsNameSeparator(*p) && p[1] && IsNameSeparator(p[1])) return true;
    }
    for (const char* prefix : {"Lord", "Lady", "GM", "Counselor", "Seer"})
        if (startsWithNoCase(name, prefix)) return true;
    return listRejects(name, kTitles) || listRejects(name, kReserved) || listRejects(name, kInsults) ||
           listRejects(name, kObscene);
}
