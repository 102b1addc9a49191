// The language manager and language sections.
#include "language/language.h"

#include "base/iff.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "config/config_file.h"
#include "language/translation_server.h"
#include "platform/locale.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// An upper bound checked before a TKEY record's keys are read, so a damaged count fails the
// section instead of growing the key list. Exactly 1000 keys still pass.
constexpr int kMaxKeysPerRecord = 1000;
// Larger CODE chunks are skipped. The string buffers in loadLanguageCodes are one byte longer than
// this, so a string as long as the whole chunk still has room for its terminator.
constexpr size_t kMaxCodeChunk = 1024;

// One instance holds everything between startup and shutdown. `user` points into `codes`, so
// `codes` must not change once `user` is set; startup reads the whole code list first for that
// reason.
struct ManagerState {
    bool started = false;
    std::vector<LanguageCode> codes;  // later entries of the file first, the default last
    char userCode[4] = {0, 0, 0, 0};
    const LanguageCode* user = nullptr;
    // Owns the sections. Callers hold raw pointers to them, which end at shutdown or when a forced
    // load drops the section.
    std::vector<std::unique_ptr<LanguageSection>> sections;  // newest first
    // The sections no file held ("file|code|section", lower case): not searched for again until a
    // forced load asks.
    std::unordered_set<std::string> failed;
};

// Builds the key for `failed`. Lower case matches the case-blind comparisons in findLoaded, so
// "Options", "ENU", "Options" and "options", "enu", "options" both give "options|enu|options".
std::string failureKey(const char* fileName, const char* code, const char* sectionName)
{
    std::string key = std::string(fileName) + '|' + code + '|' + sectionName;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 can have.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Created at the first call and never deleted, so code that runs during static destruction can
// still use it.
ManagerState& state()
{
    static ManagerState* s = new ManagerState();
    return *s;
}

// Relies on startup pushing the built-in English entry before the file's entries go in at the
// front. Null before startup and after shutdown, when the list is empty.
const LanguageCode* defaultCode()
{
    ManagerState& s = state();
    return s.codes.empty() ? nullptr : &s.codes.back();
}

// Keeps at most three characters, lower-cased and terminated: "ENUS" becomes "enu". A null source
// gives an empty code, which setLanguageDefaults takes as "not chosen yet".
void setCode(char (&dest)[4], const char* src)
{
    size_t i = 0;
    for (; i < 3 && src && src[i]; ++i) dest[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i])));
    dest[i] = '\0';
}

// Searches from the front, so of two entries with the same code the later one in the file wins,
// and an "enu" entry from the file hides the built-in one.
const LanguageCode* findCode(const char* code)
{
    for (const LanguageCode& c : state().codes)
        if (equalsNoCase(c.code, code)) return &c;
    return nullptr;
}

// Compares only what setCode would keep, so "ENUS" and "enu" count as the same language.
bool sameCode3(const char* a, const char* b)
{
    char x[4], y[4];
    setCode(x, a);
    setCode(y, b);
    return std::strcmp(x, y) == 0;
}

