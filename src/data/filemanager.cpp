/*
 * Finds files by name in an ordered list of folders and keeps a table of the names opened. startup
 * builds the list: the config folder, the install folder, the optional second folder, then their
 * tutorial folders; open and several others run it when it has not run yet. A read tries the exact
 * spelling in every folder before ignoring case, while open sends writes to the config folder.
 * Every open makes its own stream, recorded under its name, and close, read, seek and load find
 * the entry from the stream. Names stay listed after their streams close, until shutdown clears
 * the table.
 */
#include "data/filemanager.h"

#include "base/memory.h"
#include "base/report.h"
#include "platform/dirs.h"
#include "platform/file_io.h"
#include "platform/settings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names a folder holds, as last listed, with the folder's change time then: the search that
// ignores case lists a folder again only when an entry was added, removed or renamed since (each
// changes the folder's time); the start looks up some sixty language files that way in three
// folders. A listing is trusted only when it was taken well after the folder's last change, since
// the system sets change times from a coarse clock and a change right after a listing could keep
// the same time.
struct FolderListing {
    // Read before the folder is listed, so a change made during the listing gives a newer time and
    // the stored names are not used again.
    fs::file_time_type changed;
    bool settled = false;  // listed more than kSettled after `changed`
    std::vector<std::string> names;
};
constexpr auto kSettled = std::chrono::milliseconds(100);

// Guards g_listings alone; the search paths and the open-file table are used without a lock.
std::mutex g_listingsMutex;
std::map<std::string, FolderListing> g_listings;

// The names in `folder` equal to `component` but for case (none when the folder cannot be read).
std::vector<std::string> namesIgnoringCase(const fs::path& folder, std::string_view component);


// One name that was opened, with its streams. The entry outlives them: with `streams` empty it
// still remembers where the name was found.
struct OpenFile {
    // The spelling of the first open; openAbsolute matches it exactly, case included.
    std::string givenName;
    std::string relativeName;  // givenName as a "/" path, compared without case
    // The path the streams are opened from. It changes when a name found in a data folder is later
    // opened for writing.
    std::string actualName;
    // The mode of the first open; reopening leaves it as it is.
    std::string accessMode;
    std::vector<std::FILE*> streams;  // every stream opened for this name that is still open
    // Counts the opens made so far; close does not lower it.
    int timesOpened = 0;
    // The size when the name was last opened, not followed while a stream writes.
    int64_t size = 0;
    int numreads = 0;
};

const char* const kPathSeparator = "/";

// Set while startup runs, so that autoStart does not enter it a second time.
bool g_starting = false;
bool g_started = false;
std::string g_hdPath;
std::string g_cdPath;
std::string g_writePath;
// In order of priority. Each path ends in "/", so a relative name can be appended directly.
std::vector<std::string> g_searchPaths;
// One entry per name, closed ones included, at most MAX_OPEN_FILES.
std::vector<OpenFile> g_openFiles;

