/*
 * Checks the include lines of a source tree against a table of folder layers. parseLayers turns
 * the table's text into folders, each with a level, and a list of exceptions; checkTree walks the
 * tree with that result and collects violations, which format turns into printable lines. Both the
 * including file and the included header are mapped to a table entry by Layers::owner, and the
 * rules then compare the two entries' levels. Parsing has to come first, since an empty table
 * makes each source folder count as unlisted.
 */
#include "layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace layering {
namespace fs = std::filesystem;

// Matches the exact name only. The pointer goes into the folders vector, so it must not be kept
// while folders are still being added.
const Layers::Folder* Layers::find(const std::string& name) const
{
    for (const Folder& f : folders)
        if (f.name == name) return &f;
    return nullptr;
}

// Finds the nearest listed folder by cutting one part at a time off the end: "a/b/c" tries
// "a/b/c", "a/b", then "a". A listed sub-folder therefore wins over its listed parent. Null when
// none of them is listed.
const Layers::Folder* Layers::owner(const std::string& folder) const
{
    std::string at = folder;
    while (!at.empty()) {
        if (const Folder* f = find(at)) return f;
        size_t slash = at.rfind('/');
        if (slash == std::string::npos) break;
        at.resize(slash);
    }
    return nullptr;
}

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A folder of src/ or a sub-folder: words of a-z and '_' joined by single '/'.
bool isFolderName(const std::string& w)
{
    if (w.empty() || w.front() == '/' || w.back() == '/' || w.find("//") != std::string::npos) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_' || c == '/'; });
}

// Whether the table names the folder or a sub-folder of it.
bool tableReaches(const Layers& layers, const std::string& folder)
{
    // The test for '/' after the prefix keeps a listed "gumps" from counting as a sub-folder of
    // "gump".
    return std::any_of(layers.folders.begin(), layers.folders.end(), [&](const Layers::Folder& f) {
        return f.name == folder || (f.name.size() > folder.size() && f.name.compare(0, folder.size(), folder) == 0 &&
                                    f.name[folder.size()] == '/');
    });
}

// For a folder that no table name holds, the folder to report: its outermost parent that the table
// does not reach at all ("newdir" for "newdir/sub"), else the folder itself (a split folder that
// holds sources of its own beside its sub-folders).
std::string unlistedFolder(const Layers& layers, const std::string& folder)
{
    // Grows the prefix part by part. With only "a/b" listed, "a/x/y" passes "a", which the table
    // reaches, and returns "a/x". For "a" itself there is no slash left, so "a" is returned.
    size_t at = 0;
    while (true) {
        size_t slash = folder.find('/', at);
        std::string prefix = folder.substr(0, slash);
        if (!tableReaches(layers, prefix) || slash == std::string::npos) return prefix;
        at = slash + 1;
    }
}

// Headers that only the system folder may include: SDL, POSIX and Linux interfaces, the libraries
// the platform layer wraps. A name ending in "/" or "*" matches as a prefix.
bool isSystemHeader(const std::string& h)
{
    static const char* const kNames[] = {
        "SDL*",     "sys/",       "netinet/",   "arpa/",    "linux/",    "unistd.h",  "fcntl.h",
        "dlfcn.h",  "pthread.h",  "poll.h",     "netdb.h",  "signal.h",  "spawn.h",   "dirent.h",
        "termios.h", "fluidsynth*", "libsecret*", "glib*",  "windows.h",
    };
    for (const char* name : kNames) {
        std::string n = name;
        // "SDL*" loses its star and matches whatever starts with "SDL"; "sys/" keeps its slash, so
        // "system.h" does not match. The other names must be equal in full.
        if (n.back() == '*') n.pop_back();
        else if (n.back() != '/') {
            if (h == n) return true;
            continue;
        }
        if (h.compare(0, n.size(), n) == 0) return true;
    }
    return false;
}

// The header of an include line ("#include <x>" or '#include "x"', blanks allowed around "#");
// false for any other line. quoted tells which form it was.
bool includedHeader(const std::string& line, std::string& header, bool& quoted)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    // The blank is optional, so "#include<x>" is taken, while "#include_next <x>" is refused
    // because '_' is neither '<' nor a quote.
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return false;
    quoted = line[i] == '"';
    // The name ends at the first closing mark, so a comment or a '\r' behind it does no harm.
    size_t close = line.find(quoted ? '"' : '>', i + 1);
    if (close == std::string::npos) return false;
    header = line.substr(i + 1, close - i - 1);
    return true;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Each line of folder names is one level, the first line being the lowest, level 0. A faulty line