// Adds the languages of langcode.iff in front of the built-in default. Each failure here is
// survivable: entries already read stay, and with no usable file the list still has the default
// that startup put in.
void loadLanguageCodes()
{
    std::string bytes;
    if (!readClientFile("language/langcode.iff", bytes) && !readClientFile("langcode.iff", bytes)) bytes.clear();
    if (bytes.empty()) {
        ZQReport::warning("LanguageManager::loadLanguageCodes: file 'langcode.iff'. no bytes read.\n");
        return;
    }
    ZQReport::debug("LanguageManager::loadLanguageCodes: loaded %d bytes from file 'langcode.iff'.\n",
                      static_cast<int>(bytes.size()));
    Iff iff(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    iff.setName("langcode.iff");
    const char* fn = "LanguageManager::loadLanguageCodes:";
    if (!iff.enterForm(makeIffTag("DATA")) || !iff.enterForm(makeIffTag("LANG")) || !iff.enterForm(makeIffTag("WIN3")))
        return;
    while (!iff.atEnd() && !iff.failed()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == 0) {
            iff.reportError(fn, "Very Strange Error. Maybe Premature EOF?", false);
            break;
        }
        if (iff.isChunk(makeIffTag("CODE"))) {
            if (!iff.enterChunk(makeIffTag("CODE"))) break;
            // Only the reading is skipped for an oversized chunk; the exitChunk below still runs,
            // so the loop goes on with the next block.
            if (iff.lastChunkLength() > kMaxCodeChunk) {
                iff.reportError(fn, "Ignoring Unusually large CHUNK CODE.", false);
            } else {
                char code[kMaxCodeChunk + 1], name[kMaxCodeChunk + 1], country[kMaxCodeChunk + 1];
                if (iff.readString(code, sizeof code)) {
                    int32_t id = iff.readInt32(false);
                    if (iff.readString(name, sizeof name) && iff.readString(country, sizeof country)) {
                        LanguageCode c;
                        setCode(c.code, code);
                        // Only the low byte of the id is kept, so 265 becomes 9; 63 is stored as
                        // 0.
                        c.id = static_cast<uint8_t>(id == 63 ? 0 : id & 0xFF);
                        c.name = name;
                        c.country = country;
                        // Inserting at the front keeps the default last, as defaultCode needs. It
                        // also moves the entries, so no pointer into `codes` may be held across
                        // this loop.
                        state().codes.insert(state().codes.begin(), c);
                    }
                }
            }
            if (!iff.exitChunk(makeIffTag("CODE"), false)) break;
        } else {
            iff.reportError(fn, "Ignoring Unexpected FORM or CHUNK.", false);
            // Skip the block: enter and leave it whichever kind it is.
            if (iff.isForm()) {
                if (!iff.enterForm() || !iff.exitForm()) break;
            } else if (!iff.enterChunk(tag) || !iff.exitChunk(tag, false)) {
                break;
            }
        }
    }
    if (iff.failed()) {
        ZQReport::error("LanguageManager::loadLanguageCodes: 'langcode.iff' is damaged; using the languages read so "
                        "far.\n");
        return;
    }
    iff.exitForm(makeIffTag("WIN3"));
    iff.exitForm(makeIffTag("LANG"));
    iff.exitForm(makeIffTag("DATA"));
    ZQReport::debug("LanguageManager::loadLanguageCodes: loaded language codes.\n");
}

void logUserCode()
{
    ZQReport::debug("LanguageManager::setUserLanguageCodeString: userLanguageCodeString='%s'.\n", state().userCode);
}

// Settles userCode and `user` together. startup calls it once with an empty code, which is then
// taken from the system locale, and again if the configuration names a code, when the locale step
// is passed over. A code not in the list falls back to "enu", which startup has always put there,
// so `user` is not null afterwards.
void setLanguageDefaults()
{
    ManagerState& s = state();
    ZQReport::debug("LanguageManager::setLanguageDefaults: start...\n");
    if (s.userCode[0] == '\0') {
        std::string sys = LanguageManager::codeForLocale(platform::systemLocale());
        // A locale the table knows wins, so "de_AT.UTF-8" gives "dea"; otherwise the default
        // entry's code is used, and "enu" if the list is empty.
        setCode(s.userCode, sys.empty() ? (defaultCode() ? defaultCode()->code : "enu") : sys.c_str());
        logUserCode();
    }
    s.user = findCode(s.userCode);
    if (!s.user) {
        ZQReport::warning("LanguageManager::setLanguageDefaults: Your O.S. is currently running in a language not "
                          "supported by the Translation Server. Text may not be translated for you.\n");
        setCode(s.userCode, "enu");
        logUserCode();
        s.user = findCode(s.userCode);
    }
    ZQReport::debug("LanguageManager::setLanguageDefaults: stop...\n");
}

// Looks in up to three passes: the language asked for, the user's, then the default. A section
// carries the code its file states, so one asked for as "deu" but loaded from an English file is
// found by a later pass, not the first. With thisLanguageOnly the search ends after the first
// pass.
LanguageSection* findLoaded(const char* file, const char* code, const char* section, bool thisLanguageOnly)
{
    ManagerState& s = state();
    auto look = [&](const char* c) -> LanguageSection* {
        for (auto& sec : s.sections)
            if (equalsNoCase(sec->fileName().c_str(), file) && sameCode3(sec->code(), c) &&
                equalsNoCase(sec->sectionName().c_str(), section))
                return sec.get();
        return nullptr;
    };
    if (LanguageSection* found = look(code)) return found;
    if (thisLanguageOnly) return nullptr;
    if (LanguageSection* found = look(s.userCode)) return found;
    return defaultCode() ? look(defaultCode()->code) : nullptr;
}

