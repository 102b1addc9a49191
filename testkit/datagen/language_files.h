// Writers of the language files: the language code list "langcode.iff" and section files
// "<name>.<code>" in the IFF layout (INFO, TEXT and the optional COLR, FONT, POSN, TIME, TKEY).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct LanguageCodeEntry {
    std::string code;  // three letters
    int32_t id;
    std::string name;
    std::string country;
};

struct SectionFile {
    std::string code = "enu";
    std::string name;  // the section name in INFO
    int charSize = 1;  // 1: 8-bit texts, 2: UTF-16LE texts
    std::vector<std::u16string> texts;
    // Optional tables, one entry per text (written when not empty).
    std::vector<std::array<int32_t, 3>> colours;  // r, g, b
    std::vector<int32_t> fonts;
    std::vector<std::pair<int32_t, int32_t>> positions;
    std::vector<std::pair<int32_t, int32_t>> frames;
    struct KeyRecord {
        int32_t textNumber;
        std::vector<int32_t> keys;
    };
    std::vector<KeyRecord> keys;
};

std::vector<uint8_t> langCodeIff(const std::vector<LanguageCodeEntry>& codes);
std::vector<uint8_t> sectionIff(const SectionFile& section);

// The code list of a usual install: English (US and UK), German, French, Japanese, Korean.
std::vector<LanguageCodeEntry> standardLanguageCodes();

// Writes langcode.iff, every section the client loads at start-up and the on-demand ones, with
// invented texts, into dir/language/ for each code given. False when a file cannot be written.
bool writeLanguageFiles(const std::string& dir, const std::vector<std::string>& codes = {"enu"});

// The numbered texts the demo's shard sends (0xC1), in the "cliloc-1" section, where line n holds
// number 500000 + n: a locked door, a closed hall.
namespace demonumbered {
constexpr uint32_t kDoorLocked = 500017, kHallClosed = 500018;
}  // namespace demonumbered
std::vector<std::pair<uint32_t, std::u16string>> demoNumberedTexts();

// The names of the sections the client loads at start-up.
std::vector<std::string> startupSectionNames();
// The demo intro's subtitles ("intro" section), one for each of its frame ranges.
std::vector<std::u16string> demoIntroSubtitles();
// The sections loaded when first needed that the files hold as well (the tooltip texts).
std::vector<std::string> onDemandSectionNames();

}  // namespace datagen