// Compares byte by byte, so a letter made of several bytes is not folded as one. The cast is
// needed because tolower is undefined for negative char values.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// True for a mode that can change the file: "r+b", "wb" and "ab" do, "rb" does not.
bool writesFile(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Gives 0 when the size cannot be read, which load then treats like an empty file.
int64_t fileSize(const std::string& path)
{
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

// fopen, but a folder is never a file (glibc opens folders for reading).
std::FILE* openStream(const std::string& path, const char* mode)
{
    if (isDirectory(path)) return nullptr;
    return platform::openFile(path, mode);
}

// A plain prefix test. It relies on the write path's closing "/": "/cfg/" does not match
// "/cfgold/a". Without the check for an empty write path, every path would match.
bool underWritePath(const std::string& path)
{
    return !g_writePath.empty() && path.compare(0, g_writePath.size(), g_writePath) == 0;
}

// Finds the entry by the stream's pointer, or null when the stream was not opened here or is
// already closed.
OpenFile* entryOfStream(std::FILE* stream)
{
    for (OpenFile& f : g_openFiles)
        if (std::find(f.streams.begin(), f.streams.end(), stream) != f.streams.end()) return &f;
    return nullptr;
}

void printSearchPaths(const char* heading)
{
    ZQReport::debug("%s", heading);
    for (const std::string& p : g_searchPaths) ZQReport::debug(" %s\n", p.c_str());
}

// An empty path stays empty; adding the separator would turn "not set" into the root folder.
std::string withSeparator(std::string path)
{
    if (!path.empty() && path.back() != '/') path += kPathSeparator;
    return path;
}

void autoStart(const char* who)
{
    if (g_starting || g_started) return;
    FileManager::startup();
    ZQReport::warning("FileManager::%s: had to startup FileManager. ZQ startup code needs to be re-designed!\n", who);
}

// Finds `rel` on the search paths after the write path (as it stands, then ignoring case).
std::string findOutsideWritePath(const std::string& rel)
{
    for (const std::string& sp : g_searchPaths) {
        // Both strings went through withSeparator, so comparing them as text is enough to skip the
        // write path.
        if (sp == g_writePath) continue;
        std::string p = sp + rel;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    for (const std::string& sp : g_searchPaths) {
        if (sp == g_writePath) continue;
        std::string p = FileManager::findIgnoringCase(sp, rel);
        if (!p.empty()) return p;
    }
    return std::string();
}

// Where a file opened for writing goes: the write path. For "r+" a file that exists only on
// another search path is copied there first, so the data folders are never changed.
std::string prepareWriteTarget(const std::string& rel, const char* mode)
{
    if (g_writePath.empty()) return std::string();
    std::string target = g_writePath + rel;
    // fopen does not make folders, so a name such as "a/b.txt" needs "a" made first.
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    // Only "r+" needs existing contents, as "w" and "a" create the file themselves. With "a/b.txt"
    // present only in the install folder, the copy lands at the write path plus "a/b.txt" and that
    // copy is opened.
    if (mode[0] == 'r' && !fs::exists(target, ec)) {
        std::string source = findOutsideWritePath(rel);
        if (source.empty()) return target;  // the open fails as "r+" does for a missing file
        if (!platform::copyFile(source, target)) {
            ZQReport::error("FileManager::open: cannot copy '%s' to '%s' for writing.\n", source.c_str(),
                            target.c_str());
        }
    }
    return target;
}

// Opens a file found on a search path and registers it under the name asked for. Null when it does
// not open, or (with `refused` set) when the open-file table cannot take it.
std::FILE* openAndRegister(const char* name, const std::string& path, const char* mode, bool& refused)
{
    std::FILE* s = openStream(path, mode);
    if (!s) return nullptr;
    if (!FileManager::addFile(name, path.c_str(), mode, s)) {
        // addFile does not close a stream it refuses, so it must be closed here.
        std::fclose(s);
        refused = true;
        return nullptr;
    }
    ZQReport::debug("FileManager::open: opened '%s' with mode '%s'.\n", path.c_str(), mode);
    return s;
}

}  // namespace

// Builds the state from nothing; a second call does nothing until shutdown has run. The order of
// the addSearchPath calls is the order of the search, so moving one changes which copy of a file
// is found.
void FileManager::startup()
{
    ZQReport::debug("FileManager::startup: starting...\n");
    if (g_started) return;
    g_hdPath.clear();
    g_cdPath.clear();
    g_searchPaths.clear();
    g_openFiles.clear();
    // addFile never goes past this count, so the table does not reallocate and the pointers from
    // entryOfStream stay valid while entries are added.
    g_openFiles.reserve(MAX_OPEN_FILES);
    g_starting = true;

    // Files the client writes, and reads back, come first.
    std::string config = platform::userDir(platform::UserDir::Config);
    // An empty write path is allowed: reads still work, and open then refuses names for writing.
    g_writePath = config.empty() ? std::string() : withSeparator(config);
    if (g_writePath.empty())
        ZQReport::error("FileManager::startup: there is no config folder; files cannot be written.\n");
    else
        addSearchPath(g_writePath.c_str());

    setHDPath();
    addSearchPath(g_hdPath.c_str());
    // Adds its own search path when there is a second folder, which puts it ahead of both tutorial
    // folders.
    setCDPath();
    addSearchPath((g_hdPath + "tutorial" + kPathSeparator).c_str());
    if (!g_cdPath.empty()) addSearchPath((g_cdPath + "tutorial" + kPathSeparator).c_str());

    printSearchPaths("FileManager::startup: search paths are:\n");
    ZQReport::message("FileManager::startup: the data files are read from '%s'%s%s; settings are written to '%s'.\n",
                      g_hdPath.c_str(), g_cdPath.empty() ? "" : " and '", g_cdPath.empty() ? "" : (g_cdPath + "'").c_str(),
                      g_writePath.empty() ? "(nowhere)" : g_writePath.c_str());
    g_started = true;
    g_starting = false;
}

// Closes the streams that are still open, so any FILE* a caller kept is invalid afterwards. Does
// nothing when not started.
void FileManager::shutdown()
{
    if (!g_started) return;
    // Must come before the table is cleared, as the report is made from it.
    reportOpenFiles();
    for (OpenFile& f : g_openFiles) {
        for (std::FILE* s : f.streams) {
            ZQReport::warning("FileManager::shutdown: file '%s' is still open. closing.\n", f.actualName.c_str());
            std::fclose(s);
        }
    }
    g_openFiles.clear();
    g_searchPaths.clear();
    g_hdPath.clear();
    g_cdPath.clear();
    g_writePath.clear();
    g_started = false;
    g_starting = false;
}

bool FileManager::isStarted() { return g_started; }

// Adds a folder at the end, the lowest priority, with a closing "/" if it lacks one. A null or
// empty path is ignored; one that is too long, counting that "/", or that finds the list full is
// reported and left out. A folder added twice is listed twice.
void FileManager::addSearchPath(const char* path)
{
    if (!path || !*path) return;
    std::string p = withSeparator(path);
    if (p.size() >= MAX_SEARCH_PATH_LENGTH) {
        ZQReport::error("FileManager::addSearchPath: strlen(new_path) >= SearchPathInfo::MAX_PATH_LENGTH. path "
                        "'%s' is not added.\n",
                        p.c_str());
        return;
    }
    if (static_cast<int>(g_searchPaths.size()) >= MAX_SEARCH_PATHS) {
        ZQReport::error("FileManager::addSearchPath: numSearchPaths >= MAX_SEARCH_PATHS. path '%s' is not added.\n",
                        p.c_str());
        return;
    }
    g_searchPaths.push_back(p);
    printSearchPaths("FileManager::addSearchPath: search paths are:\n");
}

int FileManager::numSearchPaths() { return static_cast<int>(g_searchPaths.size()); }

// Null when `i` is out of range. The pointer is into the list's own string, so adding a path or
// shutting down can invalidate it.
const char* FileManager::getSearchPath(int i)
{
    return i >= 0 && i < numSearchPaths() ? g_searchPaths[static_cast<size_t>(i)].c_str() : nullptr;
}

const char* FileManager::getHDPath()
{
    autoStart("getHDPath");
    if (g_hdPath.empty())
        ZQReport::fatal("FileManager::getHDPath: HDPath is not set. maybe you have not called FileManager::startup?\n");
    return g_hdPath.c_str();
}

// An empty string means there is no second folder, which is a normal state, unlike an empty
// HDPath.
const char* FileManager::getCDPath()
{
    autoStart("getCDPath");
    return g_cdPath.c_str();
}

// Does not start the manager, so it is empty before startup, and also when there is no config
// folder.
const char* FileManager::getWritePath() { return g_writePath.c_str(); }

void FileManager::setHDPath()
{
    // "ExePath" names the program file of the install (or, from --data, the folder itself with a
    // trailing "/"); without it the running program's own file stands in.
    std::string exe = platform::Settings::get(kExePathKey).value_or(std::string());
    if (exe.empty()) exe = platform::executablePath();
    if (exe.empty())
        ZQReport::fatal("Orvane Online does not appear to be installed correctly on your system. Please re-install ZQ "
                        "by running the setup.exe program located on your ZQ CD-ROM\n");
    // Keeps everything up to the last "/": "/games/zq/client.exe" gives "/games/zq/", and
    // "/games/zq/" stays whole. A folder given without its closing "/" would lose its last part
    // and give "/games/".
    size_t cut = exe.find_last_of('/');
    g_hdPath = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    if (g_hdPath.empty()) ZQReport::fatal("FileManager::setHDPath: HDPath not set\n");
    ZQReport::debug("FileManager::setHDPath: set HDPath to '%s'\n", g_hdPath.c_str());
}

// Reads the second folder's path and, when there is one, adds it to the search paths. A path that
// is too long is reported and then handled as if none were set.
void FileManager::setCDPath()
{
    std::string cd = platform::Settings::get(kInstCdPathKey).value_or(std::string());
    if (!cd.empty()) cd = withSeparator(cd);
    if (cd.size() >= MAX_CD_PATH_LENGTH) {
        ZQReport::error("FileManager::setCDPath: temp >= MAX_CD_PATH_LENGTH.\n");
        cd.clear();
    }
    g_cdPath = cd;
    if (g_cdPath.empty()) {
        // A second folder is optional: most installs hold everything in the install folder.
        ZQReport::debug("FileManager::setCDPath: CDPath not set\n");
        return;
    }
    ZQReport::debug("FileManager::setCDPath: set CDPath to '%s'\n", g_cdPath.c_str());
    addSearchPath(g_cdPath.c_str());
}

// Turns a name into a clean "/" path, or an empty string when it could lead outside a search
// folder. "Maps\.\a//b.mul" becomes "Maps/a/b.mul": both kinds of slash split, and empty and "."
// parts drop out. A leading slash or a ".." part anywhere rejects the whole name, so "a/../b" is
// refused too. Callers take an empty result as "not a relative name".
std::string FileManager::toRelativePath(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\') return std::string();
    std::string out;
    std::string part;
    // Ends the current part; false means it was ".." and the name is rejected.
    auto flush = [&]() {
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        part.clear();
        return true;
    };
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            if (!flush()) return std::string();
        } else {
            part += *p;
        }
    }
    if (!flush()) return std::string();
    return out;
}