// Each preloaded section has the same name as its file, so one name serves for both arguments. The
// results are ignored; the sections stay in the manager for later loadSection calls to find.
void preLoad()
{
    ZQReport::debug("LanguageManager::preLoad.\n");
    ZQReport::debug("LanguageManager::preLoad: user language set to '%s'.\n", state().userCode);
    for (const std::string& name : LanguageManager::preloadedSectionNames())
        LanguageManager::loadSection(name.c_str(), state().user, name.c_str());
    // The preload only tries: a section it missed is searched for once more when first asked for.
    state().failed.clear();
}

}  // namespace

std::vector<std::string> LanguageManager::preloadedSectionNames()
{
    std::vector<std::string> names = {"intro",   "gt_0000", "gt_1010", "gt_2000",  "gt_2310", "gt_2400",
                                      "gt_5000", "gt_5400", "skilname", "chat",    "options"};
    // Gives "1gen" to "6gen", then "skill01" to "skill46"; the zero is added below 10 only. With
    // the 11 fixed names that makes 63.
    for (int i = 1; i <= 6; ++i) names.push_back(std::to_string(i) + "gen");
    for (int i = 1; i <= 46; ++i) names.push_back((i < 10 ? "skill0" : "skill") + std::to_string(i));
    return names;
}

// Turns a locale name into a three-letter code, or an empty string when no row fits, as for "C".
// The encoding and modifier are cut off first, so "pt_BR.UTF-8" is looked up as "pt_BR" and gives
// "ptb".
std::string LanguageManager::codeForLocale(const std::string& locale)
{
    struct Row {
        const char* prefix;  // language, or language_COUNTRY
        const char* code;
    };
    // The first matching row wins, so rows with a country must stand before the plain row of their
    // language. With "fr" ahead of "fr_CA", Canadian French would come out as "fra" instead of
    // "frc".
    static const Row rows[] = {
        {"en_US", "enu"}, {"en_GB", "eng"}, {"en_AU", "ena"}, {"en_CA", "enc"}, {"en_NZ", "enz"}, {"en_IE", "eni"},
        {"en", "enu"},    {"de_CH", "des"}, {"de_AT", "dea"}, {"de", "deu"},    {"fr_CA", "frc"}, {"fr_BE", "frb"},
        {"fr_CH", "frs"}, {"fr", "fra"},    {"es_MX", "esm"}, {"es", "esp"},    {"it", "ita"},    {"nl_BE", "nlb"},
        {"nl", "nld"},    {"pt_BR", "ptb"}, {"pt", "ptg"},    {"sv", "sve"},    {"nb", "nor"},    {"nn", "non"},
        {"no", "nor"},    {"da", "dan"},    {"fi", "fin"},    {"ja", "jpn"},    {"ko", "kor"},    {"zh_TW", "cht"},
        {"zh_HK", "zhh"}, {"zh", "chs"},    {"ru", "rus"},    {"pl", "plk"},    {"cs", "csy"},    {"hu", "hun"},
        {"tr", "trk"},    {"el", "ell"},    {"is", "isl"},
    };
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    for (const Row& r : rows) {
        std::string p = r.prefix;
        // A two-letter row also takes any country of its language: "es_AR" matches no full row and
        // reaches "es", giving "esp". The underscore keeps a longer language name such as "fil_PH"
        // from matching "fi".
        if (base == p || (p.size() == 2 && base.rfind(p + "_", 0) == 0)) return r.code;
    }
    return std::string();
}

bool LanguageManager::isStarted() { return state().started; }

// The order counts: the default entry, then the file's languages, then the user's code, and only
// then the sections, which are chosen by that code. A second call returns at once, whatever its
// preload argument; loadStartupSections does a preload that was put off.
void LanguageManager::startup(Preload preload)
{
    ManagerState& s = state();
    if (s.started) return;
    s.started = true;
    LanguageCode def;
    setCode(def.code, "enu");
    def.id = 101;
    def.name = "English";
    def.country = "United States";
    s.codes.push_back(def);
    loadLanguageCodes();
    setLanguageDefaults();
    std::string configured;
    // A configured code replaces the one from the system locale. setLanguageDefaults runs again
    // because `user` still points at the old entry and the new code may be unknown, in which case
    // it becomes "enu".
    if (getZQCfgDirective("UserLanguageCodeString", configured) && !configured.empty()) {
        setCode(s.userCode, configured.c_str());
        logUserCode();
        setLanguageDefaults();
    }
    LanguageTranslationServer::install();
    LanguageTranslationServer::setUserLanguageCode(s.userCode);
    ZQReport::debug("LanguageManager::findSupportedLanguages.\n");
    if (preload == Preload::Now) preLoad();
    ZQReport::message("LanguageManager::startup: user language set to '%s'.\n", s.userCode);
}

