// The configuration files on disk: CApp::readConfig, the single-key writers and the raw lookup.
#include "config/config_file.h"

#include "appstate/app.h"
#include "base/memory.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "config/passwords.h"
#include "data/filemanager.h"
#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_io.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const char* kGlobalConfig = "zq.cfg";

// A name taken into a folder path must stay one folder: no separators, no "." or "..", no control
// characters. Shard names come from the server and character names from the user.
bool safeFolderName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char ch : name)
        if (ch < 0x20 || ch == 0x7F || ch == '/' || ch == '\\') return false;
    return true;
}

std::string lineKey(const std::string& line)
{
    std::string key, value;
    splitConfigLine(line, key, value);
    return key;
}

bool isRememberKey(const char* key)
{
    return equalsNoCase(key, "RememberAcctPW") || equalsNoCase(key, "AcctPassword") ||
           equalsNoCase(key, "NumPassTries");
}

bool isOff(const char* value)
{
    return equalsNoCase(value, "no") || equalsNoCase(value, "off") || equalsNoCase(value, "false") ||
           equalsNoCase(value, "0");
}

// The text of one key's line, spelled as in the key table, ending with the file's line end.
std::string keyLine(const char* key, const std::string& value, const std::string& lineEnd)
{
    int row = findConfigKey(key);
    return std::string(row >= 0 ? configKeyName(row) : key) + "=" + value + lineEnd;
}

struct FoundLine {
    bool found = false;
    size_t start = 0;
    size_t next = 0;
};

FoundLine findKeyLine(const std::string& text, const char* key)
{
    FoundLine f;
    forEachConfigLine(text, [&](size_t start, size_t next, const std::string& line) {
        if (!f.found && equalsNoCase(lineKey(line).c_str(), key)) f = FoundLine{true, start, next};
    });
    return f;
}

// The value a key is written with (empty for a password key: the password goes to the store), and
// the side effects of the remember keys on the store. False when a password could not be stored:
// nothing is written then.
bool valueToWrite(const char* key, const char* value, std::string& out)
{
    out.clear();
    PasswordKey pk;
    if (passwordKeyOf(key, pk)) {
        // An account password that is not to be remembered is not stored (its line is left out).
        if (pk == PasswordKey::AcctPassword && config().DontRememberPassword) return true;
        return storePasswordForWrite(pk, value ? value : "");
    }
    if (equalsNoCase(key, "RememberAcctPW") && isOff(value)) forgetAccountPassword();
    out = value ? value : "";
    return true;
}

// The key the single-key writer is saving, named in the log line of the write (never its value).
const char* g_savingKey = nullptr;
struct SavingKey {
    explicit SavingKey(const char* key) { g_savingKey = key; }
    ~SavingKey() { g_savingKey = nullptr; }
};

// The single-key rewrite: source and destination files, and whether the remember keys are left out.
bool saveDirective(const char* key, const char* value, const std::string& perCharRel, bool perCharNames)
{
    std::string v;
    if (!valueToWrite(key, value, v)) return false;
    std::string text;
    bool fromPerChar = perCharNames && readClientFile(perCharRel, text);
    bool haveSource = fromPerChar || readClientFile(kGlobalConfig, text);
    std::string dest = perCharNames ? perCharRel : kGlobalConfig;
    bool omit = isRememberKey(key) && (perCharNames || config().DontRememberPassword);
    // Appending goes to the destination's own content (a new per-character file starts empty).
    bool sourceIsDest = haveSource && (fromPerChar || !perCharNames);
    std::string end = configLineEnd(haveSource ? text : std::string());
    std::string line = omit ? std::string() : keyLine(key, v, end);

    FoundLine f = haveSource ? findKeyLine(text, key) : FoundLine{};
    std::string result;
    if (f.found) {
        result = text.substr(0, f.start) + line + text.substr(f.next);
    } else {
        if (omit) return true;
        result = (sourceIsDest ? withFinalLineEnd(text, end) : std::string()) + line;
    }
    SavingKey saving(key);
    if (writeClientFile(dest, result, false)) return true;
    if (dest != kGlobalConfig) {
        // The character's folder does not exist (yet): the global file takes the line.
        std::string global;
        readClientFile(kGlobalConfig, global);
        std::string globalEnd = configLineEnd(global);
        std::string globalLine = omit ? std::string() : keyLine(key, v, globalEnd);
        FoundLine g = findKeyLine(global, key);
        std::string globalResult = g.found ? global.substr(0, g.start) + globalLine + global.substr(g.next)
                                           : withFinalLineEnd(global, globalEnd) + globalLine;
        if (writeClientFile(kGlobalConfig, globalResult, false)) return true;
    }
    ZQReport::error("saveConfigDirective: cannot open 'zq.cfg'. why? mode is 'wb'.\n");
    return false;
}

}  // namespace