namespace {
// Answers from the stored listing while the folder's time is unchanged, else reads the folder. The
// lock is not held while reading, so two threads may list the same folder at once; the later one
// to finish replaces the entry.
std::vector<std::string> namesIgnoringCase(const fs::path& folder, std::string_view component)
{
    std::vector<std::string> matches;
    std::error_code ec;
    const fs::file_time_type changed = fs::last_write_time(folder, ec);
    if (ec) return matches;
    const std::string key = folder.string();
    {
        std::lock_guard<std::mutex> lock(g_listingsMutex);
        auto it = g_listings.find(key);
        if (it != g_listings.end() && it->second.settled && it->second.changed == changed) {
            for (const std::string& n : it->second.names)
                if (equalsIgnoringCase(n, component)) matches.push_back(n);
            return matches;
        }
    }
    // A folder changed 40 ms ago is not settled, so its listing serves this call alone and the
    // next call reads the folder again.
    FolderListing listing{changed, fs::file_time_type::clock::now() - changed > kSettled, {}};
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // The entry's name read in place: a folder's other names cost no copies.
        std::string_view n = it->path().native();
        // Without a "/" rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
        n.remove_prefix(n.rfind('/') + 1);
        if (equalsIgnoringCase(n, component)) matches.emplace_back(n);
        if (listing.settled) listing.names.emplace_back(n);
    }
    // A listing cut short by an error must not be stored, as later calls would miss the names not
    // reached.
    if (ec || !listing.settled) return matches;
    std::lock_guard<std::mutex> lock(g_listingsMutex);
    g_listings[key] = std::move(listing);
    return matches;
}
}  // namespace

