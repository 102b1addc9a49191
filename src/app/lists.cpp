// The word lists: the obscenity list "zqbscene.lst" with the masking of received speech, and the
// ignore list "ignore.lst".
#include "appstate/app.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config_file.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr const char* kObscenityFile = "zqbscene.lst";
constexpr const char* kIgnoreFile = "ignore.lst";
constexpr char16_t kStoredShift = 13;  // every stored unit is the unit plus 13
// An ignore-list record is a fixed-width name field followed by a four-byte serial, with no
// separator between records.
constexpr size_t kIgnoreRecordBytes = CApp::kIgnoreNameBytes + 4;

// Rebuilds the list from 16-bit units, low byte first, each shifted by 13. The list is cleared
// before the read, so a file that cannot be read leaves it empty.
void loadObscenities(CApp& app)
{
    app.obscenities.clear();
    std::string bytes;
    if (!readClientFile(kObscenityFile, bytes)) return;
    std::u16string word;
    // Empty words are skipped, so a CR LF pair ends one word, not two. Words past kMaxObscenities
    // are dropped and longer ones are cut to kMaxObscenityUnits.
    auto endWord = [&] {
        if (!word.empty() && app.obscenities.size() < static_cast<size_t>(CApp::kMaxObscenities))
            app.obscenities.push_back(word.substr(0, CApp::kMaxObscenityUnits));
        word.clear();
    };
    // An odd last byte is ignored, as it makes no whole unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t stored = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        // The bytes 6E 00 give 110, which less 13 is 97, 'a'; a stored 23 gives 10, the line feed
        // that ends a word.
        char16_t unit = static_cast<char16_t>(stored - kStoredShift);
        if (unit == u'\n' || unit == u'\r') endWord();
        else word.push_back(unit);
    }
    // The last word may have no line end after it.
    endWord();
}

void loadIgnored(CApp& app)
{
    app.ignored.clear();
    std::string bytes;
    if (!readClientFile(kIgnoreFile, bytes)) return;
    // Only whole records are read; a shorter tail is ignored.
    for (size_t at = 0; at + kIgnoreRecordBytes <= bytes.size() && app.ignored.size() < static_cast<size_t>(CApp::kMaxIgnored);
         at += kIgnoreRecordBytes) {
        CApp::Ignored entry;
        std::memcpy(entry.name, bytes.data() + at, CApp::kIgnoreNameBytes);
        entry.name[CApp::kIgnoreNameBytes - 1] = '\0';  // a name from the file always ends
        const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data() + at + CApp::kIgnoreNameBytes);
        entry.serial = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                       static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
        app.ignored.push_back(entry);
    }
}

// Masks every occurrence of word in text: each unit becomes one of seven signs, chosen by the unit.
void maskWord(std::u16string& text, const std::u16string& word)
{
    static const char16_t kSigns[7] = {33, 64, 35, 36, 37, 38, 42};
    if (word.empty()) return;
    size_t from = 0;
    while (from < text.size()) {
        // The result counts from the search start, so from is added back to index the whole text.
        int32_t at = UnicodeFindNoCase(word.c_str(), text.c_str() + from);
        if (at < 0) break;
        size_t start = from + static_cast<size_t>(at);
        // The sign depends on the unit alone: 'a' is 97, 97 % 7 is 6, so it becomes 42, '*'.
        for (size_t i = start; i < start + word.size(); ++i) text[i] = kSigns[text[i] % 7];
        from = start + word.size();  // on after the masked occurrence: a sign is never found again
    }
}
}  // namespace

void CApp::LoadLists()
{
    CApp& app = theApp();
    loadObscenities(app);
    loadIgnored(app);
}

// Writes the layout that the loaders read: 0 saves the obscenities, any other value the ignore
// list.
void CApp::SaveLists(int which)
{
    CApp& app = theApp();
    std::string bytes;
    const char* name = which == 0 ? kObscenityFile : kIgnoreFile;
    if (which == 0) {
        auto put = [&](char16_t u) {
            char16_t stored = static_cast<char16_t>(u + kStoredShift);
            bytes += static_cast<char>(stored & 0xFF);
            bytes += static_cast<char>(stored >> 8);
        };
        for (const std::u16string& word : app.obscenities) {
            for (char16_t u : word) put(u);
            put(u'\n');
        }
    } else {
        for (const Ignored& e : app.ignored) {
            // The whole field is written, past the name's end too, so that each record keeps the
            // length loadIgnored steps by.
            bytes.append(e.name, kIgnoreNameBytes);
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>((e.serial >> (8 * i)) & 0xFF);
        }
    }
    if (!writeClientFile(name, bytes, false)) ZQReport::playerFileError("CApp::SaveLists: cannot write '%s'.\n", name);
}

bool CApp::IsIgnored(uint32_t serial)
{
    for (const Ignored& e : theApp().ignored)
        if (e.serial == serial) return true;
    return false;
}

void MaskObscenitiesInPlace(char16_t* text)
{
    if (!text) return;
    std::u16string t(text);
    for (const std::u16string& word : theApp().obscenities) maskWord(t, word);
    // Only the text's own units are copied back; the terminator already in the buffer stays.
    std::memcpy(text, t.data(), t.size() * sizeof(char16_t));  // the length never changes
}

void MaskObscenities(char* text)
{
    if (!text) return;
    std::u16string t;
    // Widening through unsigned char keeps a byte such as 0xE9 at 233 instead of sign-extending
    // it.
    for (const char* p = text; *p; ++p) t.push_back(static_cast<unsigned char>(*p));
    for (const std::u16string& word : theApp().obscenities) maskWord(t, word);
    // Narrowing loses nothing: each unit is either an original byte or a sign no greater than 64.
    for (size_t i = 0; i < t.size(); ++i) text[i] = static_cast<char>(t[i] & 0xFF);
}
