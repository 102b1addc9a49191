#include "ingame/options_layout.h"

#include "config/config_tables.h"
#include "language/language.h"

namespace {

struct KindWord {
    const char* word;
    OptionItemKind kind;
};
// Words are matched as prefixes in this order and the first match wins, so a word that begins
// another one must stand after it.
const KindWord kKindWords[] = {
    {"#CHECKBOX", OptionItemKind::Checkbox}, {"#COLOR", OptionItemKind::Colour}, {"#HUE", OptionItemKind::Hue},
    {"#RADIO", OptionItemKind::Radio},       {"#UNIFONT", OptionItemKind::Unifont},
    {"#SLIDER", OptionItemKind::Slider},     {"#DUMMY", OptionItemKind::Dummy},
};

// The tab number of a "#TABn" line, or -1 when the line is no tab line or names no tab 0-9.
int tabNumber(const UnicodeString& line)
{
    if (!line.StartsWith("#TAB") || line.length() < 5) return -1;
    int c = line.At(4);
    // One character is read, as a digit or a capital letter: '7' gives 55 - 48 = 7, while 'A'
    // gives 65 - 55 = 10 and is refused as past the last tab.
    int n = c < 'A' ? c - 48 : c - 55;
    return n >= 0 && n < kOptionTabs ? n : -1;
}

// The text after the first '%' (empty without one).
UnicodeString keyOf(const UnicodeString& kindLine)
{
    UnicodeString key;
    kindLine.TokenAfter(key, u'%');
    return key;
}

// Whether the item's key names a row of its table (the other kinds are always made).
bool keyKnown(OptionItemKind kind, const UnicodeString& key)
{
    switch (kind) {
    case OptionItemKind::Checkbox: return BoolOptionExists(key.text());
    case OptionItemKind::Colour:
    case OptionItemKind::Hue: return ColorOptionExists(key.text());
    default: return true;
    }
}

}  // namespace

// For "[a||b|]" the result is "a", an empty choice and "b". Without a '[' there are no choices;
// without a ']' the text runs to the end of the line.
std::vector<UnicodeString> ParseOptionChoices(const UnicodeString& kindLine)
{
    std::vector<UnicodeString> choices;
    size_t p = 0;
    const size_t n = kindLine.length();
    while (p < n && kindLine.At(p) != u'[') ++p;
    if (p >= n) return choices;
    ++p;
    while (p < n && kindLine.At(p) != u']') {
        UnicodeString choice;
        for (; p < n && kindLine.At(p) != u']' && kindLine.At(p) != u'|'; ++p) choice.AppendChar(kindLine.At(p));
        // Choices past the limit are still read, so that p moves on and the loop ends.
        if (choices.size() < static_cast<size_t>(kMaxOptionChoices)) choices.push_back(choice);
        if (p < n && kindLine.At(p) == u'|') ++p;
    }
    return choices;
}

OptionsLayout ReadOptionsLayout(const OptionsLayoutLine& line)
{
    OptionsLayout layout;
    if (!line) return layout;
    if (const UnicodeString* notice = line(0)) layout.notice = *notice;
    const UnicodeString kEnd("#END"), kTab("##");
    int tab = -1;
    for (int n = 1;;) {
        // This pointer is still read after the next line is fetched, so the function must keep
        // earlier strings alive.
        const UnicodeString* text = line(n);
        if (!text || *text == kEnd) break;
        if (*text == kTab) {
            const UnicodeString* tabLine = line(n + 1);
            int number = tabLine ? tabNumber(*tabLine) : -1;
            const UnicodeString* heading = line(n + 2);
            const UnicodeString* description = line(n + 3);
            if (number < 0 || !heading || !description) break;
            layout.heading[static_cast<size_t>(number)] = *heading;
            layout.description[static_cast<size_t>(number)] = *description;
            tab = number;
            // Steps over the "##" line, the tab line, the heading and the description.
            n += 4;
            continue;
        }
        const UnicodeString* kindLine = tab >= 0 ? line(n + 1) : nullptr;
        if (!kindLine) break;
        const KindWord* word = nullptr;
        for (const KindWord& k : kKindWords)
            if (kindLine->StartsWith(k.word)) {
                word = &k;
                break;
            }
        if (!word) break;
        // The index moves past the label and kind lines before the checks below, so a left-out
        // item is skipped and not read again without end.
        n += 2;
        OptionItemSpec item;
        item.kind = word->kind;
        item.tab = tab;
        item.label = *text;
        item.key = keyOf(*kindLine);
        if (!keyKnown(item.kind, item.key)) continue;
        if (item.kind == OptionItemKind::Radio) item.choices = ParseOptionChoices(*kindLine);
        if (item.kind == OptionItemKind::Slider) {
            kindLine->ParseRange(item.min, item.max);
            // The thumb's place divides by the range: an empty or reversed range is no slider.
            if (item.min >= item.max) continue;
        }
        layout.items.push_back(std::move(item));
    }
    return layout;
}

OptionsLayout ReadOptionsLayout(const LanguageSection* section)
{
    if (!section) return OptionsLayout{};
    // The lambda selects the overload that takes a function. It is used only during this call, so
    // the bare section pointer is enough.
    return ReadOptionsLayout([section](int number) { return section->getStr(number, true); });
}