// Resolves the name one part at a time below `folder` and returns the path as spelled on disk, or
// an empty string when a part is missing or the end is not a regular file.
std::string FileManager::findIgnoringCase(const std::string& folder, const std::string& relativeName)
{
    std::string rel = toRelativePath(relativeName.c_str());
    if (rel.empty() || folder.empty()) return std::string();
    fs::path current(folder);
    size_t start = 0;
    std::error_code ec;
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        std::string component = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        fs::path exact = current / component;
        // An exact spelling wins at each level and saves listing the folder.
        if (fs::exists(exact, ec)) {
            current = exact;
        } else {
            std::vector<std::string> matches = namesIgnoringCase(current, component);
            if (matches.empty()) return std::string();
            // Folders are listed in no fixed order, so sorting makes the choice repeatable: for
            // "MAP.mul", with both "Map.mul" and "map.mul" present, "Map.mul" is taken, as
            // capitals sort first. The choice is not revisited if a later part is missing below
            // it.
            std::sort(matches.begin(), matches.end());
            current /= matches.front();
        }
        if (last) break;
        start = slash + 1;
    }
    if (!fs::is_regular_file(current, ec)) return std::string();
    return current.string();
}

// Gives the path without opening or registering the file. The write path is left out, so a copy
// written there does not hide the installed one. The exact spelling is tried in both folders
// before case is ignored in either.
std::string FileManager::findInInstallFolders(const char* name)
{
    autoStart("findInInstallFolders");
    std::string rel = toRelativePath(name);
    if (rel.empty()) return std::string();
    std::vector<std::string> folders;
    if (!g_hdPath.empty()) folders.push_back(g_hdPath);
    if (!g_cdPath.empty() && g_cdPath != g_hdPath) folders.push_back(g_cdPath);
    std::error_code ec;
    for (const std::string& folder : folders)
        if (fs::is_regular_file(folder + rel, ec)) return folder + rel;
    for (const std::string& folder : folders) {
        std::string found = findIgnoringCase(folder, rel);
        if (!found.empty()) return found;
    }
    return std::string();
}

