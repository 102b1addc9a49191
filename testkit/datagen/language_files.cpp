/*
 * Makes the texts of a demo install and writes them as IFF files, one for each section and
 * language code. writeLanguageFiles goes through the section names, picks a text source for each,
 * adds the tables that some sections need, and has sectionIff turn the record into bytes. Texts
 * are found by position, so the lists keep empty entries where a number has no text. Only the
 * invented labels are given the language code; the other sources are called without it.
 */
#include "datagen/language_files.h"

#include "datagen/demo_books.h"
#include "datagen/demo_chat.h"
#include "datagen/demo_creation.h"
#include "datagen/demo_options.h"
#include "datagen/iff_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace datagen {

namespace {
// Each byte becomes one UTF-16 unit with no decoding, so the input must be plain ASCII; a UTF-8
// sequence would turn into several wrong characters.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Invented texts for a section: a recognisable label per number, in the section's language.
std::vector<std::u16string> inventTexts(const std::string& section, const std::string& code, int count)
{
    std::vector<std::u16string> texts;
    // Section "2gen" with code "enu" starts with "2gen text 0 [enu]".
    for (int i = 0; i < count; ++i) texts.push_back(widen(section + " text " + std::to_string(i) + " [" + code + "]"));
    return texts;
}

// The tooltips of the front-end screens (the "tooltips" section, numbers 100000 on): what the player
// reads over each button and field. Entries no screen uses stay empty, and so show no tooltip.
std::vector<std::u16string> demoTooltips(int count)
{
    const std::pair<int, const char*> named[] = {
        {0, "My account"},          {1, "Register an account"}, {2, "Support"},
        {3, "The account page"},    {5, "Play the intro again"}, {6, "Credits"},
        {8, "Log in"},              {9, "Your account name"},   {10, "Your password"},
        {11, "Quit"},               {15, "Pick a shard from the list"}, {18, "Back"},
        {19, "Play on the chosen shard"}, {22, "A character: click to choose it"},
        {23, "An empty slot"},      {24, "Delete the chosen character"}, {25, "Create a new character"},
        {26, "Back to the log-in"}, {27, "Play the chosen character"},
        {35, "Hair colour"},        {36, "Hair style"},         {37, "Facial hair"},
        {38, "Male or female: click to change"}, {39, "Skin tone"}, {40, "Shirt colour"},
        {41, "Pants colour"},       {42, "Skirt colour"},       {43, "Your character's name"},
        {44, "Back"},               {45, "Next"},
        {58, "Sort by ping"},       {59, "Sort by how full"},   {60, "Sort by time zone"},
    };
    // The texts start out empty and the table fills in some. The highest index named is 60, so a
    // count below 61 drops the last entries at the check in the loop.
    std::vector<std::u16string> texts(static_cast<size_t>(count));
    for (const auto& [index, text] : named)
        if (index < count) texts[static_cast<size_t>(index)] = widen(text);
    return texts;
}

// The tooltips of the in-game windows' controls, by the art number that names them (the "gt_NNNN"
// sections hold the numbers from NNNN on). Numbers no control uses stay empty and show no tooltip:
// a window's own picture (the paperdoll, the radar, a list's background) says nothing.
std::vector<std::u16string> demoArtTooltips(const std::string& section, int count)
{
    // One table serves all "gt_" sections, and its order does not matter: each call picks the
    // numbers in its own range and passes over the rest.
    const std::pair<int, const char*> named[] = {
        {2006, "Options"},
        {2009, "Log out"},
        {2012, "Journal"},
        {2015, "Skills"},
        {2018, "Chat"},
        {2021, "Peace: click for war"},
        {2024, "War: click for peace"},
        {2027, "Status"},
        {2031, "Help"},
        {2071, "No"},
        {2074, "Yes"},
        {2311, "OK"},
        {1144, "Cancel"},
        {1147, "OK"},
        {1150, "Cancel"},
        {1153, "OK"},
        {4002, "Remove"},
        {4005, "Forward"},
        {4008, "The address cards"},
        {4011, "A new message"},
        {4014, "Reply (in a web page: the pages seen)"},
        {4017, "Delete the message"},
        {4020, "Cancel"},
        {4023, "OK"},
        {4026, "Edit the description"},
        {4029, "Send"},
        {2435, "Scroll up"},
        {2437, "Scroll down"},
        {31, "Drag to scroll"},
        {5042, "OK"},
        {5200, "Cancel"},
        {5016, "Plot a course"},
        {5017, "Stop plotting"},
        {5018, "Clear the course"},
    };
    // Drops "gt_" and reads the digits as a decimal number, so "gt_0000" gives 0. A name without
    // digits there makes stoi throw.
    const int first = std::stoi(section.substr(3));
    std::vector<std::u16string> texts(static_cast<size_t>(count));
    // For "gt_2310", number 2311 goes to position 1, while 2074 lies below the first number and is
    // skipped. Checking the lower bound first keeps the index from being negative.
    for (const auto& [number, text] : named)
        if (number >= first && number - first < count) texts[static_cast<size_t>(number - first)] = widen(text);
    return texts;
}

// The number of texts to make for a section. The "gt_" sections work it out from the tooltip
// table, so a tooltip added there lengthens its section without a change here.
int textCountFor(const std::string& section)
{
    // A tooltip section reaches past the last art number it names.
    // (up to the next section's first number, where the client's lookup passes on).
    if (section.rfind("gt_", 0) == 0) {
        // Must stay in ascending order, since the loop takes the first number above the section's
        // own. 6000 serves only as the end of "gt_5400".
        const int firsts[] = {0, 1010, 2000, 2310, 2400, 4000, 5000, 5400, 6000};
        const int first = std::stoi(section.substr(3));
        // Used when no listed number is higher, so that the last section still has a range.
        int next = first + 40;
        for (int f : firsts)
            if (f > first) {
                next = f;
                break;
            }
        // A trial list over the whole range, made only to find its last named entry;
        // writeLanguageFiles builds the list again at the final length.
        const std::vector<std::u16string> named = demoArtTooltips(section, next - first);
        // Starting from 39 gives at least 40 texts. "gt_0000" names only 31 and still gets 40;
        // "gt_1010" reaches 1153, position 143, and gets 144.
        int last = 39;
        for (int i = 0; i < static_cast<int>(named.size()); ++i)
            if (!named[static_cast<size_t>(i)].empty()) last = std::max(last, i);
        return last + 1;
    }
    if (section == "skilname") return 49;
    if (section == "chat") return static_cast<int>(demoChatTexts().size());
    if (section == "intro") return 12;
    if (section == "tooltips") return 61;  // through the shard list's sort buttons (100058-100060)
    return 40;
}
}  // namespace