// Does nothing before startup, since there is no user language to choose files by.
void LanguageManager::loadStartupSections()
{
    if (state().started) preLoad();  // sections asked for meanwhile are loaded already and kept
}

// Ends every pointer handed out to a section or language entry. Emptying userCode makes the next
// startup work the language out from the locale again, and clearing the failures lets it search
// for missing files anew.
void LanguageManager::shutdown()
{
    ManagerState& s = state();
    if (!s.started) return;
    LanguageTranslationServer::uninstall();
    s.sections.clear();
    s.failed.clear();
    s.codes.clear();
    s.user = nullptr;
    s.userCode[0] = '\0';
    s.started = false;
}

// Points into the manager's list: null before startup, and not to be kept past shutdown.
const LanguageCode* LanguageManager::getUserLanguage() { return state().user; }
const char* LanguageManager::getUserLanguageCodeString() { return state().userCode; }

// Falls back to the default entry's name, then to an empty string when nothing is loaded, so the
// result is never null.
const char* LanguageManager::getLanguageName()
{
    if (const LanguageCode* c = findCode(state().userCode)) return c->name.c_str();
    if (const LanguageCode* d = defaultCode()) return d->name.c_str();
    ZQReport::error("LanguageManager::getLanguageName: cannot get language name. would be returning NULL.\n");
    return "";
}

// Null asks for the user's language and gives 0 if none is set. An unknown code gets the default's
// id, 101, so the result alone does not tell whether the code was known.
int LanguageManager::getLanguageId(const char* code)
{
    if (!code) return state().user ? state().user->id : 0;
    if (const LanguageCode* c = findCode(code)) return c->id;
    return defaultCode() ? defaultCode()->id : 101;
}

const char* LanguageManager::getDefaultFileExtension()
{
    if (const LanguageCode* d = defaultCode()) return d->code;
    ZQReport::error("LanguageManager::getDefaultFileExtension: shouldn't really be here. perhaps "
                    "'defaultLanguageCode' was not set?\n");
    return "enu";
}

const char* LanguageManager::getDefaultLanguageCodeString()
{
    const LanguageCode* c = defaultCode();
    return c ? c->code : "enu";
}

// A null language is passed on as a null code, which the other overload replaces with the user's
// code.
LanguageSection* LanguageManager::loadSection(const char* fileName, const LanguageCode* language,
                                              const char* sectionName, bool force, bool report, bool thisLanguageOnly)
{
    return loadSection(fileName, language ? language->code : nullptr, sectionName, force, report, thisLanguageOnly);
}

// Answers from the loaded sections first, then from the remembered failures, and reads files only
// when neither has the answer. The manager keeps ownership of the result. Null means a missing
// name argument, no file found in any fallback language, or a damaged file.
LanguageSection* LanguageManager::loadSection(const char* fileName, const char* languageCode, const char* sectionName,
                                              bool force, bool report, bool thisLanguageOnly)
{
    ManagerState& s = state();
    if (!fileName || !sectionName) return nullptr;
    const char* code = languageCode ? languageCode : s.userCode;
    if (force) {
        ZQReport::warning("LanguageManager::loadSection: forcing load of section '%s' from file '%s'\n", sectionName,
                          fileName);
        // Drops the newest copy under these names, whatever its language, so pointers to that
        // section end here. Stopping after the erase also matters because the iterator is no
        // longer valid.
        for (auto it = s.sections.begin(); it != s.sections.end(); ++it) {
            if (equalsNoCase((*it)->fileName().c_str(), fileName) &&
                equalsNoCase((*it)->sectionName().c_str(), sectionName)) {
                s.sections.erase(it);
                break;
            }
        }
    }
    if (LanguageSection* found = findLoaded(fileName, code, sectionName, thisLanguageOnly)) return found;
    const std::string key = failureKey(fileName, code, sectionName);
    // A forced load forgets the earlier failure for this exact file, code and section, so the
    // files are searched again; failures kept under other codes stay.
    if (force) s.failed.erase(key);
    else if (s.failed.count(key)) return nullptr;  // searched for and logged once already
    auto section = std::make_unique<LanguageSection>();
    if (!section->load(fileName, code, sectionName)) {
        if (report)
            ZQReport::error("LanguageManager::loadSection: no section <%s> found for language <%s> in file <%s>.\n",
                            sectionName, s.userCode, fileName);
        // Remembered even when `report` is off, so a quiet attempt also keeps later unforced calls
        // from searching the disk.
        s.failed.insert(key);
        return nullptr;
    }
    // Goes to the front so the newest is found first. Only the owning pointers move in the vector;
    // the sections stay where they are, so pointers given out earlier remain valid.
    s.sections.insert(s.sections.begin(), std::move(section));
    return s.sections.front().get();
}