// Opens a name relative to the search paths; the caller gives the stream back through close. A
// name already in the table reopens from its known path. Otherwise a read tries each folder, first
// as spelled and then ignoring case, and a write has the single target from prepareWriteTarget.
std::FILE* FileManager::open(const char* name, const char* mode)
{
    ZQReport::debug("FileManager::open: begin. filename='%s'\n", name ? name : "");
    autoStart("open");
    if (!name || !mode) return nullptr;
    std::string rel = toRelativePath(name);
    if (rel.empty()) {
        ZQReport::error("FileManager::open: '%s' is not a name inside the search paths.\n", name);
        return nullptr;
    }
    bool writing = writesFile(mode);

    std::FILE* stream = nullptr;
    for (OpenFile& f : g_openFiles) {
        if (!equalsIgnoringCase(f.relativeName, rel)) continue;
        // A name once found is reopened from the same actual path; every open gets its own stream,
        // so other holders keep theirs. Writes always go to the config folder.
        std::string target = f.actualName;
        // An entry already under the write path is written in place; one found in a data folder is
        // redirected first.
        if (writing && !underWritePath(target)) target = prepareWriteTarget(rel, mode);
        std::FILE* s = target.empty() ? nullptr : openStream(target, mode);
        if (!s) {
            ZQReport::error("FileManager::open: file '%s' was opened before, but cannot be opened again. check for "
                            "illegal access mode.\n",
                            f.givenName.c_str());
            // A name in the table is not searched for again, so a failed reopen ends the call.
            return nullptr;
        }
        if (!f.streams.empty())
            ZQReport::debug("FileManager::open: file '%s' currently open. opening it once more.\n",
                           f.actualName.c_str());
        // After a write moved the name to the write path, later reads must open that copy and not
        // the data folder's.
        f.actualName = target;
        f.streams.push_back(s);
        f.size = fileSize(target);
        ++f.timesOpened;
        ZQReport::debug("FileManager::open: file '%s' now open %d times.\n", f.givenName.c_str(), f.timesOpened);
        stream = s;
        break;
    }
    ZQReport::debug("FileManager::open: finished searching list of opened files.\n");

    if (!stream) {
        ZQReport::debug("FileManager::open: looking for file with name 'as-is' on all search paths.\n");
        std::vector<std::string> candidates;
        if (writing) {
            std::string target = prepareWriteTarget(rel, mode);
            if (!target.empty()) candidates.push_back(target);
        } else {
            for (const std::string& sp : g_searchPaths) candidates.push_back(sp + rel);
        }
        for (const std::string& path : candidates) {
            if (path.size() >= PATH_BUFFER_LENGTH) {
                ZQReport::error("FileManager::open: path '%s' is too long.\n", path.c_str());
                continue;
            }
            ZQReport::debug("FileManager::open: trying to open '%s' with mode '%s'.\n", path.c_str(), mode);
            bool refused = false;
            stream = openAndRegister(name, path, mode, refused);
            // A refusal ends the search, since going on could open another folder's copy of the
            // same name.
            if (refused) return nullptr;
            if (stream) break;
        }
    }
    if (!stream && !writing) {
        ZQReport::debug("FileManager::open: failed to open '%s' with given mode '%s' on any of paths in "
                       "searchPaths.\n",
                       name, mode);
        ZQReport::debug("FileManager::open ('fuzzy find'): looking for '%s' on searchPaths, but ignoring case.\n",
                       name);
        for (const std::string& sp : g_searchPaths) {
            std::string path = findIgnoringCase(sp, rel);
            if (path.empty()) continue;
            bool refused = false;
            stream = openAndRegister(name, path, mode, refused);
            if (refused) return nullptr;
            if (stream) break;
        }
    }
    if (!stream) {
        ZQReport::debug("FileManager::open: failed to open '%s' with given mode '%s' on any of paths in "
                       "searchPaths, even by ignoring case.\n",
                       name, mode);
        return nullptr;
    }
    ZQReport::debug("FileManager::open: seeking to start of file.\n");
    return stream;
}

