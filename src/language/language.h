// Language sections and the language manager: numbered texts in the user's language, loaded from
// section files on demand and kept for the run, with optional colours, fonts, positions, frame
// ranges and search keys per text; and the list of languages the installation offers.
#pragma once

#include "base/unicode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LanguageCode {
    char code[4] = {0, 0, 0, 0};  // three letters, lower case
    uint8_t id = 0;
    std::string name;
    std::string country;
};

class LanguageSection {
public:
    bool load(const char* fileName, const char* code, const char* sectionName);
    // Reads a section from a file's bytes (name: for messages); false for a damaged file.
    bool loadFromBytes(const uint8_t* data, size_t size, const char* name);

    int getCount() const { return m_stringCount; }
    // The text with that number (or, with search keys, the text that key names); null when there
    // is none. Unless quiet, a missing text is logged.
    const UnicodeString* getStr(int number, bool quiet = false) const;
    const UnicodeString* getStrForFrame(int frame, int& number) const;
    int getX(int number) const;
    int getY(int number) const;
    bool getColor(int number, uint32_t& colour) const;
    bool getFont(int number, int& font) const;

    bool loaded() const { return m_loaded; }
    const std::string& fileName() const { return m_fileName; }
    const char* code() const { return m_code; }
    const std::string& sectionName() const { return m_sectionName; }
    int charSize() const { return m_charSize; }

private:
    struct KeyRecord {
        int32_t textNumber;
        std::vector<int32_t> keys;
    };
    bool parse(const uint8_t* data, size_t size, const std::string& name);
    bool inRange(int number) const { return number >= 0 && number < m_stringCount; }

    bool m_loaded = false;
    std::string m_fileName;
    char m_code[4] = {0, 0, 0, 0};
    std::string m_sectionName;
    int m_charSize = 0;
    int32_t m_info2 = 0;  // read and kept, not used
    int32_t m_info4 = 0;
    int m_stringCount = 0;
    std::vector<UnicodeString> m_texts;
    std::vector<int32_t> m_firstFrame, m_lastFrame, m_x, m_y, m_font;
    std::vector<uint32_t> m_colour;
    std::vector<KeyRecord> m_keys;
    bool m_hasTime = false, m_hasPosn = false, m_hasColr = false, m_hasFont = false, m_hasKeys = false;

    friend class LanguageManager;
};

class LanguageManager {
public:
    // Starts the manager (the user's language, the translation link) and loads the sections of
    // preloadedSectionNames(), now or, with Later, when loadStartupSections() is called: the client
    // loads them just after its first frame, which needs none it does not load when it asks.
    enum class Preload { Now, Later };
    static void startup(Preload preload = Preload::Now);
    static void loadStartupSections();
    static void shutdown();

    // The section of a file in a language (only its first three letters are used; null for the
    // user's), loaded once and kept; falls back to the user's and the default language. Null when
    // no file holds it.
    static LanguageSection* loadSection(const char* fileName, const char* languageCode, const char* sectionName,
                                        bool force = false, bool report = false, bool thisLanguageOnly = false);
    static LanguageSection* loadSection(const char* fileName, const LanguageCode* language, const char* sectionName,
                                        bool force = false, bool report = false, bool thisLanguageOnly = false);

    static const LanguageCode* getUserLanguage();
    static const char* getUserLanguageCodeString();
    // The code of the installation's default language ("enu" when none is listed).
    static const char* getDefaultLanguageCodeString();
    static const char* getLanguageName();
    static int getLanguageId(const char* code = nullptr);
    static const char* getDefaultFileExtension();

    static bool isStarted();
    // The three-letter code for a system locale name such as "de_DE.UTF-8" (empty when unknown).
    static std::string codeForLocale(const std::string& locale);

    // The sections loaded at start-up.
    static std::vector<std::string> preloadedSectionNames();
};
