// The options window's layout language: tabs, headings and items as the reader takes them, every
// rule that ends the text, the items it leaves out, the choice lists and the slider ranges.
#include "ingame/options_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps one char for each code unit, so the result is exact only for ASCII text, which is what
// these tests use.
std::string narrow(const UnicodeString& s)
{
    std::string out;
    for (size_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.At(i));
    return out;
}

// Runs the reader over a list of lines, numbered from 0, through a lookup that answers null
// outside the list. That null is how a text without "#END" comes to its end. The lines are
// destroyed on return, so the layout must not point into them.
OptionsLayout read(const std::vector<std::string>& lines)
{
    // Filled completely before the read: the lookup hands out pointers to the elements, and a
    // growing vector would move them.
    std::vector<UnicodeString> texts;
    for (const std::string& l : lines) texts.emplace_back(l.c_str());
    return ReadOptionsLayout([&texts](int n) -> const UnicodeString* {
        return n >= 0 && n < static_cast<int>(texts.size()) ? &texts[static_cast<size_t>(n)] : nullptr;
    });
}

// The items as "tab:kind:key" words.
std::vector<std::string> summary(const OptionsLayout& l)
{
    // Indexed by the number of the item's kind, so the words must stay in the order of that
    // enumeration; a kind added there needs its word here, or the lookup runs past the end.
    static const char* const kKinds[] = {"check", "colour", "hue", "radio", "font", "slider", "dummy"};
    std::vector<std::string> out;
    for (const OptionItemSpec& i : l.items)
        out.push_back(std::to_string(i.tab) + ":" + kKinds[static_cast<int>(i.kind)] + ":" + narrow(i.key));
    return out;
}

// The shortest opening that items can follow: the notice, the tab mark, the tab line, its heading
// and its description. Label and kind line pairs come next.
const std::vector<std::string> kTab0 = {"notice", "##", "#TAB0", "General", "About"};