// Opens a path exactly as given, without the search paths and without sending writes to the write
// path.
std::FILE* FileManager::openAbsolute(const char* path, const char* mode)
{
    ZQReport::debug("FileManager::openAbsolute: begin. filename='%s'\n", path ? path : "");
    autoStart("openAbsolute");
    if (!path || !mode || !*path) return nullptr;
    std::FILE* stream = nullptr;
    for (OpenFile& f : g_openFiles) {
        // Compared with case and as a whole, unlike the names in open.
        if (f.givenName != path) continue;
        std::FILE* s = openStream(f.actualName, mode);
        if (!s) {
            ZQReport::error("FileManager::openAbsolute: file '%s' was opened before, but cannot be opened again. "
                            "check for illegal access mode.\n",
                            f.givenName.c_str());
            return nullptr;
        }
        f.streams.push_back(s);
        f.size = fileSize(f.actualName);
        ++f.timesOpened;
        ZQReport::debug("FileManager::openAbsolute: file '%s' now open %d times.\n", f.givenName.c_str(),
                       f.timesOpened);
        stream = s;
        break;
    }
    ZQReport::debug("FileManager::openAbsolute: finished searching list of opened files.\n");
    if (!stream) {
        ZQReport::debug("FileManager::openAbsolute: looking for file with name 'as-is'.\n");
        ZQReport::debug("FileManager::openAbsolute: trying to open '%s' with mode '%s'.\n", path, mode);
        stream = openStream(path, mode);
        if (!stream) {
            ZQReport::debug("FileManager::openAbsolute: failed to open '%s'.\n", path);
            return nullptr;
        }
        if (!addFile(path, path, mode, stream)) {
            std::fclose(stream);
            return nullptr;
        }
        ZQReport::debug("FileManager::openAbsolute: opened '%s' with mode '%s'.\n", path, mode);
    }
    ZQReport::debug("FileManager::openAbsolute: seeking to start of file.\n");
    return stream;
}