void forEachConfigLine(const std::string& text,
                       const std::function<void(size_t start, size_t next, const std::string& line)>& f)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        std::string line = text.substr(start, i - start);
        if (line.size() > CApp::kReadLineMax) line.resize(CApp::kReadLineMax);
        if (i < text.size()) {
            char first = text[i++];
            char pair = first == '\r' ? '\n' : '\r';
            if (i < text.size() && text[i] == pair) ++i;
        }
        f(start, i, line);
    }
}

std::string clientFilePath(const std::string& relPath)
{
    return platform::joinPath(platform::userDir(platform::UserDir::Config), relPath);
}

namespace {

// The client files written while a ClientFileBatch is open, by absolute path: the last text of
// each, written once when the outermost batch closes.
struct PendingFiles {
    int depth = 0;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> keys;  // the single keys saved into each, for the log
};
PendingFiles& pending()
{
    static PendingFiles p;
    return p;
}

// Writes a client file unless it already holds exactly the text: a rewrite that changes nothing
// costs no temporary file, flush and rename, and leaves the file's time alone.
// The log line names the keys saved one at a time (a write of the whole file names none), so a run's
// writes of "zq.cfg" each say what changed.
bool writeIfChanged(const std::string& path, const std::string& text, const std::string& keys = std::string())
{
    std::string old;
    if (platform::isRegularFile(path) && platform::readWholeFile(path, old, text.size() + 1) && old == text) return true;
    if (!platform::writeFileAtomic(path, text)) return false;
    if (keys.empty()) ZQReport::debug("writeClientFile: wrote '%s' (%zu bytes).\n", path.c_str(), text.size());
    else ZQReport::debug("writeClientFile: wrote '%s' (%zu bytes): %s.\n", path.c_str(), text.size(), keys.c_str());
    return true;
}

}  // namespace

ClientFileBatch::ClientFileBatch() { ++pending().depth; }

ClientFileBatch::~ClientFileBatch()
{
    PendingFiles& p = pending();
    if (--p.depth > 0) return;
    const std::map<std::string, std::string> texts = std::exchange(p.texts, {});
    const std::map<std::string, std::string> keys = std::exchange(p.keys, {});
    for (const auto& [path, text] : texts) {
        auto k = keys.find(path);
        if (!writeIfChanged(path, text, k == keys.end() ? std::string() : k->second))
            ZQReport::playerFileError("writeClientFile: cannot write '%s'.\n", path.c_str());
    }
}

bool readClientFile(const std::string& relPath, std::string& out)
{
    if (relPath.empty()) return false;
    if (auto it = pending().texts.find(clientFilePath(relPath)); it != pending().texts.end()) {
        out = it->second;
        return true;
    }
    // The client writes these files itself, replacing them whole: its own copy is always the one.
    if (platform::isRegularFile(clientFilePath(relPath))) return platform::readWholeFile(clientFilePath(relPath), out);
    uint8_t* bytes = nullptr;
    long n = FileManager::load(relPath.c_str(), bytes);
    if (n > 0) out.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    MemoryManager::FreeMem(bytes, "FileManager::load");
    return n > 0;
}

bool writeClientFile(const std::string& relPath, const std::string& text, bool createFolder)
{
    std::string path = clientFilePath(relPath);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        std::string folder = path.substr(0, slash);
        if (createFolder) platform::makeDirs(folder);
        if (!platform::isDirectory(folder)) return false;
    }
    PendingFiles& p = pending();
    const std::string key = g_savingKey ? g_savingKey : "";
    if (p.depth > 0) {
        p.texts[path] = text;
        if (!key.empty()) {
            std::string& named = p.keys[path];
            if ((", " + named + ", ").find(", " + key + ", ") == std::string::npos) named += (named.empty() ? "" : ", ") + key;
        }
        return true;
    }
    return writeIfChanged(path, text, key);
}

std::string configLineEnd(const std::string& text)
{
    size_t i = text.find_first_of("\r\n");
    if (i == std::string::npos) return "\n";
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != text[i])
        return text.substr(i, 2);
    return text.substr(i, 1);
}

std::string withFinalLineEnd(const std::string& text, const std::string& lineEnd)
{
    if (text.empty() || text.back() == '\n' || text.back() == '\r') return text;
    return text + lineEnd;
}

void blankKeyInConfigFile(const std::string& relPath, const char* key)
{
    std::string text;
    if (!readClientFile(relPath, text)) return;
    FoundLine f = findKeyLine(text, key);
    if (!f.found) return;
    std::string result = text.substr(0, f.start) + keyLine(key, "", configLineEnd(text)) + text.substr(f.next);
    if (!writeClientFile(relPath, result, true))
        ZQReport::playerFileError("Passwords: cannot rewrite '%s' without its password.\n", relPath.c_str());
}

