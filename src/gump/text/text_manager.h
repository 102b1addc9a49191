// TextManager: the journal (the last 100 overhead and system texts, 8-bit or UTF-16) and its file,
// the speaker prefix of the next overhead text, system texts, the player's 8-bit speech, skill
// change reports; and the colour of UTF-16 text in a hue.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CGump;

// The pixels a journal window's text drawing writes for one 8-bit entry, kept so that a redraw
// copies them instead of drawing every glyph again: for each row that has any, the span from its
// first to its last written pixel, 0 where nothing is written (copied colour-keyed); rows counted
// from the entry's top (negative above it). It holds for the drawing it was made with (the font
// and its generation, the hue and its colours, the wrap, the text columns and the picture's width, use565); the
// window makes it again when any of them differs.
struct JournalStamp {
    struct Run {
        int row;
        int x;
        int length;
        size_t at;  // into pixels
    };
    const CFont* font = nullptr;
    uint32_t fontGeneration = 0;
    bool partialHue = false;
    bool use565 = false;
    int hue = 0;
    std::array<uint16_t, 32> ramp{};  // the hue's colours (all 0 for hue 0)
    int wrap = 0;
    int left = 0;
    int right = 0;
    int pictureWidth = 0;
    int height = 0;  // what the drawing returns: the rows the entry takes
    std::vector<Run> runs;
    std::vector<uint16_t> pixels;
};

// One journal line, oldest first in a doubly linked list that the text manager owns.
struct JournalEntry {
    enum Kind : int { Narrow = 0, Wide = 1 };
    std::string text;      // kind Narrow
    std::u16string wide;   // kind Wide
    int hue = 0;
    int height = 0;        // one line in font 9 (8-bit), 18 (UTF-16)
    int baseline = 0;      // font 9's baseline (8-bit), 0 (UTF-16)
    int kind = Narrow;
    int32_t reserved = 0;  // always 0
    // The journal window's measure of the entry wrapped at wrapWidth (its text never changes), so
    // that a new line does not measure every kept line again; wrapWidth 0: not measured yet.
    int wrapWidth = 0;
    int wrappedHeight = 0;
    std::shared_ptr<JournalStamp> stamp;  // the journal window's drawn text of a Narrow entry
    JournalEntry* newer = nullptr;
    JournalEntry* older = nullptr;
};

// Who the next overhead text is from: 1 no prefix, 2 the speaker's name and ": ", 3 "You see: ".
struct BarkPrefix {
    static constexpr int kNone = 1;
    static constexpr int kSpeaker = 2;
    static constexpr int kYouSee = 3;
    static constexpr size_t kMaxName = 29;
    int mode = kNone;
    std::string name;  // at most kMaxName characters
};

class TextManager {
public:
    static constexpr int kMaxJournal = 100;
    static constexpr int kJournalFont = 9;
    static constexpr int kSkillHue = 88;
    static constexpr int kSkillFont = 3;

    // Empties the journal; prefix mode 1 and an empty speaker name.
    static void startup();
    // Frees every journal entry.
    static void shutdown();
    // Closes the journal file (after the main loop).
    static void CloseJournalFile();

    // Unless suppressJournal is set: appends an entry (the oldest goes first when 100 are kept),
    // writes the line to the journal file and updates every open journal window.
    static void AddJournalText(const char* text, int hue);
    static void AddJournalUnicode(const char16_t* text, int hue);
    // With a loaded font: prefix mode 1, then a system overhead text (no owner) at the bottom left
    // of the game view; returns it. Null when the font is not loaded.
    static CGump* AddSystemText(int hue, int font, const char* text);
    // The player's 8-bit speech within the speech allowance: queued (with the spam notice) when the
    // allowance refuses `length`; else sent with its runs of spaces collapsed and, in mode 2 (an
    // emote), between asterisks. The allowance is charged with `length`.
    static void SendSpeech(const char* text, int length, int mode);

    static JournalEntry* oldest();
    static JournalEntry* newest();
    static int count();

    // The speaker prefix the next overhead text takes (and resets).
    static BarkPrefix& prefix();
    static void SetSpeakerPrefix(const char* name);
    static void SetYouSeePrefix();
    // While set, new overhead texts do not enter the journal (restoring kept texts onto an object).
    static bool suppressJournal;

    // The skill values last known, in tenths of a percent: kept by the skill messages.
    static int32_t knownSkillValue(int skill);
    static void SetKnownSkillValue(int skill, int32_t value);
    // The unreported change of a skill (tests).
    static int32_t skillAccumulator(int skill);

    // The open journal file, or null (tests).
    static std::FILE* journalFile();
};

// Replaces every run of spaces by one space; texts shorter than 2 characters stay as they are.
void CollapseSpaces(char* text);
// A skill's new value (tenths of a percent) against the last known one: the change accumulates,
// and once it reaches "SkillReportDiff" the system text tells this change (hue 88, font 3).
// The caller stores the new value afterwards (TextManager::SetKnownSkillValue).
void ShowSkillChange(int skill, int32_t newValue);

// The colour UTF-16 text is drawn in for a hue number: colour 30 of its ramp, white for hue 0 or a
// number outside the table.
uint16_t UnicodeTextColour(int hue);
// The same for a hue table entry index (0-2999), as the server's gump layouts give it.
uint16_t UnicodeTextColourOfEntry(int index);