// Records a newly opened stream under its name. On false nothing was recorded and the stream still
// belongs to the caller, who must close it.
bool FileManager::addFile(const char* givenName, const char* actualName, const char* accessMode, std::FILE* stream)
{
    if (std::strlen(givenName) > MAX_NAME_LENGTH) {
        ZQReport::error("FileManager::addFile: strlen(given_filename) > SearchPathInfo::MAX_PATH_LENGTH.\n");
        return false;
    }
    if (std::strlen(actualName) > MAX_NAME_LENGTH) {
        ZQReport::error("FileManager::addFile: strlen(actual_filename) > SearchPathInfo::MAX_PATH_LENGTH.\n");
        return false;
    }
    if (std::strlen(accessMode) > MAX_ACCESS_MODE_LENGTH) {
        ZQReport::error("FileManager::addFile: strlen(access_mode) > SearchPathInfo::MAX_ACCESS_MODE_LENGTH.\n");
        return false;
    }
    if (static_cast<int>(g_openFiles.size()) >= MAX_OPEN_FILES) {
        ZQReport::error("FileManager::addOpenFile: numOpenFiles >= MAX_OPEN_FILES. '%s' is not opened.\n", givenName);
        return false;
    }
    OpenFile f;
    f.givenName = givenName;
    // Empty for a name that starts with a slash. open skips such entries, because the name it
    // compares is never empty.
    f.relativeName = toRelativePath(givenName);
    f.actualName = actualName;
    f.accessMode = accessMode;
    f.streams.push_back(stream);
    f.timesOpened = 1;
    f.size = fileSize(actualName);
    g_openFiles.push_back(std::move(f));
    // `f` was moved from, so the size is read from the stored entry.
    ZQReport::debug("FileManager::addOpenFile: file '%s' added to list. size is %lld.\n", givenName,
                   static_cast<long long>(g_openFiles.back().size));
    return true;
}

// Returns fclose's result, or 0 for a null or unknown stream, which is left alone. The name's
// entry stays, so a later open finds its path at once.
int FileManager::close(std::FILE* stream)
{
    if (!stream) return 0;
    OpenFile* f = entryOfStream(stream);
    if (!f) {
        ZQReport::warning("FileManager::close: trying to close unopened or unknown file!\n");
        return 0;
    }
    ZQReport::debug("FileManager::close: closing file '%s'.\n", f->actualName.c_str());
    // Taken out before fclose, since the library may give the same FILE* to a later open, and
    // entryOfStream would then find the wrong entry.
    f->streams.erase(std::find(f->streams.begin(), f->streams.end(), stream));
    return std::fclose(stream);
}

// A stream that is not in the table is fatal here, whereas close only warns and read goes ahead.
int FileManager::seek(std::FILE* stream, long offset, int origin)
{
    if (!stream || !entryOfStream(stream))
        ZQReport::fatal("FileManager::seek: trying to seek into unopened or unknown file!\n");
    return std::fseek(stream, offset, origin);
}

// Returns whole items, not bytes: reading 4-byte items from a 10-byte file gives 2. A stream that
// is not in the table is read but not counted.
size_t FileManager::read(void* buffer, size_t itemSize, size_t count, std::FILE* stream)
{
    if (!stream) return 0;
    if (OpenFile* f = entryOfStream(stream)) ++f->numreads;
    size_t items = std::fread(buffer, itemSize, count, stream);
    // A read that asks for more than the file holds ends at its end: callers that read a file
    // whole in blocks meet that at every file's end, so only a failed read is worth a warning.
    if (items != count) {
        if (std::ferror(stream))
            ZQReport::warning("FileManager::read: items_read(%d) != count(%d)\n", static_cast<int>(items),
                              static_cast<int>(count));
        else
            ZQReport::debug("FileManager::read: items_read(%d) != count(%d)\n", static_cast<int>(items),
                            static_cast<int>(count));
    }
    return items;
}

size_t FileManager::write(const void* buffer, size_t itemSize, size_t count, std::FILE* stream)
{
    if (!stream) return 0;
    return std::fwrite(buffer, itemSize, count, stream);
}

