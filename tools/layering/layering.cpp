#include "layering.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace layering {
namespace fs = std::filesystem;

const Layers::Folder* Layers::find(const std::string& name) const
{
    for (const Folder& f : folders)
        if (f.name == name) return &f;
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

bool isFolderName(const std::string& w)
{
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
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
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return false;
    quoted = line[i] == '"';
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

bool parseLayers(const std::string& text, Layers& out, std::vector<std::string>& errors)
{
    out = Layers{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, level = 0;
    size_t before = errors.size();
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        std::string where = "layers.txt:" + std::to_string(lineNo) + ": ";
        if (w[0] == "allow") {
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
        if (system)
            for (Layers::Folder& f : out.folders)
                if (f.level == level) f.system = true;
        if (any) ++level;
    }
    return errors.size() == before;
}

std::vector<Violation> checkTree(const std::string& srcDir, const Layers& layers)
{
    std::vector<Violation> out;
    fs::path root(srcDir);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory()) {
            std::string name = entry.path().filename().string();
            if (!layers.find(name))
                out.push_back({name + "/", 0, "folder '" + name + "' is not in the layer table (layers.txt)"});
            for (const auto& e : fs::recursive_directory_iterator(entry.path()))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());

    for (const fs::path& path : files) {
        std::string ext = path.extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::string rel = fs::relative(path, root).generic_string();
        size_t slash = rel.find('/');
        const Layers::Folder* own = slash == std::string::npos ? nullptr : layers.find(rel.substr(0, slash));
        if (slash != std::string::npos && !own) continue;  // reported above, once for its folder
        std::istringstream in(readFile(path));
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            std::string header;
            bool quoted = false;
            if (!includedHeader(line, header, quoted)) continue;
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
            size_t hs = header.find('/');
            if (hs == std::string::npos || !own) continue;  // a header beside the file, or the main file
            std::string target = header.substr(0, hs);
            if (target == own->name) continue;
            const Layers::Folder* to = layers.find(target);
            if (!to) {
                if (fs::is_directory(root / target))
                    out.push_back({rel, lineNo, "includes \"" + header + "\" of folder '" + target +
                                                    "', which is not in the layer table"});
                continue;
            }
            if (to->level == own->level)
                out.push_back({rel, lineNo, "includes \"" + header + "\": " + target + " and " + own->name +
                                                " are peers in layers.txt and include none of each other"});
            else if (to->level > own->level)
                out.push_back({rel, lineNo, "includes \"" + header + "\": " + target + " is above " + own->name +
                                                " in layers.txt; call upward through a hook that " + own->name +
                                                " declares"});
        }
    }
    return out;
}

std::string format(const Violation& v)
{
    std::string out = "src/";
    out.append(v.file);
    if (v.line) out.append(":").append(std::to_string(v.line));
    return out.append(": ").append(v.message);
}

}  // namespace layering
