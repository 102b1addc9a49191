// The layout language of the options window: the notice, the ten tabs' headings and descriptions
// and the option items of the "options" language section, read into a plain description that the
// window builds its items from. Lines are fetched by number; a missing line ends the text.
#pragma once

#include "base/unicode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class LanguageSection;

constexpr int kOptionTabs = 10;
constexpr int kMaxOptionChoices = 12;

enum class OptionItemKind { Checkbox, Colour, Hue, Radio, Unifont, Slider, Dummy };

struct OptionItemSpec {
    OptionItemKind kind = OptionItemKind::Dummy;
    int tab = 0;
    UnicodeString label;
    UnicodeString key;                   // everything after the first '%' of the kind line
    std::vector<UnicodeString> choices;  // "#RADIO": at most 12
    int32_t min = 0, max = 0;            // "#SLIDER": min < max
};

struct OptionsLayout {
    UnicodeString notice;  // line 0: shown after Apply when a setting waits for the next start
    std::array<UnicodeString, kOptionTabs> heading;
    std::array<UnicodeString, kOptionTabs> description;
    std::vector<OptionItemSpec> items;  // in the order of the text
};

// The text of line n, or null past the end.
using OptionsLayoutLine = std::function<const UnicodeString*(int number)>;

// Reads the layout. A malformed line ends the text there; what was read before it stays. Check box,
// colour and hue items whose key is not in its option table, and sliders whose range is empty
// (min >= max), are left out and reading goes on.
OptionsLayout ReadOptionsLayout(const OptionsLayoutLine& line);
// The same over a loaded section (an empty layout for none).
OptionsLayout ReadOptionsLayout(const LanguageSection* section);

// The choices of a "#RADIO" kind line: between the first '[' and the next ']', separated by '|';
// a '|' right after '[' gives an empty first choice, one right before ']' no empty last one. At
// most 12; the rest are dropped.
std::vector<UnicodeString> ParseOptionChoices(const UnicodeString& kindLine);