// The intro movie's subtitles, one for each frame range; the first three fall in the demo movie's
// 48 frames, the rest belong to a longer film.
std::vector<std::u16string> demoIntroSubtitles()
{
    // writeLanguageFiles gives each subtitle its frames by position, so one inserted here moves
    // all the later ones to later frames.
    return {u"Far out in the western sea lies the island of Orvane.",
            u"Its villages wait for travellers with a trade to learn.",
            u"Your road begins on the shore. Welcome to Orvane Online.",
            u"The smiths of Cinderfall work the ore of the burnt ridge.",
            u"The weavers of Dovecote dye their cloth in the harbour.",
            u"The scholars of Aldermoor keep the island's oldest books.",
            u"Merchants cross the ford at Emberwick with every season.",
            u"Guards keep the roads; the wilds beyond keep their own laws.",
            u"Some travellers seek gold, others a name, others a home.",
            u"What you seek is yours to choose.",
            u"Make your character, choose your city and step ashore.",
            u"The island is waiting."};
}

// Nests the forms DATA, LANG and WIN3 and puts one CODE chunk per language in the innermost. The
// strings vary in length, so chunks do too: "deu" takes 4 + 4 + 7 + 8 = 23 bytes and gets a pad
// byte.
std::vector<uint8_t> langCodeIff(const std::vector<LanguageCodeEntry>& codes)
{
    IffWriter w;
    w.beginForm("DATA");
    w.beginForm("LANG");
    w.beginForm("WIN3");
    for (const LanguageCodeEntry& c : codes) {
        w.beginChunk("CODE");
        w.appendString(c.code);
        // Little-endian, the default of appendInt32, although the block lengths around it are
        // big-endian.
        w.appendInt32(c.id);
        w.appendString(c.name);
        w.appendString(c.country);
        w.endChunk();
    }
    w.endForm();
    w.endForm();
    w.endForm();
    return w.bytes();
}