// Tries the code asked for, the user's, then the default, each first as a plain name and then
// under language/. For "options" in "deu" with a user code of "fra", that is options.deu,
// language/options.deu, options.fra and so on to language/options.enu. The first file that can be
// read decides: if it is damaged, the load fails without trying the rest.
bool LanguageSection::load(const char* fileName, const char* code, const char* sectionName)
{
    (void)sectionName;  // the section's name is the one its file gives
    ManagerState& s = state();
    std::string bytes, found;
    const char* codes[3] = {code, s.userCode, defaultCode() ? defaultCode()->code : "enu"};
    for (const char* c : codes) {
        // An empty code would only make a name ending in a dot; the user's code is empty before
        // startup.
        if (!c || !*c) continue;
        std::string name = std::string(fileName) + "." + c;
        for (const std::string& candidate : {name, "language/" + name}) {
            if (readClientFile(candidate, bytes)) {
                found = candidate;
                break;
            }
        }
        if (!found.empty()) break;
    }
    if (found.empty()) {
        ZQReport::warning("LanguageSection::load: cannot load from file '%s'.\n", fileName);
        return false;
    }
    // Stores the name as asked for, without language or folder, because findLoaded compares it
    // with the name given to loadSection.
    m_fileName = fileName;
    if (!parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), found)) {
        ZQReport::error("LanguageSection::load: file '%s' is damaged; section not loaded.\n", found.c_str());
        return false;
    }
    m_loaded = true;
    return true;
}

// Parses a section already in memory. The name goes only to the reader, and m_fileName is left
// alone.
bool LanguageSection::loadFromBytes(const uint8_t* data, size_t size, const char* name)
{
    m_loaded = parse(data, size, name ? name : "");
    return m_loaded;
}