std::string perCharacterPath(const std::string& file)
{
    const ClientConfig& c = config();
    if (c.ShardName.empty() || c.PlayerName.empty()) return std::string();
    for (const std::string* name : {&c.AcctID, &c.ShardName, &c.PlayerName}) {
        if (!safeFolderName(*name)) {
            ZQReport::error("perCharacterPath: refusing '%s' as a folder name.\n", name->c_str());
            return std::string();
        }
    }
    return "Desktop/" + c.AcctID + "/" + c.ShardName + "/" + c.PlayerName + "/" + file;
}

bool saveConfigDirective(const char* key, const char* value)
{
    if (!key) return false;
    std::string rel = perCharacterPath(kGlobalConfig);
    return saveDirective(key, value, rel, !rel.empty());
}

bool saveConfigDirectiveGlobal(const char* key, const char* value)
{
    if (!key) return false;
    return saveDirective(key, value, std::string(), false);
}

namespace {
std::vector<std::pair<std::string, std::string>>& soonDirectives()
{
    static std::vector<std::pair<std::string, std::string>> kept;
    return kept;
}
}  // namespace

void saveConfigDirectiveSoon(const char* key, const char* value)
{
    if (!key) return;
    auto& kept = soonDirectives();
    for (auto& [k, v] : kept)
        if (k == key) {
            v = value ? value : "";
            return;
        }
    kept.emplace_back(key, value ? value : "");
}

bool flushConfigDirectives()
{
    auto kept = std::exchange(soonDirectives(), {});
    if (kept.empty()) return true;
    bool ok = true;
    ClientFileBatch batch;  // every key into its file's text, each file written once
    for (const auto& [key, value] : kept) ok = saveConfigDirective(key.c_str(), value.c_str()) && ok;
    return ok;
}

void forgetConfigDirectives() { soonDirectives().clear(); }

bool getZQCfgDirective(const char* key, std::string& out)
{
    std::string text;
    std::string rel = perCharacterPath(kGlobalConfig);
    if ((rel.empty() || !readClientFile(rel, text)) && !readClientFile(kGlobalConfig, text)) return false;
    bool found = false;
    forEachConfigLine(text, [&](size_t, size_t, const std::string& line) {
        if (found) return;
        std::string k = lineKey(line);
        if (k.empty()) return;
        ZQReport::debug("getZQCfgDirective: found '%s'.\n", k.c_str());
        if (!equalsNoCase(k.c_str(), key)) return;
        size_t at = line.find(k) + k.size();
        if (at < line.size()) ++at;  // the key's delimiter
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\f') ++end;
        out = line.substr(at, end - at);
        found = true;
    });
    return found;
}

void CApp::readConfig(const char* fileName, bool perCharacter)
{
    ConfigReadContext ctx;
    ctx.perCharacterCall = perCharacter;
    std::string text;
    std::string rel;
    if (perCharacter) {
        std::string perChar = perCharacterPath(kGlobalConfig);
        if (!perChar.empty() && readClientFile(perChar, text)) {
            ctx.perCharacterFile = true;
            applyConfigText(text, ctx, perChar);
            return;
        }
        rel = kGlobalConfig;
    } else {
        rel = fileName ? fileName : "";
    }
    if (!readClientFile(rel, text)) {
        ZQReport::error("File:%s, Function:CApp::readConfig: cannot open file ''.\n", "config_file.cpp");
        return;
    }
    applyConfigText(text, ctx, rel);
}

// Rotation of printable text by 13: codes that would pass 127 wrap back by 95 (code - 82), so that
// UnscrambleText undoes ScrambleText for every printable character.
void CApp::ScrambleText(char* text)
{
    for (; text && *text; ++text) {
        int c = static_cast<unsigned char>(*text);
        int s = c + 13;
        *text = static_cast<char>(s >= 128 ? c - 82 : s);
    }
}

void CApp::UnscrambleText(char* text)
{
    for (; text && *text; ++text) {
        int c = static_cast<unsigned char>(*text);
        int u = c - 13;
        *text = static_cast<char>(u < 32 ? c + 82 : u);
    }
}

void CApp::ScrambleText(std::string& text) { ScrambleText(text.data()); }
void CApp::UnscrambleText(std::string& text) { UnscrambleText(text.data()); }

char* CApp::ReadLine(std::FILE* file)
{
    static char buffer[kReadLineMax + 1];
    size_t n = 0;
    int ch = EOF;
    while (file && (ch = std::fgetc(file)) != EOF && ch != '\r' && ch != '\n') {
        if (n < kReadLineMax) buffer[n++] = static_cast<char>(ch);  // a longer line is cut
    }
    if (ch == '\r' || ch == '\n') {
        int pair = ch == '\r' ? '\n' : '\r';
        int next = std::fgetc(file);
        if (next != pair && next != EOF) std::ungetc(next, file);
    }
    buffer[n] = '\0';
    return buffer;
}
