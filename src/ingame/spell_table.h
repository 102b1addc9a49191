// The spell table of the spellbook windows: for each of the 64 spells its name with its words of
// power in parentheses, the initials of those words and its reagents as digits 1-8. The table is
// content of the game: it is read from the "spells" language section, three texts per spell in
// spell order (text, initials, reagents). A text that breaks its form (a name of 13 to 34
// characters holding "(", initials of 3 to 7 characters, 1 to 4 reagent digits 1-8) leaves its spell
// unnamed, with a log line; the window then shows the spell without it.
#pragma once

#include "base/unicode.h"

#include <array>
#include <functional>
#include <string>

struct SpellEntry {
    std::string text;      // "Name (Words of power)", empty when the table lacks it
    std::string name;      // the text before the parenthesis, trailing spaces dropped
    std::string initials;
    std::string reagents;  // digits 1-8
};

constexpr int kSpellCount = 64;
constexpr int kSpellCircles = 8;

struct SpellTable {
    std::array<SpellEntry, kSpellCount> spells;
    int named = 0;  // spells whose text was read
};

// Reads the table from the texts of a section (text(n) null: none).
SpellTable ReadSpellTable(const std::function<const UnicodeString*(int)>& text);
// The table of the user's language, read on first use.
const SpellTable& spellTable();
// Forgets the table read (the next use reads it again).
void ResetSpellTable();

// A reagent digit's name ("Bad reagent" for another character).
const char* ReagentName(char digit);
// A circle's name by circle index 0-7 ("Bad Circle" otherwise).
const char* CircleName(int circle);