// INFO must be the first chunk, since its string count sizes every table; the others may come in
// any order, and unknown ones are skipped. On false the members may be half filled, so the object
// should be dropped, as loadSection does.
bool LanguageSection::parse(const uint8_t* data, size_t size, const std::string& name)
{
    Iff iff(data, size);
    iff.setName(name.c_str());
    const char* fn = "LanguageSection::load:";
    if (!iff.enterForm(makeIffTag("DATA")) || !iff.enterForm(makeIffTag("LANG")) ||
        !iff.enterChunk(makeIffTag("INFO")))
        return false;
    char code[64], section[256];
    if (!iff.readString(code, sizeof code)) return false;
    // The language comes from the file itself, not from its extension, and this is the code
    // findLoaded compares.
    setCode(m_code, code);
    m_charSize = iff.readInt32(false);
    m_info2 = iff.readInt32(false);
    if (!iff.readString(section, sizeof section)) return false;
    m_sectionName = section;
    m_info4 = iff.readInt32(false);
    m_stringCount = iff.readInt32(false);
    if (iff.failed()) return false;
    if (iff.charsLeft() != 0) iff.reportError(fn, "Extra data in CHUNK INFO.", true);
    if (m_charSize != 1 && m_charSize != 2) iff.reportError(fn, "Illegal character size.", true);
    if (m_stringCount <= 0) iff.reportError(fn, "stringCount <= 0.", true);
    // A count beyond what the file could hold is as broken as a negative one.
    if (!iff.failed() && static_cast<size_t>(m_stringCount) > size) iff.reportError(fn, "stringCount too large.", true);
    if (iff.failed() || !iff.exitChunk(makeIffTag("INFO"), false)) return false;
    // The count is known to be positive and no larger than the file, which bounds this allocation.
    // Texts start out empty, so a section without a TEXT chunk gives empty strings, not null.
    m_texts.assign(static_cast<size_t>(m_stringCount), UnicodeString());
    const size_t n = static_cast<size_t>(m_stringCount);

    // Reads n records of `fields` little-endian integers from the current chunk into the outputs.
    auto readTable = [&](IffTag tag, std::initializer_list<std::vector<int32_t>*> outs) {
        if (!iff.enterChunk(tag)) return false;
        // Sized before reading, so once a table's flag is set, each number from 0 to n - 1 has an
        // entry and the getters need only their range check.
        for (std::vector<int32_t>* o : outs) o->assign(n, 0);
        // The columns are interleaved by record: for COLR the chunk holds r0, g0, b0, r1, g1, b1
        // and so on.
        for (size_t i = 0; i < n && !iff.failed(); ++i)
            for (std::vector<int32_t>* o : outs) (*o)[i] = iff.readInt32(false);
        return !iff.failed() && iff.exitChunk(tag, true);
    };

    while (!iff.atEnd() && !iff.failed()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == 0) {
            iff.reportError(fn, "Very Strange Error. Maybe Premature EOF?", false);
            break;
        }
        if (tag == makeIffTag("COLR")) {
            std::vector<int32_t> r, g, b;
            if (!readTable(tag, {&r, &g, &b})) return false;
            m_colour.assign(n, 0);
            // Packs the parts as 0xRRGGBB: 255, 128, 0 gives 16711680 + 32768 + 0 = 0xFF8000.
            // Unsigned arithmetic keeps the multiplication from being a signed overflow.
            for (size_t i = 0; i < n; ++i)
                m_colour[i] = static_cast<uint32_t>(r[i]) * 65536u + static_cast<uint32_t>(g[i]) * 256u +
                              static_cast<uint32_t>(b[i]);
            m_hasColr = true;
        } else if (tag == makeIffTag("FONT")) {
            if (!readTable(tag, {&m_font})) return false;
            m_hasFont = true;
        } else if (tag == makeIffTag("POSN")) {
            if (!readTable(tag, {&m_x, &m_y})) return false;
            m_hasPosn = true;
        } else if (tag == makeIffTag("TIME")) {
            if (!readTable(tag, {&m_firstFrame, &m_lastFrame})) return false;
            m_hasTime = true;
        } else if (tag == makeIffTag("TKEY")) {
            if (!iff.enterChunk(tag)) return false;
            m_keys.clear();
            // A record is a text number, a key count and that many keys. The integers 7, 2, 100,
            // 101 mean that keys 100 and 101 both lead to text 7.
            for (size_t i = 0; i < n && !iff.failed(); ++i) {
                KeyRecord rec;
                rec.textNumber = iff.readInt32(false);
                int32_t k = iff.readInt32(false);
                if (k < 0 || k > kMaxKeysPerRecord) {
                    iff.reportError(fn, "TKEY record with more than 1000 keys.", true);
                    // Leaves only the record loop; the failed() check after it is what rejects the
                    // section.
                    break;
                }
                for (int32_t j = 0; j < k && !iff.failed(); ++j) rec.keys.push_back(iff.readInt32(false));
                m_keys.push_back(std::move(rec));
            }
            if (iff.failed() || !iff.exitChunk(tag, true)) return false;
            m_hasKeys = true;
        } else if (tag == makeIffTag("TEXT")) {
            if (!iff.enterChunk(tag)) return false;
            // The texts are read through this pointer, with `pos` as the only bookkeeping, so the
            // reader's own position does not advance with them.
            const uint8_t* p = iff.getCurrentPosition();
            size_t left = iff.charsLeft();
            size_t unit = static_cast<size_t>(m_charSize);
            size_t pos = 0;
            const char* textFn = "LanguageSection::loadText:";
            for (size_t i = 0; i < n; ++i) {
                std::u16string text;
                bool ended = false;
                // Asks for a whole unit before reading, so with two-byte characters an odd last
                // byte is never read past; it shows up later as an unfinished text or as data left
                // over.
                while (pos + unit <= left) {
                    // One-byte text is widened by value; two-byte text is stored low byte first,
                    // so 0x41 0x04 becomes 0x0441.
                    char16_t u = unit == 1 ? p[pos] : static_cast<char16_t>(p[pos] | (p[pos + 1] << 8));
                    pos += unit;
                    if (u == 0) {
                        ended = true;
                        break;
                    }
                    text.push_back(u);
                }
                // Each text needs its own terminator, the last one too; reaching the end of the
                // chunk does not close it.
                if (!ended) {
                    iff.reportError(textFn, "NOT ENOUGH DATA! Check string count.", true);
                    return false;
                }
                m_texts[i].Assign(text.c_str());
            }
            // The count must fit exactly: three terminated texts under a count of 2 leave bytes
            // over, and the section is rejected rather than cut short.
            if (pos != left) {
                iff.reportError(textFn, "TOO MUCH DATA! Check string count.", true);
                return false;
            }
            if (!iff.exitChunk(tag, false)) return false;
        } else {
            iff.reportError(fn, "Ignoring Unexpected FORM or CHUNK.", false);
            if (iff.isForm()) {
                if (!iff.enterForm() || !iff.exitForm()) return false;
            } else if (!iff.enterChunk(tag) || !iff.exitChunk(tag, false)) {
                return false;
            }
        }
    }
    if (iff.failed()) return false;
    iff.exitForm(makeIffTag("LANG"));
    iff.exitForm(makeIffTag("DATA"));
    return !iff.failed();
}