// Writes INFO and TEXT in any case, even with no texts, and each further table only when it has
// entries. Nothing here compares the table sizes with the number of texts; the caller must keep
// them in step.
std::vector<uint8_t> sectionIff(const SectionFile& s)
{
    IffWriter w;
    w.beginForm("DATA");
    w.beginForm("LANG");
    w.beginChunk("INFO");
    w.appendString(s.code);
    w.appendInt32(s.charSize);
    w.appendInt32(0);
    w.appendString(s.name);
    w.appendInt32(0);
    w.appendInt32(static_cast<int32_t>(s.texts.size()));
    w.endChunk();
    w.beginChunk("TEXT");
    for (const std::u16string& t : s.texts) {
        std::vector<uint8_t> bytes;
        for (char16_t u : t) {
            // With size 1 only the low byte is kept, so the texts must stay within codes 0-255:
            // U+00E9 becomes E9, and with size 2 E9 00. Sizes other than 1 and 2 would give an end
            // mark of a different width from the characters.
            if (s.charSize == 1) {
                bytes.push_back(static_cast<uint8_t>(u));
            } else {
                bytes.push_back(static_cast<uint8_t>(u & 0xFF));
                bytes.push_back(static_cast<uint8_t>(u >> 8));
            }
        }
        // The end mark is one zero character. An empty text is written as the mark alone and so
        // still holds its place, which keeps the numbers of the texts after it.
        for (int i = 0; i < s.charSize; ++i) bytes.push_back(0);
        w.append(bytes);
    }
    w.endChunk();
    if (!s.colours.empty()) {
        w.beginChunk("COLR");
        for (const auto& c : s.colours)
            for (int32_t v : c) w.appendInt32(v);
        w.endChunk();
    }
    if (!s.fonts.empty()) {
        w.beginChunk("FONT");
        for (int32_t f : s.fonts) w.appendInt32(f);
        w.endChunk();
    }
    if (!s.positions.empty()) {
        w.beginChunk("POSN");
        for (const auto& [x, y] : s.positions) {
            w.appendInt32(x);
            w.appendInt32(y);
        }
        w.endChunk();
    }
    if (!s.frames.empty()) {
        w.beginChunk("TIME");
        for (const auto& [first, last] : s.frames) {
            w.appendInt32(first);
            w.appendInt32(last);
        }
        w.endChunk();
    }
    if (!s.keys.empty()) {
        w.beginChunk("TKEY");
        for (const SectionFile::KeyRecord& r : s.keys) {
            w.appendInt32(r.textNumber);
            // Records differ in length, so the number of keys goes before them: a text with two
            // keys takes 4 + 4 + 8 = 16 bytes.
            w.appendInt32(static_cast<int32_t>(r.keys.size()));
            for (int32_t k : r.keys) w.appendInt32(k);
        }
        w.endChunk();
    }
    w.endForm();
    w.endForm();
    return w.bytes();
}

std::vector<LanguageCodeEntry> standardLanguageCodes()
{
    return {
        {"enu", 101, "English", "United States"}, {"eng", 102, "English", "United Kingdom"},
        {"deu", 103, "German", "Germany"},         {"fra", 104, "French", "France"},
        {"jpn", 105, "Japanese", "Japan"},         {"kor", 106, "Korean", "Korea"},
    };
}

std::vector<std::string> startupSectionNames()
{
    std::vector<std::string> names = {"intro",   "gt_0000", "gt_1010", "gt_2000",  "gt_2310", "gt_2400",
                                      "gt_5000", "gt_5400", "skilname", "chat",    "options"};
    for (int i = 1; i <= 6; ++i) names.push_back(std::to_string(i) + "gen");
    // Numbers below 10 get a leading zero: "skill01" to "skill09", then "skill10" to "skill46".
    // With the 11 fixed names and the 6 "gen" sections this makes 63 names.
    for (int i = 1; i <= 46; ++i) names.push_back((i < 10 ? "skill0" : "skill") + std::to_string(i));
    return names;
}