// adds an error and parsing goes on, so one run reports them all.
bool parseLayers(const std::string& text, Layers& out, std::vector<std::string>& errors)
{
    out = Layers{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, level = 0;
    // The caller's list may already hold messages; only errors added here make the result false.
    size_t before = errors.size();
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        std::string where = "layers.txt:" + std::to_string(lineNo) + ": ";
        if (w[0] == "allow") {
            // The reason is required but not stored: "allow a/b.cpp c/d.h why" keeps the file and
            // the header.
            if (w.size() < 4) {
                errors.push_back(where + "an exception needs a file, the header it includes and a reason");
                continue;
            }
            out.exceptions.push_back({w[1], w[2]});
            continue;
        }
        bool system = false;
        bool any = false;
        for (const std::string& name : w) {
            if (name == "system") {
                system = true;
                continue;
            }
            if (!isFolderName(name)) {
                errors.push_back(where + "'" + name + "' is not a folder name");
                continue;
            }
            if (out.find(name)) {
                errors.push_back(where + "folder '" + name + "' is listed twice");
                continue;
            }
            out.folders.push_back({name, level, false});
            any = true;
        }
        // Applied after the whole line is read, so "system" may stand anywhere on it. Only this
        // line's folders carry the current level, as the level goes up after every line that adds
        // one.
        if (system)
            for (Layers::Folder& f : out.folders)
                if (f.level == level) f.system = true;
        // A line that adds no folder uses up no level, so the folders of the next line take this
        // number.
        if (any) ++level;
    }
    return errors.size() == before;
}

std::vector<Violation> checkTree(const std::string& srcDir, const Layers& layers)
{
    std::vector<Violation> out;
    fs::path root(srcDir);
    std::vector<std::string> reported;  // the folders already reported as not in the table
    auto reportFolder = [&](const std::string& name) {
        if (std::find(reported.begin(), reported.end(), name) != reported.end()) return;
        reported.push_back(name);
        out.push_back({name + "/", 0, "folder '" + name + "' is not in the layer table (layers.txt)"});
    };

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory()) {
            std::string name = entry.path().filename().string();
            // Catches a top folder the table does not reach even when it holds no sources. If it
            // does hold some, the later report for them has the same name and is dropped.
            if (!tableReaches(layers, name)) reportFolder(name);
            for (const auto& e : fs::recursive_directory_iterator(entry.path()))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    for (const fs::path& path : files) {
        std::string ext = path.extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        // Relative to the root and with '/' on every platform, the form in which the table and its
        // exceptions are compared.
        std::string rel = fs::relative(path, root).generic_string();
        size_t slash = rel.rfind('/');
        // Stays null for a file directly in the root. Such a file may include from any folder, but
        // the system header rule still applies to it.
        const Layers::Folder* own = nullptr;
        if (slash != std::string::npos) {
            std::string folder = rel.substr(0, slash);
            own = layers.owner(folder);
            if (!own) {  // reported once for its folder
                reportFolder(unlistedFolder(layers, folder));
                continue;
            }
        }
        std::istringstream in(readFile(path));
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            std::string header;
            bool quoted = false;
            if (!includedHeader(line, header, quoted)) continue;
            // Tested before the other rules, so an exception also covers a system header. File and
            // header must both match exactly as written.
            bool excepted = std::any_of(layers.exceptions.begin(), layers.exceptions.end(),
                                        [&](const Layers::Exception& e) { return e.file == rel && e.header == header; });
            if (excepted) continue;
            if (isSystemHeader(header)) {
                if (!own || !own->system)
                    out.push_back({rel, lineNo, "includes <" + header +
                                                    ">, a system header; only the platform layer may: call platform:: instead"});
                continue;
            }
            if (!quoted) continue;
            size_t hs = header.rfind('/');
            if (hs == std::string::npos || !own) continue;  // a header beside the file, or the main file
            std::string folder = header.substr(0, hs);
            const Layers::Folder* to = layers.owner(folder);
            if (!to) {
                std::string top = folder.substr(0, folder.find('/'));
                // A quoted header whose top folder does not exist under the root is taken to come
                // from elsewhere, such as a library, and passes.
                if (fs::is_directory(root / top)) {
                    std::string unlisted = unlistedFolder(layers, folder);
                    out.push_back({rel, lineNo, "includes \"" + header + "\" of folder '" + unlisted +
                                                    "', which is not in the layer table"});
                }
                continue;
            }
            // Both pointers come from the same vector, so equal pointers mean the same table
            // entry. Unlisted sub-folders of one listed folder thus include each other freely.
            if (to == own) continue;
            // With own at level 2, a header of level 1 passes both tests unreported, level 2 is a
            // peer and level 3 is above.
            if (to->level == own->level)
                out.push_back({rel, lineNo, "includes \"" + header + "\": " + to->name + " and " + own->name +
                                                " are peers in layers.txt and include none of each other"});
            else if (to->level > own->level)
                out.push_back({rel, lineNo, "includes \"" + header + "\": " + to->name + " is above " + own->name +
                                                " in layers.txt; call upward through a hook that " + own->name +
                                                " declares"});
        }
    }
    return out;
}

// Gives "src/a/b.cpp:12: message" for an include and "src/newdir/: message" for a folder.
std::string format(const Violation& v)
{
    std::string out = "src/";
    out.append(v.file);
    if (v.line) out.append(":").append(std::to_string(v.line));
    return out.append(": ").append(v.message);
}

}  // namespace layering