// With a TKEY table `number` is a key, never an index; without one it is the index itself, so 5
// strings answer to 0 to 4. The result points into the section and lasts as long as it does.
// `quiet` affects only the logging.
const UnicodeString* LanguageSection::getStr(int number, bool quiet) const
{
    if (m_hasKeys) {
        for (const KeyRecord& rec : m_keys) {
            for (int32_t key : rec.keys) {
                if (key != number) continue;
                // The record names its text by number; a number outside the table finds nothing.
                if (inRange(rec.textNumber)) return &m_texts[static_cast<size_t>(rec.textNumber)];
                if (!quiet) ZQReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
                // The first record holding the key settles the matter; later records with the same
                // key are not tried, even when this one names no valid text.
                return nullptr;
            }
        }
        if (!quiet) ZQReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
        return nullptr;
    }
    if (!inRange(number)) {
        if (!quiet) {
            ZQReport::error("FILE:%s, Function:LanguageSection::getStr: given string number (%d) out of range (0-%d)\n",
                            "LanguageSection", number, m_stringCount - 1);
            ZQReport::error("FILE:%s, Function:LanguageSection::getStr: string number (%d) is NULL !\n",
                            "LanguageSection", number);
            ZQReport::error("LanguageSection::getStr:string number (%d) is NULL !\n", number);
        }
        return nullptr;
    }
    return &m_texts[static_cast<size_t>(number)];
}

// Finds the text shown at a frame. Both ends of a range count and the first match wins: with
// ranges 0-50 and 50-90, frame 50 gives string 0. A frame in a gap returns null without a log
// entry and leaves `number` at -1. Otherwise `number` is an index that suits getX, getY, getColor
// and getFont, while getStr would take it as a key in a section with TKEY.
const UnicodeString* LanguageSection::getStrForFrame(int frame, int& number) const
{
    number = -1;
    if (!m_hasTime) {
        ZQReport::error("FILE:%s, Function:LanguageSection::getStrForFrame: no frame timing information\n",
                        "LanguageSection");
        return nullptr;
    }
    for (int i = 0; i < m_stringCount; ++i) {
        if (m_firstFrame[static_cast<size_t>(i)] <= frame && m_lastFrame[static_cast<size_t>(i)] >= frame) {
            number = i;
            return &m_texts[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

// Takes a text index, not a TKEY key. Zero also stands for a missing table or a number out of
// range, so it cannot be told from a real position of 0.
int LanguageSection::getX(int number) const { return m_hasPosn && inRange(number) ? m_x[static_cast<size_t>(number)] : 0; }
int LanguageSection::getY(int number) const { return m_hasPosn && inRange(number) ? m_y[static_cast<size_t>(number)] : 0; }

// On false `colour` is left untouched, so a caller can set its own default before the call;
// getFont treats `font` the same way.
bool LanguageSection::getColor(int number, uint32_t& colour) const
{
    if (!m_hasColr || !inRange(number)) return false;
    colour = m_colour[static_cast<size_t>(number)];
    return true;
}

bool LanguageSection::getFont(int number, int& font) const
{
    if (!m_hasFont || !inRange(number)) return false;
    font = m_font[static_cast<size_t>(number)];
    return true;
}