// Takes the first list by value, so the shared kTab0 stays as it is from one case to the next.
std::vector<std::string> with(std::vector<std::string> lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST(OptionsLayout, EveryKindOfItemOnItsTab)
{
    // Only the first percent sign marks the key: "%%SpeechHue" gives the key "%SpeechHue". The
    // check box after "#END" is valid, so it would show up as "7:check:Music" if the reader went
    // on.
    OptionsLayout l = read(with(kTab0, {"Sound on", "#CHECKBOX %Sound", "Tip colour", "#COLOR %ToolTipTextColor",
                                        "Speech", "#HUE %%SpeechHue", "Size", "#RADIO [640x480|800x600] %GamePlayWindowSize",
                                        "##", "#TAB7", "Seventh", "Its text", "Font", "#UNIFONT %ChatFontNumber",
                                        "Volume", "#SLIDER [0-255] %SoundVol", "Caption", "#DUMMY", "#END",
                                        "Never read", "#CHECKBOX %Music"}));
    EXPECT_EQ(narrow(l.notice), "notice");
    EXPECT_EQ(narrow(l.heading[0]), "General");
    EXPECT_EQ(narrow(l.description[0]), "About");
    EXPECT_EQ(narrow(l.heading[7]), "Seventh");
    EXPECT_EQ(summary(l), (std::vector<std::string>{"0:check:Sound", "0:colour:ToolTipTextColor", "0:hue:%SpeechHue",
                                                     "0:radio:GamePlayWindowSize", "7:font:ChatFontNumber",
                                                     "7:slider:SoundVol", "7:dummy:"}));
    EXPECT_EQ(narrow(l.items[0].label), "Sound on");
    // Items count across tabs: 3 is the radio, the last of tab 0, and 5 the slider, after the font
    // of tab 7. The assertion keeps choices[1] from being read out of a shorter list.
    ASSERT_EQ(l.items[3].choices.size(), 2u);
    EXPECT_EQ(narrow(l.items[3].choices[1]), "800x600");
    EXPECT_EQ(l.items[5].min, 0);
    EXPECT_EQ(l.items[5].max, 255);
}

TEST(OptionsLayout, WhatEndsTheTextAndWhatIsLeftOut)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> items;
    };
    const std::vector<std::string> sound = {"Sound", "#CHECKBOX %Sound"};
    // An empty expectation means the reader stopped, a filled one that it skipped an item and went
    // on. The valid Music box after "#CHECK %Sound" tells these apart: it is lost there, but kept
    // after the unknown key "NoSuchKey". A slider needs its lower bound below its upper, so of the
    // four only [1-2] stays.
    const std::vector<Case> cases = {
        {"tab letter A is number 10", {"n", "##", "#TABA", "h", "d", "x", "#CHECKBOX %Sound"}, {}},
        {"a tab line without its number", {"n", "##", "#TAB", "h", "d", "x", "#CHECKBOX %Sound"}, {}},
        {"a lower-case letter", {"n", "##", "#TABa", "h", "d", "x", "#CHECKBOX %Sound"}, {}},
        {"no tab line after ##", {"n", "##", "#TOB0", "h", "d"}, {}},
        {"the description missing", {"n", "##", "#TAB0", "h"}, {}},
        {"an item before any tab", {"n", "Sound", "#CHECKBOX %Sound"}, {}},
        {"#end in any case", with(kTab0, {"#eNd", "Sound", "#CHECKBOX %Sound"}), {}},
        {"an unknown kind word", with(kTab0, {"Sound", "#CHECK %Sound", "Music", "#CHECKBOX %Music"}), {}},
        {"kind words are case-sensitive", with(kTab0, {"Sound", "#checkbox %Sound"}), {}},
        {"a label without its kind line", with(kTab0, {"Sound"}), {}},
        {"an unknown key is skipped",
         with(kTab0, {"x", "#CHECKBOX %NoSuchKey", "y", "#HUE %NoSuchHue", "Music", "#CHECKBOX %Music"}),
         {"0:check:Music"}},
        {"a key-less check box is skipped", with(kTab0, {"x", "#CHECKBOX", "Music", "#CHECKBOX %Music"}), {"0:check:Music"}},
        {"an empty or reversed slider range is refused",
         with(kTab0, {"a", "#SLIDER [5-5] %SoundVol", "b", "#SLIDER [9-3] %SoundVol", "c", "#SLIDER %SoundVol",
                      "d", "#SLIDER [1-2] %MusicVol"}),
         {"0:slider:MusicVol"}},
        {"a tab named twice", with(kTab0, with(sound, {"##", "#TAB0", "Again", "More", "Music", "#CHECKBOX %Music"})),
         {"0:check:Sound", "0:check:Music"}},
        {"a radio's key need not be known", with(kTab0, {"r", "#RADIO [a] %Anything"}), {"0:radio:Anything"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsLayout l = read(c.lines);
        EXPECT_EQ(summary(l), c.items);
    }
    // The summary holds no headings, so the repeated tab is checked again here; its items add up,
    // while its heading is overwritten.
    OptionsLayout twice = read(with(kTab0, {"##", "#TAB0", "Again", "More"}));
    EXPECT_EQ(narrow(twice.heading[0]), "Again") << "the later heading replaces the earlier";
    // With no lines even the notice is null, and the reader must still return an empty layout.
    EXPECT_TRUE(read({}).items.empty());
}

TEST(OptionsLayout, Choices)
{
    struct Case {
        const char* line;
        std::vector<std::string> choices;
    };
    // An empty choice counts at the start or between two bars, but not after the last bar:
    // "[a||b]" gives three, "[a|]" one. Without a closing bracket the last choice runs to the end
    // of the line, key included. Of fourteen choices the first twelve are kept.
    const Case cases[] = {
        {"#RADIO [a|b|c] %K", {"a", "b", "c"}},
        {"#RADIO [|a] %K", {"", "a"}},
        {"#RADIO [a|] %K", {"a"}},
        {"#RADIO [a||b] %K", {"a", "", "b"}},
        {"#RADIO [] %K", {}},
        {"#RADIO %K", {}},
        {"#RADIO [open %K", {"open %K"}},
        {"#RADIO [1|2|3|4|5|6|7|8|9|10|11|12|13|14] %K", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> got;
        // The parser gets the whole kind line and finds the brackets itself; comparing the full
        // list checks the order and the empty choices too.
        for (const UnicodeString& s : ParseOptionChoices(UnicodeString(c.line))) got.push_back(narrow(s));
        EXPECT_EQ(got, c.choices);
    }
}

}  // namespace