// Loaded when a screen first asks: the character creation's texts among them.
std::vector<std::string> onDemandSectionNames()
{
    return {"gt_4000", "tooltips", "spells", "professn", "citytext", "cliloc-1"};
}

std::vector<std::pair<uint32_t, std::u16string>> demoNumberedTexts()
{
    return {{demonumbered::kDoorLocked, u"The door is locked."},
            {demonumbered::kHallClosed, u"The hall is closed for the night."}};
}

namespace {
// The "cliloc-1" section: the demo's numbered texts at their lines, the lines between them empty.
std::vector<std::u16string> numberedSection()
{
    std::vector<std::u16string> texts;
    for (const auto& [number, text] : demoNumberedTexts()) {
        const size_t line = number - 500000;
        // The list only ever grows, so the numbers may come in any order; a number given twice
        // keeps its later text.
        if (texts.size() <= line) texts.resize(line + 1);
        texts[line] = text;
    }
    return texts;
}
}  // namespace

bool writeLanguageFiles(const std::string& dir, const std::vector<std::string>& codes)
{
    std::string folder = dir + "/language";
    std::error_code ec;
    // This form reports through the error code instead of throwing. The code is not looked at; the
    // result of the function comes from the file writes that follow.
    std::filesystem::create_directories(folder, ec);
    if (!writeFile(folder + "/langcode.iff", langCodeIff(standardLanguageCodes()))) return false;
    for (const std::string& code : codes) {
        std::vector<std::string> names = startupSectionNames();
        for (const std::string& name : onDemandSectionNames()) names.push_back(name);
        for (const std::string& name : names) {
            // A fresh record for each section, so that tables set for one do not carry over to the
            // next. charSize stays 1, which means the texts are written one byte per character.
            SectionFile s;
            s.code = code;
            s.name = name;
            // The options window's layout text, the chat's texts, the tooltips; every other section
            // invented texts.
            s.texts = name == "options"    ? demoOptionsLayout()
                      : name == "chat"     ? demoChatTexts()
                      : name == "professn" ? demoProfessionTexts()
                      : name == "citytext" ? demoCityTexts()
                      : name == "tooltips" ? demoTooltips(textCountFor(name))
                      : name == "spells"   ? demoSpellTexts()
                      : name == "cliloc-1" ? numberedSection()
                      : name.rfind("gt_", 0) == 0 ? demoArtTooltips(name, textCountFor(name))
                                           : inventTexts(name, code, textCountFor(name));
            // The invented labels chosen above for this section are replaced here, and the frame
            // ranges are counted from the replacement, so the texts must be set first.
            if (name == "intro") {
                // Subtitles: one frame range each; the first three fall in the demo's intro movie.
                s.texts = demoIntroSubtitles();
                // Ranges start 16 frames apart and leave 4 frames without text between them: 2-13,
                // 18-29, 34-45, and the fourth starts at 50.
                for (int i = 0; i < static_cast<int>(s.texts.size()); ++i) s.frames.push_back({i * 16 + 2, i * 16 + 13});
            }
            if (name == "1gen") {
                // The first tutorial page's texts stand at their places on the picture.
                s.texts = {u"Welcome to the island", u"Walk with the right mouse button held where you want to go.",
                           u"Double-click yourself to see what you carry."};
                // Positions, colours and fonts each hold three entries that match the three texts
                // by position; a text added above needs an entry in all three.
                s.positions = {{40, 40}, {40, 380}, {40, 410}};
                s.colours = {{255, 240, 160}, {255, 255, 255}, {255, 255, 255}};
                s.fonts = {1, 1, 1};
            }
            // The first failure ends the run for all remaining sections and codes. Files written
            // before it stay on disk.
            if (!writeFile(folder + "/" + name + "." + code, sectionIff(s))) return false;
        }
    }
    return true;
}

}  // namespace datagen