// Reads a whole file and returns its length, or 0 on failure, which includes an empty file. With a
// null `buffer` the memory is allocated, `capacity` is ignored, and the caller must free it
// through MemoryManager. Otherwise the file must fit: 10 bytes with a capacity of 8 is refused
// before anything is read.
long FileManager::load(const char* name, uint8_t*& buffer, long capacity)
{
    std::FILE* stream = open(name, "rb");
    long loaded = 0;
    if (stream) {
        OpenFile* f = entryOfStream(stream);
        if (!f) ZQReport::fatal("FileManager::getOpenFileSize: file not found.\n");
        // open has just refreshed this size, also for a name that was already in the table.
        int64_t len = f->size;
        if (len < 1) {
            ZQReport::error("FileManager::load: len=%lld.\n", static_cast<long long>(len));
        } else if (buffer && len > capacity) {
            ZQReport::error("FileManager::load: file '%s' is %lld bytes; the buffer holds %ld.\n", name,
                            static_cast<long long>(len), capacity);
        } else {
            bool allocated = false;
            if (!buffer) {
                ZQReport::debug("FileManager::load: file '%s'. allocating %lld bytes of memory\n", name,
                               static_cast<long long>(len));
                buffer = static_cast<uint8_t*>(MemoryManager::GetMem(static_cast<long>(len), "FileManager::load"));
                allocated = true;
            }
            size_t got = read(buffer, 1, static_cast<size_t>(len), stream);
            if (static_cast<int64_t>(got) != len) {
                ZQReport::error("FileManager::load: file '%s'. loaded(%lld) != len(%lld)\n", name,
                                static_cast<long long>(got), static_cast<long long>(len));
                // Only memory allocated here is freed and set back to null; a caller's own buffer
                // keeps whatever was read into it.
                if (allocated) {
                    MemoryManager::FreeMem(buffer, "FileManager::load");
                    buffer = nullptr;
                }
            } else {
                loaded = static_cast<long>(got);
            }
        }
        // Reached from every branch above, so no failure leaves the stream open.
        close(stream);
    }
    if (loaded > 0) return loaded;
    ZQReport::debug("FileManager::load: failed to load '%s'.\n", name ? name : "");
    return 0;
}

void FileManager::reportOpenFiles()
{
    ZQReport::debug("FileManager::reportOpenFiles:\n");
    ZQReport::debug(" open timesOpened         size numreads            givenName actualName\n");
    for (const OpenFile& f : g_openFiles) {
        ZQReport::debug("%s %11d %12lld %8d %20s %s\n", f.streams.empty() ? "   no" : "  yes", f.timesOpened,
                             static_cast<long long>(f.size), f.numreads, f.givenName.c_str(), f.actualName.c_str());
    }
}

// Copies out the first entry whose given name is identical or whose relative name is equal but for
// case. Returns false, with `out` untouched, when none matches.
bool FileManager::fileInfo(const char* givenName, FileInfo& out)
{
    std::string rel = toRelativePath(givenName);
    for (const OpenFile& f : g_openFiles) {
        // With an empty `rel`, as for a path that starts with a slash, only the identical name
        // counts.
        if (f.givenName != givenName && (rel.empty() || !equalsIgnoringCase(f.relativeName, rel))) continue;
        out.actualName = f.actualName;
        out.accessMode = f.accessMode;
        out.openStreams = static_cast<int>(f.streams.size());
        out.timesOpened = f.timesOpened;
        out.size = f.size;
        out.numreads = f.numreads;
        return true;
    }
    return false;
}

// Counts the names in the table, including those with no open stream.
int FileManager::numOpenFiles() { return static_cast<int>(g_openFiles.size()); }

// Makes the folder absolute and ends it with "/", because setHDPath cuts after the last "/" and
// would otherwise drop the folder's own name. If it cannot be made absolute, the path is used as
// given.
std::string FileManager::exePathForFolder(const std::string& folder)
{
    std::error_code ec;
    fs::path abs = fs::absolute(folder, ec);
    std::string path = (ec ? fs::path(folder) : abs).lexically_normal().string();
    return withSeparator(path);
}

// setHDPath reads this setting when startup runs, so it must be set before then to take effect.
void FileManager::useInstallFolder(const std::string& folder)
{
    platform::Settings::setOverride(kExePathKey, exePathForFolder(folder));
}

// Read by setCDPath, with the same need to come before startup.
void FileManager::useCdFolder(const std::string& folder)
{
    platform::Settings::setOverride(kInstCdPathKey, exePathForFolder(folder));
}
